#pragma once

namespace juntamesa {

class AdoConnection;

// A database made before the seat history had its tables gets them, on the engines whose schema
// we own (SQLite and PostgreSQL); the others get them from db/seat-history.*.sql.
void ensureSeatHistory(AdoConnection &connection);

} // namespace juntamesa
