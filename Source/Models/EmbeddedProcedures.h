#pragma once

#include <QString>

namespace rt {
class TDatabase;
}

// The connected database of an alias, as TZubDM gives it. On the embedded SQLite database
// (tests and the quick start) the stored procedures that the risk, margin, position and
// allocation models call are registered first, working on the broker's tables; the
// allocation ("PTA") and booking ("BOI") databases get their tables made when missing.
rt::TDatabase* EmbeddedDatabase(const QString& alias);
