#pragma once

#include <QStringList>

namespace juntamesa {

class AdoConnection;
class Progress;

// A store at restaurant-chain scale for benchmarks, replacing branch 0001 store 01: 400 tables
// "0001".."0400", 60 of them occupied with open sales (RES or PKR tickets, 25 seated items each,
// a few advance payments, four groups of 2 or 3 tables) and a history of closedSales closed
// sales with 3 tickets of 2 items each and a till movement on every twentieth. SQLite and
// PostgreSQL only; one transaction through the engine's own API. Each stage shows on progress.
void synthesizeStore(AdoConnection &connection, int closedSales, Progress &progress);
void synthesizeStore(AdoConnection &connection, int closedSales);

// Occupied tables in no group and without an advance payment, each with 25 items: the first
// count of them (at most 46).
QStringList synthFreeOccupiedTables(int count = 8);

// The store's groups after synthesizeStore, and so the counter of group numbers.
constexpr int SynthGroupCount = 4;

} // namespace juntamesa
