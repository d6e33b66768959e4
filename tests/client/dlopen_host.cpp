// A small host that loads the module by name, as a point-of-sale host does, opens the screen
// once and checks what it showed. Exit 0 when everything held.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <dlfcn.h>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "dlopen host: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return fail("usage: dlopen_host MODULE");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    void *module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return fail(dlerror());
    auto initialize = reinterpret_cast<void (*)()>(dlsym(module, "Initialize"));
    auto finalize = reinterpret_cast<void (*)()>(dlsym(module, "Finalize"));
    auto cria = reinterpret_cast<int (*)(const char *)>(dlsym(module, "CriaJuntaMesa"));
    if (!initialize || !finalize || !cria)
        return fail("the plain-named exports are missing");
    // The exported instances, for C++ hosts.
    if (!dlsym(module, "_ZN9juntamesa13rdmJuntarMesaE")
        || !dlsym(module, "_ZN9juntamesa13frmJuntarMesaE"))
        return fail("the exported instances are missing");
    initialize();
    initialize(); // counted: only the first acts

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
    QTimer::singleShot(20000, &application, [] { std::_Exit(3); });
    const int result = cria("12");
    poll.stop();
    finalize();
    finalize();
    if (result != 0)
        return fail("CriaJuntaMesa reported an error");
    if (title != QStringLiteral("Adicionar Mesa ao Agrupamento 12"))
        return fail(qPrintable(QStringLiteral("unexpected title: ") + title));
    dlclose(module);
    std::puts("dlopen host: the module loaded, opened the screen and closed it");
    return 0;
}
