/*
 * Holds the orders of a margin simulation and turns a list of orders into simulation messages or
 * into real orders. Subscription rows pass through OnOrderData into AddOrder, which keeps one
 * stored object per key and passes its change events on to the list's own listeners. The control
 * works on order lists handed to it: PlaceOrders builds the question, asks it and gives each order
 * to OnSendOrder, while Simulate sends the orders between a begin and an end message under one id.
 * Both raise RunCounter, which becomes part of that id. OnSendOrder and a link must be set from
 * outside before anything can go out.
 */
#include "MarginActionControl.h"

#include "AccountModel.h"
#include "Kx2BaseSessionModel.h"
#include "PortfolioList.h"
#include "RecordCodec.h"
#include "RecordServices.h"
#include "UserProfile.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"
#include "zubLogMask.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubServiceClient.h"

#include "rtClock.h"
#include "rtDialogs.h"

#include <QCoreApplication>

namespace {

// Returns a reference to the pointer itself, so callers install or remove a control by assigning
// to the result.
TMarginActionControl*& installed() {
    static TMarginActionControl* control = nullptr;
    return control;
}

// Fifteen significant digits keep binary noise out of the text: 0.1 reads "0.1", where 17 digits
// would give 0.10000000000000001.
QString numberText(double value) {
    return QString::number(value, 'g', 15);
}

}  // namespace

// ---------------------------------------------------------------------------------------

TMarginSimList::TMarginSimList() {
    // Without a session or a profile Users stays empty, and SubscribeOrders then has nobody to
    // subscribe for.
    if (TKx2BaseSessionModel::GetInstance())
        if (TUserProfile* profile = TUserProfile::GetInstance()) {
            // One user per line, trimmed, blanks and repeats dropped. With the lines "B", " A",
            // "B" and the own id C, the sorted result is A, B, C.
            for (const QString& line : profile->MemberText.split(u'\n'))
                if (!line.trimmed().isEmpty() && !Users.contains(line.trimmed()))
                    Users << line.trimmed();
            if (!Users.contains(profile->UserID))
                Users << profile->UserID;
            Users.sort();
        }
    Manager = TsubMgr::last();
}

TMarginSimList::~TMarginSimList() {
    Clear();
}

// The listener handles are released first, while the orders they were taken from still exist.
void TMarginSimList::Clear() {
    m_handles.clear();
    Orders.Clear();
}

void TMarginSimList::SubscribeOrders() {
    // Looked up again because the manager may have been created, or replaced, since the
    // constructor ran.
    Manager = TsubMgr::last();
    if (!Manager)
        return;
    for (const QString& user : Users) {
        TsubListData* list = Manager->listDataOf(QStringLiteral("ORD_") + user, true);
        if (!list)
            continue;
        // The listener is added before the rows already held are replayed. A row that arrives both
        // ways does no harm, since AddOrder merges on the order number.
        list->AddOnData(
            QByteArrayLiteral("TMarginSimList.OnOrderData"), this,
            [this](void* row) { OnOrderData(row); }, QStringLiteral("TMarginSimList"));
        for (int i = 0; i < list->getDataCount(); ++i)
            OnOrderData(list->getData(i));
    }
}

void TMarginSimList::OnOrderData(void* sender) {
    // The pointer arrives untyped, so whatever is passed here must be a TsubItem. Rows with a
    // negative error code carry no order to store.
    auto* row = static_cast<TsubItem*>(sender);
    if (!row || row->errorCode < 0)
        return;
    zubLogMsg(QStringLiteral("DDS>|") + row->getAttrValueList(), zubLogInfo);
    // The row's attributes are written out as an "image|" command, so that the order is built by
    // the same parser that reads commands.
    std::unique_ptr<TzubOrder> order =
        TzubOrder::CreateFromCommand(QStringLiteral("image|") + row->getAttrValueList());
    // The number is the key in Orders; without one a later update could not find its order.
    if (order->zubOrderNo.isEmpty())
        return;
    TzubOrder* stored = AddOrder(std::move(order));
    // Listeners get the stored object, because on a merge the one just parsed is gone by now.
    FireEvent(stored);
}

// A miss is logged as an error, so this suits numbers that are expected to be held. For a mere
// test, Orders.Get stays quiet.
TzubOrder* TMarginSimList::FindOrder(const QString& orderNo) const {
    TzubOrder* order = Orders.Get(orderNo);
    if (!order)
        zubLogMsg(QStringLiteral("Cannot find order of ") + orderNo, zubLogError);
    return order;
}

// Takes ownership. When the key is already held, the passed object is copied into the held one and
// destroyed on return, so callers must go on with the returned pointer and not with one they kept.
TzubOrder* TMarginSimList::AddOrder(std::unique_ptr<TzubOrder> order, const QString& key) {
    if (!order)
        return nullptr;
    if (auto& maker = TzubOrder::MarketInfoMaker())
        order->SetOwnMarketInfo(maker(order.get()));
    const QString number = key.isEmpty() ? order->zubOrderNo : key;
    if (TzubOrder* held = Orders.Get(number)) {
        // The comparison has to come before assign, which overwrites the old values. A repeat with
        // the same quantity, price, status and message leaves the flag as it was, and nothing here
        // sets it back to false.
        if (held->qty != order->qty || held->price != order->price ||
            held->status != order->status || held->message != order->message)
            held->changed = true;
        held->assign(*order);
        return held;
    }
    TzubOrder* stored = Orders.Add(number, std::move(order));
    stored->changed = true;
    // Reached only for a new key. Listening on a merge as well would make each later change fire
    // once per update received.
    m_handles.push_back(
        stored->Listen([this](TObjectRef event, TObjectRef) { OnOrderChanged(event); }, this));
    return stored;
}

// Events that carry something other than an order are ignored. The order is looked up again by
// number, so that listeners are given the list's own object.
void TMarginSimList::OnOrderChanged(TObjectRef event) {
    if (TzubOrder* order = event.as<TzubOrder>())
        if (TzubOrder* stored = FindOrder(order->zubOrderNo))
            FireEvent(stored);
}

// ---------------------------------------------------------------------------------------

TMarginActionControl::TMarginActionControl() {
    // A simulation id names the session and this process; the window handle the id once
    // held says nothing outside this desktop.
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    SessionTag = (session ? session->GetLoginID() : QString()) + u'=' +
                 QString::number(QCoreApplication::applicationPid()) + u'=';
    const TRecordServices& services = TRecordServices::Instance();
    // Read once, here: a later change of language reaches the texts of ConfirmationText but not
    // this warning.
    DualCounterWarning =
        services.ResourceString(QStringLiteral("Res_DualCounterSellOrder"), services.Language());
    DefaultNo = IsSwitchOn(services.ClientApp(QStringLiteral("TRADEWARNINGDefaultNo")));
    // The default question is a dialog. Whatever replaces it must answer with the same codes,
    // since PlaceOrders goes on only for 1 or 6.
    OnConfirm = [](const QString& message, bool defaultNo) {
        rt::DialogRequest request;
        request.caption = QStringLiteral("Comfirm?");
        request.text = message;
        request.type = rt::mtConfirmation;
        request.buttons = rt::mbYesNo;
        request.defaultButton = defaultNo ? rt::mbNo : rt::mbYes;
        return rt::ShowDialog(request);
    };
    IsAutoConvertAccount = [](const QString& account) {
        return TRecordServices::Instance().GetAutoConvertSym(account);
    };
    // The order connection's session id is a credential: logs show it masked.
    zubAddMaskedAttr(191);
}

// Only the installed control clears the slot, so GetInstance cannot return a destroyed object.
// Without the test, destroying an older control would remove the one installed after it.
TMarginActionControl::~TMarginActionControl() {
    if (installed() == this)
        installed() = nullptr;
}

// The fallback is an object of its own: callbacks and connections set on it do not carry over to a
// control installed later.
TMarginActionControl* TMarginActionControl::GetInstance() {
    if (installed())
        return installed();
    // Kept to the end of the process and never destroyed, like the installed one.
    static TMarginActionControl* plain = new TMarginActionControl();
    return plain;
}

void TMarginActionControl::SetInstance(TMarginActionControl* control) {
    installed() = control;
}

QString TMarginActionControl::GetTimeText() {
    return rt::Clock::now().time().toString(QStringLiteral("HH:mm:ss"));
}

// The list must not be empty, as the heading reads the account of its first order; PlaceOrders
// checks this beforehand. Only that account is named, so the orders are expected to share it.
QString TMarginActionControl::ConfirmationText(const QList<TzubOrder*>& orders) {
    const TRecordServices& services = TRecordServices::Instance();
    const int language = services.Language();
    // The English wording is itself the resource key, so changing a literal below also changes
    // which translation is looked up.
    const auto text = [&](const char* key) {
        return services.ResourceString(QLatin1String(key), language);
    };
    QString message = QString(text(orders.size() == 1 ? "Place this order?\r\nAccount : %s\r\n"
                                                      : "Place these orders?\r\nAccount : %s\r\n"))
                          .replace(QStringLiteral("%s"), orders.first()->account);
    const bool multiCurrency = TAccountModel::IsMultiCurrencyMode();
    int n = 0;
    for (TzubOrder* order : orders) {
        QString line =
            text("Order :  %d\r\nSymbol : %s\r\nQty : %s\r\nPrice : %s\r\nSide : %s\r\n");
        if (multiCurrency)
            line += text("Currency : %s");
        // An order without a currency takes the one in its symbol's static data.
        QString currency = order->currency;
        if (currency.isEmpty())
            if (TsubMgr* manager = TsubMgr::last())
                currency = manager->SymbolOfStatic(order->symbol, true)->getValue(23);
        // The order of these values must match the order of the "%s" marks in the text above, with
        // the currency last because its line is optional.
        const QStringList values{order->symbol, numberText(order->qty), numberText(order->price),
                                 order->GetBuySellText(), currency};
        line.replace(QStringLiteral("%d"), QString::number(++n));
        // Each value takes the first mark still left. Without the currency line there are four
        // marks for five values, so the fifth finds none and the loop ends.
        for (const QString& value : values) {
            const int at = line.indexOf(QStringLiteral("%s"));
            if (at < 0)
                break;
            line.replace(at, 2, value);
        }
        message += line;
        // A sale of a symbol that converts to its dual counter gets the warning.
        if (order->side != 0 && IsAutoConvertAccount && IsAutoConvertAccount(order->account))
            if (TPortfolioList* list = TPortfolioList::GetInstance())
                if (TPortfolioClass* portfolio = list->GetPortfolio(order->account))
                    if (const TPositionDataClass* p = portfolio->Positions.Get(order->symbol);
                        p && !p->StaticKey.isEmpty())
                        message += DualCounterWarning + QStringLiteral("\r\n");
        message += QStringLiteral("\r\n");
    }
    return message;
}

bool TMarginActionControl::PlaceOrders(void*, const QList<TzubOrder*>& orders) {
    // Counted even for an empty list or a declined question, so the numbers in simulation ids can
    // have gaps.
    ++RunCounter;
    if (orders.isEmpty())
        return false;
    // With no question installed the answer is 0, which counts as declined: nothing is placed
    // unconfirmed.
    const int answer = OnConfirm ? OnConfirm(ConfirmationText(orders), DefaultNo) : 0;
    if (answer != 1 && answer != 6)
        return false;
    QStringList failed;
    // A failure does not stop the loop. If the second of three orders fails, the first and third
    // have gone out and the result is still false, so a caller must not resend the whole list on
    // false.
    for (TzubOrder* order : orders)
        if (!OnSendOrder || !OnSendOrder(this, order))
            failed << QStringLiteral("%1 %2 %3")
                          .arg(order->symbol, order->GetBuySellText(), numberText(order->qty));
    if (!failed.isEmpty()) {
        zubLogMsg(QStringLiteral("Margin simulation: orders not sent: ") +
                      failed.join(QStringLiteral("; ")),
                  zubLogError);
        return false;
    }
    return true;
}

// ITSSender is preferred to the margin connection. True means a link was handed the message, not
// that the server accepted it.
bool TMarginActionControl::sendSimulation(const QString& message) {
    const QString line = message + (ExtraTags ? ExtraTags() : QString());
    if (ITSSender) {
        ITSSender(QStringLiteral("MAM|") + line);
        return true;
    }
    if (MarginConnection) {
        MarginConnection->SendMessage(line.toLatin1());
        // Only the logged copy is masked; the line sent is unchanged.
        zubLogMsg(zubMaskLine(QStringLiteral("->SIM|") + line), zubLogInfo);
        return true;
    }
    return false;
}

bool TMarginActionControl::Simulate(void*, const QList<TzubOrder*>& orders) {
    if (orders.isEmpty())
        return false;
    ++RunCounter;
    const QTime now = rt::Clock::now().time();
    // The time parts are joined without padding: 9:05:07 gives 957, so the third run may read
    // "<tag>957=3". The counter is what keeps two runs within the same second apart.
    CurrentSimulationID = SessionTag + QString::number(now.hour()) + QString::number(now.minute()) +
                          QString::number(now.second()) + u'=' + QString::number(RunCounter);
    QString header;
    try {
        // The id goes into the begin, order and end messages alike, which ties them together as
        // one run.
        DDSAddString(header, 455, CurrentSimulationID);
        DDSAddString(header, 10, orders.first()->account);
        DDSAddString(header, 13, orders.first()->user);
        DDSAddInteger(header, 4, orders.size());
    } catch (const std::exception& e) {
        // The header is built before the first message goes out, so a value that cannot be encoded
        // leaves no half-sent run behind.
        zubLogMsg(QStringLiteral("Margin simulation refused: ") + QString::fromLocal8Bit(e.what()),
                  zubLogError);
        return false;
    }
    bool taken = sendSimulation(QStringLiteral("beginsim|") + header);
    for (TzubOrder* order : orders) {
        QString image;
        if (!order->TryImageMessage(image))
            continue;
        QString line = QStringLiteral("simmargin|") + image;
        DDSAddString(line, 455, CurrentSimulationID);
        // The send stands to the left of && so that it runs even after an earlier failure.
        // Swapped, one failure would hold back the remaining orders, and likewise "endsim" below.
        taken = sendSimulation(line) && taken;
    }
    taken = sendSimulation(QStringLiteral("endsim|") + header) && taken;
    return taken;
}

// ITSSender gets the message as it stands; the session tag is added only on the direct order
// connection.
void TMarginActionControl::SendOrderMessage(const QString& message) {
    if (ITSSender) {
        ITSSender(message);
        zubLogMsg(zubMaskLine(QStringLiteral(">ITS|") + message), zubLogInfo);
        return;
    }
    if (!OrderConnection)
        return;
    QString line = message;
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // The first 20 characters of the session id are used, and with no id the tag is left out
    // altogether.
    const QString shortId = session ? session->GetSessionID().left(20) : QString();
    if (!shortId.isEmpty())
        DDSAddString(line, 191, shortId);
    OrderConnection->SendMessage(line.toLatin1());
    // The line now carries tag 191, which the constructor registered for masking, so it must pass
    // through zubMaskLine before it is logged.
    zubLogMsg(GetTimeText() + QStringLiteral("->ORD|") + zubMaskLine(line), zubLogInfo);
}
