/*
 * Fills a test database by sending one INSERT per row as soon as a method is called. Each builder
 * method returns the builder, so calls chain in the order the rows are written. The branch and
 * store given at construction go into the rows, and the larger helpers are built from the
 * single-row ones. The free functions after the class read seats back as text, in the same form as
 * the expected lists for the party of three.
 */
#pragma once

#include "DatabaseFixture.h"

#include <QStringList>
#include <initializer_list>

namespace juntamesa::testing {

// Arranges the rows of one store for a test, in a few readable lines.
class StoreBuilder
{
public:
    // Keeps a reference to the database, which must outlive the builder.
    explicit StoreBuilder(TestDatabase &db, QString filial = QStringLiteral("0001"),
                          QString loja = QStringLiteral("01"))
        : m_db(db), m_filial(std::move(filial)), m_loja(std::move(loja))
    {
    }

    // Without a mesaPadrao the column gets NULL, not an empty text.
    StoreBuilder &loja(const QString &mesaPadrao = {})
    {
        return run(
            QStringLiteral("INSERT INTO LOJA (CDFILIAL, CDLOJA, NRMESAPADRAO) VALUES (%1, %2, %3)")
                .arg(q(m_filial), q(m_loja),
                     mesaPadrao.isEmpty() ? QStringLiteral("NULL") : q(mesaPadrao)));
    }

    StoreBuilder &mesa(const QString &nr, const QString &status = QStringLiteral("O"))
    {
        return run(
            QStringLiteral("INSERT INTO MESA (CDFILIAL, CDLOJA, NRMESA, NMMESA, IDSTMESAAUX) "
                           "VALUES (%1, %2, %3, %4, %5)")
                .arg(q(m_filial), q(m_loja), q(nr), q(QStringLiteral("Mesa ") + nr), q(status)));
    }

    // fechada sets only the closing time: NULL leaves the sale open, true closes it two hours
    // after the fixed opening time. pessoas is a number and goes in through a second arg call,
    // which fills the remaining %6.
    StoreBuilder &venda(const QString &nrVenda, const QString &mesa, int pessoas = 2,
                        bool fechada = false)
    {
        return run(
            QStringLiteral("INSERT INTO VENDAREST (CDFILIAL, CDLOJA, NRVENDAREST, NRMESA, "
                           "DTHRABERMESA, DTHRFECHMESA, NRPESMESAVEN) VALUES (%1, %2, %3, %4, "
                           "'2026-12-18 19:00:00', %5, %6)")
                .arg(q(m_filial), q(m_loja), q(nrVenda), q(mesa),
                     fechada ? QStringLiteral("'2026-12-18 21:00:00'") : QStringLiteral("NULL"))
                .arg(pessoas));
    }

    StoreBuilder &comanda(const QString &nrComanda, const QString &nrVenda,
                          const QString &descricao = QStringLiteral("RES"))
    {
        return run(
            QStringLiteral("INSERT INTO COMANDAVEN (CDFILIAL, CDLOJA, NRCOMANDA, NRVENDAREST, "
                           "DSCOMANDA) VALUES (%1, %2, %3, %4, %5)")
                .arg(q(m_filial), q(m_loja), q(nrComanda), q(nrVenda), q(descricao)));
    }

    // lugar is passed as quoted text, so the leading zero of a seat such as 01 is kept in the
    // statement.
    StoreBuilder &item(const QString &nrComanda, const QString &nrProd, const QString &nrVenda,
                       const QString &lugar)
    {
        return run(
            QStringLiteral("INSERT INTO ITCOMANDAVEN (CDFILIAL, CDLOJA, NRCOMANDA, NRPRODCOMVEN, "
                           "NRVENDAREST, NRLUGARMESA) VALUES (%1, %2, %3, %4, %5, %6)")
                .arg(q(m_filial), q(m_loja), q(nrComanda), q(nrProd), q(nrVenda), q(lugar)));
    }

    // This row names the sale by branch and number alone; the store isn't part of it.
    StoreBuilder &adiantamento(const QString &nrVenda)
    {
        return run(QStringLiteral("INSERT INTO MOVCAIXAMOB (CDFILIAL, NRVENDAREST) VALUES (%1, %2)")
                       .arg(q(m_filial), q(nrVenda)));
    }

    // Writes the group's row before those of its members. The tables themselves aren't created
    // here, and an empty list leaves a group without members.
    StoreBuilder &grupo(const QString &nrJun, const QStringList &mesas)
    {
        run(QStringLiteral(
                "INSERT INTO JUNCAOMESA (CDFILIAL, CDLOJA, NRJUNMESA) VALUES (%1, %2, %3)")
                .arg(q(m_filial), q(m_loja), q(nrJun)));
        for (const QString &mesa : mesas) {
            run(QStringLiteral(
                    "INSERT INTO MESAJUNCAO (CDFILIAL, CDLOJA, NRJUNMESA, NRMESA) VALUES "
                    "(%1, %2, %3, %4)")
                    .arg(q(m_filial), q(m_loja), q(nrJun), q(mesa)));
        }
        return *this;
    }

    // An occupied table with one open sale, one RES ticket and items on the given seats.
    StoreBuilder &mesaOcupada(const QString &nr, int pessoas = 2, const QStringList &lugares = {})
    {
        // Sale and ticket numbers derive from the table's: table 05 gets sale V05 and ticket C05.
        // The expected seat lists below rely on this, and a second call with the same number would
        // repeat the same keys.
        const QString nrVenda = QStringLiteral("V") + nr;
        const QString nrComanda = QStringLiteral("C") + nr;
        mesa(nr).venda(nrVenda, nr, pessoas).comanda(nrComanda, nrVenda);
        // Items count from 1 without a leading zero, so seats 01 and 02 become items 1 and 2. With
        // no seats the ticket stays empty.
        for (int i = 0; i < lugares.size(); ++i)
            item(nrComanda, QString::number(i + 1), nrVenda, lugares.at(i));
        return *this;
    }

    // Occupied tables with the defaults above, in the order given.
    StoreBuilder &mesasOcupadas(std::initializer_list<const char *> numbers)
    {
        // Each table gets two people and no items.
        for (const char *nr : numbers)
            mesaOcupada(QString::fromLatin1(nr));
        return *this;
    }

    // The party the seat tests group: 01 seats 4 (items on seats 01 and 02), 02 has items on
    // 01, 01 and 02, 03 one on 01.
    StoreBuilder &partyOfThree()
    {
        // The people counts 4, 2 and 2 matter as much as the items: partyOfThreeRenumbered depends
        // on them.
        return mesaOcupada(QStringLiteral("01"), 4, {QStringLiteral("01"), QStringLiteral("02")})
            .mesaOcupada(QStringLiteral("02"), 2,
                         {QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("02")})
            .mesaOcupada(QStringLiteral("03"), 2, {QStringLiteral("01")});
    }

private:
    static QString q(const QString &text)
    {
        // Doubles each quote inside the text, so D'Or becomes 'D''Or' and can't end the literal
        // early. Works on a copy, because replace changes the string in place.
        return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
    }

    StoreBuilder &run(const QString &sql)
    {
        m_db.exec(sql);
        return *this;
    }

    // Not owned.
    TestDatabase &m_db;
    QString m_filial;
    QString m_loja;
};

// Every item's seat, "sale/item=seat", by sale and item.
inline QStringList itemSeats(TestDatabase &db)
{
    QStringList result;
    // The fixed order lets a test compare the whole list with an expected one; the indexes below
    // follow the SELECT's columns.
    for (const QStringList &row :
         db.rows(QStringLiteral("SELECT NRVENDAREST, NRPRODCOMVEN, NRLUGARMESA FROM ITCOMANDAVEN "
                                "ORDER BY NRVENDAREST, NRPRODCOMVEN")))
        result.append(row[0] + u'/' + row[1] + u'=' + row[2]);
    return result;
}

// The seat of one item of a sale.
inline QString itemSeat(TestDatabase &db, const QString &sale, const QString &item)
{
    // Looks the item up by sale and item number only, without branch or store. Right after
    // partyOfThree, sale V02 and item 3 give 02.
    return db.scalar(QStringLiteral("SELECT NRLUGARMESA FROM ITCOMANDAVEN WHERE NRVENDAREST = '%1' "
                                    "AND NRPRODCOMVEN = '%2'")
                         .arg(sale, item));
}

// The seats of the party of three as it sits down, and once all three are grouped.
inline QStringList partyOfThreeSeats()
{
    // Must match the rows partyOfThree writes, in the order itemSeats returns them.
    return {QStringLiteral("V01/1=01"), QStringLiteral("V01/2=02"), QStringLiteral("V02/1=01"),
            QStringLiteral("V02/2=01"), QStringLiteral("V02/3=02"), QStringLiteral("V03/1=01")};
}

inline QStringList partyOfThreeRenumbered()
{
    // Each table's seats move up by the people at the tables before it. Table 01 seats 4, so on
    // table 02 seat 01 becomes 05 and 02 becomes 06; with 4 + 2 people ahead, seat 01 of table 03
    // becomes 07. Table 02 has three items but counts as two people, and its two items on one seat
    // stay together.
    return {QStringLiteral("V01/1=01"), QStringLiteral("V01/2=02"), QStringLiteral("V02/1=05"),
            QStringLiteral("V02/2=05"), QStringLiteral("V02/3=06"), QStringLiteral("V03/1=07")};
}

} // namespace juntamesa::testing
