/*
 * Decides whether an existing group can be acted on and builds the line listing its tables. The
 * screen context reads the store's groups and the group's lead table from the data service, then
 * passes both to a rule that works only on the packets it is given. The rule and the table line
 * match group numbers through the same comparison, so zero padding cannot make them disagree.
 */
#include "client/GroupOnOpening.h"

#include "client/ScreenContext.h"
#include "server/Srv_Dul47152.h"

namespace juntamesa {

namespace {

// Group numbers are compared as numbers where both are: "07" is group 7.
bool sameGroup(const QString &stored, const QString &wanted)
{
    // Empty or non-numeric text leaves its flag false, so "A7" and "7" are compared as trimmed
    // text.
    bool storedIsNumber = false;
    bool wantedIsNumber = false;
    const qlonglong storedNumber = stored.trimmed().toLongLong(&storedIsNumber);
    const qlonglong wantedNumber = wanted.trimmed().toLongLong(&wantedIsNumber);
    if (storedIsNumber && wantedIsNumber)
        return storedNumber == wantedNumber;
    return stored.trimmed() == wanted.trimmed();
}

bool listsGroup(const DataPacket &storeGroups, const QString &NRJUNMESA)
{
    // A missing column skips the loop, so the group counts as not listed and is refused.
    const int column = storeGroups.fieldIndex(QStringLiteral("NRJUNMESA"));
    for (int row = 0; column >= 0 && row < storeGroups.rowCount(); ++row) {
        if (sameGroup(storeGroups.value(row, column).toString(), NRJUNMESA))
            return true;
    }
    return false;
}

} // namespace

QString groupRefusal(const QString &NRJUNMESA, const DataPacket &storeGroups,
                     const DataPacket &leadTable, const TMessages &messages)
{
    // Checked first because a group without lead table rows would pass the next test as having no
    // refusal.
    if (!listsGroup(storeGroups, NRJUNMESA))
        return messages.Msg(QStringLiteral("AGR_N_EXISTE")).arg(NRJUNMESA);
    if (leadTable.rowCount() == 0)
        return {};
    const int status = leadTable.fieldIndex(QStringLiteral("IDSTMESAAUX"));
    if (status < 0 || leadTable.value(0, status).toString() != QStringLiteral("S"))
        return {};
    const int table = leadTable.fieldIndex(QStringLiteral("NRMESA"));
    return messages.Msg(QStringLiteral("AGR_CONTA_SOL"))
        .arg(NRJUNMESA, table < 0 ? QString() : leadTable.value(0, table).toString());
}

QString groupTablesLine(const QString &NRJUNMESA, const DataPacket &memberships,
                        const TMessages &messages)
{
    const int table = memberships.fieldIndex(QStringLiteral("NRMESA"));
    const int group = memberships.fieldIndex(QStringLiteral("NRJUNMESA"));
    QStringList tables;
    for (int row = 0; table >= 0 && group >= 0 && row < memberships.rowCount(); ++row) {
        if (sameGroup(memberships.value(row, group).toString(), NRJUNMESA))
            tables.append(memberships.value(row, table).toString());
    }
    // Sorts as text: "02" precedes "10", but an unpadded "9" follows it.
    tables.sort();
    return messages.Msg(QStringLiteral("AGR_MESAS")).arg(tables.join(QStringLiteral(", ")));
}

QString ScreenContext::groupRefusalOnOpening(const QString &NRJUNMESA) const
{
    // Both reads run before the rule, even for an unlisted group.
    return groupRefusal(
        NRJUNMESA, checkResult(getNrJuncao(CdFilial, CdLoja), "getNrJuncao", {CdFilial, CdLoja}),
        checkResult(getVerificaJuncao(CdFilial, CdLoja, NRJUNMESA), "getVerificaJuncao",
                    {CdFilial, CdLoja, NRJUNMESA}),
        msgPadrao);
}

} // namespace juntamesa
