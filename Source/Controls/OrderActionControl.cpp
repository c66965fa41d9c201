/*
 * Turns an order in memory into a bar-separated command line and hands it to a bound sender, after
 * checks, questions and stamps. PlaceOrder runs runNewOrderChecks, splitOpenClose and
 * ConfirmNewOrder, then stamps the order; sendAdd writes the line, SendCommand completes it and
 * sendLogged passes it to OnSend. A calculate-first order takes two trips: CalculateAndPlaceOrder
 * sends a request with an ID, and HandleCalcResult matches the answer and places it. The steps
 * talk through members such as RuleApplied, LastCheckMessage, PendingConfirmKey and the pending
 * calculation lists, so the order of calls matters.
 */
#include "OrderActionControl.h"

#include "LotSizePriceRules.h"

#include "AccountModel.h"
#include "ContractSize.h"
#include "AttrObject.h"
#include "CurrencyProcessor.h"
#include "ErrorStr.h"
#include "FmsOrderModel.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2OrderEntryControl.h"
#include "Kx2ConnectionManager.h"
#include "Kx2ModelSet.h"
#include "Kx2Utils.h"
#include "MarketStatusControl.h"
#include "MsgSenderControl.h"
#include "OrderActionLine.h"
#include "OrderLineTemplate.h"
#include "OrderMessageDlg.h"
#include "RecordCodec.h"
#include "RecordServices.h"
#include "ResourceMan.h"
#include "RiskManModel.h"
#include "SoundAlert.h"
#include "TradeWarnTable.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "orderITS.h"
#include "rtClock.h"
#include "subItem.h"
#include "subMgr.h"
#include "rtCodePage.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubLog.h"
#include "zubServiceClient.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"
#include "zubOrderModel.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTime>

#include <bit>
#include <charconv>
#include <cmath>

namespace {

// The pointer does not own the service. It is null until SetInstance is called, and the destructor
// sets it back to null when it still points at the dying object, so callers of GetInstance have to
// allow for null at both ends of the program.
TOrderActionControl* g_instance = nullptr;

TRecordServices& services() {
    return TRecordServices::Instance();
}

// A Preference switch with the default the configuration store gives a missing key.
bool preferenceOn(const QString& key, bool whenMissing) {
    const QString value = services().Preference(key);
    // An empty text counts as a missing key and takes the caller's default; any other text is
    // judged by IsSwitchOn alone. The confirmation questions pass true here, so a user who has set
    // nothing is asked.
    return value.isEmpty() ? whenMissing : IsSwitchOn(value);
}

// A missing value and an unreadable one differ: the first gives whenMissing, the second gives 0.
// For MaxLotSize with a default of 10, a blank preference means 10 lots while "abc" gives 0, which
// the quantity checks read as no limit.
int preferenceInt(const QString& key, int whenMissing) {
    const QString value = services().Preference(key).trimmed();
    if (value.isEmpty())
        return whenMissing;
    int out = 0;
    return rt::TryStrToInt(value, out) ? out : 0;
}

// Items are trimmed and put in upper case and blank ones dropped, so "sehk, ,hkfe" becomes SEHK
// and HKFE. The exchange lists built here are searched with an exact comparison, so callers have
// to put the exchange in upper case before they look it up.
QStringList upperCommaList(const QString& text) {
    QStringList out;
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        const QString t = item.trimmed().toUpper();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

TKx2BaseSessionModel* session() {
    return TKx2BaseSessionModel::GetInstance();
}

// Without a session the answer is no. Entitlements that readSettings stores are therefore those of
// the session present when it runs, while the calls made during a placement ask again each time.
bool entitled(const QString& code) {
    TKx2BaseSessionModel* s = session();
    return s && s->CheckEntitlement(code);
}

// The ID is cut to twenty characters, and the same cut form is written in tag 191 and compared in
// HandleCalcResult. Both uses have to go through this function, or an answer to a longer ID would
// not match its own session.
QString shortSessionId() {
    TKx2BaseSessionModel* s = session();
    return s ? s->GetShortSessionID().left(20) : QString();
}

QString timeText() {
    // A frozen clock is read directly, so the text cached below for the running clock is neither
    // used nor changed.
    if (rt::Clock::isFrozen())
        return rt::Clock::now().time().toString(QStringLiteral("HH:mm:ss"));
    // The wall clock is read once a second: each reading converts to local time, which
    // looks the zone up again, and a burst of commands would pay that on every line.
    static qint64 validUntil = -1;
    static QString text;
    const qint64 tick = rt::Clock::tickCount();
    if (tick >= validUntil) {
        const QTime now = rt::Clock::now().time();
        text = now.toString(QStringLiteral("HH:mm:ss"));
        // The text is kept until the next full second, not for a whole second from now. A reading
        // taken at 250 ms past the second stays valid for 750 ms, so the text changes together
        // with the wall clock.
        validUntil = tick + (1000 - now.msec());
    }
    return text;
}

// "hh:nn:ss" into seconds of the day; false when unreadable.
bool readTimeOfDay(const QString& text, int& seconds) {
    // The single H takes an hour of one or two digits, so both "9:15:00" and "17:15:00" can be
    // read.
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        return false;
    // Seconds since midnight make the later window test a plain integer comparison: 17:15:00
    // becomes 62100 and 03:00:00 becomes 10800.
    seconds = t.msecsSinceStartOfDay() / 1000;
    return true;
}

// A null item and a text that is no number both give 0. A caller for whom zero is a real value has
// to pass ok to tell the two apart, as the price checks do for the last price in field 3.
double attrNumber(const TAttrObject* item, int id, bool* ok = nullptr) {
    double out = 0;
    const bool read = item && rt::TryStrToFloat(item->getValue(id), out);
    if (ok)
        *ok = read;
    return read ? out : 0;
}

// The caller chooses what an unknown product counts as. The quantity and amount checks pass 1, so
// a symbol without a readable type is held to the stock limits, while the close-position question
// passes -1, which is no product type.
int productTypeOf(const TAttrObject* item, int unreadable) {
    int out = 0;
    return item && rt::TryStrToInt(item->getValue(22).trimmed(), out) ? out : unreadable;
}

// A blank code or a rate that is not positive gives 1, so an amount is left unconverted instead of
// becoming zero, and GetChargesText can divide by the result.
double currencyRate(const QString& code) {
    if (code.trimmed().isEmpty())
        return 1;
    const double rate = TCurrencyProcessor::RateOf(code);
    return rate > 0 ? rate : 1;
}

bool isAO(const TzubOrder& order) {
    return order.instruction & 0x200;
}

// Record texts of the confirmations: quantities grouped, prices as the server keeps them.
// A list's question shows hundreds of quantities, nearly all whole: their digits are grouped
// here rather than through the mask, appended where the question grows.
void appendQtyText(QString& to, double qty) {
    // The short path takes whole numbers from zero up to 1e15, which a 64-bit integer holds
    // exactly. Fractions, negative numbers and negative zero go through the mask, and so does NaN,
    // because a comparison with it is false.
    if (!(std::fabs(qty) < 1e15 && qty == std::trunc(qty) && !std::signbit(qty))) {
        to += rt::FormatFloat(QStringLiteral("#,##0.####"), qty);
        return;
    }
    char digits[24];
    const int size = int(std::to_chars(digits, digits + sizeof digits, qint64(qty)).ptr - digits);
    const qsizetype at = to.size();
    // Room for the digits and the separators is made at once. For 1234567 there are 7 digits and
    // (7 - 1) / 3 = 2 commas, so 9 characters; the loop then puts a comma before digit 1 and digit
    // 4, where 6 and 3 digits are left, giving 1,234,567.
    to.resize(at + size + (size - 1) / 3);
    QChar* out = to.data() + at;
    for (int i = 0; i < size; ++i) {
        if (i > 0 && (size - i) % 3 == 0)
            *out++ = u',';
        *out++ = QLatin1Char(digits[i]);
    }
}
QString qtyText(double qty) {
    QString text;
    appendQtyText(text, qty);
    return text;
}
QString priceText(double price) {
    return DDSDoubleText(price);
}
QString amountText(double value) {
    return rt::FormatFloat(QStringLiteral("#,##0.00"), value);
}
// An amount of a question: "N/A" while it cannot be known (a contract without its size).
QString amountText(const std::optional<double>& value) {
    return value ? amountText(*value) : QStringLiteral("N/A");
}

// Splits a command into its verb fields and its tag/value fields: the verb runs up to the
// first field that reads as an integer.
struct CommandFields {
    // More than one word is possible: in direct|X|quoterequest|0|SYM| the first three fields are
    // the verb and the pairs begin at tag 0.
    QStringList verb;
    QStringList body;  // tag, value, tag, value ...
};

// For add|6|123|20|HKFE| the verb is "add" and the body is 6, 123, 20, HKFE. The loops that walk
// the body step by two and rely on tags standing at even positions.
CommandFields splitCommand(const QString& command) {
    CommandFields out;
    QStringList fields = command.split(u'|');
    // A line ends with a bar, which makes split return one empty field too many. Just that one is
    // removed, so an empty last value, as in 10||, is kept.
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    int i = 0;
    int tag = 0;
    // The verb ends at the first field that reads as an integer, so a verb word that is itself a
    // number would be taken for a tag.
    while (i < fields.size() && !rt::TryStrToInt(fields.at(i), tag))
        out.verb << fields.at(i++);
    out.body = fields.mid(i);
    // A tag at the very end without a value gets an empty one. This keeps the body even, so loops
    // that test i + 1 do not lose the last tag.
    if (out.body.size() % 2)
        out.body << QString();
    return out;
}

// The reverse of splitCommand: a bar follows each field, which also gives back the closing bar
// that the split took off.
QString joinCommand(const CommandFields& f) {
    QString out;
    for (const QString& v : f.verb)
        out += v + u'|';
    for (const QString& v : f.body)
        out += v + u'|';
    return out;
}

const QString kConnectionFailure = QStringLiteral(
    "Connection failure, place/amend/cancel of orders are blocked.  Print order book, log out "
    "Valdrin and wait until system service's advise");

}  // namespace

// --- instance and construction ---

TOrderActionControl* TOrderActionControl::GetInstance() {
    return g_instance;
}

void TOrderActionControl::SetInstance(TOrderActionControl* service) {
    g_instance = service;
}

// The order of the steps matters. The ordinary confirmation handlers are bound first, readSettings
// then fills the settings that the mode test needs, and mode 1 replaces the handlers. The lambdas
// bound here hold a bare this pointer, so they are valid as long as the service lives.
TOrderActionControl::TOrderActionControl() {
    using namespace std::placeholders;
    const auto bind = [this](auto handler) {
        return [this, handler](const QString& m, rt::TMsgDlgType t, rt::TMsgDlgButtons b, int c,
                               bool p) { return (this->*handler)(m, t, b, c, p); };
    };
    OnConfirm = bind(&TOrderActionControl::ShowConfirmation);
    // These two take the handler as it is now. Binding another OnConfirm later does not change
    // what the activate and inactivate questions use.
    OnConfirmActivate = OnConfirm;
    OnConfirmInactivate = OnConfirm;
    LocalIPAddress = [] { return GetLocalIP(); };
    MACAddress = [] { return GetMacAddress(); };
    readSettings();
    // In mode 1 new orders go to the password confirmation, and the other actions go to
    // ShowIModeConfirmation, which asks nothing unless the trading password box is in use. In
    // other modes the reset, approve, reject and confirm handlers are left as they are, and
    // ApproveOrder sends without a question when its handler is unbound.
    if (mode() == 1) {
        if (m_settings.enableTradingPwd)
            m_tradingPwdBox = true;
        OnConfirm = bind(&TOrderActionControl::ShowConfirmationWithPassword);
        const TConfirmEvent imode = bind(&TOrderActionControl::ShowIModeConfirmation);
        OnConfirmActivate = OnConfirmInactivate = OnConfirmReset = OnConfirmApprove =
            OnConfirmReject = OnConfirmConfirm = imode;
    }
    // The default of 0 makes SetClosePositionPrice take the price in field 3.
    ClosePositionMode = preferenceInt(QStringLiteral("closePositionMode"), 0);
    // A level confirmed in the preferences applies to the next close-position order.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        m_closePosModeHandle = hub->ListenChannel(
            kx2cid::CLOSEPOSMODEL,
            [this](TObjectRef, TObjectRef) {
                ClosePositionMode = preferenceInt(QStringLiteral("closePositionMode"), 0);
            },
            this);
    takeEntitlements();
    TKx2OrderEntryControl::GetInstance().BindService(*this);
    // The work dialog's OK places the child work order through the desk's work command.
    OnSubmitWorkOrder = [this](QObject* sender, TzubOrder* work) {
        return SubmitWorkOrder(sender, work);
    };
    OnFmsManualCancel = [](TzubOrder* order) {
        TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::FMSMANUALCXL, order);
    };
    if (m_settings.qux)
        m_marketHandle = TMarketStatusControl::GetInstance().RegisterSubMarketStatusCallback(
            this, [this](TMarketStatusObj* status) { OnMarketStatusChange(status); });
}

// Everything that could still call back into this object is undone first: the order list's
// callbacks and the calculation items' data handlers hold this pointer. The instance pointer is
// cleared just when it points here, because SetInstance may have put another service in its place.
TOrderActionControl::~TOrderActionControl() {
    if (m_reverseListening && OrderList) {
        OrderList->RemoveCallback(this);
        OrderList->RemoveClearOrderCallback(this);
    }
    for (void* item : m_calcItems)
        static_cast<TsubItem*>(item)->DeleteOnData(this,
                                                   &TOrderActionControl::OnCalculateResultItem);
    if (g_instance == this)
        g_instance = nullptr;
}

bool TOrderActionControl::tradeWarning(const TzubOrder& order) const {
    // Without warning bands every order is one to confirm.
    if (!IsTradeWarning)
        return true;
    // The bands judge the order's value: a future's contracts count with their size (15
    // HSI contracts are 750 index units, not 15 shares), and a size not known yet asks.
    const double size =
        ContractSize::OfItem(services().SymbolOfStatic(order.symbol).item);
    if (size == 0)
        return true;
    // The bound function takes the quantity first and the price second, the quantity being already
    // multiplied by the contract size. BindOrderActionService turns the two round for the table it
    // asks.
    return IsTradeWarning(order.qty * size, order.price);
}

int TOrderActionControl::mode() const {
    return TKx2ApplicationProfile::GetInstance().Mode;
}

// While a batch is open, the login read at its start is used, so each command of the batch names
// the same user. Outside a batch the session is asked, and without a session the text is empty.
QString TOrderActionControl::userId() const {
    if (m_batch)
        return m_batch->login;
    TKx2BaseSessionModel* s = session();
    return s ? s->GetLoginID() : QString();
}

QString TOrderActionControl::orderSourceCode() const {
    if (m_batch)
        return m_batch->source;
    TKx2BaseSessionModel* s = session();
    if (s && !s->OperatorText.isEmpty())
        return s->OperatorText;
    return mode() == 0 ? QStringLiteral("D") : QStringLiteral("I");
}

// Fills m_settings in one go; the rest of the service reads that copy, so a configuration value or
// an entitlement that changes afterwards is not seen until this runs again. Blank texts get their
// defaults here, so later code need not test for them.
void TOrderActionControl::readSettings() {
    TRecordServices& rs = services();
    const auto y = [&](const char* key) {
        return IsSwitchOn(rs.ClientApp(QString::fromLatin1(key)));
    };
    const auto notN = [&](const char* key) {
        return IsSwitchNotOff(rs.ClientApp(QString::fromLatin1(key)));
    };
    Settings& s = m_settings;
    s.calculate = y("CALCULATE");
    s.betterPrice = y("BETTERPRICE");
    s.betterPriceDefaultYes = y("BETTERPRICEWarningDefaultYes");
    s.enableTradingPwd = mode() == 1 && y("EnableTradingPwd");
    s.disableSplitOpenClose = notN("DisableSplitOpenCloseOrder");
    s.doOrdRequest = y("DoOrdRequest");
    s.coverShortSell = notN("CoverShortSell");
    const QString special = rs.ClientApp(QStringLiteral("SendExchSpecial")).trimmed();
    // A blank setting becomes the one-item list MANU, and three asterisks become an empty text,
    // which switches the list off. StripExchangeTag keeps tag 20 for exchanges on the list and
    // removes it for the others; with the list off it removes it in each case.
    SetSendExchSpecial(special.isEmpty()                 ? QStringLiteral("MANU")
                       : special == QLatin1String("***") ? QString()
                                                         : special);
    s.tradeWarningDefaultNo = y("TRADEWARNINGDefaultNo");
    s.desk = rs.ClientApp(QStringLiteral("DESK")).trimmed();
    s.sendExch = notN("sendEXCH");
    const QString fee = rs.ClientApp(QStringLiteral("CommFeePopUpMarket"));
    s.commFeePopUpMarket =
        fee.trimmed().isEmpty() ? QStringList{QStringLiteral("SEHK")} : upperCommaList(fee);
    s.showComNFeeBySymbolCur = y("ShowComNFeeBySymbolCur");
    const QString unshow = rs.ClientApp(QStringLiteral("UnShowAmountMarket"));
    s.unShowAmountMarket =
        rt::splitCommaText(unshow.trimmed().isEmpty() ? QStringLiteral("2,3,9") : unshow);
    // The items are trimmed because ShowsAmountForMarket compares them as exact texts with the
    // number of the product type. An item " 3" would not match "3".
    for (QString& t : s.unShowAmountMarket)
        t = t.trimmed();
    s.calcPopup = y("CalcPopup");
    s.directOrderExch = rs.ClientApp(QStringLiteral("DirectOrderExch")).trimmed();
    s.nonAOExchList = upperCommaList(rs.ClientApp(QStringLiteral("NonAOExchList")));
    s.needComplianceCheck = y("NeedComplianceCheck");
    s.logPerformance = y("LogPerformance");
    s.stopWarningReConfirmBox = y("StopWarningReConfirmBox");
    s.hideConfirmationBCAN = notN("HideConfirmationBCAN");
    s.mktListForPriceBySpread =
        upperCommaList(rs.ClientApp(QStringLiteral("MktListForPriceBySpread")));
    // SEHK is added when the configured list lacks it, and HKFE likewise to the field list below.
    // A site can therefore extend these lists but cannot take either exchange out of its own.
    // SetClosePositionPrice depends on them.
    if (!s.mktListForPriceBySpread.contains(QLatin1String("SEHK")))
        s.mktListForPriceBySpread << QStringLiteral("SEHK");
    s.mktListForPriceByField =
        upperCommaList(rs.ClientApp(QStringLiteral("MktListForPriceByField")));
    if (!s.mktListForPriceByField.contains(QLatin1String("HKFE")))
        s.mktListForPriceByField << QStringLiteral("HKFE");
    const QStringList window = rs.ClientApp(QStringLiteral("AHFTDuration")).split(u'-');
    // Both ends must be readable or the window does not exist and CheckT1Session lets the order
    // through. With "17:15:00-03:00:00" the start is 62100 and the end 10800; a start after the
    // end is allowed and means the window runs over midnight.
    s.hasT1Window = window.size() == 2 && readTimeOfDay(window.at(0), s.t1StartSec) &&
                    readTimeOfDay(window.at(1), s.t1EndSec);
    s.salesEntitled = entitled(QStringLiteral("Sales"));
    s.roundSellOddLot = entitled(QStringLiteral("AutoRoundSellOddLot"));
    s.roundBuyOddLot = entitled(QStringLiteral("AutoRoundBuyOddLot"));
    s.apprCWLOrder = notN("ApprCWLOrder");
    s.singleApprove = y("SingleApprove");
    s.allowCancelConfirm = y("allowCancelConfirm");
    s.allowNonFilledConfirm = y("AllowNonFilledConfirm");
    s.fsAmendment = notN("FSAmendment");
    s.pendOrder = y("PendOrder");
    s.qux = rs.ClientApp(QStringLiteral("positionView")).trimmed().toUpper() ==
            QLatin1String("QUX");
    s.approvalRemarks = y("ApprovalRemarks");
    s.cancelParent = rs.ClientApp(QStringLiteral("CancelParent")).startsWith(u'N', Qt::CaseInsensitive);
    s.changeOrdUseOutQty = y("ChangeOrdUseOutQty");
    s.showRemainingQty = y("showRemainingQty");
    s.changeDownCheck = y("ChangeDownCheck");
    s.changeOrderAddWorking = y("ChangeOrderAddWorking");
    s.customerType = rs.ClientApp(QStringLiteral("CustomerType")).startsWith(u'G', Qt::CaseInsensitive);
    s.subACChangeOrderbyMaster = y("SubACChangeOrderbyMaster");
    s.orderBookActionWarn = y("OrderBookActionWarn");
    s.selectedActionWarn = notN("SelectedActionWarn");
    s.workOrderELO = y("WorkOrderELO");
    s.addWorkOrderELO = y("AddWorkOrderELO");
    s.pwdfAllOrder = y("PWDFAllOrder");
    s.approvalIn = mode() == 0 && entitled(QStringLiteral("ORDApprIn"));
}

bool TOrderActionControl::Entitled(const QString& code) {
    return entitled(code);
}

QString TOrderActionControl::TimeText() {
    return timeText();
}

void TOrderActionControl::noteActedOn(const QString& number) {
    // ActedOnOrders is the list others see, and m_actedOn is a set with the same numbers for a
    // quick search. A list size other than the one last noted shows that the list was changed
    // elsewhere, and the set is then built again before it is used.
    if (ActedOnOrders.size() != m_actedOnSize)
        m_actedOn = QSet<QString>(ActedOnOrders.cbegin(), ActedOnOrders.cend());
    if (!m_actedOn.contains(number)) {
        m_actedOn.insert(number);
        ActedOnOrders << number;
    }
    m_actedOnSize = ActedOnOrders.size();
}

QString TOrderActionControl::actOrgText() const {
    if (m_batch)
        return m_batch->actOrg;
    return QStringLiteral("ActOrg=") + TKx2ApplicationProfile::GetInstance().ApplicationID.trimmed();
}

// The values that stay the same during a burst of commands are read once and kept in the caller's
// object. The batch is only pointed to, so it has to outlive its use, and whoever opened it has to
// see that m_batch is reset.
void TOrderActionControl::openBatch(Batch& batch) {
    batch.login = userId();
    batch.juniorDealer = Entitled(QStringLiteral("ORDJuniorDealer"));
    batch.source = orderSourceCode();
    batch.actOrg = actOrgText();
    batch.shortSession = shortSessionId();
    batch.remapCNY =
        !services().Preference(QStringLiteral("CNYAcctMapExchList")).trimmed().isEmpty();
    // Set last, because userId, orderSourceCode and actOrgText answer from m_batch as soon as it
    // is set. Set earlier, they would read the still empty fields of this batch.
    m_batch = &batch;
}

QString TOrderActionControl::QtyText(double qty) {
    return qtyText(qty);
}

QString TOrderActionControl::PriceText(double price) {
    return priceText(price);
}

QString TOrderActionControl::AmountText(double amount) {
    return amountText(amount);
}

void TOrderActionControl::SetSendExchSpecial(const QString& text) {
    if (text.isEmpty()) {
        m_sendExchSpecial.clear();
        // Not active is a state of its own: StripExchangeTag then makes no exception for any
        // exchange.
        m_sendExchSpecialActive = false;
        return;
    }
    m_sendExchSpecial = rt::splitCommaText(text);
    m_sendExchSpecialActive = true;
}

// This and the questions below default to yes, so a user is asked until the preference is switched
// off. The preference is read on each call, and a change therefore counts from the next action.
bool TOrderActionControl::NeedConfirmActAllOrd() const {
    return preferenceOn(QStringLiteral("ConfirmationActAllOrd"), true);
}
bool TOrderActionControl::NeedConfirmActOrd() const {
    return preferenceOn(QStringLiteral("ConfirmationActOrd"), true);
}
bool TOrderActionControl::NeedConfirmCancelAllOrd() const {
    return preferenceOn(QStringLiteral("ConfirmationCancelAllOrd"), true);
}
bool TOrderActionControl::NeedConfirmCancelOrd() const {
    return preferenceOn(QStringLiteral("ConfirmationCancelOrd"), true);
}
bool TOrderActionControl::NeedConfirmChangeOrd() const {
    return preferenceOn(QStringLiteral("ConfirmationChangeOrd"), true);
}
bool TOrderActionControl::NeedConfirmInacAllOrd() const {
    return preferenceOn(QStringLiteral("ConfirmationInacAllOrd"), true);
}
bool TOrderActionControl::NeedConfirmInacOrd() const {
    return preferenceOn(QStringLiteral("ConfirmationInacOrd"), true);
}
bool TOrderActionControl::NeedConfirmParentCancelOrd() const {
    return preferenceOn(QStringLiteral("ConfirmationParentCancelOrd"), true);
}

// --- confirmation handlers ---

namespace {

// A text of the confirmation box in the session's language. The message module finds its
// ids without regard to case, so "BUY" meets the side word "Buy": where the module's text is
// only the id in another case, the box keeps the id as written ("BUY", "Confirm").
QString boxText(const char* key) {
    const QString id = QString::fromLatin1(key);
    const QString text = services().ResourceString(id, services().Language());
    return text.compare(id, Qt::CaseInsensitive) == 0 ? id : text;
}

struct BoxLook {
    int colour = 0;  // 0 keeps the box's colours
    QString caption;
};

// Callers asking about one order pass its side plus one, so side 0 arrives as 1 (BUY) and side 1
// as 2 (SELL). A cross passes -1 and a list passes 0, which leaves the box plain. Other kinds get
// a white background and no caption.
BoxLook boxLook(int colourKind) {
    const QString scheme = services().ClientApp(QStringLiteral("color"));
    const auto colour = [&](const char* key) {
        // The colour scheme's name comes from the client settings, and the colour is then looked
        // up in that scheme's section.
        return TUserConfigMgr::GetInstance().GetIntValue(scheme, QString::fromLatin1(key));
    };
    const auto res = [](const char* key) { return boxText(key); };
    switch (colourKind) {
        case 0:
            return {};
        case 1:
            return {colour("coOrdBkBuyRowBground"), res("BUY")};
        case 2:
            return {colour("coOrdBkSellRowBground"), res("SELL")};
        case 3:
            return {colour("coOrdBkBuyRowBground"), res("DEPOSIT")};
        case 4:
            return {colour("coOrdBkSellRowBground"), res("WITHDRAW")};
        case -1:
            return {0, res("CROSS")};
        default:
            return {0xFFFFFF, QString()};
    }
}

QString confirmCaption() {
    return boxText("Confirm") + QLatin1Char('?');
}

}  // namespace

int TOrderActionControl::ShowConfirmation(const QString& message, rt::TMsgDlgType type,
                                          rt::TMsgDlgButtons buttons, int colourKind,
                                          bool askPassword) {
    // A box with just an OK button is a notice: the answer is mrOk however it is closed, so the
    // callers need not look at it.
    if (buttons == rt::TMsgDlgButtons(rt::mbOK)) {
        rt::MessageDlg(rt::moduleLines(message), type, rt::mbOK);
        return rt::mrOk;
    }
    const BoxLook look = boxLook(colourKind);
    const int kind = m_settings.tradeWarningDefaultNo ? 1 : 0;
    // A question about one order hands the box the address of SplitQtys, from which
    // PlaceSplitQtyOrder reads the further quantities afterwards. A list question, with kind 0,
    // passes null, since one set of quantities could not belong to several orders.
    if (colourKind != 0)
        return OrderMessageDlgPwd(confirmCaption(), message, kind, &SplitQtys, SplitOrder,
                                  PendingConfirmKey, askPassword, look.colour, look.caption);
    return OrderMessageDlgPwd(confirmCaption(), message, kind, nullptr, SplitOrder,
                              PendingConfirmKey, askPassword, 0, QString());
}

// The dialog type and the buttons passed in are ignored, as both boxes have their own. When the
// trading password box is in use it takes the place of the ordinary question and does not offer
// split quantities.
int TOrderActionControl::ShowConfirmationWithPassword(const QString& message, rt::TMsgDlgType,
                                                      rt::TMsgDlgButtons, int colourKind,
                                                      bool askPassword) {
    const BoxLook look = boxLook(colourKind);
    if (m_tradingPwdBox)
        return OrderMessageDlg(QString(), message, 6, nullptr, nullptr, PendingConfirmKey, 0,
                               look.colour, look.caption);
    return OrderMessageDlgPwd(confirmCaption(), message, 1, nullptr, nullptr, PendingConfirmKey,
                              askPassword, look.colour, look.caption);
}

int TOrderActionControl::ShowIModeConfirmation(const QString& message, rt::TMsgDlgType,
                                               rt::TMsgDlgButtons, int colourKind, bool) {
    // Without the trading password box the action counts as confirmed at once. The callers still
    // go through the handler, so they need not know which mode they run in.
    if (!m_tradingPwdBox)
        return rt::mrOk;
    BoxLook look = boxLook(colourKind);
    return OrderMessageDlg(QString(), message, 6, nullptr, nullptr, PendingConfirmKey, 0,
                           look.colour, QString());
}

int TOrderActionControl::confirm(const QString& message, rt::TMsgDlgType type,
                                 rt::TMsgDlgButtons buttons, int colourKind) {
    // An unbound question is a refusal: no order goes out unasked.
    return OnConfirm ? OnConfirm(message, type, buttons, colourKind, false) : rt::mrCancel;
}

// Counts each message in m_shown. CheckAddOrderValidation compares the count before and after its
// checks to learn whether the user saw anything, so a dialog that is opened another way during a
// check has to raise the count itself, as CheckBetterPrice does.
int TOrderActionControl::showMessage(const QString& message, rt::TMsgDlgType type,
                                     rt::TMsgDlgButtons buttons, rt::TMsgDlgBtn defaultButton) {
    // The service's messages are built in English of labelled lines; the user reads them in
    // the session's language.
    ++m_shown;
    return rt::MessageDlg(rt::moduleLines(message), type, buttons, 0, defaultButton);
}

// --- commands and sending ---

void TOrderActionControl::StripExchangeTag(QString& command) const {
    // With MANU as the exception list, add|6|1|20|HKFE|10|A| becomes add|6|1|10|A|. The first
    // non-empty value of tag 20 decides about the exception; when the tag is removed, each
    // occurrence goes.
    CommandFields f = splitCommand(command);
    QString exchange;
    for (int i = 0; i + 1 < f.body.size(); i += 2)
        if (f.body.at(i) == QLatin1String("20") && exchange.isEmpty())
            exchange = f.body.at(i + 1);
    if (m_sendExchSpecialActive && !exchange.isEmpty() && m_sendExchSpecial.contains(exchange))
        return;
    QStringList body;
    for (int i = 0; i + 1 < f.body.size(); i += 2) {
        if (f.body.at(i) == QLatin1String("20"))
            continue;
        body << f.body.at(i) << f.body.at(i + 1);
    }
    f.body = body;
    command = joinCommand(f);
}

// Gives back the command with the account in tag 10 exchanged for its CNY counterpart, or
// unchanged in mode 1, for an empty account or when neither the currency nor the exchange calls
// for it. The order is only read. HandleCalcResult takes the suffix off again when an answer comes
// back.
QString TOrderActionControl::RemapCNYAccount(const TzubOrder& order, const QString& command) {
    if (mode() == 1 || order.account.isEmpty())
        return command;
    bool map = false;
    // With this bit set the order's own currency decides. Without it the exchange in field 20 of
    // the symbol is looked up in the configured list, ignoring case.
    if (order.flags2 & 0x1) {
        map = order.currency == QLatin1String("CNY");
    } else {
        const TRecordServices::SymbolItem item = services().symbolOf(order.symbol);
        // Without the symbol's data the exchange is not known, so the command goes out under the
        // main account and the log says so. The order is not held back.
        if (!item.has()) {
            zubLogMsg(QStringLiteral("Symbol %1 not ready when try to replace account %2, send "
                                     "to main account")
                          .arg(order.symbol, order.account),
                      zubLogInfo);
            return command;
        }
        const QStringList exchanges =
            rt::splitCommaText(services().Preference(QStringLiteral("CNYAcctMapExchList")));
        map = exchanges.contains(item.item->getValue(20), Qt::CaseInsensitive);
    }
    if (!map)
        return command;
    QString suffix = services().Preference(QStringLiteral("CNYAcctSuffix"));
    if (suffix.isEmpty())
        suffix = QStringLiteral("_CNY");
    // An account that already ends in the suffix is left alone, so a second pass changes nothing:
    // A1 becomes A1_CNY and stays A1_CNY.
    const QString mapped = order.account.endsWith(suffix) ? order.account : order.account + suffix;
    CommandFields f = splitCommand(command);
    for (int i = 0; i + 1 < f.body.size(); i += 2)
        if (f.body.at(i) == QLatin1String("10"))
            f.body[i + 1] = mapped;
    return joinCommand(f);
}

// The one place where this service gives a line to OnSend. Both failures are logged with the
// command's name and answered with false, and m_linesWritten grows only for a line the sender
// accepted.
bool TOrderActionControl::sendLogged(const CommandName& name, const QString& line,
                                     const QString& key, int kind) {
    if (!OnSend) {
        zubLogMsg(QStringLiteral("Order command %1 not sent: no sender bound").arg(name.text()),
                  zubLogError);
        return false;
    }
    if (!OnSend(rt::stringToAnsi(line), key, kind, 1)) {
        zubLogMsg(
            QStringLiteral("Order command %1 not sent: the sender refused it").arg(name.text()),
            zubLogError);
        return false;
    }
    ++m_linesWritten;
    return true;
}

namespace {

// What the send step reads of a command: its order number, account and the text of its
// extra attributes, taken from its pairs without building an order of it (a burst of cancels
// sends thousands).
struct CommandKeys {
    QString zubOrderNo, account;
    // Points into the text given to commandKeys, so it must be used before that text is changed or
    // destroyed. The order number and the account are copies.
    QStringView extraAttrs;  // a view of the command
};

// Field 0 is the command word, odd fields are tags and even ones are values. In cancel|6|123|10|A|
// field 1 is tag 6 and field 2 its value. A verb of three words, as in direct|X|quoterequest,
// keeps this count in step, because its last two words pass as one pair. The first occurrence of a
// tag wins.
CommandKeys commandKeys(QStringView body) {
    CommandKeys keys;
    bool haveNo = false, haveAccount = false, haveAttrs = false;
    // The pairs are read as views of the line: only the two values kept become texts.
    QStringView tag;
    qsizetype field = 0;
    for (QStringView part : body.tokenize(u'|')) {
        const qsizetype at = field++;
        if (at == 0)
            continue;  // the command word
        if (at % 2 == 1) {
            tag = part;
            continue;
        }
        if (!haveNo && tag == u"6") {
            keys.zubOrderNo = part.toString();
            haveNo = true;
        } else if (!haveAccount && tag == u"10") {
            keys.account = part.toString();
            haveAccount = true;
        } else if (!haveAttrs && tag == u"487") {
            keys.extraAttrs = part;
            haveAttrs = true;
        }
    }
    return keys;
}

// The extra attributes of a command as the send step writes them again: the items joined
// as the field will be found in the line, then with the origin's "opflag" set. Their
// ORDERREF names the command in the log.
// Whether a comma text reads back as it stands once split into its items and joined again:
// no item empty, none holding a blank, a control character or a quote (which the join would
// quote). The attributes an order line carries are mostly of this form.
bool joinedAsItStands(QStringView text) {
    // A comma at either end would mean an empty item. "a=1,b=2" passes; "a=1,,b=2", "a=1, b=2" and
    // a text with a quote do not, and then take the slower way through the list.
    if (text.isEmpty() || text.front() == u',' || text.back() == u',')
        return false;
    char16_t previous = u',';
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= u' ' || u == u'"' || (u == u',' && previous == u','))
            return false;
        previous = u;
    }
    return true;
}

// The rewrite of a field already in its joined form, worked on its items where they stand:
// the same fields as the split and the joins give, without the lists between.
void rewriteJoinedAttrs(const QString& from, const QString& opflag, orderaction::AttrRewrite& out) {
    const QLatin1String orderRef("ORDERREF");
    bool haveRef = false, replaced = false;
    QString attrs;
    attrs.reserve(from.size() + opflag.size() + 1);
    for (QStringView item : QStringView(from).tokenize(u',')) {
        if (!haveRef && item.size() > orderRef.size() && item.at(orderRef.size()) == u'=' &&
            item.startsWith(orderRef, Qt::CaseInsensitive)) {
            out.orderRef = item.sliced(orderRef.size() + 1).toString();
            haveRef = true;
        }
        if (!attrs.isEmpty())
            attrs += u',';
        if (item.startsWith(QLatin1String("opflag="))) {
            attrs += opflag;
            replaced = true;
        } else {
            attrs += item;
        }
    }
    if (!replaced)
        attrs += u',' + opflag;
    // The bars on both sides and the tag make the search in SendCommand match the whole attribute
    // field and not a piece of another value.
    out.oldField = QStringLiteral("|487|") + from + u'|';
    out.newField = QStringLiteral("|487|") + attrs + u'|';
}

void rewriteAttrs(QStringView text, const QString& source, orderaction::AttrRewrite& out) {
    // The source text is stored with the result, so SendCommand can see that the next command of a
    // batch carries the same attributes and use this rewrite again.
    out.valid = true;
    out.from = text.toString();
    out.orderRef.clear();
    if (joinedAsItStands(text) && joinedAsItStands(source)) {
        rewriteJoinedAttrs(out.from, QStringLiteral("opflag=") + source, out);
        return;
    }
    QStringList attrs = rt::splitCommaText(out.from);
    out.orderRef = ExtraAttrValue(attrs, QStringLiteral("ORDERREF"));
    out.oldField.clear();
    out.newField.clear();
    // With no attributes both fields stay empty, which tells SendCommand to replace nothing. Such
    // a command leaves without an opflag item.
    if (attrs.isEmpty())
        return;
    out.oldField = QStringLiteral("|487|%1|").arg(rt::joinCommaText(attrs));
    const QString opflag = QStringLiteral("opflag=") + source;
    bool replaced = false;
    for (QString& a : attrs)
        if (a.startsWith(QLatin1String("opflag="))) {
            a = opflag;
            replaced = true;
        }
    if (!replaced)
        attrs << opflag;
    out.newField = QStringLiteral("|487|%1|").arg(rt::joinCommaText(attrs));
}

}  // namespace

// The last step for each command. It works out the order number, account and reference, refuses
// when the connection is down, changes the account and the exchange tag where the settings ask for
// it, adds the session's tags and picks the channel. False means that the line did not leave.
bool TOrderActionControl::SendCommand(const QString& commandIn, int kind) {
    // A new order's line comes written as it leaves: its keys are known and its attribute
    // field already carries the origin, so nothing is read back out of it.
    const PreparedAdd* prepared = m_preparedAdd && m_preparedAdd->line == &commandIn && kind == 1
                                      ? m_preparedAdd
                                      : nullptr;
    // Cleared before anything can return, so the prepared data serves this one call. It is
    // accepted only when the line is the very object that sendAdd prepared, compared by address,
    // and the kind is 1.
    m_preparedAdd = nullptr;
    // A prepared line is the caller's to give up: the fields added below grow it in place
    // instead of a copy of it.
    QString command = prepared ? std::move(*prepared->line) : commandIn;
    // For kind 2 the first word is skipped so that the pairs line up for commandKeys. For a
    // prepared line the view points into command, whose text has been moved out of commandIn; it
    // must not be read once the fields below start to grow command.
    const QStringView body = kind == 2 ? QStringView(commandIn).sliced(commandIn.indexOf(u'|') + 1)
                             : prepared ? QStringView(command)
                                        : QStringView(commandIn);
    CommandKeys keys;
    orderaction::AttrRewrite own;
    // A batch's commands mostly carry the same attributes: their rewrite is kept.
    orderaction::AttrRewrite& attrs = m_batch && !prepared ? m_batch->attrs : own;
    if (prepared) {
        keys.account = prepared->account;
        attrs.orderRef = prepared->orderRef;
    } else {
        keys = commandKeys(body);
        // The rewrite is done again only when the attributes differ from those of the last command
        // in the batch. Outside a batch the local object starts out invalid, so it is made each
        // time.
        if (!attrs.valid || attrs.from != keys.extraAttrs)
            rewriteAttrs(keys.extraAttrs, orderSourceCode(), attrs);
    }
    // The name for the log: the ORDERREF when the attributes have one, else the order number, else
    // "without reference".
    const CommandName name(!attrs.orderRef.isEmpty()     ? u"ORDERREF "
                           : !keys.zubOrderNo.isEmpty() ? u"order "
                                                        : u"without reference",
                           !attrs.orderRef.isEmpty() ? attrs.orderRef : keys.zubOrderNo);
    // Supervisor mode sends in spite of a lost connection. Everyone else gets the message on
    // screen, and the log names the command that was held back.
    if (!Connected && !TKx2ApplicationProfile::GetInstance().SupervisorMode) {
        showMessage(kConnectionFailure, rt::mtError, rt::mbOK);
        zubLogMsg(
            QStringLiteral("Order command %1 not sent: the trading connection is down").arg(name.text()),
            zubLogError);
        return false;
    }
    const bool remap =
        m_batch ? m_batch->remapCNY
                : !services().Preference(QStringLiteral("CNYAcctMapExchList")).trimmed().isEmpty();
    // RemapCNYAccount needs the account, currency, flags and symbol, so an order is built from the
    // text. That costs time, and it is done only when the exchange list of the remapping is not
    // blank.
    if (remap)
        command = RemapCNYAccount(*TzubOrder::CreateFromCommand(body.toString()), command);
    // Errors of another user's order acted on here are this terminal's to show. A batch
    // knows the order it acts on.
    TzubOrder* listed = nullptr;
    // A prepared line has no order number, so no lookup is made for it. For the others the batch's
    // own order is used when the number agrees, which spares a search of the list for each
    // command.
    if (!keys.zubOrderNo.isEmpty() && OrderList)
        listed = m_batch && m_batch->order && m_batch->order->zubOrderNo == keys.zubOrderNo
                     ? m_batch->order
                     : OrderList->getOrderByOrderNum(keys.zubOrderNo);
    if (listed && listed->user != userId())
        noteActedOn(listed->zubOrderNo);
    // The quote and depth requests set m_keepExchangeTag around their call, because their tag 20
    // has to arrive even when the setting drops it from other commands.
    if (!m_settings.sendExch && !m_keepExchangeTag)
        StripExchangeTag(command);
    if (OnSending)
        OnSending(true);
    const QString sid = m_batch ? m_batch->shortSession : shortSessionId();
    if (!sid.isEmpty())
        DDSAddString(command, 191, sid);
    if (m_settings.logPerformance) {
        // The counter starts with the first command and is shared by the later ones, so tag 1004
        // holds the nanoseconds since that first command and not the time of day.
        static QElapsedTimer counter;
        if (!counter.isValid())
            counter.start();
        DDSAddInteger(command, 1004, counter.nsecsElapsed());
    }
    // Done after the account and exchange steps, which may have taken the line apart and joined it
    // again. A prepared line arrives with its origin already set, leaves oldField empty and is
    // skipped.
    if (!attrs.oldField.isEmpty())
        command.replace(attrs.oldField, attrs.newField);
    // Outside mode 0 the line gets the prefix ORD|, carries the session's password in tag 510 and
    // goes out as kind 3 under the login. In mode 0 it goes out as kind 1 under the account.
    if (mode() != 0) {
        TKx2BaseSessionModel* s = session();
        DDSAddString(command, 510, s ? s->GetPassword() : QString());
        return sendLogged(name, QStringLiteral("ORD|") + command, userId(), 3);
    }
    QString key = keys.account.trimmed();
    // A command about an existing order may lack tag 10. The account of the listed order then
    // serves as the key.
    if (key.isEmpty() && listed)
        key = listed->account;
    return sendLogged(name, command, key, 1);
}

// --- new orders ---

namespace {

// Whether the text begins with the ASCII name, compared as it stands: asked of every
// attribute of every order, where the general comparison converts the name each time.
bool beginsWith(QStringView text, QLatin1String name) {
    if (text.size() < name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (text[i].unicode() != name[i].unicode())
            return false;
    return true;
}

// The product code's item ("pCode=" and the code), made again only when the code changes:
// every order carries the same one, shared.
const QString& productCodeItem() {
    static int code = 0;
    static QString item;
    const int now = TKx2ApplicationProfile::GetInstance().ProductCode();
    // The null test covers the first call when the product code is 0 and so equals the starting
    // value of code.
    if (item.isNull() || now != code) {
        code = now;
        item = QStringLiteral("pCode=") + QString::number(now);
    }
    return item;
}

// Whether the text begins with the ASCII name in any case, as QString::startsWith with
// Qt::CaseInsensitive answers; a text whose first characters are not all ASCII is left to it.
bool beginsWithNoCase(const QString& text, QLatin1String name) {
    if (text.size() < name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = text[i].unicode();
        // The quick comparison folds A to Z and nothing else, so a text with another character
        // within the compared length is passed to Qt for the answer.
        if (u >= 0x80)
            return text.startsWith(name, Qt::CaseInsensitive);
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        if (lower(u) != lower(char16_t(name[i].unicode())))
            return false;
    }
    return true;
}

// An origin's item the comma text writes as it stands and reads back as the same item: not
// empty, no blank, control character, quote or comma. One the line may not hold ("|", a C1
// control) stays in the list, whose writer then refuses the line.
bool plainOpflagItem(QStringView item) {
    if (item.isEmpty())
        return false;
    for (QChar c : item) {
        const char16_t u = c.unicode();
        if (u <= u' ' || u == u'"' || u == u',')
            return false;
    }
    return true;
}

// The attributes as the send step leaves them: each "opflag=" item the origin's, or the
// origin's added at the end, with the first ORDERREF's value, which names the command in the
// log. False when an item would not read back as written, or may not stand in a field (the
// line is refused then, whichever way it is written); the send step then rewrites the field
// it finds in the line. The items pass the very test the line's writer asks of them.
bool attrsAsSent(const QStringList& attrs, const QString& opflag, QStringList& sent,
                 QString& orderRef) {
    // False is no error here: sendAdd then writes the order's own attributes, and SendCommand
    // rewrites the field in the finished line.
    if (attrs.isEmpty() || !plainOpflagItem(opflag))
        return false;
    const QLatin1String ref("ORDERREF");
    bool haveRef = false, replaced = false;
    // The list is emptied first because its room is used again from order to order. After a false
    // answer it may hold part of the items, so the caller must not use it then.
    sent.clear();
    sent.reserve(attrs.size() + 1);
    for (const QString& item : attrs) {
        if (!IsPlainCommaItem(item))
            return false;
        // Only the first ORDERREF names the command, and the length test comes before at(), so an
        // item as short as the name is not read past its end.
        if (!haveRef && item.size() > ref.size() && item.at(ref.size()) == u'=' &&
            beginsWithNoCase(item, ref)) {
            orderRef = item.sliced(ref.size() + 1);
            haveRef = true;
        }
        if (beginsWith(item, QLatin1String("opflag="))) {
            sent << opflag;
            replaced = true;
        } else {
            sent << item;
        }
    }
    if (!replaced)
        sent << opflag;
    return true;
}

}  // namespace

QString TOrderActionControl::addCommand(TzubOrder& order) const {
    // Typed texts travel escaped; CR and LF still refuse the line (EUnsafeRecordValue).
    const QString message = order.message, userRef = order.userRef;
    order.message = ZUBHttpEncode(order.message);
    order.userRef = ZUBHttpEncode(order.userRef);
    QString line;
    try {
        // One buffer for the command word and the image, sized for an order's line.
        line.reserve(512);
        line += QLatin1String("add|");
        // Within a list run the template writes the line; otherwise the order writes its own
        // image. The two have to give the same fields, since the receiver cannot tell which was
        // used.
        if (m_lineTemplate)
            m_lineTemplate->Append(order, line);
        else
            order.AppendImageMessage(line);
    } catch (...) {
        order.message = message;
        order.userRef = userRef;
        throw;
    }
    order.message = message;
    order.userRef = userRef;
    return line;
}

// Gives the order a new reference, the product code and, for HKFE, the account's ICA when there is
// one. It has to run before addCommand, which writes the attributes, and once for each line sent,
// so that two lines do not share a reference.
void TOrderActionControl::stampReferences(TzubOrder& order) {
    // An item with the same name is replaced where it stands, otherwise the new one is added. An
    // order sent twice therefore carries its latest ORDERREF and not two. The equals sign must
    // follow the name directly, so a longer name with the same beginning is left alone.
    const auto putAttr = [&](QLatin1String name, QString item) {
        for (QString& a : order.extraAttrs)
            if (a.size() > name.size() && a.at(name.size()) == u'=' && beginsWith(a, name)) {
                a = std::move(item);
                return;
            }
        order.extraAttrs << std::move(item);
    };
    const auto setAttr = [&](QLatin1String name, const QString& value) {
        // Made at its size and written in place.
        QString item(name.size() + 1 + value.size(), Qt::Uninitialized);
        QChar* out = item.data();
        for (char c : name)
            *out++ = QLatin1Char(c);
        *out++ = u'=';
        std::copy(value.begin(), value.end(), out);
        putAttr(name, std::move(item));
    };
    // Room for the stamps at once: the list grows by up to three here.
    order.extraAttrs.reserve(order.extraAttrs.size() + 3);
    // Kept in a member for callers that want to name the order afterwards. The next call
    // overwrites it, which is why PlaceCrossOrders copies the buy side's value before it stamps
    // the sell side.
    LastOrderRef = GetNextGUID();
    setAttr(QLatin1String("ORDERREF"), LastOrderRef);
    putAttr(QLatin1String("pCode"), productCodeItem());
    if (order.exchange.compare(QLatin1String("HKFE"), Qt::CaseInsensitive) == 0)
        if (TAccountModel* accounts = TAccountModel::GetInstance()) {
            QString ica;
            accounts->GetICA(order.account, ica);
            if (!ica.isEmpty())
                setAttr(QLatin1String("ICA"), ica);
        }
}

const QString& TOrderActionControl::opflagItem() {
    // Every new order carries it: made again only when the origin changes.
    const QString source = orderSourceCode();
    // The null test makes the item on the first call even when the origin is empty and so equals
    // the empty stored source.
    if (m_opflagItem.isNull() || source != m_opflagSource) {
        m_opflagSource = source;
        m_opflagItem = QStringLiteral("opflag=") + source;
    }
    return m_opflagItem;
}

// Writes and sends one new order. The refusal for quantity or price is silent on screen here and
// goes to the log and LastCheckMessage, because the callers with a ticket have shown it already,
// while the lists and split quantities arrive without another check of this kind.
bool TOrderActionControl::sendAdd(TzubOrder& order) {
    if (!CheckQuantityAndPrice(&order, false))
        return false;
    stampReferences(order);
    // The line is written once with its attribute field as it leaves; the order keeps its
    // own attributes.
    PreparedAdd prepared;
    // The list's room is kept from order to order; it is given back before the line leaves.
    QStringList& sent = m_sentAttrs;
    // An order that already has a number is not prepared: SendCommand skips reading a prepared
    // line, and would then miss the number that leads it to the listed order.
    const bool prepare =
        order.zubOrderNo.isEmpty() &&
        attrsAsSent(order.extraAttrs, opflagItem(), sent, prepared.orderRef);
    // The order lends its attribute list: the line is written from the rewritten one while the
    // original waits in m_sentAttrs. The lists are swapped back after success and in the exception
    // handler, so the order does not keep the opflag item.
    if (prepare)
        order.extraAttrs.swap(sent);
    QString line;
    try {
        line = addCommand(order);
    } catch (const EUnsafeRecordValue& error) {
        if (prepare)
            order.extraAttrs.swap(sent);
        zubLogMsg(QStringLiteral("Order command ORDERREF %1 not sent: %2")
                      .arg(order.ExtraAttr(QStringLiteral("ORDERREF")), error.message()),
                  zubLogError);
        return false;
    }
    if (!prepare)
        return SendCommand(line, 1);
    order.extraAttrs.swap(sent);
    // SendCommand recognises the prepared line by this address, so the same variable has to be
    // passed to it. It moves the text out, and the line is not used again after the call.
    prepared.line = &line;
    prepared.account = order.account;
    m_preparedAdd = &prepared;
    const bool result = SendCommand(line, 1);
    // The prepared data is a local object, so the pointer must not stay behind when this function
    // returns.
    m_preparedAdd = nullptr;
    return result;
}

void TOrderActionControl::keepLastOrder(const TzubOrder& order) {
    // Made once and then refilled, so the pointer published in the global selection stays good
    // from order to order. It is a copy, which lets callers free or change their own order
    // afterwards.
    if (!m_lastOrder)
        m_lastOrder = std::make_unique<TzubOrder>();
    m_lastOrder->resetAndAssign(order);
    TGlobalSelection::GetInstance().SetPointerValue(12000, m_lastOrder.get());
    if (preferenceOn(QStringLiteral("OrderBookAutoFocus"), false))
        TGlobalSelection::GetInstance().SetPointerValue(12001, m_lastOrder.get());
}

// Nothing is played without a sound object, with PlaceOrdSound off, without a user profile or when
// the profile names no file. None of these stops the order.
void TOrderActionControl::playOrderSound() {
    if (!SoundAlert || !preferenceOn(QStringLiteral("PlaceOrdSound"), true))
        return;
    if (TUserProfile* profile = TUserProfile::GetInstance()) {
        QString file;
        profile->getCustomSound(QStringLiteral("OrderSentSound"), file);
        if (!file.isEmpty())
            SoundAlert->PlayAlert(file);
    }
}

void TOrderActionControl::ClearCoveredShortSell(TzubOrder& order) const {
    // Only a buy, side 0, with shortSell 3 is changed, and only while coverShortSell is off. Other
    // values of shortSell are kept.
    if (!m_settings.coverShortSell && order.side == 0 && order.shortSell == 3)
        order.shortSell = 0;
}

void TOrderActionControl::MarkComplianceCheck(TzubOrder* order) const {
    if (order && m_settings.needComplianceCheck)
        order->flags2 |= 0x100;
}

// For a symbol CAH3M with the date 2024/12/18 in field 29 and no underlying in field 141, the new
// symbol is CAH241218. When the exchange is not LME, or the date is missing or unreadable, the
// symbol stays as it is.
void TOrderActionControl::ConvertLMESymbol(TzubOrder& order) {
    // Asked of every new order: the needle in UTF-16, which the search takes as it stands
    // (a Latin-1 one is converted on each call).
    if (!QStringView(order.symbol).contains(u"3M"))
        return;
    const TRecordServices::SymbolItem item = services().SymbolOfStatic(order.symbol);
    if (!item.has() || item.item->getValue(20).compare(QLatin1String("LME"), Qt::CaseInsensitive))
        return;
    const QString prompt = item.item->getValue(29).trimmed();
    if (prompt.isEmpty())
        return;
    QDate date = QDate::fromString(prompt, QStringLiteral("yyyy/MM/dd"));
    // The second format takes months and days of one digit, such as 2025/1/5.
    if (!date.isValid())
        date = QDate::fromString(prompt, QStringLiteral("yyyy/M/d"));
    if (!date.isValid())
        return;
    QString underlying = item.item->getValue(141).trimmed();
    if (underlying.isEmpty())
        underlying = order.symbol.left(3);
    order.symbol = underlying + date.toString(QStringLiteral("yyMMdd"));
}

void TOrderActionControl::stampRequestOddLotMaster(TzubOrder& order, bool withRequestRule) {
    if (withRequestRule && (m_settings.doOrdRequest ||
                            (m_settings.salesEntitled &&
                             TKx2ApplicationProfile::GetInstance().ReceiveOrdReq && mode() == 0))) {
        // Marks the order as a request. The two bits cleared are the ones UpdateRequest sets for
        // its answers 27 and 28, so a copied order does not set out with an answer already on it.
        order.flags1 &= ~(0x800 | 0x1000);
        order.flags1 |= 0x400;
    }
    // Each side has its own entitlement: side 1 needs the one for sells and side 0 the one for
    // buys. Either sets the same bit.
    if ((m_settings.roundSellOddLot && order.side == 1) ||
        (m_settings.roundBuyOddLot && order.side == 0))
        order.flags1 |= 0x4000000;
    if (TKx2ApplicationProfile::GetInstance().GetIsMasterLogin() && order.account != userId())
        order.extraAttrs << QStringLiteral("Master=") + userId();
}

// Futures orders that close a whole position and open the rest the other way: asked, and
// on Yes the order keeps the close part and openCopy takes the open part. False on Cancel.
bool TOrderActionControl::splitOpenClose(TzubOrder& order, std::unique_ptr<TzubOrder>& openCopy) {
    // Orders that are already marked as open or close, orders outside HKFE and all orders while
    // splitting is disabled pass without a question.
    if (m_settings.disableSplitOpenClose || order.status == 5 ||
        order.exchange != QLatin1String("HKFE") || order.openClose == 1 || order.openClose == 2)
        return true;
    TRecordServices::PositionFigures position;
    const double p = services().Position(order.account, order.symbol, position) ? position.qty : 0;
    const double whole = std::floor(std::fabs(p));
    const double q = order.qty;
    // A split needs an opposite position smaller than the order. Long 3 and selling 5 gives whole
    // = 3, so the question offers 2 Open and 3 Close. Long 5 and selling 3 only closes, and with
    // no position known p is 0, so neither is asked.
    if (!(std::fabs(p) < q && ((p > 0 && order.side == 1) || (p < 0 && order.side == 0))))
        return true;
    const int answer =
        showMessage(rt::Format(QStringLiteral("Split order into %d Open and %d Close?"),
                               {qint64(q - whole), qint64(whole)}),
                    rt::mtConfirmation, rt::mbYesNoCancel);
    if (answer == rt::mrCancel)
        return false;
    // On Yes the copy is taken before the order changes, so both parts keep the same account,
    // price and symbol. In the example the order ends with quantity 3 and openClose 2, the copy
    // with 2 and 1. On No the order goes on whole.
    if (answer == rt::mrYes) {
        openCopy = std::make_unique<TzubOrder>();
        openCopy->assign(order);
        order.qty = whole;
        order.openClose = 2;
        openCopy->qty = q - whole;
        openCopy->openClose = 1;
    }
    return true;
}

// Steps 10 to 15 of a placement: the stamps every new order gets once it is accepted.
void TOrderActionControl::stampAfterChecks(TzubOrder& order, bool withRequestRule) {
    stampRequestOddLotMaster(order, withRequestRule);
    if (!m_settings.desk.isEmpty())
        order.setDesk(m_settings.desk);
    // This changes the symbol, so PlaceOrder reaches it after the checks and the question, which
    // look up prices, type and contract size under the symbol as entered.
    ConvertLMESymbol(order);
    ClearCoveredShortSell(order);
    MarkComplianceCheck(&order);
}

// The first failure ends the run, so the later checks do not show their messages. Callers switch
// off the entitlement and after-hours checks where they do not apply, as ConfirmPlaceOrder does
// for both.
bool TOrderActionControl::runNewOrderChecks(TzubOrder* order, bool withEntitlement, bool withT1) {
    if (!CheckQuantityAndPrice(order, true))
        return false;
    if (withEntitlement && !CheckEntitlement(order, true))
        return false;
    if (!CheckBetterPrice(order) || !CheckLotSizePriceRule(order, true))
        return false;
    // RuleApplied was just set by CheckLotSizePriceRule. When a rule row covered the order, the
    // general limits are left out, so the rule check has to come first.
    if (!RuleApplied && (!CheckWarningQty(order, true) || !CheckWarningPrice(order, true)))
        return false;
    if (!CheckOrderAmount(order))
        return false;
    return !withT1 || CheckT1Session(order, true);
}

bool TOrderActionControl::CheckAddOrderValidation(TzubOrder* order) {
    if (!order)
        return false;
    LastCheckMessage.clear();
    // Without this entitlement an AO order does not carry a price. It is cleared before the
    // checks, so they judge what will be sent.
    if (isAO(*order) && !entitled(QStringLiteral("OEALO")))
        order->price = 0;
    // Remembered so that an order counts as quietly checked only when no message appeared. One
    // that asked something has to ask again when it is placed.
    const int shown = m_shown;
    // The entitlement check may spend the order's one-time pass; the list must then see it.
    const auto flags3 = order->flags3;
    const bool passed = runNewOrderChecks(order, true, true) && !IsAOUnsupported(order, true);
    // Recorded only while a TCheckedSubmission is alive. The comparison of flags3 leaves out an
    // order that used up its one-time entitlement pass, since PlaceOrderList would otherwise skip
    // a check that should now fail.
    if (passed && m_quietlyChecked && m_shown == shown && order->flags3 == flags3)
        m_quietlyChecked->insert(order);
    return passed;
}

TOrderActionControl::TCheckedSubmission::TCheckedSubmission(TOrderActionControl& service)
    : m_service(service) {
    // As long as this object lives, orders that pass CheckAddOrderValidation silently are noted,
    // and PlaceOrderList does not check them again. They are noted by address, so the orders have
    // to stay in place and unchanged for that time. The destructor drops the set.
    m_service.m_quietlyChecked = std::make_unique<QSet<const TzubOrder*>>();
}

TOrderActionControl::TCheckedSubmission::~TCheckedSubmission() {
    m_service.m_quietlyChecked.reset();
}

bool TOrderActionControl::DoPlaceOrder(void* sender, TzubOrder* order) {
    return PlaceOrder(sender, order, true, false);
}

// With doChecks the order goes through sound, checks, splitting and the question; without it just
// the stamps and the sending are left. With prepareOnly the function returns true once the order
// is stamped.
bool TOrderActionControl::PlaceOrder(void*, TzubOrder* order, bool doChecks, bool prepareOnly) {
    if (!order)
        return false;
    order->user = userId();
    std::unique_ptr<TzubOrder> openCopy;
    if (doChecks) {
        playOrderSound();
        if (isAO(*order) && !entitled(QStringLiteral("OEALO")))
            order->price = 0;
        if (!runNewOrderChecks(order, true, true))
            return false;
        if (!splitOpenClose(*order, openCopy))
            return false;
        // The bit 0x4000000 makes CarriesLimitPrice answer no, which would switch off the price
        // checks. It is therefore set after runNewOrderChecks has looked at the price. Orders with
        // 0x400 do not get it.
        if (preferenceOn(QStringLiteral("DefaultOrdFixPrice"), false) &&
            !(order->instruction & 0x400))
            order->instruction |= 0x4000000;
        if (IsAOUnsupported(order, true))
            return false;
        // The question comes before keepLastOrder, so an order the user turns down does not become
        // the last order.
        if (!ConfirmNewOrder(order, false))
            return false;
        keepLastOrder(*order);
    }
    stampAfterChecks(*order, true);
    // Only orders with the lowest bit of flags1 carry the machine's addresses and the user, and
    // only when the profile asks for it.
    if ((order->flags1 & 0x1) && TKx2ApplicationProfile::GetInstance().AppendWorkOrderMacIP) {
        order->extraAttrs << QStringLiteral("IP=") + LocalIPAddress()
                          << QStringLiteral("MAC=") + MACAddress()
                          << QStringLiteral("FM=") + order->user;
    }
    if (prepareOnly)
        return true;
    // When the order was split, the open part is sent even if the close part failed. The result is
    // true only when both left.
    bool sent = sendAdd(*order);
    if (openCopy) {
        // The open part carries the same LME, short-sell and compliance stamps.
        ConvertLMESymbol(*openCopy);
        ClearCoveredShortSell(*openCopy);
        MarkComplianceCheck(openCopy.get());
        sent = sendAdd(*openCopy) && sent;
    }
    return sent;
}

// The short way for lists, split quantities and close orders: it tests the right to the account
// and adds the desk, symbol, short-sell and compliance stamps, but asks nothing and runs no
// limits. Quantity and price are still looked at in sendAdd.
bool TOrderActionControl::SendAddOrder(void*, TzubOrder* order) {
    if (!order)
        return false;
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        if (!accounts->CanAccessAccount(order->account))
            return refuseAccount(*order, QStringLiteral("the user may not use it"));
    order->user = userId();
    if (!m_settings.desk.isEmpty())
        order->setDesk(m_settings.desk);
    ConvertLMESymbol(*order);
    ClearCoveredShortSell(*order);
    MarkComplianceCheck(order);
    if ((order->flags1 & 0x1) && TKx2ApplicationProfile::GetInstance().AppendWorkOrderMacIP)
        order->extraAttrs << QStringLiteral("IP=") + LocalIPAddress()
                          << QStringLiteral("MAC=") + MACAddress()
                          << QStringLiteral("FM=") + order->user;
    return sendAdd(*order);
}

bool TOrderActionControl::SendStoredOrder(void* sender, TzubOrder* order) {
    if (!order)
        return false;
    TAccountModel* accounts = TAccountModel::GetInstance();
    // A stored order may name an account that is no longer known. This is stricter than
    // SendAddOrder, which makes no account test when there is no account model; here its absence
    // is a refusal.
    if (!accounts || !accounts->GetAccountInfo(order->account))
        return refuseAccount(*order, QStringLiteral("the account is unknown"));
    return SendAddOrder(sender, order);
}

bool TOrderActionControl::refuseAccount(const TzubOrder& order, const QString& why) {
    // Said to the user too: a close or a group sale offers accounts the user's views list but
    // the user may not trade, and a silent refusal looks like a sent order.
    showMessage(QStringLiteral("Account Invalid.") + QStringLiteral(" (") + order.account + u')',
                rt::mtError, rt::mbOK);
    zubLogMsg(QStringLiteral("Order for account %1 refused: %2").arg(order.account, why),
              zubLogError);
    return false;
}

bool TOrderActionControl::PlaceSplitQtyOrder(void* sender, TzubOrder* order, bool prepareOnly) {
    // Both members are set before PlaceOrder, since ShowConfirmation passes them to the box during
    // that call. They are cleared on each way out, so the next order does not take over these
    // quantities.
    SplitOrder = order;
    SplitQtys.clear();
    if (!PlaceOrder(sender, order, true, prepareOnly)) {
        SplitOrder = nullptr;
        SplitQtys.clear();
        return false;
    }
    bool sent = true;
    if (!SplitQtys.isEmpty()) {
        TzubOrder copy;
        // Copied after PlaceOrder, so the further orders carry the fields it stamped. The
        // quantities come on top of the main order: with 300, "x" and 200 in the list, two more
        // orders of 300 and 200 go out and the unreadable one is skipped.
        copy.assign(*order);
        // The loop runs over its own copy of the list, so a change to SplitQtys during a send does
        // not disturb it.
        for (const QString& text : QStringList(SplitQtys)) {
            qint64 qty = 0;
            if (!rt::TryStrToInt64(text, qty) || qty <= 0)
                continue;
            copy.qty = double(qty);
            sent = SendAddOrder(nullptr, &copy) && sent;
        }
    }
    SplitQtys.clear();
    SplitOrder = nullptr;
    return sent;
}

// The algorithm's text is looked at only when bit 0x8000000 of flags1 is set, here and in the four
// tests below. Market-on-open and market-on-close orders can also be marked by a flag alone.
bool TOrderActionControl::IsMOOOrder(const TzubOrder& o) {
    return (o.flags2 & 0x4000) ||
           ((o.flags1 & 0x8000000) && o.algoCommand().contains(QLatin1String("MOO:")));
}
bool TOrderActionControl::IsMOCOrder(const TzubOrder& o) {
    return (o.flags2 & 0x8000) ||
           ((o.flags1 & 0x8000000) && o.algoCommand().contains(QLatin1String("MOC:")));
}
// The colon belongs to the search: "MOO:", "MOC:" and "MOS:" do not contain "MO:", so the four
// kinds stay apart.
bool TOrderActionControl::IsMOOrder(const TzubOrder& o) {
    return (o.flags1 & 0x8000000) && o.algoCommand().contains(QLatin1String("MO:"));
}
bool TOrderActionControl::IsMOSOrder(const TzubOrder& o) {
    return (o.flags1 & 0x8000000) && o.algoCommand().contains(QLatin1String("MOS:"));
}
bool TOrderActionControl::IsTrailingOrder(const TzubOrder& o) {
    return (o.flags1 & 0x8000000) && o.algoCommand().contains(QLatin1String("TRAILING:"));
}

bool TOrderActionControl::IsFeePopupMarket(const TzubOrder& order) const {
    const QString exchange = order.exchange.toUpper();
    return exchange == QLatin1String("SEHK") || m_settings.commFeePopUpMarket.contains(exchange);
}

bool TOrderActionControl::ShowsAmountForMarket(int productType) const {
    return !m_settings.unShowAmountMarket.contains(QString::number(productType));
}

// Each line begins with its own line break, so callers append the result as it is and an empty one
// leaves no blank line. The BCAN is left out when the setting hides it.
QString TOrderActionControl::GetInvestorIdText(const TzubOrder& order) const {
    QString out;
    const QString ccog = order.GetCCOGInvestorID();
    if (!ccog.isEmpty())
        out += QStringLiteral("\r\n") + QStringLiteral("CCOG Investor ID:") + ccog;
    if (!m_settings.hideConfirmationBCAN && !order.GetBCAN().isEmpty())
        out += QStringLiteral("\r\nBCAN:") + order.GetBCAN();
    return out;
}

QString TOrderActionControl::GetDualCounterText(const TzubOrder& order) const {
    // The note is for orders other than buys, and only when the account converts symbols and the
    // position really has a counterpart. A missing position gives no text and does not stop the
    // order.
    if (order.side == 0 || !services().GetAutoConvertSym(order.account))
        return QString();
    TRecordServices::PositionFigures position;
    if (!services().Position(order.account, order.symbol, position) ||
        position.convertSymbol.isEmpty())
        return QString();
    return QStringLiteral("\r\n") +
           services().ResourceString(QStringLiteral("Res_DualCounterSellOrder"),
                                     services().Language());
}

// Builds one of three texts: the fractional form, the form with the amount for markets with a fee
// popup, or the short form. With afterCalc the charges of the last calculation are added, so
// HandleCalcResult has to store them before the question is asked.
QString TOrderActionControl::confirmationText(TzubOrder& order, bool afterCalc) {
    const TRecordServices::SymbolItem item = services().SymbolOfStatic(order.symbol);
    QString currency = order.currency;
    if (currency.isEmpty() && item.item)
        currency = item.item->getValue(23);
    QString currencyLine;
    if (TAccountModel::IsMultiCurrencyMode() || m_settings.showComNFeeBySymbolCur)
        currencyLine = QStringLiteral("\r\nCurrency : ") + currency;
    // A contract's amount is its price times the contracts times the contract size.
    const std::optional<double> contractAmount =
        ContractSize::Amount(order.price, order.qty, ContractSize::OfItem(item.item));
    double amount = contractAmount.value_or(0);
    bool amountKnown = contractAmount.has_value();
    // For product type 11 the amount is field 2034 times the quantity and does not use the order's
    // price. It counts as known, even if the contract size is not.
    if (productTypeOf(item.item, 0) == 11) {
        amount = attrNumber(item.item, 2034) * order.qty;
        amountKnown = true;
    }
    const QString side = order.GetBuySellText();
    const QString head = QStringLiteral(
                             "Place this order?\r\nAccount : %1\r\nSymbol : %2\r\nQty : %3\r\n"
                             "Price : %4\r\nSide : %5\r\nOption : %6")
                             .arg(order.account, order.symbol, qtyText(order.qty),
                                  priceText(order.price), side, order.GetRemark());
    QString text;
    if (order.flags3 & 0x2000000) {
        const QString notional = order.ExtraAttr(QStringLiteral("NOTIONALAMT"));
        QStringList lines;
        lines << QStringLiteral("Fractional Trade ") + side + u':'
              << QStringLiteral("Account: ") + order.account
              << QStringLiteral("Symbol: ") + order.symbol
              << QStringLiteral("Price: ") + priceText(order.price);
        // A notional amount means the user entered money and the quantity was worked out from it,
        // so both are shown. Without it the quantity is what was entered.
        if (!notional.isEmpty())
            lines << QStringLiteral("Calc qty: ") + qtyText(order.qty)
                  << QStringLiteral("Placed value: ") + amountText(rt::StrToFloatDef(notional, 0));
        else
            lines << QStringLiteral("Quantity: ") + qtyText(order.qty);
        lines << QStringLiteral("Actual value: ") + amountText(order.price * order.qty) << QString()
              << QStringLiteral("*Actual value = Quantity x Stock Price");
        if (!notional.isEmpty())
            lines << QStringLiteral("*Calc qty = Amount / Stock Price");
        lines << QString();
        const QString reminderKey = QStringLiteral("Res_FractionalTradeConfReminder");
        const QString reminder = services().ResourceString(reminderKey, services().Language());
        // The resource table answers an id it does not hold with the id itself.
        if (!reminder.isEmpty() && reminder != reminderKey)
            lines << reminder;
        text = lines.join(QStringLiteral("\r\n")) + GetDualCounterText(order);
        return text;
    }
    if (IsFeePopupMarket(order)) {
        text = head + QStringLiteral("\r\nAmount : ") +
               (amountKnown ? amountText(amount) : QStringLiteral("N/A"));
        if (afterCalc)
            text += GetChargesText(order, currency);
        text += currencyLine;
    } else if (afterCalc) {
        // The stored "N/A" is passed on as it is; other texts are numbers and get the grouped form
        // with two decimals.
        text = head + QStringLiteral("\r\nTotal Commission: ") +
               (m_lastCommissionText == QLatin1String("N/A")
                    ? m_lastCommissionText
                    : FormatChargeValue(m_lastCommissionText)) +
               currencyLine;
    } else {
        text = head + currencyLine;
    }
    return text + GetInvestorIdText(order) + GetDualCounterText(order);
}

// The password box asks for each order. Otherwise a question needs the preference and a reason: a
// trade warning, an AO order or a special kind. The five algorithm kinds tested first are asked
// about even when the preference is off.
bool TOrderActionControl::ConfirmNewOrder(TzubOrder* order, bool afterCalc) {
    if (!order)
        return false;
    const bool prefix = IsMOOOrder(*order) || IsMOCOrder(*order) || IsMOOrder(*order) ||
                        IsMOSOrder(*order) || IsTrailingOrder(*order);
    bool ask = m_tradingPwdBox;
    if (!ask && preferenceOn(QStringLiteral("ConfirmationPlaceOrd"), true))
        ask = tradeWarning(*order) || isAO(*order) || OrderKind(order->instruction) != 0;
    if (!ask && !prefix)
        return true;
    // Set before confirm, because the confirmation handlers pass this key to the box.
    PendingConfirmKey = QStringLiteral("ConfirmationPlaceOrd");
    const int answer = confirm(confirmationText(*order, afterCalc), rt::mtConfirmation, rt::mbYesNo,
                               order->side + 1);
    // Both answers mean yes, since the bound boxes may return either. Anything else, such as
    // closing the box, keeps the order back and is logged.
    if (answer != rt::mrOk && answer != rt::mrYes) {
        zubLogMsg(QStringLiteral("Add order warning,user chose not send out"), zubLogInfo);
        return false;
    }
    return true;
}

bool TOrderActionControl::ConfirmPlaceOrder(void* sender, TzubOrder* order, bool) {
    if (!order)
        return false;
    // The entitlement and after-hours checks are left out on this path; the quantity, price, limit
    // and amount checks still run.
    if (!runNewOrderChecks(order, false, false))
        return false;
    if (m_tradingPwdBox || preferenceOn(QStringLiteral("ConfirmationClosePosition"), true)) {
        PendingConfirmKey = QStringLiteral("ConfirmationClosePosition");
        const TRecordServices::SymbolItem item = services().SymbolOfStatic(order->symbol);
        QString text =
            QStringLiteral(
                "Place this order?\r\nAccount : %1\r\nSymbol : %2\r\nQty : %3\r\n"
                "Price : %4\r\nSide : %5\r\nOption : %6")
                .arg(order->account, order->symbol, qtyText(order->qty), priceText(order->price),
                     order->GetBuySellText(), order->GetRemark());
        // The amount is shown unless the product type is on the list of hidden ones. An unreadable
        // type is -1 and so shows it, with "N/A" when the contract size is unknown.
        if (ShowsAmountForMarket(productTypeOf(item.item, -1)))
            text += QStringLiteral("\r\nAmount : ") +
                    amountText(ContractSize::Amount(order->price, order->qty,
                                                    ContractSize::OfItem(item.item)));
        if (TAccountModel::IsMultiCurrencyMode())
            text += QStringLiteral("\r\nCurrency : ") + (order->currency.isEmpty() && item.item
                                                             ? item.item->getValue(23)
                                                             : order->currency);
        text += GetInvestorIdText(*order) + GetDualCounterText(*order);
        const int answer = confirm(text, rt::mtConfirmation, rt::mbYesNo, order->side + 1);
        if (answer != rt::mrOk && answer != rt::mrYes) {
            zubLogMsg(QStringLiteral("Add order warning,user chose not send out"), zubLogInfo);
            return false;
        }
    }
    return SendAddOrder(sender, order);
}

// Takes the orders in two passes: the first checks each one and writes a line of the question, the
// second sends those that remain after one common answer. Null entries are skipped, and an empty
// list gives false.
bool TOrderActionControl::PlaceOrderList(const QList<TzubOrder*>& orders, void*,
                                         bool closePosition) {
    if (orders.isEmpty())
        return false;
    // A single closing order goes to the bound handler instead, already priced and with its source
    // set, and the handler's answer is the result.
    if (closePosition && orders.size() == 1 && orders.first() && OnClosePosition) {
        TzubOrder* order = orders.first();
        SetClosePositionPrice(order, ClosePositionMode);
        order->orderSource = orderSourceCode();
        return OnClosePosition(this, order);
    }
    QList<TzubOrder*> working;
    QString summary, aoText;
    // About a line of fifty characters an order: the question is written once, not regrown.
    summary.reserve(orders.size() * 56);
    const bool fixPrice = preferenceOn(QStringLiteral("DefaultOrdFixPrice"), false);
    // A list mostly repeats its price: its text is made once for it.
    double textPrice = 0;
    QString priceText;
    for (TzubOrder* order : orders) {
        if (!order)
            continue;
        if (isAO(*order) && !entitled(QStringLiteral("OEALO")))
            order->price = 0;
        // Spares a second round of checks for orders that passed silently a moment ago. Closing
        // orders are not looked up there, because their price is still to come.
        const bool checked =
            !closePosition && m_quietlyChecked && m_quietlyChecked->contains(order);
        if (!checked) {
            // A closing order takes its price as it is sent; the send checks it then.
            if ((!closePosition && !CheckQuantityAndPrice(order, true)) ||
                !CheckEntitlement(order, true))
                continue;
            // An order that fails most checks is skipped and the rest go on. A no to this
            // question, a failure in the amount or after-hours check, or Cancel at the split
            // question ends the whole list with false instead.
            if (!CheckBetterPrice(order))
                return false;
            if (!CheckLotSizePriceRule(order, true))
                continue;
            if (!RuleApplied &&
                (!CheckWarningQty(order, true) || !CheckWarningPrice(order, true)))
                continue;
            if (!CheckOrderAmount(order) || !CheckT1Session(order, true))
                return false;
        }
        std::unique_ptr<TzubOrder> openCopy;
        if (!splitOpenClose(*order, openCopy))
            return false;
        if (fixPrice && !(order->instruction & 0x400))
            order->instruction |= 0x4000000;
        stampRequestOddLotMaster(*order, true);
        // Orders for exchanges without AO are gathered with message display off and reported in
        // one box after the loop, so a long list does not open a box for each.
        if (IsAOUnsupported(order, false)) {
            aoText += QStringLiteral("%1<%2> @ %3, %4\r\n")
                          .arg(order->symbol, order->exchange,
                               rt::moduleText(order->GetBuySellText()), qtyText(order->qty));
            continue;
        }
        // The side reads in the user's language, as in the one order's confirmation. The
        // line is appended where the question grows: a list asks about hundreds.
        summary += order->account;
        summary += QLatin1String(", ");
        summary += rt::moduleText(order->GetBuySellText());
        summary += QLatin1String(", ");
        summary += order->symbol;
        summary += QLatin1String(" x  ");
        appendQtyText(summary, order->qty);
        summary += QLatin1String(" @ ");
        // The bits are compared, not the values, so 0 and -0 count as different prices and NaN
        // equals itself. The null test covers the first order, whose price may happen to be 0 like
        // the starting value.
        if (priceText.isNull() ||
            std::bit_cast<quint64>(order->price) != std::bit_cast<quint64>(textPrice)) {
            textPrice = order->price;
            priceText.clear();
            DDSAppendDoubleText(priceText, textPrice);
        }
        summary += priceText;
        const QString dual = GetDualCounterText(*order);
        if (!dual.isEmpty())
            summary += dual + QStringLiteral("\r\n");
        summary += QStringLiteral("\r\n");
        working << order;
        if (openCopy) {
            // The open part goes at once, with the entry that made it.
            ConvertLMESymbol(*openCopy);
            ClearCoveredShortSell(*openCopy);
            MarkComplianceCheck(openCopy.get());
            sendAdd(*openCopy);
        }
    }
    if (!aoText.isEmpty())
        confirm(aoText + QStringLiteral("does not support AO order"), rt::mtWarning, rt::mbOK, 0);
    const QString key = closePosition ? QStringLiteral("ConfirmationClosePosition")
                                      : QStringLiteral("ConfirmationPlaceOrd");
    PendingConfirmKey = key;
    // One preference key covers the whole list, a different one for closing. The password box
    // makes the question necessary whatever the preference says.
    if (!working.isEmpty() && (m_tradingPwdBox || preferenceOn(key, true))) {
        const int answer = confirm(QStringLiteral("Place these orders:\r\n") + summary,
                                   rt::mtConfirmation, rt::mbYesNo, 0);
        if (answer != rt::mrOk && answer != rt::mrYes)
            return false;
    }
    bool result = false;
    const QString source = orderSourceCode();
    // The list's orders mostly share their fields: each line is written from the last.
    TOrderLineTemplate lines;
    // The template lives on this function's stack. The guard declared after it is destroyed first
    // and puts the outer template back, so m_lineTemplate does not point at a dead object, not
    // even after an exception.
    TOrderLineTemplate* const outer = std::exchange(m_lineTemplate, &lines);
    const auto endTemplate = qScopeGuard([this, outer] { m_lineTemplate = outer; });
    for (TzubOrder* order : working) {
        // The price is read here, after the question, so the order goes out at the quote of that
        // moment. This is why the first pass leaves out the quantity and price check for closing
        // orders.
        if (closePosition)
            SetClosePositionPrice(order, ClosePositionMode);
        order->orderSource = source;
        result = SendAddOrder(nullptr, order);
    }
    return result;
}

// --- checks ---

bool TOrderActionControl::CheckEntitlement(TzubOrder* order, bool showMessages) {
    // Orders on the exchange named MANU need no entitlement. This test precedes the session, so it
    // holds without a login too.
    if (order->exchange == QLatin1String("MANU"))
        return true;
    if (TKx2BaseSessionModel* s = session(); s && s->CheckEntitlement(order->exchange, u"Trade"))
        return true;
    // A pass for one check: the bit is cleared as it is used, and the same order fails at the next
    // check unless the bit is set again.
    if (order->flags3 & 0x4) {
        order->flags3 &= ~0x4;
        return true;
    }
    const TRecordServices::SymbolItem item = services().symbolOf(order->symbol);
    // State -2 with an item means that the symbol is invalid, and the user is told that instead of
    // a missing right. The text comes from the error table, then from field 25 of the item, then
    // from a general phrase.
    if (item.item && item.state == -2) {
        QString text = TResourceMan::GetInstance().GetErrorString(QStringLiteral("-30000"),
                                                                  services().Language());
        if (text.isEmpty())
            text = item.item->getValue(25);
        if (text.isEmpty())
            text = rt::moduleText(QStringLiteral("Symbol invalid"));
        LastCheckMessage = text;
        if (showMessages)
            showMessage(text, rt::mtError, rt::mbOK);
        zubLogMsg(
            QStringLiteral("Order can not pass checking with invalid symbol:") + order->symbol,
            zubLogInfo);
        return false;
    }
    LastCheckMessage =
        rt::moduleText(QStringLiteral("You are not entitled to trade[%1] in this market"))
            .arg(order->symbol);
    if (showMessages)
        showMessage(LastCheckMessage, rt::mtError, rt::mbOK);
    zubLogMsg(QStringLiteral("Order [") + order->symbol +
                  QStringLiteral("] can not pass entitlement checking, order exchange is:") +
                  order->exchange,
              zubLogInfo);
    return false;
}

// Asks when a buy is priced above the ask or a sell below the bid. With an ask of 10.10 a buy at
// 10.20 asks and one at 10.10 does not. A missing quote reads as 0, and then nothing is asked.
bool TOrderActionControl::CheckBetterPrice(TzubOrder* order) {
    if (!m_settings.betterPrice || !CarriesLimitPrice(*order))
        return true;
    const TRecordServices::SymbolItem item = services().symbolOf(order->symbol);
    const double bid = attrNumber(item.item, 1), ask = attrNumber(item.item, 2);
    const bool better = (order->side == 0 && ask != 0 && order->price > ask) ||
                        (order->side == 1 && bid != 0 && order->price < bid);
    if (!better)
        return true;
    // This dialog does not go through showMessage, so the count is raised by hand. Without it
    // CheckAddOrderValidation would take the order for quietly checked.
    ++m_shown;
    const int answer = OrderMessageDlg(
        QString(), QStringLiteral("Better price warning! Are you sure to place the order?"),
        m_settings.betterPriceDefaultYes ? 2 : 3, nullptr, nullptr, PendingConfirmKey, 0, 0,
        QString());
    if (answer == rt::mrOk)
        return true;
    zubLogMsg(QStringLiteral("Better price warning,user chose not send out"), zubLogInfo);
    return false;
}

namespace {

// The rows of the lot size and price rule as the setting now reads: parsed again only when
// its text changes, not for each order of a list.
TLotSizePriceRules lotSizePriceRules() {
    static bool read = false;
    static QString text;
    static TLotSizePriceRules rules;
    const QString now = services().Preference(QStringLiteral("LotSizePrice_Warning"));
    // The flag makes the first call parse even when the setting is empty and so equals the empty
    // stored text. Callers get their own copy, which a later change of the setting does not touch.
    if (!read || now != text) {
        rules = ParseLotSizePriceRules(now);
        text = now;
        read = true;
    }
    return rules;
}

// The maximum of a derivative order: the rule row's and the trader's own (User Preference,
// Order Entries), whichever is smaller; 0 for none. The trader's maximum holds under a row
// that allows more: a row of 20 lots once let 11 go out past a maximum of 10.
int strictestMaximum(int rowMaximum, int ownMaximum) {
    // A value below 1 means no limit on that side. Row 20 with own 10 gives 10, row 0 with own 10
    // gives 10, row 20 with own 0 gives 20, and 0 with 0 gives 0.
    if (rowMaximum < 1)
        return qMax(ownMaximum, 0);
    return ownMaximum >= 1 ? qMin(rowMaximum, ownMaximum) : rowMaximum;
}

QString underlyingOf(const QString& symbol, const TAttrObject* staticItem) {
    const QString u = staticItem ? staticItem->getValue(141).trimmed() : QString();
    // Without an underlying in field 141 the first three characters stand in for it, so HSIZ4 is
    // looked up as HSI.
    return u.isEmpty() ? symbol.left(3) : u;
}

}  // namespace

bool TOrderActionControl::CheckLotSizePriceRule(TzubOrder* order, bool showMessages) {
    // Reset on each call, because runNewOrderChecks and PlaceOrderList read it right afterwards. A
    // value left over from the order before would switch off the general limits for this one.
    RuleApplied = false;
    // The row found below is a pointer, so the rules it was found in are held in a local variable
    // until the check is over.
    const TLotSizePriceRules rules = lotSizePriceRules();
    if (rules.isEmpty())
        return true;
    const TRecordServices::SymbolItem live = services().symbolOf(order->symbol);
    const int type = productTypeOf(live.item, 1);
    // Rules exist for product types 2 and 3. An unreadable type counts as 1 and goes on to the
    // general checks.
    if (type != 2 && type != 3)
        return true;
    bool haveReference = false;
    const double reference = attrNumber(live.item, 3, &haveReference);
    const TRecordServices::SymbolItem stat = services().SymbolOfStatic(order->symbol);
    const TLotSizePriceRule* row =
        FindLotSizePriceRule(rules, underlyingOf(order->symbol, stat.item), QString::number(type));
    if (!row)
        return true;
    RuleApplied = true;
    // An order without a limit price skips both deviation tests but is still held to the row's
    // quantity.
    const bool priced = CarriesLimitPrice(*order);
    const auto fail = [&](const QString& message, const char* log) {
        LastCheckMessage = message;
        if (showMessages)
            showMessage(message, rt::mtWarning, rt::mbOK);
        zubLogMsg(QString::fromLatin1(log), zubLogInfo);
        return false;
    };
    double rate = 0, absolute = 0;
    // The rate is a percentage of the reference in field 3. With a reference of 20000 and a rate
    // of 5, a price of 21100 is 5.5 percent away and refused, while 20900 is 4.5 percent away and
    // passes. A rate of 0 or an unreadable one, and a reference of 0, switch the test off.
    if (priced && haveReference && rt::TryStrToFloat(row->DevRate, rate) &&
        std::fabs(rate) > 1e-6 &&
        reference != 0 && std::fabs((order->price - reference) / reference) > rate / 100)
        return fail(
            QStringLiteral("Order price deviation rate for [%1] is more than %2 %. Order is "
                           "rejected.")
                .arg(order->symbol, row->DevRate),
            "Order price deviation rate validate failed, order price deviation rate > "
            "DevRate");
    // Works on the plain distance and is tested besides the rate, so a row with both limits is
    // held to whichever is reached first.
    if (priced && haveReference && rt::TryStrToFloat(row->Absolute, absolute) &&
        std::fabs(absolute) > 1e-6 &&
        std::fabs(order->price - reference) > absolute)
        return fail(QStringLiteral("Order price deviation for [%1 ] is more than %2. Order is "
                                   "rejected.")
                        .arg(order->symbol, row->Absolute),
                    "Order price deviation validate failed, order price deviation > Absolute");
    int rowMax = 0;
    if (!rt::TryStrToInt(row->MaxLots, rowMax))
        rowMax = 0;
    // With no preference set the trader's own maximum is 10. A row of 20 then still refuses 11
    // lots.
    const int maxQty = strictestMaximum(rowMax, preferenceInt(QStringLiteral("MaxLotSize"), 10));
    if (maxQty != 0 && order->qty > maxQty)
        return fail(QStringLiteral("Order size for [%1] is over the max quantity %2, order is "
                                   "rejected.")
                        .arg(order->symbol)
                        .arg(maxQty),
                    "Order lots validate failed, order lots > max lots ");
    // The row takes the place of the maximum and the price band, not of the question the
    // user's warning quantity asks: 15 lots under a row's 20 still ask with a warning of 5.
    return askWarningQty(order, preferenceInt(QStringLiteral("WarningLotSize"), 5),
                         showMessages);
}

// The general quantity limits. Types 2 and 3 count in lots, with defaults of 10 at most and a
// warning above 5. Everything else, including a type that cannot be read, has defaults of 50
// million and 10 million.
bool TOrderActionControl::CheckWarningQty(TzubOrder* order, bool showMessages) {
    const TRecordServices::SymbolItem stat = services().SymbolOfStatic(order->symbol);
    const int type = productTypeOf(stat.item, 1);
    int maximum = 0, warning = 0;
    if (type == 2 || type == 3) {
        const TLotSizePriceRules rules = lotSizePriceRules();
        const TLotSizePriceRule* row =
            FindLotSizePriceRule(rules, underlyingOf(order->symbol, stat.item), QString::number(type));
        // The rule row is looked at here as well, so a caller that has not run
        // CheckLotSizePriceRule first gets the same maximum.
        maximum = strictestMaximum(row ? row->MaxLotsValue() : 0,
                                   preferenceInt(QStringLiteral("MaxLotSize"), 10));
        warning = preferenceInt(QStringLiteral("WarningLotSize"), 5);
    } else {
        maximum = preferenceInt(QStringLiteral("StockMaxLotSize"), 50000000);
        warning = preferenceInt(QStringLiteral("StockWarningLotSize"), 10000000);
    }
    if (maximum >= 1 && order->qty > maximum) {
        LastCheckMessage = rt::moduleText(QStringLiteral(
                               "Order size for [%1] is over the max quantity %2, order "
                               "is rejected."))
                               .arg(order->symbol)
                               .arg(maximum);
        if (showMessages)
            showMessage(LastCheckMessage, rt::mtError, rt::mbOK);
        zubLogMsg(QStringLiteral("Order Qty validate failed,order qty > MaxQty"), zubLogInfo);
        return false;
    }
    return askWarningQty(order, warning, showMessages);
}

// Up to and including the warning quantity nothing happens: with a warning of 5, a quantity of 5
// passes and 6 asks. Cancel is the default button, so pressing Enter without reading does not
// send.
bool TOrderActionControl::askWarningQty(TzubOrder* order, int warning, bool showMessages) {
    if (warning < 1 || order->qty <= warning)
        return true;
    LastCheckMessage = rt::moduleText(QStringLiteral(
                                          "Order size for [%1] is more than %2,Press OK to confirm."))
                           .arg(order->symbol)
                           .arg(warning);
    // Without a box nobody can answer, so the order passes and the text is left in
    // LastCheckMessage for the caller.
    if (!showMessages)
        return true;
    if (showMessage(LastCheckMessage, rt::mtWarning, rt::mbOKCancel, rt::mbCancel) == rt::mrOk)
        return true;
    zubLogMsg(QStringLiteral("Order Qty validate failed,order qty > WarningQty,user not send out"),
              zubLogInfo);
    return false;
}

// Tells whether the price field is a limit the price checks should judge. Every listed condition
// must hold, so a stop, AO, market-on-open, market-on-close, fixed-price or algorithm order counts
// as having none and may carry a price of 0.
bool TOrderActionControl::CarriesLimitPrice(const TzubOrder& order) {
    return OrderKind(order.instruction) == 0 && !isAO(order) && !IsMOOOrder(order) &&
           !IsMOCOrder(order) && !(order.instruction & 0x4000000) &&
           !(order.flags1 & 0x8000000);
}

// Types 2 and 3 are refused outside a fixed distance from the last price. Other products are
// measured in price steps, and the user may go on in spite of the warning. Without a readable last
// price both parts let the order through.
bool TOrderActionControl::CheckWarningPrice(TzubOrder* order, bool showMessages) {
    if (!CarriesLimitPrice(*order))
        return true;
    const TRecordServices::SymbolItem stat = services().SymbolOfStatic(order->symbol);
    const int type = productTypeOf(stat.item, 0);
    bool haveLast = false;
    const double last = attrNumber(stat.item, 3, &haveLast);
    if (!haveLast)
        return true;
    if (type == 2 || type == 3) {
        const QString text = services().Preference(QStringLiteral("WarningPrice")).trimmed();
        double limit = 0;
        if (!rt::TryStrToFloat(text, limit))
            return true;
        // The distance counts in both directions, so a price too far below the last is refused as
        // well. A limit of 0 or a blank one means no test.
        if (std::fabs(limit) >= 1e-6 && limit < std::fabs(order->price - last)) {
            LastCheckMessage =
                rt::moduleText(QStringLiteral(
                    "Order price deviation for [%1 ] is more than %2. Order is rejected."))
                    .arg(order->symbol, text);
            if (showMessages)
                showMessage(LastCheckMessage, rt::mtWarning, rt::mbOK);
            zubLogMsg(QStringLiteral("Order price validate failed, order price > Warning Pice"),
                      zubLogInfo);
            return false;
        }
        return true;
    }
    const QString stepsText = services().Preference(QStringLiteral("StockWarningPrice")).trimmed();
    int steps = 0;
    if (!rt::TryStrToInt(stepsText, steps) || steps == 0 || (order->side != 0 && order->side != 1))
        return true;
    const bool buy = order->side == 0;
    double limit = 0;
    // GetNextPrice moves the last price by the given number of steps. With steps of 0.05, a last
    // price of 50 and a setting of 5, a buy's limit is 50.25. When no step can be worked out, the
    // setting is taken as whole price units and the limit is 55. The item cannot be null here, as
    // the last price was read from it.
    if (!services().GetNextPrice(stat.item->getValue(73), buy ? steps : -steps, last, limit))
        limit = buy ? last + steps : last - steps;
    // The small tolerance lets a price exactly on the limit pass in spite of rounding. Only the
    // unfavourable side counts: a buy below the last price or a sell above it is not questioned.
    if (buy ? order->price - limit <= 1e-6 : limit - order->price <= 1e-6)
        return true;
    LastCheckMessage =
        rt::moduleText(buy ? QStringLiteral("Order price deviation for [%1] is more than [%2] of spread.Please "
                              "press [Yes] to continue,press [Cancel] to cancel.")
             : QStringLiteral("Order price deviation for [%1] is beyond [%2] of spread.Please "
                              "press [Yes] to continue,press [Cancel] to cancel."))
            .arg(order->symbol, stepsText);
    // With messages off this is a warning and not a refusal, unlike the fixed distance above.
    if (!showMessages)
        return true;
    if (showMessage(LastCheckMessage, rt::mtWarning,
                    rt::TMsgDlgButtons(rt::mbYes | rt::mbCancel)) == rt::mrYes) {
        zubLogMsg(buy ? QStringLiteral("stock Order price validate: order price > Warning Pice, "
                                       "choose to continue.")
                      : QStringLiteral("stock Order price validate: order price < Warning Pice, "
                                       "choose to continue."),
                  zubLogInfo);
        return true;
    }
    zubLogMsg(buy ? QStringLiteral("stock Order price validate failed, order price > Warning Pice")
                  : QStringLiteral("stock Order price validate failed, order price < Warning Pice"),
              zubLogInfo);
    return false;
}

// Only type 1 is tested, and an unreadable type counts as 1. The amount is converted first: 50
// times 1000 at a rate of 7.8 is 390000, which a limit of 300000 refuses. A limit of 0 or less
// switches the test off. The message appears on every refusal, as there is no quiet form.
bool TOrderActionControl::CheckOrderAmount(TzubOrder* order) {
    const TRecordServices::SymbolItem stat = services().SymbolOfStatic(order->symbol);
    if (productTypeOf(stat.item, 1) != 1)
        return true;
    const double limit =
        rt::StrToFloatDef(services().Preference(QStringLiteral("WarningStockOrdAmt")), 0);
    if (limit <= 0)
        return true;
    const double rate = currencyRate(stat.item ? stat.item->getValue(23) : QString());
    const double amount = order->price * order->qty * rate;
    if (amount <= limit)
        return true;
    zubLogMsg(QStringLiteral("Order Amount validate failed,order amount %1 > stock order warning "
                             "amount %2,user not send out")
                  .arg(rt::FloatToStr(amount), rt::FloatToStr(limit)),
              zubLogInfo);
    showMessage(QStringLiteral("Stock order amount for [%1] is over than max amount [%2], order is "
                               "rejected.")
                    .arg(rt::FloatToStr(amount), rt::FloatToStr(limit)),
                rt::mtWarning, rt::mbOK, rt::mbOK);
    return false;
}

bool TOrderActionControl::CheckT1Session(TzubOrder* order, bool showMessages) {
    if (!m_settings.hasT1Window)
        return true;
    const TRecordServices::SymbolItem live = services().symbolOf(order->symbol);
    if (!live.item || live.item->getValue(20).compare(QLatin1String("HKFE"), Qt::CaseInsensitive))
        return true;
    // The window is the exchange's, not the machine's zone.
    const int now = rt::Clock::exchangeNow().time().msecsSinceStartOfDay() / 1000;
    const int start = m_settings.t1StartSec, end = m_settings.t1EndSec;
    // A window over midnight needs the second form. From 62100 to 10800, one in the morning (3600)
    // is inside because it is before the end, and noon (43200) is outside because it fits neither
    // half. Both ends belong to the window.
    const bool inside = start <= end ? (now >= start && now <= end) : (now >= start || now <= end);
    // Inside the window the order needs the T+1 bit. Outside it the bit is not looked at.
    if (!inside || (order->flags2 & 0x200))
        return true;
    LastCheckMessage = rt::moduleText(QStringLiteral("T+1 session can only place T+1 order"));
    // The refusal says what the trader can do: tickets without a T+1 choice cannot send an
    // after-hours order at all, and the futures ticket's box is easy to miss.
    if (showMessages)
        showMessage(LastCheckMessage + QStringLiteral("\r\n") +
                        services().ResourceString(
                            QStringLiteral("Tick \"T+1\" in Enter Futures to place the order "
                                           "in the after-hours session."),
                            services().Language()),
                    rt::mtWarning, rt::mbOK);
    return false;
}

// The one check that each new order meets again in sendAdd. A quantity that is negative or not
// finite gets another message than one that is practically zero. The price test is written as "not
// greater", so that NaN fails it too.
bool TOrderActionControl::CheckQuantityAndPrice(TzubOrder* order, bool showMessages) {
    QString message;
    if (!std::isfinite(order->qty) || order->qty < 0)
        message = TErrorStr::getErrorString(6);
    else if (order->qty < 1e-9)
        message = TErrorStr::getErrorString(8);
    // Market, stop-market, auction (at-auction, market-on-open or -close), best-price and
    // algorithmic orders carry no limit price; a futures spread may trade at zero or below.
    // The price is read first: nearly every order has one, and the rest is then not asked.
    else if (!(order->price > 1e-9) && CarriesLimitPrice(*order) &&
             order->exchange.compare(QLatin1String("HKFE"), Qt::CaseInsensitive) != 0)
        message = QStringLiteral("Invalid price");
    if (message.isEmpty())
        return true;
    LastCheckMessage = message;
    zubLogMsg(QStringLiteral("Order of %1 refused: quantity %2, price %3")
                  .arg(order->symbol, rt::FloatToStr(order->qty), rt::FloatToStr(order->price)),
              zubLogInfo);
    if (showMessages)
        showMessage(message, rt::mtError, rt::mbOK);
    return false;
}

// True means refused, the opposite of the checks around it, so callers write it with a negation.
// An empty list of exchanges refuses nothing.
bool TOrderActionControl::IsAOUnsupported(TzubOrder* order, bool showMessages) {
    if (m_settings.nonAOExchList.isEmpty() || !isAO(*order))
        return false;
    if (!m_settings.nonAOExchList.contains(order->exchange.toUpper()))
        return false;
    LastCheckMessage =
        rt::moduleText(QStringLiteral("exchange <%1> does not support AO order")).arg(order->exchange);
    if (showMessages)
        showMessage(LastCheckMessage, rt::mtWarning, rt::mbOK);
    zubLogMsg(QStringLiteral("Market %1 does not support AO order").arg(order->exchange),
              zubLogInfo);
    return true;
}

bool TOrderActionControl::CheckStopLimitDistance(void*, TzubOrder* order) {
    if (!order || !(order->instruction & 0x800) ||
        !preferenceOn(QStringLiteral("OrdEntryWarnStopAndLimitSpread"), false))
        return true;
    const int steps = preferenceInt(QStringLiteral("SpreadBeweenStopAndLimit"), 0);
    if (steps == 0)
        return true;
    const TRecordServices::SymbolItem stat = services().SymbolOfStatic(order->symbol);
    const QString table = stat.item ? stat.item->getValue(73) : QString();
    // Sorting the two prices makes the test the same for buys and sells. The lower one is moved up
    // by the allowed steps and the higher one may not lie beyond it: with steps of 0.05 and a
    // setting of 10, a lower price of 10.00 allows up to 10.50 and 10.60 is refused.
    const double low = std::min(order->price1, order->price),
                 high = std::max(order->price1, order->price);
    double bound = 0;
    // Without a step table the distance cannot be measured, and the order passes.
    if (table.isEmpty() || !services().GetNextPrice(table, steps, low, bound))
        return true;
    if (high - bound <= 1e-7)
        return true;
    showMessage(QStringLiteral("The distance between stop price and limit price is over the max "
                               "distance."),
                rt::mtWarning, rt::mbOK);
    return false;
}

bool TOrderActionControl::CheckStopPrice(void* sender, TzubOrder* order) {
    if (!order)
        return true;
    const int kind = OrderKind(order->instruction);
    if (!(order->instruction & 0x800) && kind != 4)
        return true;
    if (!CheckStopLimitDistance(sender, order))
        return false;
    const TRecordServices::SymbolItem live = services().symbolOf(order->symbol);
    const double last = attrNumber(live.item, 3);
    const double stop = order->price1;
    // Kind 4 has no limit price of its own. Setting the limit equal to the stop makes the
    // comparison between the two come out even, so just the comparison with the last price is
    // left.
    const double limit = kind == 4 ? stop : order->price;
    bool rising;
    // Two bits can fix the direction that triggers the stop. Without them a buy waits for a rising
    // price and a sell for a falling one, and another side is not judged.
    if (order->instruction & 0x800000)
        rising = true;
    else if (order->instruction & 0x1000000)
        rising = false;
    else if (order->side == 0 || order->side == 1)
        rising = order->side == 0;
    else
        return true;
    QString remark;
    // For a rising stop at 51, a limit of 50 gives the first remark. With a limit of 53 and a last
    // price of 52 the second one applies, because the stop would be triggered at once. The falling
    // case is the mirror image.
    if (rising)
        remark = stop > limit   ? QStringLiteral(" Stop price is over limit price.")
                 : stop <= last ? QStringLiteral(" Stop price is already at nominal.")
                                : QString();
    else
        remark = stop < limit   ? QStringLiteral(" Limit price is over stop price.")
                 : stop >= last ? QStringLiteral(" Stop price is already at nominal.")
                                : QString();
    if (remark.isEmpty())
        return true;
    // The remark is put on the order before the question and taken off when the user goes on.
    // After a no it stays there, so the caller can read why.
    order->message = remark;
    rt::DialogRequest request;
    request.caption = QStringLiteral("Stop Price Warning");
    request.text = remark + QStringLiteral(" Still place this order?");
    request.type = rt::mtConfirmation;
    request.buttons = rt::mbYesNo;
    if (rt::ShowDialog(request) != rt::mrYes)
        return false;
    order->message.clear();
    return true;
}

// --- calculate-first placement ---

QString TOrderActionControl::NewCalculateID() const {
    return TKx2ApplicationProfile::GetInstance().ApplicationID + u'_' + userId() + u'_' +
           rt::Clock::now().toString(QStringLiteral("mmsszzz"));
}

void TOrderActionControl::forgetExpiredCalculateIDs() {
    const qint64 now = rt::Clock::tickCount();
    // Requests are added at the end with rising times, so the first is the oldest and the loop can
    // stop at the first one that is still young enough.
    while (!m_pendingCalcTimes.isEmpty() &&
           now - m_pendingCalcTimes.first() > PendingCalculateLifeMs) {
        zubLogMsg(QStringLiteral("Calculate request %1 had no answer; forgotten")
                      .arg(m_pendingCalcIds.first()),
                  zubLogInfo);
        forgetCalculation(0);
    }
}

// The IDs and the times are matched by position and the order texts by ID, so an entry has to
// leave all three together. The text goes first, while the ID can still be read from the list.
void TOrderActionControl::forgetCalculation(int index) {
    m_pendingCalcOrders.remove(m_pendingCalcIds.at(index));
    m_pendingCalcTimes.removeAt(index);
    m_pendingCalcIds.removeAt(index);
}

// Sends the order for a calculation of its charges and returns; the order is placed later, when
// HandleCalcResult finds the matching answer. True therefore means that the request left and not
// that an order was placed.
bool TOrderActionControl::CalculateAndPlaceOrder(void*, TzubOrder* order) {
    if (!order)
        return false;
    if (!runNewOrderChecks(order, true, true) || IsAOUnsupported(order, true))
        return false;
    if (isAO(*order) && !entitled(QStringLiteral("OEALO")))
        order->price = 0;
    playOrderSound();
    // The same conditions as in ConfirmNewOrder, apart from the algorithm kinds it asks about in
    // any case. This earlier question appears only when calcPopup is on, and the final one with
    // the charges still follows.
    const bool wouldAsk =
        m_tradingPwdBox ||
        (preferenceOn(QStringLiteral("ConfirmationPlaceOrd"), true) &&
         (tradeWarning(*order) || isAO(*order) || OrderKind(order->instruction) != 0));
    if (wouldAsk && m_settings.calcPopup) {
        const QString text = QStringLiteral("Calculate this order?\r\n") + calcOrderLines(*order) +
                             QStringLiteral("\r\nOption : ") + order->GetRemark() +
                             GetInvestorIdText(*order) + GetDualCounterText(*order);
        const int answer = confirm(text, rt::mtConfirmation, rt::mbYesNo, order->side + 1);
        if (answer != rt::mrOk && answer != rt::mrYes)
            return false;
    }
    forgetExpiredCalculateIDs();
    QString id = NewCalculateID();
    // Two requests in one millisecond would share an ID and one answer would be lost: the
    // second gets a suffix of its own.
    for (int n = 2; m_pendingCalcIds.contains(id); ++n)
        id = NewCalculateID() + u'_' + QString::number(n);
    // A ticket that sends the same order record again (the click-and-trade ladder) must not
    // carry its earlier request's ID: the answer names the first one, which matches nothing.
    order->extraAttrs.removeIf(
        [](const QString& line) { return line.startsWith(QLatin1String("CalculateID=")); });
    order->extraAttrs << QStringLiteral("CalculateID=") + id;
    if (!m_settings.desk.isEmpty())
        order->setDesk(m_settings.desk);
    // Done before the image is written, so the charges are worked out for the symbol that the
    // order will carry. The order itself keeps the new symbol.
    ConvertLMESymbol(*order);
    QString command;
    try {
        command = QStringLiteral("calculate|") + order->DDSImageMessage();
    } catch (const EUnsafeRecordValue& error) {
        zubLogMsg(QStringLiteral("Calculate request %1 not sent: %2").arg(id, error.message()),
                  zubLogError);
        return false;
    }
    if (!services().Preference(QStringLiteral("CNYAcctMapExchList")).trimmed().isEmpty())
        command = RemapCNYAccount(*order, command);
    DDSAddString(command, 191, shortSessionId());
    bool sent;
    const QString name = QStringLiteral("calculate ") + id;
    if (mode() != 0) {
        TKx2BaseSessionModel* s = session();
        DDSAddString(command, 510, s ? s->GetPassword() : QString());
        // While the link is down only the newest calculation waits for the session: the
        // ones asked before it are taken back and never reach the server.
        withdrawCalculations([](const QString&) { return true; }, id);
        sent = sendLogged(name, QStringLiteral("ORD|") + command, userId(), 3);
    } else {
        DDSAddString(command, 13, userId());
        sent = sendLogged(name, command, order->account, 1);
    }
    // A request that did not leave leaves nothing pending.
    if (!sent)
        return false;
    // The three entries are made together and only for a request that has left. One that failed
    // would otherwise wait for an answer and later raise the notice about a missing one.
    m_pendingCalcIds << id;
    m_pendingCalcTimes << rt::Clock::tickCount();
    m_pendingCalcOrders.insert(id, calcOrderLines(*order));
    if (!m_calcAnswerTimer) {
        m_calcAnswerTimer = std::make_shared<rt::ClockTimer>();
        m_calcAnswerTimer->setSingleShot(true);
        m_calcAnswerTimer->OnTimer = [this] { calcAnswerDue(); };
    }
    // A running timer is left alone, because it is already set for an older request. calcAnswerDue
    // starts it again for the next one due.
    if (!m_calcAnswerTimer->isActive())
        m_calcAnswerTimer->start(CalculateAnswerLimitMs);
    if (OnCalculateSent)
        OnCalculateSent(order);
    m_waitingCalc = true;
    return true;
}

// A calculation may wait on a link that is down: the user learns that nothing came, rather
// than waiting at a ticket for an answer that may never come. The calculation is given up, so
// the order stays unplaced as the notice says: an answer after a reconnect would otherwise
// place an order the user may have entered again.
void TOrderActionControl::calcAnswerDue() {
    const qint64 now = rt::Clock::tickCount();
    qint64 next = -1;
    QStringList unanswered, orders;
    // The index moves on only for entries that stay, since removing one shifts the rest down. With
    // requests at 0 and 400 ms, the timer's first run gives up the first, keeps the second and
    // starts again for the 400 ms that remain.
    for (int i = 0; i < m_pendingCalcIds.size();) {
        const qint64 due = m_pendingCalcTimes.at(i) + CalculateAnswerLimitMs;
        if (due > now) {
            if (next < 0 || due < next)
                next = due;
            ++i;
            continue;
        }
        unanswered << m_pendingCalcIds.at(i);
        orders << m_pendingCalcOrders.value(m_pendingCalcIds.at(i));
        forgetCalculation(i);
    }
    if (next >= 0)
        m_calcAnswerTimer->start(int(next - now));
    if (unanswered.isEmpty())
        return;
    zubLogMsg(
        QStringLiteral("Calculate request %1 unanswered; given up").arg(unanswered.join(u',')),
        zubLogWarning);
    // The user is told the order has not been placed: a request still waiting for the session
    // must not reach the server after a reconnect.
    withdrawCalculations([&](const QString& calcId) { return unanswered.contains(calcId); },
                         QString());
    m_waitingCalc = false;
    showMessage(QStringLiteral("The order server has not answered the calculation of the order. "
                               "The order has not been placed.\r\n") +
                    orders.join(QStringLiteral("\r\n\r\n")),
                rt::mtWarning, rt::mbOK);
}

void TOrderActionControl::withdrawCalculations(const std::function<bool(const QString&)>& which,
                                               const QString& newer) {
    orderITS* its = orderITS::GetInstance();
    // While the session is not verified the lines still wait and can be taken back. Once it is
    // verified nothing is withdrawn here.
    if (!its || its->Verified)
        return;
    const QStringList taken = its->withdrawPending([&](const QString& text) {
        if (!text.startsWith(QLatin1String("ORD|calculate|")))
            return false;
        // The first four characters are the prefix ORD|, which is cut off so that the rest reads
        // as an ordinary command. A queued line without a CalculateID is left in the queue.
        const std::unique_ptr<TzubOrder> queued = TzubOrder::CreateFromCommand(text.mid(4));
        const QString calcId = queued->ExtraAttr(QStringLiteral("CalculateID"));
        return !calcId.isEmpty() && which(calcId);
    });
    for (const QString& text : taken) {
        const QString calcId =
            TzubOrder::CreateFromCommand(text.mid(4))->ExtraAttr(QStringLiteral("CalculateID"));
        const qsizetype at = m_pendingCalcIds.indexOf(calcId);
        // calcAnswerDue has already removed its entries before it calls this, so the ID may be
        // gone. On the other path the entry is still there and is dropped together with the line.
        if (at >= 0)
            forgetCalculation(int(at));
        zubLogMsg(newer.isEmpty()
                      ? QStringLiteral("Calculate request %1 taken back unsent").arg(calcId)
                      : QStringLiteral("Calculate request %1 taken back unsent, replaced by %2")
                            .arg(calcId, newer),
                  zubLogInfo);
    }
}

QString TOrderActionControl::calcOrderLines(const TzubOrder& order) const {
    return QStringLiteral("Account : %1\r\nSymbol : %2\r\nQty : %3\r\nPrice : %4\r\nSide : %5")
        .arg(order.account, order.symbol, qtyText(order.qty), priceText(order.price),
             order.GetBuySellText());
}

void TOrderActionControl::HandleCalcResult(TzubOrder* answer) {
    // Answers carrying another session's ID are ignored, so two logins of one user do not place
    // each other's orders.
    if (!answer || answer->shortSessionId() != shortSessionId())
        return;
    QString suffix = services().Preference(QStringLiteral("CNYAcctSuffix"));
    if (suffix.isEmpty())
        suffix = QStringLiteral("_CNY");
    // Undoes the account change made before the request was sent. SendCommand adds the suffix
    // again if the new order needs it.
    if (answer->account.endsWith(suffix))
        answer->account.chop(suffix.size());
    const QString id = answer->ExtraAttr(QStringLiteral("CalculateID"));
    const int pending = id.isEmpty() ? -1 : m_pendingCalcIds.indexOf(id);
    // An unknown ID means that the request was given up, has been answered already or came from
    // elsewhere. No order is placed for it; the log keeps its image.
    if (pending < 0) {
        QString image;
        answer->TryImageMessage(image);
        zubLogMsg(QStringLiteral("Can not match the CalculateID in order image: ") + image,
                  zubLogInfo);
        return;
    }
    answer->extraAttrs.removeIf(
        [](const QString& a) { return a.startsWith(QLatin1String("CalculateID=")); });
    // Forgotten before the order is placed, so a second answer with the same ID finds nothing and
    // cannot place the order twice, even if it arrives while the confirmation box is open.
    forgetCalculation(pending);
    double value = 0;
    if (rt::TryStrToFloat(answer->commission(), value)) {
        m_lastCommission = value;
        // A charge of practically zero is shown as "N/A". When the field cannot be read, the
        // values from before are kept.
        m_lastCommissionText = std::fabs(value) < 1e-6 ? QStringLiteral("N/A") : answer->commission();
    }
    if (rt::TryStrToFloat(answer->transactionCost(), value)) {
        m_lastTransCost = value;
        m_lastTransCostText =
            std::fabs(value) < 1e-6 ? QStringLiteral("N/A") : answer->transactionCost();
    }
    answer->setShortSessionId(QString());
    if (OnAddAfterCalcResult) {
        if (!m_dispatchItem)
            m_dispatchItem = std::make_unique<TDispatchItem>();
        m_dispatchItem->text = answer->ExtraAttr(QStringLiteral("IdentifyID"));
        // The order is placed before the listeners are told, so value 1 or 0 reports whether it
        // left. The IdentifyID tells them which ticket the result belongs to.
        m_dispatchItem->value = PlaceCalculatedOrder(this, answer) ? 1 : 0;
        OnAddAfterCalcResult(m_dispatchItem.get());
    } else {
        PlaceCalculatedOrder(this, answer);
    }
    // Cleared only now, because the question asked inside PlaceCalculatedOrder shows this text.
    m_lastCommissionText.clear();
    m_waitingCalc = false;
}

bool TOrderActionControl::PlaceCalculatedOrder(void*, TzubOrder* order) {
    if (!order || !CheckQuantityAndPrice(order, true))
        return false;
    if (preferenceOn(QStringLiteral("DefaultOrdFixPrice"), false) && !(order->instruction & 0x400))
        order->instruction |= 0x4000000;
    // The request bits are set here under a narrower condition: the route through the sales
    // entitlement also needs the lowest bit of flags1. That is why stampAfterChecks is told below
    // to leave this rule out.
    if (m_settings.doOrdRequest ||
        (m_settings.salesEntitled && TKx2ApplicationProfile::GetInstance().ReceiveOrdReq &&
         mode() == 0 && (order->flags1 & 0x1))) {
        order->flags1 &= ~(0x800 | 0x1000);
        order->flags1 |= 0x400;
    }
    stampAfterChecks(*order, false);
    // The answer's remark, error and refusal code stay on the order for the question, but
    // do not travel with the add command.
    const QString remark = order->message;
    const int error = order->errorCode, refusal = order->rejectCode;
    order->message.clear();
    order->errorCode = 0;
    order->rejectCode = 0;
    stampReferences(*order);
    QString line;
    bool built = true;
    try {
        line = addCommand(*order);
    } catch (const EUnsafeRecordValue& e) {
        zubLogMsg(QStringLiteral("Order command ORDERREF %1 not sent: %2")
                      .arg(order->ExtraAttr(QStringLiteral("ORDERREF")), e.message()),
                  zubLogError);
        built = false;
    }
    order->message = remark;
    order->errorCode = error;
    order->rejectCode = refusal;
    // The line built above is what gets sent, so a change made to the order during the question
    // would not reach the server.
    if (!built || !ConfirmNewOrder(order, true))
        return false;
    keepLastOrder(*order);
    return SendCommand(line, 1);
}

QString TOrderActionControl::FormatChargeValue(const QString& text) {
    double value = 0;
    // An unreadable, missing or practically zero charge gives "N/A", and "12.5" gives 12.50.
    if (!rt::TryStrToFloat(text, value) || std::fabs(value) < 1e-7)
        return QStringLiteral("N/A");
    return amountText(value);
}

QString TOrderActionControl::GetChargeCaption(const QString& key, const QString& market) const {
    const int language = services().Language();
    // A resource lookup answers its key when the messages lack it: that counts as none.
    const auto resource = [&](const QString& id) {
        const QString text = services().ResourceString(id, language);
        return text == id ? QString() : text;
    };
    // The most specific caption wins: the charge table for this market, then the resource for key
    // and market, then the one for the key alone. An empty result tells GetChargesText to use its
    // English caption.
    QString text = TResourceMan::GetInstance().GetChargeString(key, market, language);
    if (text.isEmpty() && !market.isEmpty())
        text = resource(key + u'_' + market);
    if (text.isEmpty())
        text = resource(key);
    return text.trimmed();
}

QString TOrderActionControl::GetChargesText(const TzubOrder& order, const QString& currency) {
    const double rate = currency.isEmpty() ? 1 : currencyRate(currency);
    struct Charges {
        QString commission, transCost, stamp, levy, ccass, tradingFee, tax, other, icLevy;
    } c;
    double commission = m_lastCommission, transCost = m_lastTransCost;
    // Charges add to what a buyer pays and reduce what a seller gets. On a value of 10000 with
    // charges of 30, a buy comes to 10030 and a sell to 9970. For another side the consideration
    // stays 0 and is shown as "N/A".
    const double sideSign = order.side == 0 ? 1 : order.side == 1 ? -1 : 0;
    const double value =
        ContractSize::Amount(order.price, order.qty,
                             ContractSize::OfItem(services().SymbolOfStatic(order.symbol).item))
            .value_or(0);
    double consideration = 0;
    const bool multi = TAccountModel::IsMultiCurrencyMode();
    // Here the charges are shown in the symbol's currency. A figure already in that currency is
    // used first; otherwise the other one is divided by the rate, so 78 at a rate of 7.8 becomes
    // 10. The value needs no conversion in this branch.
    if (!multi && m_settings.showComNFeeBySymbolCur) {
        double v = 0;
        commission = rt::TryStrToFloat(order.calcFigure(0), v)            ? v
                     : rt::TryStrToFloat(order.commission(), v) && rate != 0 ? v / rate
                                                                           : 0;
        transCost = rt::TryStrToFloat(order.calcFigure(8), v)                 ? v
                    : rt::TryStrToFloat(order.transactionCost(), v) && rate != 0 ? v / rate
                                                                               : 0;
        // Written back so that the stored totals agree with the ones just shown.
        m_lastCommission = commission;
        m_lastTransCost = transCost;
        if (sideSign != 0)
            consideration = value + sideSign * (commission + transCost);
        c = {QString::number(commission, 'f', 7),
             QString::number(transCost, 'f', 7),
             order.calcFigure(1),
             order.calcFigure(2),
             order.calcFigure(3),
             order.calcFigure(4),
             order.calcFigure(5),
             order.calcFigure(6),
             order.calcFigure(7)};
    } else {
        // The charges are not converted in this branch, so outside multi-currency mode the value
        // is multiplied by the rate, to be added to them in one currency.
        const double considerationBase = multi ? value : value * rate;
        if (sideSign != 0)
            consideration = considerationBase + sideSign * (commission + transCost);
        c = {QString::number(commission, 'f', 7),
             QString::number(transCost, 'f', 7),
             order.stampDuty(),
             order.levy(),
             order.ccassFee(),
             order.tradingFee(),
             order.tax(),
             order.otherCharges(),
             order.icLevy()};
    }
    QString market = order.exchange;
    if (market.isEmpty())
        if (const TRecordServices::SymbolItem s = services().SymbolOfStatic(order.symbol); s.item)
            market = s.item->getValue(20);
    QString items = TUserConfigMgr::GetInstance()
                        .GetStrValue(QStringLiteral("CommFeePopUpMarket_") + market.toUpper(),
                                     QStringLiteral("ShowFee"))
                        .toUpper();
    // Without a configured list for the market, three lines are shown: commission, transaction
    // cost and consideration.
    if (items.trimmed().isEmpty())
        items = QStringLiteral("CHARGECOMM,TRANSCOST,CONSIDER");
    static const QList<QPair<QString, QString>> captions = {
        {"CHARGECOMM", "Total Commission"},
        {"TRANSCOST", "Transaction Cost"},
        {"MKTCHARGE", "Market Charge"},
        {"CONSIDER", "Consideration"},
        {"STAMPDUTY", "Stamp Duty"},
        {"LEVY", "Levy"},
        {"CCASS", "CCASS"},
        {"TRADINGFEE", "Trading Fee"},
        {"TAX", "Tax"},
        {"CHARGE6", "Other Charges"},
        {"INLEVY", "Investor Compensation Levy"}};
    const QHash<QString, QString> values = {{"CHARGECOMM", c.commission},
                                            {"TRANSCOST", c.transCost},
                                            {"MKTCHARGE", c.transCost},
                                            {"CONSIDER", QString::number(consideration, 'f', 7)},
                                            {"STAMPDUTY", c.stamp},
                                            {"LEVY", c.levy},
                                            {"CCASS", c.ccass},
                                            {"TRADINGFEE", c.tradingFee},
                                            {"TAX", c.tax},
                                            {"CHARGE6", c.other},
                                            {"INLEVY", c.icLevy}};
    QString out;
    // The lines follow the order of the configured list, and a key without an entry in the table
    // above is passed over.
    for (const QString& raw : items.split(u',')) {
        const QString key = raw.trimmed().toUpper();
        QString caption;
        for (const auto& entry : captions)
            if (entry.first == key)
                caption = entry.second;
        if (caption.isEmpty())
            continue;
        const QString localised = GetChargeCaption(key, market);
        out += QStringLiteral("\r\n") + (localised.isEmpty() ? caption : localised) +
               QStringLiteral(": ") + FormatChargeValue(values.value(key));
    }
    return out;
}

// --- crosses, quote and depth ---

bool TOrderActionControl::PlaceCrossOrders(void*, TzubOrder* buy, TzubOrder* sell) {
    if (!buy || !sell)
        return false;
    buy->user = sell->user = userId();
    playOrderSound();
    // Both sides are checked before the user is asked, so a cross that cannot go as a pair does
    // not reach the question.
    if (!CheckEntitlement(buy, true) || !CheckEntitlement(sell, true) ||
        !CheckLotSizePriceRule(buy, true) || !CheckLotSizePriceRule(sell, true))
        return false;
    QString currencyLine;
    if (TAccountModel::IsMultiCurrencyMode()) {
        QString currency = buy->currency;
        if (currency.isEmpty())
            if (const TRecordServices::SymbolItem s = services().SymbolOfStatic(buy->symbol);
                s.item)
                currency = s.item->getValue(23);
        currencyLine = QStringLiteral("\r\nCurrency : ") + currency;
    }
    const QString text =
        QStringLiteral(
            "Place these cross orders?\r\nBuy Account : %1\r\nSell Account : %2\r\n"
            "Symbol : %3\r\nQty : %4\r\nPrice : %5\r\nAmount : %6")
            .arg(buy->account, sell->account, buy->symbol, qtyText(buy->qty), priceText(buy->price),
                 amountText(ContractSize::Amount(
                     buy->price, buy->qty,
                     ContractSize::OfItem(services().SymbolOfStatic(buy->symbol).item)))) +
        currencyLine + GetInvestorIdText(*buy) + GetDualCounterText(*sell);
    // The kind -1 gives the box its CROSS caption.
    const int answer = confirm(text, rt::mtConfirmation, rt::mbYesNo, -1);
    if (answer != rt::mrOk && answer != rt::mrYes)
        return false;
    keepLastOrder(*sell);
    for (TzubOrder* o : {buy, sell}) {
        if (TKx2ApplicationProfile::GetInstance().GetIsMasterLogin() && o->account != userId())
            o->extraAttrs << QStringLiteral("Master=") + userId();
        if (!m_settings.desk.isEmpty())
            o->setDesk(m_settings.desk);
    }
    // Both lines are built before either goes, so a leg that cannot travel sends neither.
    stampReferences(*buy);
    // The second call of stampReferences overwrites LastOrderRef, and the log line below needs
    // both references.
    const QString buyRef = LastOrderRef;
    stampReferences(*sell);
    QString buyLine, sellLine;
    try {
        buyLine = addCommand(*buy);
        sellLine = addCommand(*sell);
    } catch (const EUnsafeRecordValue& error) {
        zubLogMsg(QStringLiteral("Cross orders ORDERREF %1 and %2 not sent: %3")
                      .arg(buyRef, LastOrderRef, error.message()),
                  zubLogError);
        return false;
    }
    // The buy goes first, and the sell follows only if the buy was accepted by the sender.
    if (!SendCommand(buyLine, 1))
        return false;
    return SendCommand(sellLine, 1);
}

bool TOrderActionControl::RequestQuote(void*, TzubOrder* order) {
    if (!order || order->symbol.isEmpty() || order->exchange.isEmpty())
        return false;
    try {
        // The verb has three words, the middle one being the exchange, so the request needs a
        // symbol and an exchange and is refused without either.
        QString line = QStringLiteral("direct|%1|quoterequest|").arg(order->exchange);
        DDSAddString(line, 0, order->symbol);
        DDSAddString(line, 13, userId());
        DDSAddString(line, 33, timeText());
        DDSAddDouble(line, 4, order->qty);
        DDSAddInteger(line, 11, order->side);
        DDSAddString(line, 400, orderSourceCode());
        if (!m_settings.directOrderExch.isEmpty())
            DDSAddString(line, 20, m_settings.directOrderExch);
        if (!m_settings.desk.isEmpty())
            DDSAddString(line, 488, m_settings.desk);
        // Tag 20 names the exchange for direct orders here, and SendCommand would remove it when
        // sendExch is off. The switch is on for this one call and off again before the function
        // returns.
        m_keepExchangeTag = true;
        const bool sent = SendCommand(line, 1);
        m_keepExchangeTag = false;
        return sent;
    } catch (const EUnsafeRecordValue& error) {
        zubLogMsg(
            QStringLiteral("Quote request for %1 not sent: %2").arg(order->symbol, error.message()),
            zubLogError);
        return false;
    }
}

bool TOrderActionControl::RequestOrderDepth(void*, TzubOrder* order) {
    if (!order || order->symbol.isEmpty() || order->exchange.isEmpty())
        return false;
    try {
        // Built like the quote request, but without a quantity or a side, as the depth belongs to
        // the symbol and not to an order.
        QString line = QStringLiteral("direct|%1|orderdepth|").arg(order->exchange);
        DDSAddString(line, 0, order->symbol);
        DDSAddString(line, 13, userId());
        DDSAddString(line, 33, timeText());
        DDSAddString(line, 400, orderSourceCode());
        if (!m_settings.directOrderExch.isEmpty())
            DDSAddString(line, 20, m_settings.directOrderExch);
        if (!m_settings.desk.isEmpty())
            DDSAddString(line, 488, m_settings.desk);
        m_keepExchangeTag = true;
        const bool sent = SendCommand(line, 1);
        m_keepExchangeTag = false;
        return sent;
    } catch (const EUnsafeRecordValue& error) {
        zubLogMsg(
            QStringLiteral("Depth request for %1 not sent: %2").arg(order->symbol, error.message()),
            zubLogError);
        return false;
    }
}

bool TOrderActionControl::RequestQuoteForSymbol(void* sender, const QString& symbol) {
    TzubOrder scratch;
    scratch.symbol = symbol;
    scratch.qty = 0;
    if (const TRecordServices::SymbolItem s = services().SymbolOfStatic(symbol); s.item)
        scratch.exchange = s.item->getValue(20);
    scratch.user = userId();
    // No side is known for a plain symbol, so -1 is sent. If the symbol's data is missing, the
    // exchange stays empty and RequestQuote answers false.
    scratch.side = -1;
    return RequestQuote(sender, &scratch);
}

// --- close-position price ---

void TOrderActionControl::SetClosePositionPrice(TzubOrder* order, int m) {
    if (!order || m < -5 || m > 5)
        return;
    const TRecordServices::SymbolItem live = services().symbolOf(order->symbol);
    // Without a live quote the order keeps the price it has.
    if (!live.item || live.state != 1)
        return;
    const TAttrObject* item = live.item;
    const int side = order->side;
    if (m == 0) {
        order->price = attrNumber(item, 3);
        return;
    }
    if (side != 0 && side != 1)
        return;
    const bool buy = side == 0;
    if (m == 1 || m == -1) {
        // Field 2 is the ask and field 1 the bid. Level 1 takes the opposite side of the book, so
        // a buy gets the ask and a sell the bid; level -1 takes the order's own side, so a buy
        // gets the bid.
        order->price = attrNumber(item, (m == 1) == buy ? 2 : 1);
        return;
    }
    const QString exchange = item->getValue(20).toUpper();
    // Levels 2 to 5 map onto four queue fields. A buy at level 2 reads 2 + 89 = 91 and one at
    // level 5 reads 94. For a market in the field list a sell at level 2 reads 2 + 79 = 81, and at
    // level -2 it is the buy that reads 81.
    const int n = std::abs(m);
    const auto queueLevel = [&](int id) {
        double out = 0;
        // A queue field that cannot be read sets the price to 0, whereas the branch for price
        // steps leaves the price as it was.
        if (!rt::TryStrToFloat(item->getValue(id), out)) {
            zubLogMsg(QStringLiteral("Cannot get Close Price, Reset to 0"), zubLogInfo);
            out = 0;
        }
        order->price = out;
    };
    // The field list takes precedence: a market named in both lists is priced from the queue.
    const bool byField = m_settings.mktListForPriceByField.contains(exchange);
    if (!byField && m_settings.mktListForPriceBySpread.contains(exchange)) {
        const int base = (m > 0) == buy ? 2 : 1;
        // Level 1 is the best price itself, so level 3 is two steps away from it. A buy at 3 takes
        // the ask plus two steps, a sell at 3 the bid minus two. A buy at -3 takes the bid minus
        // two and a sell at -3 the ask plus two.
        const int ticks = m > 0 ? (buy ? m - 1 : 1 - m) : (buy ? 1 - n : n - 1);
        double out = 0;
        // A table still loading moves nothing: the price stays as it was.
        if (services().GetNextPrice(item->getValue(73), ticks, attrNumber(item, base), out))
            order->price = out;
        return;
    }
    // Queue levels: 91 to 94 one side of the book, 81 to 84 the other. Only the field list's
    // markets choose the side by the order's; every other market reads 91 to 94.
    if (m > 0)
        queueLevel(byField && !buy ? m + 79 : m + 89);
    else
        queueLevel(byField && buy ? n + 79 : n + 89);
}

// --- single-order commands of the order automation ---

namespace {

// The head every command of an order shares: its number and the user who acts.
QString head(const char* word, const TzubOrder& order, const QString& user) {
    QString m = QString::fromLatin1(word) + u'|';
    DDSAddString(m, 6, order.zubOrderNo);
    DDSAddString(m, 13, user);
    return m;
}

}  // namespace

// --- split quantities ---

QList<qint64> ComputeSplit(const QList<int>& percentages, qint64 totalQty, qint64 lotSize) {
    // Shares a quantity over five rows by percentage, rounding each share up to whole lots. For
    // 33, 33 and 34 percent of 1000 in lots of 100, the first two rows become 400 each and the
    // third gets the 200 that are left. The rows add up to the total.
    QList<qint64> rows(5, 0);
    qint64 sum = 0;
    for (int k = 0; k < 5; ++k)
        sum += percentages.value(k);
    // Without percentages, a lot size or a quantity there is nothing to share out, so the first
    // row takes the total as it is.
    if (sum == 0 || lotSize <= 0 || totalQty <= 0) {
        rows[0] = totalQty;
        return rows;
    }
    qint64 running = 0;
    for (int k = 0; k < 5 && running < totalQty; ++k) {
        const qint64 pct = percentages.value(k);
        if (pct <= 0)
            continue;
        const qint64 share = pct * totalQty;  // 64-bit: no overflow for large orders
        qint64 lots = share / (100 * lotSize);
        if (share % (100 * lotSize))
            ++lots;
        // A row never takes more than what the order still leaves.
        rows[k] = std::min(lots * lotSize, totalQty - running);
        running += rows[k];
    }
    // When the percentages leave something over, it goes to the last row: 20 and 20 percent of
    // 1000 in lots of 100 give 200 and 200, and row five gets 600. If the first four rows are
    // empty, the whole total moves to the first row, even if the fifth had a share.
    if (running < totalQty) {
        if (rows[0] + rows[1] + rows[2] + rows[3] == 0)
            rows = {totalQty, 0, 0, 0, 0};
        else
            rows[4] += totalQty - running;
    }
    return rows;
}

// --- calculate results ---

void TOrderActionControl::BindCalcResultHandler(TzubOrder*) {
    // The lambda owns the answer for the length of the call and HandleCalcResult gets a plain
    // pointer, so nothing called from there may keep it. keepLastOrder makes its own copy for this
    // reason.
    if (orderITS* its = orderITS::GetInstance())
        its->OnCalcOrder = [this](std::unique_ptr<TzubOrder> answer) {
            HandleCalcResult(answer.get());
        };
}

void TOrderActionControl::SubscribeCalcResult(int) {
    const QString user = userId().trimmed();
    TKx2ConnectionManager* connections = TKx2ConnectionManager::GetInstance();
    TServerInstance* server =
        connections ? connections->GetServerInstanceByID(user, false) : nullptr;
    const QString instance = server ? server->instanceId : QString();
    TsubMgr* manager =
        TMsgSenderControl::GetInstance()->GetSubMgr(instance + QStringLiteral("_ORDDDS"));
    // Earlier subscriptions are taken off before a new one is made, so calling this again, for
    // instance after another login, does not handle an answer twice. Without a manager or a user
    // the service ends up without a subscription.
    for (void* item : m_calcItems)
        static_cast<TsubItem*>(item)->DeleteOnData(this,
                                                   &TOrderActionControl::OnCalculateResultItem);
    m_calcItems.clear();
    if (!manager || user.isEmpty())
        return;
    TsubItem* item = manager->symbolOf(QStringLiteral("CALCD_") + user);
    item->AddOnData(this, &TOrderActionControl::OnCalculateResultItem,
                    QStringLiteral("TOrderActionControl"));
    m_calcItems << item;
}

void TOrderActionControl::OnCalculateResultItem(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // Data that arrives while no calculation is awaited is ignored, for example the item's last
    // content when the subscription is made.
    if (!m_waitingCalc || !item)
        return;
    // State -1 ends the waiting, and only state 1 carries an answer. Other states are passed over,
    // and the service keeps waiting.
    if (item->state == -1) {
        m_waitingCalc = false;
        return;
    }
    if (item->state != 1)
        return;
    const std::unique_ptr<TzubOrder> answer =
        TzubOrder::CreateFromCommand(item->getAttrValueList());
    HandleCalcResult(answer.get());
    // The totals belong to this one answer. They are reset after the order was handled, so the
    // next question does not show them.
    m_lastTransCostText.clear();
    m_lastCommission = m_lastTransCost = 0;
}

// --- the program's binding ---

void BindOrderActionService(TKx2ModelSet& set) {
    TKx2ModelSet* modelSet = &set;
    // The service is created when the model set runs this function. The pointer to the model set
    // is captured, so the set has to live at least until then.
    set.Bind(TKx2ModelSet::OrderActionService, [modelSet] {
        auto* service = new TOrderActionControl();  // lives until the program ends
        service->OrderList = modelSet->OrderListObject
                                 ? static_cast<TZUBOrderBaseList*>(modelSet->OrderListObject)
                                 : TZUBOrderBaseList::GetInstance();
        service->SoundAlert = TSoundAlert::GetInstance();
        service->OnSend = SendThroughMessageSender;
        // The mode's bands: the desk's table read on first use, the clients' empty one.
        service->IsTradeWarning = [](double qty, double price) {
            // The two arguments change places: the service passes the quantity first, the table
            // takes the price first.
            return TTradeWarnTable::GetInstance().IsWarning(price, qty);
        };
        service->OnGetOrderActions = [service](void* sender, TzubOrder* order) {
            return service->GetOrderActions(sender, order);
        };
        // Copies go to the ticket that takes them; reversed and replacing orders to the
        // listener of the reverse-or-replace channel.
        service->OnCopyOrder = [](void*, TzubOrder* order) {
            return TKx2EventMgr::GetInstance()->DispatchCopyOrder(nullptr, order);
        };
        service->OnReverseFilled = service->OnReplaceRemaining = [](void*, TzubOrder* order) {
            return TKx2EventMgr::GetInstance()->DispatchReverseOReplaceOrd(nullptr, order);
        };
        // The answers reach the service in one of two ways. In DBMode it subscribes to the user's
        // result item once, here; otherwise the handler is bound again each time a calculation has
        // been sent.
        if (service->settings().calculate) {
            service->OnAddAfterCalcResult = [](TDispatchItem* item) {
                TKx2EventMgr::GetInstance()->DispatchAddOrderAfterCalcResult(item);
            };
            if (modelSet->GetMode() == TKx2ModelSet::DBMode)
                service->SubscribeCalcResult();
            else
                service->OnCalculateSent = [service](TzubOrder* order) {
                    service->BindCalcResultHandler(order);
                };
        }
        // The desk's credit resets go to the risk-management link when the login made one.
        service->OnSendRiskMan = [](const QByteArray& line) {
            // The link is looked up for each line and not kept, since it may come or go while the
            // program runs. Without a connected client the answer is false and nothing is sent.
            TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
            TSocketInstance* link = manager ? manager->RISKMAN : nullptr;
            zubServiceClient* client = link ? link->client() : nullptr;
            if (!client || !client->GetIsConnected())
                return false;
            client->SendMessage(line);
            return true;
        };
        TOrderActionControl::SetInstance(service);
        const auto has = [modelSet](const char* code) {
            // An unbound entitlement function counts as no, so the order model below is not made
            // then.
            return modelSet->HasEntitlement && modelSet->HasEntitlement(QLatin1String(code));
        };
        if (has("CombineOrder") || has("AllocateOrder")) {
            auto* fms = new TFmsOrderModel(service->OrderList);  // lives until the program ends
            fms->OnSend = SendThroughMessageSender;
            fms->OnCancelOrder = [service, fms](TzubOrder* order) {
                return service->CancelOrder(fms, order);
            };
            fms->OnCanCancel = [service, fms](TzubOrder* order) {
                // Action code 7 is the one asked for here, so the model offers a cancel exactly
                // when the service lists that action for the order.
                return service->GetOrderActions(fms, order).contains(7);
            };
            fms->OnExecuteAction = [service, fms](TzubOrder* order, int action) {
                service->ExecuteOrderAction(fms, order, action);
            };
            fms->OnSendAddTrade = [service, fms](TexchOrder* exchOrder) {
                return service->SendAddTrade(fms, exchOrder);
            };
            TFmsOrderModel::SetInstance(fms);
        }
    });
}

// The last parameter is not used; it is there to fit the signature of OnSend. Lines from outside
// mode 0 arrive as kind 3, those of mode 0 as kind 1.
bool SendThroughMessageSender(const QByteArray& data, const QString& key, int kind, int) {
    return TMsgSenderControl::GetInstance()->HandleSendMessage(
        data, key, kind == TMsgSenderControl::ITS, kind);
}

// --- actions by code ---

void TOrderActionControl::ApproveOrder(TzubOrder* order) {
    if (!order)
        return;
    // This bit marks an approval beyond the account's limit. Only Cancel stops it; OK goes on to
    // the normal approval, with its own question where one is bound.
    if (order->flags3 & 0x2) {
        const int answer =
            showMessage(QStringLiteral("The account %1 approve limit is not enough. Do you force "
                                       "to approve order?")
                            .arg(order->account),
                        rt::mtWarning, rt::mbOKCancel);
        if (answer == rt::mrCancel)
            return;
    }
    // True means that the approval was dealt with by its approval ID, and no activate command is
    // sent. A bound handler takes the place of the service's own method.
    if (OnApproveByApprovalId ? OnApproveByApprovalId(order) : ApproveByApprovalId(order))
        return;
    QString remark;
    if (m_settings.approvalRemarks && OnApprovalRemark) {
        QString entered;
        if (!OnApprovalRemark(entered))
            return;
        // An earlier reason is kept and the new text follows after a semicolon. If the user leaves
        // the remark box without an answer, the approval is given up.
        remark = order->appReason().isEmpty() ? entered : order->appReason() + u';' + entered;
    }
    try {
        QString m = head("activate", *order, userId());
        DDSAddString(m, 188, ZUBHttpEncode(remark));
        DDSAddString(m, 33, timeText());
        if (order->status == 8)
            DDSAddInteger(m, 5, 8);
        DDSAddString(m, 400, orderSourceCode());
        if (!m_settings.desk.isEmpty())
            DDSAddString(m, 488, m_settings.desk);
        // Asked after the line has been built, so a remark that cannot travel raises its exception
        // before the user is questioned. With no handler bound the approval goes out at once.
        if (OnConfirmApprove) {
            QString question =
                QStringLiteral(
                    "Approve this Order ?\r\nOrder : %1\r\nSymbol : %2\r\nQty : %3\r\n"
                    "Price : %4\r\nSide : %5")
                    .arg(order->zubOrderNo, order->symbol, qtyText(order->qty),
                         priceText(order->price), order->GetBuySellText());
            if (TAccountModel::IsMultiCurrencyMode()) {
                QString currency = order->currency;
                if (currency.isEmpty())
                    if (const TAttrObject* item = services().SymbolOfStatic(order->symbol).item)
                        currency = item->getValue(23);
                question += QStringLiteral("\r\nCurrency : ") + currency;
            }
            question += GetInvestorIdText(*order);
            const int answer =
                OnConfirmApprove(question, rt::mtConfirmation, rt::mbYesNo, order->side + 1, false);
            if (answer != rt::mrOk && answer != rt::mrYes)
                return;
        }
        SendCommand(m, 1);
    } catch (const EUnsafeRecordValue& error) {
        zubLogMsg(
            QStringLiteral("Approval of %1 not sent: %2").arg(order->zubOrderNo, error.message()),
            zubLogError);
    }
}

void TOrderActionControl::UpdateRequest(TzubOrder* order, int answer) {
    if (!order || answer < 27 || answer > 29)
        return;
    // The answer is prepared on a copy, so the listed order does not change here.
    TzubOrder copy;
    copy.assign(*order);
    copy.setSysRefName(QString());
    copy.setSysRefValue(QString());
    const QString kind = copy.requestCommand().trimmed().toLower();
    quint32 flags = quint32(copy.flags1);
    // For a request to change or cancel, this bit is taken off before the answer goes out.
    // Requests with another command keep it.
    if ((kind == QLatin1String("change") || kind == QLatin1String("cancel")) && (flags & 0x40000u))
        flags &= ~0x40000u;
    // Answer 27 sets 0x800 and clears 0x1000, and answer 28 does the reverse and adds a message,
    // so the two bits are not set together by either. Answer 29 leaves both as they were.
    if (answer == 27) {
        flags = (flags & ~0x1000u) | 0x800u;
    } else if (answer == 28) {
        flags = (flags & ~0x800u) | 0x1000u;
        copy.message = QStringLiteral("Request was rejected");
    }
    copy.flags1 = int(flags);
    SendRequestUpdate(copy);
}

bool TOrderActionControl::SendRequestUpdate(TzubOrder& copy) {
    // The former user is saved as the last user before the field is overwritten with the one who
    // acts now. The other order would lose the name.
    copy.setLastUser(copy.user);
    copy.user = userId();
    QString image;
    // The image is refused when a field holds a character that would break the line. The request
    // then stays unanswered and the log names it.
    if (!copy.TryImageMessage(image)) {
        zubLogMsg(QStringLiteral("Answer of request %1 not sent: a field holds \"|\" or a line end")
                      .arg(copy.zubOrderNo),
                  zubLogError);
        return false;
    }
    return SendCommand(QStringLiteral("REQupdate|") + image, 1);
}
