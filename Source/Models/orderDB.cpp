#include "orderDB.h"

#include "DatabaseAccess.h"
#include "Kx2OrderUtils.h"
#include "RecordServices.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "rtDatabase.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include <QDateTime>
#include <QTime>

namespace {

// The select lists of the three record kinds. Exchange orders take the side of their order.
const char kOrderSelect[] = "SELECT z.* FROM ZUBTrade_File z";
// The inner join drops an exchange order whose order row is missing. The alias z is also what the
// user filter needs to test z.runner, so it has to stay even for a caller that does not want the
// side.
const char kExchSelect[] =
    "SELECT e.*, z.Order_Type AS Order_Type FROM Exch_File e"
    " JOIN ZUBTrade_File z ON z.Order_No = e.Order_No";
const char kTradeSelect[] = "SELECT t.* FROM Trans_File t";

// Placeholders ":p0,:p1,..." for the values, which are bound, never written into the text.
QString bindList(const QString& prefix, const QStringList& values, QVariantList& bound) {
    // The number in a mark is the count of values bound so far, not the index within this list.
    // With users A and B, a call with prefix u followed by one with prefix r on the same bound
    // list gives ":u0,:u1" and then ":r2,:r3", so names stay distinct and each number is the
    // position of its value.
    QStringList marks;
    for (const QString& value : values) {
        marks << QStringLiteral(":%1%2").arg(prefix).arg(bound.size());
        bound << value;
    }
    if (marks.isEmpty()) {
        // An empty list matches nothing, as one empty literal would.
        marks << QStringLiteral(":%1%2").arg(prefix).arg(bound.size());
        bound << QString();
    }
    return marks.join(u',');
}

// Pairs parameters and values by position and ignores the placeholder names. The loop ends at the
// shorter of the two, so surplus values are dropped and surplus parameters are left unset.
void bindAll(rt::TQuery& query, const QVariantList& values) {
    for (int i = 0; i < query.ParamCount() && i < values.size(); ++i)
        query.Params(i).setValue(values.at(i));
}

// A column the result lacks reads as empty text, so a reader can ask for a column that only some
// statements select.
QString text(const rt::TDataSet& q, const QString& name) {
    return FindFieldByName(q, name) ? q.FieldByName(name).AsString() : QString();
}

// Optional columns are read only when the result has them, nullable ones only when set. A
// database of an older layout lacks some columns; their fields stay empty.
bool present(const rt::TDataSet& q, const QString& name) {
    // The name test has to come first: FieldByName is then asked only for a column that the result
    // has.
    return FindFieldByName(q, name) && !q.FieldByName(name).IsNull();
}

// Accepts both letters and numbers: "b" and "B" give 0, "S" gives 1, and "1" gives 1. The numeric
// form matters because orderSaveOrder passes the side as a number. Text that is neither, including
// an empty column, gives -1, so an unknown side is not taken for a buy.
int sideOf(const QString& code) {
    const QString c = code.trimmed().toUpper();
    if (c == u'B')
        return 0;
    if (c == u'S')
        return 1;
    bool ok = false;
    const int side = c.toInt(&ok);
    return ok ? side : -1;
}

// Exchange orders and trades take their account from here, through GetCNYMainAccountID, and so
// leave Account out of their tag tables. Orders and requests read the column as it stands, by tag
// 10.
QString accountOf(const rt::TDataSet& q) {
    QString account;
    GetCNYMainAccountID(text(q, QStringLiteral("Account")), account);
    return account;
}

// The display form of the request and manual-trade readers: "hh:nn:ss" of the value.
QString displayTime(const rt::TDataSet& q, const QString& name) {
    // Reads the field without testing that the column exists, so a statement whose rows come here
    // must select it. A null value gives empty text.
    const QVariant v = q.FieldByName(name).Value();
    if (v.isNull())
        return {};
    const QDateTime dt = v.toDateTime();
    if (dt.isValid())
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    // A value that does not convert to a valid date and time is treated as text, and
    // orderColumnTime cuts the time out of it.
    return orderColumnTime(v.toString());
}

// Ties a result column to the tag number under which the record's updateField takes its value. One
// column name can need different tags for different records: SystemRef is 486 for orders and
// requests but 457 for exchange orders and trades, so entries cannot be copied blindly between the
// tables.
struct TagColumn {
    const char* column;
    int tag;
    bool optional;
};

// Order columns that go in through the record's own tag reader.
const TagColumn kOrderTags[] = {
    {"Order_No", 6, false},         {"Account", 10, false},      {"Symbol", 0, false},
    {"Quantity", 4, false},         {"Limit_Price", 3, false},   {"User_No", 13, false},
    {"Hedge", 47, false},           {"Origin", 46, false},       {"Fill", 34, false},
    {"short_sell", 101, false},     {"instruction", 40, false},  {"instruction1", 489, false},
    {"instruction2", 490, true},    {"instruction3", 491, true}, {"instruction4", 492, true},
    {"price1", 41, false},          {"price2", 42, false},       {"price4", 494, false},
    {"operatorflag", 400, false},   {"working", 401, false},     {"creditchange", 70, false},
    {"netproceed", 95, false},      {"reference", 74, false},    {"Exchange", 20, false},
    {"BasketID", 455, false},       {"WaveID", 456, false},      {"SystemRef", 486, false},
    {"approvalChange", 459, false}, {"approvalID", 460, false},  {"rejectID", 462, false},
    {"Message", 25, false},         {"currency", 23, false},     {"held", 503, false},
    {"reqStatus", 1116, false},     {"StatusFlags", 442, true},  {"Open_Close", 12, false},
    {"Gateway", 632, true},         {"runner", 418, true},
};

// Passes each column as trimmed text to updateField, which does the conversion for the tag. An
// absent or null column is skipped, so the field keeps the value the record was created with
// instead of being overwritten by empty text. A TzubOrder can be passed as well, since it is a
// TexchOrder.
void readTags(const rt::TDataSet& q, TexchOrder& record, const TagColumn* begin,
              const TagColumn* end) {
    for (const TagColumn* c = begin; c != end; ++c) {
        const QString name = QString::fromLatin1(c->column);
        if (present(q, name))
            record.updateField(QString::number(c->tag), text(q, name).trimmed());
    }
}

// Fills an order from a row in two steps: the tagged columns first, then side, times and status,
// which need a conversion of their own and are assigned directly.
void openOrderQuery(const rt::TDataSet& q, TzubOrder& order) {
    readTags(q, order, std::begin(kOrderTags), std::end(kOrderTags));
    order.side = sideOf(text(q, QStringLiteral("Order_Type")));
    order.orderTime = orderColumnTime(text(q, QStringLiteral("DateTime_Modified")));
    order.createTime = orderColumnTime(text(q, QStringLiteral("DateTime_Created")));
    // A row without a usable modification time shows its creation time, so createTime must be set
    // before this test.
    if (order.orderTime.isEmpty())
        order.orderTime = order.createTime;
    order.status = order.RawStatus(text(q, QStringLiteral("Status")));
}

void openExchOrderQuery(const rt::TDataSet& q, TexchOrder& e) {
    static const TagColumn tags[] = {
        {"Order_No", 6, false},   {"Exch_No", 7, false},       {"Symbol", 0, false},
        {"Quantity", 4, false},   {"Price", 3, false},         {"user_no", 13, false},
        {"Hedge", 47, false},     {"Origin", 46, false},       {"Shortsell", 101, false},
        {"Exchange", 20, false},  {"ExchangeDest", 78, false}, {"remark", 25, true},
        {"SystemRef", 457, true},
    };
    readTags(q, e, std::begin(tags), std::end(tags));
    e.account = accountOf(q);
    e.side = sideOf(text(q, QStringLiteral("Order_Type")));
    e.orderTime = orderColumnTime(text(q, QStringLiteral("DateTime_Modified")));
    // Same fallback as for orders, but the creation column is read here directly because
    // createTime is filled only afterwards.
    if (e.orderTime.isEmpty())
        e.orderTime = orderColumnTime(text(q, QStringLiteral("DateTime_Created")));
    e.createTime = orderColumnTime(text(q, QStringLiteral("DateTime_Created")));
    e.status = e.RawStatus(text(q, QStringLiteral("Status")));
}

// Runs the same loop as readTags over its own table, because readTags takes a TexchOrder. Manual
// trades pass through here too, and their loader then replaces some of the fields.
void openTradeQuery(const rt::TDataSet& q, TzubTrade& t) {
    static const TagColumn tags[] = {
        {"Exch_No", 7, false},     {"Tran_No", 8, false},     {"Symbol", 0, false},
        {"Quantity", 4, false},    {"Trans_Price", 3, false}, {"user_no", 13, false},
        {"Hedge", 47, false},      {"Origin", 46, false},     {"Shortsell", 101, false},
        {"Trade_Type", 43, false}, {"BrokerID", 45, false},   {"exchange", 20, true},
    };
    for (const TagColumn& c : tags) {
        const QString name = QString::fromLatin1(c.column);
        if (present(q, name))
            t.updateField(QString::number(c.tag), text(q, name).trimmed());
    }
    // Handled apart from the table because this text is passed on untrimmed, while the loop trims
    // what it passes.
    if (present(q, QStringLiteral("SystemRef")))
        t.updateField(QStringLiteral("457"), text(q, QStringLiteral("SystemRef")));
    t.account = accountOf(q);
    t.side = sideOf(text(q, QStringLiteral("Order_Type")));
    t.exeTime = orderColumnTime(text(q, QStringLiteral("DateTime_Created")));
    t.status = t.RawStatus(text(q, QStringLiteral("Status")));
}

}  // namespace

// This reader and the two below let code that runs its own query fill records exactly as the
// loaders here do. The row must be the current one of an open result, and the record is the
// caller's.
void orderReadOrderRow(const rt::TDataSet& row, TzubOrder& order) {
    openOrderQuery(row, order);
}
void orderReadExchOrderRow(const rt::TDataSet& row, TexchOrder& exchOrder) {
    openExchOrderQuery(row, exchOrder);
}
void orderReadTradeRow(const rt::TDataSet& row, TzubTrade& trade) {
    openTradeQuery(row, trade);
}
// Successive calls for one statement must share the same bound list, and must be made in the order
// in which the lists appear in the text. Otherwise orderBindValues sets values on the wrong
// placeholders.
QString orderBindList(const QString& prefix, const QStringList& values, QVariantList& bound) {
    return bindList(prefix, values, bound);
}
void orderBindValues(rt::TQuery& query, const QVariantList& values) {
    bindAll(query, values);
}
// Runs a statement on a connection the caller supplies, which must not be null. The data set
// handed to read is the local query standing on the current row, so read must take what it needs
// at once and not keep the reference: the next step moves it and the return destroys it.
void orderEachRow(rt::TDatabase* database, const QString& sql, const QVariantList& values,
                  const std::function<void(rt::TDataSet&)>& read) {
    rt::TQuery q(database);
    q.setSQL(sql);
    // Binding comes after the text is set and before Open, since the parameters belong to the
    // statement and must hold their values when it runs.
    bindAll(q, values);
    q.Open();
    for (; !q.Eof(); q.Next())
        read(q);
}

namespace {

// Reads a request row into an order record. Both time columns go through displayTime, so the
// result must have them. Unlike openOrderQuery it reads no Status column and does not fall back
// from the modification time to the creation time.
void openRequestQuery(rt::TDataSet& q, TzubOrder& r) {
    static const TagColumn tags[] = {
        {"Order_No", 6, false},       {"Account", 10, false},       {"Symbol", 0, false},
        {"Quantity", 4, false},       {"Limit_Price", 3, false},    {"User_No", 13, false},
        {"command", 187, false},      {"lastuser", 463, false},     {"instruction", 40, false},
        {"instruction1", 489, false}, {"instruction2", 490, false}, {"instruction3", 491, false},
        {"instruction4", 492, false}, {"req_No", 530, false},       {"Exchange", 20, false},
        {"Message", 25, false},       {"operatorflag", 400, false}, {"SystemRef", 486, false},
        {"reference", 74, false},     {"runner", 418, false},       {"Short_sell", 101, false},
    };
    readTags(q, r, std::begin(tags), std::end(tags));
    r.side = sideOf(text(q, QStringLiteral("Order_Type")));
    r.orderTime = displayTime(q, QStringLiteral("DateTime_Modified"));
    r.createTime = displayTime(q, QStringLiteral("DateTime_Created"));
}

// Runs a statement and hands each row to the reader.
void eachRow(const QString& sql, const QVariantList& values,
             const std::function<void(rt::TDataSet&)>& read) {
    // Without a database nothing is read and no callback runs, which to the caller looks the same
    // as an empty result.
    if (rt::TDatabase* database = orderDatabase())
        orderEachRow(database, sql, values, read);
}

// The stored-procedure counterpart of eachRow, with the same silent return when there is no
// database. The reader again gets the live data set, valid only during its call.
void eachProcRow(const QString& procName, const QStringList& arguments,
                 const std::function<void(rt::TDataSet&)>& read) {
    rt::TDatabase* database = orderDatabase();
    if (!database)
        return;
    rt::TStoredProc proc(database);
    proc.StoredProcName = procName;
    // Arguments are matched to these names by index, so a caller may pass at most three, in this
    // order. procArguments returns them that way.
    const char* names[] = {"@users", "@reserved", "@markets"};
    for (int i = 0; i < arguments.size(); ++i)
        proc.CreateParam(rt::ftString, QString::fromLatin1(names[i]), rt::ptInput)
            .setValue(arguments.at(i));
    proc.Open();
    for (; !proc.Eof(); proc.Next())
        read(proc);
}

void readOrders(const QString& sql, const QVariantList& values, const TOrderFactory& factory,
                const TOrderCallback& callback) {
    eachRow(sql, values, [&](rt::TDataSet& q) {
        // The factory lets a caller receive its own subclass of the record; without one a plain
        // TzubOrder is made. The record then belongs to the callback, and if there is no callback
        // it is freed at the end of the row.
        auto order = factory ? factory() : std::make_unique<TzubOrder>();
        openOrderQuery(q, *order);
        if (callback)
            callback(std::move(order));
    });
}

void readExchOrders(const QString& sql, const QVariantList& values,
                    const TExchOrderFactory& factory, const TExchOrderCallback& callback) {
    eachRow(sql, values, [&](rt::TDataSet& q) {
        auto e = factory ? factory() : std::make_unique<TexchOrder>();
        openExchOrderQuery(q, *e);
        if (callback)
            callback(std::move(e));
    });
}

void readTrades(const QString& sql, const QVariantList& values, const TTradeCallback& callback) {
    eachRow(sql, values, [&](rt::TDataSet& q) {
        auto t = std::make_unique<TzubTrade>();
        openTradeQuery(q, *t);
        if (callback)
            callback(std::move(t));
    });
}

// Builds the argument texts for the three query procedures. When byList is false the given users
// are ignored and the logged-in user's id is taken instead.
QStringList procArguments(bool byList, const QStringList& users, const QStringList& markets) {
    QString userText, marketText;
    QStringList who = users;
    if (!byList) {
        who.clear();
        // Without a profile the list stays empty and is formatted as one empty literal. The local
        // procedures parse that back to no users and return no rows, so a missing login does not
        // widen the query.
        if (TUserProfile* profile = TUserProfile::GetInstance())
            who << profile->UserID;
    }
    FormatStringListAsQuotedString(who, userText);
    FormatStringListAsQuotedString(markets, marketText);
    // The middle entry fills the reserved argument and keeps the markets in third place, where
    // eachProcRow names them @markets.
    return {userText, QString(), marketText};
}

// SQLite has no stored procedures: on a local database file (tests, the demo) the three
// query procedures run as these local forms. Their arguments: (users, reserved, markets), each a
// comma list of quoted literals as the broker's procedures take them. Rows of the users' orders
// (their own or run by them) in the listed markets (the exchange of the order, of the exchange
// order or of the trade); the values are bound, never spliced into the statement.
void queryByUsersAndMarkets(rt::TStoredProcCall& call, const QString& select,
                            const QString& userColumn, const QString& runnerColumn,
                            const QString& exchangeColumn, const QString& order) {
    // Undoes the quoting of FormatStringListAsQuotedString, so the bare values can be bound one by
    // one.
    const QStringList users =
        ParseQuotedStringList(call.Value(QStringLiteral("@users")).toString());
    const QStringList markets =
        ParseQuotedStringList(call.Value(QStringLiteral("@markets")).toString());
    QStringList userMarks, runnerMarks, marketMarks;
    for (int i = 0; i < users.size(); ++i) {
        userMarks << QStringLiteral(":u%1").arg(i);
        runnerMarks << QStringLiteral(":r%1").arg(i);
        // Each user is stored under two names because the list is used twice in the statement,
        // once for the user column and once for the runner column, and each placeholder looks up
        // its own name.
        call.ResultValues.insert(QStringLiteral("u%1").arg(i), users.at(i));
        call.ResultValues.insert(QStringLiteral("r%1").arg(i), users.at(i));
    }
    for (int i = 0; i < markets.size(); ++i) {
        marketMarks << QStringLiteral(":m%1").arg(i);
        call.ResultValues.insert(QStringLiteral("m%1").arg(i), markets.at(i));
    }
    // An IN list needs at least one entry, so when users or markets are empty the statement gets a
    // condition that is never true. The result then has the usual columns and no rows.
    if (userMarks.isEmpty() || marketMarks.isEmpty()) {
        call.ResultSQL = select + QStringLiteral(" WHERE 1=0");
        return;
    }
    // The brackets around the OR are essential: without them AND would bind tighter, and rows
    // matching the user column would come from every market. For users A and B and one market the
    // order query reads "WHERE (z.User_No IN (:u0,:u1) OR z.runner IN (:r0,:r1)) AND z.Exchange IN
    // (:m0)", followed by the sort.
    call.ResultSQL = select + QStringLiteral(" WHERE (") + userColumn + QStringLiteral(" IN (") +
                     userMarks.join(u',') + QStringLiteral(") OR ") + runnerColumn +
                     QStringLiteral(" IN (") + runnerMarks.join(u',') + QStringLiteral(")) AND ") +
                     exchangeColumn + QStringLiteral(" IN (") + marketMarks.join(u',') +
                     QStringLiteral(") ORDER BY ") + order;
}

// Gives each procedure its select and the columns to filter and sort by. The selected columns must
// be those that the matching reader expects, since rows from here and from a server's procedures
// go through the same code.
void registerLocalQueryProcedures() {
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_query_UserAccountOrders"), [](rt::TStoredProcCall& call) {
            queryByUsersAndMarkets(call, QStringLiteral("SELECT z.* FROM ZUBTrade_File z"),
                                   QStringLiteral("z.User_No"), QStringLiteral("z.runner"),
                                   QStringLiteral("z.Exchange"), QStringLiteral("z.Order_No"));
        });
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_query_SubOrders"), [](rt::TStoredProcCall& call) {
            queryByUsersAndMarkets(
                call,
                QStringLiteral("SELECT e.*, z.Order_Type AS Order_Type FROM Exch_File e"
                               " JOIN ZUBTrade_File z ON z.Order_No = e.Order_No"),
                QStringLiteral("e.user_no"), QStringLiteral("z.runner"),
                QStringLiteral("e.Exchange"), QStringLiteral("e.Order_No, e.DateTime_Created"));
        });
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_query_Trades"), [](rt::TStoredProcCall& call) {
            // Left joins keep a trade whose exchange order or order is missing; it can still match
            // by its own user. The market is the trade's own exchange and, where that is null, the
            // one of its exchange order.
            queryByUsersAndMarkets(
                call,
                QStringLiteral("SELECT t.* FROM Trans_File t LEFT JOIN Exch_File e ON"
                               " e.Exch_No = t.Exch_No LEFT JOIN ZUBTrade_File z ON"
                               " z.Order_No = e.Order_No"),
                QStringLiteral("t.user_no"), QStringLiteral("z.runner"),
                QStringLiteral("COALESCE(t.exchange, e.Exchange)"),
                QStringLiteral("t.DateTime_Created"));
        });
}

}  // namespace

// Cuts the time out of a date and time text and normalises it: "2024-01-05 9:05:07.123" loses
// everything up to the blank, then the fraction, and comes out as "09:05:07". Text without a blank
// is taken as a time already. Whatever does not parse as hours, minutes and seconds gives empty
// text, which the readers use as the sign to fall back to another column.
QString orderColumnTime(const QString& value) {
    QString t = value.trimmed();
    if (t.isEmpty())
        return {};
    const int blank = t.indexOf(u' ');
    if (blank >= 0)
        t = t.mid(blank + 1).trimmed();
    // Fractions of a second that some servers append are not part of the time shown.
    const int dot = t.indexOf(u'.');
    if (dot >= 0)
        t.truncate(dot);
    const QTime time = QTime::fromString(t, QStringLiteral("H:m:s"));
    return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
}

// Quotes each entry and doubles the quotes inside it, so O'N becomes 'O''N' and
// ParseQuotedStringList can restore it. The previous content of text is replaced.
void FormatStringListAsQuotedString(const QStringList& list, QString& text) {
    QStringList literals;
    for (const QString& entry : list) {
        QString escaped = entry;
        escaped.replace(u'\'', QStringLiteral("''"));
        literals << u'\'' + escaped + u'\'';
    }
    // An empty list becomes one empty literal, which keeps an IN list built from it well formed.
    // Parsing drops that entry again.
    text = literals.isEmpty() ? QStringLiteral("''") : literals.join(u',');
}

// Walks the text once, switching between inside and outside a literal. A comma inside quotes
// belongs to the value, one outside ends it, and other characters outside quotes, such as blanks,
// are ignored. For example 'A,B', 'O''N' gives the two values A,B and O'N.
QStringList ParseQuotedStringList(const QString& text) {
    QStringList values;
    QString current;
    bool inside = false;
    bool any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inside) {
            if (c == u'\'') {
                // Two quotes in a row inside a literal stand for one quote character. The extra
                // step over the second one keeps it from being read as the end of the literal.
                if (i + 1 < text.size() && text.at(i + 1) == u'\'') {
                    current += u'\'';
                    ++i;
                } else {
                    inside = false;
                }
            } else {
                current += c;
            }
        } else if (c == u'\'') {
            inside = true;
            any = true;
        } else if (c == u',') {
            values << current;
            current.clear();
            any = false;
        }
    }
    // The last value has no comma after it and is added here. After a trailing comma the flag is
    // false and current is empty, so no further value is added.
    if (any || !current.isEmpty())
        values << current;
    // Empty entries are removed wherever they stand, so the literal that stands for an empty list
    // yields no values at all.
    values.removeAll(QString());
    return values;
}

bool FindFieldByName(const rt::TDataSet& query, const QString& name) {
    // The result's own name index (case-insensitive), not a walk over every column: the row
    // readers ask for some forty optional columns on each row.
    return !query.FieldIndexes(name).isEmpty();
}

rt::TDatabase* orderDatabase() {
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(QStringLiteral("zubdata"));
    // The local procedures are registered once per process, at the first call that finds an SQLite
    // connection. Until then each call tests again, so a database that becomes available later
    // still gets them. Other drivers use the procedures of their server.
    static bool registered = false;
    if (database && !registered && database->connectedDriverName() == QLatin1String("QSQLITE")) {
        registered = true;
        registerLocalQueryProcedures();
    }
    return database;
}

// Stores the order through sp_insert_new_order and writes the resulting times, and for a new order
// its number, back into it. Errors caught here are not thrown on: they are logged and the order
// gets status -1, error code -10 and a message, so a caller must look at the order to learn
// whether it was saved.
void orderSaveOrder(TzubOrder& order) {
    rt::TDatabase* database = orderDatabase();
    rt::TStoredProc proc(database);
    try {
        if (!database)
            throw rt::Exception(QStringLiteral("database zubdata is not available"));
        proc.StoredProcName = QStringLiteral("sp_insert_new_order");
        PrepareStoredProc(proc.StoredProcName, proc);
        auto set = [&](const char* name, const QVariant& value) {
            proc.ParamByName(QString::fromLatin1(name)).setValue(value);
        };
        set("@m_account", order.account);
        set("@m_symbol", order.symbol);
        set("@m_order_type", QString::number(order.side));
        set("@m_quantity", order.qty);
        set("@m_limit_price", order.price);
        set("@m_user_no", order.user);
        set("@m_status", order.statusMessage().left(4));
        set("@m_operatorflag", order.orderSource.left(1));
        // From here on, values that are zero or empty are mostly not set, which leaves their
        // parameters as PrepareStoredProc prepared them. A field added to the call should follow
        // this when zero means that nothing was given.
        if (order.fillQty > 0)
            set("@m_filled", order.fillQty);
        // This parameter works both ways: a known order number is passed in, and for an order
        // without one the number is read back from it after the call.
        if (!order.zubOrderNo.isEmpty())
            set("@m_order_no", order.zubOrderNo);
        set("@m_open_close", QString::number(order.openClose));
        if (order.shortSell != 0)
            set("@m_short_sell", order.shortSell);
        if (order.instruction != 0)
            set("@m_instruction", order.instruction);
        if (order.price1 != 0)
            set("@m_price1", order.price1);
        if (order.price2 != 0)
            set("@m_price2", order.price2);
        if (order.hedge != 0)
            set("@m_hedge", order.hedge);
        if (order.origin != 0)
            set("@m_origin", order.origin);
        set("@m_working", order.workingQty);
        set("@m_netproceed", order.netProceeds());
        set("@m_creditChange", order.creditChange());
        const std::pair<const char*, QString> optional[] = {
            {"@m_reference", order.userRef},
            {"@m_exchange", order.exchange},
            {"@m_original_no", order.GetOriginalOrderNum()},
            {"@m_basket_id", order.basketId()},
            {"@m_wave_id", order.waveId()},
            {"@m_system_ref", order.sysRefValue()},
        };
        for (const auto& [name, value] : optional) {
            if (!value.isEmpty())
                set(name, value);
        }
        proc.ExecProc();
        // The creation time is an output of the procedure, so it can be read only after ExecProc.
        const QDateTime created =
            proc.ParamByName(QStringLiteral("@m_createtime")).Value().toDateTime();
        const QString createTime = created.time().toString(QStringLiteral("HH:mm:ss"));
        order.orderTime = createTime;
        if (order.createTime.isEmpty())
            order.createTime = createTime;
        // An empty number marks a new order. It takes the number from the procedure, and its
        // creation time is replaced even if one was already set; an order that had a number keeps
        // the creation time it came with.
        if (order.zubOrderNo.isEmpty()) {
            order.zubOrderNo = proc.ParamByName(QStringLiteral("@m_order_no")).AsString();
            order.createTime = createTime;
        }
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        zubLogMsg(QStringLiteral("Cannot save order: ") + message, zubLogError);
        QString remark = message;
        // The remark is kept on one line: "x\r\ny" becomes "xy". The log line above gets the
        // message unchanged.
        remark.remove(QStringLiteral("\r\n"));
        order.message = QStringLiteral("Cannot save order: ") + remark;
        order.status = -1;
        order.errorCode = -10;
    }
}

void orderLoadOrders(const TOrderFactory& factory, const TOrderCallback& callback) {
    readOrders(QLatin1String(kOrderSelect) + QStringLiteral(" ORDER BY z.Order_No"), {}, factory,
               callback);
}

void orderLoadExchOrders(const TExchOrderFactory& factory, const TExchOrderCallback& callback) {
    readExchOrders(
        QLatin1String(kExchSelect) + QStringLiteral(" ORDER BY e.Order_No, e.DateTime_Created"), {},
        factory, callback);
}

void orderLoadTrades(const TTradeCallback& callback) {
    readTrades(QLatin1String(kTradeSelect) + QStringLiteral(" ORDER BY t.DateTime_Created"), {},
               callback);
}

void orderLoadManuExches(const TExchOrderCallback& callback) {
    // The join to the trades gives one row for each manual trade, and the grouping reduces them to
    // one for each exchange order: three manual trades on the same Exch_No lead to one callback.
    // Exchange orders without a manual trade do not appear.
    eachRow(QStringLiteral("SELECT e.*, z.Order_Type AS Order_Type, t.Trade_Type AS trade_type"
                           " FROM Exch_File e JOIN ZUBTrade_File z ON z.Order_No = e.Order_No"
                           " JOIN Trans_File t ON t.Exch_No = e.Exch_No AND t.Trade_Type <> 0"
                           " GROUP BY e.Exch_No ORDER BY e.Order_No, e.DateTime_Created"),
            {}, [&](rt::TDataSet& q) {
                auto e = std::make_unique<TexchOrder>();
                openExchOrderQuery(q, *e);
                // Replaces the time that openExchOrderQuery has just set, so it must stay after
                // that call. This form reads DateTime_Modified alone, without the fallback to the
                // creation time.
                e->orderTime = displayTime(q, QStringLiteral("DateTime_Modified"));
                e->tradeType = q.FieldByName(QStringLiteral("trade_type")).AsString().toInt();
                if (callback)
                    callback(std::move(e));
            });
}

void orderLoadManuTrades(const TManuTradeCallback& callback) {
    // The exchange order's exchange gets an alias of its own because the trade columns can include
    // one named exchange, and field lookup ignores case.
    eachRow(QStringLiteral("SELECT t.*, e.Exchange AS exch_exchange FROM Trans_File t"
                           " LEFT JOIN Exch_File e ON e.Exch_No = t.Exch_No"
                           " WHERE t.Trade_Type <> 0 ORDER BY t.DateTime_Created"),
            {}, [&](rt::TDataSet& q) {
                auto t = std::make_unique<TzubSEHKManuTrade>();
                openTradeQuery(q, *t);
                t->exeTime = displayTime(q, QStringLiteral("DateTime_Created"));
                // Manual trades carry the exchange of their exchange order whatever the
                // short-sell column holds: a null there once dropped the exchange.
                t->exchange = q.FieldByName(QStringLiteral("exch_exchange")).AsString().trimmed();
                if (callback)
                    callback(std::move(t));
            });
}

// With all set, the users are ignored and every order is read. Otherwise an order counts when one
// of the users entered it or runs it.
void orderLoadUserOrders(bool all, const QStringList& users, const TOrderFactory& factory,
                         const TOrderCallback& callback) {
    QString sql = QLatin1String(kOrderSelect);
    QVariantList values;
    if (!all) {
        // With this switch on, the account must also belong to one of the users in Customer_File;
        // the test on user and runner still applies. The users are then bound three times: for A
        // and B the marks are :c0,:c1, then :u2,:u3, then :r4,:r5.
        const bool byAccount = IsSwitchOn(TRecordServices::Instance().ClientApp("OrderUserByAcct"));
        if (byAccount) {
            sql += QStringLiteral(
                       " JOIN Customer_File c ON c.Account = z.Account WHERE c.user_no IN (") +
                   bindList(QStringLiteral("c"), users, values) + QStringLiteral(") AND");
        } else {
            sql += QStringLiteral(" WHERE");
        }
        // The two lists are built in separate statements because C++ does not fix the order in
        // which the operands of + are evaluated. Inside one expression the runner list could be
        // bound first, and its values would land on the wrong positions.
        const QString list = bindList(QStringLiteral("u"), users, values);
        const QString list2 = bindList(QStringLiteral("r"), users, values);
        sql += QStringLiteral(" (z.User_No IN (") + list + QStringLiteral(") OR z.runner IN (") +
               list2 + QStringLiteral("))");
    }
    readOrders(sql + QStringLiteral(" ORDER BY z.Order_No"), values, factory, callback);
}

void orderLoadUserExchOrders(bool all, const QStringList& users, const TExchOrderFactory& factory,
                             const TExchOrderCallback& callback) {
    QString sql = QLatin1String(kExchSelect);
    QVariantList values;
    if (!all) {
        // The user is that of the exchange order itself, while the runner is known only to its
        // order, which the select has already joined.
        const QString list = bindList(QStringLiteral("u"), users, values);
        const QString list2 = bindList(QStringLiteral("r"), users, values);
        sql += QStringLiteral(" WHERE (e.user_no IN (") + list +
               QStringLiteral(") OR z.runner IN (") + list2 + QStringLiteral("))");
    }
    readExchOrders(sql + QStringLiteral(" ORDER BY e.Order_No, e.DateTime_Created"), values,
                   factory, callback);
}

void orderLoadUserTrades(bool all, const QStringList& users, const TTradeCallback& callback) {
    QString sql = QLatin1String(kTradeSelect);
    QVariantList values;
    if (!all) {
        // The runner of a trade is found through a subquery rather than a join, so the select
        // stays one row per trade with the trade's own columns only.
        const QString list = bindList(QStringLiteral("u"), users, values);
        const QString list2 = bindList(QStringLiteral("r"), users, values);
        sql += QStringLiteral(" WHERE t.user_no IN (") + list +
               QStringLiteral(
                   ") OR t.Exch_No IN (SELECT e.Exch_No FROM Exch_File e JOIN"
                   " ZUBTrade_File z ON z.Order_No = e.Order_No WHERE z.runner IN (") +
               list2 + QStringLiteral("))");
    }
    readTrades(sql + QStringLiteral(" ORDER BY t.DateTime_Created"), values, callback);
}

void orderLoadUserRequests(bool all, const QStringList& users, const TOrderFactory& factory,
                           const TOrderCallback& callback) {
    // Requests are filtered by the owner of the account, not by the user who entered them. The
    // join applies even when all is set, so a request whose account is not in Customer_File is
    // never returned.
    QString sql =
        QStringLiteral("SELECT r.* FROM zubREQ r JOIN Customer_File c ON c.Account = r.Account");
    QVariantList values;
    if (!all)
        sql += QStringLiteral(" WHERE c.user_no IN (") +
               bindList(QStringLiteral("u"), users, values) + u')';
    eachRow(sql + QStringLiteral(" ORDER BY r.req_No"), values, [&](rt::TDataSet& q) {
        auto r = factory ? factory() : std::make_unique<TzubOrder>();
        openRequestQuery(q, *r);
        if (callback)
            callback(std::move(r));
    });
}

void orderLoadUserAccountOrders(bool byList, const QStringList& users, const QStringList& markets,
                                const TOrderFactory& factory, const TOrderCallback& callback) {
    // Runs the procedure instead of a SELECT so that the filter on markets is applied in the
    // database. On SQLite the name leads to the local form registered by orderDatabase.
    eachProcRow(QStringLiteral("sp_query_UserAccountOrders"), procArguments(byList, users, markets),
                [&](rt::TDataSet& q) {
                    auto order = factory ? factory() : std::make_unique<TzubOrder>();
                    openOrderQuery(q, *order);
                    if (callback)
                        callback(std::move(order));
                });
}

void orderLoadUserAccountExchOrders(bool byList, const QStringList& users,
                                    const QStringList& markets, const TExchOrderFactory& factory,
                                    const TExchOrderCallback& callback) {
    // The rows go through the same reader as the plain selects, so the procedure must return
    // Order_Type beside the exchange order's columns, or the side becomes -1.
    eachProcRow(QStringLiteral("sp_query_SubOrders"), procArguments(byList, users, markets),
                [&](rt::TDataSet& q) {
                    auto e = factory ? factory() : std::make_unique<TexchOrder>();
                    openExchOrderQuery(q, *e);
                    if (callback)
                        callback(std::move(e));
                });
}

void orderLoadUserAccountTrades(bool byList, const QStringList& users, const QStringList& markets,
                                const TTradeCallback& callback) {
    eachProcRow(QStringLiteral("sp_query_Trades"), procArguments(byList, users, markets),
                [&](rt::TDataSet& q) {
                    auto t = std::make_unique<TzubTrade>();
                    openTradeQuery(q, *t);
                    if (callback)
                        callback(std::move(t));
                });
}

void orderLoadAccountOrders(const QStringList& accounts, const TOrderFactory& factory,
                            const TOrderCallback& callback) {
    // No accounts, or a single empty one, means there is nothing to ask for, and the database is
    // not touched. A list that holds an empty entry among others still runs.
    if (accounts.isEmpty() || (accounts.size() == 1 && accounts.first().isEmpty()))
        return;
    QVariantList values;
    // Building the text also fills values, so this statement must be complete before both are
    // handed to readOrders.
    const QString sql = QLatin1String(kOrderSelect) + QStringLiteral(" WHERE z.Account IN (") +
                        bindList(QStringLiteral("a"), accounts, values) +
                        QStringLiteral(") ORDER BY z.Order_No");
    readOrders(sql, values, factory, callback);
}

void orderLoadAccountExchOrders(const QStringList& accounts, const TExchOrderFactory& factory,
                                const TExchOrderCallback& callback) {
    if (accounts.isEmpty() || (accounts.size() == 1 && accounts.first().isEmpty()))
        return;
    QVariantList values;
    // Filters on the account stored with the exchange order, not on that of the joined order.
    const QString sql = QLatin1String(kExchSelect) + QStringLiteral(" WHERE e.Account IN (") +
                        bindList(QStringLiteral("a"), accounts, values) +
                        QStringLiteral(") ORDER BY e.Order_No, e.DateTime_Created");
    readExchOrders(sql, values, factory, callback);
}

void orderLoadAccountTrades(const QStringList& accounts, const TTradeCallback& callback) {
    if (accounts.isEmpty() || (accounts.size() == 1 && accounts.first().isEmpty()))
        return;
    QVariantList values;
    // The filter compares the stored account text with the values given, whereas the records
    // delivered carry the account as accountOf returns it.
    const QString sql = QLatin1String(kTradeSelect) + QStringLiteral(" WHERE t.Account IN (") +
                        bindList(QStringLiteral("a"), accounts, values) +
                        QStringLiteral(") ORDER BY t.DateTime_Created");
    readTrades(sql, values, callback);
}
