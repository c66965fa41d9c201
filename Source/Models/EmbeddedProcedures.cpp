/*
 * Lets an embedded SQLite database answer the stored procedure calls that a database server would
 * otherwise handle. EmbeddedDatabase is the way in: on the first SQLite connection it registers a
 * local handler for each procedure name, then creates the allocation or booking tables if the
 * alias needs them. A handler either writes a row through the shared inserter or sets a query,
 * with its values, as the call's result. Handlers are registered once for the whole process, while
 * tables are checked at each call. A connection with another driver is handed back untouched.
 */
#include "EmbeddedProcedures.h"

#include "DatabaseAccess.h"
#include "rtDatabase.h"

#include <QDate>

#include <cstdlib>

namespace {

// The allocation tables, and the server's lock table behind sp_get_Allocable.
const char* const kAllocationTables[] = {
    "CREATE TABLE IF NOT EXISTS AllocSourceTrade (Tran_No VARCHAR(20) PRIMARY KEY,"
    " AllocID VARCHAR(40), Symbol VARCHAR(20), Quantity REAL, Trans_Price REAL,"
    " Order_Type INTEGER, User_No VARCHAR(20), Account VARCHAR(20), Exchange VARCHAR(10),"
    " ReferenceID VARCHAR(40), Source VARCHAR(4), ExeTime VARCHAR(19))",
    "CREATE TABLE IF NOT EXISTS AllocDetail (AllocDate VARCHAR(19), AllocID VARCHAR(40),"
    " Account VARCHAR(20), Percent REAL)",
    "CREATE TABLE IF NOT EXISTS AllocOrder (AllocDate VARCHAR(19), AllocID VARCHAR(40),"
    " OrderID VARCHAR(40) PRIMARY KEY, Account VARCHAR(20), Symbol VARCHAR(20),"
    " Order_Type INTEGER, Quantity REAL, AvPrice REAL, TradeCount INTEGER,"
    " TimeCreated VARCHAR(19) DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE IF NOT EXISTS AllocTrade (AllocDate VARCHAR(19), OrderID VARCHAR(40),"
    " TradeID VARCHAR(40) PRIMARY KEY, ReferenceID VARCHAR(40), Tran_No VARCHAR(20),"
    " Account VARCHAR(20), Exchange VARCHAR(10), Symbol VARCHAR(20), Order_Type INTEGER,"
    " Quantity REAL, ExePrice REAL, AvPrice REAL, Source VARCHAR(4), User_No VARCHAR(20),"
    " TimeCreated VARCHAR(19) DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE IF NOT EXISTS AllocStatus (AllocDate VARCHAR(19), AllocID VARCHAR(40)"
    " PRIMARY KEY, Status INTEGER, User_No VARCHAR(20))",
    "CREATE TABLE IF NOT EXISTS AllocLock (TargetID VARCHAR(40) PRIMARY KEY,"
    " AllocID VARCHAR(40), Action VARCHAR(10))",
};

// OrderBooked and TradeBooked have no primary key, so the same order or trade can be stored
// repeatedly, for instance under different SID values. Only the journal numbers its own rows.
const char* const kBookingTables[] = {
    "CREATE TABLE IF NOT EXISTS OperationJournal (SID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Operation VARCHAR(10), OrderDate VARCHAR(8), OrderID VARCHAR(40), AllocID VARCHAR(40),"
    " Status INTEGER, User_No VARCHAR(20))",
    "CREATE TABLE IF NOT EXISTS OrderBooked (OrderDate VARCHAR(8), OrderID VARCHAR(40),"
    " Account VARCHAR(20), Exchange VARCHAR(10), Symbol VARCHAR(20), Order_Type INTEGER,"
    " Quantity REAL, AvPrice REAL, TradeCount INTEGER, Remark VARCHAR(255), Status INTEGER,"
    " SID VARCHAR(20))",
    "CREATE TABLE IF NOT EXISTS TradeBooked (OrderDate VARCHAR(8), OrderID VARCHAR(40),"
    " TradeID VARCHAR(40), ReferenceID VARCHAR(40), Tran_No VARCHAR(20), Trade_Type VARCHAR(2),"
    " Account VARCHAR(20), Exchange VARCHAR(10), Symbol VARCHAR(20), Order_Type INTEGER,"
    " Quantity REAL, AvPrice REAL, ExePrice REAL, User_No VARCHAR(20), Source VARCHAR(4),"
    " Status INTEGER, SID VARCHAR(20))",
};

// Values are bound by position, not by name: the first value goes to the first placeholder,
// whatever it is called. Surplus values are ignored, and placeholders beyond the values given are
// left unbound, so the list must follow the order of the placeholders in the text.
void exec(rt::TDatabase& database, const QString& sql, const QVariantList& values = {}) {
    rt::TQuery query(&database);
    query.setSQL(sql);
    for (int i = 0; i < query.ParamCount() && i < values.size(); ++i)
        query.Params(i).setValue(values.at(i));
    query.ExecSQL();
}

// Dates are turned into fixed-width text, year first, so that comparing and sorting them as
// strings gives date order. A date with time takes 19 characters, the width of the date columns in
// the allocation tables. Other values pass through unchanged.
QVariant textValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value;
}

// A procedure that stores its parameters as one row: column <- parameter.
rt::TLocalProcedure inserter(const char* table,
                             std::initializer_list<std::pair<const char*, const char*>> columns,
                             bool replace = false) {
    // The names are copied into strings here because the returned handler outlives this call and
    // its initializer list. Names and parameters are kept in step by index: the n-th parameter
    // fills the n-th column.
    QStringList names, params;
    for (const auto& column : columns) {
        names << QLatin1String(column.first);
        params << QLatin1String(column.second);
    }
    const QString verb =
        replace ? QStringLiteral("INSERT OR REPLACE INTO ") : QStringLiteral("INSERT INTO ");
    const QString tableName = QLatin1String(table);
    return [verb, tableName, names, params](rt::TStoredProcCall& call) {
        QStringList marks;
        QVariantList values;
        for (const QString& param : params) {
            // The mark is numbered before its value is appended, so numbering starts at p0. For
            // AllocDetail the text becomes INSERT INTO
            // AllocDetail(AllocDate,AllocID,Account,Percent) VALUES (:p0,:p1,:p2,:p3).
            marks << QStringLiteral(":p%1").arg(values.size());
            values << textValue(call.Value(param));
        }
        // Table and column names become part of the SQL text, so they must come from literals like
        // those below; the caller's data travels only as bound values.
        exec(call.Database(),
             verb + tableName + u'(' + names.join(u',') + QStringLiteral(") VALUES (") +
                 marks.join(u',') + u')',
             values);
    };
}

void registerBrokerProcedures() {
    // The trade date counting the days back (a negative count) or on from the start date
    // over the exchange's calendar.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_GetTradeDate"), [](rt::TStoredProcCall& call) {
            // Example: -3 from 2024-05-10 skips the two nearest earlier trade dates of the
            // exchange and returns the third. The start date itself is never counted in either
            // direction. If the calendar holds too few dates, the result has no row.
            const int days = call.Value(QStringLiteral("@Int_Day")).toInt();
            // Cut to ten characters so that a start given with a time still compares as a plain
            // date with TradeDate.
            const QString start =
                textValue(call.Value(QStringLiteral("@dt_StartDate"))).toString().left(10);
            call.ResultValues.insert(QStringLiteral("e"),
                                     call.Value(QStringLiteral("@Str_Exchange_Code")));
            call.ResultValues.insert(QStringLiteral("d"), start);
            // The offset is one less than the distance because OFFSET 0 is already the nearest
            // date. For zero days this gives -1, but that query has no offset and returns the
            // start date only if it is itself a trade date.
            call.ResultValues.insert(QStringLiteral("n"), std::abs(days) - 1);
            if (days == 0)
                call.ResultSQL = QStringLiteral(
                    "SELECT TradeDate AS EndDate FROM TradeDate_Calendar"
                    " WHERE Exchange = :e AND TradeDate = :d");
            else if (days < 0)
                call.ResultSQL = QStringLiteral(
                    "SELECT TradeDate AS EndDate FROM TradeDate_Calendar"
                    " WHERE Exchange = :e AND TradeDate < :d"
                    " ORDER BY TradeDate DESC LIMIT 1 OFFSET :n");
            else
                call.ResultSQL = QStringLiteral(
                    "SELECT TradeDate AS EndDate FROM TradeDate_Calendar"
                    " WHERE Exchange = :e AND TradeDate > :d"
                    " ORDER BY TradeDate LIMIT 1 OFFSET :n");
        });
    // The symbol's own value, else its underlying's.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_GetClosePosDateAttributeValue"), [](rt::TStoredProcCall& call) {
            // Adding 1 to the pointer skips the at sign, so "@Symbol" fills the placeholder
            // :Symbol. Each name in this list must therefore match a placeholder in the query
            // letter for letter.
            for (const char* name : {"@Symbol", "@Underlyer", "@TargetSystem",
                                     "@SymbolReceiverType", "@UndReceiverType", "@Attribute"})
                call.ResultValues.insert(QLatin1String(name + 1), call.Value(QLatin1String(name)));
            // Both candidates may match; the CASE gives the symbol's row 0 and the underlying's
            // row 1, so LIMIT 1 keeps the symbol's own value whenever there is one.
            call.ResultSQL = QStringLiteral(
                "SELECT value AS Value FROM RiskMan_File WHERE TargetSystem = :TargetSystem AND"
                " attribute = :Attribute AND ((receiverType = :SymbolReceiverType AND receiverID ="
                " :Symbol) OR (receiverType = :UndReceiverType AND receiverID = :Underlyer))"
                " ORDER BY CASE WHEN receiverType = :SymbolReceiverType THEN 0 ELSE 1 END LIMIT 1");
        });
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_QueryMargPara"), [](rt::TStoredProcCall& call) {
            // This procedure's parameters are named without the at sign, unlike those of most
            // handlers here, and have to be read that way.
            call.ResultValues.insert(QStringLiteral("a"), call.Value(QStringLiteral("Account")));
            call.ResultValues.insert(QStringLiteral("s"), call.Value(QStringLiteral("Symbol")));
            call.ResultSQL = QStringLiteral(
                "SELECT LongMR, ShortMR FROM MargPara_Account"
                " WHERE Account_code = :a AND Product_code = :s");
        });
    // The stocks' loan caps with their names and exchange, in the order stored.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_query_StockMarginLoanCap"), [](rt::TStoredProcCall& call) {
            call.ResultSQL = QStringLiteral(
                "SELECT Symbol, LoanCap, EngName, ChtName, ChsName, Exchange FROM StockMarginLoanCap"
                " ORDER BY rowid");
        });
    // 1: the loan caps of symbols (account "***"), 2: those of accounts.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_query_AcctMargin"), [](rt::TStoredProcCall& call) {
            // The selector is read by position, not by name. Any value other than 1, including an
            // empty one, selects the account rows.
            const bool symbols = call.Argument(0).toString().trimmed() == QLatin1String("1");
            call.ResultSQL =
                QStringLiteral("SELECT account, Symbol, LoanCap FROM AcctLoanCap WHERE ") +
                (symbols ? QStringLiteral("account = '***'") : QStringLiteral("account <> '***'"));
        });
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_get_PTA_SourceTrade"), [](rt::TStoredProcCall& call) {
            // Each trade is traced to its order in two steps, through the exchange order and then
            // the order number. Left joins keep trades for which either step finds nothing; their
            // OperatorFlag, BasketID and Order_No come back null.
            call.ResultSQL = QStringLiteral(
                "SELECT t.Exch_No, t.Tran_No, t.Account, t.Symbol, t.Quantity, t.Trans_Price,"
                " t.user_no, t.Order_Type, t.Hedge, t.Origin, t.Shortsell, t.Trade_Type, "
                "t.BrokerID,"
                " t.exchange, t.DateTime_Created, t.Status, z.operatorflag AS OperatorFlag,"
                " z.BasketID AS BasketID, z.Order_No AS Order_No FROM Trans_File t"
                " LEFT JOIN Exch_File e ON e.Exch_No = t.Exch_No"
                " LEFT JOIN ZUBTrade_File z ON z.Order_No = e.Order_No ORDER BY t.Tran_No");
        });
}

void registerAllocationProcedures() {
    // Makes a handler for a fixed query. It looks at none of the call's parameters, so these
    // procedures return all rows and any narrowing is left to the caller.
    const auto result = [](const char* sql) {
        const QString text = QLatin1String(sql);
        return [text](rt::TStoredProcCall& call) { call.ResultSQL = text; };
    };
    // A source trade whose allocation has no status row reports 0, whereas the three queries below
    // report 2 in that case. Code that compares the statuses must expect this difference.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_get_AllocationSourceTrade"),
        result("SELECT s.*, COALESCE(st.Status, 0) AS Status, st.AllocDate AS AllocDate,"
               " s.AllocID AS AllocID FROM AllocSourceTrade s LEFT JOIN AllocStatus st"
               " ON st.AllocID = s.AllocID"));
    // One row per allocation, with the average price weighted by quantity: 100 at 10 and 300 at 12
    // give 4600 / 400 = 11.5. Quantities that sum to zero give a null price, as SQLite does for a
    // division by zero. Date, symbol and order type are neither grouped nor aggregated, so they
    // come from one of the group's rows and are meaningful only if all orders of an allocation
    // share them.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_get_AllocationMaster"),
        result("SELECT o.AllocDate, o.AllocID, o.Symbol, SUM(o.Quantity) AS TotalQty,"
               " SUM(o.Quantity * o.AvPrice) / SUM(o.Quantity) AS AvPrice,"
               " COALESCE(st.Status, 2) AS Status, o.Order_Type FROM AllocOrder o"
               " LEFT JOIN AllocStatus st ON st.AllocID = o.AllocID GROUP BY o.AllocID"));
    // The percentage is joined on allocation and account together; on the allocation alone, each
    // order would be repeated for every account that takes part. An order without a matching
    // detail row has a null Percent.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_get_AllocationOrders"),
        result(
            "SELECT o.*, d.Percent AS Percent, COALESCE(st.Status, 2) AS Status FROM AllocOrder o"
            " LEFT JOIN AllocDetail d ON d.AllocID = o.AllocID AND d.Account = o.Account"
            " LEFT JOIN AllocStatus st ON st.AllocID = o.AllocID"));
    // AllocTrade has no allocation id of its own, so the status is reached through the order the
    // trade belongs to. A trade whose order is not stored gets the default 2.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_get_AllocationTrades"),
        result("SELECT t.*, COALESCE(st.Status, 2) AS Status FROM AllocTrade t"
               " LEFT JOIN AllocOrder o ON o.OrderID = t.OrderID"
               " LEFT JOIN AllocStatus st ON st.AllocID = o.AllocID"));
    // The final argument asks for replacement: Tran_No is the primary key, so sending a source
    // trade again overwrites its row and can move it to another AllocID without leaving a
    // duplicate.
    rt::TStoredProc::RegisterLocalProcedure(QStringLiteral("sp_insert_AllocationSourceTrade"),
                                            inserter("AllocSourceTrade",
                                                     {{"Tran_No", "@m_tran_no"},
                                                      {"AllocID", "@m_alloc_id"},
                                                      {"Symbol", "@m_symbol"},
                                                      {"Quantity", "@m_quantity"},
                                                      {"Trans_Price", "@m_trans_price"},
                                                      {"Order_Type", "@m_order_type"},
                                                      {"User_No", "@m_user_no"},
                                                      {"Account", "@m_account"},
                                                      {"Exchange", "@m_exchange"},
                                                      {"ReferenceID", "@m_reference_id"},
                                                      {"Source", "@m_source"},
                                                      {"ExeTime", "@m_exe_time"}},
                                                     true));
    // A plain insert into a table without a key: each call adds a row, even for an account already
    // present in the allocation.
    rt::TStoredProc::RegisterLocalProcedure(QStringLiteral("sp_insert_AllocDetail"),
                                            inserter("AllocDetail", {{"AllocDate", "@m_alloc_date"},
                                                                     {"AllocID", "@m_alloc_id"},
                                                                     {"Account", "@m_account"},
                                                                     {"Percent", "@m_percent"}}));
    // OrderID is the primary key and this insert does not replace, so storing the same order twice
    // is an error and not an update. TimeCreated is not in the list; the table fills it with the
    // current UTC time.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_insert_AllocOrder"),
        inserter("AllocOrder", {{"AllocDate", "@m_alloc_date"},
                                {"AllocID", "@m_alloc_id"},
                                {"OrderID", "@m_order_id"},
                                {"Account", "@m_account"},
                                {"Symbol", "@m_symbol"},
                                {"Order_Type", "@m_order_type"},
                                {"Quantity", "@m_quantity"},
                                {"AvPrice", "@m_avg_price"},
                                {"TradeCount", "@m_trade_count"}}));
    // TradeID is unique in the same way, so each allocated trade can be stored once. One source
    // trade may still be split over several rows, because Tran_No is an ordinary column here.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_insert_AllocTrade"),
        inserter("AllocTrade", {{"AllocDate", "@m_alloc_date"},
                                {"OrderID", "@m_order_id"},
                                {"TradeID", "@m_trade_id"},
                                {"ReferenceID", "@m_reference_id"},
                                {"Tran_No", "@m_tran_no"},
                                {"Account", "@m_account"},
                                {"Exchange", "@m_exchange"},
                                {"Symbol", "@m_symbol"},
                                {"Order_Type", "@m_order_type"},
                                {"Quantity", "@m_quantity"},
                                {"ExePrice", "@m_exe_price"},
                                {"AvPrice", "@m_avg_price"},
                                {"Source", "@m_source"},
                                {"User_No", "@m_user_no"}}));
    // Replaces on AllocID, so an allocation has at most one status row and the joins above cannot
    // multiply their results. No history is kept: the new date, status and user take the place of
    // the old ones.
    rt::TStoredProc::RegisterLocalProcedure(QStringLiteral("sp_update_AllocStatus"),
                                            inserter("AllocStatus",
                                                     {{"AllocDate", "@m_alloc_date"},
                                                      {"AllocID", "@m_alloc_id"},
                                                      {"Status", "@m_status"},
                                                      {"User_No", "@m_user_no"}},
                                                     true));
    // Demand 1 takes the target's lock when nobody holds it; demand 0 gives back the lock
    // of that target, allocation and action. State 1 means done.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_get_Allocable"), [](rt::TStoredProcCall& call) {
            rt::TDatabase& database = call.Database();
            const QVariant target = call.Value(QStringLiteral("@m_target_id"));
            const QVariant alloc = call.Value(QStringLiteral("@m_alloc_id"));
            const QVariant action = call.Value(QStringLiteral("@m_action"));
            // Stays 0 unless one of the branches below really changes the lock table, so a refused
            // request and a release of something not held give the same answer.
            int state = 0;
            rt::TQuery held(&database);
            held.setSQL(
                QStringLiteral("SELECT AllocID, Action FROM AllocLock WHERE TargetID = :t"));
            held.ParamByName(QStringLiteral("t")).setValue(target);
            held.Open();
            const bool taken = !held.Eof();
            // TargetID is the primary key, so there is at most one row to compare. Holding the
            // lock means that both the allocation and the action match; the same allocation under
            // another action does not count.
            const bool mine =
                taken &&
                held.FieldByName(QStringLiteral("AllocID")).AsString() == alloc.toString() &&
                held.FieldByName(QStringLiteral("Action")).AsString() == action.toString();
            // The reading query is closed before the insert or delete on the same table.
            held.Close();
            // Example: allocation A locks target T and gets 1. B asking for T gets 0, and so does
            // A asking a second time, because a held lock is not granted again even to its holder.
            // B's release gives 0 and leaves the row; A's release with the same action gives 1 and
            // removes it.
            if (call.Value(QStringLiteral("@m_demand")).toInt() == 1) {
                if (!taken) {
                    exec(database,
                         QStringLiteral("INSERT INTO AllocLock (TargetID, AllocID, Action) VALUES "
                                        "(:t, :a, :c)"),
                         {target, alloc, action});
                    state = 1;
                }
            } else if (mine) {
                exec(database, QStringLiteral("DELETE FROM AllocLock WHERE TargetID = :t"),
                     {target});
                state = 1;
            }
            // The answer has to be a result set, so the number is bound into a one-row query that
            // reads no table.
            call.ResultValues.insert(QStringLiteral("s"), state);
            call.ResultSQL = QStringLiteral("SELECT :s AS State");
        });
}

void registerBookingProcedures() {
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_insert_OperationJournal"), [](rt::TStoredProcCall& call) {
            // The inserter is built and run inside the handler because this procedure must also
            // return a result, which a bare inserter does not set.
            inserter("OperationJournal", {{"Operation", "@m_operation"},
                                          {"OrderDate", "@m_order_date"},
                                          {"OrderID", "@m_order_id"},
                                          {"AllocID", "@m_alloc_id"},
                                          {"Status", "@m_status"},
                                          {"User_No", "@m_user_no"}})(call);
            // SID is an autoincrement key, so the highest one belongs to the row just written.
            // This holds as long as no other connection adds a journal row between the insert and
            // this query.
            call.ResultSQL = QStringLiteral("SELECT MAX(SID) AS LinkedSID FROM OperationJournal");
        });
    // SID is an ordinary column here, filled from the caller's parameter and not generated. The
    // caller must therefore have the number before it stores the booked order.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_insert_OrderBooked"),
        inserter("OrderBooked", {{"OrderDate", "@m_order_date"},
                                 {"OrderID", "@m_order_id"},
                                 {"Account", "@m_account"},
                                 {"Exchange", "@m_exchange"},
                                 {"Symbol", "@m_symbol"},
                                 {"Order_Type", "@m_order_type"},
                                 {"Quantity", "@m_quantity"},
                                 {"AvPrice", "@m_avg_Price"},
                                 {"TradeCount", "@m_trade_count"},
                                 {"Remark", "@m_remark"},
                                 {"Status", "@m_status"},
                                 {"SID", "@m_sid"}}));
    // Carries both the execution price and the average price, each from its own parameter. As with
    // booked orders, repeated calls add rows, and the SID comes from the caller.
    rt::TStoredProc::RegisterLocalProcedure(
        QStringLiteral("sp_insert_TradeBooked"),
        inserter("TradeBooked", {{"OrderDate", "@m_order_date"},
                                 {"OrderID", "@m_order_id"},
                                 {"TradeID", "@m_trade_id"},
                                 {"ReferenceID", "@m_reference_id"},
                                 {"Tran_No", "@m_tran_no"},
                                 {"Trade_Type", "@m_trade_type"},
                                 {"Account", "@m_account"},
                                 {"Exchange", "@m_exchange"},
                                 {"Symbol", "@m_symbol"},
                                 {"Order_Type", "@m_order_type"},
                                 {"Quantity", "@m_quantity"},
                                 {"AvPrice", "@m_avg_price"},
                                 {"ExePrice", "@m_exe_price"},
                                 {"User_No", "@m_user_no"},
                                 {"Source", "@m_source"},
                                 {"Status", "@m_status"},
                                 {"SID", "@m_sid"}}));
}

}  // namespace

// May return null when the alias has no database, so callers must check. Code that relies on the
// local procedures has to obtain its connection here and not directly from the data module,
// otherwise neither handlers nor tables are sure to exist.
rt::TDatabase* EmbeddedDatabase(const QString& alias) {
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(alias);
    if (!database || database->connectedDriverName() != QLatin1String("QSQLITE"))
        return database;
    // The handlers receive the database with each call and hold no connection of their own, so a
    // single registration serves every alias.
    static bool registered = false;
    if (!registered) {
        registered = true;
        registerBrokerProcedures();
        registerAllocationProcedures();
        registerBookingProcedures();
    }
    const QString upper = alias.toUpper();
    // AllocLock is the last table in its list, so finding it means that the earlier statements
    // have run. A table added to the list later will not reach a database that already has
    // AllocLock unless this test changes too.
    if (upper == QLatin1String("PTA") && !database->TableExists(QStringLiteral("AllocLock"))) {
        for (const char* statement : kAllocationTables)
            exec(*database, QLatin1String(statement));
    } else if (upper == QLatin1String("BOI") &&
               !database->TableExists(QStringLiteral("OperationJournal"))) {
        for (const char* statement : kBookingTables)
            exec(*database, QLatin1String(statement));
    }
    return database;
}
