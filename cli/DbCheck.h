#pragma once

#include <QTextStream>

namespace juntamesa {
class TrdmJuntarMesa;
}

namespace juntamesa::cli {

// "juntamesa db check": what a site needs to know of the connection's database before it relies
// on it (engine and version, schema and indexes, the settings that make a commit durable, the
// standbys), on out. Returns 0 when a grouping reported as written survives the loss of the
// machine it was written on (or of the primary, where a standby takes over); otherwise prints
// the reasons on err and returns 1.
int runDbCheck(TrdmJuntarMesa &module, QTextStream &out, QTextStream &err);

} // namespace juntamesa::cli
