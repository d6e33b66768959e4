#include "client/ScreenCursor.h"
#include "client/TfrmDesfazJuncao.h"
#include "package/JuntaMesa.h"
#include "package/ModuleApplication.h"
#include "server/TrdmJuntarMesa.h"
#include "shared/messages/ErrorHandler.h"

#include <QApplication>
#include <memory>
#include <stdexcept>

namespace juntamesa {

TfrmDesfazJuncao *frmDesfazJuncao = nullptr;

namespace {

// The undo screen's data module and form, freed whatever happened.
class UndoScreen
{
public:
    explicit UndoScreen(const QString &NrJunMesa)
    {
        // One data module at a time: the grouping screen owns it while it is open.
        if (rdmJuntarMesa)
            throw std::logic_error("A tela de agrupamento de mesas já está aberta.");
        rdmJuntarMesa = new TrdmJuntarMesa;
        rdmJuntarMesa->connectAhead();
        m_form = std::make_unique<TfrmDesfazJuncao>(NrJunMesa);
        frmDesfazJuncao = m_form.get();
    }
    ~UndoScreen()
    {
        frmDesfazJuncao = nullptr;
        m_form.reset();
        delete rdmJuntarMesa;
        rdmJuntarMesa = nullptr;
        RestoreCursor();
    }
    UndoScreen(const UndoScreen &) = delete;
    UndoScreen &operator=(const UndoScreen &) = delete;

    void run()
    {
        ShowHourglass();
        rdmJuntarMesa->setConnected(true);
        m_form->loadPreview();
        RestoreCursor();
        m_form->exec();
    }

private:
    std::unique_ptr<TfrmDesfazJuncao> m_form;
};

} // namespace

void CriaDesfazJuncao(const QString &NrJunMesa)
{
    UndoScreen(NrJunMesa).run();
}

} // namespace juntamesa

extern "C" int CriaDesfazJuncao(const char *NrJunMesa)
{
    const QString number = QString::fromUtf8(NrJunMesa ? NrJunMesa : "");
    bool closed = false;
    try {
        // A host that is not a Qt program gets an application for the call, as CriaJuntaMesa.
        const juntamesa::ModuleApplication application;
        juntamesa::runGuarded(
            {QStringLiteral("CriaDesfazJuncao"), QStringLiteral("Pkg_Dul47152"), number, QString()},
            [&] {
                juntamesa::CriaDesfazJuncao(number);
                closed = true;
            });
    } catch (const std::exception &e) {
        qCritical("%s", e.what());
    }
    return closed ? 0 : 1;
}
