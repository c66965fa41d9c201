// The day reports of the back office and the managerial order query, on the day's database
// or the history database.

#include "OrderHistoryModel.h"

#include "DatabaseAccess.h"
#include "Formatter.h"
#include "dbRowReader.h"
#include "orderDB.h"
#include "rtDatabase.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "zubOrder.h"

namespace {

// A null database gives false, so callers then get the SQLite form of the date expressions. The
// driver name is matched without regard to case, because its spelling is up to the driver.
bool reportOnOdbc(rt::TDatabase* db) {
    return db && db->connectedDriverName().contains(QLatin1String("ODBC"), Qt::CaseInsensitive);
}

// Turns a null database into an exception, so the code after a call can use the pointer without a
// check. The report builders let it pass to their caller, while QueryManagerialReport logs it.
rt::TDatabase* reportDatabase(const QString& alias) {
    rt::TDatabase* db = TZubDM::GetInstance().GetDatabase(alias);
    if (!db)
        throw rt::Exception(QStringLiteral("Cannot open database %1").arg(alias));
    return db;
}

// The server keeps date-times as such and converts them by style; the embedded database keeps
// them as "yyyy-mm-dd hh:nn:ss" text.
QString reportTimeOf(const QString& column, bool odbc) {
    // Style 8 yields "hh:mm:ss". In the text form the time starts at the twelfth character, SQL
    // counting from 1: "2024-03-05 09:30:15" gives "09:30:15".
    return odbc ? QStringLiteral("CONVERT(char(8), %1, 8)").arg(column)
                : QStringLiteral("substr(%1, 12, 8)").arg(column);
}

QString reportDayOf(const QString& column, bool odbc) {
    // Both forms yield "yyyy-mm-dd", the same text BuildReportWhereClause binds for the report
    // day, so the comparison is a plain text match in either database.
    return odbc ? QStringLiteral("CONVERT(char(10), %1, 23)").arg(column)
                : QStringLiteral("substr(%1, 1, 10)").arg(column);
}

QString rowText(const rt::TDataSet& row, const char* name) {
    return dbrow::text(row, name);
}

double rowNumber(const rt::TDataSet& row, const char* name) {
    const QVariant value = dbrow::valueOf(row, name);
    return value.isNull() ? 0 : value.toDouble();
}

// A CSV value that holds a separator, a quote or a line end goes in quotes, its quotes
// doubled, so a symbol name or a reference cannot shift the columns after it.
QString reportCsvValue(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r'))
        return value;
    // The replacement works on a copy, as the value is const. For example, 5" bar, long becomes
    // "5"" bar, long" with the outer quotes included.
    return u'"' + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

// An empty value still takes its place between two commas, so the number of columns stays the same
// in each row. Padding added by reportPad is kept, as blanks alone do not cause quoting.
QString reportCsvLine(const QStringList& values) {
    QStringList quoted;
    for (const QString& v : values)
        quoted << reportCsvValue(v);
    return quoted.join(u',');
}

// The values reach rt::Format as texts, so a format may use only %s items, one for each value in
// the same order. Numbers have to be turned into text by the caller first.
QString reportFmt(const char* format, const QStringList& values) {
    QVariantList args;
    for (const QString& v : values)
        args << v;
    return rt::Format(QString::fromLatin1(format), args);
}

// For the fixed-width listing: the pattern asks for thousands separators and four decimals. The
// CSV uses reportCsvPrice instead.
QString reportPrice4(double value) {
    return rt::FormatFloat(QStringLiteral("#,###.0000"), value);
}

// No thousands separator here: a comma inside the number would make reportCsvValue put the price
// in quotes.
QString reportCsvPrice(double value) {
    return rt::FormatFloat(QStringLiteral("####.0000"), value);
}

// Up to six decimals and no thousands separator, so fractional quantities survive and the value
// needs no quotes in the CSV line.
QString reportCsvQty(double value) {
    return rt::FormatFloat(QStringLiteral("###.######"), value);
}

QString reportPad(const char* format, const QString& value) {
    return reportFmt(format, {value});
}

using TReportRowWriter = std::function<void(const rt::TDataSet& row, QStringList& txt, QStringList& csv)>;

// The frame shared by the three day reports: it adds the condition for the kind to the select,
// puts the headings in place and lets writeRow add the lines of each row. The select must stop
// before its WHERE and must use the table aliases that BuildReportWhereClause expects for that
// kind: o for orders, e for exchange orders, t for trades.
std::unique_ptr<TReportLists> runDayReport(const QString& select, const QString& kind,
                                        const QStringList& users, const QString& exchange,
                                        bool allUsers, const QString& databaseName,
                                        const QDate& reportDate, const QStringList& heading,
                                        const QString& csvHeader, const TReportRowWriter& writeRow) {
    auto result = std::make_unique<TReportLists>();
    rt::TDatabase* db = reportDatabase(databaseName);
    QVariantList values;
    // The clause builder fills the values while it writes the placeholders, so the list must go to
    // the query exactly as it comes back, in the same order.
    const QString sql =
        select + BuildReportWhereClause(users, exchange, allUsers, kind, reportDate, reportOnOdbc(db),
                                        values);
    // The headings go in before the query runs, so a day without rows still gives a report with
    // its title and column lines.
    result->Text() << heading;
    result->Csv() << csvHeader;
    orderEachRow(db, sql, values, [&](rt::TDataSet& row) {
        writeRow(row, result->Text(), result->Csv());
    });
    return result;
}

// The report name becomes part of the format string, so it must not contain a percent sign. An
// empty exchange, which selects all of them, leaves its place in the title blank.
QString reportTitle(const char* report, const QString& exchange, const QDate& day,
              const QString& userId) {
    return rt::Format(QString::fromLatin1(report) + QStringLiteral(" %s : %s   User : %s"),
                      {exchange, day.toString(QStringLiteral("yyyy-MM-dd")), userId});
}

}  // namespace

// The map gets plain pointers to the two line lists, which stay owned by m_txt and m_csv. Those
// are declared before m_lists and are therefore destroyed after it, so the map does not outlive
// what it points to.
TReportLists::TReportLists()
    : m_txt(std::make_unique<QStringList>()),
      m_csv(std::make_unique<QStringList>()),
      m_lists(std::make_unique<TElHashList>()) {
    m_lists->AddItem(QStringLiteral("txt"), m_txt.get());
    m_lists->AddItem(QStringLiteral("csv"), m_csv.get());
}

// Defined here and not in the header, which only forward-declares TElHashList: unique_ptr needs
// the complete type to delete it.
TReportLists::~TReportLists() = default;

// The match is exact, so callers trim the column first. Anything but "0" or "1", an empty text
// included, gives an empty string and leaves the B/S column blank.
QString ReportSideLetter(const QString& text) {
    if (text == QLatin1String("0"))
        return QStringLiteral("B");
    if (text == QLatin1String("1"))
        return QStringLiteral("S");
    return QString();
}

// Blanks from the aligned formatter are cut off, so in the listing the %10s columns alone decide
// the alignment.
QString FormatReportQuantity(double value) {
    return TFormatter::FormatFloatAligned(value).trimmed();
}

// The text is an index into the names: " 2 " gives "Manual", while "5", "-1" and an empty text
// give "N/A". A new type needs both a name in the table and a higher upper bound.
QString TradeTypeName(const QString& text) {
    bool ok = false;
    const int type = text.trimmed().toInt(&ok);
    static const char* const names[] = {"Automatch", "OddLot", "Manual", "Preopen", "Oversea"};
    // The ok flag matters because toInt returns 0 on failure, so without it an empty or unreadable
    // type would be shown as "Automatch".
    return ok && type >= 0 && type <= 4 ? QString::fromLatin1(names[type]) : QStringLiteral("N/A");
}

QString BuildReportWhereClause(const QStringList& users, const QString& exchange, bool allUsers,
                               const QString& kind, const QDate& reportDate, bool odbc,
                               QVariantList& values) {
    // The kind decides which table's exchange and user columns are filtered, which creation dates
    // must fall on the report day, and the order of the rows.
    QString exchColumn, userColumn, order;
    QStringList days;
    if (kind == QLatin1String("order")) {
        exchColumn = QStringLiteral("o.Exchange");
        userColumn = QStringLiteral("o.User_No");
        days << QStringLiteral("o.DateTime_Created");
        order = QStringLiteral(
            " ORDER BY o.Order_No, o.DateTime_Modified, o.Account, o.DateTime_Created, o.User_No");
    } else if (kind == QLatin1String("exchange")) {
        exchColumn = QStringLiteral("e.Exchange");
        userColumn = QStringLiteral("e.User_No");
        // Both sides of the join must be of the report day, so an exchange order whose order was
        // created on an earlier day does not appear.
        days << QStringLiteral("e.DateTime_Created") << QStringLiteral("o.DateTime_Created");
        order = QStringLiteral(" ORDER BY o.Order_No, e.DateTime_Created");
    } else if (kind == QLatin1String("trade")) {
        exchColumn = QStringLiteral("e.Exchange");
        userColumn = QStringLiteral("e.User_No");
        // All three tables are held to the report day. Exchange-order numbers start again every
        // day, so the join on Exch_No alone would also pair a trade with exchange orders of other
        // days that carry the same number.
        days << QStringLiteral("t.DateTime_Created") << QStringLiteral("e.DateTime_Created")
             << QStringLiteral("o.DateTime_Created");
        order = QStringLiteral(" ORDER BY t.DateTime_Created");
    } else {
        // Leaves before anything is appended, so the values still match the placeholders of the
        // caller's statement.
        return QString();
    }
    // Placeholders are numbered by their position in the list, which keeps the names unique even
    // when the caller has already put values in. With an empty list the kind "exchange" gets :rx0,
    // :rx1, :rd2 and :rd3, followed by the users.
    const int first = int(values.size());
    // The second test switches the filter off when the exchange is empty, and COALESCE makes a
    // NULL parameter count as empty too. The exchange is needed under two names, so it is appended
    // twice.
    QString clause = QStringLiteral(" WHERE (%1 = :rx%2 OR COALESCE(:rx%3, '') = '')")
                         .arg(exchColumn)
                         .arg(first)
                         .arg(first + 1);
    values << exchange << exchange;
    const QString day = reportDate.toString(QStringLiteral("yyyy-MM-dd"));
    for (const QString& column : days) {
        // The number is taken before the day is appended, so it equals the index the value is
        // about to get. Swapping these two lines would shift the names.
        clause += QStringLiteral(" AND %1 = :rd%2").arg(reportDayOf(column, odbc)).arg(values.size());
        values << day;
    }
    // With allUsers set, the user list is not looked at. Otherwise orderBindList adds the users as
    // bound values too, so no user name is written into the SQL text.
    if (!allUsers)
        clause += QStringLiteral(" AND %1 IN (").arg(userColumn) +
                  orderBindList(QStringLiteral("ru"), users, values) + u')';
    return clause + order;
}

void LoadReportExchanges(QString& text) {
    rt::TDatabase* db = reportDatabase(QStringLiteral("zubdata"));
    QStringList exchanges;
    orderEachRow(db, QStringLiteral("SELECT DISTINCT exchange FROM Exch_File"), {},
                 [&](rt::TDataSet& row) { exchanges << dbrow::text(row, "exchange"); });
    // Assigned only after the query has finished, so if it throws, the caller's text keeps its
    // former content.
    text = rt::joinCommaText(exchanges);
}

// Lists one line per order. The database is looked up here for its SQL dialect, and runDayReport
// looks it up again by the same alias to run the query.
std::unique_ptr<TReportLists> BuildOrderReport(const QStringList& users, const QString& exchange,
                                               bool allUsers, const QString& databaseName,
                                               const QString& userId, const QDate& reportDate) {
    rt::TDatabase* db = reportDatabase(databaseName);
    const bool odbc = reportOnOdbc(db);
    // The time-only results are named like the columns they come from. The condition and ordering
    // write the o. prefix, so they still work on the full date-time and not on the time of day.
    const QString select =
        QStringLiteral(
            "SELECT o.Order_No, o.User_No, o.Symbol, o.Order_Type, o.Quantity, o.Status, o.Fill,"
            " o.Exchange, o.OperatorFlag, RTRIM(o.Account) AS account, ") +
        (odbc ? QStringLiteral("CONVERT(decimal(18,4), o.Limit_Price)")
              : QStringLiteral("round(o.Limit_Price, 4)")) +
        QStringLiteral(" AS Limit_Price, ") + reportTimeOf(QStringLiteral("o.DateTime_Created"), odbc) +
        QStringLiteral(" AS datetime_created, ") +
        reportTimeOf(QStringLiteral("o.DateTime_Modified"), odbc) +
        QStringLiteral(" AS datetime_modified FROM ZUBTrade_File o");
    const QStringList heading{
        reportTitle("Order Report", exchange, reportDate, userId),
        reportFmt("%-9s %-9s %-6s %-3s %10s %10s %10s %10s   %-8s %-8s %-12s %-5s %-5s %-2s",
            {"CreTime", "ModTime", "Stock", "B/S", "Price", "Filled", "O/S", "Total", "A/C", "User",
             "OrderNo", "Status", "Exchange", "OperatorFlag"})};
    // The kind "order" fits this select, whose only table has the alias o. The CSV titles must
    // follow the order of the values the row writer puts out.
    return runDayReport(
        select, QStringLiteral("order"), users, exchange, allUsers, databaseName, reportDate,
        heading,
        QStringLiteral(
            "CreTime,ModTime,Stock,B/S,Price,Filled,O/S,Total,A/C,User,OrderNo,Status,Exchange,"
            "OperatorFlag"),
        [](const rt::TDataSet& row, QStringList& txt, QStringList& csv) {
            const QString side = ReportSideLetter(rowText(row, "Order_Type").trimmed());
            const double price = rowNumber(row, "Limit_Price");
            const double filled = rowNumber(row, "Fill");
            const double total = rowNumber(row, "Quantity");
            // The outstanding quantity is not read but calculated: 1000 ordered and 400 filled
            // leaves 600 under O/S.
            const double outstanding = total - filled;
            // The rows use the column line's widths, so every value stands under its title.
            txt << reportFmt(
                "%-9s %-9s %-6s %-3s %10s %10s %10s %10s   %-8s %-8s %-12s %-5s %-5s %-2s",
                {rowText(row, "datetime_created"), rowText(row, "datetime_modified"), rowText(row, "Symbol"),
                 side, reportPrice4(price), FormatReportQuantity(filled),
                 FormatReportQuantity(outstanding), FormatReportQuantity(total),
                 rowText(row, "account"), rowText(row, "User_No"), rowText(row, "Order_No"),
                 rowText(row, "Status"), rowText(row, "Exchange"), rowText(row, "OperatorFlag")});
            // The CSV takes the same values in the same order, but with the number formats free of
            // separators. User and order number are padded on the right, so a user "AB12" is
            // followed by four blanks.
            csv << reportCsvLine({rowText(row, "datetime_created"), rowText(row, "datetime_modified"),
                            rowText(row, "Symbol"), side, reportCsvPrice(price), reportCsvQty(filled),
                            reportCsvQty(outstanding), reportCsvQty(total), rowText(row, "account"),
                            reportPad("%-8s", rowText(row, "User_No")), reportPad("%-14s", rowText(row, "Order_No")),
                            rowText(row, "Status"), rowText(row, "Exchange"),
                            rowText(row, "OperatorFlag")});
        });
}

// Lists one line per exchange order, so an order sent in several parts appears several times. The
// joined order supplies the side and the operator flag.
std::unique_ptr<TReportLists> BuildExchangeOrderReport(const QStringList& users,
                                                       const QString& exchange, bool allUsers,
                                                       const QString& databaseName,
                                                       const QString& userId,
                                                       const QDate& reportDate) {
    rt::TDatabase* db = reportDatabase(databaseName);
    const bool odbc = reportOnOdbc(db);
    // This is an inner join: an exchange order without its row in ZUBTrade_File is left out.
    // Account and exchange are trimmed on the right in SQL, so padding from fixed-width columns
    // does not reach the lines.
    const QString select =
        QStringLiteral(
            "SELECT e.Order_No, e.User_No, e.Symbol, e.Quantity, e.Status, e.Price, e.Exch_No,"
            " RTRIM(e.Account) AS Account, o.Order_Type, o.OperatorFlag, ") +
        reportTimeOf(QStringLiteral("e.DateTime_Created"), odbc) +
        QStringLiteral(" AS datetime_created, ") +
        reportTimeOf(QStringLiteral("e.DateTime_Modified"), odbc) +
        QStringLiteral(
            " AS datetime_modified, RTRIM(e.Exchange) AS exchange"
            " FROM Exch_File e JOIN ZUBTrade_File o ON e.Order_No = o.Order_No");
    const QStringList heading{
        reportTitle("Exchange Order Report", exchange, reportDate, userId),
        reportFmt("%-9s %-9s %-26s %-12s %-8s %-8s %-5s %-5s %10s %10s %-4s %-5s %-2s",
            {"CreTime", "ModTime", "Exch_No", "OrderNo", "User", "Account", "Symbol", "B/S",
             "Quantity", "Price", "Status", "Exchange", "OperatorFlag"})};
    // The kind "exchange" filters by the user and exchange of the exchange order (alias e), not by
    // those of the order it belongs to.
    return runDayReport(
        select, QStringLiteral("exchange"), users, exchange, allUsers, databaseName, reportDate,
        heading,
        QStringLiteral("CreTime,ModTime,Exch_No,OrderNo,User,Account,Symbol,B/S,Quantity,Price,"
                       "Status,Exchange,OperatorFlag"),
        [](const rt::TDataSet& row, QStringList& txt, QStringList& csv) {
            // The side comes from the order, as the select takes Order_Type from o.
            const QString side = ReportSideLetter(rowText(row, "Order_Type").trimmed());
            const double qty = rowNumber(row, "Quantity");
            const double price = rowNumber(row, "Price");
            txt << reportFmt("%-9s %-9s %-26s %-12s %-8s %-8s %-5s %-5s %10s %10s %-4s %-5s %-2s",
                       {rowText(row, "datetime_created"), rowText(row, "datetime_modified"),
                        rowText(row, "Exch_No"), rowText(row, "Order_No"), rowText(row, "User_No"),
                        rowText(row, "Account"), rowText(row, "Symbol"), side, FormatReportQuantity(qty),
                        reportPrice4(price), rowText(row, "Status"), rowText(row, "exchange"),
                        rowText(row, "OperatorFlag")});
            csv << reportCsvLine({rowText(row, "datetime_created"), rowText(row, "datetime_modified"),
                            reportPad("%-25s", rowText(row, "Exch_No")), rowText(row, "Order_No"),
                            reportPad("%-8s", rowText(row, "User_No")), rowText(row, "Account"),
                            rowText(row, "Symbol"), side, reportCsvQty(qty), reportCsvPrice(price),
                            rowText(row, "Status"), rowText(row, "exchange"),
                            rowText(row, "OperatorFlag")});
        });
}

// Lists one line per trade, sorted by time. A trade reaches its order through the exchange order,
// and it needs both of them to appear in the report.
std::unique_ptr<TReportLists> BuildTradeReport(const QStringList& users, const QString& exchange,
                                               bool allUsers, const QString& databaseName,
                                               const QString& userId, const QDate& reportDate) {
    rt::TDatabase* db = reportDatabase(databaseName);
    const bool odbc = reportOnOdbc(db);
    // The user shown is the trade's own, whereas the user filter built for the kind "trade" looks
    // at the exchange order. The exchange shown is the exchange order's, the same column as the
    // filter's.
    const QString select =
        QStringLiteral("SELECT ") + reportTimeOf(QStringLiteral("t.DateTime_Created"), odbc) +
        QStringLiteral(
            " AS datetime_created, t.Symbol, t.Trans_Price, t.Quantity, t.BrokerID, t.Order_Type,"
            " t.Trade_Type, t.Status, t.user_no, t.tran_no, RTRIM(t.Account) AS Account,"
            " e.Order_No, e.Exchange, o.OperatorFlag FROM Trans_File t"
            " JOIN Exch_File e ON t.Exch_No = e.Exch_No"
            " JOIN ZUBTrade_File o ON e.Order_No = o.Order_No");
    // Static so that the row writer can use it without a capture. Title line and rows share this
    // one format, so a changed width applies to both.
    static const char* const format =
        "%-9s %-6s %10s %10s  %-5s  %-12s %-3s %-10s %-6s %-12s %-5s %-5s %-10s %-2s";
    const QStringList heading{
        reportTitle("Trade Report", exchange, reportDate, userId),
        reportFmt(format, {"Time", "Stock", "Price", "Qty", "Corr", "Reference", "B/S", "Type", "Status",
                     "OrderNo", "User", "Exchange", "TradeNo", "OperatorFlag"})};
    return runDayReport(
        select, QStringLiteral("trade"), users, exchange, allUsers, databaseName, reportDate,
        heading,
        QStringLiteral("Time,Stock,Price,Qty,Corr,Reference,B/S,Type,Status,OrderNo,User,Exchange,"
                       "TradeNo,OperatorFlag"),
        [](const rt::TDataSet& row, QStringList& txt, QStringList& csv) {
            // Here the side is the trade's own Order_Type, unlike in the exchange order report,
            // which shows that of the order.
            const QString side = ReportSideLetter(rowText(row, "Order_Type").trimmed());
            const double price = rowNumber(row, "Trans_Price");
            const double qty = rowNumber(row, "Quantity");
            const QString type = TradeTypeName(rowText(row, "Trade_Type"));
            txt << reportFmt(format, {rowText(row, "datetime_created"), rowText(row, "Symbol"), reportPrice4(price),
                                FormatReportQuantity(qty), rowText(row, "BrokerID"),
                                rowText(row, "Account"), side, type, rowText(row, "Status"),
                                rowText(row, "Order_No"), rowText(row, "user_no"), rowText(row, "Exchange"),
                                rowText(row, "tran_no"), rowText(row, "OperatorFlag")});
            csv << reportCsvLine({rowText(row, "datetime_created"), rowText(row, "Symbol"), reportCsvPrice(price),
                            reportCsvQty(qty), rowText(row, "BrokerID"), rowText(row, "Account"), side, type,
                            rowText(row, "Status"), rowText(row, "Order_No"), rowText(row, "user_no"),
                            rowText(row, "Exchange"), rowText(row, "tran_no"),
                            rowText(row, "OperatorFlag")});
        });
}

// --- the managerial order query ---

void TZUBHistoryList::LoadCustomerTypes(const QString& databaseName) {
    // Cleared before the database is opened, so when that fails no types of an earlier load
    // remain.
    CustomerTypes.clear();
    rt::TDatabase* db = reportDatabase(databaseName);
    orderEachRow(db,
                 QStringLiteral("SELECT Account, Customer_Type FROM Customer_Info"
                                " WHERE Customer_Type IN (:t0, :t1, :t2)"),
                 {QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("G")},
                 [&](rt::TDataSet& row) {
                     const QVariant account = dbrow::valueOf(row, "Account");
                     const QVariant type = dbrow::valueOf(row, "Customer_Type");
                     if (account.isNull() || type.isNull() ||
                         account.toString().trimmed().isEmpty())
                         return;
                     // The first row of an account wins. The key is the account as stored, blanks
                     // included: trimming serves only the test for emptiness.
                     // QueryManagerialReport looks accounts up in the same untrimmed form.
                     if (!CustomerTypes.contains(account.toString()))
                         CustomerTypes.insert(account.toString(), type.toString());
                 });
}

// LoadCustomerTypes has to run first, otherwise the orders get an empty customer type. The kind
// changes only the filter, grouping and sorting; the columns read are the same for each.
void TZUBHistoryList::QueryManagerialReport(const QString& databaseName, int kind,
                                            std::vector<std::unique_ptr<TzubOrder>>& orders,
                                            const QDate& fromDate, const QDate& toDate) {
    orders.clear();
    try {
        rt::TDatabase* db = reportDatabase(databaseName);
        const bool odbc = reportOnOdbc(db);
        // The select list and the GROUP BY of kind 2 share this text, because SQL Server accepts a
        // plain column in a grouped select only if it is grouped too. A column added here
        // therefore goes into both.
        const QString columns = QStringLiteral(
            "DateTime_Created, BasketID, Symbol, WaveID, Order_No, Account, Order_Type, Quantity,"
            " Limit_Price, User_No, Exchange, Status, compSystemRef, Ave_Price, lastuser, fill,"
            " instruction, instruction1, Open_Close");
        // Both forms give the day as "2024/03/05". Sorting by it puts the days in order but
        // ignores the time, so within a day the basket, wave and order numbers decide.
        const QString sortDate =
            odbc ? QStringLiteral("CONVERT(char(10), DateTime_Created, 111)")
                 : QStringLiteral("replace(substr(DateTime_Created, 1, 10), '-', '/')");
        // The range ends before the day after ToDate: a bound on that midnight itself would
        // take the next day's first orders.
        const QVariantList values{fromDate.toString(QStringLiteral("yyyy-MM-dd")),
                                  toDate.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
        // From 2024-03-01 to 2024-03-05 the bounds are "2024-03-01" and "2024-03-06": an order of
        // 23:59:59 on the 5th is taken, one of 00:00:00 on the 6th is not. The bare dates also
        // compare correctly with date-times kept as text.
        QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(", ") + sortDate +
                      QStringLiteral(
                          " AS socrtTime FROM ZUBTrade_File WHERE DateTime_Created >= :FromDate"
                          " AND DateTime_Created < :ToDate");
        // Takes orders that have a wave or at least one of two flag bits, 2^28 and 2^29, in
        // instruction1. A NULL instruction1 makes both bit tests NULL, so such an order needs a
        // WaveID. The outer brackets keep the ORs from undoing the date range.
        const QString instructed = QStringLiteral(
            " AND (WaveID IS NOT NULL OR (instruction1 & 268435456) <> 0"
            " OR (instruction1 & 536870912) <> 0)");
        // Kinds 0, 1 and 4 run the same query. Kind 2 also groups by all the columns, which folds
        // identical rows into one, and sorts by symbol before order number. Kind 3 has its own
        // condition in place of the wave and flag test, and any other number takes all orders of
        // the range.
        if (kind == 0 || kind == 1 || kind == 4)
            sql += instructed + QStringLiteral(" ORDER BY socrtTime, BasketID, WaveID, Order_No");
        else if (kind == 2)
            sql += instructed + QStringLiteral(" GROUP BY ") + columns +
                   QStringLiteral(" ORDER BY socrtTime, BasketID, Symbol, Order_No, WaveID");
        else if (kind == 3)
            sql += QStringLiteral(
                " AND operatorFlag = 's' AND (instruction2 & 1) <> 0"
                " ORDER BY socrtTime, BasketID, WaveID, Order_No");
        else
            sql += QStringLiteral(" ORDER BY socrtTime, BasketID, WaveID, Order_No");
        // The logged statement shows the placeholder names, not the dates bound to them.
        zubLogMsg(QStringLiteral("Query  ZUBTrade_File sql:") + sql, zubLogInfo);
        orderEachRow(db, sql, values, [&](rt::TDataSet& row) {
            auto order = std::make_unique<TzubOrder>();
            // For the columns tested with this, an order keeps the initial value of a new
            // TzubOrder when the row has nothing to offer, instead of getting an empty text or 0.
            const auto present = [&](const char* name) { return dbrow::present(row, name); };
            const QVariant account = dbrow::valueOf(row, "Account");
            // An order without an account is left without a customer type. An account that is not
            // in the map gets an empty one, as value() returns an empty string for an unknown key.
            if (!account.isNull() && !account.toString().trimmed().isEmpty())
                order->setCustomerType(CustomerTypes.value(account.toString()));
            order->zubOrderNo = dbrow::text(row, "Order_No");
            QString created = dbrow::text(row, "DateTime_Created");
            created.replace(u'T', u' ');
            // The date is the first ten characters and the time the eight after the separator:
            // "2024-03-05 09:30:15.250" gives "2024-03-05" and "09:30:15", without the fraction.
            order->setOrderDate(created.left(10));
            order->createTime = created.mid(11, 8);
            // The query reads no separate order time, so the creation time serves for both fields.
            order->orderTime = order->createTime;
            order->account = account.toString();
            order->side = int(rowNumber(row, "Order_Type"));
            order->symbol = dbrow::text(row, "Symbol");
            order->qty = rowNumber(row, "Quantity");
            order->price = rowNumber(row, "Limit_Price");
            order->user = dbrow::text(row, "User_No");
            if (present("Exchange"))
                order->exchange = dbrow::text(row, "Exchange");
            order->status = order->RawStatus(dbrow::text(row, "Status").trimmed());
            if (present("compSystemRef"))
                order->extraAttrs = rt::splitCommaText(dbrow::text(row, "compSystemRef"));
            if (present("Ave_Price"))
                order->avgPrice = rowNumber(row, "Ave_Price");
            if (present("WaveID"))
                order->setWaveId(dbrow::text(row, "WaveID"));
            if (present("lastuser"))
                order->setLastUser(dbrow::text(row, "lastuser"));
            if (present("fill"))
                order->fillQty = rowNumber(row, "fill");
            if (present("BasketID"))
                order->setBasketId(dbrow::text(row, "BasketID"));
            // The flags pass through a double on the way, which holds every 32-bit integer
            // exactly, so single bits such as 268435456 are not lost.
            if (present("instruction1"))
                order->flags1 = int(rowNumber(row, "instruction1"));
            if (present("Open_Close"))
                order->openClose = int(rowNumber(row, "Open_Close"));
            // Added only once it is filled in, so a failure in the middle of a row leaves complete
            // orders in the list and drops the one being read.
            orders.push_back(std::move(order));
        });
    } catch (const std::exception& error) {
        // An rt::Exception has its message as a QString and is logged as it is; other exceptions
        // offer only what(), which is read in the local 8-bit encoding. The function then returns
        // normally, so the caller can't tell a failed query from a short result except by the log.
        const auto* rtError = dynamic_cast<const rt::Exception*>(&error);
        zubLogMsg(QStringLiteral("Query  ZUBTrade_File Failed: ") +
                      (rtError ? rtError->message() : QString::fromLocal8Bit(error.what())),
                  zubLogInfo);
    }
}
