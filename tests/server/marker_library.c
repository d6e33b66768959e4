/* A shared library that leaves a mark when it is loaded: its constructor creates the file named
 * by JUNTAMESA_TEST_MARK. A connection string that makes the ODBC driver manager load it has
 * run code the terminal's installer never named. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void leaveMark(void)
{
    const char *path = getenv("JUNTAMESA_TEST_MARK");
    if (path == NULL)
        return;
    const int fd = open(path, O_WRONLY | O_CREAT, 0600);
    if (fd >= 0)
        close(fd);
}
