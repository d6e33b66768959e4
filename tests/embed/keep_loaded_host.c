/* A host that is not a Qt program and leaves everything to the process's exit: it opens the
 * screen TIMES times and returns from main without Finalize and without unloading the module.
 *   keep_loaded_host MODULE TIMES */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    int (*criaJuntaMesa)(const char *);
    int times;
    int i;
    void *module = argc > 2 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : NULL;
    if (!module) {
        fprintf(stderr, "keep_loaded_host: %s\n", argc > 2 ? dlerror() : "usage: MODULE TIMES");
        return 1;
    }
    *(void **)&criaJuntaMesa = dlsym(module, "CriaJuntaMesa");
    times = atoi(argv[2]);
    for (i = 0; i < times; ++i) {
        if (!criaJuntaMesa || criaJuntaMesa(NULL) != 0)
            return 1;
    }
    return 0;
}
