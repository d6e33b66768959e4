// One terminal of a race: connects its data module, says "pronto", waits for a line on its
// standard input, then adds the listed tables to the group and exits 0 on success, 1 with the
// error text on stderr.
#include "server/Srv_Dul47152.h"
#include "server/TrdmJuntarMesa.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

using namespace juntamesa;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: race_terminal CDFILIAL CDLOJA NRJUNMESA NRMESA\n");
        return 2;
    }
    TrdmJuntarMesa module;
    rdmJuntarMesa = &module;
    module.adcJuntarMesa.setConnected(true);
    std::printf("pronto\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    const ResultVariant result
        = setInsereMesa(arguments[1], arguments[2], arguments[3], arguments[4]);
    rdmJuntarMesa = nullptr;
    if (const QString *error = std::get_if<QString>(&result)) {
        std::fprintf(stderr, "%s\n", qPrintable(*error));
        return 1;
    }
    return 0;
}
