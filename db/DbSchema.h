#pragma once

namespace juntamesa {

class AdoConnection;

// Creates the tables of the connected database where they are missing, and adds the columns and
// indexes a database of an earlier release lacks; running it again changes nothing.
void createSchema(AdoConnection &connection);
bool hasSchema(AdoConnection &connection);
// Replaces the demo store 0001/01 with its demo rows, in one transaction.
void loadDemo(AdoConnection &connection);

} // namespace juntamesa
