// A small Qt host that loads the module by name, as a point-of-sale host does, opens the screen
// twice and checks what it showed, and that its own application object was used and left as it
// was. With --core the host is a Qt program without widgets: the call must refuse, not replace
// the host's application. Exit 0 when everything held.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "dlopen host: %s\n", what);
    return 1;
}

struct Module
{
    void *handle = nullptr;
    void (*initialize)() = nullptr;
    void (*finalize)() = nullptr;
    int (*cria)(const char *) = nullptr;
};

const char *open(const char *path, Module &module)
{
    module.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module.handle)
        return dlerror();
    module.initialize = reinterpret_cast<void (*)()>(dlsym(module.handle, "Initialize"));
    module.finalize = reinterpret_cast<void (*)()>(dlsym(module.handle, "Finalize"));
    module.cria = reinterpret_cast<int (*)(const char *)>(dlsym(module.handle, "CriaJuntaMesa"));
    if (!module.initialize || !module.finalize || !module.cria)
        return "the plain-named exports are missing";
    // The exported instances, for C++ hosts.
    if (!dlsym(module.handle, "_ZN9juntamesa13rdmJuntarMesaE")
        || !dlsym(module.handle, "_ZN9juntamesa13frmJuntarMesaE"))
        return "the exported instances are missing";
    return nullptr;
}

// Opens the screen for group and returns its title, closing it as soon as it has the focus.
QString openAndClose(QApplication &application, const Module &module, const char *group,
                     int &result)
{
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        QWidget *screen = QApplication::activeModalWidget();
        if (!screen || QApplication::activeWindow() != screen)
            return;
        if (auto *label = screen->findChild<QLabel *>(QStringLiteral("lblCabec")))
            title = label->text();
        screen->close();
    });
    poll.start(20);
    result = module.cria(group);
    return title;
}

int widgetsHost(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Module module;
    if (const char *error = open(argv[1], module))
        return fail(error);
    module.initialize();
    module.initialize(); // counted: only the first acts
    QTimer::singleShot(20000, &application, [] { std::_Exit(3); });
    int first = -1;
    int second = -1;
    const QString adding = openAndClose(application, module, "12", first);
    const QString creating = openAndClose(application, module, nullptr, second);
    module.finalize();
    module.finalize();
    if (first != 0 || second != 0)
        return fail("CriaJuntaMesa reported an error");
    if (adding != QStringLiteral("Adicionar Mesa ao Agrupamento 12"))
        return fail(qPrintable(QStringLiteral("unexpected title: ") + adding));
    if (creating != QStringLiteral("Incluir Agrupamento"))
        return fail(qPrintable(QStringLiteral("unexpected title: ") + creating));
    if (QCoreApplication::instance() != &application || QCoreApplication::closingDown())
        return fail("the host's application object was replaced or closed");
    dlclose(module.handle);
    std::puts("dlopen host: the module opened the screen twice in the host's own application");
    return 0;
}

int coreHost(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    Module module;
    if (const char *error = open(argv[1], module))
        return fail(error);
    if (module.cria(nullptr) != 1)
        return fail("the screen did not refuse a host without widgets");
    if (QCoreApplication::instance() != &application)
        return fail("the host's application object was replaced");
    module.finalize();
    dlclose(module.handle);
    std::puts("dlopen host: a host without widgets was refused and kept its application");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return fail("usage: dlopen_host MODULE [--core]");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc > 2 && std::strcmp(argv[2], "--core") == 0 ? coreHost(argc, argv)
                                                           : widgetsHost(argc, argv);
}
