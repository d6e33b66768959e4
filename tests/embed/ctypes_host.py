#!/usr/bin/env python3
"""A Python host (ctypes, no Qt) that opens the group-tables screen.

    ctypes_host.py MODULE TIMES [--keep]

Loads the module, opens the screen TIMES times for a new group, then runs Finalize and unloads
the module; with --keep it does neither and leaves both to the process's exit. Exit status 0
when every use of the screen closed normally."""
import _ctypes
import ctypes
import sys


def main():
    path, times, keep = sys.argv[1], int(sys.argv[2]), "--keep" in sys.argv[3:]
    module = ctypes.CDLL(path, mode=ctypes.RTLD_LOCAL)
    module.CriaJuntaMesa.argtypes = [ctypes.c_char_p]
    module.CriaJuntaMesa.restype = ctypes.c_int
    for use in range(times):
        if module.CriaJuntaMesa(None) != 0:
            print(f"ctypes host: use {use + 1} of the screen ended in an error", file=sys.stderr)
            return 1
    if not keep:
        module.Finalize()
        _ctypes.dlclose(module._handle)
    print("ctypes host: done", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
