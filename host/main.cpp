// juntamesa-host: a demo point-of-sale host that loads the table-grouping module.
//   juntamesa-host                        a small POS window that opens the screen
//   juntamesa-host --abrir [NRJUNMESA]    opens the screen at once; exits when it closes
//   juntamesa-host --screenshot FILE [NRJUNMESA]
//                                         writes a PNG of the screen as first shown and exits
//   juntamesa-host --version              prints the version
//   juntamesa-host -h | --help            prints the usage on stdout
// --contexto FILE names the terminal context file the module reads (through JUNTAMESA_CONTEXTO);
// without it the module reads the one beside this executable, else the user's in
// $XDG_DATA_HOME/juntamesa/.
#include "ModuleLoader.h"
#include "PosWindow.h"
#include "ScreenshotTaker.h"
#include "cli/OptionError.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <cstdio>

using juntamesa::optionError;

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The usage on stdout for --help (exit 0), or after what was wrong on stderr (exit 2).
int usage(const QString &wrong = {})
{
    const char *text = "uso: juntamesa-host [--contexto ARQUIVO] [--abrir [NRJUNMESA] | "
                       "--screenshot ARQUIVO.png [NRJUNMESA]]\n"
                       "       juntamesa-host -h | --help | --version\n";
    if (wrong.isEmpty()) {
        std::fputs(text, stdout);
        return 0;
    }
    std::fprintf(stderr, "juntamesa-host: %s\n%s", qPrintable(wrong), text);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList {QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption context(QStringLiteral("contexto"), QString(),
                                     QStringLiteral("ARQUIVO"));
    const QCommandLineOption open(QStringLiteral("abrir"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"), QString(),
                                        QStringLiteral("ARQUIVO.png"));
    parser.addOptions({help, version, context, open, screenshot});
    if (!parser.parse(arguments))
        return usage(optionError(parser));
    if (parser.isSet(help))
        return usage();
    if (parser.isSet(version)) {
        std::puts("juntamesa-host " JUNTAMESA_VERSION);
        return 0;
    }
    const QStringList group = parser.positionalArguments();
    if (parser.isSet(open) && parser.isSet(screenshot))
        return usage(QStringLiteral("--abrir e --screenshot não vão juntos"));
    if (group.size() > 1 || (!group.isEmpty() && !parser.isSet(open) && !parser.isSet(screenshot)))
        return usage(QStringLiteral("argumento a mais: %1").arg(group.constLast()));
    if (parser.isSet(context))
        qputenv("JUNTAMESA_CONTEXTO", QFile::encodeName(parser.value(context)));
    if (!hasDisplay()) {
        if (!parser.isSet(screenshot)) {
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
    if (parser.isSet(screenshot)) {
        ScreenshotTaker taker(parser.value(screenshot));
        module.criaJuntaMesa(group.value(0));
        return taker.saved() ? 0 : 1;
    }
    if (parser.isSet(open))
        return module.criaJuntaMesa(group.value(0)) ? 0 : 1;
    PosWindow window(module);
    window.show();
    return app.exec();
}
