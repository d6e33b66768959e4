/*
 * Moves the items of one sale that share an item number and a seat to another seat, with a single
 * update run through the data service wrapper. The new seat arrives as a number but is stored as
 * text, so it is checked and formatted before it is bound.
 */
#include "platform/DatabaseError.h"
#include "server/DataServiceCall.h"
#include "server/Srv_Dul47152.h"
#include "server/Statements.h"

namespace juntamesa {

// Every item of the sale with that item number and old seat takes the new seat.
const QString statements::acmUpdNrLugarMesa = QStringLiteral(R"(UPDATE ITCOMANDAVEN
SET NRLUGARMESA = :P_NRLUGARMESAnovo
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA= :P_CDLOJA
AND NRVENDAREST = :P_NRVENDAREST
AND NRLUGARMESA = :P_NRLUGARMESA
AND NRPRODCOMVEN = :P_NRPRODCOMVEN)");

// Seats 0 to 9 are written "00" to "09", from 10 on as plain decimal text.
QString seatText(int seat)
{
    // Seat 7 gives "07" and seat 12 gives "12". A negative seat would come out as text like "0-1",
    // so setNrLugarMesa refuses it before calling here.
    return seat <= 9 ? u'0' + QString::number(seat) : QString::number(seat);
}

ResultVariant setNrLugarMesa(const QString &CDFILIAL, const QString &CDLOJA,
                             const QString &NRVENDAREST, const QString &NRPRODCOMVEN,
                             const QString &NRLUGARMESA, int NRLUGARMESAnovo) noexcept
{
    return runDataServiceCall(false, [&](TrdmJuntarMesa &dm) -> ResultVariant {
        if (NRLUGARMESAnovo < 0)
            throw DatabaseError(
                QStringLiteral("Número de lugar inválido: %1.").arg(NRLUGARMESAnovo));
        AdoCommand &update = dm.acmUpdNrLugarMesa;
        update.setParameter(QStringLiteral("P_CDFILIAL"), CDFILIAL);
        update.setParameter(QStringLiteral("P_CDLOJA"), CDLOJA);
        update.setParameter(QStringLiteral("P_NRVENDAREST"), NRVENDAREST);
        update.setParameter(QStringLiteral("P_NRPRODCOMVEN"), NRPRODCOMVEN);
        update.setParameter(QStringLiteral("P_NRLUGARMESA"), NRLUGARMESA);
        update.setParameter(QStringLiteral("P_NRLUGARMESAnovo"), seatText(NRLUGARMESAnovo));
        // The row count is not looked at: when no item sits on the old seat, nothing changes and
        // the call still ends normally.
        update.execute();
        return {};
    });
}

} // namespace juntamesa
