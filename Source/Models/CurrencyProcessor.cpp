/*
 * Holds a rate record per currency code and keeps it current from the feed. Adding a code creates
 * its record and subscribes the item named after it; data on that item then updates the record and
 * fires the ratio channel when the rate moves. The server's currency list arrives row by row from
 * the order server or as a whole from the feed manager, and both paths add the codes, sort the
 * picker list and tell the account models. Codes may be added before a source exists, so the list
 * subscription made after login subscribes all known rates again.
 */
#include "CurrencyProcessor.h"

#include "AccountModel.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "RecordServices.h"
#include "UserConfigMgr.h"
#include "orderITS.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include "rtSysUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Assigned only after the constructor has returned, so code that runs during construction must not
// call GetInstance: it would find this still empty and start building a second processor.
std::unique_ptr<TCurrencyProcessor> g_currencies;

// These names, together with the processor's address, identify a listener when it is removed, so
// the delete and add calls of one subscription must use the same name.
const QByteArray kRateProcedure = QByteArrayLiteral("TCurrencyProcessor.OnRateData");
const QByteArray kRowProcedure = QByteArrayLiteral("TCurrencyProcessor.OnCurrencyListItem");
const QByteArray kListProcedure = QByteArrayLiteral("TCurrencyProcessor.OnCurrencyListComplete");

// Items and lists outlive a processor that tests replace; its listeners then do nothing.
std::shared_ptr<TCurrencyProcessor*>& aliveToken() {
    // Never destroyed: the instance a static holds is destroyed at exit after a local static
    // token would be, and its destructor still reads the token.
    static auto* token = new std::shared_ptr<TCurrencyProcessor*>;
    return *token;
}

QString clientApp(const char* key) {
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"),
                                                          QLatin1String(key));
}

// Splits on commas, trims each part and drops blanks: "HKD, USD,," gives HKD and USD.
QStringList commaList(const QString& text) {
    QStringList codes;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            codes << part.trimmed();
    return codes;
}

// The rate of an item's attribute 3; false for a text that is no number or a rate of zero.
bool rateOf(const TsubItem* item, double& rate) {
    // The output may already have been overwritten when this returns false, for example with zero,
    // so callers read into a local and copy it to the record only on success.
    return rt::TryStrToFloat(rt::Trim(item->getValue(3)), rate) && std::fabs(rate) >= 1e-7 &&
           std::isfinite(rate);
}

// The weak pointer is taken from the token in force when the listener is made. Once that token is
// reset or replaced, the lock fails and the callback does nothing, even if the item still holds
// it.
std::function<void(void*)> guarded(void (TCurrencyProcessor::*method)(void*)) {
    std::weak_ptr<TCurrencyProcessor*> alive = aliveToken();
    return [alive, method](void* sender) {
        if (const auto self = alive.lock())
            ((*self)->*method)(sender);
    };
}

}  // namespace

TCurrencyProcessor::TCurrencyProcessor(const QStringList& initialCodes) {
    // The token must be set before any currency is added, because the rate listeners created on
    // the way capture it. The rate source is likewise chosen before the first AddCurrencies, since
    // each code added subscribes at once.
    aliveToken() = std::make_shared<TCurrencyProcessor*>(this);
    m_useOrderServer = TKx2ApplicationProfile::GetInstance().Mode != 0;
    if (m_useOrderServer) {
        OrderServer = orderITS::GetInstance();
    } else if (TKx2ConnectionManager::GetInstance() && TMsgSenderControl::GetInstance()) {
        OrderFeedManager = TZUBOrderList::UserOrderFeedManager();
    }
    AddCurrencies(initialCodes);
    SubscribeCurrencySymbols = IsSwitchOn(clientApp("IsTradingSymSameAsCur"));
    // With no preset configured, HKD is still added, so the processor starts with at least one
    // currency.
    QStringList preset = commaList(clientApp("PreSubcribeCurrency"));
    if (preset.isEmpty())
        preset << QStringLiteral("HKD");
    AddCurrencies(preset);
    SortOrder = commaList(clientApp("CurrencySort"));
}

TCurrencyProcessor::~TCurrencyProcessor() {
    // The token is cleared only while it still points here: if a newer processor has already been
    // constructed, the token is that one's and its listeners must go on working.
    if (aliveToken() && *aliveToken() == this)
        aliveToken().reset();
}

TCurrencyProcessor& TCurrencyProcessor::GetInstance() {
    if (!g_currencies)
        g_currencies = std::make_unique<TCurrencyProcessor>();
    return *g_currencies;
}

bool TCurrencyProcessor::HasInstance() {
    return g_currencies != nullptr;
}

void TCurrencyProcessor::ResetInstance() {
    // Destroys the records as well, so references obtained from GetCurrencyData must not be kept
    // across this call.
    g_currencies.reset();
}

QString TCurrencyProcessor::BaseCurrency() {
    const QString base = TUserConfigMgr::GetInstance().BaseCurrency;
    return base.isEmpty() ? QStringLiteral("HKD") : base;
}

void TCurrencyProcessor::AddCurrency(const QString& code) {
    const QString key = code.trimmed();
    // A known code returns here without subscribing again; SubscribeRate is the way to renew a
    // subscription.
    if (key.isEmpty() || m_currencies.Contains(key))
        return;
    auto record = std::make_unique<TCurrencyData>();
    record->Code = key;
    // The record has to be in the list before SubscribeRate, which looks it up by code and does
    // nothing when it is absent.
    m_currencies.Add(key, std::move(record));
    SubscribeRate(key);
    if (SubscribeCurrencySymbols)
        if (TsubMgr* manager = TsubMgr::last())
            manager->SymbolOfStatic(key, true);
    if (OnSubscribe)
        OnSubscribe(key);
}

void TCurrencyProcessor::AddCurrencies(const QStringList& codes) {
    for (const QString& code : codes)
        AddCurrency(code);
}

bool TCurrencyProcessor::HasCurrency(const QString& code) const {
    return m_currencies.Contains(code.trimmed());
}

double TCurrencyProcessor::RateOf(const QString& code) {
    // A rate stored as received (SetRate) may be none at all: an amount converted at it would
    // vanish, so it counts as not come yet, as a currency asked for before its rate arrived.
    return HasRate(code) ? GetInstance().GetCurrencyData(code).Rate : 1.0;
}

bool TCurrencyProcessor::HasRate(const QString& code) {
    const double rate = GetInstance().GetCurrencyData(code).Rate;
    return std::isfinite(rate) && std::fabs(rate) > 1e-10;
}

TCurrencyData& TCurrencyProcessor::GetCurrencyData(const QString& code) {
    // Asking is enough to add and subscribe an unknown code. Only an empty code falls through to
    // the default record, which is shared by all such calls.
    const QString key = code.trimmed();
    if (TCurrencyData* known = m_currencies.Get(key))
        return *known;
    AddCurrency(key);
    if (TCurrencyData* added = m_currencies.Get(key))
        return *added;
    return m_default;
}

void TCurrencyProcessor::SetRate(const QString& code, double rate) {
    const QString key = code.trimmed();
    if (key.isEmpty())
        return;
    // The record is created directly, without AddCurrency, so no rate item is subscribed and
    // OnSubscribe is not called. SubscribeCurrencyList later subscribes it along with the other
    // known codes.
    if (!m_currencies.Contains(key)) {
        auto record = std::make_unique<TCurrencyData>();
        record->Code = key;
        m_currencies.Add(key, std::move(record));
    }
    TCurrencyData* record = m_currencies.Get(key);
    record->Status = 1;
    // Listeners hear of changes only. A new record starts at rate 1, so setting 1 on it marks it
    // live but fires nothing, while setting 7.8 fires once.
    if (record->Rate != rate) {
        record->Rate = rate;
        FireRatioUpdate(record);
    }
}

void TCurrencyProcessor::SubscribeCurrencyList() {
    // Made early (an account may ask for a rate before login ends): the sources may have
    // appeared since.
    if (m_useOrderServer && !OrderServer)
        OrderServer = orderITS::GetInstance();
    if (!m_useOrderServer && !OrderFeedManager && TKx2ConnectionManager::GetInstance() &&
        TMsgSenderControl::GetInstance())
        OrderFeedManager = TZUBOrderList::UserOrderFeedManager();
    if (m_useOrderServer) {
        if (OrderServer) {
            TsubListData* list = OrderServer->SubscribeList(QStringLiteral("CURRENCY"));
            if (list) {
                // Rows that are already in are handled now, and the listener takes those that come
                // later. Deleting it before adding keeps a second call from registering it twice.
                if (list->state == 1 || list->getDataCount() > 0)
                    for (int i = 0; i < list->getDataCount(); ++i)
                        OnCurrencyListItem(list->getData(i));
                list->DeleteOnData(kRowProcedure, this);
                list->AddOnData(kRowProcedure, this, guarded(&TCurrencyProcessor::OnCurrencyListItem),
                                QStringLiteral("TCurrencyProcessor"));
            }
        }
    } else if (OrderFeedManager) {
        m_currencyGroup = OrderFeedManager->listOf(QStringLiteral("CURRENCY"), true);
        // A list that is already loaded is processed on the spot; otherwise the work waits for its
        // completion event.
        if (m_currencyGroup->state == 1 || m_currencyGroup->Count() > 0) {
            OnCurrencyListComplete(m_currencyGroup);
        } else {
            m_currencyGroup->DeleteOnComplete(kListProcedure, this);
            m_currencyGroup->AddOnComplete(kListProcedure, this,
                                           guarded(&TCurrencyProcessor::OnCurrencyListComplete),
                                           QStringLiteral("TCurrencyProcessor"));
        }
    }
    // Codes added while no source was available have a record but no item, and this gives them
    // one. For codes already subscribed it just renews the listener.
    for (int i = 0; i < m_currencies.Count(); ++i)
        SubscribeRate(m_currencies.At(i)->Code);
}

void TCurrencyProcessor::SubscribeRate(const QString& code) {
    TCurrencyData* record = m_currencies.Get(code.trimmed());
    if (record)
        subscribeRateItem(*record);
}

void TCurrencyProcessor::subscribeRateItem(TCurrencyData& record) {
    // The item's key is the code with an equals sign, such as "USD="; OnRateData cuts off that
    // last character to get the code back.
    const QString name = record.Code + u'=';
    TsubItem* item = nullptr;
    if (m_useOrderServer)
        item = OrderServer ? OrderServer->SubscribeSymbol(name) : nullptr;
    else
        item = OrderFeedManager ? OrderFeedManager->symbolOf(name) : nullptr;
    // Without a source the record stays as it is, at rate 1 and status 0 if new, until a later
    // subscription succeeds.
    if (!item)
        return;
    item->DeleteOnData(kRateProcedure, this);
    record.Status = item->state;
    double rate = 0;
    if (item->state == 1 && rateOf(item, rate))
        record.Rate = rate;
    item->AddOnData(kRateProcedure, this, guarded(&TCurrencyProcessor::OnRateData),
                    QStringLiteral("TCurrencyProcessor"));
}

void TCurrencyProcessor::appendToList(const QString& code) {
    if (CurrencyList.contains(code))
        return;
    CurrencyList << code;
    SortCurrencyList();
}

void TCurrencyProcessor::OnCurrencyListItem(void* sender) {
    auto* row = static_cast<TsubItem*>(sender);
    if (!row || row->errorCode < 0)
        return;
    const QString code = row->getValue(0).trimmed();
    if (code.isEmpty())
        return;
    // The rate record is made before the account models are told of the code, so it exists when
    // they ask for its rate.
    AddCurrency(code);
    // A row that comes again for a listed code stops here, so the log entry and the announcements
    // happen once per code.
    if (CurrencyList.contains(code))
        return;
    appendToList(code);
    zubLogMsg(QStringLiteral("Currency %1 added to the currency list (%2 currencies)")
                  .arg(code)
                  .arg(CurrencyList.size()),
              zubLogInfo);
    if (TAccountModel* accounts = TAccountModel::GetInstance()) {
        accounts->OnCurrencyAdded(code);
        accounts->OnMasterCurrencyAdded(code);
    }
    if (OnSimCurrencyAdded)
        OnSimCurrencyAdded(code);
}

void TCurrencyProcessor::OnCurrencyListComplete(void* sender) {
    auto* list = static_cast<TsubList*>(sender);
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        const QString code = list->Strings(i).trimmed();
        if (code.isEmpty())
            continue;
        AddCurrency(code);
        // Appended without sorting, unlike single rows; one sort after the loop covers the whole
        // batch.
        if (!CurrencyList.contains(code))
            CurrencyList << code;
    }
    SortCurrencyList();
    zubLogMsg(QStringLiteral("Currency list loaded: %1 currencies").arg(CurrencyList.size()),
              zubLogInfo);
    // An empty list is logged but announced to nobody, so pending account subscriptions are not
    // started from it.
    if (CurrencyList.isEmpty())
        return;
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        accounts->SubscribePendingAcctMultiCurrencyInfo();
    if (OnSimCurrencyListComplete)
        OnSimCurrencyListComplete();
}

void TCurrencyProcessor::SortCurrencyList() {
    if (SortOrder.isEmpty())
        return;
    // Sorting by name first puts the codes missing from SortOrder in alphabetical order behind the
    // preferred ones. Example with SortOrder USD,HKD and base HKD: CNY,HKD,JPY,USD becomes
    // USD,CNY,HKD,JPY, then USD,HKD,CNY,JPY, and finally HKD,USD,CNY,JPY, because the base goes to
    // the front whatever the order says. Without a SortOrder the codes stay in order of arrival.
    std::sort(CurrencyList.begin(), CurrencyList.end());
    int front = 0;
    for (const QString& wanted : SortOrder) {
        const qsizetype at = CurrencyList.indexOf(wanted.trimmed());
        if (at < 0)
            continue;
        CurrencyList.move(at, front++);
    }
    const qsizetype base = CurrencyList.indexOf(BaseCurrency());
    if (base > 0)
        CurrencyList.move(base, 0);
}

void TCurrencyProcessor::OnRateData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item)
        return;
    const QString code = item->key.left(item->key.size() - 1);
    // An item that fails or is no longer live changes the status alone; the last good rate stays
    // in use for conversions.
    if (item->errorCode < 0 || item->state != 1) {
        if (TCurrencyData* record = m_currencies.Get(code))
            record->Status = item->state;
        return;
    }
    AddCurrency(code);
    TCurrencyData* record = m_currencies.Get(code);
    if (!record)
        return;
    double rate = 0;
    if (!rateOf(item, rate)) {
        // A rate of zero would wipe out every amount it converts: keep the rate we have and
        // leave the currency not ready.
        zubLogMsg(QStringLiteral("Invalid FX rate [%1] of %2 ignored")
                      .arg(item->getValue(3), code),
                  zubLogError);
        return;
    }
    // Taken before the status is set, so the progress line is logged when a currency becomes live
    // and not on each tick. It appears again if the currency drops out and returns.
    const bool first = record->Status != 1;
    record->Status = 1;
    if (record->Rate != rate) {
        record->Rate = rate;
        FireRatioUpdate(record);
    }
    if (first) {
        int ready = 0;
        for (int i = 0; i < m_currencies.Count(); ++i)
            ready += m_currencies.At(i)->Status == 1 ? 1 : 0;
        zubLogMsg(QStringLiteral("FX rate of %1 loaded: %2 (%3 of %4 rates)")
                      .arg(code)
                      .arg(rate)
                      .arg(ready)
                      .arg(m_currencies.Count()),
                  zubLogInfo);
    }
}

TNotifyHandle TCurrencyProcessor::RegisterRatioCallback(TObjectRef owner, TRatioCallback callback) {
    // Wraps the typed callback for the general notifier: the event object is the currency record
    // given to FireRatioUpdate. The owner is the key by which RemoveRatioCallback finds the
    // registration again.
    return m_notifier.ListenChannel(
        QStringLiteral(CID_CURRENCYRATIOUPDATE),
        [callback = std::move(callback)](TObjectRef event, TObjectRef) {
            callback(event.as<TCurrencyData>());
        },
        owner);
}

void TCurrencyProcessor::RemoveRatioCallback(TObjectRef owner) {
    m_notifier.RemoveChannelizedCallback(QStringLiteral(CID_CURRENCYRATIOUPDATE), owner);
}

void TCurrencyProcessor::FireRatioUpdate(TCurrencyData* record) {
    m_notifier.FireChannelizedEvent(QStringLiteral(CID_CURRENCYRATIOUPDATE), record);
}
