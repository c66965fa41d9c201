/*
 * Fetches one day's customer trades by running a stored procedure and copying its result into
 * report records. On the embedded database the query first registers a local procedure under the
 * same name, so one exec statement serves either kind of database. That local procedure builds the
 * select and its named values from the call's parameters. Registration has to come before the
 * query is opened, and the column names of the select are the ones the reading loop asks for.
 */
#include "TradeRegisterSource.h"

#include "DatabaseAccess.h"
#include "dbRowReader.h"
#include "zubLog.h"

#include "rtDatabase.h"
#include "rtStringList.h"

namespace {

// "hh:mm:ss" of a date-time column, whether the driver gives a date-time or the embedded
// database's "yyyy-mm-dd hh:nn:ss" text.
QString trTime(const QVariant& value) {
    // A null column gives an empty text, so the report cell stays blank.
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("HH:mm:ss"));
    QString text = value.toString().trimmed();
    text.replace(u'T', u' ');
    // "2024-05-03 09:15:27.250" has its blank at position 10; the text after it, cut to 8
    // characters, is "09:15:27". A text without a blank is cut from its start, which leaves a bare
    // time whole.
    const qsizetype blank = text.indexOf(u' ');
    return (blank >= 0 ? text.mid(blank + 1) : text).left(8);
}

// The embedded database's stand-in for the server's procedure: the day's trades of the users
// on the exchanges, each with its order's currency, prices and times.
void registerEmbeddedTradeRegister() {
    // The static flag lets the registration happen once per process, however many reports are
    // queried.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    rt::TStoredProc::RegisterLocalProcedure(QStringLiteral("sp_getTradeRegister"), [](rt::TStoredProcCall& call) {
        rt::TStringList users, exchanges;
        users.SetCommaText(call.Value(QStringLiteral("@USER")).toString());
        exchanges.SetCommaText(call.Value(QStringLiteral("@EXCHANGE")).toString());
        QStringList userMarks, exchangeMarks;
        // The list "abc, def" becomes the marks :u0,:u1 with the values ABC and DEF. Only the
        // marks enter the statement text, so a quote in a name cannot change the SQL. The upper
        // case matches the UPPER around the column in the filter below.
        for (int i = 0; i < users.Count(); ++i) {
            userMarks << QStringLiteral(":u%1").arg(i);
            call.ResultValues.insert(QStringLiteral("u%1").arg(i), users.Strings(i).trimmed().toUpper());
        }
        // "All" in front of the codes asks for every exchange, as the server's procedure takes it.
        const bool everyExchange =
            exchanges.Count() > 0 && exchanges.Strings(0).trimmed().compare(QLatin1String("All"), Qt::CaseInsensitive) == 0;
        for (int i = 0; !everyExchange && i < exchanges.Count(); ++i) {
            exchangeMarks << QStringLiteral(":x%1").arg(i);
            call.ResultValues.insert(QStringLiteral("x%1").arg(i), exchanges.Strings(i).trimmed());
        }
        // The first ten characters, yyyy-mm-dd, are the form the substr(..., 1, 10) comparisons
        // expect.
        call.ResultValues.insert(QStringLiteral("day"), call.Value(QStringLiteral("@TRADEDATE")).toString().left(10));
        // The inner joins go from the trade to its exchange order and on to the client order, so a
        // trade lacking either does not appear.
        QString sql = QStringLiteral(
            "SELECT COALESCE(NULLIF(z.currency, ''), 'HKD') AS currency, RTRIM(t.Account) AS account,"
            " t.Symbol AS symbol, t.Tran_No AS tran_no, t.Order_Type AS order_type,"
            " t.Trans_Price AS trans_Price, t.Quantity AS Trade_Quantity, t.user_no AS user_no,"
            " COALESCE(t.exchange, e.Exchange) AS exchange, z.operatorflag AS OPERATORFLAG,"
            " z.Status AS STATUS, z.Limit_Price AS LIMIT_PRICE, z.Quantity AS Order_Quantity,"
            " t.DateTime_Created AS DATETIME_MODIFIED, z.DateTime_Created AS DATETIME_CREATED,"
            " z.Order_No AS ORDER_NO, t.Exch_No AS EXCH_NO FROM Trans_File t"
            " JOIN Exch_File e ON e.Exch_No = t.Exch_No JOIN ZUBTrade_File z ON z.Order_No = e.Order_No"
            " WHERE substr(t.DateTime_Created, 1, 10) = :day"
            // A history holds the same exchange-order and trade numbers on many days: the
            // trade's own exchange order and order are the ones of its day.
            " AND substr(e.DateTime_Created, 1, 10) = :day AND substr(z.DateTime_Created, 1, 10) = :day"
            // A trade the exchange cancelled (its last image says so) is no trade of the day:
            // it neither stands in the register nor counts in its totals.
            " AND UPPER(COALESCE(t.Status, '')) <> 'CANC'");
        // An empty user list selects nothing rather than the trades of everyone.
        sql += userMarks.isEmpty() ? QStringLiteral(" AND 1 = 0")
                                   : QStringLiteral(" AND UPPER(t.user_no) IN (") + userMarks.join(u',') + u')';
        // No marks means either "All" or an empty list; both leave the exchanges unfiltered.
        if (!exchangeMarks.isEmpty())
            sql += QStringLiteral(" AND COALESCE(t.exchange, e.Exchange) IN (") + exchangeMarks.join(u',') + u')';
        // The register's groups and subtotals rely on this order: currency, then account, then
        // buys (0) before sells (1). The cast makes the side sort as a number even where it is
        // stored as text.
        sql += QStringLiteral(" ORDER BY currency, account, CAST(t.Order_Type AS INTEGER), t.DateTime_Created, t.Tran_No");
        call.ResultSQL = sql;
    });
}

}  // namespace

QList<TTradeRegisterReportRecord> TDbTradeRegisterSource::Query(const QString& databaseAlias, const QString& users,
                                                                const QDate& tradeDate, const QString& exchange) {
    rt::TDatabase* db = TZubDM::GetInstance().GetDatabase(databaseAlias);
    // Raising here keeps a database that cannot be opened distinct from a day without trades,
    // which returns an empty list.
    if (!db)
        throw rt::EDatabaseError(QStringLiteral("Cannot open database %1").arg(databaseAlias));
    if (db->connectedDriverName() == QLatin1String("QSQLITE"))
        registerEmbeddedTradeRegister();
    const QString day = tradeDate.toString(QStringLiteral("yyyy-MM-dd"));
    rt::TQuery query(db);
    // The parameter names keep their @ because the local procedure looks its values up under the
    // same names.
    query.setSQL(QStringLiteral("exec sp_getTradeRegister :@USER, :@TRADEDATE, :@EXCHANGE"));
    query.ParamByName(QStringLiteral("@EXCHANGE")).setAsString(exchange);
    query.ParamByName(QStringLiteral("@TRADEDATE")).setAsString(day);
    query.ParamByName(QStringLiteral("@USER")).setAsString(users);
    query.Open();
    zubLogMsg(QStringLiteral("CustomerTradeRegisterReport sp_getTradeRegister params,Exchange=%1,TradeDate=%2,User=%3")
                  .arg(exchange, day, users),
              zubLogInfo);
    QList<TTradeRegisterReportRecord> rows;
    dbrow::TColumnScope columns(query);
    for (; !query.Eof(); query.Next()) {
        // The account name, symbol name and size are not filled here. Size keeps its default of 1,
        // so 200 at 10 is worth 2000 until a contract size is set.
        TTradeRegisterReportRecord r;
        r.Currency = dbrow::text(query, "currency").trimmed();
        r.Account = dbrow::text(query, "account").trimmed();
        r.Symbol = dbrow::text(query, "symbol").trimmed();
        r.TradeNo = dbrow::text(query, "tran_no").trimmed();
        r.Side = int(dbrow::number(query, "order_type"));
        r.ExePrice = dbrow::number(query, "trans_Price");
        r.ExeQty = dbrow::number(query, "Trade_Quantity");
        r.User = dbrow::text(query, "user_no").trimmed();
        r.Exchange = dbrow::text(query, "exchange").trimmed();
        r.Source = dbrow::text(query, "OPERATORFLAG").trimmed();
        r.StatusText = dbrow::text(query, "STATUS");
        r.OrderPrice = dbrow::number(query, "LIMIT_PRICE");
        r.OrderQty = dbrow::number(query, "Order_Quantity");
        // In the local select, DATETIME_MODIFIED is the trade's creation time and DATETIME_CREATED
        // the order's, hence execution time and input time.
        r.ExeTime = trTime(dbrow::valueOf(query, "DATETIME_MODIFIED"));
        r.InputTime = trTime(dbrow::valueOf(query, "DATETIME_CREATED"));
        r.OrderNo = dbrow::text(query, "ORDER_NO").trimmed();
        r.ExchangeNo = dbrow::text(query, "EXCH_NO").trimmed();
        rows << r;
    }
    return rows;
}
