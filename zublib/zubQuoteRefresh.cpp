/*
 * Requests a price snapshot or the user's quota figures over HTTP and merges the answer into the
 * subscription manager. A price refresh finds the item, takes its exchange to look up a service
 * address, and writes the returned fields into the item only if the snapshot is later than what
 * the item holds. Quota figures come with both kinds of reply and go through the same merging
 * step. Addresses must be registered with AddRefreshURL first; until then both refreshes return
 * without a request. Standard and runtime library exceptions end in the log instead of reaching
 * the caller.
 */
#include "zubQuoteRefresh.h"

#include "subItem.h"
#include "subMgr.h"
#include "zubHttpGet.h"
#include "zubLog.h"

#include "rtDateUtils.h"
#include "rtSysUtils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <exception>
#include <limits>

// Maps an exchange to the base address of its service, shared by all managers. It stays null until
// the first registration.
std::unique_ptr<QHash<QString, QString>> FRefreshURLList;

namespace {

// Names, codes and the quote time are the feed's; a snapshot never replaces them.
bool keptFromFeed(int id) {
    return id == 10 || id == 21 || id == 36 || id == 505;
}

QString withSlash(QString address) {
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    return address;
}

// The quota parameter: user, an encoded "#", session. Both values are percent-encoded so
// that a "&" or "#" in them cannot add or cut parameters of the request.
QString quotaParameter(const QString& user, const QString& session) {
    return QString::fromLatin1(QUrl::toPercentEncoding(user)) + QStringLiteral("%23") +
           QString::fromLatin1(QUrl::toPercentEncoding(session));
}

// Every failure, including a body that is not valid JSON, gives a document for which isObject is
// false, so callers need only that test. The body is logged before the status check, so error
// replies can be read in the log too.
QJsonDocument fetchJson(const QString& address, const QString& backLine) {
    const zubHttpReply reply = zubHttpGet(address, kRefreshTimeoutMs);
    const QString body = QString::fromUtf8(reply.body);
    zubLogMsg(rt::Format(backLine, {body}), zubLogInfo);
    // Only a finished request with status 200 carries a quote; an error page or a cut-off
    // body is no data, whatever it looks like.
    if (!reply.finished || reply.status != 200)
        return QJsonDocument();
    return QJsonDocument::fromJson(reply.body);
}

// An integer member given as a JSON number or as digits; false when absent or not one.
bool readInteger(const QJsonObject& object, const QString& name, int& out) {
    const QJsonValue value = object.value(name);
    if (value.isDouble()) {
        const double d = value.toDouble();
        // A double beyond int (or not a number) has no int to cast to.
        if (!(d >= double(std::numeric_limits<int>::min()) &&
              d <= double(std::numeric_limits<int>::max())))
            return false;
        // The cast drops any fraction and the comparison detects it: 12.0 is accepted as 12, while
        // 12.5 returns false although out is already 12. Callers must therefore use out only after
        // true.
        out = int(d);
        return double(out) == d;
    }
    if (value.isString())
        return rt::TryStrToInt(value.toString(), out);
    return false;
}

bool readTimeOfDay(const QString& text, rt::TDateTime& out) {
    if (!rt::TryStrToTime(rt::Trim(text), out, QStringLiteral("hh:nn:ss")))
        return false;
    // Removes whole days and keeps the fraction, so 45000.5 becomes 0.5, noon, and two results
    // compare by time of day alone.
    out -= int(out);
    return true;
}

QString valueText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return rt::FloatToStr(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, absent members, arrays and objects all become an empty text.
    return QString();
}

// Balance follows the service; usage only grows. True when either changed.
bool takeQuota(TsubMgr& manager, const QJsonObject& reply) {
    bool changed = false;
    int balance = 0;
    // Any different balance is taken, up or down; a missing or malformed one leaves the stored
    // value alone.
    if (readInteger(reply, QStringLiteral("quoteBalance"), balance) &&
        balance != manager.quoteBalance) {
        manager.quoteBalance = balance;
        changed = true;
    }
    int usage = 0;
    // With a stored usage of 12, a reply of 10 is ignored and 13 is taken, so an outdated reply
    // cannot turn the count back.
    if (readInteger(reply, QStringLiteral("quoteUsage"), usage) && usage > manager.quoteUsage) {
        manager.quoteUsage = usage;
        changed = true;
    }
    return changed;
}

}  // namespace

void TsubMgr::AddRefreshURL(const QString& exchange, const QString& address) {
    if (!FRefreshURLList)
        FRefreshURLList = std::make_unique<QHash<QString, QString>>();
    // Registering an exchange again replaces its address.
    FRefreshURLList->insert(exchange, address);
}

void TsubMgr::RefreshOf(const QString& symbol) {
    try {
        if (!FRefreshURLList)
            return;
        auto* item = findItem(symbol);
        if (!item || item->state == 0)
            return;
        const QString exchange = item->getValue(20);
        if (exchange.isEmpty())
            return;
        // An exchange without a registered address yields an empty string, which ends the refresh
        // before any request.
        const QString base = FRefreshURLList->value(exchange);
        if (base.isEmpty())
            return;
        zubLogMsg(rt::Format(QStringLiteral("Quota price info:%s"), {symbol}), zubLogInfo);
        // For symbol 700, user u1 and session s&2 the query part is
        // symbol=700&perclick=1&quota=u1%23s%262.
        const QString address = withSlash(base) + QStringLiteral("price?symbol=") +
                                QString::fromLatin1(QUrl::toPercentEncoding(symbol)) +
                                QStringLiteral("&perclick=1&quota=") +
                                quotaParameter(quotaUser, quotaSession);
        const QJsonDocument reply = fetchJson(address, QStringLiteral("Quota price info back:%s"));
        if (!reply.isObject() || !reply.object().value(QStringLiteral("data")).isObject())
            return;
        const QJsonObject data = reply.object().value(QStringLiteral("data")).toObject();
        // Taken before the times are compared, so the new quota figures are kept even when the
        // prices are dropped as too old.
        const bool quotaChanged = takeQuota(*this, data);

        rt::TDateTime snapshotTime = 0;
        rt::TDateTime itemTime = 0;
        // Both times must be readable and the snapshot strictly later: against an item at
        // 10:15:30, a snapshot of 10:15:30 is dropped and one of 10:15:31 is applied.
        if (!readTimeOfDay(valueText(data.value(QStringLiteral("33"))), snapshotTime) ||
            !readTimeOfDay(item->getValue(33), itemTime) || snapshotTime <= itemTime) {
            if (quotaChanged && OnQuotaChange)
                OnQuotaChange(nullptr);
            return;
        }
        bool applied = false;
        // Members with numeric names are item fields; others, such as quoteBalance, fail the
        // conversion and are skipped. Field 33 is not among the kept ids, so it is written with
        // the rest.
        for (auto it = data.begin(); it != data.end(); ++it) {
            int id = 0;
            if (!rt::TryStrToInt(it.key(), id) || keptFromFeed(id))
                continue;
            // Ids in vendorClearIds are blanked whatever the reply holds for them.
            item->setValue(id, vendorClearIds.contains(id) ? QString() : valueText(it.value()));
            applied = true;
        }
        if (!applied)
            return;
        // Set before the dispatch so that the flag is already in place when the item's data goes
        // out.
        item->refreshedByHttp = true;
        item->DispatchData(QByteArray());
        // After an applied snapshot the handler is called whether or not the quota changed, unlike
        // the early exit above.
        if (OnQuotaChange)
            OnQuotaChange(nullptr);
    } catch (const rt::Exception& e) {
        zubLogMsg(
            rt::Format(QStringLiteral("Refresh price %s exception: %s"), {symbol, e.message()}),
            zubLogError);
    } catch (const std::exception& e) {
        zubLogMsg(rt::Format(QStringLiteral("Refresh price %s exception: %s"),
                             {symbol, QString::fromLocal8Bit(e.what())}),
                  zubLogError);
    }
}

void TsubMgr::RefreshQuotaInfo() {
    try {
        if (!FRefreshURLList)
            return;
        // The quota is one per user: any exchange's service answers it.
        const QString exchange = FRefreshURLList->contains(QStringLiteral("SEHK"))
                                     ? QStringLiteral("SEHK")
                                     : QStringLiteral("HKFE");
        // If neither exchange is registered, the lookup of HKFE gives an empty address and nothing
        // is sent.
        const QString base = FRefreshURLList->value(exchange);
        if (base.isEmpty())
            return;
        zubLogMsg(QStringLiteral("Refresh quota info"), zubLogInfo);
        const QString address = withSlash(base) + QStringLiteral("quota?quota=") +
                                quotaParameter(quotaUser, quotaSession);
        const QJsonDocument reply =
            fetchJson(address, QStringLiteral("Refresh quota info back:%s"));
        if (!reply.isObject())
            return;
        // The quota reply carries its figures at the top level, not inside a "data" object as the
        // price reply does.
        if (takeQuota(*this, reply.object()) && OnQuotaChange)
            OnQuotaChange(nullptr);
    } catch (const rt::Exception& e) {
        zubLogMsg(rt::Format(QStringLiteral("Refresh quota info exception: %s"), {e.message()}),
                  zubLogError);
    } catch (const std::exception& e) {
        zubLogMsg(rt::Format(QStringLiteral("Refresh quota info exception: %s"),
                             {QString::fromLocal8Bit(e.what())}),
                  zubLogError);
    }
}
