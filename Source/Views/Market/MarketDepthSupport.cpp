/*
 * Serves the order depth views with shared helpers and with a cascade of three boxes that leads
 * from exchange to underlying to symbol. A choice in one box asks for a named list, which may be
 * ready at once or complete later, and the completion handler fills the next box until setSymbol
 * hands a symbol to the frame. The Pend fields carry a wanted market, underlying and symbol across
 * those waits, and the handlers apply them as the lists arrive. Waits are kept in one shared
 * registry, keyed by owner, procedure and list, so that a view can withdraw them before it goes.
 */
#include "MarketDepthSupport.h"

#include "zubBodData.h"

#include "EnhanceOrderDepthFr.h"
#include "SpreadCollection.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "orderDepthFr.h"
#include "zubContainers.h"
#include "zubLog.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "OrderActionControl.h"
#include "UserConfigMgr.h"
#include "rtStringList.h"
#include "Kx2OrderUtils.h"
#include "zubOrderModel.h"
#include "subItem.h"
#include "subMgr.h"

#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <vector>

namespace MarketDepthSupport {

// Both frame kinds read their source from a shared variable, so one call switches the two
// together. The pointer is stored without taking ownership.
void bindOrderDepthSource(TPriceSource* source) {
    TorderDepthFr::subMgr = source;
    EnhanceSubMgr = source;
}

namespace {

// The user's order numbers, filled from the order list when first asked and followed on its
// exchange-order channel from then on.
struct OwnOrders {
    // Used as a set: the order number is the key and the value stays null.
    TElHashList numbers;
    TZUBOrderList* list = nullptr;

    void add(const TexchOrder* order) {
        if (order && !order->orderNo.isEmpty())
            numbers.AddItem(order->orderNo, nullptr);
    }
    // Runs on each request for the numbers. While no order list exists it returns and a later call
    // tries again; once a list is followed, the comparison keeps it from being read and registered
    // a second time.
    void follow() {
        TZUBOrderList* current = TZUBOrderList::getInstance();
        if (!current || current == list)
            return;
        list = current;
        for (int i = 0; i < list->getExchOrderCount(); ++i)
            add(list->getExchOrderByIndex(i));
        // The loop above covers the orders already in the list, and this registration covers those
        // announced afterwards. The callback captures this object, which is a function-local
        // static and so outlives the views.
        list->RegisterAllExch(
            this, [this](TObjectRef event, TObjectRef) { add(event.as<TexchOrder>()); });
    }
};

}  // namespace

// The result points into a static object: callers share one table, must not delete it, and see
// numbers added later without asking again.
TElHashList* ownOrderNumbers() {
    static OwnOrders own;
    own.follow();
    return &own.numbers;
}

// Gives -1 for an empty id without requesting anything. Otherwise the request comes before the
// precision is read, so an early call may still get the answer for a ladder that has not arrived.
int ladderDecimals(const QString& spreadID) {
    if (spreadID.isEmpty())
        return -1;
    // Asking keeps the ladder coming; until it has arrived the frames use their own decimals.
    TSpreadCollection& ladders = TSpreadCollection::GetInstance();
    ladders.RequestSpreadTable(spreadID);
    return ladders.GetTablePrecision(spreadID);
}

// Return in the edit line and a pick from the drop-down lead to the same handler. Setting the
// index from code does not emit activated, so the cascade can move the selection without calling
// onEnter.
QComboBox* symbolBox(QWidget* parent, std::function<void(const QString&)> onEnter) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cmbSymbol"));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(92);
    auto enter = [box, onEnter = std::move(onEnter)] {
        const QString text = box->currentText().trimmed();
        // The text is trimmed first, so a line end at either edge is simply dropped and one inside
        // the text causes the refusal. "AB|C" is logged and goes no further, while an empty text
        // is still passed to onEnter.
        if (text.contains(u'|') || text.contains(u'\r') || text.contains(u'\n')) {
            zubLogMsg(QStringLiteral("Symbol refused: it holds \"|\" or a line end"),
                      zubLogWarning);
            return;
        }
        onEnter(text);
    };
    QObject::connect(box->lineEdit(), &QLineEdit::returnPressed, box, enter);
    QObject::connect(box, &QComboBox::activated, box, [enter](int) { enter(); });
    return box;
}

// " 12 " gives 12, while "" and "1x" give 0, so a caller cannot tell a stored 0 from unreadable
// text.
int layoutNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QStringList exchanges() {
    QStringList list =
        rt::splitCommaText(TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "ExchangeList"));
    // Empty entries go because setUp tests the list with isEmpty to choose its fallback: "A,,B"
    // becomes A and B, and a blank setting must count as no exchanges.
    list.removeAll(QString());
    return list;
}

QStringList gatheredExchanges() {
    QStringList list;
    if (const rt::TStringList* gathered = TUserConfigMgr::GetInstance().ExchangeList)
        for (int i = 0; i < gathered->Count(); ++i)
            list << gathered->Strings(i);
    return list;
}

namespace {

// Every wait a view placed on a list, with the lifetime of the list's manager: a view takes
// its waits off as it goes even when it no longer holds the list (a later choice replaced
// it), and whichever manager is the program-wide one by then.
struct TListWait {
    // Serves as an identity to compare and to hand back to the list; it is not dereferenced here.
    const void* owner;
    QByteArray procedure;
    TsubList* list;
    // Tells whether the manager that supplied the list still exists. The raw list pointer may be
    // used only while this holds.
    std::weak_ptr<TsubMgr*> lifetime;
};

// One registry for all views in the program. It has no lock, so waits have to be placed and
// dropped on one thread.
std::vector<TListWait>& listWaits() {
    static std::vector<TListWait> waits;
    return waits;
}

// Takes the waits the test picks off their lists (where the lists still exist) and forgets them.
template <class Pick>
void dropWaits(Pick pick) {
    std::vector<TListWait>& waits = listWaits();
    // Works in two passes: the picked waits leave the registry first, and the lists are called
    // afterwards. The registry is therefore already consistent, and no iterator is in use, when
    // DeleteOnComplete runs.
    std::vector<TListWait> dropped;
    for (auto it = waits.begin(); it != waits.end();) {
        if (pick(*it)) {
            dropped.push_back(std::move(*it));
            it = waits.erase(it);
        } else {
            ++it;
        }
    }
    for (const TListWait& w : dropped)
        if (TsubMgr::alive(w.lifetime))
            w.list->DeleteOnComplete(w.procedure, w.owner);
}

}  // namespace

// There are three outcomes. Null without a callback means no manager, no name or no list; null
// after onComplete has run means the list was ready; a returned list means the callback is still
// to come. Since onComplete may run inside this call, callers must set the state it reads
// beforehand.
TsubList* awaitList(const QString& name, const void* owner, const QByteArray& procedure,
                    std::function<void(TsubList*)> onComplete, const QString& waitText) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager || name.isEmpty())
        return nullptr;
    TsubList* list = manager->listOf(name, true);
    if (!list)
        return nullptr;
    if (list->state == 1) {
        onComplete(list);
        return nullptr;
    }
    // Asking again for the same list replaces the earlier wait, so one completion does not run the
    // handler twice for the same owner and procedure.
    dropWaits([&](const TListWait& w) {
        return w.owner == owner && w.procedure == procedure && w.list == list;
    });
    list->DeleteOnComplete(procedure, owner);
    list->AddOnComplete(procedure, owner, [onComplete = std::move(onComplete)](void* sender) {
        onComplete(static_cast<TsubList*>(sender));
    });
    listWaits().push_back(TListWait{owner, procedure, list, manager->lifetime()});
    zubLogMsg(waitText, zubLogInfo);
    return list;
}

// Withdraws the one matching wait and clears the caller's pointer, so a second call is harmless.
// The pointer is cleared last because the test compares against it by reference.
void dropList(TsubList*& list, const void* owner, const QByteArray& procedure) {
    if (list)
        dropWaits([&](const TListWait& w) {
            return w.owner == owner && w.procedure == procedure && w.list == list;
        });
    list = nullptr;
}

// Catches waits whose list pointer the owner has since overwritten, which dropList can no longer
// find.
void dropAllLists(const void* owner) {
    dropWaits([owner](const TListWait& w) { return w.owner == owner; });
}

QStringList members(const TsubList* list, bool nonEmptyOnly) {
    QStringList out;
    if (!list)
        return out;
    for (int i = 0; i < list->Count(); ++i) {
        const QString member = list->Strings(i);
        if (!nonEmptyOnly || !member.isEmpty())
            out << member;
    }
    return out;
}

// On an empty or unlisted text the selection stays as it was and false comes back, which lets
// callers choose a fallback.
bool selectText(QComboBox* box, const QString& text) {
    const int index = text.isEmpty() ? -1 : box->findText(text);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

}  // namespace MarketDepthSupport

// ---------------------------------------------------------------------------------------
// TOrderDepthCascade

namespace {
// These names, together with the owner, identify a registration. Adding and removing must use the
// same name, or the callback stays behind.
const QByteArray kMarketDone("OrderDepth.market");
const QByteArray kUnderlyerDone("OrderDepth.underlyer");
const QByteArray kAwaited("OrderDepth.awaited");
const QByteArray kUpdateUI("OrderDepth.updateUI");
}  // namespace

TOrderDepthCascade::TOrderDepthCascade(TOrderDepthFrameBase* frame, QComboBox* market,
                                       QComboBox* underlyer, QComboBox* symbol, bool enhanced,
                                       const QString& logName)
    : m_frame(frame),
      m_market(market),
      m_underlyer(underlyer),
      m_symbol(symbol),
      m_enhanced(enhanced),
      m_logName(logName) {}

// The callbacks registered in setUp and on lists and items capture this object, so all of them are
// withdrawn here. dropAllLists follows the two single drops to pick up waits no longer held in a
// member.
TOrderDepthCascade::~TOrderDepthCascade() {
    m_handles.clear();
    MarketDepthSupport::dropList(m_marketList, this, kMarketDone);
    MarketDepthSupport::dropList(m_underlyerList, this, kUnderlyerDone);
    MarketDepthSupport::dropAllLists(this);
    dropItem(m_awaited, kAwaited);
    dropItem(m_uiItem, kUpdateUI);
}

// A slot holds at most one watched item: the former one is released before the new one is stored.
// Passing a null item just empties the slot.
void TOrderDepthCascade::watchItem(TsubItem*& slot, TsubItem* item, const QByteArray& procedure,
                                   std::function<void(TsubItem*)> onData) {
    dropItem(slot, procedure);
    slot = item;
    if (item)
        item->AddOnData(procedure, this, [onData = std::move(onData)](void* sender) {
            onData(static_cast<TsubItem*>(sender));
        });
}

// Without a current manager the item is not touched and just the pointer is forgotten.
void TOrderDepthCascade::dropItem(TsubItem*& slot, const QByteArray& procedure) {
    if (slot && TsubMgr::last())
        slot->DeleteOnData(procedure, this);
    slot = nullptr;
}

// An empty list hides the market row, which puts the cascade into its symbol-only form. Otherwise
// the first exchange is chosen and its underlyings are requested straight away.
void TOrderDepthCascade::SetExchangeList(const QStringList& list) {
    if (list.isEmpty()) {
        showMarketRow(false);
        return;
    }
    m_market->clear();
    m_market->addItems(list);
    showMarketRow(true);
    m_market->setCurrentIndex(0);
    SetExch(m_market->currentText());
}

void TOrderDepthCascade::requestHsi() {
    TsubList* list = MarketDepthSupport::awaitList(
        QStringLiteral("HSI"), this, kUnderlyerDone,
        [this](TsubList* l) { processGetSymbolComplete(l); },
        m_logName + QStringLiteral(" Form>AddOnComplete for get underlyer info."));
    // A list comes back only while it is incomplete, so the members it already has are shown for
    // now and processGetSymbolComplete refills the box later. If it was ready, that handler has
    // already run.
    if (list) {
        m_underlyerList = list;
        SetSymbolList(list);
    }
}

void TOrderDepthCascade::SetSymbolList(TsubList* list) {
    if (marketRowVisible() || !list)
        return;
    m_symbol->clear();
    m_symbol->addItems(MarketDepthSupport::members(list, false));
    showFirstSymbol();
}

void TOrderDepthCascade::showFirstSymbol() {
    if (m_symbol->count() == 0)
        return;
    m_symbol->setCurrentIndex(0);
    setSymbol(m_symbol->currentText());
}

void TOrderDepthCascade::UpdateExchList(const QStringList& list) {
    if (!list.isEmpty())
        SetExchangeList(list);
    MarketDepthSupport::selectText(m_market, CurrentMarket);
}

// Starts the cascade for an exchange. The old wait is dropped first so that a late answer for the
// previous exchange cannot fill the boxes. CurrentMarket and the sort flag must be set before
// awaitList, because its callback may run at once and reads both.
void TOrderDepthCascade::SetExch(const QString& exchange) {
    if (!TsubMgr::last())
        return;
    MarketDepthSupport::dropList(m_marketList, this, kMarketDone);
    CurrentMarket = exchange;
    m_sortUnderlyers = exchange != QLatin1String("HKFE");
    m_symbol->clear();
    m_underlyer->clear();
    resetCaption();
    MarketDepthSupport::selectText(m_market, exchange);
    m_marketList = MarketDepthSupport::awaitList(
        exchange, this, kMarketDone, [this](TsubList* list) { processGetUnderlyerComplete(list); },
        m_logName + QStringLiteral(" Form>AddOnComplete for get exch info."));
}

void TOrderDepthCascade::processGetUnderlyerComplete(TsubList* list) {
    if (!list || list->state != 1 || list->listName != CurrentMarket)
        return;
    QStringList underlyings = MarketDepthSupport::members(list, false);
    // The futures exchange lists its underlyings in the order its traders know them.
    if (m_sortUnderlyers)
        underlyings.sort();
    m_underlyer->clear();
    m_underlyer->addItems(underlyings);
    // The first filled list picks a starting underlying, HSI if present and otherwise the first
    // entry. Later lists leave the choice to the user or to PendUnderlyer.
    if (!m_underlyersInit && m_underlyer->count() > 0) {
        if (!MarketDepthSupport::selectText(m_underlyer, QStringLiteral("HSI")))
            m_underlyer->setCurrentIndex(0);
        setUnderlyer(m_underlyer->currentText());
        m_underlyersInit = true;
    }
    if (!PendUnderlyer.isEmpty()) {
        const bool found = MarketDepthSupport::selectText(m_underlyer, PendUnderlyer);
        if (found)
            setUnderlyer(PendUnderlyer);
        // An enhanced view keeps an underlying that this list does not contain, while the other
        // kind gives it up.
        if (found || !m_enhanced)
            PendUnderlyer.clear();
    }
    // If setUnderlyer above is still waiting, the symbol box is empty here. The enhanced view then
    // does nothing, as showFirstSymbol ignores an empty box, and the other kind looks the symbol
    // up directly. PendSymbol is not cleared, so processGetSymbolComplete can still apply it.
    if (!PendSymbol.isEmpty()) {
        if (m_symbol->findText(PendSymbol) >= 0)
            setSymbol(PendSymbol);
        else if (m_enhanced)
            showFirstSymbol();
        else
            setPendSymbol(PendSymbol);
    }
    PendMarket.clear();
    MarketDepthSupport::dropList(m_marketList, this, kMarketDone);
}

void TOrderDepthCascade::setUnderlyer(const QString& underlying) {
    if (!TsubMgr::last())
        return;
    // As in SetExch, the former wait goes first. An empty underlying stops after that and leaves
    // the symbol box as it is.
    MarketDepthSupport::dropList(m_underlyerList, this, kUnderlyerDone);
    CurrentUnderlyer = underlying;
    if (underlying.isEmpty())
        return;
    m_symbol->clear();
    m_underlyerList = MarketDepthSupport::awaitList(
        underlying, this, kUnderlyerDone, [this](TsubList* list) { processGetSymbolComplete(list); },
        m_logName + QStringLiteral(" Form>AddOnComplete for get underlyer info."));
}

void TOrderDepthCascade::processGetSymbolComplete(TsubList* list) {
    if (!list || list->state != 1)
        return;
    m_symbol->clear();
    m_symbol->addItems(MarketDepthSupport::members(list, true));
    // The first fill shows the first symbol, then a pending symbol, if there is one, takes its
    // place below.
    if (!m_symbolsInit) {
        showFirstSymbol();
        m_symbolsInit = true;
    }
    if (!PendSymbol.isEmpty()) {
        if (MarketDepthSupport::selectText(m_symbol, PendSymbol)) {
            setSymbol(PendSymbol);
            if (m_enhanced)
                PendSymbol.clear();
        } else if (m_enhanced) {
            showFirstSymbol();
        } else {
            setPendSymbol(PendSymbol);
        }
    }
    MarketDepthSupport::dropList(m_underlyerList, this, kUnderlyerDone);
}

void TOrderDepthCascade::setSymbol(const QString& symbol) {
    if (symbol.isEmpty())
        return;
    CurrentSymbol = symbol;
    m_frame->setSymbol(symbol);
    const int index = m_symbol->findText(symbol);
    // The index is -1 for an unlisted symbol, which clears the edit text, so setEditText has to
    // come afterwards to name it.
    m_symbol->setCurrentIndex(index);
    m_symbol->setEditText(symbol);
    // A symbol the box does not list (followed from elsewhere, or typed) is still the one
    // drawn, so the caption, the reload and the layout name it too.
    resetCaption();
}

// Resolves a symbol that the box does not list by asking the manager for the item itself. State 0
// is waited on, state 1 is accepted at once, and any other state falls back to the first listed
// symbol.
void TOrderDepthCascade::setPendSymbol(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    if (!manager)
        return;
    dropItem(m_awaited, kAwaited);
    TsubItem* item = manager->symbolOf(symbol);
    if (!item)
        return;
    if (item->state == 0)
        watchItem(m_awaited, item, kAwaited, [this](TsubItem* i) { ReceiveSymbol(i); });
    else if (item->state == 1)
        setSymbol(symbol);
    else
        showFirstSymbol();
}

void TOrderDepthCascade::ReceiveSymbol(TsubItem* item) {
    // The watch is dropped first, so it answers once. If the user has changed a box meanwhile,
    // PendSymbol is empty and setSymbol ignores it.
    dropItem(m_awaited, kAwaited);
    if (item && item->state == 1)
        setSymbol(PendSymbol);
    else
        showFirstSymbol();
}

// Follows a selection made elsewhere. It is ignored while LinkState is 0 or when the symbol is
// already shown, which avoids clearing and reloading the same content.
void TOrderDepthCascade::UpdateSymbol(const QString& selected) {
    if (LinkState == 0 || selected.isEmpty() || selected == CurrentSymbol || !TsubMgr::last())
        return;
    dropItem(m_uiItem, kUpdateUI);
    PendSymbol = selected;
    PendMarket.clear();
    PendUnderlyer.clear();
    m_frame->clearContent();
    if (followsThroughLists ? followsThroughLists() : marketRowVisible())
        UpdateUIBySymbol();
    else
        setSymbol(PendSymbol);
}

void TOrderDepthCascade::UpdateUIBySymbol() {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager && !PendSymbol.isEmpty() ? manager->symbolOf(PendSymbol) : nullptr;
    if (!item)
        return;
    if (item->state != 1) {
        // The data callback calls this method again until the state is 1. The comparison keeps
        // those repeat calls from registering and logging anew.
        if (m_uiItem != item) {
            watchItem(m_uiItem, item, kUpdateUI, [this](TsubItem*) { UpdateUIBySymbol(); });
            zubLogMsg(m_logName + QStringLiteral(" Form>AddOnData for get symbol info."),
                      zubLogInfo);
        }
        return;
    }
    dropItem(m_uiItem, kUpdateUI);
    m_market->setCurrentIndex(-1);
    PendMarket = item->getValue(20);
    bool ok = false;
    int type = item->getValue(22).trimmed().toInt(&ok);
    if (!ok) {
        type = 0;
        zubLogMsg(m_logName + (m_enhanced
                                   ? QStringLiteral(
                                         " Form>Convert PRODTYPE from string to integer fail.")
                                   : QStringLiteral(
                                         " Form>Convert prodType from string to integer fail.")),
                  zubLogInfo);
    }
    // For types 2 and 3 the symbol is reached through the underlying, so setting it is left to the
    // list handlers. Text that is not a number counts as type 0 and takes the direct route.
    if (type == 2 || type == 3)
        GetSeries(PendSymbol, item, PendUnderlyer);
    else
        PendUnderlyer.clear();
    SetExch(PendMarket);
    // Must follow SetExch, which empties the symbol box and would wipe the text again.
    if (type != 2 && type != 3)
        setSymbol(PendSymbol);
}

// The pending values are cleared before SetExch, otherwise the arriving list would apply a symbol
// followed earlier over the user's new choice.
void TOrderDepthCascade::marketChange() {
    m_underlyer->setEditText(QString());
    m_symbol->setEditText(QString());
    CurrentUnderlyer.clear();
    CurrentSymbol.clear();
    PendUnderlyer.clear();
    PendSymbol.clear();
    m_frame->clearContent();
    SetExch(m_market->currentText());
    resetCaption();
}

// Clears the pending symbol for the same reason as marketChange, but keeps the exchange.
void TOrderDepthCascade::underlyerChange() {
    m_symbol->setEditText(QString());
    CurrentSymbol.clear();
    PendSymbol.clear();
    m_frame->clearContent();
    setUnderlyer(m_underlyer->currentText());
    resetCaption();
}

// Acts on listed symbols only; other text in the box leaves the current symbol in place.
void TOrderDepthCascade::symbolChange() {
    const QString text = m_symbol->currentText().trimmed();
    if (!text.isEmpty() && m_symbol->findText(text) >= 0)
        setSymbol(text);
}

void TOrderDepthCascade::Reload() {
    if (CurrentSymbol.isEmpty() || !ReloadTarget)
        return;
    // The order is a local object that carries symbol and exchange, so its pointer is good only
    // for the duration of the call.
    TzubOrder order;
    order.symbol = CurrentSymbol;
    order.exchange = CurrentMarket.isEmpty() ? QStringLiteral("HKFE") : CurrentMarket;
    ReloadTarget(this, &order);
}

// Begins from the Pend fields, which must be set beforehand. With a market the lists do the rest.
// Without one the symbol is taken from the box if listed; failing that, the enhanced view shows
// the first entry and the other kind looks the symbol up.
void TOrderDepthCascade::startLoading(bool marketRowShown) {
    if (marketRowShown || !PendMarket.isEmpty()) {
        SetExch(PendMarket);
    } else if (MarketDepthSupport::selectText(m_symbol, PendSymbol)) {
        setSymbol(PendSymbol);
    } else if (m_enhanced) {
        showFirstSymbol();
    } else if (!PendSymbol.isEmpty()) {
        setPendSymbol(PendSymbol);
    }
}

// Takes exchanges from the configuration, then from the gathered list, and with neither asks for
// the HSI list. The handles are kept in m_handles, which the destructor clears.
void TOrderDepthCascade::setUp(QObject* owner, std::function<void()> updateFont,
                               std::function<void()> updateColor) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    const auto listen = [this, hub, owner](const QString& channel, std::function<void()> on) {
        m_handles.push_back(hub->ListenChannel(
            channel, [on = std::move(on)](TObjectRef, TObjectRef) { on(); }, owner));
    };
    QStringList exchanges = MarketDepthSupport::exchanges();
    if (exchanges.isEmpty()) {
        exchanges = MarketDepthSupport::gatheredExchanges();
        // Updates are followed only when the configuration names no exchanges, so a configured
        // list is not replaced by a gathered one.
        m_handles.push_back(hub->ListenChannel(
            kx2cid::EXCHANGELISTUPDATE,
            [this](TObjectRef event, TObjectRef) {
                if (const auto* codes = event.as<QStringList>())
                    UpdateExchList(*codes);
            },
            owner));
    }
    SetExchangeList(exchanges);
    m_frame->IniPrecision = config.GetIntValue("Preference", "QuotedPricePrecision", -1);
    m_frame->DefPriceDenominator = config.GetIntValue("Preference", "BondPriceDenominator", -1);
    m_frame->OnGetPrecisionBySpread = MarketDepthSupport::ladderDecimals;
    if (exchanges.isEmpty())
        requestHsi();
    // Without an action control ReloadTarget is not set here, and Reload does nothing as long as
    // it is empty.
    if (TOrderActionControl* actions = TOrderActionControl::GetInstance())
        ReloadTarget = [actions](void* sender, TzubOrder* order) {
            return actions->RequestOrderDepth(sender, order);
        };
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("0"),
        [this](TObjectRef event, TObjectRef) {
            if (const auto* values = event.as<TAttrObject>())
                UpdateSymbol(values->getValue(0));
        },
        owner));
    m_frame->OrderIDList = MarketDepthSupport::ownOrderNumbers();
    m_frame->SetDoubleClickCopy(config.GetBooleanValue("Preference", "CopyPriceTessaline"));
    m_frame->SetColorStyle(config.GetIntValue("Preference", "MktDataColorStyle", 0));
    listen(kx2cid::FONTUPDATE, std::move(updateFont));
    listen(kx2cid::COLORUPDATE, std::move(updateColor));
    listen(kx2cid::COPYPRICEDOUBLECLICK, [this] {
        m_frame->SetDoubleClickCopy(
            TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "CopyPriceTessaline"));
    });
    listen(kx2cid::DATAPRECISION, [this] {
        const int precision =
            TUserConfigMgr::GetInstance().GetIntValue("Preference", "QuotedPricePrecision", -1);
        // An unchanged precision causes no reload. A changed one is stored first, then
        // symbolChange sends the shown symbol to the frame again if the box lists it.
        if (precision != m_frame->IniPrecision) {
            m_frame->IniPrecision = precision;
            symbolChange();
        }
    });
    listen(kx2cid::MKTDATACOLORSTYLECHANGE, [this] {
        m_frame->SetColorStyle(
            TUserConfigMgr::GetInstance().GetIntValue("Preference", "MktDataColorStyle", 0));
    });
}

void MarketDepthSupport::startBodDataLoad() {
    const QString bod = TUserConfigMgr::GetInstance().GetBODDataURL().trimmed();
    if (bod.isEmpty() || BodDataHttp)
        return;
    // The address is captured by value because the callback may run after this function has
    // returned.
    setupBodDataMap(bod, [bod](bool loaded) {
        if (!loaded)
            zubLogMsg(QStringLiteral("Connection failed to get BOD data file ") + bod,
                      zubLogError);
    });
}
