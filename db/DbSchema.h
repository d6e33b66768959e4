#pragma once

namespace juntamesa {

class AdoConnection;

// Creates the tables of the connected database where they are missing.
void createSchema(AdoConnection &connection);
bool hasSchema(AdoConnection &connection);
// Replaces the demo store 0001/01 with its demo rows, in one transaction.
void loadDemo(AdoConnection &connection);

} // namespace juntamesa
