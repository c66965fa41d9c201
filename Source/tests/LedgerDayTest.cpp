// A day of fills of one account, worked out by hand beside the program: the test keeps its
// own ledger of the fills (quantities, prices, the demo's fee table, the instruments'
// contract sizes and the futures exchange's margin rates) and reads every view that shows
// the account's figures as it draws them. Each figure must be the ledger's in every view.
// The compared figures are listed in LedgerDayFigures.md beside this file.

#include "Kx2StartUp.h"

#include "TradingDay.h"
#include "DemoTickets.h"
#include "LedgerDayMarket.h"
#include "OpenedPositionView.h"
#include "Account.h"
#include "AccountModel.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PositionFrm.h"
#include "Kx2PositionMon.h"
#include "PositionViewTools.h"
#include "Kx2AcctStatusFrame.h"
#include "Kx2PLCostView.h"
#include "Kx2PositionViewEx.h"
#include "Kx2TradeSummaryFrm.h"
#include "Kx2AccountInfoView.h"
#include "Kx2AccountInfoBaseView.h"
#include "Kx2AccountInfoNoPositionView.h"
#include "Kx2PackAccountInfo.h"
#include "AccountInfoRows.h"
#include "AcctInfoSummary.h"
#include "Kx2TradeStatistics.h"
#include "Kx2PLMonitorView.h"
#include "Kx2PositionSummaryDetailFrm.h"
#include "Kx2PositionSummaryFrm.h"
#include "LME/Kx2LMEPositionFrm.h"
#include "PriceClass.h"
#include "Kx2CreditView.h"
#include "Kx2AccountOrderSummary.h"
#include "KX2CashView.h"
#include "KX2CashSummary.h"
#include "Kx2SettleCash.h"
#include "Kx2MarginCallFrame.h"
#include "Kx2MarginSimulationView.h"
#include "Kx2MarginSimulationInfoView.h"
#include "Kx2AllInOneTicketView.h"
#include "Kx2OrderEntryView.h"
#include "Kx2AllInOneView.h"
#include "LadderDepthModel.h"
#include "SymbolHistoryEdit.h"
#include "RapidTradeFrame.h"
#include "CustomerTradeRegisterFrame.h"
#include "RegisteredFrames.h"
#include "TempDir.h"
#include "rtFileDialog.h"
#include "MarginActions.h"
#include "MarginMon/Kx2MarginMonFrm.h"
#include "Kx2OptionsPayOff.h"
#include "Kx2TradeSummaryAdvance.h"
#include "Kx2TransactionHistoryViewFrm.h"
#include "Kx2SEHKManualTradeFrm.h"
#include "Kx2PositionCallViewFrm.h"
#include "PTAAllocEditorFrame.h"
#include "PTASourceFrame.h"
#include "PTAViews.h"
#include "ManuTradeMon.h"
#include "SEHKManualTradeEntry.h"
#include "FlyNodes.h"
#include "AcctEdit.h"
#include "PLFilterRule.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "UserProfile.h"
#include "CurrencyProcessor.h"
#include "rtStringGrid.h"
#include "zubOrderBaseModel.h"
#include "zubOrderModel.h"

#include <QComboBox>
#include <QDateTime>
#include <QDateEdit>
#include <QFile>
#include <QSet>
#include <QLabel>

#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>

namespace {

using kx2day::drawnNumber;
using kx2day::drawnText;

// The demo's fee table (demo/charges.txt) and margin rates, read as a person reads them.
struct FeeTable {
    struct Charge {
        int tag;
        double rate, minimum;
    };
    std::map<QString, std::vector<Charge>> charges;
    std::map<QString, double> initialMargin, maintenanceMargin;

    bool load(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> w = line.simplified().split(' ');
            if (w.size() != 4 || w.at(0).startsWith('#'))
                continue;
            const QString market = QString::fromLatin1(w.at(0));
            if (w.at(1) == "margin") {
                initialMargin[market] = w.at(2).toDouble();
                maintenanceMargin[market] = w.at(3).toDouble();
            } else if (w.at(1) != "fx") {
                charges[market].push_back({w.at(1).toInt(), w.at(2).toDouble(), w.at(3).toDouble()});
            }
        }
        return !charges.empty();
    }
    // Each charge: rate times the fill's value, at least the minimum, in cents; the stamp
    // duty (403) in whole dollars, rounded up.
    double on(const QString& market, double value) const {
        double total = 0;
        const auto found = charges.find(market);
        for (const Charge& c : found == charges.end() ? std::vector<Charge>() : found->second)
            total += c.tag == 403 ? std::max(std::ceil(value * c.rate - 1e-8), c.minimum)
                                  : std::round(std::max(value * c.rate, c.minimum) * 100) / 100;
        return total;
    }
};

struct Fill {
    QString symbol, market;
    int side;  // 0 buy, 1 sell
    double qty, price, contractSize;
    int productType;
    // The currency the instrument trades in; the accounts keep theirs in Hong Kong dollars.
    QString currency = QStringLiteral("HKD");
    // The order the fill belongs to; none, an order of its own.
    QString order = QString();
};

// The account's figures by hand, from the fills alone (the account starts the day without
// any of these instruments).
struct Ledger {
    struct Holding {
        double qty = 0, buyQty = 0, sellQty = 0, buyAmount = 0, sellAmount = 0, contractSize = 1;
        QString currency = QStringLiteral("HKD");
        // What the day's fills hold open at their average (the start's holding apart), and
        // the margin a future's open contracts hold.
        double openQty = 0, openAvg = 0, margin = 0;
    };
    std::map<QString, Holding> holdings;
    double cash = 0, realisedFutures = 0, margin = 0, maintenance = 0;
    // The day's bought and sold value of every fill (price x quantity x contract size), in
    // the account's money at the rate.
    double bought = 0, sold = 0;
    // What the back office settles of each fill, in the fill's own currency: its principal
    // (price x quantity x contract size; a future pays none), its charges and what it moved
    // the cash by (a stock's or an option's value and the charges; a future's realised P&L
    // less the charges).
    struct Settled {
        QString symbol;
        int side, productType;
        double qty, price, principal, charges, cash;
    };
    std::vector<Settled> settled;
    // The same moves by the fill's currency, in its own money (the account's currency items):
    // cash, bought and sold value, futures margin and realised P&L.
    struct CurrencyMoves {
        double cash = 0, bought = 0, sold = 0, margin = 0, realised = 0, maintenance = 0;
    };
    std::map<QString, CurrencyMoves> byCurrency;
    // What the fills from the login on moved each symbol's quantity by, by the user whose order
    // filled: an account's cash moves with every fill, while the session's portfolio holds the
    // trades of the users it follows only.
    std::map<QString, std::map<QString, double>> movedBy;
    // What each order filled so far: an order is charged once on its filled value, the
    // minimums once an order, as its confirmation states it.
    std::map<QString, double> orderValue;
    int ownOrders = 0;

    // A fill in another currency than the account's is paid in its own, charges and all, and
    // reaches the account's cash at `rate`, the order server's rate of the moment.
    void add(const Fill& f, const FeeTable& fees, double rate = 1) {
        Holding& h = holdings[f.symbol];
        h.contractSize = f.contractSize;
        h.currency = f.currency;
        const double sign = f.side == 0 ? 1 : -1;
        const double value = f.qty * f.price * f.contractSize;
        (f.side == 0 ? h.buyQty : h.sellQty) += f.qty;
        (f.side == 0 ? h.buyAmount : h.sellAmount) += f.qty * f.price;
        h.qty += sign * f.qty;
        (f.side == 0 ? bought : sold) += value * rate;
        double& filled =
            orderValue[f.order.isEmpty() ? QStringLiteral("#%1").arg(++ownOrders) : f.order];
        const double before = filled;
        filled += value;
        const double charges =
            fees.on(f.market, filled) - (before > 0 ? fees.on(f.market, before) : 0);
        cash -= charges * rate;
        CurrencyMoves& own = byCurrency[f.currency];
        (f.side == 0 ? own.bought : own.sold) += value;
        if (f.productType != 2) {
            cash -= sign * value * rate;
            settled.push_back({f.symbol, f.side, f.productType, f.qty, f.price, value, charges, -sign * value - charges});
            own.cash += -sign * value - charges;
            // The day's P&L of a stock or an option is realised where a fill closes what the
            // day opened, at the day's average; its cash moved by its value already.
            if (h.openQty * sign < 0) {
                const double closing = std::min(std::fabs(h.openQty), f.qty);
                own.realised +=
                    (f.price - h.openAvg) * closing * (h.openQty > 0 ? 1 : -1) * f.contractSize;
                h.openQty += sign * closing;
                const double opening = f.qty - closing;
                if (opening > 0) {
                    h.openAvg = f.price;
                    h.openQty += sign * opening;
                }
            } else {
                h.openAvg = (h.openAvg * std::fabs(h.openQty) + f.price * f.qty) /
                            (std::fabs(h.openQty) + f.qty);
                h.openQty += sign * f.qty;
            }
            return;
        }
        settled.push_back({f.symbol, f.side, f.productType, f.qty, f.price, 0, charges, -charges});
        own.cash -= charges;
        // A market without margin rates in the table (the metal exchange's) holds none.
        const auto rate0 = [](const std::map<QString, double>& rates, const QString& market) {
            const auto found = rates.find(market);
            return found == rates.end() ? 0.0 : found->second;
        };
        const double initial = rate0(fees.initialMargin, f.market);
        // The maintenance margin moves with the initial one, at the market's ratio of the two.
        const double maintenancePart = initial > 0 ? rate0(fees.maintenanceMargin, f.market) / initial : 0;
        double opening = f.qty;
        if (h.openQty * sign < 0) {
            const double closing = std::min(std::fabs(h.openQty), f.qty);
            const double realised =
                (f.price - h.openAvg) * closing * (h.openQty > 0 ? 1 : -1) * f.contractSize;
            realisedFutures += realised * rate;
            cash += realised * rate;
            settled.back().cash += realised;
            own.cash += realised;
            own.realised += realised;
            const double freed = h.margin * closing / std::fabs(h.openQty);
            own.margin -= freed / rate;
            own.maintenance -= freed / rate * maintenancePart;
            h.margin -= freed;
            margin -= freed;
            h.openQty += sign * closing;
            opening -= closing;
        }
        if (opening > 0) {
            h.openAvg = (h.openAvg * std::fabs(h.openQty) + f.price * opening) /
                        (std::fabs(h.openQty) + opening);
            h.openQty += sign * opening;
            h.margin += initial * f.price * opening * f.contractSize * rate;
            margin += initial * f.price * opening * f.contractSize * rate;
            own.margin += initial * f.price * opening * f.contractSize;
            own.maintenance += initial * f.price * opening * f.contractSize * maintenancePart;
        }
        if (initial > 0)
            maintenance = margin * rate0(fees.maintenanceMargin, f.market) / initial;
    }
    // Cash taken out of the account: it leaves the cash and what the account may trade.
    void withdraw(double amount) {
        cash -= amount;
        byCurrency[QStringLiteral("HKD")].cash -= amount;
    }
    // The average of the position views: what the holding cost net of what was sold, per unit
    // held.
    double average(const QString& symbol) const {
        const Holding& h = holdings.at(symbol);
        return std::fabs(h.qty) < 1e-9 ? 0 : (h.buyAmount - h.sellAmount) / h.qty;
    }
};

// The copper prompt the ledger's account buys on the metal exchange.
constexpr const char* kLmePrompt = "CA270217";

// One row of a grid as drawn, by its column captions.
using Row = QHash<QString, QString>;

QHash<QString, QList<Row>> rowsBySymbol(rt::TStringGrid* grid) {
    QHash<QString, QList<Row>> rows;
    for (int r = 1; grid && r < grid->RowCount(); ++r) {
        Row row;
        for (int c = 0; c < grid->ColCount(); ++c)
            row.insert(drawnText(grid->Cells(c, 0)), drawnText(grid->Cells(c, r)));
        const QString symbol = drawnText(grid->Cells(0, r));
        if (!symbol.isEmpty())
            rows[symbol] << row;
    }
    return rows;
}

using Rows = QHash<QString, QList<Row>>;

// The demo's users keep yen apart (its UnConvertCur): an account's yen are never converted
// into its group, only added into its total at their rate.
bool keptApart(const QString& currency) {
    return currency == QLatin1String("JPY");
}

// What one unit of a currency is worth in the program's base currency, as the program's
// currency model has the rate now (the P&L engines value in it, the order server works the
// accounts' totals at it whenever it moves).
double rateNow(const QString& currency) {
    if (currency == QLatin1String("HKD"))
        return 1;
    return TCurrencyProcessor::GetInstance().GetCurrencyData(currency).Rate;
}
double baseRate(const Ledger::Holding& h) {
    return rateNow(h.currency);
}

// The demo's start of the ledger's accounts, by currency in its own money (cash and trading
// limit, as the order server's balance rows and the desk's database give them): the desk's
// and the executive's client A2 holds Hong Kong dollars only; the internet client's own DEMO
// also 10,000 US dollars, in its group at the rate in force (at the day's opening 7.80:
// 500,000 + 78,000 = 578,000, its item's start-of-day cash), and 1,000,000 yen kept apart.
struct Start {
    struct Money {
        double cash, limit, openingRate;
    };
    std::map<QString, Money> currencies;
    // What the fills the account already had at the login moved, by currency in its own
    // money: they are the day's as much as the ledger's (the start of day itself stays).
    std::map<QString, Ledger::CurrencyMoves> before;
    // The order server's start-of-day item of the account: the margin its futures held at the
    // start (initial, maintenance) and its surplus or margin call, in the base currency.
    double margin = 0, maintenance = 0, call = 0;
    // The Hong Kong dollar row's.
    double cash() const { return currencies.at(QStringLiteral("HKD")).cash; }
    double limit() const { return currencies.at(QStringLiteral("HKD")).limit; }
    // The group's start of day: every currency not kept apart at the rate in force (the
    // order server works the start again, as every other total, when a rate moves).
    double groupCash() const { return group(&Money::cash); }
    double groupLimit() const { return group(&Money::limit); }
    double group(double Money::*figure) const {
        double sum = 0;
        for (const auto& [currency, money] : currencies)
            if (!keptApart(currency))
                sum += money.*figure * rateNow(currency);
        return sum;
    }
};
Start startOf(const QString& account) {
    if (account == QLatin1String("DEMO"))
        return {{{QStringLiteral("HKD"), {500000, 800000, 1}},
                 {QStringLiteral("USD"), {10000, 0, 7.80}},
                 {QStringLiteral("JPY"), {1000000, 0, 0.0532}}}};
    // The desk's and the executive's A1, which the ledger's day does not trade: 344,000 HKD
    // with the limit, 20,000 USD, 1,500,000 yen kept apart.
    if (account == QLatin1String("A1"))
        return {{{QStringLiteral("HKD"), {344000, 800000, 1}},
                 {QStringLiteral("USD"), {20000, 0, 7.80}},
                 {QStringLiteral("JPY"), {1500000, 0, 0.0532}}}};
    return {{{QStringLiteral("HKD"), {300000, 1000000, 1}}}};
}

// The day before the login, as the demo's orders hold it (each trade once as it last stands, under
// its order, when filled, in the order the market made them): the order server books them onto the
// accounts' items before anyone logs in, as every view of the holdings counts them, so the
// cash, the limit and the P&L at the login are the start moved by them. The fee table charges
// each at its instrument's exchange (a fill routed to "HKEX" pays SEHK's); the metal exchange,
// the Shanghai futures and the American market have no charges or margin in it.
const std::map<QString, std::vector<Fill>>& morningFills() {
    const QString usd = QStringLiteral("USD"), cny = QStringLiteral("CNY");
    static const std::map<QString, std::vector<Fill>> morning{
        // DEMO bought 00939 in three fills, sold 100 of its 00700 at 320 and bought 100 at
        // 310; then the user's own buy of 1,000 00005 at 61.2.
        {QStringLiteral("DEMO"),
         {{"00939", "SEHK", 0, 1200, 5.0, 1, 1, QStringLiteral("HKD"), QStringLiteral("OV1")},
          {"00939", "SEHK", 0, 800, 5.0, 1, 1, QStringLiteral("HKD"), QStringLiteral("OV1")},
          {"00700", "SEHK", 1, 100, 320.0, 1, 1, QStringLiteral("HKD"), QStringLiteral("OV2")},
          {"00939", "SEHK", 0, 2000, 4.9, 1, 1, QStringLiteral("HKD"), QStringLiteral("OV4")},
          {"00700", "SEHK", 0, 100, 310.0, 1, 1, QStringLiteral("HKD"), QStringLiteral("OV6")},
          {"00005", "SEHK", 0, 1000, 61.2, 1, 1, QStringLiteral("HKD"), QStringLiteral("O21")}}},
        // A1: 00005 in seven fills (T1, T4, T13, T16, TAL1, T51, TE1; T3's price of 0 is no
        // fill), one HSIZ4, five HHI6820L6 calls, a copper round trip, 02800 and ORCH.
        {QStringLiteral("A1"),
         {{"00005", "SEHK", 0, 1000, 61.0, 1, 1, QStringLiteral("HKD"), QStringLiteral("O1")},
          {"00005", "SEHK", 1, 400, 61.5, 1, 1, QStringLiteral("HKD"), QStringLiteral("O4")},
          {"00005", "SEHK", 0, 2000, 61.2, 1, 1, QStringLiteral("HKD"), QStringLiteral("O13")},
          {"CA-CASH", "LME", 0, 10, 8700, 25, 2, usd, QStringLiteral("OL1")},
          {"00005", "SEHK", 1, 300, 61.5, 1, 1, QStringLiteral("HKD"), QStringLiteral("O16")},
          {"HSIZ4", "HKFE", 0, 1, 20000, 50, 2, QStringLiteral("HKD"), QStringLiteral("O17")},
          {"00005", "SEHK", 0, 1000, 61.0, 1, 1, QStringLiteral("HKD"), QStringLiteral("AL1")},
          {"CA-CASH", "LME", 1, 10, 8720, 25, 2, usd, QStringLiteral("OL2")},
          {"00005", "SEHK", 0, 1000, 61.5, 1, 1, QStringLiteral("HKD"), QStringLiteral("O51")},
          {"00005", "SEHK", 0, 1000, 61.0, 1, 1, QStringLiteral("HKD"), QStringLiteral("OE1")},
          {"HHI6820L6", "HKFE", 0, 5, 120, 50, 3, QStringLiteral("HKD"), QStringLiteral("MQ1")},
          {"02800", "SEHK", 0, 1000, 17.84, 1, 1, QStringLiteral("HKD"), QStringLiteral("OS1")},
          {"ORCH", "US", 0, 100, 145.0, 1, 1, usd, QStringLiteral("OS2")},
          {"02800", "SEHK", 1, 500, 17.86, 1, 1, QStringLiteral("HKD"), QStringLiteral("OS3")}}},
        // A2: 00700 sold and bought back twice, 00005 bought in four fills (T8 was cancelled),
        // five copper prompts of March.
        {QStringLiteral("A2"),
         {{"00005", "SEHK", 0, 150, 61.4, 1, 1, QStringLiteral("HKD"), QStringLiteral("O7")},
          {"00700", "SEHK", 1, 200, 301, 1, 1, QStringLiteral("HKD"), QStringLiteral("O14")},
          {"00700", "SEHK", 1, 500, 300, 1, 1, QStringLiteral("HKD"), QStringLiteral("OAP2")},
          {"00700", "SEHK", 0, 600, 300.2, 1, 1, QStringLiteral("HKD"), QStringLiteral("OAP3")},
          {"00005", "SEHK", 0, 1000, 61.2, 1, 1, QStringLiteral("HKD"), QStringLiteral("OD6")},
          {"00700", "SEHK", 0, 300, 299, 1, 1, QStringLiteral("HKD"), QStringLiteral("OB14")},
          {"CA270331", "LME", 0, 5, 8750, 25, 2, usd, QStringLiteral("OL3")},
          {"00005", "SEHK", 0, 600, 61.2, 1, 1, QStringLiteral("HKD"), QStringLiteral("OW20")},
          {"00005", "SEHK", 0, 300, 61.3, 1, 1, QStringLiteral("HKD"), QStringLiteral("OW20")}}},
        // F1: copper of Shanghai bought and partly sold, three January prompts sold.
        {QStringLiteral("F1"),
         {{"CA270115", "LME", 1, 3, 8760, 25, 2, usd, QStringLiteral("OL4")},
          {"CU2501", "SHFE", 0, 5, 74000, 5, 2, cny, QStringLiteral("OSH1")},
          {"CU2501", "SHFE", 1, 2, 74300, 5, 2, cny, QStringLiteral("OSH2")}}},
    };
    return morning;
}
const std::vector<Fill>& fillsBeforeLogin(const QString& account) {
    static const std::vector<Fill> none;
    const auto fills = morningFills().find(account);
    return fills == morningFills().end() ? none : fills->second;
}

// The accounts the demo's order file gives a trade of the morning (field 10 of its trade
// lines, the login's spelling of the internet client's account among them, in capitals).
QSet<QString> accountsTradedBeforeLogin() {
    QSet<QString> accounts;
    QFile file(QStringLiteral(KX2_REPO_DIR "/demo/orders.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return accounts;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.startsWith(QLatin1String("trade ")))
            continue;
        const QStringList fields = line.mid(6).trimmed().split(u'|');
        for (int i = 0; i + 1 < fields.size(); i += 2)
            if (fields[i] == QLatin1String("10"))
                accounts.insert(fields[i + 1].toUpper());
    }
    return accounts;
}
// Whether the session follows a user's orders (its own and its members').
bool sessionFollows(const QString& user) {
    const TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!list)
        return false;
    for (const QString& u : list->Users())
        if (u.compare(user, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
// Whether the session books a trade into the account's portfolio: a trade of a user it
// follows, and, where the broker asks for the extra trades (the demo's desk does), any trade
// of an account of those users, whoever entered it.
bool sessionBooks(const QString& user, const QString& account) {
    if (sessionFollows(user))
        return true;
    const auto* list = dynamic_cast<const TZUBOrderList*>(TZUBOrderBaseList::GetInstance());
    return list && list->ReceiveOrderMode == 1 && TZUBOrderList::AccountUserOf &&
           sessionFollows(TZUBOrderList::AccountUserOf(account));
}

// Each account's start-of-day holdings (symbol, quantity, average), and the order server's
// fixture rows, as read further down.
using StartOfDay = std::map<std::pair<QString, QString>, std::pair<double, double>>;
StartOfDay deskStartOfDay(const QStringList& accounts);
StartOfDay executiveStartOfDay(const QStringList& accounts);
QList<QHash<QString, QString>> fixtureRows(const char* kind, const QString& name,
                                           const char* file = "orders.txt",
                                           bool spacedValues = false);
double handNetAssetValue(const QString& account, double cash, const StartOfDay& bod,
                         const Ledger& ledger,
                         const std::function<testpeer::DayInstrument(const QString&)>& dataOf);

using DataOf = std::function<testpeer::DayInstrument(const QString&)>;

// The holdings the order server starts an account's book from, each the open holding the day's
// first fill of it meets, so a sale of start-of-day shares realises against their cost as a
// future's closes at its start average: the server's start-of-day rows (LoadBODPosition: 4 long
// less 470 short at 115, a future holding the margin of its start), and on the desk the
// database's start rows (bod_position_file) of the shares and options the server has none of.
void startBook(Ledger& ledger, const QString& account, const FeeTable& fees, bool desk,
               const DataOf& dataOf) {
    for (const auto& row : fixtureRows("query", QStringLiteral("LoadBODPosition"))) {
        if (row.value("10").compare(account, Qt::CaseInsensitive) != 0)
            continue;
        const testpeer::DayInstrument i = dataOf(row.value("0"));
        Ledger::Holding& h = ledger.holdings[i.symbol];
        h.contractSize = i.size;
        h.currency = i.currency;
        h.openQty = row.value("4").toDouble() - row.value("470").toDouble();
        h.openAvg = row.value("115").toDouble();
        const auto rate = fees.initialMargin.find(i.market);
        h.margin = i.type != 2 || rate == fees.initialMargin.end()
                       ? 0
                       : rate->second * h.openAvg * std::fabs(h.openQty) * i.size;
    }
    if (!desk)
        return;
    QFile f(QStringLiteral(KX2_REPO_DIR "/demo/zubdata/bod_position_file.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QStringList v = line.trimmed().split(u'|');
        if (v.size() < 5 || v[0] != account || ledger.holdings.count(v[1]))
            continue;
        const testpeer::DayInstrument i = dataOf(v[1]);
        if (i.type == 2)
            continue;
        Ledger::Holding& h = ledger.holdings[v[1]];
        h.contractSize = i.size;
        h.currency = i.currency;
        h.openQty = v[2].toDouble() - v[3].toDouble();
        h.openAvg = h.openQty < 0 && v.size() > 5 && v[5].toDouble() > 0 ? v[5].toDouble()
                                                                         : v[4].toDouble();
    }
}

// The day's book at the login: the start's holdings moved by the fills before it; `before`
// holds what those fills moved, by currency.
Start withFillsBeforeLogin(Start start, const QString& account, const FeeTable& fees,
                           Ledger& earlier) {
    for (const Fill& f : fillsBeforeLogin(account))
        earlier.add(f, fees);
    start.before = earlier.byCurrency;
    return start;
}

// The account's converted figures as the ledger has them at this moment: each currency's
// start and the day's moves in its own money (the fills before the login among them), at the
// rate in force now. The group holds
// every currency not kept apart; the money kept apart is added into the total only.
struct Totals {
    double cash = 0, limit = 0, realised = 0, bought = 0, sold = 0;
    // The futures' initial and maintenance margin: the start's and what the fills moved.
    double margin = 0, maintenance = 0;
    // The money kept apart, at its rate now: cash, and the start of day's.
    double apartCash = 0, apartStart = 0;
};
Totals totalsNow(const Start& start, const Ledger& ledger) {
    Totals t;
    t.margin = start.margin;
    t.maintenance = start.maintenance;
    for (const auto& [currency, money] : start.currencies) {
        const double rate = rateNow(currency);
        (keptApart(currency) ? t.apartCash : t.cash) += money.cash * rate;
        if (keptApart(currency))
            t.apartStart += money.cash * rate;
        else
            t.limit += money.limit * rate;
    }
    for (const auto& [currency, moves] : start.before) {
        const double rate = rateNow(currency);
        (keptApart(currency) ? t.apartCash : t.cash) += moves.cash * rate;
        if (keptApart(currency))
            continue;
        t.limit += (moves.cash - moves.margin) * rate;
        t.realised += moves.realised * rate;
        t.bought += moves.bought * rate;
        t.sold += moves.sold * rate;
        t.margin += moves.margin * rate;
        t.maintenance += moves.maintenance * rate;
    }
    for (const auto& [currency, moves] : ledger.byCurrency) {
        const double rate = rateNow(currency);
        if (keptApart(currency)) {
            t.apartCash += moves.cash * rate;
            continue;
        }
        t.cash += moves.cash * rate;
        t.limit += (moves.cash - moves.margin) * rate;
        t.realised += moves.realised * rate;
        t.bought += moves.bought * rate;
        t.sold += moves.sold * rate;
        t.margin += moves.margin * rate;
        t.maintenance += moves.maintenance * rate;
    }
    return t;
}

// The account's P&L of the day by hand: what every closing fill realised on the day's average
// (those before the login too), each currency not kept apart at its rate now.
double dayRealised(const Start& start, const Ledger& ledger) {
    return totalsNow(start, ledger).realised;
}

// A Cash View cell of a row as drawn, by the column's caption; NaN where it shows none.
double drawnCashCell(const TKX2CashInfoBaseFrame* cash, const QString& key, const char* caption) {
    const TCashRow* row = cash->RowOf(key);
    for (int i = 0; row && i < cash->CurrentColumns.size(); ++i)
        if (cash->CurrentColumns[i].Caption == QLatin1String(caption))
            return drawnNumber(row->Texts.value(i));
    return qQNaN();
}

// The field of a Position Detail row drawn under a caption (the view's default columns).
int detailField(const char* caption) {
    static const char* const captions[] = {"Account",    "Account Name",     "Prev Long",
                                           "Prev Short", "Day Long",         "Avg Price(Long)",
                                           "Day Short",  "Avg Price(Short)", "Net Long",
                                           "Net Short",  "Avg Price",        "P/L"};
    for (int i = 0; i < int(std::size(captions)); ++i)
        if (QLatin1String(captions[i]) == QLatin1String(caption))
            return i;
    return -1;
}

// A holding's drawn day P&L less the ledger's at the row's drawn market price: what it is
// worth less what it cost net of what was sold, times the contract size.
double dayPLOff(const QString& drawnPL, const Row& row, const Ledger::Holding& h,
                const QString& priceCaption = QStringLiteral("Mkt"), double rate = 1) {
    const double mkt = drawnNumber(row.value(priceCaption));
    return drawnNumber(drawnPL) - (mkt * h.qty - h.buyAmount + h.sellAmount) * h.contractSize * rate;
}

// The grid's rows once it shows one row of each holding of the ledger and `settled` holds of
// each; as they stand when the wait ends otherwise.
Rows rowsOfEveryHolding(
    rt::TStringGrid* grid, const Ledger& ledger,
    const std::function<bool(const Row&, const Ledger::Holding&)>& settled = {}) {
    Rows rows;
    kx2test::waitUntil(
        [&] {
            rows = rowsBySymbol(grid);
            for (const auto& [symbol, h] : ledger.holdings)
                if (rows.value(symbol).size() != 1 ||
                    (settled && !settled(rows.value(symbol).first(), h)))
                    return false;
            return true;
        },
        10000);
    return rows;
}

class LedgerDay : public kx2day::TradingDayTest {
protected:
    // What the program holds of the account, for the message of a failure.
    static QString heldFigures(const QString& account) {
        const TPortfolioList* positions = TPortfolioList::GetInstance();
        TPortfolioClass* portfolio = positions ? positions->GetPortfolio(account) : nullptr;
        if (!portfolio)
            return QStringLiteral("no portfolio");
        QStringList rows;
        for (int i = 0; i < portfolio->Positions.Count(); ++i) {
            const TPositionDataClass* p = portfolio->Positions.At(i);
            rows << QStringLiteral("%1 bought %2 sold %3")
                        .arg(p->Key)
                        .arg(p->GetBuyQty())
                        .arg(p->GetSellQty());
        }
        return QStringLiteral("%1 trades, %2 parked; ")
                   .arg(portfolio->Trades.Count())
                   .arg(portfolio->ParkedTrades.Count()) +
               rows.join(QLatin1String("; "));
    }
    // The account's figures the views draw are read after the program has every fill of it.
    static bool portfolioHas(const QString& account, const Ledger& ledger) {
        const TPortfolioList* positions = TPortfolioList::GetInstance();
        TPortfolioClass* portfolio = positions ? positions->GetPortfolio(account) : nullptr;
        if (!portfolio)
            return false;
        for (const auto& [symbol, h] : ledger.holdings) {
            const TPositionDataClass* p = portfolio->GetPosition(symbol);
            if (!p || p->GetBuyQty() != h.buyQty || p->GetSellQty() != h.sellQty)
                return false;
        }
        return true;
    }
};

// Checks that fail on this branch because another change owns the figure, as
// "mode/view/figure/account" ("*" for every figure of the view): each is still run, and its
// failure is printed as expected instead of failing the day. The list empties once those land.
const QStringList kExpectedElsewhere{};
// Disagreements the day finds that are not mended yet (LedgerDayFigures.md lists each with
// its figures), in the same form. A check listed here still runs and prints what it drew.
const QStringList kOpenDisagreements{};

bool listed(const QStringList& list, const QString& mode, const QString& view,
            const QString& figure, const QString& account) {
    const QString at = mode + u'/' + view + u'/';
    if (list.contains(at + figure) || list.contains(at + figure + u'/' + account) ||
        list.contains(at + QStringLiteral("*/") + account))
        return true;
    // "Daily *": every figure the words before the star begin.
    for (const QString& entry : list)
        if (entry.endsWith(QLatin1String(" *")) && (at + figure).startsWith(entry.chopped(1)))
            return true;
    return false;
}

TEST_P(LedgerDay, EveryViewDrawsTheLedgersFigures) {
    // The back office's transaction history, which the desk's settlement list reads.
    if (desk())
        ASSERT_TRUE(day.startBackOffice());
    prepareDay();
    // The order server keeps the desk's database as the demo's does: each fill moves the
    // account's holding there, which the desk's position call view reads.
    if (desk()) {
        day.orders->attachDatabase(day.database.get());
        // The allocation and booking databases of post-trade allocation, as the demo's.
        QFile alias(day.dir.filePath(QStringLiteral("dbalias.ini")));
        ASSERT_TRUE(alias.open(QIODevice::Append));
        alias.write("[PTADEMO]\nDRIVER=QSQLITE\nDATABASE NAME=pta.db\n"
                    "[BOIDEMO]\nDRIVER=QSQLITE\nDATABASE NAME=boi.db\n");
    }
    FeeTable fees;
    ASSERT_TRUE(fees.load(day.demoFile(QStringLiteral("charges.txt"))));
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    // An account that starts the day holding none of the ledger's instruments: a client of
    // the desk and of the executive, the internet client's own.
    const QString account = mode() == "i" ? QStringLiteral("DEMO") : QStringLiteral("A2");
    runDay([&](TFormMain* form) {
        ASSERT_TRUE(kx2test::waitUntil(
            [&] {
                TAccountModel* accounts = TAccountModel::GetInstance();
                return accounts && accounts->GetAccountInfo(account);
            },
            10000))
            << "account " << account.toStdString() << " never arrived";
        TAccount* a2 = TAccountModel::GetInstance()->GetAccountInfo(account);
        // The option the account buys: a call of the December chain, at its ask as the market
        // server quotes it.
        const QString option = QStringLiteral("HHI6860L6");
        const double optionAsk = day.prices->currentValue(option, 2).toDouble();
        ASSERT_GT(optionAsk, 0) << "the demo quotes no " << option.toStdString();
        struct Step {
            Fill fill;
            testpeer::OrderServerSimulator::Quote quote;
        };
        // A stock bought over two fills of the quote's 2,000 and then partly sold at a higher
        // bid; 2 HSIZ4 bought, 1 sold at a gain; 2 calls bought. The internet client holds
        // 00939 from the demo's orders: it trades the index fund.
        const bool internet = mode() == "i";
        const QString stock = internet ? QStringLiteral("02800") : QStringLiteral("00939");
        const double buyAt = internet ? 17.84 : 5.13, sellAt = internet ? 17.90 : 5.20;
        const double tick = internet ? 0.02 : 0.01;
        const std::vector<Step> steps{
            {{stock, "SEHK", 0, 3000, buyAt, 1, 1}, {buyAt - tick, buyAt, 2000, 2000}},
            {{stock, "SEHK", 1, 1000, sellAt, 1, 1}, {sellAt, sellAt + tick, 2000, 2000}},
            {{"HSIZ4", "HKFE", 0, 2, 19810, 50, 2}, {19809, 19810, 5, 5}},
            {{"HSIZ4", "HKFE", 1, 1, 19820, 50, 2}, {19820, 19821, 5, 5}},
            {{option, "HKFE", 0, 2, optionAsk, 50, 3}, {optionAsk - 1, optionAsk, 10, 10}},
            // A stock of the exchange traded in US dollars, partly sold again.
            {{"09988", "SEHK", 0, 500, 88.45, 1, 1, QStringLiteral("USD")}, {88.40, 88.45, 2000, 2000}},
            {{"09988", "SEHK", 1, 200, 88.60, 1, 1, QStringLiteral("USD")}, {88.60, 88.65, 2000, 2000}},
            // A copper prompt of the metal exchange, 25 tonnes a lot, in US dollars.
            {{QString(kLmePrompt), "LME", 0, 2, 8770, 25, 2, QStringLiteral("USD")}, {8762, 8770, 5, 5}},
        };
        const auto dataOf = [this](const QString& s) {
            return testpeer::dayInstrument(*day.prices, s);
        };
        // The fills before the login realise on the start of day's holdings (a sale of
        // start-of-day shares against their cost); the day's instruments are none of them.
        Ledger earlier;
        startBook(earlier, account, fees, desk(), dataOf);
        const Start start = withFillsBeforeLogin(startOf(account), account, fees, earlier);
        Ledger ledger;
        // The account's cash and trading limit are its currencies' start at the rate in force,
        // whenever the demo's rate has moved.
        // The NAV by hand: the cash, the start of day's holdings moved by the morning's fills
        // and the ledger's, at the market's prices, the open futures' P&L on their open average.
        const StartOfDay held = desk() ? deskStartOfDay({account}) : executiveStartOfDay({account});
        const auto handNAV = [&] {
            Ledger whole;
            for (const auto& row : fixtureRows("query", QStringLiteral("LoadBODPosition"))) {
                const testpeer::DayInstrument i = dataOf(row.value("0"));
                if (i.type != 2 || row.value("10").compare(account, Qt::CaseInsensitive) != 0)
                    continue;
                Ledger::Holding& h = whole.holdings[i.symbol];
                h.openQty = row.value("4").toDouble() - row.value("470").toDouble();
                h.openAvg = row.value("115").toDouble();
            }
            for (const Fill& f : fillsBeforeLogin(account))
                whole.add(f, fees);
            for (const Ledger::Settled& f : ledger.settled) {
                const testpeer::DayInstrument i = dataOf(f.symbol);
                whole.add(
                    {f.symbol, i.market, f.side, f.qty, f.price, i.size, f.productType, i.currency},
                    fees);
            }
            return handNetAssetValue(account, totalsNow(start, ledger).cash, held, whole, dataOf);
        };
        EXPECT_TRUE(kx2test::waitUntil(
            [&] {
                const Totals t = totalsNow(start, ledger);
                return std::fabs(a2->CashBalance - t.cash) < 0.005 &&
                       std::fabs(a2->TradeLimit - t.limit) < 0.005;
            },
            10000))
            << "cash " << a2->CashBalance << " and limit " << a2->TradeLimit
            << " at the start, the ledger's " << totalsNow(start, ledger).cash << " and "
            << totalsNow(start, ledger).limit;
        // The fills before the login are the ledger's own (its start's `before`): the day's
        // P&L and bought and sold values hold them by hand, not as the program first showed them.
        const double marginBefore = a2->RequiredMargin, maintenanceBefore = a2->MaintenanceMargin;
        int n = 0;
        // The first buy is entered as the user enters it, in the stock ticket of the Order
        // menu: account, symbol, price and quantity typed, Buy pressed, the question answered;
        // the server fills it in two parts. The others reach the server as the day's orders.
        auto* ticket = open<TKx2OrderEntryFrm>(form, "MenuOrder", QStringLiteral("Enter Order"));
        ASSERT_NE(ticket, nullptr) << "Order > Enter Order opened no ticket";
        for (const Step& s : steps) {
            const Fill& f = s.fill;
            day.orders->setQuote(f.symbol, s.quote);
            QString no = QStringLiteral("LG%1").arg(++n);
            QString error;
            if (n == 1) {
                QSet<QString> before;
                for (const auto& o : day.orders->orders())
                    before << o.value(6);
                if (!internet)
                    kx2day::typeKeys(ticket->eAccount, account);
                kx2day::typeKeys(ticket->eSymbol, f.symbol);
                QTest::keyClick(ticket->eSymbol, Qt::Key_Return);
                kx2day::typeKeys(ticket->ePrice, QString::number(f.price, 'f', 2));
                kx2day::typeKeys(ticket->eQty, QString::number(f.qty, 'f', 0));
                ticket->bBuy->setFocus();
                QTest::keyClick(ticket->bBuy, Qt::Key_Space);
                ASSERT_TRUE(kx2test::waitUntil(
                    [&] {
                        for (const auto& o : day.orders->orders())
                            if (!before.contains(o.value(6)) && o.value(0) == f.symbol &&
                                o.value(10).compare(account, Qt::CaseInsensitive) == 0)
                                no = o.value(6);
                        return !no.startsWith(QLatin1String("LG"));
                    },
                    10000))
                    << "the ticket's buy of " << f.symbol.toStdString()
                    << " never reached the server; asked: "
                    << dialogs.texts().join(QLatin1String(" / ")).toStdString();
                EXPECT_EQ(day.orders->order(no).value(4).toDouble(), f.qty);
                EXPECT_EQ(day.orders->order(no).value(3).toDouble(), f.price);
            } else
                ASSERT_TRUE(day.orders->loadFixtureText(
                    QStringLiteral(
                        "order 6|%1|0|%2|10|%3|11|%4|5|1|4|%5|3|%6|13|DEMO|20|%7|23|%8|34|0|\n")
                        .arg(no, f.symbol, account)
                        .arg(f.side)
                        .arg(f.qty)
                        .arg(f.price, 0, 'f', 2)
                        .arg(f.market, f.currency)
                        .toLatin1(),
                    &error))
                    << error.toStdString();
            // The server fills what the quote offers each round: the first buy in two fills.
            ASSERT_TRUE(kx2test::waitUntil(
                [&] { return day.orders->order(no).value(5) == QLatin1String("3"); }, 15000))
                << "order " << no.toStdString() << " never filled";
            if (n == 1) {
                int parts = 0;
                for (const auto& t : day.orders->trades())
                    parts += t.value(6) == no;
                EXPECT_EQ(parts, 2) << "the ticket's buy filled in " << parts << " fills";
            }
            // The order server's rate of the fill's currency as it filled.
            const double rate = f.currency == QLatin1String("HKD")
                                    ? 1
                                    : day.orders->recordsOf(f.currency + u'=').value(0).value(3).toDouble();
            ASSERT_GT(rate, 0) << "no rate of " << f.currency.toStdString();
            for (const auto& t : day.orders->trades())
                if (t.value(6) == no) {
                    Fill part = f;
                    part.order = no;
                    part.qty = t.value(4).toDouble();
                    part.price = t.value(3).toDouble();
                    ledger.add(part, fees, rate);
                }
        }
        // A manual trade of the exchange, 400 of the stock bought at 5.15 by the desk's broker,
        // booked to the account from the manual trade view where the mode offers it: the
        // exchange's trade becomes the account's fill, once, and moves every figure as an
        // ordinary fill does.
        if (!internet) {
            TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("ManualTrade"), QString());
            auto* manual = shown<TKx2SEHKManualTradeFrm>(form, 5000);
            EXPECT_NE(manual, nullptr) << "no manual trade view opened";
            if (manual) {
                const QString tradeNo = day.orders->reportManualTrade(
                    {{0, stock}, {3, QStringLiteral("5.15")}, {4, QStringLiteral("400")},
                     {8, QStringLiteral("5091")}, {43, QStringLiteral("1")}, {11, QStringLiteral("0")}});
                TManuTradeMon* mon = manual->Monitor();
                TKx2SEHKManualTradeEntryFrm* entry = manual->Entry();
                // Selected, as the dealer would, once its row is there (the executive's list
                // may reload it as the server's answers come in): the entry takes the booking.
                ASSERT_TRUE(kx2test::waitUntil(
                    [&] {
                        if (mon->RowOf(tradeNo) < 0)
                            return false;
                        mon->NodeSelected(mon->RowOf(tradeNo));
                        return entry->BookingReference() == QStringLiteral("BK:") + tradeNo + u'.';
                    },
                    10000))
                    << "the manual trade " << tradeNo.toStdString() << " never offered its booking";
                entry->eAccount->setText(account);
                entry->eAccountExit();
                entry->bSubmitClick();
                QString booking;
                ASSERT_TRUE(kx2test::waitUntil(
                    [&] {
                        for (const auto& o : day.orders->orders())
                            if (o.value(74) == QStringLiteral("BK:") + tradeNo + u'.' &&
                                o.value(5) == QLatin1String("3"))
                                booking = o.value(6);
                        return !booking.isEmpty();
                    },
                    10000))
                    << "the booking of " << tradeNo.toStdString() << " never filled";
                // The exchange reported the trade with no account: its row names the account
                // once it is booked.
                const auto accountCell = [&] {
                    const int row = mon->RowOf(tradeNo);
                    for (int c = 0; c < mon->TradeView->ColCount(); ++c)
                        if (mon->TradeView->Cells(c, 0) == QLatin1String("ACCOUNT"))
                            return row < 0 ? QString() : mon->TradeView->Cells(c, row);
                    return QStringLiteral("<no ACCOUNT column>");
                };
                EXPECT_TRUE(kx2test::waitUntil([&] { return accountCell() == account; }, 10000))
                    << "the booked trade's ACCOUNT: " << accountCell().toStdString();
                for (const auto& t : day.orders->trades())
                    if (t.value(6) == booking)
                        ledger.add({stock, "SEHK", 0, t.value(4).toDouble(), t.value(3).toDouble(),
                                    1, 1, QStringLiteral("HKD"), t.value(6)},
                                   fees);
                manual->close();
            }
        }

        // A post-trade allocation, where the mode offers it (the desk): the block account's two
        // fills of the ledger's stock (10,000 at 5.02 and 6,000 at 5.03, demo/pta) split three
        // quarters to the account and a quarter to A1 in the allocation view, booked in the
        // booking view; the back office books what the booking database holds to the
        // accounts, and the account's share is its fills at the allocation's average price.
        QAction* allocate = menuItem(form, "menuPTA", QStringLiteral("PTA Allocation"));
        if (desk())
            EXPECT_NE(allocate, nullptr) << "no PTA menu on the desk";
        if (allocate) {
            QFile ratios(day.dir.filePath(QStringLiteral("ledger-ratios.csv")));
            ASSERT_TRUE(ratios.open(QIODevice::WriteOnly));
            ratios.write(QStringLiteral("Account,Ratio\n%1,0.75\nA1,0.25\n").arg(account).toLatin1());
            ratios.close();
            const auto runDialog = PTAViews::RunDialog;
            PTAViews::RunDialog = [&ratios](QDialog& dialog) {
                auto* choice = dialog.findChild<TPTAAccountView*>();
                if (!choice)
                    return int(QDialog::Rejected);
                choice->ImportFrom(ratios.fileName());
                return choice->ValidateChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            };
            allocate->trigger();
            auto* allocation = shown<TPTAAllocationFrame>(form);
            ASSERT_NE(allocation, nullptr) << "no PTA Allocation opened";
            TPTASourceFrame& blockTrades = *allocation->Source;
            blockTrades.edtAccount->setText(QStringLiteral("BLK01"));
            blockTrades.ReloadRows();
            for (const char* trade : {"PTB07", "PTB08"}) {
                TFlyNodes* row = blockTrades.Row(QLatin1String(trade));
                ASSERT_NE(row, nullptr) << "no block trade " << trade;
                blockTrades.ToggleRowCheck(row);
            }
            blockTrades.MainActionClick();
            ASSERT_NE(allocation->Editor, nullptr);
            allocation->Editor->SelectAccountClick();
            ASSERT_EQ(allocation->Editor->SplitRows.size(), 3u) << "the split of 16,000 into 12,000 and 4,000";
            allocation->Editor->SubmitClick();
            PTAViews::RunDialog = runDialog;
            menuItem(form, "menuPTA", QStringLiteral("PTA Book"))->trigger();
            auto* booking = shown<TPTABookFrame>(form);
            ASSERT_NE(booking, nullptr) << "no PTA Book opened";
            ASSERT_EQ(booking->Source->RowCount(), 1) << "the allocation to book";
            booking->Source->ToggleRowCheck(booking->Source->RowAt(0));
            booking->Source->MainActionClick();
            const Ledger::Holding before = ledger.holdings.at(stock);
            const QStringList booked = day.orders->readBookings(day.dir.filePath(QStringLiteral("boi.db")));
            ASSERT_EQ(booked.size(), 2) << "the booking orders of the account and of A1";
            for (const QString& no : booked)
                for (const auto& t : day.orders->trades())
                    if (t.value(6) == no && t.value(10) == account)
                        ledger.add({stock, "SEHK", 0, t.value(4).toDouble(), t.value(3).toDouble(),
                                    1, 1, QStringLiteral("HKD"), t.value(6)},
                                   fees);
            // By hand: 10,000 and 2,000 to the account, at the block's average
            // (10,000 x 5.02 + 6,000 x 5.03) / 16,000 = 5.02375.
            EXPECT_EQ(ledger.holdings.at(stock).buyQty - before.buyQty, 12000);
            EXPECT_NEAR(ledger.holdings.at(stock).buyAmount - before.buyAmount, 12000 * 5.02375, 1e-6);
            allocation->close();
            booking->close();
        }

        bool withdrawn = false;
        // A cash withdrawal request of 10,000 from the account, sent from its Settle Cash view
        // where the mode offers it; the back office settles it in its next round, and the cash
        // and the trading limit fall by it.
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Settle Cash"), QString());
        if (auto* settle = shown<TKx2SettleCashView>(form, 2000)) {
            settle->SetAccount(account);
            settle->rWithdraw->setChecked(true);
            settle->cbCurrency->setCurrentIndex(settle->cbCurrency->findText(QStringLiteral("HKD")));
            settle->eAmount->setText(QStringLiteral("10000"));
            const qsizetype sent = day.orders->settlements().size();
            settle->bSendClick();
            ASSERT_TRUE(kx2test::waitUntil([&] { return day.orders->settlements().size() > sent; }, 10000))
                << "no withdrawal request reached the order server";
            const QString request = day.orders->settlements().last().value(6);
            day.orders->settleRound();
            ASSERT_TRUE(kx2test::waitUntil(
                [&] { return day.orders->order(request).value(5) == QLatin1String("3"); }, 10000))
                << "the withdrawal " << request.toStdString() << " was never settled";
            ledger.withdraw(10000);
            withdrawn = true;
        }

        // The risk desk puts the account on a margin call of 8,000: once a view follows the
        // account, the account model holds what the order server sends, and Margin Call Info,
        // where the mode offers it, shows the account with that call.
        day.marginActions->setMarginCall(QStringLiteral("DEMO"), account, QStringLiteral("-8000.00"),
                                         QStringLiteral("0005,0011"));
        const double marginCall = -8000;

        // The position view on the account: quantity, average and P/L of each holding; the
        // P/L of a contract is in money, its points times the contract size. An executive's
        // client is followed once a view shows it.
        TKx2PositionViewExFrm* host = openPositionView(form).view;
        ASSERT_NE(host, nullptr);
        if (host->Account() != account)
            TGlobalSelection::GetInstance().setValue(10, account);
        ASSERT_TRUE(kx2test::waitUntil([&] { return portfolioHas(account, ledger); }, 15000))
            << "the program never had every fill of " << account.toStdString() << ": "
            << heldFigures(account).toStdString();
        QHash<QString, QList<Row>> positions;
        kx2test::waitUntil(
            [&] {
                positions = rowsBySymbol(host->FPositionGrid);
                if (host->Account() != account)
                    return false;
                // Each holding's P/L once its price and contract size are in (the option's
                // static data may come after its fill).
                for (const QString& symbol : {stock, QStringLiteral("HSIZ4"), option, QStringLiteral("09988")}) {
                    const Row row = positions.value(symbol).value(0);
                    const Ledger::Holding& h = ledger.holdings.at(symbol);
                    const double last = drawnNumber(row.value(QStringLiteral("Last Price")));
                    const double pl = drawnNumber(row.value(QStringLiteral("P/L")));
                    if (positions.value(symbol).size() != 1 || qIsNaN(last) || qIsNaN(pl) ||
                        std::fabs(pl - (last - ledger.average(symbol)) * h.qty * h.contractSize * baseRate(h)) >
                            0.0005 * std::fabs(h.qty) * h.contractSize * baseRate(h) + 0.01)
                        return false;
                }
                return true;
            },
            10000);
        for (const QString& symbol : {stock, QStringLiteral("HSIZ4"), option, QStringLiteral("09988")}) {
            SCOPED_TRACE(symbol.toStdString());
            ASSERT_EQ(positions.value(symbol).size(), 1) << "rows of " << symbol.toStdString();
            const Row row = positions.value(symbol).first();
            QStringList drawn;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                drawn << it.key() + u'=' + it.value();
            SCOPED_TRACE(drawn.join(QLatin1String(", ")).toStdString());
            const Ledger::Holding& h = ledger.holdings.at(symbol);
            EXPECT_EQ(drawnNumber(row.value(QStringLiteral("Qty"))), h.qty);
            const double avg = ledger.average(symbol);
            EXPECT_NEAR(drawnNumber(row.value(QStringLiteral("Avg Price"))), avg, 0.0005);
            const double last = drawnNumber(row.value(QStringLiteral("Last Price")));
            ASSERT_FALSE(qIsNaN(last)) << "no price drawn";
            // The average is drawn rounded: the P/L may differ by that much a unit. The P/L is
            // money of the view's currency (the base one's), as its market value.
            EXPECT_NEAR(drawnNumber(row.value(QStringLiteral("P/L"))),
                        (last - avg) * h.qty * h.contractSize * baseRate(h),
                        0.0005 * std::fabs(h.qty) * h.contractSize * baseRate(h) + 0.01);
        }
        // The futures page of the summary: what the account's server holds of its futures,
        // the margin of the open contract and the realised P&L of the closed one.
        const auto summary = [&](const char* box) {
            QLabel* label = host->Values.value(QLatin1String(box));
            return label ? drawnNumber(label->text()) : qQNaN();
        };
        EXPECT_TRUE(kx2test::waitUntil(
            [&] {
                return std::fabs(summary("memo2_heldMargin") - (marginBefore + ledger.margin)) <
                       0.005;
            },
            10000))
            << "Held Margin " << summary("memo2_heldMargin") << ", the ledger's "
            << marginBefore + ledger.margin;
        EXPECT_NEAR(summary("memo2_maintenanceMargin"), maintenanceBefore + ledger.maintenance, 0.005);
        EXPECT_NEAR(summary("memo2_pl"), totalsNow(start, ledger).realised, 0.005);
        // The account's own cash moved by what the ledger paid and took in: a stock's value, an
        // option's premium, a future's realised P&L, and every fill's charges; a dollar's at the
        // rate in force.
        EXPECT_TRUE(kx2test::waitUntil(
            [&] { return std::fabs(a2->CashBalance - totalsNow(start, ledger).cash) < 0.005; },
            10000))
            << "cash " << a2->CashBalance << ", the ledger's " << totalsNow(start, ledger).cash;
        // The trading limit moved by the cash the fills moved, less the margin the open
        // contract holds.
        EXPECT_TRUE(kx2test::waitUntil(
            [&] { return std::fabs(a2->TradeLimit - totalsNow(start, ledger).limit) < 0.005; },
            10000))
            << "trading limit " << a2->TradeLimit << ", the ledger's "
            << totalsNow(start, ledger).limit;
        // The summary of the Position View shows that cash and that limit, in whichever of
        // its layouts the mode shows: of every currency (the account's total, the yen kept
        // apart added at their rate) and, with a currency chosen, of that currency alone.
        int compared = 0;
        for (const auto& [box, cash] :
             {std::pair{"FRCBMo", true}, std::pair{"FIxuRCBMo", true}, std::pair{"FOzzRCBMo", true},
              std::pair{"FUTLMo", false}, std::pair{"FIxuUTLMo", false},
              std::pair{"FOzzUTLMo", false}}) {
            QLabel* label = host->Values.value(QLatin1String(box));
            if (!label || !label->isVisibleTo(host))
                continue;
            ++compared;
            const auto expected = [&, cash = cash] {
                const Totals t = totalsNow(start, ledger);
                return cash ? t.cash + t.apartCash : t.limit;
            };
            EXPECT_TRUE(kx2test::waitUntil(
                [&] { return std::fabs(summary(box) - expected()) < 0.005; }, 5000))
                << box << " " << label->text().toStdString() << ", the ledger's " << expected();
        }
        EXPECT_GT(compared, 0) << "the Position View shows no cash or limit";
        // With the yen chosen, the summary's cash is the yen alone, in the base currency at
        // their rate.
        const int yen =
            host->FCurrencyCombo ? host->FCurrencyCombo->findText(QStringLiteral("JPY")) : -1;
        if (start.currencies.count(QStringLiteral("JPY")) && yen >= 0) {
            const int before = host->FCurrencyCombo->currentIndex();
            host->FCurrencyCombo->setCurrentIndex(yen);
            host->FCurrencyComboChange();
            for (const char* box : {"FRCBMo", "FIxuRCBMo", "FOzzRCBMo"}) {
                QLabel* label = host->Values.value(QLatin1String(box));
                if (!label || !label->isVisibleTo(host))
                    continue;
                EXPECT_TRUE(kx2test::waitUntil(
                    [&] {
                        return std::fabs(summary(box) - totalsNow(start, ledger).apartCash) < 0.005;
                    },
                    5000))
                    << box << " of the yen " << label->text().toStdString() << ", the ledger's "
                    << totalsNow(start, ledger).apartCash;
            }
            host->FCurrencyCombo->setCurrentIndex(before);
            host->FCurrencyComboChange();
        }

        // The trade summary: each side's quantity, average and amount in money.
        auto* summaryView =
            open<TKx2TradeSummaryFrm>(form, "MenuAccount", QStringLiteral("Trade Summary"));
        if (!summaryView) {
            // Offered under another menu, or under none: opened as a function of the desk.
            TKx2FunctionRegistry::GetInstance().ExecuteFunction(
                form, QStringLiteral("Trade Summary"), QString());
            summaryView = shown<TKx2TradeSummaryFrm>(form);
        }
        ASSERT_NE(summaryView, nullptr) << "no Trade Summary opened";
        QHash<QString, QList<Row>> traded;
        kx2test::waitUntil(
            [&] {
                traded = rowsBySymbol(summaryView->TradeSumGrid);
                // Each side's amount in money once the contract sizes are in.
                for (const auto& [symbol, h] : ledger.holdings) {
                    if (traded.value(symbol).size() != (h.buyQty > 0) + (h.sellQty > 0))
                        return false;
                    for (const Row& row : traded.value(symbol)) {
                        const bool buy = row.value(QStringLiteral("Buy/Sell")) == QLatin1String("Buy");
                        const double amount = (buy ? h.buyAmount : h.sellAmount) * h.contractSize;
                        if (std::fabs(drawnNumber(row.value(QStringLiteral("Transaction Amount"))) - amount) > 0.005)
                            return false;
                    }
                }
                return true;
            },
            10000);
        for (const auto& [symbol, h] : ledger.holdings) {
            SCOPED_TRACE(symbol.toStdString());
            for (const Row& row : traded.value(symbol)) {
                const bool buy = row.value(QStringLiteral("Buy/Sell")) == QLatin1String("Buy");
                const double qty = buy ? h.buyQty : h.sellQty;
                const double amount = (buy ? h.buyAmount : h.sellAmount) * h.contractSize;
                EXPECT_EQ(drawnNumber(row.value(QStringLiteral("Sum Quantity"))), qty);
                EXPECT_NEAR(drawnNumber(row.value(QStringLiteral("Transaction Amount"))), amount,
                            0.005);
            }
            EXPECT_EQ(traded.value(symbol).size(), (h.buyQty > 0) + (h.sellQty > 0));
        }

        // Trade Summary Advance, where the user may open it: each symbol and side's quantity,
        // its average price and its amount in money.
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Trade Summary Advance"), QString());
        if (auto* advance = shown<TTradeSummaryAdvanceFrm>(form, 2000)) {
            advance->SwitchAccount(account);
            QHash<QString, QStringList> sides;  // "symbol side": quantity, average, amount
            const auto read = [&] {
                sides.clear();
                TFlyNodes* root = advance->Nodes();
                for (int i = 0; root && i < root->GetCount(); ++i) {
                    TFlyNodes* row = root->GetNode(i);
                    sides.insert(row->NodeText(0) + u' ' + row->NodeText(1),
                                 {row->NodeText(2), row->NodeText(3), row->NodeText(4)});
                }
            };
            const auto expected = [&](const Ledger::Holding& h, bool buy) {
                return (buy ? h.buyAmount : h.sellAmount) * h.contractSize;
            };
            kx2test::waitUntil(
                [&] {
                    advance->RepaintSummary();
                    read();
                    for (const auto& [symbol, h] : ledger.holdings)
                        for (const bool buy : {true, false})
                            if ((buy ? h.buyQty : h.sellQty) > 0 &&
                                std::fabs(drawnNumber(sides.value(symbol + (buy ? QStringLiteral(" Buy") : QStringLiteral(" Sell"))).value(2)) -
                                          expected(h, buy)) > 0.005)
                                return false;
                    return true;
                },
                10000);
            for (const auto& [symbol, h] : ledger.holdings)
                for (const bool buy : {true, false}) {
                    const double qty = buy ? h.buyQty : h.sellQty;
                    if (qty <= 0)
                        continue;
                    const QString key = symbol + (buy ? QStringLiteral(" Buy") : QStringLiteral(" Sell"));
                    SCOPED_TRACE(key.toStdString());
                    const QStringList row = sides.value(key);
                    ASSERT_EQ(row.size(), 3) << "no row in Trade Summary Advance";
                    EXPECT_EQ(drawnNumber(row.at(0)), qty);
                    EXPECT_NEAR(drawnNumber(row.at(1)), (buy ? h.buyAmount : h.sellAmount) / qty, 0.0005);
                    EXPECT_NEAR(drawnNumber(row.at(2)), expected(h, buy), 0.005);
                }
        }

        // The P & L view as the desk opens it (its Today P&L page): the day's quantities of
        // each holding and its P&L of the day in money: what it is worth at the drawn market
        // price less what it cost net of what was sold, times the contract size.
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("P&L Cost"),
                                                            QString());
        auto* plView = shown<TKx2PLCostFrm>(form);
        ASSERT_NE(plView, nullptr) << "no P & L view opened";
        plView->setCurrentAcct(account);
        TKx2PLCostFrm& pl = *plView;
        // The engine's P&L is in the base currency, at the program's rate of the holding's.
        const auto plOff = [](const Row& row, const Ledger::Holding& h) {
            return dayPLOff(row.value(QStringLiteral("Exec PL")), row, h, QStringLiteral("Mkt"), baseRate(h));
        };
        const Rows plRows = rowsOfEveryHolding(pl.PLCostGrid, ledger,
                                               [&](const Row& row, const Ledger::Holding& h) {
                                                   return std::fabs(plOff(row, h)) < 0.01;
                                               });
        kx2startup::renderIfAsked(plView, QStringLiteral("LedgerDay-PL-") + (mode().isEmpty() ? QStringLiteral("desk") : QString::fromLatin1(mode())));
        for (const auto& [symbol, h] : ledger.holdings) {
            SCOPED_TRACE(symbol.toStdString());
            ASSERT_EQ(plRows.value(symbol).size(), 1) << "rows of the P & L view";
            const Row row = plRows.value(symbol).first();
            // The columns of the mode's page: each quantity shown is the ledger's.
            const std::pair<const char*, double> quantities[] = {{"Day Buy", h.buyQty},
                                                                 {"Day Sell", h.sellQty},
                                                                 {"Today Net", h.qty},
                                                                 {"BOD Pos", 0},
                                                                 {"Tot Pos", h.qty}};
            int shown = 0;
            for (const auto& [caption, expected] : quantities)
                if (row.contains(QLatin1String(caption))) {
                    ++shown;
                    EXPECT_EQ(drawnNumber(row.value(QLatin1String(caption))), expected) << caption;
                }
            EXPECT_GT(shown, 0) << "no quantity in the P & L view";
            EXPECT_NEAR(plOff(row, h), 0, 0.01)
                << "Exec PL " << row.value(QStringLiteral("Exec PL")).toStdString() << " at Mkt "
                << row.value(QStringLiteral("Mkt")).toStdString();
        }

        // Account Status, made as the registry makes it: the day's movement of each holding
        // and what is available of it, the account holding none of it at the start of the day.
        std::unique_ptr<TKx2AcctStatusFrm> status(
            static_cast<TKx2AcctStatusFrm*>(TKx2AcctStatusFrm().Clone()));
        status->resize(1200, 600);
        status->show();
        status->setAccount(account);
        kx2startup::renderIfAsked(status.get(), QStringLiteral("LedgerDay-Status-") + (mode().isEmpty() ? QStringLiteral("desk") : QString::fromLatin1(mode())));
        const Rows standing = rowsOfEveryHolding(status->sgPosition, ledger);
        for (const auto& [symbol, h] : ledger.holdings) {
            SCOPED_TRACE(symbol.toStdString());
            ASSERT_EQ(standing.value(symbol).size(), 1) << "rows of Account Status";
            const Row row = standing.value(symbol).first();
            EXPECT_EQ(drawnNumber(row.value(QStringLiteral("Initial Position"))), 0);
            EXPECT_EQ(drawnNumber(row.value(QStringLiteral("Daily"))), h.qty);
            EXPECT_EQ(drawnNumber(row.value(QStringLiteral("Available"))), h.qty);
        }

        // Account Info's position grid, made as the registry makes it: each holding's net,
        // and the day's bought and sold where the grid shows them on their own (a gross
        // contract's row, "*" before its symbol, nets its open and closed legs instead).
        std::unique_ptr<TKx2AccountInfoFrm> info(
            static_cast<TKx2AccountInfoFrm*>(TKx2AccountInfoFrm().Clone()));
        info->resize(900, 700);
        info->show();
        info->SetAccount(account);
        Rows infoRows;
        kx2test::waitUntil(
            [&] {
                infoRows.clear();
                for (auto [symbol, rows] : rowsBySymbol(info->PositionGrid).asKeyValueRange())
                    infoRows[symbol.startsWith(u'*') ? symbol.mid(1) : symbol] << rows;
                for (const auto& [symbol, h] : ledger.holdings)
                    if (infoRows.value(symbol).size() != 1 ||
                        drawnNumber(infoRows.value(symbol).first().value(QStringLiteral("Net"))) != h.qty)
                        return false;
                return true;
            },
            10000);
        for (const auto& [symbol, h] : ledger.holdings) {
            SCOPED_TRACE(symbol.toStdString());
            ASSERT_EQ(infoRows.value(symbol).size(), 1) << "rows of Account Info";
            const Row row = infoRows.value(symbol).first();
            EXPECT_EQ(drawnNumber(row.value(QStringLiteral("Net"))), h.qty);
            if (row.contains(QStringLiteral("B")) && row.contains(QStringLiteral("S"))) {
                EXPECT_EQ(drawnNumber(row.value(QStringLiteral("B"))), h.buyQty);
                EXPECT_EQ(drawnNumber(row.value(QStringLiteral("S"))), h.sellQty);
            }
        }

        // Trade Statistics: the day's quantities and the P/L in
        // money, as the P & L view's: worth at the drawn market price less the net cost.
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Trade Statistics"),
                                                            QString());
        auto* stats = shown<TKx2TradeStatisticsFrm>(form);
        ASSERT_NE(stats, nullptr) << "no Trade Statistics opened";
        {
            stats->setCurrentAcct(account);
            const auto statsOff = [](const Row& row, const Ledger::Holding& h) {
                QString pl = row.value(QStringLiteral("P/L"));
                pl.chop(4);  // " HKD"
                return dayPLOff(pl, row, h);
            };
            const Rows statRows = rowsOfEveryHolding(stats->PLCostGrid, ledger,
                                                     [&](const Row& row, const Ledger::Holding& h) {
                                                         return std::fabs(statsOff(row, h)) < 0.01;
                                                     });
            for (const auto& [symbol, h] : ledger.holdings) {
                SCOPED_TRACE(symbol.toStdString());
                ASSERT_EQ(statRows.value(symbol).size(), 1) << "rows of Trade Statistics";
                const Row row = statRows.value(symbol).first();
                // The grid leaves a quantity of none empty.
                const auto quantity = [&](const char* caption) {
                    const QString text = row.value(QLatin1String(caption));
                    return text.isEmpty() ? 0 : drawnNumber(text);
                };
                EXPECT_EQ(quantity("Day Buy"), h.buyQty);
                EXPECT_EQ(quantity("Day Sell"), h.sellQty);
                EXPECT_EQ(quantity("Net"), h.qty);
                EXPECT_EQ(drawnNumber(row.value(QStringLiteral("Contract"))), h.contractSize);
                EXPECT_NEAR(statsOff(row, h), 0, 0.01) << "P/L " << row.value(QStringLiteral("P/L")).toStdString();
            }
        }

        // The P & L Monitor's account detail, where the mode offers it: each holding's
        // quantities, the day's bought and sold amounts in money (price x quantity x contract
        // size) and its P&L of the day at the drawn market price.
        // (Its menu caption doubles the "&" the menu shows.)
        if (QAction* item = menuItem(form, "MenuAccount", QStringLiteral("P  L Monitor"))) {
            item->trigger();
            auto* monitor = shown<TKX2PLMonitorView>(form);
            ASSERT_NE(monitor, nullptr) << "no P & L Monitor opened";
            monitor->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountDetail);
            monitor->FAcctEdit->setText(account);
            monitor->FAcctEditExit();
            const auto monitorOff = [](const Row& row, const Ledger::Holding& h) {
                return dayPLOff(row.value(QStringLiteral("Exec PL")), row, h, QStringLiteral("Mkt Price"), baseRate(h));
            };
            const Rows monitored = rowsOfEveryHolding(
                monitor->Grid(TPLMonitorData::AccountDetail), ledger,
                [&](const Row& row, const Ledger::Holding& h) { return std::fabs(monitorOff(row, h)) < 0.01; });
            for (const auto& [symbol, h] : ledger.holdings) {
                SCOPED_TRACE(symbol.toStdString());
                ASSERT_EQ(monitored.value(symbol).size(), 1) << "rows of the P & L Monitor";
                const Row row = monitored.value(symbol).first();
                const auto number = [&](const char* caption) {
                    const QString text = row.value(QLatin1String(caption));
                    return text.isEmpty() ? 0 : drawnNumber(text);
                };
                EXPECT_EQ(number("Current"), h.qty);
                EXPECT_EQ(number("Total B"), h.buyQty);
                EXPECT_EQ(number("Total S"), h.sellQty);
                // Money of the base currency, at the program's rate.
                EXPECT_NEAR(number("B$"), h.buyAmount * h.contractSize * baseRate(h), 0.005);
                EXPECT_NEAR(number("S$"), h.sellAmount * h.contractSize * baseRate(h), 0.005);
                // The averages are prices: what a unit cost, the contract size apart.
                if (h.buyQty > 0)
                    EXPECT_NEAR(number("Avg B$"), h.buyAmount / h.buyQty, 0.0005);
                if (h.sellQty > 0)
                    EXPECT_NEAR(number("Avg S$"), h.sellAmount / h.sellQty, 0.0005);
                EXPECT_NEAR(monitorOff(row, h), 0, 0.01)
                    << "Exec PL " << row.value(QStringLiteral("Exec PL")).toStdString();
            }
            // The account summary's day values are those amounts over every holding of the
            // account (the detail's rows, the ledger's among them).
            double bought = 0, sold = 0;
            for (const QList<Row>& rows : rowsBySymbol(monitor->Grid(TPLMonitorData::AccountDetail)))
                for (const Row& row : rows) {
                    bought += drawnNumber(row.value(QStringLiteral("B$")));
                    sold += drawnNumber(row.value(QStringLiteral("S$")));
                }
            monitor->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountSummary);
            Rows accountRows;
            EXPECT_TRUE(kx2test::waitUntil(
                [&] {
                    accountRows = rowsBySymbol(monitor->Grid(TPLMonitorData::AccountSummary));
                    const Row row = accountRows.value(account).value(0);
                    return std::fabs(drawnNumber(row.value(QStringLiteral("Total B.Value"))) - bought) < 0.01 &&
                           std::fabs(drawnNumber(row.value(QStringLiteral("Total S.Value"))) - sold) < 0.01;
                },
                10000))
                << "Total B.Value " << accountRows.value(account).value(0).value(QStringLiteral("Total B.Value")).toStdString()
                << ", Total S.Value " << accountRows.value(account).value(0).value(QStringLiteral("Total S.Value")).toStdString()
                << "; the detail's " << bought << ", " << sold;
        }

        // Position Detail, as the position summary opens it for a symbol, narrowed to the
        // account: the day's long and short (bought, sold), the net, the average and the
        // unrealised P&L in money at the P&L price of the moment.
        for (const auto& [symbol, h] : ledger.holdings) {
            SCOPED_TRACE(symbol.toStdString());
            std::unique_ptr<TKx2PositionSummaryDetailFrm> detail(
                static_cast<TKx2PositionSummaryDetailFrm*>(TKx2PositionSummaryDetailFrm().Clone()));
            detail->SetupParam({QStringLiteral("Symbol=") + symbol});
            detail->AccountFilter = account;
            detail->ApplyFilter();
            TPortfolioClass* portfolio = TPortfolioList::GetInstance()->GetPortfolio(account);
            const auto field = [&](const char* caption) {
                TSummaryNode* node = detail->Node(account);
                const int at = detailField(caption);
                return node && at >= 0 ? node->Texts.value(at) : QString();
            };
            const auto plOffNow = [&] {
                const double price = TPLFilterRule::GetInstance()->GetPLPrice(portfolio, symbol);
                const double pl = drawnNumber(field("P/L").section(u' ', 0, 0));
                return pl - (price - ledger.average(symbol)) * h.qty * h.contractSize;
            };
            kx2test::waitUntil(
                [&] {
                    detail->Rebuild();
                    return detail->Node(account) && std::fabs(plOffNow()) < 0.0005 * std::fabs(h.qty) * h.contractSize + 0.01;
                },
                5000);
            ASSERT_NE(detail->Node(account), nullptr) << "no row of " << account.toStdString();
            const auto quantity = [&](const char* caption) {
                const QString text = field(caption);
                return text.isEmpty() ? 0 : drawnNumber(text);
            };
            EXPECT_EQ(quantity("Prev Long") + quantity("Prev Short"), 0);
            EXPECT_EQ(quantity("Day Long"), h.buyQty);
            EXPECT_EQ(quantity("Day Short"), h.sellQty);
            EXPECT_EQ(quantity("Net Long") - quantity("Net Short"), h.qty);
            if (!detail->GrossFlag())
                EXPECT_NEAR(drawnNumber(field("Avg Price")), ledger.average(symbol), 0.0005);
            EXPECT_NEAR(plOffNow(), 0, 0.0005 * std::fabs(h.qty) * h.contractSize + 0.01)
                << "P/L " << field("P/L").toStdString();
        }

        // Position Summary, as the Account menu opens it: each of the ledger's symbols shows
        // the sums of its Position Detail over every account holding it, the account's row
        // (the ledger's, above) among them; both read at one moment, since the demo's other
        // accounts trade on.
        {
            std::unique_ptr<TKx2PositionSummaryFrm> summaryOfAll(
                static_cast<TKx2PositionSummaryFrm*>(TKx2PositionSummaryFrm().Clone()));
            summaryOfAll->resize(1000, 500);
            summaryOfAll->show();
            for (const auto& [symbol, h] : ledger.holdings) {
                SCOPED_TRACE(symbol.toStdString());
                std::unique_ptr<TKx2PositionSummaryDetailFrm> detail(
                    static_cast<TKx2PositionSummaryDetailFrm*>(TKx2PositionSummaryDetailFrm().Clone()));
                detail->SetupParam({QStringLiteral("Symbol=") + symbol});
                QString seen;
                const auto agree = [&] {
                    summaryOfAll->Rebuild();
                    detail->Rebuild();
                    const TSummaryNode* row = summaryOfAll->Node(symbol);
                    if (!row || !detail->Node(account))
                        return false;
                    seen.clear();
                    bool same = true;
                    for (int id = 1000; id <= 1005; ++id) {
                        double sum = 0;
                        for (const TSummaryNode* node : detail->Rows())
                            if (!node->Total) {
                                const QString text = detail->CellText(node, id);
                                sum += text.isEmpty() ? 0 : drawnNumber(text);
                            }
                        const QString text = summaryOfAll->CellText(row, id);
                        const double shown = text.isEmpty() ? 0 : drawnNumber(text);
                        seen += QStringLiteral(" %1: %2/%3").arg(id).arg(shown).arg(sum);
                        same = same && std::fabs(shown - sum) < 1e-6;
                    }
                    return same;
                };
                EXPECT_TRUE(kx2test::waitUntil(agree, 5000))
                    << "Position Summary against the sums of its detail (shown/summed):" << seen.toStdString();
            }
        }

        // The Cash View on the account: each currency row shows the currency's start and the
        // day's moves in its own money; the group row, where the view keeps currencies, the
        // account's cash, trading limit, realised P/L and bought and sold value: its rows not
        // kept apart at the rate in force, whenever the rate last moved; the total row the
        // group and the money kept apart at its rate. The day's start of the group is its
        // currencies at the same rate.
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Cash View"), QString());
        auto* cash = shown<TKX2CashViewFrm>(form);
        ASSERT_NE(cash, nullptr) << "no Cash View opened";
        TGlobalSelection::GetInstance().setValue(10, account);
        {
            using Figure = std::pair<const char*, std::function<double()>>;
            const auto cell = [&](const QString& key, const char* caption) { return drawnCashCell(cash, key, caption); };
            // Each figure of a row, once the view has it, worked out at that moment.
            const auto expectRow = [&](const QString& key, const std::vector<Figure>& rowFigures) {
                SCOPED_TRACE(key.toStdString());
                EXPECT_TRUE(kx2test::waitUntil([&] { return cash->RowOf(key) != nullptr; }, 5000))
                    << "no row " << key.toStdString();
                for (const auto& [caption, expected] : rowFigures)
                    EXPECT_TRUE(kx2test::waitUntil(
                        [&] {
                            cash->Reload();
                            return std::fabs(cell(key, caption) - expected()) < 0.005;
                        },
                        5000))
                        << caption << " " << cell(key, caption) << ", the ledger's " << expected();
            };
            // A currency row: its own start and moves in its own money. Money the day brought
            // in (the dollars of the account that held none) starts from nothing; the
            // start-of-day columns are compared where the account held the currency at the start.
            for (const auto& [currency, moves] : ledger.byCurrency) {
                const auto held = start.currencies.find(currency);
                const Start::Money opening =
                    held == start.currencies.end() ? Start::Money{0, 0, 1} : held->second;
                const auto earlier = start.before.find(currency);
                const Ledger::CurrencyMoves was =
                    earlier == start.before.end() ? Ledger::CurrencyMoves() : earlier->second;
                std::vector<Figure> row{
                    {"Unrealized_Cash_Balance",
                     [&, opening, was] { return opening.cash + was.cash + moves.cash; }},
                    {"Unrealized_Trading_Limit",
                     [&, opening, was] {
                         return opening.limit + was.cash - was.margin + moves.cash - moves.margin;
                     }},
                    {"P/L", [&, was] { return was.realised + moves.realised; }},
                    {"Total_Buy", [&, was] { return was.bought + moves.bought; }},
                    {"Total_Sell", [&, was] { return was.sold + moves.sold; }},
                    {"Net_Buy/Sell",
                     [&, was] { return was.bought + moves.bought - was.sold - moves.sold; }}};
                if (held != start.currencies.end()) {
                    row.push_back({"Initial_Cash_Balance", [opening] { return opening.cash; }});
                    row.push_back({"Initial_Trading_Limit", [opening] { return opening.limit; }});
                }
                expectRow(account + u'_' + currency, row);
            }
            // The currency kept apart, a row of its own beside the group, in its own money.
            for (const auto& [currency, opening] : start.currencies)
                if (keptApart(currency)) {
                    const QString key = account + u'_' + currency;
                    expectRow(
                        key,
                        {{"Unrealized_Cash_Balance", [opening = opening] { return opening.cash; }},
                         {"Initial_Cash_Balance", [opening = opening] { return opening.cash; }}});
                    if (const TCashRow* row = cash->RowOf(key))
                        EXPECT_EQ(row->Level(), 0) << key.toStdString() << " shown under the group";
                }
            const auto group = [&](bool total) {
                const auto now = [&] { return totalsNow(start, ledger); };
                return std::vector<Figure>{
                    {"Initial_Cash_Balance",
                     [&, now, total] {
                         return start.groupCash() + (total ? now().apartStart : 0);
                     }},
                    {"Initial_Trading_Limit", [&] { return start.groupLimit(); }},
                    {"Unrealized_Cash_Balance",
                     [now, total] { return now().cash + (total ? now().apartCash : 0); }},
                    {"Unrealized_Trading_Limit", [now] { return now().limit; }},
                    {"P/L", [now] { return now().realised; }},
                    {"Total_Buy", [now] { return now().bought; }},
                    {"Total_Sell", [now] { return now().sold; }},
                    {"Net_Buy/Sell",
                     [now] { return now().bought - now().sold; }}};
            };
            expectRow(account + QStringLiteral("_GROUP"), group(false));
            expectRow(account, group(true));
            kx2startup::renderIfAsked(cash, QStringLiteral("LedgerDay-Cash-") + modeName());
        }

        EXPECT_TRUE(kx2test::waitUntil([&] { return std::fabs(a2->MarginCall - marginCall) < 0.005; }, 10000))
            << "margin call " << a2->MarginCall << ", the risk desk's " << marginCall;
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("MarginCallInfo"), QString());
        if (auto* calls = shown<TKx2MarginCallInfoFrm>(form, 2000)) {
            Rows called;
            const auto drawnCall = [&] {
                called.clear();
                rt::TStringGrid* grid = calls->MarginCallDetail;
                for (int r = 1; grid && r < grid->RowCount(); ++r) {
                    Row row;
                    for (int c = 0; c < grid->ColCount(); ++c)
                        row.insert(drawnText(grid->Cells(c, 0)), drawnText(grid->Cells(c, r)));
                    called[row.value(QStringLiteral("Account No"))] << row;
                }
                return drawnNumber(called.value(account).value(0).value(QStringLiteral("Margin Call")));
            };
            EXPECT_TRUE(kx2test::waitUntil([&] { return std::fabs(drawnCall() - marginCall) < 0.005; }, 10000))
                << "Margin Call Info's call of " << account.toStdString() << ": " << drawnCall();
            EXPECT_EQ(called.value(account).size(), 1) << "rows of " << account.toStdString();
        }

        // The margin monitor, where the mode offers it: the account's row shows the ledger's
        // cash and trading limit, what of the limit is used, the futures' margin and realised
        // P/L, the margin call and the day's start.
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Margin Call/Margin Mon"), QString());
        if (auto* monitor = shown<TKx2MarginMonFrm>(form, 2000)) {
            const auto now = [&] { return totalsNow(start, ledger); };
            const std::pair<int, std::function<double()>> figures[] = {
                {156, [&] { return now().cash; }},
                {155, [&] { return now().limit; }},
                {5006, [&] { return start.groupLimit() - now().limit; }},
                {604, [&] { return marginBefore + ledger.margin; }},
                {606, [&] { return maintenanceBefore + ledger.maintenance; }},
                {607, [&] { return now().realised; }},
                {996, [&] { return marginCall; }},
                {185, [&] { return start.groupLimit(); }},
                {186, [&] { return start.groupCash(); }}};
            for (const auto& [id, expected] : figures)
                EXPECT_TRUE(kx2test::waitUntil(
                    [&] {
                        return std::fabs(drawnNumber(monitor->CellText(account, id)) - expected()) <
                               0.005;
                    },
                    5000))
                    << "column " << id << " " << monitor->CellText(account, id).toStdString()
                    << ", the ledger's " << expected();
        }

        // LME Position, where the mode offers it, on the copper product and the account: the
        // prompt's bought lots, its net, its average and its P&L in dollars at the reference
        // price (the last) times the 25 tonnes of a lot.
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("LMEPosition"), QString());
        if (auto* lme = shown<TKx2LMEPositionFrm>(form, 2000)) {
            const QString prompt = QString::fromLatin1(kLmePrompt);
            const Ledger::Holding& h = ledger.holdings.at(prompt);
            EXPECT_TRUE(kx2test::waitUntil([&] { return lme->cmbProduct->count() > 0; }, 5000)) << "no LME products";
            lme->SelectProduct(QStringLiteral("CA"));
            if (lme->chkAllAcct->isChecked())
                lme->chkAllAcct->click();
            lme->eAccount->setText(account);
            lme->AccountExit();
            const auto expectedPL = [&] {
                TPriceClass* price = TPriceClass::GetPrice(prompt);
                return price ? (price->Last - ledger.average(prompt)) * h.qty * h.contractSize : qQNaN();
            };
            const auto cell = [&](int id) {
                const QString text = lme->CellText(prompt, id);
                return text.isEmpty() ? 0 : drawnNumber(text);
            };
            EXPECT_TRUE(kx2test::waitUntil(
                [&] { return cell(4) == h.qty && std::fabs(cell(607) - expectedPL()) < 0.01; }, 10000))
                << "LME Position of " << kLmePrompt << ": net " << cell(4) << ", P&L " << cell(607)
                << ", the ledger's " << h.qty << ", " << expectedPL();
            kx2startup::renderIfAsked(lme, QStringLiteral("LedgerDay-LME-") + (mode().isEmpty() ? QStringLiteral("desk") : QString::fromLatin1(mode())));
            EXPECT_EQ(cell(16), h.buyQty);
            EXPECT_EQ(cell(19), h.sellQty);
            EXPECT_NEAR(cell(1), ledger.average(prompt), 0.0005);
        }

        // The account's P&L of the day by hand: what every closing fill realised on the day's
        // average (those before the login too), each currency not kept apart at its rate now.
        const auto dayPL = [&] { return totalsNow(start, ledger).realised; };
        // The account overview (Account Info without positions), made as the registry makes it
        // for a login whose positions are not netted off: each figure row it shows of the
        // ledger's is the ledger's, the account's own figures (the group's, without the money
        // kept apart).
        {
            std::unique_ptr<TKx2AccountInfoNoPositionFrm> overview(
                static_cast<TKx2AccountInfoNoPositionFrm*>(TKx2AccountInfoNoPositionFrm().Clone()));
            overview->resize(600, 700);
            overview->show();
            TKx2AccountInfoBaseFrame* frame = overview->Frame;
            frame->SetAccount(account);
            const auto now = [&] { return totalsNow(start, ledger); };
            const std::map<int, std::function<double()>> expected{
                {1, handNAV},
                {155, [&] { return now().limit; }},
                {185, [&] { return start.groupLimit(); }},
                {604, [&] { return marginBefore + ledger.margin; }},
                {606, [&] { return maintenanceBefore + ledger.maintenance; }},
                {607, [&] { return now().realised; }},
                {996, [&] { return marginCall; }},
                {156, [&] { return now().cash; }},
                {186, [&] { return start.groupCash(); }}};
            const auto drawn = [&](int id) {
                // NAV moves with the market: read as the view's next redraw shows it.
                if (id == 1)
                    frame->FollowMarket();
                const QString caption = AccountInfoRowCaption(id, frame->FCaptions);
                for (int r = 0; r < frame->FMyGridView->RowCount(); ++r)
                    if (!caption.isEmpty() && frame->FMyGridView->Cells(0, r) == caption)
                        return drawnNumber(frame->FMyGridView->Cells(1, r));
                return qQNaN();
            };
            int compared = 0;
            for (const TSummaryColumn& row : frame->FDisplayed) {
                const auto it = expected.find(row.id);
                if (it == expected.end())
                    continue;
                ++compared;
                const bool open = row.id == 1 && listed(kOpenDisagreements, modeName(),
                                                        QStringLiteral("account overview"),
                                                        QStringLiteral("ZUB_NETAV"), account);
                EXPECT_TRUE(kx2test::waitUntil(
                                [&] { return std::fabs(drawn(row.id) - it->second()) < 0.005; },
                                open ? 500 : 5000) ||
                            open)
                    << row.label.toStdString() << " " << drawn(row.id) << ", the ledger's "
                    << it->second() << " (the account model's margin call " << a2->MarginCall
                    << ", cash " << a2->CashBalance << ")";
            }
            EXPECT_GT(compared, 3) << "the overview shows few of the ledger's figures";
            EXPECT_TRUE(std::any_of(frame->FDisplayed.begin(), frame->FDisplayed.end(),
                                    [](const TSummaryColumn& row) { return row.id == 1; }))
                << "the overview shows no NAV";
            kx2startup::renderIfAsked(overview.get(), QStringLiteral("LedgerDay-Overview-") + (mode().isEmpty() ? QStringLiteral("desk") : QString::fromLatin1(mode())));
        }

        // 3 in 1 Account Info, where the program offers it: its account information shows the
        // cash, the day's P&L and the NAV (the cash and the holdings at their price) of the ledger.
        if (TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QStringLiteral("Pack Account Info"))) {
            std::unique_ptr<TKx2PackAccountInfoView> pack(TKx2PackAccountInfoView::CreateView());
            pack->resize(1000, 700);
            pack->show();
            pack->AccountSelected(account);
            auto* info = pack->findChild<TKx2AccountInfoFrm*>();
            ASSERT_NE(info, nullptr) << "3 in 1 hosts no account information";
            const auto now = [&] { return totalsNow(start, ledger); };
            const std::vector<std::pair<QString, std::function<double()>>> rows{
                {QStringLiteral("ZUB_CASH_BALANCE"), [&] { return now().cash; }},
                {QStringLiteral("ZUB_PL"), [&] { return dayPL(); }},
                {QStringLiteral("ZUB_NETAV"), handNAV}};
            // Each row by its field, whatever the language names it.
            const auto drawn = [&](const QString& token) {
                if (token == QLatin1String("ZUB_NETAV"))
                    info->FollowMarket();
                const int r = info->SummaryRowOf(token);
                return r < 0 ? qQNaN() : drawnNumber(info->FMyGridView->Cells(1, r));
            };
            for (const auto& [caption, expected] : rows) {
                const bool open = listed(kOpenDisagreements, modeName(), QStringLiteral("3 in 1"),
                                         caption, account);
                EXPECT_TRUE(kx2test::waitUntil(
                                [&] { return std::fabs(drawn(caption) - expected()) < 0.005; },
                                open ? 500 : 5000) ||
                            open)
                    << "3 in 1 " << caption.toStdString() << " " << drawn(caption)
                    << ", the ledger's " << expected();
            }
            kx2startup::renderIfAsked(pack.get(), QStringLiteral("LedgerDay-3in1-") + modeName());
        }

        // The options pay-off, opened on the account and the option as the position views open
        // it, where the mode offers it: the loaded leg is the holding, bought, its quantity and
        // its premium the holding's average.
        if (menuItem(form, "MenuAccount", QStringLiteral("Options Pay-Off"))) {
            TKx2FunctionRegistry::GetInstance().ExecuteFunction(
                form, QStringLiteral("Options PayOff"), QStringLiteral("Account=%1,Symbol=%2").arg(account, option));
            auto* payOff = shown<TKx2OptionsPayOff>(form);
            ASSERT_NE(payOff, nullptr) << "no options pay-off opened";
            const Ledger::Holding& h = ledger.holdings.at(option);
            int leg = -1;
            kx2test::waitUntil(
                [&] {
                    for (int r = 1; r <= payOff->FPositionRows; ++r)
                        if (payOff->FLegGrid->Cells(0, r) == option)
                            leg = r;
                    if (leg < 0 && !payOff->FMonth.isEmpty())
                        payOff->btnLoad->click();
                    return leg > 0;
                },
                10000);
            ASSERT_GT(leg, 0) << "no leg of " << option.toStdString() << " loaded";
            EXPECT_EQ(payOff->FLegGrid->Cells(1, leg), QStringLiteral("B"));
            EXPECT_EQ(drawnNumber(payOff->FLegGrid->Cells(6, leg)), h.qty);
            EXPECT_NEAR(drawnNumber(payOff->FLegGrid->Cells(5, leg)), ledger.average(option), 0.0005);
        }

        // The settlement list, where the mode offers it (the desk's back office, Transaction
        // History of today, all actions): each fill of the ledger settles its principal, its
        // charges and the cash it moved, a stock two weekdays on and a contract the next
        // weekday; the withdrawal is a money voucher of the cash it took.
        if (desk()) {
            TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Transaction History"), QString());
            auto* history = shown<TKx2TransactionHistoryViewFrm>(form);
            ASSERT_NE(history, nullptr) << "no Transaction History opened";
            history->SetAccount(account);
            history->cbbAction->setCurrentIndex(0);
            const QDate today = QDate::currentDate();
            history->dtpStartDate->setDate(today);
            history->dtpEndDate->setDate(today);
            QList<Row> listed;
            const auto settledOn = [](QDate day, int weekdays) {
                for (; weekdays > 0; day = day.addDays(1), weekdays -= day.dayOfWeek() < 6 ? 1 : 0) {
                }
                return day;
            };
            const auto key = [](const QString& action, const QString& symbol, double qty, double price) {
                return QStringLiteral("%1 %2 %3 %4").arg(action, symbol).arg(qty).arg(price);
            };
            QHash<QString, QList<Row>> rows;
            const auto read = [&] {
                rows.clear();
                for (const QList<Row>& symbolRows : rowsBySymbol(history->grid))
                    for (const Row& row : symbolRows)
                        rows[key(row.value("Action"), row.value("Symbol"), drawnNumber(row.value("Quantity")),
                                 drawnNumber(row.value("Price")))]
                            << row;
            };
            const auto complete = [&] {
                read();
                for (const Ledger::Settled& f : ledger.settled)
                    if (rows.value(key(f.side == 0 ? "Trade Buy" : "Trade Sell", f.symbol, f.qty, f.price)).isEmpty())
                        return false;
                return !withdrawn || !rows.value(key("Money Withdraw", QString(), 0, 0)).isEmpty();
            };
            EXPECT_TRUE(kx2test::waitUntil(
                [&] {
                    if (!history->Loading() && !complete())
                        history->btnRefreshClick();
                    return !history->Loading() && complete();
                },
                15000))
                << "the settlement list holds " << history->RecordCount() << " records";
            kx2startup::renderIfAsked(history, QStringLiteral("LedgerDay-Settlement-desk"));
            // The grid's rows are keyed by their first column (the date): every row of the day.
            QHash<QString, int> used;
            for (const Ledger::Settled& f : ledger.settled) {
                const QString k = key(f.side == 0 ? "Trade Buy" : "Trade Sell", f.symbol, f.qty, f.price);
                SCOPED_TRACE(k.toStdString());
                const QList<Row> candidates = rows.value(k);
                ASSERT_GT(candidates.size(), used.value(k)) << "no row of the fill";
                const Row row = candidates.at(used[k]++);
                EXPECT_NEAR(drawnNumber(row.value("Principal")), f.principal, 0.005);
                EXPECT_NEAR(drawnNumber(row.value("Charges")), f.charges, 0.005);
                EXPECT_NEAR(drawnNumber(row.value("Credit/Debit")), f.cash, 0.005);
                EXPECT_EQ(row.value("Settlement Date"),
                          settledOn(today, f.productType == 1 ? 2 : 1).toString(QStringLiteral("yyyy-MM-dd")));
            }
            if (withdrawn) {
                const Row row = rows.value(key("Money Withdraw", QString(), 0, 0)).value(0);
                EXPECT_NEAR(drawnNumber(row.value("Principal")), 10000, 0.005);
                EXPECT_NEAR(drawnNumber(row.value("Credit/Debit")), -10000, 0.005);
            }
        }

        // The credit view shows the account's limits of the day as its source set them: the
        // fills move the cash and the limit, never their initial figures.
        {
            TKx2FunctionRegistry::GetInstance().ExecuteFunction(
                form, QStringLiteral("Credit View"), QStringLiteral("ACCOUNT=") + account);
            auto* credit = shown<TKx2CreditFrame>(form);
            EXPECT_NE(credit, nullptr) << "no credit view opened";
            if (credit) {
                const auto startShown = [&](const QString& id, const Start& expected) {
                    credit->SetAccount(id);
                    EXPECT_TRUE(kx2test::waitUntil(
                        [&] {
                            return drawnNumber(credit->eITL->text()) == expected.limit() &&
                                   drawnNumber(credit->eICB->text()) == expected.cash();
                        },
                        5000))
                        << id.toStdString() << ": Initial Trading Limit " << credit->eITL->text().toStdString()
                        << ", Initial Cash Balance " << credit->eICB->text().toStdString();
                };
                startShown(account, start);
                // A1's day's start as the desk's database gives it (the executive's from the
                // order server), in the view's first currency as the account's: the order
                // server's start of its Hong Kong dollars, 344,000 with a limit of 800,000, so
                // A1 shows one start before and after the order server's items arrive.
                if (!internet) {
                    startShown(QStringLiteral("A1"), startOf(QStringLiteral("A1")));
                    credit->SetAccount(account);
                }
            }
        }

        // The position call view searched by the account: each holding as it stands now, the
        // day's fills among it (the account held none of these at the start of the day).
        {
            TKx2FunctionBase* call =
                TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("PositionCallView");
            auto* prototype =
                call ? dynamic_cast<TKx2PositionCallViewFrm*>(call->GetFunctionFrame()) : nullptr;
            // Offered to the desk's and the executive's users, who look after the account.
            if (!internet)
                EXPECT_TRUE(prototype && prototype->GetIsVisible()) << "no position call view";
            if (prototype && prototype->GetIsVisible()) {
                using V = TKx2PositionCallViewFrm;
                std::unique_ptr<V> view(static_cast<V*>(prototype->Clone()));
                view->resize(1200, 600);
                view->show();
                view->FPosCBBox->setCurrentIndex(1);
                view->FPosCBBoxChange();
                view->FAcctEdit->setText(account);
                view->FAcctEditExit();
                QHash<QString, QStringList> held;
                kx2test::waitUntil(
                    [&] {
                        held.clear();
                        for (int r = 1; r < view->FPosCallGrid->RowCount(); ++r)
                            if (!view->Cell(V::colSymbol, r).isEmpty())
                                held[view->Cell(V::colSymbol, r)] << view->Cell(V::colQty, r);
                        for (const auto& [symbol, h] : ledger.holdings)
                            if (held.value(symbol).size() != 1 ||
                                drawnNumber(held.value(symbol).first()) != h.qty)
                                return false;
                        return true;
                    },
                    10000);
                QStringList listed;
                for (auto it = held.cbegin(); it != held.cend(); ++it)
                    listed << it.key() + u'=' + it.value().join(u'/');
                for (const auto& [symbol, h] : ledger.holdings) {
                    SCOPED_TRACE(symbol.toStdString());
                    ASSERT_EQ(held.value(symbol).size(), 1)
                        << "rows of the position call view: " << listed.join(u' ').toStdString();
                    EXPECT_EQ(drawnNumber(held.value(symbol).first()), h.qty);
                }
            }
        }
    });
}

// The start of day of the desk's clients A1 and A2 as each side of the demo holds it: the
// desk's database (net of long and short, at its average price) and the executive's order
// server (its start-of-day position rows). The ledger's accounts start from the same holdings
// on the desk and in AE-Mode only if the two agree.
using StartOfDay = std::map<std::pair<QString, QString>, std::pair<double, double>>;

StartOfDay deskStartOfDay(const QStringList& accounts) {
    StartOfDay held;
    QFile f(QStringLiteral(KX2_REPO_DIR "/demo/zubdata/bod_position_file.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return held;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QStringList v = line.trimmed().split(u'|');
        if (v.size() < 5 || !accounts.contains(v[0]))
            continue;
        held[{v[0], v[1]}] = {v[2].toDouble() - v[3].toDouble(), v[4].toDouble()};
    }
    return held;
}

StartOfDay executiveStartOfDay(const QStringList& accounts) {
    StartOfDay held;
    QFile f(QStringLiteral(KX2_REPO_DIR "/demo/orders.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return held;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QStringList w = line.simplified().split(u' ');
        if (w.size() != 3 || w[0] != QLatin1String("query") || w[1] != QLatin1String("LoadBODPosition"))
            continue;
        QHash<QString, QString> a;
        const QStringList v = w[2].split(u'|');
        for (int i = 0; i + 1 < v.size(); i += 2)
            a.insert(v[i], v[i + 1]);
        if (accounts.contains(a.value("10")))
            held[{a.value("10"), a.value("0")}] = {a.value("4").toDouble(), a.value("115").toDouble()};
    }
    return held;
}

// The fixture rows of the order server ("query <name> <pairs>" lines of demo/orders.txt) and
// their pairs by tag. Rows whose values hold spaces (names) are read only when asked for:
// their pairs are then the rest of the line.
QList<QHash<QString, QString>> fixtureRows(const char* kind, const QString& name, const char* file,
                                           bool spacedValues) {
    QList<QHash<QString, QString>> rows;
    QFile f(QStringLiteral(KX2_REPO_DIR "/demo/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        QStringList w = line.simplified().split(u' ');
        const bool named = !name.isEmpty();
        const int words = named ? 3 : 2;
        if (spacedValues && w.size() > words)
            w = w.mid(0, words - 1) << QStringList(w.mid(words - 1)).join(u' ');
        if (w.size() != words || w[0] != QLatin1String(kind) || (named && w[1] != name))
            continue;
        QHash<QString, QString> a;
        const QStringList v = w.last().split(u'|');
        for (int i = 0; i + 1 < v.size(); i += 2)
            a.insert(v[i], v[i + 1]);
        rows << a;
    }
    return rows;
}

// A stock (a five-digit code): the position calls and the margin call server hold only those.
bool isStock(const QString& symbol) {
    return symbol.size() == 5 && symbol.toInt() > 0;
}

// Every other source of A1's and A2's start of day, each against the desk's database: the
// executive's start-of-day rows (quantity and average), the executive's position calls (their
// day-start quantity of each stock) and the margin call server's holdings of "Find Client by
// Position" (quantity and average of each stock, several lines of one stock adding up).
TEST(LedgerStart, TheDeskAndTheExecutiveStartA1AndA2FromTheSameHoldings) {
    const QStringList accounts{QStringLiteral("A1"), QStringLiteral("A2")};
    const StartOfDay desk = deskStartOfDay(accounts), executive = executiveStartOfDay(accounts);
    ASSERT_FALSE(desk.empty());
    // Both sides hold A1's 00005 and A2's 00700 at the start: the rows are read, not just absent.
    const auto a1 = std::make_pair(QStringLiteral("A1"), QStringLiteral("00005"));
    const auto a2 = std::make_pair(QStringLiteral("A2"), QStringLiteral("00700"));
    ASSERT_TRUE(desk.count(a1) && desk.count(a2));
    StartOfDay positionCalls, findClient;
    for (const auto& row : fixtureRows("query", QStringLiteral("LoadPosCall")))
        if (accounts.contains(row.value("10")))
            positionCalls[{row.value("10"), row.value("0")}] = {row.value("202").toDouble() - row.value("203").toDouble(), 0};
    QFile holdings(QStringLiteral(KX2_REPO_DIR "/demo/margincall.txt"));
    ASSERT_TRUE(holdings.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(holdings.readAll()).split(u'\n')) {
        const QStringList w = line.simplified().split(u' ');
        if (w.size() != 5 || w[0] != QLatin1String("holding") || !accounts.contains(w[1]))
            continue;
        auto& [qty, avg] = findClient[{w[1], w[2]}];
        const double more = w[3].toDouble();
        avg = qty + more == 0 ? w[4].toDouble() : (qty * avg + more * w[4].toDouble()) / (qty + more);
        qty += more;
    }
    ASSERT_TRUE(positionCalls.count(a1) && findClient.count(a1));
    const auto show = [](const StartOfDay& held, const StartOfDay::key_type& key, bool withAverage = true) {
        const auto found = held.find(key);
        return found == held.end() ? std::string("none")
               : withAverage
                   ? QStringLiteral("%1 at %2").arg(found->second.first).arg(found->second.second).toStdString()
                   : QString::number(found->second.first).toStdString();
    };
    const struct {
        const char* name;
        const StartOfDay& held;
        bool stocksOnly, withAverage;
    } sources[] = {{"the executive's order server", executive, false, true},
                   {"the executive's position calls", positionCalls, true, false},
                   {"the margin call server", findClient, true, true}};
    for (const auto& source : sources) {
        StartOfDay both = desk;
        both.insert(source.held.begin(), source.held.end());
        for (const auto& [key, figures] : both) {
            if (source.stocksOnly && !isStock(key.second))
                continue;
            const std::string what = (key.first + u' ' + key.second).toStdString();
            EXPECT_EQ(show(desk, key, source.withAverage), show(source.held, key, source.withAverage))
                << what << ": the desk's database against " << source.name;
        }
    }
}

// The desk's position calls (the database's current positions the order server moves) hold
// A1's and A2's stocks as the day's start with the demo day's fills: each trade of the
// fixture counted once, as its last image stands, when it is filled.
TEST(LedgerStart, TheDesksPositionCallsAreTheStartOfDayMovedByTheDemoDaysFills) {
    const QStringList accounts{QStringLiteral("A1"), QStringLiteral("A2")};
    std::map<std::pair<QString, QString>, double> expected, shown;
    for (const auto& [key, figures] : deskStartOfDay(accounts))
        if (isStock(key.second))
            expected[key] += figures.first;
    QHash<QString, QHash<QString, QString>> trades;
    for (const char* file : {"orders.txt", "orddds.txt"})
        for (const auto& trade : fixtureRows("trade", QString(), file))
            trades.insert(trade.value("8"), trade);
    for (const auto& trade : std::as_const(trades))
        if (trade.value("5") == QLatin1String("3") && accounts.contains(trade.value("10")) && isStock(trade.value("0")))
            expected[{trade.value("10"), trade.value("0")}] +=
                trade.value("4").toDouble() * (trade.value("11") == QLatin1String("1") ? -1 : 1);
    QFile f(QStringLiteral(KX2_REPO_DIR "/demo/zubdata/position_file.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QStringList v = line.trimmed().split(u'|');
        if (v.size() == 5 && accounts.contains(v[0]))
            shown[{v[0], v[1]}] = v[2].toDouble();
    }
    ASSERT_FALSE(shown.empty());
    std::map<std::pair<QString, QString>, double> both = expected;
    both.insert(shown.begin(), shown.end());
    for (const auto& [key, unused] : both) {
        const auto value = [&key](const auto& held) {
            const auto found = held.find(key);
            return found == held.end() ? std::string("none") : QString::number(found->second).toStdString();
        };
        EXPECT_EQ(value(shown), value(expected)) << (key.first + u' ' + key.second).toStdString()
                                                 << ": position_file against the start of day and the fills";
    }
}

// The start of day of every account of the demo, as each source gives it: the desk's
// database (customer file, start-of-day file, currency and custom balance rows), the margin
// call server's clients, the account-data server's images, the order server's account items,
// its executive's and internet client's account and balance rows, the margin monitor's credit
// limits, and the simulated order server's own items as a demo day serves them from the login
// (an account's item there before its first fill). Currency rows count each currency in the
// group at the day's opening rate, the money kept apart not at all; the limit is the base
// currency's row's. A source that holds no limit (or no cash) is compared on what it holds.
TEST(LedgerStart, EverySourceStartsEveryAccountWithOneCashAndOneLimit) {
    const QString demo = QStringLiteral(KX2_REPO_DIR "/demo/");
    // "<kind> <name> <pairs>" lines of an order-server or account-data file, the pairs by tag
    // (a value may hold spaces: the pairs are the rest of the line).
    struct Line {
        QString kind, name;
        QHash<QString, QString> pairs;
    };
    const auto linesOf = [&demo](const char* file) {
        QList<Line> lines;
        QFile f(demo + QLatin1String(file));
        if (f.open(QIODevice::ReadOnly))
            for (const QString& text : QString::fromUtf8(f.readAll()).split(u'\n')) {
                const QStringList w = text.simplified().split(u' ');
                if (w.size() < 3 || w[0].startsWith(u'#'))
                    continue;
                Line line{w[0], w[1], {}};
                const QStringList v = QStringList(w.mid(2)).join(u' ').split(u'|');
                for (int i = 0; i + 1 < v.size(); i += 2)
                    line.pairs.insert(v[i], v[i + 1]);
                lines << line;
            }
        return lines;
    };
    // The day's opening rate of each currency (the first of the order server's rate lines).
    std::map<QString, double> opening;
    {
        QFile f(demo + QStringLiteral("orders.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString& text : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QStringList w = text.simplified().split(u' ');
            if (w.size() >= 3 && w[0] == QLatin1String("rate"))
                opening[w[1]] = w[2].toDouble();
        }
    }
    ASSERT_EQ(opening.count(QStringLiteral("USD")), 1u);
    const auto groupRate = [&opening](const QString& currency) {
        const auto found = opening.find(currency);
        return keptApart(currency) || found == opening.end() ? 0.0 : found->second;
    };
    // account -> source -> (cash, limit); a source holding no limit (or cash) leaves it NaN.
    const double none = std::numeric_limits<double>::quiet_NaN();
    std::map<QString, std::map<std::string, std::pair<double, double>>> seen;
    const auto pipeRows = [&demo](const char* name) {
        QList<QStringList> rows;
        QFile f(demo + QStringLiteral("zubdata/") + QLatin1String(name));
        if (f.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
                if (!line.trimmed().isEmpty() && !line.startsWith(u'#'))
                    rows << line.trimmed().split(u'|');
        return rows;
    };
    for (const QStringList& v : pipeRows("Customer_File.txt"))
        if (v.size() > 14 && v[0] != QLatin1String("Account"))
            seen[v[0]]["Customer_File"] = {v[13].toDouble(), v[14].toDouble()};
    for (const QStringList& v : pipeRows("bod_customer_file.txt"))
        if (v.size() > 2 && v[0] != QLatin1String("account"))
            seen[v[0]]["bod_customer_file"] = {v[2].toDouble(), v[1].toDouble()};
    // Each balance column of the currency rows, the limit from the base currency's row. The
    // custom rows hold the trade-day and settlement-day balances of the accounts that have them.
    const struct {
        const char* file;
        const char* source;
        int balance, limit;
    } currencyColumns[] = {{"zub_CurrencyBalance.txt", "zub_CurrencyBalance BODBalance", 2, 4},
                           {"zub_CurrencyBalance.txt", "zub_CurrencyBalance CurrentBalance", 3, 4},
                           {"zub_CurrencyBalance.txt", "zub_CurrencyBalance AvailableBalance", 5, 4},
                           {"zub_CustomAccountBalance.txt", "zub_CustomAccountBalance trade-day", 4, -1},
                           {"zub_CustomAccountBalance.txt", "zub_CustomAccountBalance settlement-day", 5, -1}};
    for (const auto& c : currencyColumns)
        for (const QStringList& v : pipeRows(c.file)) {
            if (v.size() <= c.balance || v[0] == QLatin1String("Account") || v[0] == QLatin1String("AccountID"))
                continue;
            auto& [cash, limit] = seen[v[0]].try_emplace(c.source, 0, c.limit < 0 ? none : 0).first->second;
            cash += v[c.balance].toDouble() * (v[1] == QLatin1String("HKD") ? 1.0 : groupRate(v[1]));
            if (c.limit >= 0 && v[1] == QLatin1String("HKD"))
                limit = v[c.limit].toDouble();
        }
    QFile clients(demo + QStringLiteral("margincall.txt"));
    ASSERT_TRUE(clients.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(clients.readAll()).split(u'\n')) {
        const QStringList w = line.simplified().split(u' ');
        if (w.size() > 4 && w[0] == QLatin1String("client"))
            seen[w[1]]["margincall.txt client"] = {w[4].toDouble(), none};
    }
    for (const Line& line : linesOf("acctdds.txt"))
        if (line.kind == QLatin1String("image") && line.name == QStringLiteral("ACCT_") + line.pairs.value("10") &&
            line.pairs.contains("400"))
            seen[line.pairs.value("10")]["acctdds.txt ACCT_"] = {line.pairs.value("400").toDouble(),
                                                                line.pairs.value("401").toDouble()};
    // The order server's files: the quick start's and the margin monitor's rows it serves too.
    // A currency's balance row stands once, whichever file holds it.
    std::map<std::pair<QString, QString>, QHash<QString, QString>> balanceRows;
    for (const char* file : {"orders.txt", "marginmon.txt"})
        for (const Line& line : linesOf(file)) {
            const QString account = line.pairs.value("10");
            const std::string where = std::string(file) + " ";
            const auto figure = [&line, none](const char* id) {
                return line.pairs.contains(id) ? line.pairs.value(id).toDouble() : none;
            };
            if (line.kind == QLatin1String("item") && line.name == QStringLiteral("ACCT_") + account &&
                line.pairs.contains("156")) {
                seen[account][where + "item ACCT_ 156/155"] = {figure("156"), figure("155")};
                seen[account][where + "item ACCT_ 186/185"] = {figure("186"), figure("185")};
            } else if (line.kind == QLatin1String("query") && line.name == QLatin1String("LoadUserAccounts") &&
                       !account.isEmpty()) {
                seen[account][where + "LoadUserAccounts 210/209"] = {figure("210"), figure("209")};
                seen[account][where + "LoadUserAccounts 213/212"] = {figure("213"), figure("212")};
            } else if (line.kind == QLatin1String("query") && line.name == QLatin1String("LoadCurrencyBal")) {
                balanceRows[{account, line.pairs.value("23")}] = line.pairs;
            } else if (line.kind == QLatin1String("query") &&
                       line.name == QLatin1String("LoadAllAcctRiskManAttrValueByUser") &&
                       line.pairs.value("203") == QLatin1String("CreditLimit")) {
                seen[line.pairs.value("202")][where + "CreditLimit"] = {none, figure("204")};
            }
        }
    for (const auto& [key, row] : balanceRows) {
        const auto& [account, currency] = key;
        auto& [cash, limit] = seen[account].try_emplace("LoadCurrencyBal 186/185", 0, none).first->second;
        cash += row.value("186").toDouble() * (currency == QLatin1String("HKD") ? 1.0 : groupRate(currency));
        if (currency == QLatin1String("HKD"))
            limit = row.value("185").toDouble();
    }
    // The simulated order server of a demo day, before anything traded: every account that
    // the account-data server, a user's account rows or balance rows start (with money) has its
    // item, at the same start.
    {
        kx2startup::DemoDay day;
        ASSERT_TRUE(day.ok);
        for (auto& [account, sources] : seen) {
            bool started = false;
            for (const auto& [source, figures] : sources)
                if ((source == "acctdds.txt ACCT_" || source.find("LoadUserAccounts 213") != std::string::npos ||
                     source == "LoadCurrencyBal 186/185") &&
                    (std::fabs(figures.first) > 0.005 || std::fabs(figures.second) > 0.005))
                    started = true;
            if (!started)
                continue;
            const QList<testpeer::OrderServerSimulator::Record> items =
                day.orders->recordsOf(QStringLiteral("ACCT_") + account);
            ASSERT_EQ(items.size(), 1) << account.toStdString() << ": no item on the order server from the login";
            const auto figure = [&items, none](int id) {
                return items.first().contains(id) ? items.first().value(id).toDouble() : none;
            };
            sources["order server's item 156/155"] = {figure(156), figure(155)};
            sources["order server's item 186/185"] = {figure(186), figure(185)};
        }
    }

    // The desk's accounts are read in every source they have, A1 and the desk's D1002 among them.
    const std::vector<std::string> deskSources{"Customer_File",
                                               "bod_customer_file",
                                               "zub_CurrencyBalance BODBalance",
                                               "margincall.txt client",
                                               "acctdds.txt ACCT_",
                                               "order server's item 156/155"};
    for (const QString account : {QStringLiteral("A1"), QStringLiteral("D1002"), QStringLiteral("D2023")})
        for (const std::string& source : deskSources)
            EXPECT_TRUE(seen[account].count(source)) << account.toStdString() << " not found in " << source;
    for (const std::string& source : {"orders.txt item ACCT_ 156/155", "orders.txt LoadUserAccounts 210/209",
                                      "LoadCurrencyBal 186/185", "marginmon.txt CreditLimit"})
        EXPECT_TRUE(seen[QStringLiteral("A1")].count(source)) << "A1 not found in " << source;
    // The executive's other users' clients and the internet client's accounts.
    for (const QString account : {QStringLiteral("B2"), QStringLiteral("C3"), QStringLiteral("DEMO"),
                                  QStringLiteral("MASTER"), QStringLiteral("master-2")})
        EXPECT_TRUE(seen[account].count("order server's item 186/185")) << account.toStdString();
    EXPECT_GT(seen.size(), 60u);
    // Each account's start is the account-data server's, else its balance rows', else the
    // first source that holds it; every other source must give the same.
    for (const auto& [account, sources] : seen) {
        std::pair<double, double> start{none, none};
        for (const char* reference : {"acctdds.txt ACCT_", "LoadCurrencyBal 186/185"})
            if (sources.count(reference) && std::isnan(start.first))
                start = sources.at(reference);
        for (const auto& [source, figures] : sources) {
            if (std::isnan(start.first))
                start.first = figures.first;
            if (std::isnan(start.second))
                start.second = figures.second;
            const std::string what = account.toStdString() + " in " + source;
            if (!std::isnan(figures.first)) {
                EXPECT_NEAR(figures.first, start.first, 0.005) << what << ": cash";
            }
            if (!std::isnan(figures.second)) {
                EXPECT_NEAR(figures.second, start.second, 0.005) << what << ": trading limit";
            }
        }
    }
}

// One account, one name: the desk's customer file, the margin call server's clients and the
// executive's account rows (203, the display name) name each account they share alike.
TEST(LedgerStart, EverySourceNamesAnAccountAlike) {
    const QString demo = QStringLiteral(KX2_REPO_DIR "/demo/");
    std::map<QString, std::map<std::string, QString>> names;
    QFile customers(demo + QStringLiteral("zubdata/Customer_File.txt"));
    ASSERT_TRUE(customers.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(customers.readAll()).split(u'\n')) {
        const QStringList v = line.trimmed().split(u'|');
        if (v.size() > 4 && v[0] != QLatin1String("Account") && !v[0].startsWith(u'#'))
            names[v[0]]["Customer_File"] = v[4].trimmed();
    }
    QFile clients(demo + QStringLiteral("margincall.txt"));
    ASSERT_TRUE(clients.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(clients.readAll()).split(u'\n')) {
        const QStringList w = line.simplified().split(u' ');
        if (w.size() > 5 && w[0] == QLatin1String("client"))
            names[w[1]]["margincall.txt client"] = QStringList(w.mid(5)).join(u' ');
    }
    for (const auto& row : fixtureRows("query", QStringLiteral("LoadUserAccounts"), "orders.txt", true))
        if (!row.value("203").isEmpty())
            names[row.value("10")]["orders.txt LoadUserAccounts 203"] = row.value("203").trimmed();
    ASSERT_EQ(names[QStringLiteral("A2")].size(), 3u) << "A2 in every source";
    for (const auto& [account, sources] : names)
        for (const auto& [source, name] : sources)
            EXPECT_EQ(name, sources.begin()->second)
                << account.toStdString() << " in " << source << " against " << sources.begin()->first;
}

// ---------------------------------------------------------------------------------------------
// Every account of the mode: a seeded random day of fills over all the accounts the mode's user
// may trade, each figure worked out by hand from the demo's start-of-day files, the fills the
// order server reports, the fee table, the contract sizes and the rates, and read from every
// view that shows it as the view draws it, the view switched from account to account.

// The account lines of a kind ("image", "item") of a demo server's file, each an account's own
// (ACCT_<account>, not a currency's), as attribute id to value.
QList<QHash<QString, QString>> accountLines(const char* file, const char* kind) {
    QList<QHash<QString, QString>> lines;
    QFile f(QStringLiteral(KX2_REPO_DIR "/demo/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QStringList w = line.simplified().split(u' ');
        if (w.size() < 3 || w[0] != QLatin1String(kind) || !w[1].startsWith(QLatin1String("ACCT_")))
            continue;
        QHash<QString, QString> a;
        const QStringList v = QStringList(w.mid(2)).join(u' ').split(u'|');
        for (int i = 0; i + 1 < v.size(); i += 2)
            a.insert(v[i], v[i + 1]);
        if (w[1] == QStringLiteral("ACCT_") + a.value("10"))
            lines << a;
    }
    return lines;
}

// The demo's start of day of every account with money, by currency in its own money: the
// account data server's images (totals in Hong Kong dollars) or a user's account row, split by
// currency where the desk's currency rows or the order server's balance rows hold the account.
std::map<QString, Start> demoStarts(const testpeer::OrderServerSimulator* served) {
    std::map<QString, std::pair<double, double>> totals;
    for (const auto& a : accountLines("acctdds.txt", "image"))
        if (a.contains("400"))
            totals[a.value("10")] = {a.value("400").toDouble(), a.value("401").toDouble()};
    for (const auto& row : fixtureRows("query", QStringLiteral("LoadUserAccounts"), "orders.txt", true))
        if (row.contains("213"))
            totals.try_emplace(row.value("10"), row.value("213").toDouble(), row.value("212").toDouble());
    // The accounts the order server makes as the day begins (P01 ...) are served like those of
    // the file: their account rows give their start, as the executive asks for it (and the
    // desk's customer rows hold the same).
    for (const auto& row : served ? served->queryRows(QStringLiteral("LoadUserAccounts"))
                                  : QList<testpeer::OrderServerSimulator::Record>())
        if (row.contains(213))
            totals.try_emplace(row.value(10), row.value(213).toDouble(), row.value(212).toDouble());
    // The day's opening rate of each currency: the first of the order server's rate lines.
    std::map<QString, double> opening{{QStringLiteral("HKD"), 1}};
    QFile orders(QStringLiteral(KX2_REPO_DIR "/demo/orders.txt"));
    if (orders.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(orders.readAll()).split(u'\n')) {
            const QStringList w = line.simplified().split(u' ');
            if (w.size() >= 3 && w[0] == QLatin1String("rate"))
                opening.try_emplace(w[1], w[2].toDouble());
        }
    std::map<QString, std::map<QString, std::pair<double, double>>> rows;
    QFile balances(QStringLiteral(KX2_REPO_DIR "/demo/zubdata/zub_CurrencyBalance.txt"));
    if (balances.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(balances.readAll()).split(u'\n')) {
            const QStringList v = line.trimmed().split(u'|');
            if (v.size() == 6 && v[0] != QLatin1String("Account") && !v[0].startsWith(u'#'))
                rows[v[0]][v[1]] = {v[2].toDouble(), v[4].toDouble()};
        }
    for (const auto& row : fixtureRows("query", QStringLiteral("LoadCurrencyBal")))
        rows[row.value("10")][row.value("23")] = {row.value("186").toDouble(), row.value("185").toDouble()};
    // An account known by its balance rows alone (the internet client's own) starts from them.
    for (const auto& [account, money] : rows)
        if (!totals.count(account) && money.count(QStringLiteral("HKD")))
            totals[account] = money.at(QStringLiteral("HKD"));
    // The order server's start-of-day items (its account lines of the demo's orders): the
    // margin the start's futures hold and the surplus or call.
    std::map<QString, std::array<double, 3>> items;
    for (const auto& a : accountLines("orders.txt", "item"))
        items[a.value("10")] = {a.value("604").toDouble(), a.value("606").toDouble(), a.value("996").toDouble()};
    std::map<QString, Start> starts;
    for (const auto& [account, total] : totals) {
        if (std::fabs(total.first) < 0.005 && std::fabs(total.second) < 0.005)
            continue;  // a dormant account
        const auto found = rows.find(account);
        std::map<QString, std::pair<double, double>> money =
            found != rows.end() ? found->second : std::map<QString, std::pair<double, double>>{{QStringLiteral("HKD"), total}};
        money.try_emplace(QStringLiteral("HKD"), 0.0, total.second);
        Start& start = starts[account];
        for (const auto& [currency, m] : money)
            start.currencies[currency] = {m.first, m.second, opening.count(currency) ? opening.at(currency) : 0.0};
        if (const auto item = items.find(account); item != items.end())
            std::tie(start.margin, start.maintenance, start.call) =
                std::tuple(item->second[0], item->second[1], item->second[2]);
    }
    return starts;
}

// What the server's trades of the day (the demo's own among them) hold of each account's
// symbols, on top of the start-of-day holdings: the position views' quantity and the trade
// summary's sides.
struct Traded {
    double buyQty = 0, sellQty = 0, buyAmount = 0, sellAmount = 0;
    // The part of them whose orders the session holds: the views that sum trades by their
    // orders (Trade Summary Advance, Account Order Statistic) count only those.
    double orderBuyQty = 0, orderSellQty = 0, orderBuyAmount = 0, orderSellAmount = 0;
};

// A check of the every-account day: the view, the figure and the account, what the view draws
// and what the ledger gives, the difference allowed.
using DayCheck = std::function<void(const QString& view, const QString& figure, const QString& account,
                                    const std::function<double()>& drawn, const std::function<double()>& expected,
                                    double allowed)>;

// The views of the day's P&L, opened once and switched from account to account: the P & L
// view, the P & L Monitor's account detail and summary where the menu offers it, 3 in 1's
// account information where the program offers it, and one Position Detail of each symbol
// of the day.
struct EveryAccountDayViews {
    TKx2PLCostFrm* pl = nullptr;
    TKX2PLMonitorView* monitor = nullptr;
    std::shared_ptr<TKx2PackAccountInfoView> pack;
    TKx2AccountInfoFrm* packInfo = nullptr;
    std::map<QString, std::shared_ptr<TKx2PositionSummaryDetailFrm>> details;
    TKX2CashSummaryFrm* cashSummary = nullptr;
    TTradeSummaryAdvanceFrm* advance = nullptr;
    TKx2AccountOrderSummaryFrm* orderStatistic = nullptr;
    TKx2CreditFrame* credit = nullptr;
    TKx2LMEPositionFrm* lme = nullptr;
};

EveryAccountDayViews openDayViews(TFormMain* form, const QStringList& symbols) {
    using Day = kx2day::TradingDayTest;
    EveryAccountDayViews v;
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("P&L Cost"), QString());
    v.pl = Day::shown<TKx2PLCostFrm>(form);
    EXPECT_NE(v.pl, nullptr) << "no P & L view opened";
    // (Its menu caption doubles the "&" the menu shows.)
    if (QAction* item = Day::menuItem(form, "MenuAccount", QStringLiteral("P  L Monitor"))) {
        item->trigger();
        v.monitor = Day::shown<TKX2PLMonitorView>(form);
        EXPECT_NE(v.monitor, nullptr) << "no P & L Monitor opened";
    }
    if (TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QStringLiteral("Pack Account Info"))) {
        v.pack.reset(TKx2PackAccountInfoView::CreateView());
        v.pack->resize(1000, 700);
        v.pack->show();
        v.packInfo = v.pack->findChild<TKx2AccountInfoFrm*>();
        EXPECT_NE(v.packInfo, nullptr) << "3 in 1 hosts no account information";
    }
    // Cash Summary, where the user may open it: every account's cash at once.
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Cash Summary"), QString());
    v.cashSummary = Day::shown<TKX2CashSummaryFrm>(form, 2000);
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Trade Summary Advance"), QString());
    v.advance = Day::shown<TTradeSummaryAdvanceFrm>(form, 2000);
    // Account Order Statistic, where the mode offers it (not to the internet client): its model
    // outlives the sessions the program ran before, and shows this session's orders only.
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("AccountOrderSummary"), QString());
    v.orderStatistic = Day::shown<TKx2AccountOrderSummaryFrm>(form, 2000);
    EXPECT_EQ(v.orderStatistic == nullptr, TKx2ApplicationProfile::GetInstance().Mode == 1)
        << "Account Order Statistic is offered where the mode has it";
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Credit View"), QString());
    v.credit = Day::shown<TKx2CreditFrame>(form, 2000);
    // LME Position, where the mode offers it, on the copper product, one account at a time.
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("LMEPosition"), QString());
    v.lme = Day::shown<TKx2LMEPositionFrm>(form, 2000);
    if (v.lme) {
        EXPECT_TRUE(kx2test::waitUntil([&] { return v.lme->cmbProduct->count() > 0; }, 5000)) << "no LME products";
        v.lme->SelectProduct(QStringLiteral("CA"));
        if (v.lme->chkAllAcct->isChecked())
            v.lme->chkAllAcct->click();
    }
    for (const QString& symbol : symbols) {
        std::shared_ptr<TKx2PositionSummaryDetailFrm> detail(
            static_cast<TKx2PositionSummaryDetailFrm*>(TKx2PositionSummaryDetailFrm().Clone()));
        detail->SetupParam({QStringLiteral("Symbol=") + symbol});
        v.details[symbol] = detail;
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// More views of the every-account day: the P & L Monitor's Position Summary tab and its Account
// Detail's market value and position P&L, the margin simulation's account view, the click and
// trade ladder's own figures and the desk's customer trade register, each read over every
// account against the ledger.

// The market's price of a symbol as the price feed last told it: its last, else its previous
// close, else the middle of its bid and ask (the price feed's figures, not the program's).
double marketPrice(const QString& symbol) {
    const TPriceClass* item = TPriceClass::GetPrice(symbol);
    if (!item)
        return qQNaN();
    if (item->Last > 1e-8)
        return item->Last;
    if (item->PrevClose > 1e-8)
        return item->PrevClose;
    return item->Bid > 1e-8 && item->Ask > 1e-8 ? (item->Bid + item->Ask) / 2 : 0;
}

// The account's net asset value by hand: its cash, every holding at the market's price (the
// price feed's last, else its close) x the quantity (an option's x its contract size too), and
// what each open future has not booked yet, (price - the open contracts' average) x the open
// contracts x the contract size; each in its currency at the rate now. A closing fill's P&L is in
// the cash already.
// The shares the morning transferred in at no price (a filled order of source "S" and price 0,
// not a money order: A1's 500 00700, A2's 300): held from then on, though no cash moved and no
// charge was paid, so they count in what the account is worth and in nothing the fills move.
std::map<std::pair<QString, QString>, double> transfersIn() {
    std::map<std::pair<QString, QString>, double> in;
    for (const auto& o : fixtureRows("order", QString()))
        if (o.value("3").toDouble() == 0 && o.value("5") == QLatin1String("3") &&
            o.value("400") == QLatin1String("S") && !o.contains("490"))
            in[{o.value("10"), o.value("0")}] +=
                (o.value("11") == QLatin1String("1") ? -1 : 1) * o.value("34").toDouble();
    return in;
}

double handNetAssetValue(const QString& account, double cash, const StartOfDay& bod,
                         const Ledger& ledger,
                         const std::function<testpeer::DayInstrument(const QString&)>& dataOf) {
    static const std::map<std::pair<QString, QString>, double> transfers = transfersIn();
    std::set<QString> symbols;
    for (const auto& [key, held] : bod)
        if (key.first == account)
            symbols.insert(key.second);
    for (const auto& [key, qty] : transfers)
        if (key.first == account)
            symbols.insert(key.second);
    for (const auto& [symbol, h] : ledger.holdings)
        symbols.insert(symbol);
    double nav = cash;
    for (const QString& symbol : symbols) {
        const testpeer::DayInstrument i = dataOf(symbol);
        const auto start = bod.find({account, symbol});
        const auto h = ledger.holdings.find(symbol);
        const bool started = start != bod.end(), traded = h != ledger.holdings.end();
        const double price = marketPrice(symbol);
        double value = 0;
        if (i.type == 2) {
            // The ledger opens a future held from the start with its start row.
            const double open = traded ? h->second.openQty : started ? start->second.first : 0;
            const double average = traded ? h->second.openAvg : started ? start->second.second : 0;
            value = (price - average) * open * i.size;
        } else {
            const auto in = transfers.find({account, symbol});
            double qty = (started ? start->second.first : 0) + (traded ? h->second.qty : 0) +
                         (in != transfers.end() ? in->second : 0);
            // The account's cash took a fill the session does not book; its portfolio, and so
            // the holding the NAV values, did not.
            for (const auto& [user, moves] : ledger.movedBy)
                if (const auto moved = moves.find(symbol); moved != moves.end() && !sessionBooks(user, account))
                    qty -= moved->second;
            value = price * qty * (i.type == 3 ? i.size : 1);
        }
        nav += value * rateNow(i.currency);
    }
    return nav;
}

// The account figures an Account Info frame draws in its summary (3 in 1's, the margin
// simulation's): the group's cash, the day's realised P&L (every closing fill at the day's open
// average, those before the login too) and the NAV (the cash, the holdings at their price and
// the open futures' P&L, handNetAssetValue); with `margins`, also the group's trading limit, the
// start of day, the futures' initial and maintenance margin (the start item's and what the fills
// moved) and the surplus or call the start item gives (the day calls nobody). With `shownOnly` the
// rows the mode's settings leave out of the view are passed over (the account overview's), NAV
// apart.
template <class Frame>
int checkAccountSummary(const QString& view, Frame* info, const DayCheck& check,
                        const QString& account, const Start& start, const Ledger& ledger,
                        const StartOfDay& bod,
                        const std::function<testpeer::DayInstrument(const QString&)>& dataOf,
                        bool margins = false, bool shownOnly = false) {
    const auto dayPL = [&] { return dayRealised(start, ledger); };
    const auto now = [&] { return totalsNow(start, ledger); };
    std::vector<std::pair<const char*, std::function<double()>>> rows = {
        {"ZUB_CASH_BALANCE", [&] { return now().cash; }},
        {"ZUB_PL", dayPL},
        {"ZUB_NETAV", [&] { return handNetAssetValue(account, now().cash, bod, ledger, dataOf); }}};
    if (margins)
        rows.insert(rows.end(), {{"ZUB_TRADE_LIMIT", [&] { return now().limit; }},
                                 {"ZUB_BOD_TRADE_LIMIT", [&] { return start.groupLimit(); }},
                                 {"ZUB_BOD_CASH_BALANCE", [&] { return start.groupCash(); }},
                                 {"ZUB_REQUIREDMARGIN", [&] { return now().margin; }},
                                 {"ZUB_MNTMARGIN", [&] { return now().maintenance; }},
                                 {"ZUB_MARGINCALL", [&] { return start.call; }}});
    const double cents = 0.01 + 0.005 * (ledger.settled.size() + 2);
    int compared = 0;
    for (const auto& [token, expected] : rows) {
        if (shownOnly && info->SummaryRowOf(QLatin1String(token)) < 0 && qstrcmp(token, "ZUB_NETAV") != 0)
            continue;
        ++compared;
        check(
            view, QLatin1String(token), account,
            [&, token = token] {
                // NAV moves with the market: read as the view's next redraw shows it.
                if (qstrcmp(token, "ZUB_NETAV") == 0)
                    info->FollowMarket();
                const int r = info->SummaryRowOf(QLatin1String(token));
                return r < 0 ? qQNaN() : drawnNumber(info->FMyGridView->Cells(1, r));
            },
            expected, cents);
    }
    return compared;
}

// The P & L Monitor's Position Summary tab, read once over every account: each symbol's
// quantity is the sum of every account's holding (long less short), the ledger's accounts at
// the ledger's (start + bought - sold), the accounts the demo starts without money at their
// rows of the Position Detail tab, read at the same moment.
void checkPositionSummaryTab(TKX2PLMonitorView* monitor, const DayCheck& check, const QStringList& accounts,
                             const QStringList& symbols, std::map<QString, std::map<QString, Traded>>& traded,
                             const StartOfDay& bod) {
    if (!monitor)
        return;
    const auto quantityOf = [monitor](int set, const QString& key, const char* caption) {
        const QList<Row> rows = rowsBySymbol(monitor->Grid(set)).value(key);
        return rows.size() == 1 ? drawnNumber(rows.first().value(QLatin1String(caption))) : qQNaN();
    };
    for (const QString& symbol : symbols) {
        double ledgers = 0;
        bool held = false;
        for (const QString& account : accounts) {
            const auto start = bod.find({account, symbol});
            const auto day = traded[account].find(symbol);
            held = held || start != bod.end() || day != traded[account].end();
            ledgers += (start == bod.end() ? 0 : start->second.first) +
                       (day == traded[account].end() ? 0 : day->second.buyQty - day->second.sellQty);
        }
        if (!held)
            continue;
        // The other accounts' holdings of the symbol, as the Position Detail tab draws them.
        const auto others = [=] {
            monitor->PageCtrlSummary->setCurrentIndex(TPLMonitorData::PositionDetail);
            double sum = 0;
            for (const auto& [key, rows] : rowsBySymbol(monitor->Grid(TPLMonitorData::PositionDetail)).asKeyValueRange())
                if (key.section(u'#', 1) == symbol && !accounts.contains(key.section(u'#', 0, 0)))
                    for (const Row& row : rows)
                        sum += drawnNumber(row.value(QStringLiteral("Qty")));
            return sum;
        };
        double expected = 0;
        check(QStringLiteral("P & L Monitor"), QStringLiteral("Position Summary Qty ") + symbol, QStringLiteral("*"),
              [&, symbol] {
                  expected = ledgers + others();
                  monitor->PageCtrlSummary->setCurrentIndex(TPLMonitorData::PositionSummary);
                  const double drawn = quantityOf(TPLMonitorData::PositionSummary, symbol, "Qty");
                  // A symbol every account came back to nothing of leaves the tab while zeros are hidden.
                  return qIsNaN(drawn) && std::fabs(expected) < 1e-9 ? 0.0 : drawn;
              },
              [&] { return expected; }, 0);
    }
}

// The P & L Monitor's Account Detail, each symbol of the account: its market value (a share at
// the drawn Mkt Price x the holding, an option x its contract size too, a future none) and its
// position P&L, what the start-of-day holding made on its start-of-day cost, (Mkt Price - the
// start's average) x the start x the contract size, in the base currency at the rate.
void checkMonitorDetailValues(TKX2PLMonitorView* monitor, const DayCheck& check, const QString& account,
                              const std::map<QString, Traded>& traded, const StartOfDay& bod,
                              const std::function<testpeer::DayInstrument(const QString&)>& dataOf) {
    if (!monitor)
        return;
    for (const auto& [symbol, s] : traded) {
        const testpeer::DayInstrument i = dataOf(symbol);
        const auto start = bod.find({account, symbol});
        const double startQty = start == bod.end() ? 0 : start->second.first;
        const double startAvg = start == bod.end() ? 0 : start->second.second;
        const double holding = startQty + s.buyQty - s.sellQty;
        const auto cell = [monitor, symbol = symbol](const char* caption) {
            const QList<Row> rows = rowsBySymbol(monitor->Grid(TPLMonitorData::AccountDetail)).value(symbol);
            return rows.size() == 1 ? drawnNumber(rows.first().value(QLatin1String(caption))) : qQNaN();
        };
        const auto mktPrice = [cell] { return cell("Mkt Price"); };
        const double unit = i.type == 2 ? 0 : i.type == 3 ? i.size : 1;
        check(QStringLiteral("P & L Monitor"), QStringLiteral("Mkt Value ") + symbol, account,
              [cell] { return cell("Mkt Value"); },
              [=] { return mktPrice() * holding * unit * rateNow(i.currency); }, 0.01);
        check(QStringLiteral("P & L Monitor"), QStringLiteral("Position PL ") + symbol, account,
              [cell] { return cell("Position PL"); },
              [=] { return (mktPrice() - startAvg) * startQty * i.size * rateNow(i.currency); }, 0.01);
    }
}

// A money figure of the click and trade ladder as drawn: whole units, thousands ("K") above
// 999,999 and millions ("M") above 999,999,999; the difference its rounding allows.
std::pair<double, double> ladderMoney(const QString& text) {
    QString plain = drawnText(text);
    double unit = 1;
    if (plain.endsWith(u'K'))
        unit = 1000;
    else if (plain.endsWith(u'M'))
        unit = 1000000;
    if (unit > 1)
        plain.chop(1);
    return {drawnNumber(plain) * unit, unit / 2 + 0.01};
}

// The click and trade ladder on the account and each of its symbols (the metal exchange's
// prompt apart, which the ladder trades as its three-month symbol): the position in its header
// (the net, or long/short where the account holds the contract gross), the account's trading
// limit (the group's, as the margin monitor's account row) and the symbol's P&L (what the
// holding made on its start-of-day cost and the day's fills: the holding at the P&L's market
// price less the start's cost, less what was bought, plus what was sold, x the contract size,
// at the rate).
void checkClickAndTrade(TKx2AllInOneFrame* ladder, TKx2PLCostFrm* pl, const DayCheck& check, const QString& account,
                        const Start& start, const Ledger& ledger, const std::map<QString, Traded>& traded,
                        const StartOfDay& bod, const std::function<testpeer::DayInstrument(const QString&)>& dataOf) {
    if (!ladder)
        return;
    ladder->setCurrentAcct(account);
    rt::TStringGrid* grid = ladder->Grid->GridPriceDepth;
    const auto cellAt = [grid](const QPoint& at) { return grid->Cells(at.x(), at.y()); };
    const double cents = 0.01 + 0.005 * (ledger.settled.size() + 2);
    for (const auto& [symbol, s] : traded) {
        if (symbol == QLatin1String(kLmePrompt))
            continue;
        // The symbol typed into the ladder's ticket, as a user picks it.
        kx2test::typeKeys(ladder->Ticket->eBSymbol->lineEdit(), symbol);
        QTest::keyClick(ladder->Ticket->eBSymbol->lineEdit(), Qt::Key_Return);
        const testpeer::DayInstrument i = dataOf(symbol);
        const auto held = bod.find({account, symbol});
        const double startQty = held == bod.end() ? 0 : held->second.first;
        const double startCost = held == bod.end() ? 0 : held->second.first * held->second.second;
        const double holding = startQty + s.buyQty - s.sellQty;
        check(QStringLiteral("Click And Trade"), QStringLiteral("Position ") + symbol, account,
              [&] {
                  if (ladder->OrderSymbol() != symbol)
                      return qQNaN();
                  const QString text = drawnText(cellAt(ladder->Grid->PositionCell()));
                  if (text.isEmpty())
                      return 0.0;
                  const QStringList legs = text.split(u'/');
                  return legs.size() == 2 ? drawnNumber(legs[0]) - drawnNumber(legs[1]) : drawnNumber(text);
              },
              [holding] { return holding; }, 0.5);
        // The P&L's market price, as the P & L view draws it on the account.
        const auto mkt = [pl, symbol = symbol] {
            const QList<Row> rows = pl ? rowsBySymbol(pl->PLCostGrid).value(symbol) : QList<Row>();
            return rows.size() == 1 ? drawnNumber(rows.first().value(QStringLiteral("Mkt"))) : qQNaN();
        };
        const auto expectedPL = [=, &s] {
            return (mkt() * holding - startCost - s.buyAmount + s.sellAmount) * i.size * rateNow(i.currency);
        };
        check(QStringLiteral("Click And Trade"), QStringLiteral("P&L ") + symbol, account,
              [&] {
                  // The ladder works the P&L as the account or the holding changes, not on
                  // every price: choosing the account again shows it at the price now.
                  ladder->setCurrentAcct(account);
                  const auto [drawn, allowed] = ladderMoney(cellAt(ladder->Grid->ProfitCell()));
                  // Within the ladder's rounding the drawn figure stands for the ledger's.
                  const double e = expectedPL();
                  return std::fabs(drawn - e) <= allowed ? e : drawn;
              },
              expectedPL, 0.01);
    }
    check(QStringLiteral("Click And Trade"), QStringLiteral("Trading Limit"), account,
          [&] {
              const auto [drawn, allowed] = ladderMoney(cellAt(ladder->Grid->TradingLimitCell()));
              const double e = totalsNow(start, ledger).limit;
              return std::fabs(drawn - e) <= allowed + cents ? e : drawn;
          },
          [&] { return totalsNow(start, ledger).limit; }, cents);
}

// The user's own working quantity a ladder cell shows ahead of the level's: "unqueued+" and
// "queued/" before the market's quantity (0 where it shows none), and what the short forms'
// rounding allows ("14.5K", "15K").
std::pair<double, double> ladderOwn(const QString& cell) {
    QString text = drawnText(cell);
    std::pair<double, double> own{0, 0};
    const auto add = [&own](const QString& part) {
        const QString plain = part.trimmed();
        const auto [value, allowed] = ladderMoney(plain);
        const bool tenths = plain.contains(u'.');
        own.first += value;
        own.second += allowed < 0.5 ? 0 : tenths ? allowed / 10 : allowed;
    };
    if (const int plus = text.indexOf(u'+'); plus >= 0) {
        add(text.left(plus));
        text = text.mid(plus + 1);
    }
    if (const int slash = text.indexOf(u'/'); slash >= 0)
        add(text.left(slash));
    return own;
}

// The click and trade ladder's own-order lanes: working orders away from the market, which no
// round of the day reaches, of the first two accounts in one stock (two buys at one price and a
// sale at another for the first, a buy of the second at the first one's price). Each account's
// ladder shows, at each price, what the account's working orders of that side still offer there
// (the server's orders of the users the session follows: quantity less what filled), the other
// account's apart.
void checkLadderOwnOrders(TKx2AllInOneFrame* ladder, const DayCheck& check, testpeer::OrderServerSimulator& orders,
                          const QStringList& accounts, const testpeer::DayInstrument& stock,
                          const std::function<QString(const QString&)>& accountOf,
                          const std::function<bool(const QString&)>& followed) {
    if (!ladder || accounts.isEmpty())
        return;
    const TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    const QString user = list ? list->Users().value(0) : QString();
    ASSERT_FALSE(user.isEmpty()) << "the session follows no user's orders";
    const QStringList owners = accounts.mid(0, 2);
    // Room for the levels round the market, whichever way the ladder runs.
    ladder->resize(4800, 1000);
    // The ladder's ticket takes the account the user selected, as the day's loop selects it.
    const auto showOn = [&](const QString& account) {
        TGlobalSelection::GetInstance().setValue(10, account);
        ladder->setCurrentAcct(account);
        kx2test::typeKeys(ladder->Ticket->eBSymbol->lineEdit(), stock.symbol);
        QTest::keyClick(ladder->Ticket->eBSymbol->lineEdit(), Qt::Key_Return);
    };
    showOn(owners.first());
    // Three tick levels below the best bid and above the best ask, as the ladder has them.
    TLadderDepthModel* model = ladder->Model();
    ASSERT_TRUE(kx2test::waitUntil(
        [&] { return ladder->OrderSymbol() == stock.symbol && model->BestBid > 0 && model->BestAsk > 0; }, 10000))
        << "the ladder shows no market of " << stock.symbol.toStdString();
    // Away from the ladder's market and from the order server's quote (its last round's: the
    // stock's price and a tick below), which its market rounds match against.
    const double low = std::min(model->BestBid, stock.price - stock.tick);
    const double high = std::max(model->BestAsk, stock.price);
    int lowAt = -1, highAt = -1;
    for (int i = 0; i < model->Count(); ++i) {
        if (lowAt < 0 && model->Level(i)->Price > low - 1e-6)
            lowAt = i;
        if (model->Level(i)->Price < high + 1e-6)
            highAt = i;
    }
    const TPriceObject* below = lowAt >= 3 ? model->Level(lowAt - 3) : nullptr;
    const TPriceObject* above = highAt >= 0 ? model->Level(highAt + 3) : nullptr;
    ASSERT_TRUE(below && above) << "no tick levels round the market";
    const double buyAt = below->Price, sellAt = above->Price;
    const struct {
        QString account;
        bool buy;
        double qty, price;
    } resting[] = {{owners.first(), true, 300, buyAt},
                   {owners.first(), true, 200, buyAt},
                   {owners.first(), false, 400, sellAt},
                   {owners.last(), true, 100, buyAt}};
    int no = 0;
    for (const auto& r : resting)
        orders.enterOrder({{6, QStringLiteral("LW%1").arg(++no)},
                           {0, stock.symbol},
                           {10, r.account},
                           {11, r.buy ? QStringLiteral("0") : QStringLiteral("1")},
                           {5, QStringLiteral("1")},
                           {4, QString::number(r.qty)},
                           {3, QString::number(r.price, 'f', 4)},
                           {13, user},
                           {20, stock.market},
                           {23, stock.currency},
                           {34, QStringLiteral("0")}});
    rt::TStringGrid* grid = ladder->Grid->GridPriceDepth;
    for (const QString& account : owners) {
        showOn(account);
        for (const double price : {buyAt, sellAt})
            for (const bool buy : {true, false}) {
                const auto expected = [&, account, price, buy] {
                    double open = 0;
                    for (const auto& o : orders.orders())
                        if (accountOf(o.value(10)) == account && o.value(0) == stock.symbol &&
                            (o.value(11) == QLatin1String("1")) != buy &&
                            (o.value(5) == QLatin1String("1") || o.value(5) == QLatin1String("2")) &&
                            std::fabs(o.value(3).toDouble() - price) < 1e-6 && followed(o.value(13)) &&
                            // A voided order and a work order's child offer nothing of their own.
                            !(o.value(489).toInt() & 0x100) && !(o.value(489).toUInt() & 0x20000000u))
                            open += o.value(4).toDouble() - o.value(34).toDouble();
                    return open;
                };
                check(QStringLiteral("Click And Trade"),
                      QStringLiteral("Own %1 at %2 %3").arg(buy ? QLatin1String("Buy") : QLatin1String("Sell")).arg(price).arg(stock.symbol), account,
                      [&, price, buy] {
                          if (ladder->OrderSymbol() != stock.symbol)
                              return qQNaN();
                          for (int slot = 0; slot < ladder->Grid->VisibleCount(); ++slot) {
                              const QPoint at = ladder->Grid->PriceCell(slot);
                              // The price, and a mark after it where the level is the day's
                              // high, low or previous close ("61.2 P").
                              const QString shown = drawnText(grid->Cells(at.x(), at.y())).section(u' ', 0, 0);
                              if (!shown.isEmpty() && std::fabs(drawnNumber(shown) - price) < 1e-6) {
                                  const QPoint lane = buy ? ladder->Grid->BuyCell(slot) : ladder->Grid->SellCell(slot);
                                  // Within the short form's rounding the drawn figure stands for the ledger's.
                                  const auto [drawn, allowed] = ladderOwn(grid->Cells(lane.x(), lane.y()));
                                  const double e = expected();
                                  return std::fabs(drawn - e) <= allowed + 1e-9 ? e : drawn;
                              }
                          }
                          return qQNaN();
                      },
                      expected, 0);
            }
    }
    ladder->resize(800, 300);
}

// Margin Call Info, where the mode offers it: the risk desk calls two accounts of the day; every
// account under a call (the start item's, or the risk desk's) has one row with its call.
void checkMarginCalls(TFormMain* form, const DayCheck& check, testpeer::MarginActions& risk,
                      const QStringList& accounts, const std::map<QString, Start>& starts) {
    std::map<QString, double> calls;
    for (const QString& account : accounts)
        calls[account] = starts.at(account).call;
    const std::pair<double, const char*> riskDesk[] = {{-6000, "-6000.00"}, {-12345.67, "-12345.67"}};
    int called = 0;
    for (const QString& account : accounts) {
        if (called == int(std::size(riskDesk)))
            break;
        if (calls[account] < 0)
            continue;
        risk.setMarginCall(QStringLiteral("DEMO"), account, QLatin1String(riskDesk[called].second), QString());
        calls[account] = riskDesk[called++].first;
    }
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("MarginCallInfo"), QString());
    auto* view = kx2day::TradingDayTest::shown<TKx2MarginCallInfoFrm>(form, 2000);
    if (!view)
        return;
    const auto rowsOf = [view](const QString& account) {
        QList<Row> rows;
        rt::TStringGrid* grid = view->MarginCallDetail;
        for (int r = 1; r < grid->RowCount(); ++r) {
            Row row;
            for (int c = 0; c < grid->ColCount(); ++c)
                row.insert(drawnText(grid->Cells(c, 0)), drawnText(grid->Cells(c, r)));
            if (row.value(QStringLiteral("Account No")) == account)
                rows << row;
        }
        return rows;
    };
    int read = 0;
    for (const auto& [account, call] : calls) {
        if (call >= 0)
            continue;
        ++read;
        check(QStringLiteral("Margin Call Info"), QStringLiteral("Margin Call"), account,
              [&, account = account] {
                  const QList<Row> rows = rowsOf(account);
                  return rows.size() == 1 ? drawnNumber(rows.first().value(QStringLiteral("Margin Call"))) : qQNaN();
              },
              [call = call] { return call; }, 0.005);
    }
    std::cout << "[ ledger day ] Margin Call Info: " << read << " accounts under a call" << std::endl;
}

// The desk's customer trade register of the day (every exchange, the desk user's own trades),
// written as the user writes it into a folder, against the server's trades of the same user:
// each account's rows of each symbol and side (quantity, average price, value: price x quantity
// x contract size, in the instrument's own money under its currency), and the overall totals of
// every account in the base currency, each trade's value at its currency's rate.
void checkTradeRegister(const DayCheck& check, const QStringList& accounts,
                        const QList<testpeer::OrderServerSimulator::Record>& trades,
                        const std::function<QString(const QString&)>& accountOf,
                        const std::function<testpeer::DayInstrument(const QString&)>& dataOf) {
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QStringLiteral("Customer Trade Register Frame"));
    if (!function || !function->GetFunctionFrame() || !function->GetFunctionFrame()->GetIsVisible())
        return;
    const TUserProfile* profile = TUserProfile::GetInstance();
    const QString user = profile ? profile->UserID : QString();
    kx2test::TempDir folder;
    const rt::FolderDialogHook previous = rt::setFolderDialogHook([&](const rt::FolderDialogRequest&) { return folder.path(); });
    std::unique_ptr<TCustomerTradeRegister> view(
        static_cast<TCustomerTradeRegister*>(function->GetFunctionFrame()->Clone()));
    view->cbExchange->setCurrentIndex(0);
    if (view->cbMember->isChecked())
        view->cbMember->click();
    // Without the wait for symbol names the file is written at once; with it, once they came.
    view->btnGetReportClick();
    const bool written = kx2test::waitUntil([&] { return !view->LastFile().isEmpty(); }, 10000);
    rt::setFolderDialogHook(previous);
    ASSERT_TRUE(written) << "no customer trade register written";
    QFile file(view->LastFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"));
    // What the register and the server hold, by "account symbol side": quantity, amount (price
    // x quantity) and value (x contract size), and the currency.
    struct Side {
        double qty = 0, amount = 0, value = 0;
        QStringList currencies;
    };
    std::map<QString, Side> drawn, expected;
    double overallB = 0, overallS = 0;
    QString drawnOverallB, drawnOverallS;
    const auto cellText = [](const QString& cell) {
        QString t = cell;
        if (t.startsWith(u'"'))
            t.remove(0, 1);
        if (t.endsWith(u'"'))
            t.chop(1);
        return t.startsWith(u'\t') ? t.mid(1) : t;
    };
    for (const QString& line : lines) {
        const QStringList cells = line.split(QStringLiteral("\",\""));
        if (cells.size() == 2 && cellText(cells[0]).startsWith(QLatin1String("Overall Total B")))
            drawnOverallB = cellText(cells[1]);
        if (cells.size() == 2 && cellText(cells[0]).startsWith(QLatin1String("Overall Total S")))
            drawnOverallS = cellText(cells[1]);
        if (cells.size() != 20)
            continue;
        Side& d = drawn[cellText(cells[1]) + u' ' + cellText(cells[3]) + u' ' + cellText(cells[6])];
        d.qty += cellText(cells[8]).toDouble();
        d.amount += cellText(cells[7]).toDouble() * cellText(cells[8]).toDouble();
        d.value += cellText(cells[9]).toDouble();
        if (!d.currencies.contains(cellText(cells[0])))
            d.currencies << cellText(cells[0]);
    }
    const auto add = [&](const QString& account, const QString& symbol, bool sell, double qty, double price) {
        const testpeer::DayInstrument i = dataOf(symbol);
        (sell ? overallS : overallB) += qty * price * i.size * rateNow(i.currency);
        Side& e = expected[account + u' ' + symbol + (sell ? QStringLiteral(" S") : QStringLiteral(" B"))];
        e.qty += qty;
        e.amount += qty * price;
        e.value += qty * price * i.size;
        if (!e.currencies.contains(i.currency))
            e.currencies << i.currency;
    };
    // A trade reported again stands as its last image; a cancelled one is no trade.
    QMap<QString, testpeer::OrderServerSimulator::Record> last;
    for (const auto& t : trades)
        last.insert(t.value(8), t);
    for (const auto& t : last)
        if (t.value(5) == QLatin1String("3") && t.value(13).compare(user, Qt::CaseInsensitive) == 0 &&
            t.value(20) != QLatin1String("MANU"))
            add(accountOf(t.value(10)), t.value(0), t.value(11) == QLatin1String("1"), t.value(4).toDouble(),
                t.value(3).toDouble());
    // The block desk's trades of the morning, which the desk's database holds beside the order
    // server's: "trade no order symbol side qty price ..." lines of the block account (and its
    // user) of the "account" line above them.
    QFile block(QStringLiteral(KX2_REPO_DIR "/demo/pta/block_trades.txt"));
    if (block.open(QIODevice::ReadOnly)) {
        QString blockAccount, blockUser;
        for (const QString& line : QString::fromUtf8(block.readAll()).split(u'\n')) {
            const QStringList w = line.simplified().split(u' ');
            if (w.size() >= 3 && w[0] == QLatin1String("account")) {
                blockAccount = w[1];
                blockUser = w[2];
            } else if (w.size() >= 7 && w[0] == QLatin1String("trade") &&
                       blockUser.compare(user, Qt::CaseInsensitive) == 0) {
                add(blockAccount, w[3], w[4] == QLatin1String("1"), w[5].toDouble(), w[6].toDouble());
            }
        }
    }
    for (const auto& [key, e] : expected) {
        const QString account = key.section(u' ', 0, 0);
        if (!accounts.contains(account))
            continue;
        const QString what = key.section(u' ', 1);
        const auto found = drawn.find(key);
        const Side d = found == drawn.end() ? Side{qQNaN(), qQNaN(), qQNaN(), {}} : found->second;
        check(QStringLiteral("Customer Trade Register"), QStringLiteral("Exe Qty ") + what, account,
              [d] { return d.qty; }, [e = e] { return e.qty; }, 0);
        check(QStringLiteral("Customer Trade Register"), QStringLiteral("Exe Price ") + what, account,
              [d] { return d.amount / d.qty; }, [e = e] { return e.amount / e.qty; }, 0.0005);
        check(QStringLiteral("Customer Trade Register"), QStringLiteral("Trade Value ") + what, account,
              [d] { return d.value; }, [e = e] { return e.value; }, 0.005);
        // Each trade in its own currency's group.
        check(QStringLiteral("Customer Trade Register"), QStringLiteral("Currency ") + what + u' ' + e.currencies.join(u','),
              account, [d, e = e] { return d.currencies == e.currencies ? 0.0 : 1.0; }, [] { return 0.0; }, 0);
    }
    // A row of the register the server holds no trade of.
    for (const auto& [key, d] : drawn)
        if (!expected.count(key))
            check(QStringLiteral("Customer Trade Register"), QStringLiteral("Exe Qty ") + key.section(u' ', 1),
                  key.section(u' ', 0, 0), [d = d] { return d.qty; }, [] { return 0.0; }, 0);
    const double cents = 0.005 * (last.size() + 2);
    check(QStringLiteral("Customer Trade Register"), QStringLiteral("Overall Total B"), QStringLiteral("*"),
          [&] { return drawnNumber(drawnOverallB); }, [&] { return overallB; }, cents);
    check(QStringLiteral("Customer Trade Register"), QStringLiteral("Overall Total S"), QStringLiteral("*"),
          [&] { return drawnNumber(drawnOverallS); }, [&] { return overallS; }, cents);
}

// The P & L Monitor's other tabs, each read once over every account: the Account Summary's
// day values (every trade of the account, price x quantity x contract size at the rate) and
// the Position Detail tab's holding of each account and symbol (start + bought - sold).
void checkMonitorTabs(const EveryAccountDayViews& v, const DayCheck& check, const QStringList& accounts,
                      std::map<QString, std::map<QString, Traded>>& traded,
                      const std::map<std::pair<QString, QString>, std::pair<double, double>>& bod,
                      const std::map<QString, std::pair<std::function<double()>, std::function<double()>>>& dayValues) {
    if (!v.monitor)
        return;
    const auto cellOf = [&v](int set, const QString& key, const char* caption) {
        const QList<Row> rows = rowsBySymbol(v.monitor->Grid(set)).value(key);
        return rows.size() == 1 && rows.first().contains(QLatin1String(caption))
                   ? drawnNumber(rows.first().value(QLatin1String(caption)))
                   : qQNaN();
    };
    v.monitor->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountSummary);
    for (const QString& account : accounts) {
        const auto& [bought, sold] = dayValues.at(account);
        check(QStringLiteral("P & L Monitor"), QStringLiteral("Total B.Value"), account,
              [&] { return cellOf(TPLMonitorData::AccountSummary, account, "Total B.Value"); }, bought, 0.01);
        check(QStringLiteral("P & L Monitor"), QStringLiteral("Total S.Value"), account,
              [&] { return cellOf(TPLMonitorData::AccountSummary, account, "Total S.Value"); }, sold, 0.01);
    }
    v.monitor->PageCtrlSummary->setCurrentIndex(TPLMonitorData::PositionDetail);
    for (const QString& account : accounts)
        for (const auto& [symbol, s] : traded[account]) {
            const auto held = bod.find({account, symbol});
            const double expected = (held == bod.end() ? 0 : held->second.first) + s.buyQty - s.sellQty;
            check(QStringLiteral("P & L Monitor"), QStringLiteral("Position Detail Qty ") + symbol, account,
                  [&, key = account + u'#' + symbol] {
                      // A holding that came back to nothing leaves the tab while zeros are hidden.
                      const double drawn = cellOf(TPLMonitorData::PositionDetail, key, "Qty");
                      return qIsNaN(drawn) && std::fabs(expected) < 1e-9 ? 0.0 : drawn;
                  },
                  [expected] { return expected; }, 0);
        }
}

// The account's day in the P&L views, against the ledger: each symbol's quantities of the
// start and of the day, its amounts of each side (price x quantity x contract size, in the
// base currency at the rate) and its P&L of the day's trades at the drawn market price (what
// the day's net is worth less what it cost net of what was sold, times the contract size);
// the account's cash, day's realised P&L and NAV (cash and holdings at their price); the cash
// and trading limit of the account's top row in Cash Summary, as the Cash View's total row.
void checkDayViews(const EveryAccountDayViews& v, const DayCheck& check, const QString& account, const Start& start,
                   const Ledger& ledger, const std::map<QString, Traded>& traded,
                   const std::map<std::pair<QString, QString>, std::pair<double, double>>& bod,
                   const std::function<double(const QString&)>& sizeOf,
                   const std::function<testpeer::DayInstrument(const QString&)>& dataOf,
                   const std::function<std::pair<int, double>(const QString& symbol, bool buy)>& ordersOf) {
    const auto numberOr0 = [](const QString& text) { return text.isEmpty() ? 0.0 : drawnNumber(text); };
    // The one row of a symbol in a grid as drawn; none where it shows none or several.
    const auto rowOf = [](rt::TStringGrid* grid, const QString& symbol) {
        const QList<Row> rows = rowsBySymbol(grid).value(symbol);
        return rows.size() == 1 ? std::optional<Row>(rows.first()) : std::nullopt;
    };
    if (v.pl)
        v.pl->setCurrentAcct(account);
    if (v.advance)
        v.advance->SwitchAccount(account);
    if (v.orderStatistic)
        v.orderStatistic->LoadRows(account);
    if (v.lme) {
        v.lme->eAccount->setText(account);
        v.lme->AccountExit();
    }
    if (v.monitor) {
        v.monitor->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountDetail);
        v.monitor->FAcctEdit->setText(account);
        v.monitor->FAcctEditExit();
    }
    for (const auto& [symbol, s] : traded) {
        const auto held = bod.find({account, symbol});
        const double startQty = held == bod.end() ? 0 : held->second.first;
        const double size = sizeOf(symbol), rate = rateNow(dataOf(symbol).currency);
        const double net = s.buyQty - s.sellQty;
        // The P&L of the day's trades at the market price the row draws.
        const auto execPL = [&, size, rate, net](const Row& row, const char* priceCaption) {
            return (drawnNumber(row.value(QLatin1String(priceCaption))) * net - s.buyAmount + s.sellAmount) * size *
                   rate;
        };
        // A P&L grid's row of the symbol: each figure of a column the row shows (a page that
        // shows no such column passes it), and its Exec PL at the row's drawn market price.
        const auto checkPLGrid = [&, symbol = symbol](const QString& view, rt::TStringGrid* grid,
                                                     const std::vector<std::pair<const char*, double>>& figures,
                                                     const char* priceCaption) {
            for (const auto& [caption, expected] : figures)
                check(view, QLatin1String(caption) + u' ' + symbol, account,
                      [&, caption = caption, e = expected] {
                          const auto row = rowOf(grid, symbol);
                          if (row && !row->contains(QLatin1String(caption)))
                              return e;
                          return row ? numberOr0(row->value(QLatin1String(caption))) : qQNaN();
                      },
                      [e = expected] { return e; }, 0.0051);
            check(view, QStringLiteral("Exec PL ") + symbol, account,
                  [&] {
                      const auto row = rowOf(grid, symbol);
                      return row ? numberOr0(row->value(QStringLiteral("Exec PL"))) : qQNaN();
                  },
                  [&] {
                      const auto row = rowOf(grid, symbol);
                      return row ? execPL(*row, priceCaption) : qQNaN();
                  },
                  0.01);
        };
        // The P & L view: the columns of the mode's page.
        if (v.pl)
            checkPLGrid(QStringLiteral("P & L"), v.pl->PLCostGrid,
                        {{"Day Buy", s.buyQty},
                         {"Day Sell", s.sellQty},
                         {"Today Net", net},
                         {"BOD Pos", startQty},
                         {"Tot Pos", startQty + net}},
                        "Mkt");
        // The averages are prices: what a unit cost, the contract size apart.
        if (v.monitor)
            checkPLGrid(QStringLiteral("P & L Monitor"), v.monitor->Grid(TPLMonitorData::AccountDetail),
                        {{"Current", startQty + net},
                         {"Total B", s.buyQty},
                         {"Total S", s.sellQty},
                         {"B$", s.buyAmount * size * rate},
                         {"S$", s.sellAmount * size * rate},
                         {"Avg B$", s.buyQty > 0 ? s.buyAmount / s.buyQty : 0},
                         {"Avg S$", s.sellQty > 0 ? s.sellAmount / s.sellQty : 0}},
                        "Mkt Price");
        // Each side of the symbol: Trade Summary Advance's quantity, average price and amount in
        // money; Account Order Statistic's filled size, average price per unit (VWAP of Fills)
        // and trade value in money (price x quantity x contract size, in the base currency at
        // the rate). Both sum the trades of the orders the session holds.
        for (const bool buy : {true, false}) {
            const double qty = buy ? s.orderBuyQty : s.orderSellQty;
            if (qty <= 0)
                continue;
            const double amount = buy ? s.orderBuyAmount : s.orderSellAmount;
            const QString key = symbol + (buy ? QStringLiteral(" Buy") : QStringLiteral(" Sell"));
            const auto advanceCell = [&v, key](int column) {
                v.advance->RepaintSummary();
                TFlyNodes* root = v.advance->Nodes();
                for (int i = 0; root && i < root->GetCount(); ++i) {
                    TFlyNodes* row = root->GetNode(i);
                    if (row->NodeText(0) + u' ' + row->NodeText(1) == key)
                        return drawnNumber(row->NodeText(column));
                }
                return qQNaN();
            };
            if (v.advance) {
                check(QStringLiteral("Trade Summary Advance"), QStringLiteral("Sum Quantity ") + key, account,
                      [advanceCell] { return advanceCell(2); }, [qty] { return qty; }, 0);
                check(QStringLiteral("Trade Summary Advance"), QStringLiteral("Avg Price ") + key, account,
                      [advanceCell] { return advanceCell(3); }, [amount, qty] { return amount / qty; }, 0.0005);
                check(QStringLiteral("Trade Summary Advance"), QStringLiteral("Transaction Amount ") + key, account,
                      [advanceCell] { return advanceCell(4); }, [amount, size] { return amount * size; }, 0.005);
            }
            if (!v.orderStatistic)
                continue;
            // The side's rows (one of each order source where the view splits them by source):
            // the filled sizes and the values add up, the average weighs each row's by its size.
            const auto cell = [&v, account, symbol = symbol, buy](const char* field) {
                TKx2AccountOrderSummaryFrm* view = v.orderStatistic;
                double sum = 0, filled = 0;
                int rows = 0;
                for (const QString& key : view->NodeKeys())
                    if (view->CellText(key, QStringLiteral("RAccount")) == account &&
                        view->CellText(key, QStringLiteral("RSymbol")) == symbol &&
                        view->CellText(key, QStringLiteral("RSide")).compare(buy ? QLatin1String("Buy") : QLatin1String("Sell"),
                                                                           Qt::CaseInsensitive) == 0) {
                        ++rows;
                        // A row of orders that filled nothing leaves its fill cells empty.
                        const auto number = [&](const QString& f) {
                            const QString text = view->CellText(key, f);
                            return text.isEmpty() ? 0.0 : drawnNumber(text);
                        };
                        const double size = number(QStringLiteral("RTFillSize"));
                        const double value = number(QLatin1String(field));
                        sum += qstrcmp(field, "RVWapOfFills") == 0 ? value * size : value;
                        filled += size;
                    }
                if (rows == 0 || (qstrcmp(field, "RVWapOfFills") == 0 && filled == 0))
                    return qQNaN();
                return qstrcmp(field, "RVWapOfFills") == 0 ? sum / filled : sum;
            };
            check(QStringLiteral("Account Order Statistic"), QStringLiteral("Total Filled Size ") + key, account,
                  [cell] { return cell("RTFillSize"); }, [qty] { return qty; }, 0);
            check(QStringLiteral("Account Order Statistic"), QStringLiteral("VWAP of Fills ") + key, account,
                  [cell] { return cell("RVWapOfFills"); }, [amount, qty] { return amount / qty; }, 0.001);
            check(QStringLiteral("Account Order Statistic"), QStringLiteral("Trade Value ") + key, account,
                  [cell] { return cell("ROrdVal"); }, [amount, size, rate] { return amount * size * rate; }, 0.01);
            // The orders of the side the session holds: how many, and their sizes.
            check(QStringLiteral("Account Order Statistic"), QStringLiteral("No. of Orders ") + key, account,
                  [cell] { return cell("RNoOfOrd"); }, [&, symbol = symbol, buy] { return double(ordersOf(symbol, buy).first); },
                  0);
            check(QStringLiteral("Account Order Statistic"), QStringLiteral("Total Order Sizes ") + key, account,
                  [cell] { return cell("RTOrdSize"); }, [&, symbol = symbol, buy] { return ordersOf(symbol, buy).second; },
                  0);
        }
        // LME Position of the copper prompt: the long lots (the start's long and those bought),
        // the short lots (the start's short and those sold) and the net.
        if (v.lme && symbol == QLatin1String(kLmePrompt)) {
            const auto lmeCell = [&v, symbol = symbol](int id) {
                const QString text = v.lme->CellText(symbol, id);
                return text.isEmpty() ? 0.0 : drawnNumber(text);
            };
            const std::pair<int, double> figures[] = {{16, std::max(startQty, 0.0) + s.buyQty},
                                                      {19, std::max(-startQty, 0.0) + s.sellQty},
                                                      {4, startQty + net}};
            for (const auto& [id, expected] : figures)
                check(QStringLiteral("LME Position"), QStringLiteral("%1 %2").arg(id).arg(symbol), account,
                      [lmeCell, id = id] { return lmeCell(id); }, [e = expected] { return e; }, 0);
        }
        // Position Detail of the symbol narrowed to the account: the start, the day's long and
        // short, the net.
        const auto found = v.details.find(symbol);
        if (found != v.details.end()) {
            TKx2PositionSummaryDetailFrm* detail = found->second.get();
            detail->AccountFilter = account;
            detail->ApplyFilter();
            const auto field = [detail, account](const char* caption) {
                detail->Rebuild();
                TSummaryNode* node = detail->Node(account);
                const int at = detailField(caption);
                if (!node || at < 0)
                    return qQNaN();
                const QString text = node->Texts.value(at);
                return text.isEmpty() ? 0.0 : drawnNumber(text);
            };
            const std::pair<QString, std::function<double()>> figures[] = {
                {QStringLiteral("Prev Long - Prev Short"), [&] { return field("Prev Long") - field("Prev Short"); }},
                {QStringLiteral("Day Long"), [&] { return field("Day Long"); }},
                {QStringLiteral("Day Short"), [&] { return field("Day Short"); }},
                {QStringLiteral("Net Long - Net Short"), [&] { return field("Net Long") - field("Net Short"); }}};
            const double expected[] = {startQty, s.buyQty, s.sellQty, startQty + net};
            for (int i = 0; i < 4; ++i)
                check(QStringLiteral("Position Detail"), figures[i].first + u' ' + symbol, account, figures[i].second,
                      [e = expected[i]] { return e; }, 0);
        }
    }
    // The credit view: the day's start of the account's Hong Kong dollars, which no fill moves.
    if (v.credit) {
        v.credit->SetAccount(account);
        const Start::Money hkd = start.currencies.at(QStringLiteral("HKD"));
        check(QStringLiteral("Credit Tool"), QStringLiteral("Initial Trading Limit"), account,
              [&] { return drawnNumber(v.credit->eITL->text()); }, [hkd] { return hkd.limit; }, 0.005);
        check(QStringLiteral("Credit Tool"), QStringLiteral("Initial Cash Balance"), account,
              [&] { return drawnNumber(v.credit->eICB->text()); }, [hkd] { return hkd.cash; }, 0.005);
    }
    if (v.cashSummary) {
        const double cents = 0.01 + 0.005 * (ledger.settled.size() + 2);
        check(QStringLiteral("Cash Summary"), QStringLiteral("Unrealized_Cash_Balance"), account,
              [&] { return drawnCashCell(v.cashSummary, account, "Unrealized_Cash_Balance"); },
              [&] {
                  const Totals t = totalsNow(start, ledger);
                  return t.cash + t.apartCash;
              },
              cents);
        check(QStringLiteral("Cash Summary"), QStringLiteral("Unrealized_Trading_Limit"), account,
              [&] { return drawnCashCell(v.cashSummary, account, "Unrealized_Trading_Limit"); },
              [&] { return totalsNow(start, ledger).limit; }, cents);
    }
    // 3 in 1's account information: the cash, the day's realised P&L (what every closing fill
    // realised on the day's average, those before the login too) and the NAV.
    if (v.pack && v.packInfo) {
        v.pack->AccountSelected(account);
        checkAccountSummary(QStringLiteral("3 in 1"), v.packInfo, check, account, start, ledger,
                            bod, dataOf);
    }
}

// The views of this block opened once: the margin simulation's account view where the menu
// offers it, the click and trade ladder where the user may open it.
struct MoreDayViews {
    TKx2MarginSimulationInfoView* simulation = nullptr;
    std::unique_ptr<TKx2AllInOneFrame> ladder;
};

MoreDayViews openMoreDayViews(TFormMain* form) {
    using Day = kx2day::TradingDayTest;
    MoreDayViews v;
    if (QAction* item = Day::menuItem(form, "MenuAccount", QStringLiteral("Margin Simulation"))) {
        item->trigger();
        auto* view = Day::shown<TKx2MarginSimulationView>(form, 2000);
        EXPECT_NE(view, nullptr) << "no Margin Simulation opened";
        v.simulation = view ? view->AccountView : nullptr;
    }
    TKx2FunctionBase* ladder = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QStringLiteral("all in one"));
    if (ladder && ladder->GetFunctionFrame() && ladder->GetFunctionFrame()->GetIsVisible())
        v.ladder = kx2test::openRegistered<TKx2AllInOneFrame>("all in one", 800, 300);
    return v;
}

// The account's figures in this block's views, once the day's views are on the account.
void checkMoreDayViews(const MoreDayViews& more, const EveryAccountDayViews& v, const DayCheck& check,
                       const QString& account, const Start& start, const Ledger& ledger,
                       const std::map<QString, Traded>& traded, const StartOfDay& bod,
                       const std::function<testpeer::DayInstrument(const QString&)>& dataOf) {
    if (more.simulation)
        checkAccountSummary(QStringLiteral("Margin Simulation"), more.simulation, check, account,
                            start, ledger, bod, dataOf, true);
    // The account overview (Account Info without positions), made as the registry makes it,
    // on this account only: a view left open on every account would work through each trade
    // the program hears while the day's other views are read.
    {
        std::unique_ptr<TKx2AccountInfoNoPositionFrm> overview(
            static_cast<TKx2AccountInfoNoPositionFrm*>(TKx2AccountInfoNoPositionFrm().Clone()));
        overview->resize(600, 700);
        overview->show();
        overview->Frame->SetAccount(account);
        EXPECT_GT(checkAccountSummary(QStringLiteral("account overview"), overview->Frame, check,
                                      account, start, ledger, bod, dataOf, true, true),
                  3)
            << "the overview shows few of the ledger's figures";
    }
    checkMonitorDetailValues(v.monitor, check, account, traded, bod, dataOf);
    checkClickAndTrade(more.ladder.get(), v.pl, check, account, start, ledger, traded, bod, dataOf);
}

TEST_P(LedgerDay, EveryAccountOfTheModeDrawsItsLedgerInEveryView) {
    prepareDay();
    // The demo's risk desk turns A2's margin call to -8,000 a minute into its day; on a slow
    // machine that minute ends halfway through the checks, after the start was read. Made at
    // once, the day starts on it whatever the machine's speed (the minute's call sets it again).
    day.marginActions->setMarginCall(QStringLiteral("DEMO"), QStringLiteral("A2"), QStringLiteral("-8000.00"),
                                     QStringLiteral("0005,0011"));
    // The order server keeps the desk's database as the demo's does: the day's orders and
    // trades reach the tables the desk's customer trade register reads.
    if (desk())
        day.orders->attachDatabase(day.database.get());
    FeeTable fees;
    ASSERT_TRUE(fees.load(day.demoFile(QStringLiteral("charges.txt"))));
    // Every account the demo's servers serve, those the order server makes (P01 ...) among them.
    std::map<QString, Start> starts = demoStarts(day.orders.get());
    ASSERT_GT(starts.size(), 50u);
    if (const auto a2 = starts.find(QStringLiteral("A2")); a2 != starts.end())
        a2->second.call = -8000;
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    });
    const auto dataOf = [this](const QString& s) { return testpeer::dayInstrument(*day.prices, s); };
    const auto serverRate = [this](const QString& currency) {
        if (currency == QLatin1String("HKD"))
            return 1.0;
        return day.orders->recordsOf(currency + u'=').value(0).value(3).toDouble();
    };
    // Every fill the order server makes from the login on, the demo's working orders' among
    // them, moves the account's cash in the ledger.
    // The internet client's own account is its login, whichever way a record spells it
    // ("demo", "DEMO"); the desk's and the executive's accounts are as their records name them.
    // The servers compare account ids without case, so a record typed in another case is the
    // account's on the desk too (and the views must group it with the account's own).
    const auto accountOf = [this, &starts](const QString& id) {
        if (mode() == "i")
            return id.toUpper();
        if (!starts.count(id))
            for (const auto& [known, start] : starts)
                if (known.compare(id, Qt::CaseInsensitive) == 0)
                    return known;
        return id;
    };
    std::map<QString, Ledger> ledgers;
    // A holding of the start of day is the open holding the day's first fill of it meets: a
    // sale closes it at its start average (start-of-day shares as much as a future, which also
    // frees the margin it held, which the start counts).
    QSet<QString> startedAccounts;
    for (const auto& row : fixtureRows("query", QStringLiteral("LoadBODPosition")))
        startedAccounts << row.value("10");
    if (desk())
        for (const auto& [account, start] : starts)
            startedAccounts << account;
    for (const QString& name : std::as_const(startedAccounts))
        startBook(ledgers[accountOf(name)], name, fees, desk(), dataOf);
    // The fills before the login come first: a future the morning opened is what the day's
    // first fill of it meets.
    // first fill of it meets. The hand table holds every account the demo traded before the login.
    const QSet<QString> traded = accountsTradedBeforeLogin();
    EXPECT_FALSE(traded.isEmpty()) << "no trade in the demo's order file";
    for (const QString& account : traded)
        EXPECT_TRUE(morningFills().count(account)) << account.toStdString() << " traded before the login";
    for (const auto& [account, morning] : morningFills())
        for (const Fill& f : morning)
            ledgers[account].add(f, fees, serverRate(f.currency));
    // The accounts the order server makes open the day with the fills it makes for them
    // before the login (their opening fills, in the order it made them): those are the day's
    // as much as the file's.
    int opening = 0;
    for (const auto& t : day.orders->trades()) {
        const QString account = accountOf(t.value(10));
        if (traded.contains(account.toUpper()) || morningFills().count(account) ||
            t.value(5) != QLatin1String("3"))
            continue;
        const testpeer::DayInstrument i = dataOf(t.value(0));
        ledgers[account].add(
            {i.symbol, i.market, t.value(11) == QLatin1String("1") ? 1 : 0, t.value(4).toDouble(),
             t.value(3).toDouble(), i.size, i.type, i.currency, t.value(6)},
            fees, serverRate(i.currency));
        ++opening;
    }
    EXPECT_GT(opening, 0) << "the order server made no account of its own";
    int fills = 0, partial = 0;
    day.orders->onFill = [&](const testpeer::OrderServerSimulator::Record& order, double qty, double price) {
        const testpeer::DayInstrument i = dataOf(order.value(0));
        ++fills;
        if (qty < order.value(4).toDouble())
            ++partial;
        Ledger& ledger = ledgers[accountOf(order.value(10))];
        ledger.add({i.symbol, i.market, order.value(11) == QLatin1String("1") ? 1 : 0, qty, price, i.size,
                    i.type, i.currency, order.value(6)},
                   fees, serverRate(i.currency));
        // The internet client books every trade of its own accounts, whoever entered it.
        if (mode() != "i")
            ledger.movedBy[order.value(13)][i.symbol] += order.value(11) == QLatin1String("1") ? -qty : qty;
    };
    runDay([&](TFormMain* form) {
        TAccountModel* model = nullptr;
        ASSERT_TRUE(kx2test::waitUntil(
            [&] {
                model = TAccountModel::GetInstance();
                return model && model->Accounts.Count() > 0;
            },
            10000));
        // Every account the mode's user may trade, as the account model holds them, whose
        // start of day the demo's files give. Those the order server makes as the day begins
        // (its generated desk accounts) have none to begin the ledger with: they are named.
        QStringList accounts, unstarted;
        for (const auto& [account, start] : starts)
            if (model->Accounts.Contains(account))
                accounts << account;
        for (int i = 0; i < model->Accounts.Count(); ++i)
            if (const QString account = model->Accounts.At(i)->AccountID;
                !accounts.contains(account, Qt::CaseInsensitive) && !unstarted.contains(account))
                unstarted << account;
        std::cout << "[ ledger day ] " << modeName().toStdString() << ": " << accounts.size()
                  << " accounts; without a start of day in the demo's files: "
                  << unstarted.join(u' ').toStdString() << std::endl;
        ASSERT_FALSE(accounts.isEmpty()) << [&] {
            QStringList keys;
            for (int i = 0; i < model->Accounts.Count(); ++i)
                keys << model->Accounts.KeyAt(i) + u'=' + model->Accounts.At(i)->AccountID;
            return keys.join(u' ').toStdString();
        }();

        // The day's instruments: stocks, a US-dollar stock, an index future, an index and a
        // stock option, a copper prompt of the metal exchange.
        std::vector<testpeer::DayInstrument> instruments = testpeer::ledgerDayInstruments(*day.prices);
        ASSERT_EQ(instruments.size(), 7u) << "the price server quotes no index or stock option";
        QStringList symbols;
        for (const testpeer::DayInstrument& i : instruments)
            symbols << i.symbol;

        int sent = 0;
        QStringList mine;
        for (const quint32 seed : {20261230u, testpeer::secondLedgerSeed()}) {
            std::cout << "[ ledger day ] seed " << seed << " (KX2_LEDGER_SEED=" << seed << " runs it again)"
                      << std::endl;
            std::mt19937 random(seed);
            QStringList order = accounts;
            std::shuffle(order.begin(), order.end(), random);
            const auto quoteAround = [&](testpeer::DayInstrument& i) {
                const auto q = testpeer::wanderingQuote(i, random);
                day.orders->setQuote(i.symbol, q);
                return q;
            };
            const auto send = [&](const QString& account, testpeer::DayInstrument& i, bool buy) {
                const auto q = quoteAround(i);
                const double qty = i.type == 1 ? 500.0 * (1 + random() % 6) : double(1 + random() % 4);
                const double limit = buy ? q.ask + 5 * i.tick : std::max(i.tick, q.bid - 5 * i.tick);
                const QString no = QStringLiteral("LE%1").arg(++sent);
                // Told to the program as it is entered: an order the market never fills still
                // offers what it sells.
                day.orders->enterOrder({{6, no},
                                        {0, i.symbol},
                                        {10, account},
                                        {11, buy ? QStringLiteral("0") : QStringLiteral("1")},
                                        {5, QStringLiteral("1")},
                                        {4, QString::number(qty)},
                                        {3, QString::number(limit, 'f', 4)},
                                        {13, QStringLiteral("DEMO")},
                                        {20, i.market},
                                        {23, i.currency},
                                        {34, QStringLiteral("0")}});
                mine << no;
                day.orders->matchRound();
            };
            // An account that trades alone trades until the day holds enough fills.
            const int rounds = std::max(1, 40 / int(order.size()));
            for (int r = 0; r < rounds; ++r)
                testpeer::sendAccountsOrders(order, instruments, random, send);
        }
        // The orders still working fill over more rounds of the market.
        for (int round = 0; round < 30; ++round) {
            bool working = false;
            for (const QString& no : mine)
                working = working || day.orders->order(no).value(5) != QLatin1String("3");
            if (!working)
                break;
            for (testpeer::DayInstrument& i : instruments) {
                testpeer::OrderServerSimulator::Quote q;
                q.bid = i.price - i.tick;
                q.ask = i.price;
                q.bidSize = q.askSize = i.type == 1 ? 2000 : 3;
                day.orders->setQuote(i.symbol, q);
            }
            day.orders->matchRound();
        }
        // The demo's working sale of A1 by U2 (O49), a user the desk's session does not follow,
        // fills every day (a bid at its limit, the ask a tick above it): the day always holds a
        // fill of another user that the account's cash and its holdings both take.
        if (const auto o49 = day.orders->order(QStringLiteral("O49"));
            o49.value(5) == QLatin1String("1") || o49.value(5) == QLatin1String("2"))
            for (testpeer::DayInstrument& i : instruments)
                if (i.symbol == o49.value(0)) {
                    testpeer::OrderServerSimulator::Quote q;
                    q.bid = o49.value(3).toDouble();
                    q.ask = q.bid + i.tick;
                    q.bidSize = q.askSize = o49.value(4).toDouble();
                    day.orders->setQuote(i.symbol, q);
                    day.orders->matchRound();
                    EXPECT_EQ(day.orders->order(QStringLiteral("O49")).value(5), QStringLiteral("3"))
                        << "U2's sale of A1 did not fill";
                }
        // The accounts the order server makes trade on through the day by themselves: they
        // stand still from here, so the figures each view shows are the ones the ledger reads.
        day.orders->generatedFillRounds = 0;
        std::cout << "[ ledger day ] " << sent << " orders, " << fills << " fills, " << partial << " partial"
                  << std::endl;
        EXPECT_GE(fills, 60);
        EXPECT_GT(partial, 0);

        // Each account's symbols of the day as the server's trades hold them, and the
        // start-of-day holdings.
        // The desk starts from its database, the executive and the internet client from the
        // order server's start-of-day rows.
        const StartOfDay bod = desk() ? deskStartOfDay(accounts) : executiveStartOfDay(accounts);
        // Account Status starts from the quantity of the start-of-day row: on the desk its long
        // leg (a short leg is a row's quantity of its own), elsewhere the row's net.
        std::map<std::pair<QString, QString>, double> startRows;
        for (const auto& [key, held] : bod)
            startRows[key] = held.first;
        if (desk()) {
            QFile f(QStringLiteral(KX2_REPO_DIR "/demo/zubdata/bod_position_file.txt"));
            if (f.open(QIODevice::ReadOnly))
                for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
                    const QStringList v = line.trimmed().split(u'|');
                    if (v.size() >= 5 && accounts.contains(v[0]))
                        startRows[{v[0], v[1]}] = v[2].toDouble();
                }
        }
        // What the account's working sales of a symbol still offer: Account Status's daily
        // movement takes it off what the day bought and sold. The session is told the orders
        // of the users it follows (its own and its members'): the desk's A1 also holds a sale
        // of U2, whose orders the desk's user does not follow.
        const auto followed = sessionFollows;
        const auto pendingSales = [&](const QString& account, const QString& symbol) {
            double pending = 0;
            for (const auto& o : day.orders->orders())
                if (accountOf(o.value(10)) == account && o.value(0) == symbol && o.value(11) == QLatin1String("1") &&
                    (o.value(5) == QLatin1String("1") || o.value(5) == QLatin1String("2")) && followed(o.value(13)))
                    pending += o.value(4).toDouble() - o.value(34).toDouble();
            return pending;
        };
        std::map<QString, std::map<QString, Traded>> traded;
        // A trade the server reports again (a corrected quantity, a cancel) stands as its last
        // image: it counts once, and not at all once cancelled.
        QMap<QString, testpeer::OrderServerSimulator::Record> lastImages;
        for (const auto& t : day.orders->trades())
            lastImages.insert(t.value(8), t);
        // The desk and the executive book the trades of the users they follow, and the desk
        // also every other trade of its users' accounts (the demo's sale of A1 by U2, O49); the
        // internet client every trade of its own accounts.
        const auto booked = [&](const QString& user, const QString& account) {
            return mode() == "i" || sessionBooks(user, account);
        };
        for (const auto& t : lastImages) {
            const QString account = accountOf(t.value(10));
            if (!accounts.contains(account) || !symbols.contains(t.value(0)) || t.value(5) != QLatin1String("3") ||
                !booked(t.value(13), account))
                continue;
            Traded& s = traded[account][t.value(0)];
            const double qty = t.value(4).toDouble(), price = t.value(3).toDouble();
            const bool sell = t.value(11) == QLatin1String("1");
            (sell ? s.sellQty : s.buyQty) += qty;
            (sell ? s.sellAmount : s.buyAmount) += qty * price;
            if (mode() == "i" || followed(t.value(13))) {
                (sell ? s.orderSellQty : s.orderBuyQty) += qty;
                (sell ? s.orderSellAmount : s.orderBuyAmount) += qty * price;
            }
        }
        // The account's day over every symbol it traded (the demo's own among them): the bought
        // and sold value of each trade, price x quantity x contract size, at its currency's rate.
        std::map<QString, std::pair<std::function<double()>, std::function<double()>>> dayValues;
        for (const QString& account : accounts) {
            QList<std::pair<double, QString>> bought, sold;  // value in its own money, currency
            for (const auto& t : lastImages)
                if (accountOf(t.value(10)) == account && t.value(5) == QLatin1String("3") && booked(t.value(13), account)) {
                    const testpeer::DayInstrument i = dataOf(t.value(0));
                    (t.value(11) == QLatin1String("1") ? sold : bought)
                        << std::make_pair(t.value(4).toDouble() * t.value(3).toDouble() * i.size, i.currency);
                }
            const auto atRate = [](const QList<std::pair<double, QString>>& values) {
                double sum = 0;
                for (const auto& [value, currency] : values)
                    sum += value * rateNow(currency);
                return sum;
            };
            dayValues[account] = {[atRate, bought] { return atRate(bought); }, [atRate, sold] { return atRate(sold); }};
        }
        const auto sizeOf = [&](const QString& symbol) {
            for (const testpeer::DayInstrument& i : instruments)
                if (i.symbol == symbol)
                    return i.size;
            return 1.0;
        };
        // The checks that fail as expected, by "mode/view/figure", and what they drew.
        QStringList expectedSeen, openSeen;
        TKx2PositionViewExFrm* positions = nullptr;
        // A futures or options account shows on the view's futures page, which holds its
        // contracts only.
        TKX2PositionFrm* positionFrame = nullptr;
        const auto onFuturesPage = [&] { return positionFrame && positionFrame->ActivePage() == 1; };
        const auto check = [&](const QString& view, const QString& figure, const QString& account,
                               const std::function<double()>& drawn, const std::function<double()>& expected,
                               double allowed) {
            const bool elsewhere = listed(kExpectedElsewhere, modeName(), view, figure, account);
            const bool open = listed(kOpenDisagreements, modeName(), view, figure, account);
            // A listed check is known to disagree: it is read once it had a moment to settle.
            // One that agrees returns at once; the others wait for the answers an account's
            // selection asks for, which on a loaded machine take seconds.
            const int ms = elsewhere || open ? 500 : 10000;
            const bool agreed = kx2test::waitUntil(
                [&] {
                    const double d = drawn();
                    return !qIsNaN(d) && std::fabs(d - expected()) <= allowed;
                },
                ms);
            if (agreed)
                return;
            QString told = QStringLiteral("%1 %2 of %3: drawn %4, the ledger's %5")
                                     .arg(view, figure, account)
                                     .arg(drawn(), 0, 'f', 2)
                                     .arg(expected(), 0, 'f', 2);
            if (view == QLatin1String("Position View")) {
                rt::TStringGrid* grid = onFuturesPage() ? positionFrame->FutureView->FPositionGrid : positions->FPositionGrid;
                QStringList drawnRows;
                for (const auto& [symbol, rows] : rowsBySymbol(grid).asKeyValueRange())
                    for (const Row& row : rows) {
                        QStringList cells;
                        for (auto it = row.cbegin(); it != row.cend(); ++it)
                            cells << it.key() + u'=' + it.value();
                        drawnRows << symbol + u'{' + cells.join(u',') + u'}';
                    }
                told += QStringLiteral(" (page %1, rows %2)").arg(onFuturesPage() ? 1 : 0).arg(drawnRows.join(u' '));
            }
            if (elsewhere)
                expectedSeen << told;
            else if (open)
                openSeen << told;
            else
                ADD_FAILURE() << told.toStdString();
        };

        // The views, each opened once through the program's registry and menus.
        const TOpenedPositionView opened = openPositionView(form);
        positions = opened.view;
        ASSERT_NE(positions, nullptr) << "no Position View opened";
        positionFrame = qobject_cast<TKX2PositionFrm*>(opened.frame);
        // With the split by account type, a futures or options account belongs to the futures
        // page; where the user is not entitled to that page, the securities page shows the
        // account without any row.
        const bool split = positionview::ClientAppOn(QStringLiteral("splitPositionByAcctType"));
        const auto splitAway = [&](const QString& account) {
            const TAccount* a = model->GetAccount(account);
            const QString cls = a ? a->ClientClass.toUpper() : QString();
            return split && !onFuturesPage() && (cls == QLatin1String("F") || cls == QLatin1String("O"));
        };
        // The holding of a symbol as the page in front draws it: the securities page's Qty, the
        // futures page's long less short over the symbol's rows.
        const auto drawnHolding = [&](const QString& symbol) {
            if (!onFuturesPage()) {
                const Rows rows = rowsBySymbol(positions->FPositionGrid);
                return rows.value(symbol).size() == 1
                           ? drawnNumber(rows.value(symbol).first().value(QStringLiteral("Qty")))
                           : qQNaN();
            }
            const QList<Row> rows = rowsBySymbol(positionFrame->FutureView->FPositionGrid).value(symbol);
            double held = rows.isEmpty() ? qQNaN() : 0;
            for (const Row& row : rows) {
                if (row.contains(QStringLiteral("Qty")))
                    held += drawnNumber(row.value(QStringLiteral("Qty")));
                else
                    held += drawnNumber(row.value(QStringLiteral("Long Qty"))) -
                            drawnNumber(row.value(QStringLiteral("Short Qty")));
            }
            return held;
        };
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Trade Summary"), QString());
        auto* summary = shown<TKx2TradeSummaryFrm>(form);
        ASSERT_NE(summary, nullptr) << "no Trade Summary opened";
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Cash View"), QString());
        auto* cash = shown<TKX2CashViewFrm>(form);
        ASSERT_NE(cash, nullptr) << "no Cash View opened";
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(form, QStringLiteral("Margin Call/Margin Mon"), QString());
        auto* monitor = shown<TKx2MarginMonFrm>(form, 2000);
        const auto cashCell = [&](const QString& key, const char* caption) { return drawnCashCell(cash, key, caption); };
        // Account Status and Account Info, made as the registry makes them.
        std::unique_ptr<TKx2AcctStatusFrm> status(static_cast<TKx2AcctStatusFrm*>(TKx2AcctStatusFrm().Clone()));
        status->resize(1200, 600);
        status->show();
        std::unique_ptr<TKx2AccountInfoFrm> info(static_cast<TKx2AccountInfoFrm*>(TKx2AccountInfoFrm().Clone()));
        info->resize(900, 700);
        info->show();
        // A row's cell of a symbol as drawn; Account Info marks a gross contract's row with "*".
        const auto drawnOf = [](rt::TStringGrid* grid, const QString& symbol, const char* caption) {
            const Rows rows = rowsBySymbol(grid);
            const QList<Row> found = rows.value(symbol) + rows.value(u'*' + symbol);
            return found.size() == 1 ? drawnNumber(found.first().value(QLatin1String(caption))) : qQNaN();
        };
        const EveryAccountDayViews dayViews = openDayViews(form, symbols);
        const MoreDayViews moreViews = openMoreDayViews(form);

        for (const QString& account : accounts) {
            SCOPED_TRACE(account.toStdString());
            TGlobalSelection::GetInstance().setValue(10, account);
            if (positionFrame && positionFrame->Account() != account)
                positionFrame->SetAccount(account);
            summary->SetAccount(account);
            status->setAccount(account);
            info->SetAccount(account);
            // The views are read once the program holds every trade of the account the server
            // made (it hears an account's trades once a view follows it).
            kx2test::waitUntil(
                [&] {
                    const TPortfolioList* list = TPortfolioList::GetInstance();
                    TPortfolioClass* portfolio = list ? list->GetPortfolio(account) : nullptr;
                    if (!portfolio)
                        return false;
                    for (const auto& [symbol, t] : traded[account]) {
                        const TPositionDataClass* p = portfolio->GetPosition(symbol);
                        if (!p || p->GetBuyQty() != t.buyQty || p->GetSellQty() != t.sellQty)
                            return false;
                        // And its start of day, the copper prompt's too: on a loaded machine
                        // the account's start-of-day rows can come after its trades.
                        const auto held = bod.find({account, symbol});
                        if (held != bod.end() &&
                            std::fabs(p->GetNetQty() - (held->second.first + t.buyQty - t.sellQty)) > 1e-9)
                            return false;
                    }
                    return true;
                },
                15000);
            // The ledger holds the fills before the login already.
            const Start& start = starts.at(account);
            const Ledger& ledger = ledgers[account];
            const auto now = [&] { return totalsNow(start, ledger); };
            // Each symbol of the day: the position's quantity, the trade summary's sides.
            for (const auto& [symbol, s] : traded[account]) {
                const auto held = bod.find({account, symbol});
                const double startQty = held == bod.end() ? 0 : held->second.first;
                const bool contract = dataOf(symbol).type != 1;
                if (symbol != QLatin1String(kLmePrompt) && splitAway(account))
                    check(QStringLiteral("Position View"), QStringLiteral("rows ") + symbol, account,
                          [&] { return double(rowsBySymbol(positions->FPositionGrid).size()); },
                          [] { return 0.0; }, 0);
                else if (symbol != QLatin1String(kLmePrompt) && (contract || !onFuturesPage()))
                    check(QStringLiteral("Position View"), QStringLiteral("Qty ") + symbol, account,
                          [&, symbol = symbol] { return drawnHolding(symbol); },
                          [&] { return startQty + s.buyQty - s.sellQty; }, 0);
                // The day's movement on the start, and the holding as it stands.
                if (symbol != QLatin1String(kLmePrompt)) {
                    check(QStringLiteral("Account Status"), QStringLiteral("Initial Position ") + symbol, account,
                          [&, symbol = symbol] { return drawnOf(status->sgPosition, symbol, "Initial Position"); },
                          [&, symbol = symbol] {
                              const auto row = startRows.find({account, symbol});
                              return row == startRows.end() ? 0.0 : row->second;
                          },
                          0);
                    check(QStringLiteral("Account Status"), QStringLiteral("Daily ") + symbol, account,
                          [&, symbol = symbol] { return drawnOf(status->sgPosition, symbol, "Daily"); },
                          [&, symbol = symbol] { return s.buyQty - s.sellQty - pendingSales(account, symbol); }, 0);
                    check(QStringLiteral("Account Info"), QStringLiteral("Net ") + symbol, account,
                          [&, symbol = symbol] { return drawnOf(info->PositionGrid, symbol, "Net"); },
                          [&] { return startQty + s.buyQty - s.sellQty; }, 0);
                }
                for (const bool buy : {true, false}) {
                    const double qty = buy ? s.buyQty : s.sellQty;
                    if (qty <= 0)
                        continue;
                    const double amount = (buy ? s.buyAmount : s.sellAmount) * sizeOf(symbol);
                    const auto side = [&, symbol = symbol, buy](const char* caption) {
                        for (const Row& row : rowsBySymbol(summary->TradeSumGrid).value(symbol))
                            if ((row.value(QStringLiteral("Buy/Sell")) == QLatin1String("Buy")) == buy)
                                return drawnNumber(row.value(QLatin1String(caption)));
                        return qQNaN();
                    };
                    const QString what = symbol + (buy ? QStringLiteral(" Buy") : QStringLiteral(" Sell"));
                    check(QStringLiteral("Trade Summary"), QStringLiteral("Sum Quantity ") + what, account,
                          [&] { return side("Sum Quantity"); }, [qty] { return qty; }, 0);
                    check(QStringLiteral("Trade Summary"), QStringLiteral("Transaction Amount ") + what, account,
                          [&] { return side("Transaction Amount"); }, [amount] { return amount; }, 0.005);
                }
            }
            // The account's cash and trading limit: each currency's start and moves at the rate
            // in force; the total row adds the money kept apart.
            const double cents = 0.01 + 0.005 * (ledger.settled.size() + 2);
            check(QStringLiteral("Cash View"), QStringLiteral("Unrealized_Cash_Balance"), account,
                  [&] {
                      cash->Reload();
                      return cashCell(account, "Unrealized_Cash_Balance");
                  },
                  [&] { return now().cash + now().apartCash; }, cents);
            check(QStringLiteral("Cash View"), QStringLiteral("Unrealized_Trading_Limit"), account,
                  [&] {
                      cash->Reload();
                      return cashCell(account, "Unrealized_Trading_Limit");
                  },
                  [&] { return now().limit; }, cents);
            // The margin monitor's account row is the account's total, every currency at its rate
            // as the Cash View's total row (the money kept apart too, in a row of its own beneath);
            // its group row the currencies grouped, as the Cash View's group.
            if (monitor) {
                check(QStringLiteral("margin monitor"), QStringLiteral("Cash_Balance"), account,
                      [&] { return drawnNumber(monitor->CellText(account, 156)); },
                      [&] { return now().cash + now().apartCash; }, cents);
                check(QStringLiteral("margin monitor"), QStringLiteral("Available_Trading_Limit"), account,
                      [&] { return drawnNumber(monitor->CellText(account, 155)); }, [&] { return now().limit; },
                      cents);
                const QString group = account + QStringLiteral("_GROUP");
                if (monitor->Node(group)) {
                    check(QStringLiteral("margin monitor"), QStringLiteral("Group Cash_Balance"), account,
                          [&] { return drawnNumber(monitor->CellText(group, 156)); }, [&] { return now().cash; },
                          cents);
                    check(QStringLiteral("margin monitor"), QStringLiteral("Group Available_Trading_Limit"),
                          account, [&] { return drawnNumber(monitor->CellText(group, 155)); },
                          [&] { return now().limit; }, cents);
                }
            }
            // The account's orders of a symbol and side as the session holds them (those of the
            // users it follows), as the order statistics count them: a voided order or a child of
            // a work order counts nowhere, a transfer under the account it moves to.
            const auto ordersOf = [&](const QString& symbol, bool buy) {
                std::pair<int, double> book{0, 0};
                for (const auto& o : day.orders->orders()) {
                    const int flags = o.value(489).toInt();
                    if (accountOf(o.value(10)) != account || o.value(0) != symbol ||
                        (o.value(11) == QLatin1String("1")) == buy || !followed(o.value(13)) ||
                        (flags & 0x100) || (flags & 0x20000000) || o.value(487).contains(QLatin1String("PTA=")))
                        continue;
                    ++book.first;
                    book.second += o.value(4).toDouble();
                }
                return book;
            };
            checkDayViews(dayViews, check, account, start, ledger, traded[account], bod, sizeOf, dataOf, ordersOf);
            checkMoreDayViews(moreViews, dayViews, check, account, start, ledger, traded[account], bod, dataOf);
        }
        checkMonitorTabs(dayViews, check, accounts, traded, bod, dayValues);
        checkPositionSummaryTab(dayViews.monitor, check, accounts, symbols, traded, bod);
        checkTradeRegister(check, accounts, day.orders->trades(), accountOf, dataOf);
        // Orders left working away from the market, and margin calls of the risk desk: read
        // last, as nothing above counts them.
        for (const testpeer::DayInstrument& i : instruments)
            if (i.type == 1 && i.currency == QLatin1String("HKD")) {
                checkLadderOwnOrders(moreViews.ladder.get(), check, *day.orders, accounts, i, accountOf, followed);
                break;
            }
        checkMarginCalls(form, check, *day.marginActions, accounts, starts);
        // As drawn, to be looked at: every account's cash at once (the yuan twin beside A1 on the
        // desk), the order statistics and P&L detail of the last account read, the credit view of the
        // executive's dollar-only C3.
        kx2startup::renderIfAsked(dayViews.cashSummary, QStringLiteral("LedgerDay-CashSummary-") + modeName());
        kx2startup::renderIfAsked(dayViews.orderStatistic, QStringLiteral("LedgerDay-AOS-") + modeName());
        // The P & L Monitor's detail rows of the last account read, whatever room the desktop
        // gives the monitor.
        if (dayViews.monitor && !qEnvironmentVariableIsEmpty("KX2_RENDER_DIR")) {
            dayViews.monitor->PageCtrlSummary->setCurrentIndex(TPLMonitorData::AccountDetail);
            rt::TStringGrid* detail = dayViews.monitor->Grid(TPLMonitorData::AccountDetail);
            const QSize size = detail->size();
            int width = 0;
            for (int c = 0; c < detail->ColCount(); ++c)
                width += detail->ColWidths(c) + 1;
            detail->resize(width + 4, detail->DefaultRowHeight() * (detail->RowCount() + 1));
            kx2startup::renderIfAsked(detail, QStringLiteral("LedgerDay-PLMonitor-") + modeName());
            detail->resize(size);
        }
        if (dayViews.credit && accounts.contains(QStringLiteral("C3"))) {
            dayViews.credit->SetAccount(QStringLiteral("C3"));
            kx2startup::renderIfAsked(dayViews.credit, QStringLiteral("LedgerDay-Credit-C3-") + modeName());
        }
        for (const QString& told : expectedSeen)
            std::cout << "[ ledger day ] expected elsewhere: " << told.toStdString() << std::endl;
        for (const QString& told : openSeen)
            std::cout << "[ ledger day ] still open: " << told.toStdString() << std::endl;
    });
}

INSTANTIATE_TEST_SUITE_P(Modes, LedgerDay, ::testing::Values("", "i", "ae"), [](const auto& info) {
    const std::string m = info.param;
    return m.empty() ? std::string("Desk") : m == "i" ? "iMode" : "AEMode";
});

}  // namespace
