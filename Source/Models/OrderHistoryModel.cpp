/*
 * Builds past orders, their exchange orders and their trades into linked records for the history
 * views. Rows come from the history database in TZUBHistoryList or, one reply at a time, from the
 * order server in TAEZUBHistoryList, and both feed the same Receive methods. Exchange orders and
 * trades are owned by maps keyed by number and day; a child that comes before its parent is parked
 * and linked later. Each order's turnover is kept up as trades are linked. A history load starts
 * with ClearAll and works out absent average prices once the trades are in.
 */
#include "OrderHistoryModel.h"

#include "AttrObject.h"
#include "DatabaseAccess.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "dbRowReader.h"
#include "orderDB.h"
#include "orderITS.h"
#include "rtClock.h"
#include "rtDatabase.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <QDateTime>

namespace {

// Not owned: it points to the shared list or to one that a caller passed to SetInstance.
TZUBHistoryList* g_history = nullptr;
// The list the views share, and how many of them hold it.
std::unique_ptr<TZUBHistoryList> g_shared;
int g_sharedHolders = 0;

const QString kAlias = QStringLiteral("zubhistory");
const QString kSection = QStringLiteral("ZUBHISTORY_DATABASE");

// A date-time column or reply text as "yyyy-mm-dd" and "hh:nn:ss"; both empty when it is
// null or no date-time. The formats are explicit: the program's date format plays no part.
void splitDateTime(const QVariant& value, QString& date, QString& time) {
    // Cleared first, so the early returns below leave both texts empty.
    date.clear();
    time.clear();
    if (value.isNull())
        return;
    QDateTime dt;
    if (value.metaType().id() == QMetaType::QDateTime) {
        dt = value.toDateTime();
    } else {
        const QString text = value.toString().trimmed();
        // The stored form "yyyy-mm-dd hh:nn:ss[.zzz]" is cut, not parsed: a date-time parse
        // consults the time zone for every row of a long history.
        if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-') {
            // Text that is no number turns into 0 here, and a month or day of 0 makes the date
            // invalid, so such input falls through to the formats below.
            const QDate day(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
            const bool bare = text.size() == 10;
            // Hours are read at position 11, minutes at 14 and seconds at 17. A time part of
            // "09:30:15.250" gives "09:30:15": the fraction is dropped. A bare day gives
            // "00:00:00".
            const bool timed = text.size() >= 19 && (text.at(10) == u' ' || text.at(10) == u'T') &&
                               text.at(13) == u':' && text.at(16) == u':';
            const QTime at = timed ? QTime(text.mid(11, 2).toInt(), text.mid(14, 2).toInt(),
                                           text.mid(17, 2).toInt())
                                   : QTime(0, 0);
            if (day.isValid() && (bare || (timed && at.isValid()))) {
                date = day.toString(QStringLiteral("yyyy-MM-dd"));
                time = at.toString(QStringLiteral("HH:mm:ss"));
                return;
            }
        }
        for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                   "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd H:m:s", "yyyy-MM-dd"}) {
            // The text is cut to the format's length, so whatever follows is ignored. The last
            // format keeps the day alone, with midnight as its time.
            dt = QDateTime::fromString(text.left(QByteArrayView(format).size()),
                                       QString::fromLatin1(format));
            if (dt.isValid())
                break;
        }
    }
    if (!dt.isValid())
        return;
    date = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    time = dt.time().toString(QStringLiteral("HH:mm:ss"));
}

bool isOdbc(rt::TDatabase* db) {
    return db && db->connectedDriverName().contains(QLatin1String("ODBC"), Qt::CaseInsensitive);
}

void eachHistoryRow(rt::TDatabase* db, const QString& sql, const QVariantList& values,
                    const std::function<void(const rt::TDataSet&)>& read) {
    // The row is passed on as const, so the readers here cannot change the data set through it.
    orderEachRow(db, sql, values, [&](rt::TDataSet& row) { read(row); });
}

void execHistory(rt::TDatabase* db, const QString& sql, const QVariantList& values) {
    rt::TQuery q(db);
    q.setSQL(sql);
    orderBindValues(q, values);
    q.ExecSQL();
}

QString errorText(const std::exception& error) {
    const auto* rtError = dynamic_cast<const rt::Exception*>(&error);
    // An rt::Exception gives its own message; the text of other exceptions is read in the local
    // encoding.
    return rtError ? rtError->message() : QString::fromLocal8Bit(error.what());
}

// The range and account conditions on an order's columns (alias o).
QString rangeClause(const QString& account, const QString& from, const QString& to,
                    const QString& accountColumn, QVariantList& values) {
    QString clause;
    // The range needs both ends: one alone adds no condition. The start is included and the end is
    // not.
    if (!from.isEmpty() && !to.isEmpty()) {
        // The count of values so far makes the placeholder names unique within the statement.
        // After four bound users they are :from4 and :to4, and the account becomes :acct6. Values
        // are appended in the order their placeholders stand in the text.
        clause +=
            QStringLiteral(" AND o.DateTime_Created >= :from%1 AND o.DateTime_Created < :to%1")
                .arg(values.size());
        values << from << to;
    }
    if (!account.isEmpty()) {
        clause += QStringLiteral(" AND %1 = :acct%2").arg(accountColumn).arg(values.size());
        values << account;
    }
    return clause;
}

// The day of a date-time column, to join a trade to its exchange order of the same day: the
// numbers alone meet every day's exchange order of that number.
QString dayOf(const QString& column, bool odbc) {
    // Both forms give "yyyy-mm-dd": style 23 in SQL Server, or the first ten characters of the
    // stored text otherwise.
    return odbc ? QStringLiteral("CONVERT(char(10), %1, 23)").arg(column)
                : QStringLiteral("substr(%1, 1, 10)").arg(column);
}

QString sameDayExchJoin(bool odbc) {
    return QStringLiteral(" ON t.Exch_No = e.Exch_No AND ") +
           dayOf(QStringLiteral("t.DateTime_Created"), odbc) + QStringLiteral(" = ") +
           dayOf(QStringLiteral("e.DateTime_Created"), odbc);
}

void stampOrderDates(const rt::TDataSet& row, TzubOrder& order) {
    QString date, time;
    splitDateTime(row.FieldByName(QStringLiteral("DateTime_Created")).Value(), date, time);
    // The creation values must be stored before the second split, which reuses the same two
    // variables. Of the modified column only the time is used; the order's day stays that of its
    // creation.
    order.setOrderDate(date);
    order.createTime = time;
    splitDateTime(row.FieldByName(QStringLiteral("DateTime_Modified")).Value(), date, time);
    order.orderTime = time.isEmpty() ? order.createTime : time;
}

}  // namespace

// --- the list ---

TZUBHistoryList::TZUBHistoryList() : m_repoIndex(std::make_unique<TElHashList>()) {}

void TZUBHistoryList::ensureUsers() {
    // The list may be made before the login (a view's prototype): the member users are
    // taken when the first load needs them.
    if (!Users().isEmpty())
        return;
    // Without a profile the list stays empty, and the next load tries again.
    if (TUserProfile* profile = TUserProfile::GetInstance())
        LoadUserTable(profile->UserID, profile->MemberText);
}

TZUBHistoryList::~TZUBHistoryList() {
    // Another list may have become the instance meanwhile, and that pointer must stay.
    if (g_history == this)
        g_history = nullptr;
    // Orders list their exchange orders and those their trades: the orders go first.
    clearOrders();
}

TZUBHistoryList* TZUBHistoryList::GetInstance() {
    return g_history;
}

// The former list is neither freed nor told; whoever made it still owns it.
void TZUBHistoryList::SetInstance(TZUBHistoryList* list) {
    g_history = list;
    TZubDM::AddDataMap(kAlias, kSection);
}

TZUBHistoryList* TZUBHistoryList::AcquireShared(
    const std::function<std::unique_ptr<TZUBHistoryList>()>& make) {
    // Only the first holder's factory is called. Later callers get the same list and their factory
    // is ignored, so each call must be paired with one ReleaseShared.
    if (!g_shared) {
        g_shared = make();
        SetInstance(g_shared.get());
    }
    ++g_sharedHolders;
    return g_shared.get();
}

void TZUBHistoryList::ReleaseShared() {
    // The test for more than 0 keeps a surplus release from pushing the count below zero, which
    // would upset the next holders.
    if (g_sharedHolders > 0 && --g_sharedHolders == 0)
        g_shared.reset();  // its destructor clears the instance
}

rt::TDatabase* TZUBHistoryList::historyDatabase() {
    // The alias is mapped here as well as in SetInstance, so a list that was never made the
    // instance can still open the database.
    TZubDM::AddDataMap(kAlias, kSection);
    return TZubDM::GetInstance().GetDatabase(kAlias);
}

QString TZUBHistoryList::ExchangeOrderKey(const TexchOrder& e) {
    // Numbers come back on other days, so the day is part of the key: number 1234 becomes "1234@"
    // and its day. Without a day the number stands alone.
    return e.orderDate().isEmpty() ? e.orderNo : e.orderNo + u'@' + e.orderDate();
}

QString TZUBHistoryList::TradeKey(const TzubTrade& t) {
    // The day counts only when the trade has a time as well. A trade without either is known by
    // its bare number.
    return t.exeTime.isEmpty() || t.tradeDate().isEmpty() ? t.tradeNo
                                                        : t.tradeNo + u'@' + t.tradeDate();
}

QString TZUBHistoryList::TradeExchangeKey(const TzubTrade& t) {
    // This must give the same form as ExchangeOrderKey, number, "@" and day, or a trade would not
    // find its exchange order.
    return t.exeTime.isEmpty() || t.tradeDate().isEmpty() ? t.exchNo : t.exchNo + u'@' + t.tradeDate();
}

QString TZUBHistoryList::RepoTradeKey(const TzubTrade& t) {
    // The order number is part of this key, so one trade number under two orders makes two
    // records.
    QString key = t.tradeNo + u'@' + t.orderNo;
    if (!t.tradeDate().isEmpty())
        key += u'@' + t.tradeDate();
    return key;
}

double TZUBHistoryList::tradeValue(const TzubTrade& t, const TzubOrder& order) {
    const double value = double(t.fillPrice) * double(t.fillQty);
    // A trade on the order's own side adds and one on the other side takes away: 500 at 10 counts
    // as 5000 or as -5000.
    return t.side == order.side ? value : -value;
}

TexchOrder* TZUBHistoryList::FindSubOrder(const QString& key) const {
    auto it = m_exchOwned.find(key);
    return it == m_exchOwned.end() ? nullptr : it->second.get();
}

TzubTrade* TZUBHistoryList::FindTrade(const QString& key) const {
    auto it = m_tradesOwned.find(key);
    return it == m_tradesOwned.end() ? nullptr : it->second.get();
}

void TZUBHistoryList::ClearAll() {
    // Listeners are told while the records still exist. Then the orders go before what they point
    // to, and the parked lists, which hold bare pointers, are emptied before the maps that own the
    // records. The repo trades are not touched here.
    FireClearOrder();
    clearOrders();
    m_parkedExch.clear();
    m_parkedTrades.clear();
    m_tradesOwned.clear();
    m_exchOwned.clear();
}

void TZUBHistoryList::ReceiveOrder(std::unique_ptr<TzubOrder> order) {
    if (!order || !Numbered("order", order->zubOrderNo))
        return;
    // From here on the record that AddOrder returns is used, because the local pointer has been
    // moved from.
    TzubOrder* kept = TZUBOrderList::AddOrder(std::move(order));
    // Exchange orders that came before their order.
    const QList<TexchOrder*> waiting = m_parkedExch.values(kept->zubOrderNo);
    m_parkedExch.remove(kept->zubOrderNo);
    for (TexchOrder* e : waiting) {
        // An exchange order takes its side from its order, so the side has to wait until the two
        // meet.
        e->side = kept->side;
        kept->addExchOrder(e);
        // AddTrade had no order to credit when these trades came, so their amounts are added now.
        if (TElHashList* trades = e->tradeList())
            for (int i = 0; i < trades->Count(); ++i)
                kept->turnover +=
                    tradeValue(*static_cast<TzubTrade*>(trades->GetByIndex(i)), *kept);
        kept->changed = true;
    }
}

void TZUBHistoryList::ReceiveExchangeOrder(std::unique_ptr<TexchOrder> exchOrder) {
    AddExchangeOrder(std::move(exchOrder));
}

void TZUBHistoryList::ReceiveTrade(std::unique_ptr<TzubTrade> trade) {
    AddTrade(std::move(trade));
}

void TZUBHistoryList::ReceiveRepoTrade(std::unique_ptr<TzubTrade> trade) {
    AddRepoTrade(std::move(trade));
}

TexchOrder* TZUBHistoryList::AddExchangeOrder(std::unique_ptr<TexchOrder> exchOrder) {
    if (!exchOrder || !Numbered("exchange order", exchOrder->orderNo))
        return nullptr;
    const QString key = ExchangeOrderKey(*exchOrder);
    // A repeat is copied into the record already held. Its address stays the same, so the order
    // that lists it and the trades linked to it are undisturbed.
    if (TexchOrder* held = FindSubOrder(key)) {
        held->assign(*exchOrder);
        return held;
    }
    TexchOrder* e = exchOrder.get();
    // The map takes ownership first; the order and the parked list then hold bare pointers to the
    // record.
    m_exchOwned[key] = std::move(exchOrder);
    TzubOrder* order = getOrderByOrderNum(e->zubOrderNo);
    if (order) {
        e->side = order->side;
        order->addExchOrder(e);
    } else {
        // Parked under the order's number, where ReceiveOrder looks when that order comes. Several
        // exchange orders may wait under one number.
        m_parkedExch.insert(e->zubOrderNo, e);
    }
    // Parked trades are stored under their own trade key, so the whole list is walked to find
    // those of this exchange order. erase returns the next entry, which is why the step forward
    // stands only in the other branch.
    for (auto it = m_parkedTrades.begin(); it != m_parkedTrades.end();) {
        if (TradeExchangeKey(*it.value()) == key) {
            e->addTrade(it.value());
            it = m_parkedTrades.erase(it);
        } else {
            ++it;
        }
    }
    // This has to follow the loop above, or the trades just taken from parking would be left out
    // of the amount. Without an order yet, ReceiveOrder does the sum later.
    if (order) {
        if (TElHashList* trades = e->tradeList())
            for (int i = 0; i < trades->Count(); ++i)
                order->turnover +=
                    tradeValue(*static_cast<TzubTrade*>(trades->GetByIndex(i)), *order);
        order->changed = true;
    }
    return e;
}

TzubTrade* TZUBHistoryList::AddTrade(std::unique_ptr<TzubTrade> trade) {
    if (!trade || !Numbered("trade", trade->tradeNo))
        return nullptr;
    const QString key = TradeKey(*trade);
    const QString exchKey = TradeExchangeKey(*trade);
    // The order is reached only through the exchange order, so a trade whose exchange order is
    // unknown has no order to credit yet.
    TexchOrder* e = FindSubOrder(exchKey);
    TzubOrder* order = e ? getOrderByOrderNum(e->zubOrderNo) : nullptr;
    // A trade counts for its order's traded amount while its status is 2 or 3; a repeat
    // takes the old record's share out and puts its own in by the same rule, so the amount
    // cannot drift whatever the order of the repeats.
    const auto counts = [](const TzubTrade& t) { return t.status == 2 || t.status == 3; };
    if (TzubTrade* held = FindTrade(key)) {
        if (order) {
            // If 100 at 5 is repeated as 100 at 6, 500 goes out and 600 comes in. A repeat whose
            // status no longer counts just takes the 500 out.
            if (counts(*held))
                order->turnover -= tradeValue(*held, *order);
            if (counts(*trade))
                order->turnover += tradeValue(*trade, *order);
            order->changed = true;
        }
        // Overwritten last, because the former price, quantity, side and status were needed above.
        held->assign(*trade);
        return held;
    }
    TzubTrade* t = trade.get();
    m_tradesOwned[key] = std::move(trade);
    if (!e) {
        // The trade waits until AddExchangeOrder receives a record with the matching key, and its
        // amount is counted then or when the order comes.
        m_parkedTrades.insert(key, t);
        return t;
    }
    e->addTrade(t);
    if (order) {
        if (counts(*t))
            order->turnover += tradeValue(*t, *order);
        order->changed = true;
    }
    return t;
}

TzubTrade* TZUBHistoryList::AddRepoTrade(std::unique_ptr<TzubTrade> trade) {
    if (!trade)
        return nullptr;
    const QString key = RepoTradeKey(*trade);
    auto it = m_repoOwned.find(key);
    // Repo trades stand apart from the order tree: they are not linked to an order or counted in a
    // turnover. A repeat updates the record in place.
    if (it != m_repoOwned.end()) {
        it->second->assign(*trade);
        return it->second.get();
    }
    TzubTrade* t = trade.get();
    m_repoOwned[key] = std::move(trade);
    // The index gets a bare pointer to the record that the map owns, and only for a new key, so a
    // repeat adds no second entry.
    m_repoIndex->AddItem(key, t);
    return t;
}

// --- the history database ---

void TZUBHistoryList::LoadHistory(const QString& account, const QString& fromDate,
                                  const QString& toDate) {
    ClearAll();
    loadHistoryFromDatabase(account, fromDate, toDate);
}

void TZUBHistoryList::loadHistoryFromDatabase(const QString& account, const QString& fromDate,
                                              QString toDate) {
    // A bare day covers the whole of it: the bound is exclusive, so it is the next midnight
    // (a bound of 23:59:59 would lose that last second).
    if (toDate.size() == 10) {
        // An end that already has a time, or that is no valid day, goes to the query unchanged and
        // is still exclusive.
        const QDate day = QDate::fromString(toDate, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            toDate =
                day.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    }
    ensureUsers();
    const QStringList users = Users();
    // The three queries below each catch their own failure, so one that fails is logged and the
    // others still run.
    const auto failed = [](const std::exception& error) {
        zubLogMsg(QStringLiteral("Query From ZUBHistory Failed: ") + errorText(error), zubLogInfo);
    };
    rt::TDatabase* db = historyDatabase();
    if (!db) {
        zubLogMsg(QStringLiteral("Query From ZUBHistory Failed: no database"), zubLogInfo);
        return;
    }
    try {
        QVariantList v;
        // The same users are bound twice, under two prefixes, because the placeholder names must
        // differ within one statement.
        const QString list = orderBindList(QStringLiteral("u"), users, v);
        const QString list2 = orderBindList(QStringLiteral("r"), users, v);
        const QString sql =
            QStringLiteral("SELECT o.* FROM ZUBTrade_File o WHERE (o.User_No IN (") + list +
            QStringLiteral(") OR o.runner IN (") + list2 + QStringLiteral("))") +
            rangeClause(account, fromDate, toDate, QStringLiteral("o.Account"), v) +
            QStringLiteral(" ORDER BY o.Order_No");
        eachHistoryRow(db, sql, v, [&](const rt::TDataSet& row) {
            auto order = createOrder();
            orderReadOrderRow(row, *order);
            stampOrderDates(row, *order);
            // Without this column the price stays as the row reader left it, and one still at 0 is
            // worked out at the end of the load.
            if (dbrow::present(row, "ave_price"))
                order->avgPrice = dbrow::number(row, "ave_price");
            ReceiveOrder(std::move(order));
        });
    } catch (const std::exception& error) {
        failed(error);
    }
    // Exchange orders: the day's rows of the orders in range go through a temporary table
    // first, so the user condition reads the order's runner beside the exchange order's user.
    const bool odbc = isOdbc(db);
    // A leading "#" makes the table temporary in SQL Server; the other form says so in its CREATE
    // statement.
    const QString temp = odbc ? QStringLiteral("#histexch") : QStringLiteral("histexch");
    try {
        QVariantList v;
        // With ODBC the INTO inside the select creates the table. Otherwise the same select is
        // placed behind CREATE TEMP TABLE, so both ways share its columns and conditions.
        const QString select =
            QStringLiteral("SELECT e.*, o.Order_Type AS Order_Type, o.runner AS runner") +
            (odbc ? QStringLiteral(" INTO ") + temp : QString()) +
            QStringLiteral(
                " FROM Exch_File e JOIN ZUBTrade_File o ON e.Order_No = o.Order_No WHERE 1 = 1") +
            rangeClause(account, fromDate, toDate, QStringLiteral("o.Account"), v);
        execHistory(
            db,
            odbc ? select
                 : QStringLiteral("CREATE TEMP TABLE ") + temp + QStringLiteral(" AS ") + select,
            v);
        // A failure while reading is caught here, inside the outer try, so that the DROP below
        // still runs. A table left behind would make the next load on this connection fail to
        // create it.
        try {
            QVariantList u;
            const QString list = orderBindList(QStringLiteral("u"), users, u);
            const QString list2 = orderBindList(QStringLiteral("r"), users, u);
            eachHistoryRow(
                db,
                QStringLiteral("SELECT * FROM ") + temp + QStringLiteral(" WHERE user_no IN (") +
                    list + QStringLiteral(") OR runner IN (") + list2 +
                    QStringLiteral(") ORDER BY order_no, datetime_created"),
                u, [&](const rt::TDataSet& row) {
                    auto e = createExchOrder();
                    orderReadExchOrderRow(row, *e);
                    QString date, time;
                    splitDateTime(row.FieldByName(QStringLiteral("DateTime_Created")).Value(), date,
                                  time);
                    // The day must be set before the record is handed over, since its key is made
                    // from it.
                    e->setOrderDate(date);
                    ReceiveExchangeOrder(std::move(e));
                });
        } catch (const std::exception& error) {
            failed(error);
        }
        execHistory(db, QStringLiteral("DROP TABLE ") + temp, {});
    } catch (const std::exception& error) {
        failed(error);
    }
    try {
        QVariantList v;
        const QString list = orderBindList(QStringLiteral("u"), users, v);
        // The left joins keep trades that have no exchange order or order on file, but only while
        // no range is given: the range tests the order's creation time, which is null for them.
        const QString sql =
            QStringLiteral(
                "SELECT t.*, e.Order_No AS Order_No FROM Trans_File t LEFT JOIN Exch_File e") +
            sameDayExchJoin(odbc) +
            QStringLiteral(
                " LEFT JOIN ZUBTrade_File o ON e.Order_No = o.Order_No WHERE t.user_no IN (") +
            list + u')' + rangeClause(account, fromDate, toDate, QStringLiteral("t.Account"), v) +
            QStringLiteral(" ORDER BY o.DateTime_Created");
        eachHistoryRow(db, sql, v, [&](const rt::TDataSet& row) {
            auto t = std::make_unique<TzubTrade>();
            orderReadTradeRow(row, *t);
            QString date, time;
            splitDateTime(row.FieldByName(QStringLiteral("DateTime_Created")).Value(), date, time);
            // Both the day and the time are needed before ReceiveTrade, because the trade's own
            // key and the one that finds its exchange order use them.
            t->setTradeDate(date);
            t->exeTime = time;
            ReceiveTrade(std::move(t));
        });
    } catch (const std::exception& error) {
        failed(error);
    }
    // Comes last, because the prices are worked out from trades that have to be linked by now.
    FillMissingAveragePrices();
}

void TZUBHistoryList::FillMissingAveragePrices() {
    // A history without the average price column still shows what the fills paid: the
    // order's own routine works it out from its trades. The traded amount stays the list's.
    for (int i = 0; i < getOrderCount(); ++i) {
        TzubOrder* order = getOrderByIndex(i);
        // An order without fills has no price to work out, and a price that came with the row is
        // kept.
        if (!order || order->fillQty == 0 || order->avgPrice != 0)
            continue;
        // Saved so that whatever calAveragePrice does to the turnover is undone two lines below.
        const double turnover = order->turnover;
        order->calAveragePrice();
        order->turnover = turnover;
    }
}

void TZUBHistoryList::LoadRepoTrades() {
    // The window opens 273 days before today, at the start of that day, and has no upper end.
    const QString start =
        rt::Clock::now().date().addDays(-273).toString(QStringLiteral("yyyy-MM-dd"));
    try {
        rt::TDatabase* db = historyDatabase();
        // Thrown inside the try so that an absent database is logged like a failed query and the
        // event below is still fired.
        if (!db)
            throw rt::Exception(QStringLiteral("no database"));
        QVariantList v{start};
        // Only trades of orders with bit 23 of instruction2 (8388608) set are read. DISTINCT folds
        // rows that the joins return twice.
        QString sql =
            QStringLiteral(
                "SELECT DISTINCT t.*, o.Order_No AS Order_No, o.currency AS currency, "
                "o.instruction2 AS instruction2,"
                " o.Exchange AS Exchange FROM Trans_File t JOIN Exch_File e") +
            sameDayExchJoin(isOdbc(db)) +
            QStringLiteral(
                " JOIN ZUBTrade_File o ON e.Order_No = o.Order_No"
                " WHERE (o.instruction2 & 8388608) <> 0 AND t.DateTime_Created >= :DateTime");
        ensureUsers();
        // The user condition is left out when allUsers is set. Otherwise the ids follow the start
        // day in v, just as their placeholders follow :DateTime in the text.
        if (!allUsers)
            sql += QStringLiteral(" AND t.user_no IN (") +
                   orderBindList(QStringLiteral("u"), Users(), v) + u')';
        eachHistoryRow(
            db, sql + QStringLiteral(" ORDER BY t.DateTime_Created"), v,
            [&](const rt::TDataSet& row) {
                auto t = std::make_unique<TzubTrade>();
                orderReadTradeRow(row, *t);
                QString date, time;
                splitDateTime(row.FieldByName(QStringLiteral("DateTime_Created")).Value(), date,
                              time);
                t->setTradeDate(date);
                t->exeTime = time;
                // The order number must be in place before ReceiveRepoTrade, whose key contains
                // it.
                t->orderNo = row.FieldByName(QStringLiteral("Order_No")).AsString().trimmed();
                // The remark is replaced with the order's currency, so that is what readers of a
                // repo trade find there.
                t->remark = row.FieldByName(QStringLiteral("currency")).AsString().trimmed();
                t->exchange = row.FieldByName(QStringLiteral("Exchange")).AsString().trimmed();
                ReceiveRepoTrade(std::move(t));
            });
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Query From ZUBHistory Repo Failed: ") + errorText(error),
                  zubLogInfo);
    }
    // Fired after a failure too. A reload does not clear the repo trades first, so listeners then
    // still find those read earlier.
    FireChannelizedEvent(QStringLiteral(CID_REPOTRADEUPDATE), this);
}

void TZUBHistoryList::LoadAll() {
    loading = true;
    ClearAll();
    // An empty account and empty dates add no conditions, so the users' whole history is read.
    loadHistoryFromDatabase(QString(), QString(), QString());
    loading = false;
}

// --- the order server's history queries ---

namespace {

void setField(TexchOrder& record, int tag, const QString& value) {
    const QString v = value.trimmed();
    // An empty value is skipped, so the record keeps its default instead of having it overwritten
    // with nothing.
    if (!v.isEmpty())
        record.updateField(QString::number(tag), v);
}

void setField(TzubTrade& record, int tag, const QString& value) {
    const QString v = value.trimmed();
    if (!v.isEmpty())
        record.updateField(QString::number(tag), v);
}

int sideOf(const TAttrObject& row) {
    const QString side = row.getValue(11).trimmed();
    // -1 marks a row without a side, because 0 is what toInt gives for text that is no number.
    return side.isEmpty() ? -1 : side.toInt();
}

// Side, status and the times of an order or exchange-order row: created in 33, changed in
// 1119 (the creation time when the row has none).
void readRowCommon(const TAttrObject& row, TexchOrder& record) {
    record.side = sideOf(row);
    record.status = record.RawStatus(row.getValue(5).trimmed());
    QString date, time, changedDate, changedTime;
    splitDateTime(row.getValue(33), date, time);
    splitDateTime(row.getValue(1119), changedDate, changedTime);
    record.setOrderDate(date);
    record.createTime = time;
    record.orderTime = changedTime.isEmpty() ? time : changedTime;
}

}  // namespace

std::unique_ptr<TzubOrder> HistoryOrderFromRow(const TAttrObject& row) {
    auto order = std::make_unique<TzubOrder>();
    // These tags stand for the same field in the reply and in the record. Side 11, status 5 and
    // time 33 are left out because they need converting, which readRowCommon does.
    static const int sameTag[] = {6,   10,  0,   4,   3,   13,  47,  46, 34, 101, 40, 489,
                                  490, 491, 492, 41,  42,  400, 401, 70, 95, 20,  15, 455,
                                  456, 486, 459, 458, 460, 462, 418, 23, 25, 495, 188};
    for (int tag : sameTag)
        setField(*order, tag, row.getValue(tag));
    // Here the numbers differ: the reply's 200 and 266 go into the record's fields 74 and 487.
    setField(*order, 74, row.getValue(200));
    setField(*order, 487, row.getValue(266));
    // A row without a price leaves avgPrice alone, so FillMissingAveragePrices can fill it after
    // the last trade.
    if (!row.getValue(115).trimmed().isEmpty())
        order->avgPrice = row.getValue(115).trimmed().toDouble();
    readRowCommon(row, *order);
    return order;
}

std::unique_ptr<TexchOrder> HistoryExchOrderFromRow(const TAttrObject& row) {
    auto e = std::make_unique<TexchOrder>();
    for (int tag : {6, 7, 10, 0, 4, 3, 13, 47, 46, 101, 20, 78, 25})
        setField(*e, tag, row.getValue(tag));
    readRowCommon(row, *e);
    return e;
}

std::unique_ptr<TzubTrade> HistoryTradeFromRow(const TAttrObject& row) {
    auto t = std::make_unique<TzubTrade>();
    for (int tag : {7, 8, 10, 0, 4, 3, 13, 47, 46, 101, 43, 45})
        setField(*t, tag, row.getValue(tag));
    t->side = sideOf(row);
    t->status = t->RawStatus(row.getValue(5).trimmed());
    QString date;
    // The time goes straight into the trade. If the row has no readable time it stays empty, and
    // the trade's keys are then bare numbers without a day.
    splitDateTime(row.getValue(33), date, t->exeTime);
    t->setTradeDate(date);
    return t;
}

TAEZUBHistoryList::TAEZUBHistoryList() {
    bindReplies();
}

TAEZUBHistoryList::~TAEZUBHistoryList() {
    *m_alive = false;
}

void TAEZUBHistoryList::bindReplies() {
    orderITS* its = orderITS::GetInstance();
    // Without a client nothing is bound now; LoadHistory binds again before it asks.
    if (!its)
        return;
    // The client may outlive the list; a reply after the list went is dropped.
    std::weak_ptr<bool> alive = m_alive;
    // The captured pointer is weak and does not keep the flag alive, so it expires with the list
    // and this is then no longer touched.
    its->OnLoadHistoryOrders = [this, alive](TAttrObject* row, bool last) {
        if (!alive.expired())
            orderRow(row, last);
    };
    its->OnLoadHistorySubOrders = [this, alive](TAttrObject* row, bool last) {
        if (!alive.expired())
            exchOrderRow(row, last);
    };
    its->OnLoadHistoryTrades = [this, alive](TAttrObject* row, bool last) {
        if (!alive.expired())
            tradeRow(row, last);
    };
}

void TAEZUBHistoryList::LoadHistory(const QString& account, const QString& fromDate,
                                    const QString& toDate) {
    ClearAll();
    // Assigning the handlers replaces those of another list, so the replies go to the list that
    // asked last.
    bindReplies();
    // A user list set beforehand is kept. The login's users fill it only when it is empty, and
    // later loads then reuse them.
    if (UserList.isEmpty()) {
        ensureUsers();
        UserList = Users().join(u',');
    }
    // Without a client the list stays empty and OnHistoryLoaded is not called.
    if (orderITS* its = orderITS::GetInstance())
        its->CustomQueryOrderHistory(requestUser(), account, fromDate, toDate);
}

void TAEZUBHistoryList::rowDone(bool last) {
    // The three row handlers share this, so the event fires for whichever of them brings a last
    // row.
    if (last && OnHistoryLoaded)
        OnHistoryLoaded(this);
}

void TAEZUBHistoryList::orderRow(TAttrObject* row, bool last) {
    // A null row or one without an order number adds nothing, but its last flag is still passed
    // on, so an empty result also ends the load.
    if (row && !row->getValue(6).trimmed().isEmpty())
        ReceiveOrder(HistoryOrderFromRow(*row));
    rowDone(last);
}

void TAEZUBHistoryList::exchOrderRow(TAttrObject* row, bool last) {
    if (row && !row->getValue(7).trimmed().isEmpty())
        ReceiveExchangeOrder(HistoryExchOrderFromRow(*row));
    rowDone(last);
}

void TAEZUBHistoryList::tradeRow(TAttrObject* row, bool last) {
    if (row && !row->getValue(8).trimmed().isEmpty())
        ReceiveTrade(HistoryTradeFromRow(*row));
    // The prices are worked out before rowDone, so a handler of OnHistoryLoaded already sees them.
    if (last)
        FillMissingAveragePrices();
    rowDone(last);
}
