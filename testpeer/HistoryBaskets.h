#pragma once

#include <QDate>

namespace testpeer {

class TestDatabase;

// Worked baskets of the past days in the history database, for the managerial report:
// yesterday a basket instruction record (wave "TEMPLATE", with its fund manager, IP and MAC
// references) and the two orders worked for it, an instruction order with the order split
// from it, and a cash deposit instruction; two days before, a basket whose orders are not
// filled yet.
void writeHistoryBaskets(TestDatabase& database, const QDate& today);

}  // namespace testpeer
