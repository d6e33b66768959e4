#pragma once

#include "platform/ResultVariant.h"
#include "shared/messages/TMessages.h"
#include "shared/messages/TTipoMsg.h"

#include <QString>
#include <initializer_list>
#include <memory>

namespace juntamesa {

struct TerminalContext;
class TerminalStorePin;

// What the module's screens share: the message table, the terminal context read once per form,
// and the message and result-check calls made with them.
class ScreenContext
{
public:
    static constexpr const char *UnitName = "Cli_Dul47152";

    ScreenContext();
    ~ScreenContext();
    ScreenContext(const ScreenContext &) = delete;
    ScreenContext &operator=(const ScreenContext &) = delete;

    TMessages msgPadrao;

    QString CdFilial;
    QString CdLoja;
    QString IdEsquema;
    QString CdCaixa;
    QString CdOperadorLogin;
    QString NmOperadorLogin;

protected:
    // Also pins the context's store for the form's audit entries (TerminalStorePin).
    void useTerminalContext(const TerminalContext &context);

    // The parts of a context text joined with "-".
    static QString errorContext(std::initializer_list<QString> parts);
    // MensagemMetodo with the screen's fixed arguments: the unit, the context parts and the
    // scheme id. Returns the data packet; an error text throws EMensagemMetodo.
    DataPacket checkResult(const ResultVariant &result, const char *method,
                           std::initializer_list<QString> parts) const;

    // What the line under the title says when the screen opens on the group, read from the
    // data service (groupRefusal); empty when the group can be acted on.
    QString groupRefusalOnOpening(const QString &NRJUNMESA) const;

    bool ask(const QString &text) const;
    void warn(const QString &text, TTipoMsg kind) const;

private:
    std::unique_ptr<TerminalStorePin> m_storePin;
};

} // namespace juntamesa
