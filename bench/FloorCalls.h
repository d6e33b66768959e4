#pragma once

#include "NativeConnection.h"
#include "server/SeatHistory.h"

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
    // A new group with its audit-log entry kept on the disk before the write and written to the
    // log after it, the lists read again and the seats renumbered.
    void confirma(const std::string &list, const std::vector<std::string> &selection);

private:
    std::string writeGroup(const std::string &list);
    DataPacket positions(const std::string &group);
    long writeSeatsOneByOne(const std::string &group, const QStringList &tables,
                            const QList<SeatChange> &changes);
    long writeSeatsInOneStatement(const std::string &group, const QStringList &tables,
                                  const QList<SeatChange> &changes);

    NativeConnection &m_db;
    NativeStatement m_mesaVen, m_adiantamento, m_posicoes, m_advance, m_current, m_taken, m_lock,
        m_groupOfOperation, m_recordOperation, m_insJuncao, m_valMesaJun, m_insMesaJuncao, m_logged,
        m_audit, m_nrJuncao, m_mesas, m_mark, m_updSeat, m_history, m_seatsAtOnce;
    std::string m_operation; // of the confirmation being written
};

} // namespace juntamesa::bench
