#pragma once

#include "NativeConnection.h"

#include <QString>
#include <string>
#include <vector>

namespace juntamesa::bench {

// Each operation's final SQL, in the order our layers send it, straight through the engine's
// C API: the least any implementation needs.
class FloorCalls
{
public:
    explicit FloorCalls(NativeConnection &db);

    long retornaMesas();
    bool adiantamento(const std::string &table);
    long posicoesMesas(const std::string &group);
    // Returns the new group's number.
    std::string criaJuncao(const std::string &list);
    long renumera(const std::string &group, const std::vector<std::string> &selection);
    // A new group, its audit-log entry, the lists read again and the seats renumbered.
    void confirma(const std::string &list, const std::vector<std::string> &selection);

    // A connection of its own with the session settings, the available tables read, closed.
    static long abreTela(const QString &connectionString);

private:
    NativeConnection &m_db;
    NativeStatement m_mesaVen, m_adiantamento, m_posicoes, m_advance, m_current, m_taken,
        m_insJuncao, m_valMesaJun, m_insMesaJuncao, m_updLugar, m_audit, m_nrJuncao, m_mesas;
};

} // namespace juntamesa::bench
