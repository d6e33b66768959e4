// The open screen's lists following the database: each fresh read of the available tables is
// merged into both lists, and the cashier is told on the screen which chosen tables left.
#include "client/LiveListNotice.h"
#include "client/LiveListPoller.h"
#include "client/LiveListRules.h"
#include "client/TfrmJuntarMesa.h"
#include "client/UnitState.h"
#include "server/Srv_Dul47152.h"
#include "shared/controls/TBlendedBitBtn.h"

#include <QHash>

namespace juntamesa {

namespace {

// In the functions below the bare name is the column, while table.NRMESA is the value held by a
// row.
const QString NRMESA = QStringLiteral("NRMESA");
const QString NMMESA = QStringLiteral("NMMESA");
const QString CDFILIAL = QStringLiteral("CDFILIAL");
const QString CDLOJA = QStringLiteral("CDLOJA");
const QString IDSTMESAAUX = QStringLiteral("IDSTMESAAUX");

// A missing column reads as empty text, just as in availableTablesIn, so its absence on both sides
// does not make rows look different.
QString textAt(const ClientDataSet &list, int row, const QString &field)
{
    const int column = list.fieldIndex(field);
    return column < 0 ? QString() : list.value(row, column).toString();
}

QList<AvailableTable> rowsOf(const ClientDataSet &list)
{
    QList<AvailableTable> rows;
    for (int row = 0; row < list.RecordCount(); ++row) {
        // The order of fields must match availableTablesIn, because the merge compares these rows
        // with the fresh ones. A field filled differently would have the row deleted and inserted
        // again at each read.
        rows.append({textAt(list, row, NRMESA), textAt(list, row, NMMESA),
                     textAt(list, row, CDFILIAL), textAt(list, row, CDLOJA),
                     textAt(list, row, IDSTMESAAUX)});
    }
    return rows;
}

QStringList numbersOf(const ClientDataSet &list)
{
    QStringList numbers;
    for (int row = 0; row < list.RecordCount(); ++row)
        numbers.append(textAt(list, row, NRMESA));
    return numbers;
}

void deleteTables(ClientDataSet &list, const QStringList &tables)
{
    for (const QString &table : tables) {
        // Delete acts on the row Locate has just moved to, so a number that is not found must be
        // skipped or another row would go.
        if (list.Locate(NRMESA, table))
            list.Delete();
    }
}

void insertTables(ClientDataSet &list, const QList<AvailableTable> &tables)
{
    // A list that was never opened has to be created before it can take rows.
    if (!list.Active())
        list.CreateDataSet();
    for (const AvailableTable &table : tables) {
        list.Insert();
        list.setFieldText(NRMESA, table.NRMESA);
        list.setFieldText(NMMESA, table.NMMESA);
        list.setFieldText(CDFILIAL, table.CDFILIAL);
        list.setFieldText(CDLOJA, table.CDLOJA);
        list.setFieldText(IDSTMESAAUX, table.IDSTMESAAUX);
        list.Post();
    }
}

void standOn(ClientDataSet &list, const QString &table)
{
    if (!table.isEmpty())
        list.Locate(NRMESA, table);
}

void applyMerge(ClientDataSet &available, ClientDataSet &selection, const ListMerge &merge)
{
    // Deletes go first because a changed table is in both lists of the merge; inserted first, its
    // new row would share the number and could be the one deleted. The current row is set last,
    // since deleting and inserting move it.
    deleteTables(available, merge.leaveAvailable);
    insertTables(available, merge.joinAvailable);
    standOn(available, merge.availableCurrent);
    deleteTables(selection, merge.leaveSelection);
    standOn(selection, merge.selectionCurrent);
}

// Why the database says each table cannot be grouped now; when it cannot say, nothing.
QHash<QString, QString> reasonsOf(const QString &filial, const QString &loja,
                                  const QStringList &tables)
{
    QHash<QString, QString> reasons;
    const ResultVariant answer = getNotGroupableReasons(filial, loja, tables.join(u'_') + u'_');
    if (!isDataPacket(answer))
        return reasons;
    const auto &packet = std::get<DataPacket>(answer);
    const int table = packet.fieldIndex(NRMESA);
    const int reason = packet.fieldIndex(QStringLiteral("MOTIVO"));
    for (int row = 0; table >= 0 && reason >= 0 && row < packet.rowCount(); ++row)
        reasons.insert(packet.value(row, table).toString(), packet.value(row, reason).toString());
    return reasons;
}

// The group each table is in now and why it cannot be grouped; when the memberships cannot be
// read, none.
QList<LeftTable> withTheirGroups(const QString &filial, const QString &loja,
                                 const QStringList &tables)
{
    QHash<QString, QString> groups;
    const ResultVariant memberships = getMesas(filial, loja);
    if (isDataPacket(memberships)) {
        const auto &packet = std::get<DataPacket>(memberships);
        const int table = packet.fieldIndex(NRMESA);
        const int group = packet.fieldIndex(QStringLiteral("NRJUNMESA"));
        for (int row = 0; table >= 0 && group >= 0 && row < packet.rowCount(); ++row)
            groups.insert(packet.value(row, table).toString(), packet.value(row, group).toString());
    }
    const QHash<QString, QString> reasons = reasonsOf(filial, loja, tables);
    QList<LeftTable> left;
    for (const QString &number : tables)
        left.append({number, groups.value(number), reasons.value(number)});
    return left;
}

} // namespace

void TfrmJuntarMesa::followDatabase(const LiveListUpdate &update)
{
    lblListNotice->setTrouble(update.trouble);
    if (!update.tables)
        return;
    const ListMerge merge
        = mergeFreshTables(*update.tables, rowsOf(cdsMesaVen), cdsMesaVen.fieldText(NRMESA),
                           numbersOf(cdsMesaJun), cdsMesaJun.fieldText(NRMESA));
    if (!merge.changesAnything())
        return;
    const bool availableWasEmpty = cdsMesaVen.IsEmpty();
    applyMerge(cdsMesaVen, cdsMesaJun, merge);
    // The buttons follow their lists as after the moves: an add needs available tables, a
    // remove a chosen one.
    if (!cdsMesaVen.IsEmpty() || !availableWasEmpty) {
        sbtAdicionar->setEnabled(!cdsMesaVen.IsEmpty());
        sbtAdicionarT->setEnabled(!cdsMesaVen.IsEmpty());
    }
    if (!merge.leaveSelection.isEmpty() && cdsMesaJun.IsEmpty()) {
        sbtRemover->setEnabled(false);
        sbtRemoverT->setEnabled(false);
    }
    AtualizaDicas();
    const QStringList available = numbersOf(cdsMesaVen);
    if (std::any_of(m_leftTables.begin(), m_leftTables.end(),
                    [&](const QString &table) { return available.contains(table); }))
        forgetLeftTables();
    if (!merge.leaveSelection.isEmpty()) {
        m_leftTables = merge.leaveSelection;
        lblListNotice->setLeftSelection(
            selectionLeftNotice(withTheirGroups(CdFilial, CdLoja, merge.leaveSelection)));
    }
}

// The line stops saying that tables left the selection once one of them is back, or once the
// cashier acts again.
void TfrmJuntarMesa::forgetLeftTables()
{
    m_leftTables.clear();
    lblListNotice->setLeftSelection(QString());
}

} // namespace juntamesa
