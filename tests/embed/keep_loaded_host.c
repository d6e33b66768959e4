/* A host that is not a Qt program and leaves everything to the process's exit: it calls the
 * module's entry (CriaJuntaMesa for a new group unless ENTRY and GROUP are given) TIMES times
 * and returns from main without Finalize and without unloading the module.
 *   keep_loaded_host MODULE TIMES [ENTRY GROUP] */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    int (*entry)(const char *);
    const char *name = argc > 4 ? argv[3] : "CriaJuntaMesa";
    const char *group = argc > 4 ? argv[4] : NULL;
    int times;
    int i;
    void *module = argc > 2 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : NULL;
    if (!module) {
        fprintf(stderr, "keep_loaded_host: %s\n",
                argc > 2 ? dlerror() : "usage: MODULE TIMES [ENTRY GROUP]");
        return 1;
    }
    *(void **)&entry = dlsym(module, name);
    times = atoi(argv[2]);
    for (i = 0; i < times; ++i) {
        if (!entry || entry(group) != 0)
            return 1;
    }
    return 0;
}
