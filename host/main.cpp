// juntamesa-host: a demo point-of-sale host that loads the table-grouping module.
//   juntamesa-host                        a small POS window that opens the screen
//   juntamesa-host --abrir [NRJUNMESA]    opens the screen at once; exits when it closes
//   juntamesa-host --screenshot FILE [NRJUNMESA]
//                                         writes a PNG of the screen as first shown and exits
//   juntamesa-host --version              prints the version
// Before the mode, --contexto FILE names the terminal context file the module reads (through
// JUNTAMESA_CONTEXTO); without it the module reads the one beside this executable, else the
// user's in $XDG_DATA_HOME/juntamesa/.
#include "ModuleLoader.h"
#include "PosWindow.h"
#include "ScreenshotTaker.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

int usage()
{
    std::fputs("uso: juntamesa-host [--contexto ARQUIVO] [--abrir [NRJUNMESA] | "
               "--screenshot ARQUIVO.png [NRJUNMESA] | --version]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.value(0) == QStringLiteral("--contexto")) {
        if (arguments.size() < 2 || arguments[1].isEmpty())
            return usage();
        qputenv("JUNTAMESA_CONTEXTO", QFile::encodeName(arguments[1]));
        arguments.remove(0, 2);
    }
    const QString mode = arguments.value(0);
    if (mode == QStringLiteral("--version")) {
        std::puts("juntamesa-host " JUNTAMESA_VERSION);
        return 0;
    }
    const bool screenshot = mode == QStringLiteral("--screenshot");
    if (!mode.isEmpty() && mode != QStringLiteral("--abrir") && !screenshot)
        return usage();
    if (screenshot && arguments.size() < 2)
        return usage();
    if (!hasDisplay()) {
        if (!screenshot) {
            // Nothing failed: this machine just cannot show a window.
            std::fputs("Sem tela disponível (DISPLAY não definido); para ver a tela em PNG: "
                       "build/bin/juntamesa-host --screenshot tela.png\n",
                       stdout);
            return 0;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ModuleLoader module;
    if (!module.load()) {
        std::fprintf(stderr, "%s\n", qPrintable(module.error()));
        return 1;
    }
    if (screenshot) {
        ScreenshotTaker taker(arguments[1]);
        module.criaJuntaMesa(arguments.value(2));
        return taker.saved() ? 0 : 1;
    }
    if (mode == QStringLiteral("--abrir"))
        return module.criaJuntaMesa(arguments.value(1)) ? 0 : 1;
    PosWindow window(module);
    window.show();
    return app.exec();
}
