/*
 * Reads the warning bands once, when the table is built, and then answers from memory whether an
 * order needs a confirmation. Callers go through GetInstance, where an installed table wins over
 * the one made on demand. A failed load ends with no bands, so every order asks.
 */
#include "TradeWarnTable.h"

#include "DatabaseAccess.h"
#include "zubLog.h"

#include "rtDatabase.h"

#include <cmath>
#include <memory>

namespace {
std::unique_ptr<TTradeWarnTable> g_made;
// Borrowed, unlike g_made: whoever installs the table must keep it alive until it is replaced or
// reset.
TTradeWarnTable* g_installed = nullptr;
}  // namespace

TTradeWarnTable::TTradeWarnTable() {
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(QStringLiteral("zubdata"));
    if (!database)
        return;
    try {
        if (!database->TableExists(QStringLiteral("TradeWarn")))
            return;
        rt::TQuery query(database);
        query.setSQL(QStringLiteral("select * from TradeWarn"));
        query.Open();
        while (!query.Eof()) {
            Bands.push_back({query.FieldByName(QStringLiteral("Price_From")).AsFloat(),
                             query.FieldByName(QStringLiteral("Price_To")).AsFloat(),
                             query.FieldByName(QStringLiteral("Amount_From")).AsFloat(),
                             query.FieldByName(QStringLiteral("Amount_To")).AsFloat()});
            query.Next();
        }
        zubLogMsg(QStringLiteral("Trade warning bands loaded: %1").arg(Bands.size()), zubLogInfo);
    } catch (const std::exception& error) {
        // Bands read before the error are dropped, since a partial list would let orders through
        // without a confirmation.
        Bands.clear();
        zubLogMsg(QStringLiteral("Error while loading TradeWarn: ") +
                      QString::fromLocal8Bit(error.what()),
                  zubLogError);
    }
}

TTradeWarnTable& TTradeWarnTable::GetInstance() {
    if (g_installed)
        return *g_installed;
    if (!g_made)
        g_made = std::make_unique<TTradeWarnTable>();
    return *g_made;
}

void TTradeWarnTable::SetInstance(TTradeWarnTable* table) {
    g_installed = table;
}

// References from GetInstance to the made table end here; the next call reads the database again.
void TTradeWarnTable::ResetInstance() {
    g_installed = nullptr;
    g_made.reset();
}

bool TTradeWarnTable::IsWarning(double price, double quantity) const {
    if (Bands.empty())
        return true;
    // The sign of price or quantity does not matter for the amount. With a band of prices 0 to 10
    // and AmountTo 50000, 10000 at 5 warns and 9999 at 5 (49995) does not.
    const double amount = std::fabs(price * quantity);
    for (const TTradeWarnBand& band : Bands)
        if (band.PriceFrom <= price && price <= band.PriceTo && amount >= band.AmountTo)
            return true;
    return false;
}
