#include "FloorCalls.h"

#include "server/Statements.h"

#include <set>

namespace juntamesa::bench {

namespace {

const std::string Filial = "0001";
const std::string Loja = "01";

// The code generator's and the audit log's statements, as those units word them.
const auto AdvanceCounterSql = QStringLiteral(R"(UPDATE VEKPROXCODIGO
SET NRULTCODIGO = NRULTCODIGO + 1
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND CDCONTADOR = 'NRJUNMESA')");
const auto CurrentCounterSql = QStringLiteral(R"(SELECT NRULTCODIGO FROM VEKPROXCODIGO
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND CDCONTADOR = 'NRJUNMESA')");
const auto GroupTakenSql = QStringLiteral(R"(SELECT COUNT(*) FROM JUNCAOMESA
WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND NRJUNMESA = :P_NRJUNMESA)");

QString auditSql(bool sqlite)
{
    return QStringLiteral(
               "INSERT INTO LOGCONTROLEACESSO (DTHRLOG, CDFILIAL, CDLOJA, CDCAIXA, CDOPERACAO, "
               "CDOPERADOR, NMOPERADOR, VRPARAMETRO, DSMOTIVO, DSDETALHE) VALUES (%1, "
               ":P_CDFILIAL, :P_CDLOJA, :P_CDCAIXA, :P_CDOPERACAO, :P_CDOPERADOR, :P_NMOPERADOR, "
               ":P_VRPARAMETRO, :P_DSMOTIVO, :P_DSDETALHE)")
        .arg(sqlite ? QStringLiteral(":P_DTHRLOG")
                    : QStringLiteral("CAST(:P_DTHRLOG AS TIMESTAMP)"));
}

std::string seatText(int seat)
{
    return seat <= 9 ? '0' + std::to_string(seat) : std::to_string(seat);
}

enum Column { NRMESA = 3, NRVENDAREST = 4, NRLUGARMESA = 6, NRPESMESAVEN = 7, NRPRODCOMVEN = 8 };

} // namespace

FloorCalls::FloorCalls(NativeConnection &db) : m_db(db)
{
    const Dialect dialect = db.isSqlite() ? Dialect::SQLite : Dialect::PostgreSQL;
    m_mesaVen = db.prepare(statements::adqMesaVen);
    m_adiantamento = db.prepare(statements::adqAdiantamento);
    m_posicoes = db.prepare(statements::adqPosicoesMesas);
    m_advance = db.prepare(AdvanceCounterSql);
    m_current = db.prepare(CurrentCounterSql);
    m_taken = db.prepare(GroupTakenSql);
    m_insJuncao = db.prepare(statements::acmInsJuncaoMesa);
    m_valMesaJun = db.prepare(statements::adqValMesaJun.forDialect(dialect));
    m_insMesaJuncao = db.prepare(statements::acmInsMesaJuncao);
    m_updLugar = db.prepare(statements::acmUpdNrLugarMesa);
    m_audit = db.prepare(auditSql(db.isSqlite()));
    m_nrJuncao = db.prepare(statements::adqNrJuncao);
    m_mesas = db.prepare(statements::adqMesas);
}

long FloorCalls::retornaMesas()
{
    return m_db.run(m_mesaVen, valuesFor(m_mesaVen, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}}));
}

bool FloorCalls::adiantamento(const std::string &table)
{
    const Values values = valuesFor(
        m_adiantamento, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_NRMESA", table}});
    return m_db.run(m_adiantamento, values, nullptr, true) > 0;
}

long FloorCalls::posicoesMesas(const std::string &group)
{
    return m_db.run(
        m_posicoes,
        valuesFor(m_posicoes,
                  {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_NRJUNMESA", group}}));
}

std::string FloorCalls::criaJuncao(const std::string &list)
{
    const std::initializer_list<std::pair<const char *, std::string>> store
        = {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}};
    m_db.exec(m_db.isSqlite() ? "BEGIN IMMEDIATE" : "BEGIN");
    m_db.run(m_advance, valuesFor(m_advance, store));
    Rows counter;
    m_db.run(m_current, valuesFor(m_current, store), &counter);
    std::string group = counter.at(0).at(0);
    m_db.run(
        m_taken,
        valuesFor(m_taken, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_NRJUNMESA", group}}));
    m_db.run(m_insJuncao,
             valuesFor(m_insJuncao,
                       {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_NRJUNMESA", group}}));
    Rows matching;
    m_db.run(
        m_valMesaJun,
        valuesFor(m_valMesaJun, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_NRMESA", list}}),
        &matching);
    std::set<std::string> seen;
    for (const auto &row : matching) {
        if (seen.insert(row.at(0)).second)
            m_db.run(m_insMesaJuncao,
                     valuesFor(m_insMesaJuncao,
                               {{"P_CDFILIAL", Filial},
                                {"P_CDLOJA", Loja},
                                {"P_NRJUNMESA", group},
                                {"P_NRMESA", row.at(0)}}));
    }
    m_db.exec("COMMIT");
    return group;
}

// The lead table's people count, then one seat more for each further table and old seat.
long FloorCalls::renumera(const std::string &group, const std::vector<std::string> &selection)
{
    Rows rows;
    m_db.run(
        m_posicoes,
        valuesFor(m_posicoes, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}, {"P_NRJUNMESA", group}}),
        &rows);
    if (rows.empty())
        return 0;
    const std::string lead = rows.front()[NRMESA];
    const std::set<std::string> chosen(selection.begin(), selection.end());
    std::string lastKey;
    int seat = 0;
    long updates = 0;
    for (const auto &row : rows) {
        if (row[NRMESA] == lead) {
            seat = std::stoi(row[NRPESMESAVEN]);
            continue;
        }
        const std::string key = row[NRMESA] + '_' + row[NRLUGARMESA];
        if (key != lastKey) {
            ++seat;
            lastKey = key;
        }
        if (!chosen.contains(row[NRMESA]))
            continue;
        updates += m_db.run(m_updLugar,
                            valuesFor(m_updLugar,
                                      {{"P_CDFILIAL", Filial},
                                       {"P_CDLOJA", Loja},
                                       {"P_NRVENDAREST", row[NRVENDAREST]},
                                       {"P_NRLUGARMESA", row[NRLUGARMESA]},
                                       {"P_NRPRODCOMVEN", row[NRPRODCOMVEN]},
                                       {"P_NRLUGARMESAnovo", seatText(seat)}}));
    }
    return updates;
}

void FloorCalls::confirma(const std::string &list, const std::vector<std::string> &selection)
{
    const std::string group = criaJuncao(list);
    m_db.run(m_audit,
             valuesFor(m_audit,
                       {{"P_DTHRLOG", "2025-01-02 20:00:00"},
                        {"P_CDFILIAL", Filial},
                        {"P_CDLOJA", Loja},
                        {"P_CDCAIXA", "001"},
                        {"P_CDOPERACAO", "AGR_MES"},
                        {"P_CDOPERADOR", "0042"},
                        {"P_NMOPERADOR", "João Conceição"},
                        {"P_VRPARAMETRO", "0"},
                        {"P_DSMOTIVO", "Agrupamento de mesas"},
                        {"P_DSDETALHE", "Mesas agrupadas " + list}}));
    const Values store = valuesFor(m_nrJuncao, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}});
    m_db.run(m_nrJuncao, store);
    m_db.run(m_mesas, valuesFor(m_mesas, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}}));
    renumera(group, selection);
}

long FloorCalls::abreTela(const QString &connectionString)
{
    const std::unique_ptr<NativeConnection> db = NativeConnection::open(connectionString);
    if (db->isSqlite()) {
        db->exec("PRAGMA busy_timeout = 10000");
        db->exec("PRAGMA journal_mode");
        db->exec("PRAGMA foreign_keys = ON");
    } else {
        db->exec("SET client_encoding TO 'UTF8'");
    }
    const NativeStatement mesaVen = db->prepare(statements::adqMesaVen);
    return db->run(mesaVen, valuesFor(mesaVen, {{"P_CDFILIAL", Filial}, {"P_CDLOJA", Loja}}));
}

} // namespace juntamesa::bench
