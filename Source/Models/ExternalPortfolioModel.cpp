/*
 * Keeps the user's outside holdings as one record per symbol, fills them from order-server rows,
 * values them from market data and sends them back as a whole set. The open count sets how long
 * the data lives: the first Open loads it, the last Close drops the records and with them their
 * price listeners. A quote reaches a record in OnPriceData and goes on through OnChange to the
 * model, which announces it on the data channel; a loaded or edited set is announced on the hash
 * channel. m_loaded gates both the server's rows and the price events.
 */
#include "ExternalPortfolioModel.h"

#include "AttrObject.h"
#include "UserConfigMgr.h"
#include "orderITS.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"

#include "rtSysUtils.h"

#include <QSet>

#include <cmath>

namespace {

constexpr double kExtEps = 1e-8;

double extRecordNumber(const QString& text, bool* valid = nullptr) {
    double value = 0;
    const bool ok = rt::TryStrToFloat(text.trimmed(), value);
    if (valid)
        *valid = ok;
    return ok ? value : 0;
}

bool extItemLive(const TsubItem* item) {
    return item && item->errorCode >= 0 && item->state == 1;
}

}  // namespace

// Tries the prices in turn and treats one within kExtEps of zero as missing. With no last price, a
// previous close of 10.2 is returned whatever the quote says; with no close either, bid 9.8 and
// ask 10.2 give 10. A bid without an ask gives 0, as half a quote has no middle.
double ExternalValuationPrice(const TsubItem* item) {
    if (!extItemLive(item))
        return 0;
    bool valid = false;
    const double last = extRecordNumber(item->getValue(3), &valid);
    if (valid && std::fabs(last) >= kExtEps)
        return last;
    const double bid = extRecordNumber(item->getValue(1));
    const double prevClose = extRecordNumber(item->getValue(31));
    const double ask = extRecordNumber(item->getValue(2));
    if (std::fabs(ask) < kExtEps && std::fabs(bid) < kExtEps && std::fabs(prevClose) < kExtEps)
        return 0;
    if (std::fabs(prevClose) > kExtEps)
        return prevClose;
    if (std::fabs(bid) > kExtEps && std::fabs(ask) > kExtEps)
        return (bid + ask) / 2;
    return 0;
}

// --- record ---

TExternalPortfolioRecord::TExternalPortfolioRecord(const QString& symbol, TsubMgr* manager)
    : Symbol(symbol) {
    Subscribe(manager);
}

TExternalPortfolioRecord::~TExternalPortfolioRecord() {
    OnChange = nullptr;
    // The listener must come off the item before this record's memory goes. An item with a manager
    // is touched only while that manager's lifetime token is alive, since the pointer may dangle
    // afterwards; an item without a manager has no token to ask.
    if (m_item && (!m_managed || TsubMgr::alive(m_itemLifetime)))
        m_item->DeleteOnData(this, &TExternalPortfolioRecord::OnPriceData);
}

void TExternalPortfolioRecord::Subscribe(TsubMgr* manager) {
    if (Symbol.trimmed().isEmpty() || !manager)
        return;
    m_item = manager->symbolOf(Symbol);
    if (!m_item)
        return;
    m_managed = m_item->manager != nullptr;
    if (m_item->manager)
        m_itemLifetime = m_item->manager->lifetime();
    m_item->AddOnData(this, &TExternalPortfolioRecord::OnPriceData,
                      QStringLiteral("TExternalPortfolioRecord"));
    // The item may already hold data from an earlier subscriber, so the handler is called once by
    // hand to fill the record now. OnChange is still empty during construction, so this first call
    // notifies nobody; Adopt sets it later.
    if (m_item->state != 0)
        OnPriceData(m_item);
}

void TExternalPortfolioRecord::OnPriceData(void* sender) {
    const auto* item = static_cast<const TsubItem*>(sender);
    if (extItemLive(item)) {
        const int language = TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                                        QStringLiteral("Language"));
        // The language setting picks the name field: 2 reads field 36, 3 reads field 505, and any
        // other value reads field 10. Field 21 fills in when the chosen one is empty.
        QString name = item->getValue(language == 2 ? 36 : language == 3 ? 505 : 10);
        if (name.isEmpty())
            name = item->getValue(21);
        Name = name;
        PrevClose = extRecordNumber(item->getValue(31));
        const QString currency = item->getValue(23).trimmed();
        // A blank currency in the quote leaves the earlier one standing, which may have come from
        // Merge.
        if (!currency.isEmpty())
            Currency = currency;
        MarketPrice = ExternalValuationPrice(item);
    }
    // Runs for an item that is not live too; the record then still shows its previous name and
    // prices.
    if (OnChange)
        OnChange(this);
}

// --- model ---

TExternalPortfolioModel& TExternalPortfolioModel::GetInstance() {
    // Lives to the end of the process, as its records' listeners may be called until then.
    static TExternalPortfolioModel* model = new TExternalPortfolioModel();
    return *model;
}

TExternalPortfolioModel::TExternalPortfolioModel() {
    Subscriptions = [] { return TsubMgr::last(); };
}

TExternalPortfolioModel::~TExternalPortfolioModel() {
    Clear();
}

void TExternalPortfolioModel::Open() {
    if (m_openCount == 0)
        Load();
    ++m_openCount;
}

void TExternalPortfolioModel::Close() {
    if (m_openCount > 0)
        --m_openCount;
    if (m_openCount <= 0) {
        // The flag drops before the records go, so a row or price event that arrives from here on
        // is ignored instead of refilling a closed model.
        m_loaded = false;
        Clear();
    }
}

void TExternalPortfolioModel::Load() {
    // A reload starts from nothing, so a holding removed elsewhere does not linger.
    Clear();
    m_userId = UserIdSource ? UserIdSource() : QString();
    // Set before the query goes out, because OnLoadReply discards rows while the flag is false.
    // The user ID is fixed above for the same reason: rows are compared with it.
    m_loaded = true;
    if (orderITS* its = orderITS::GetInstance()) {
        its->OnLoadExternalPosition = [this](TAttrObject* row, const QByteArray& raw) { OnLoadReply(row, raw); };
        its->QueryPortfolioInfo(m_userId);
    }
}

void TExternalPortfolioModel::Save() {
    orderITS* its = orderITS::GetInstance();
    if (!its)
        return;
    its->OnInsertExternalPosition = [this](TAttrObject* row, const QByteArray& raw) { OnSaveReply(row, raw); };
    // With quantities 100, 0 and 50 this sends record 0 with start flag 1, record 0 again with
    // flag 0, then record 2 with flag 0. The last argument is the position in m_records, so it
    // skips a number for a record left out.
    bool first = true;
    for (int i = 0; i < m_records.Count(); ++i) {
        const TExternalPortfolioRecord* r = m_records.At(i);
        if (r->Quantity <= 0)
            continue;
        // The server starts the user's new set on the first record's start flag, then takes
        // that record again like every other one.
        if (first)
            its->InsertExternalPortfolio(m_userId, r->Symbol, r->Quantity, r->Price, 1, 1, i);
        first = false;
        its->InsertExternalPortfolio(m_userId, r->Symbol, r->Quantity, r->Price, 0, 1, i);
    }
}

// Leaves `records` empty. A symbol already held keeps its record object and so its price
// subscription, taking over just the edited fields; a new symbol's record moves in whole. When a
// symbol is given twice, the later entry wins.
void TExternalPortfolioModel::Merge(TExternalPortfolioRecords& records) {
    QSet<QString> given;
    while (records.Count() > 0) {
        const QString key = records.KeyAt(0);
        std::unique_ptr<TExternalPortfolioRecord> record = records.Take(key);
        given.insert(record->Symbol);
        if (TExternalPortfolioRecord* kept = m_records.Get(record->Symbol)) {
            kept->Quantity = record->Quantity;
            kept->Price = record->Price;
            kept->Currency = record->Currency;
        } else {
            Adopt(std::move(record));
        }
    }
    // Runs from the end so that a removal does not shift the indexes still to be visited.
    for (int i = m_records.Count() - 1; i >= 0; --i)
        if (!given.contains(m_records.At(i)->Symbol))
            m_records.Remove(QString(m_records.KeyAt(i)));
}

void TExternalPortfolioModel::FinishEdit(bool apply) {
    if (!apply || !m_loaded)
        return;
    for (int i = m_records.Count() - 1; i >= 0; --i)
        if (m_records.At(i)->Quantity <= 0)
            m_records.Remove(QString(m_records.KeyAt(i)));
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_EXTERNALPORTFOLIOHASH), &m_records);
    Save();
}

void TExternalPortfolioModel::Clear() {
    m_records.Clear();
}

TNotifyHandle TExternalPortfolioModel::RegisterDataCallback(TObjectRef key, TChangeNotifyEvent handler) {
    return m_notifier.ListenChannel(QStringLiteral(CID_EXTERNALPORTFOLIODATA), std::move(handler), key);
}

TNotifyHandle TExternalPortfolioModel::RegisterHashCallback(TObjectRef key, TChangeNotifyEvent handler) {
    return m_notifier.ListenChannel(QStringLiteral(CID_EXTERNALPORTFOLIOHASH), std::move(handler), key);
}

std::unique_ptr<TExternalPortfolioRecord> TExternalPortfolioModel::MakeRecord(const QString& symbol) const {
    return std::make_unique<TExternalPortfolioRecord>(symbol, Subscriptions ? Subscriptions() : nullptr);
}

TExternalPortfolioRecord* TExternalPortfolioModel::Adopt(std::unique_ptr<TExternalPortfolioRecord> record) {
    record->OnChange = [this](TExternalPortfolioRecord* changed) { RecordChanged(changed); };
    // The symbol is copied first because the record is moved away in the call that also needs its
    // key.
    const QString symbol = record->Symbol;
    return m_records.Add(symbol, std::move(record));
}

void TExternalPortfolioModel::RecordChanged(TExternalPortfolioRecord* record) {
    if (m_loaded)
        m_notifier.FireChannelizedEvent(QStringLiteral(CID_EXTERNALPORTFOLIODATA), record);
}

void TExternalPortfolioModel::OnLoadReply(TAttrObject* row, const QByteArray& raw) {
    // Rows that come after the last view closed, and the rows of another account's load
    // (the per-account external portfolios ask the same query), are not the user's own set.
    if (!row || !m_loaded)
        return;
    // A row without an account is taken as the user's own; one that names an account must match
    // the user of this load, ignoring case.
    const QString account = row->getValue(10).trimmed();
    if (!account.isEmpty() && account.compare(m_userId, Qt::CaseInsensitive) != 0)
        return;
    const QString symbol = row->getValue(0).trimmed();
    if (symbol.isEmpty())
        return;
    TExternalPortfolioRecord* record = m_records.Get(symbol);
    if (!record)
        record = Adopt(MakeRecord(symbol));
    record->Quantity = extRecordNumber(row->getValue(4));
    record->Price = extRecordNumber(row->getValue(3));
    // The second "|" field of the raw row is a counter such as "2/3". The row is the last one when
    // both sides of the slash are equal, as in "3/3"; without a slash it does not count as last.
    const QList<QByteArray> fields = raw.split('|');
    const QString counter = fields.size() > 1 ? QString::fromLatin1(fields[1]) : QString();
    const int slash = counter.indexOf(u'/');
    const bool last = slash >= 0 && counter.left(slash).compare(counter.mid(slash + 1), Qt::CaseInsensitive) == 0;
    if (record->Quantity > 0 && last)
        m_notifier.FireChannelizedEvent(QStringLiteral(CID_EXTERNALPORTFOLIOHASH), &m_records);
}

void TExternalPortfolioModel::OnSaveReply(TAttrObject* row, const QByteArray&) {
    zubLogMsg(QStringLiteral("Save External Position Record number>") + (row ? row->getValue(2) : QString()),
              zubLogInfo);
}
