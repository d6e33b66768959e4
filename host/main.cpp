// juntamesa-host: a demo point-of-sale host that loads the table-grouping module.
//   juntamesa-host                        a small POS window that opens the screen
//   juntamesa-host --abrir [NRJUNMESA]    opens the screen at once; exits when it closes
//   juntamesa-host --screenshot FILE [NRJUNMESA]
//                                         writes a PNG of the screen as first shown and exits
//   juntamesa-host --version              prints the version
#include "ModuleLoader.h"
#include "PosWindow.h"
#include "ScreenshotTaker.h"

#include <QApplication>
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
    std::fputs("uso: juntamesa-host [--abrir [NRJUNMESA] | --screenshot ARQUIVO.png [NRJUNMESA] | "
               "--version]\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QStringLiteral("--version")) {
        std::puts("juntamesa-host " JUNTAMESA_VERSION);
        return 0;
    }
    const bool screenshot = mode == QStringLiteral("--screenshot");
    if (!mode.isEmpty() && mode != QStringLiteral("--abrir") && !screenshot)
        return usage();
    if (screenshot && argc < 3)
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
        const QString group = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
        ScreenshotTaker taker(QString::fromLocal8Bit(argv[2]));
        module.criaJuntaMesa(group);
        return taker.saved() ? 0 : 1;
    }
    if (mode == QStringLiteral("--abrir"))
        return module.criaJuntaMesa(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString()) ? 0 : 1;
    PosWindow window(module);
    window.show();
    return app.exec();
}
