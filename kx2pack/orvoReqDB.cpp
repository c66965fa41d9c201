/*
 * Selects booking requests by exchange and turns each row into an order record. The load by
 * exchange builds a query with bound codes and hands it to the general reader, which opens it,
 * looks up the column positions once, then makes, fills and delivers one record per row before
 * closing the query. A caller with a query of its own can enter at the reader directly.
 */
#include "orvoReqDB.h"

#include "rtDatabase.h"
#include "zubOrder.h"

#include <QDateTime>

namespace {

// Column positions of a result, looked up once per query rather than by name per row.
struct OrvoColumns {
    int orderNo, subOrderNo, account, orderType, symbol, quantity, price, user, hedge, origin,
        lastOperation, shortSell, modified, created, exchange, exchangeDest, status;

    // The positions are looked up in the result itself, so the query must already be open when
    // this is built.
    explicit OrvoColumns(const rt::TDataSet& q)
        : orderNo(index(q, "Order_No")),
          subOrderNo(index(q, "SubOrderNo")),
          account(index(q, "Account")),
          orderType(index(q, "Order_Type")),
          symbol(index(q, "Symbol")),
          quantity(index(q, "Quantity")),
          price(index(q, "Price")),
          user(index(q, "user_no")),
          hedge(index(q, "Hedge")),
          origin(index(q, "Origin")),
          lastOperation(index(q, "Last_Operation")),
          shortSell(index(q, "Shortsell")),
          modified(index(q, "DateTime_Modified")),
          created(index(q, "DateTime_Created")),
          exchange(index(q, "Exchange")),
          exchangeDest(index(q, "ExchangeDest")),
          status(index(q, "Status")) {}

    // Gives the first position when several columns share the name, and -1 when there is none;
    // value() relies on that -1.
    static int index(const rt::TDataSet& q, const char* name) {
        const QList<int> found = q.FieldIndexes(QString::fromLatin1(name));
        return found.isEmpty() ? -1 : found.first();
    }
};

// A column absent from the result reads as a null value, so the null checks in fillOrvoRequest
// treat it just like a NULL in the row.
QVariant value(const rt::TDataSet& q, int column) {
    return column < 0 ? QVariant() : q.FieldValue(column);
}

QString text(const rt::TDataSet& q, int column) {
    return value(q, column).toString().trimmed();
}

// Null or non-numeric content gives 0, so side, quantity, hedge and origin overwrite what the
// maker set even when the column is NULL.
int integer(const rt::TDataSet& q, int column) {
    return value(q, column).toInt();
}

// "hh:nn:ss" of a date-time value, empty when it is null or no time.
QString timeOf(const QVariant& v) {
    if (v.isNull())
        return {};
    const QDateTime dt = v.toDateTime();
    if (dt.isValid())
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    return orderColumnTime(v.toString());
}

void fillOrvoRequest(const rt::TDataSet& q, const OrvoColumns& c, TzubOrder& r) {
    r.zubOrderNo = text(q, c.orderNo);
    r.orderNo = text(q, c.subOrderNo);
    r.account = text(q, c.account);
    r.side = integer(q, c.orderType);
    r.symbol = text(q, c.symbol);
    r.qty = integer(q, c.quantity);
    r.price = value(q, c.price).toDouble();
    r.user = text(q, c.user);
    r.hedge = integer(q, c.hedge);
    r.origin = integer(q, c.origin);
    // Nullable columns leave what the maker set.
    if (!value(q, c.lastOperation).isNull())
        r.setRequestCommand(text(q, c.lastOperation));
    if (!value(q, c.shortSell).isNull())
        r.shortSell = integer(q, c.shortSell);
    // A request never modified has no modification time, so its creation time is shown instead.
    const QVariant modified = value(q, c.modified);
    r.orderTime = timeOf(modified.isNull() ? value(q, c.created) : modified);
    if (!value(q, c.exchange).isNull())
        r.exchange = text(q, c.exchange);
    if (!value(q, c.exchangeDest).isNull())
        r.setDestination(text(q, c.exchangeDest));
    r.status = r.RawStatus(text(q, c.status));
}

}  // namespace

void orderLoadOrvoReqByExchange(const TOrderFactory& makeOrder, const TOrderCallback& addOrder,
                                const QStringList& exchanges) {
    // Nothing to select: no query goes to the database.
    if (exchanges.isEmpty())
        return;
    rt::TDatabase* database = orderDatabase();
    if (!database)
        return;
    QVariantList values;
    // Fills values while it builds the placeholder text, so it has to run before orderBindValues;
    // the codes themselves do not enter the SQL.
    const QString marks = orderBindList(QStringLiteral("x"), exchanges, values);
    rt::TQuery q(database);
    q.setSQL(QStringLiteral("SELECT * FROM orvoorder_state WHERE Exchange IN (") + marks +
             QStringLiteral(") ORDER BY datetime_created"));
    orderBindValues(q, values);
    openOrvoReqQuery(q, makeOrder, addOrder);
}

void openOrvoReqQuery(rt::TDataSet& query, const TOrderFactory& makeOrder,
                      const TOrderCallback& addOrder) {
    query.Open();
    const OrvoColumns columns(query);
    for (; !query.Eof(); query.Next()) {
        std::unique_ptr<TzubOrder> r = makeOrder ? makeOrder() : std::make_unique<TzubOrder>();
        // Tested before filling, which does not assign settleType, so the maker alone decides. A
        // skipped row has still used up one call of the maker, and the loop header still moves on
        // to the next row.
        if (!r || r->settleType == 1000)  // attribute 44: already booked
            continue;
        fillOrvoRequest(query, columns, *r);
        if (addOrder)
            addOrder(std::move(r));
    }
    query.Close();
}
