/* A point-of-sale host that is not a Qt program, opening the table-grouping screen.
 *
 *   juntamesa-c-host [MODULE [TIMES [NRJUNMESA]]]
 *
 * Loads the module by name (default libPkg_Dul47152.so.1, found through the loader's search
 * path), runs its initialisation, opens the screen TIMES times (default once) for a new group or
 * for adding tables to group NRJUNMESA, runs its finalisation and unloads it. Exit status 0 when
 * every use of the screen closed normally, 1 otherwise.
 *
 * Build: cc juntamesa_c_host.c -o juntamesa-c-host $(pkg-config --cflags juntamesa) -ldl
 * (no Qt and no C++ needed: the entries' header is plain C). */
#include <dlfcn.h>
#include <package/JuntaMesaEntries.h>
#include <stdio.h>
#include <stdlib.h>

/* POSIX's way of turning dlsym's object pointer into a function pointer. */
static int find(void *module, const char *name, void *function)
{
    *(void **)function = dlsym(module, name);
    if (*(void **)function)
        return 1;
    fprintf(stderr, "juntamesa-c-host: the module does not export %s\n", name);
    return 0;
}

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "libPkg_Dul47152.so.1";
    const int times = argc > 2 ? atoi(argv[2]) : 1;
    const char *group = argc > 3 ? argv[3] : NULL; /* NULL (or "") creates a new group */
    JuntaMesaScreenEntry criaJuntaMesa;
    JuntaMesaUnitEntry initialize;
    JuntaMesaUnitEntry finalize;
    int status = 0;
    int i;

    void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "juntamesa-c-host: %s\n", dlerror());
        return 1;
    }
    if (!find(module, "CriaJuntaMesa", &criaJuntaMesa) || !find(module, "Initialize", &initialize)
        || !find(module, "Finalize", &finalize)) {
        dlclose(module);
        return 1;
    }
    initialize();
    /* Each call returns when the cashier has closed the screen: 0 normally, 1 after an error
       the module has already shown. */
    for (i = 0; i < times && status == 0; ++i)
        status = criaJuntaMesa(group);
    finalize();
    dlclose(module);
    return status;
}
