#pragma once

#include "NativeConnection.h"

#include <QStringList>

namespace juntamesa::bench {

// Puts the synthetic store back as it was between iterations, outside the measured time.
class StoreReset
{
public:
    explicit StoreReset(const QString &connectionString);

    // Group "900" of the given tables, for the reads and the renumbering of an existing group.
    void createGroup(const QStringList &tables);
    // Drops every group the benchmarks made, the audit log and the counter's advance; returns the
    // member rows dropped.
    long dropNewGroups();
    // The seats the synthetic store gave the open sales' items of the given tables.
    void restoreSeats(const QStringList &tables);

private:
    std::unique_ptr<NativeConnection> m_db;
};

} // namespace juntamesa::bench
