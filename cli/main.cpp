#include "cli/Cli.h"

#include <QCoreApplication>
#include <cstdio>

// juntamesa: the grouping data service from the command line, for integrators and scripts.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = juntamesa::cli::run(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
