/*
 * Drives one order-server connection: it sends the session check, orders, subscriptions and named
 * queries as "|"-separated lines and turns incoming lines into events for the models. Lines asked
 * for before the session reply wait in m_pending until verifySuccess, and order and exchange
 * subscriptions made before the data start wait in sorted key lists. Incoming lines run from
 * processITSMessage through processCommand to the item, record or query handlers. Queries are
 * serialised by key, and each keeps the receivers that were assigned when it was asked. Losing the
 * link resets the state flags and ends the queries already sent.
 */
#include "orderITS.h"

#include "AttrObject.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "Kx2Utils.h"
#include "MsgSenderControl.h"
#include "NameDecoding.h"
#include "OrderConfirmations.h"
#include "RecordCodec.h"
#include "RecordServices.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "zubContainers.h"
#include "zubLineBuilder.h"
#include "zubLog.h"
#include "zubLogWants.h"
#include "zubLogMask.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubServiceClient.h"
#include "zubTrade.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// Points to the instance without owning it. SetInstance replaces it, and the destructor clears it
// only when it still points at the object being destroyed.
orderITS* g_its = nullptr;

const char kOrdBlocked[] =
    "Connection failure, place/amend/cancel of orders are blocked.  Print order book, log out "
    "Valdrin and wait until system service's advise";

// Read from the profile at each call, never cached. Mode 1 starts the data on the session reply,
// while mode 2 waits for the member list; several handlers below branch on the same two values.
int mode() {
    return TKx2ApplicationProfile::GetInstance().Mode;
}

// Empty when no session model exists, so a line built early carries an empty field where the login
// id belongs.
QString loginId() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

QString sessionId() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetSessionID() : QString();
}

// The first field and what follows its "|".
bool splitWord(const QString& text, QString& word, QString& rest) {
    // "error|39|1001" gives the word "error" and the rest "39|1001". Text without a bar returns
    // false and leaves both outputs as they were, so a caller must test the result before using
    // them.
    const int bar = text.indexOf(u'|');
    if (bar < 0)
        return false;
    word = text.left(bar);
    rest = text.mid(bar + 1);
    return true;
}

// The value of an attribute id among a request's pairs, empty when absent.
QString valueOf(const QList<std::pair<QString, QString>>& pairs, const char* id) {
    // The first pair with the id wins, and an absent id looks the same as one sent with an empty
    // value. query relies on that: a query without a "200" pair simply has an empty list name.
    for (const auto& [key, value] : pairs)
        if (key == QLatin1String(id))
            return value;
    return QString();
}

// Fifteen significant digits keep the binary tail of a double out of the text: 0.1 gives "0.1" and
// 1234567.5 gives "1234567.5". Trailing zeros are dropped, and from 1e15 on the format changes to
// an exponent ("1e+15").
QString amountText(double value) {
    return QString::number(value, 'g', 15);
}

}  // namespace

orderITS::orderITS(const QString& logName, const QString& summaryName)
    : logName(logName),
      summaryName(summaryName),
      m_items(std::make_unique<TElHashList>()),
      m_lists(std::make_unique<TElHashList>()) {
    // The switches are read while the object is being built. The two in initConfig can be read
    // again later by calling it, but the SupportADDS value below is taken in the constructor, so a
    // ClientAppValue assigned afterwards does not change it by itself.
    initConfig();
    // Requests on this socket carry the order password: the log never shows it.
    zubAddMaskedAttr(510);
    // The order connection's session id rides in the images this connection receives.
    zubAddMaskedAttr(191);
    SupportADDS = IsSwitchOn(setting("SupportADDS"));
    // Shared with the account model, so both decode a name alike.
    SupportMultiLang = TNameDecoding::Get().SupportMultiLang;
    CodePage = TNameDecoding::Get().CodePage;
    // No client has been attached to this object yet. These three queries therefore depend on
    // Verified being false, which puts their lines into m_pending for verifySuccess to send once
    // the session is accepted.
    QueryPgReflist();
    // Both list queries use one query name. queryKey tells them apart as
    // "getzubattributeslist|CLEARBRK" and "getzubattributeslist|ORDROUTING", so neither waits for
    // the other.
    QueryZubAttributesList("CLEARBRK", "ORD", "BROKERADMINMKTP");
    QueryZubAttributesList("ORDROUTING", "ORD", "BROKERADMINMKTP");
}

// The test matters when a new instance has been set before the old one is destroyed: the pointer
// to the new one must survive.
orderITS::~orderITS() {
    if (g_its == this)
        g_its = nullptr;
    // The entries were made with new in SubscribeSymbol and SubscribeList and are deleted here, so
    // the pointers those methods handed out are valid only as long as this object lives.
    for (int i = 0; i < m_items->Count(); ++i)
        delete static_cast<TsubItem*>(m_items->GetByIndex(i));
    for (int i = 0; i < m_lists->Count(); ++i)
        delete static_cast<TsubListData*>(m_lists->GetByIndex(i));
}

orderITS* orderITS::GetInstance() {
    return g_its;
}

void orderITS::SetInstance(orderITS* instance) {
    g_its = instance;
}

// A ClientAppValue function, once set, answers in place of the profile. Its empty answer is final
// and is not looked up again in the "CLIENT APP" section.
QString orderITS::setting(const QString& key) const {
    if (ClientAppValue)
        return ClientAppValue(key);
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"), key);
}

bool orderITS::summaryItemsWanted() const {
    // The summary list of the profile: the status bar's summaries count as well, or their
    // panels would never get a state.
    return !setting("SummaryIDList").trimmed().isEmpty() ||
           !setting("StatusbarSummaryIDList").trimmed().isEmpty();
}

void orderITS::initConfig() {
    ISErrSubOrder = IsSwitchOn(setting("ISErrSubOrder"));
    SubscribeCMPTrade = IsSwitchOn(setting("SubscribeCMPTrade"));
}

void orderITS::fireStatus() {
    if (OnStatus)
        OnStatus(this);
}

// --- session layer ---

void orderITS::attachClient(zubServiceClient* client, bool aeMode) {
    // The callbacks capture this object, so the client must stop calling them before it is
    // destroyed. With aeMode the connect event goes straight to ITSConnected, which reports the
    // status on a loss only; otherwise connected reports it on the way up as well.
    setServiceClient(client);
    client->OnMessage = [this](QObject* sender, const QByteArray& line) {
        processITSMessage(sender, line);
    };
    client->OnConnect = [this, aeMode](QObject* sender, bool up) {
        if (aeMode)
            ITSConnected(sender, up);
        else
            connected(sender, up);
    };
}

void orderITS::connected(QObject* client, bool up) {
    ITSConnected(client, up);
    fireStatus();
}

// An open socket is not yet a usable session. Going up only sets Connected and sends the verify
// line; Verified follows with the session reply, and DataReady follows with the data start of the
// mode in use.
void orderITS::ITSConnected(QObject*, bool up) {
    if (up) {
        Connected = true;
        initITS();
        if (mode() == 2)
            InitAEITS();
        return;
    }
    // The flags fall before linkLost runs. That method ends lost queries, which starts the next
    // waiting ones, and with Verified already false their lines go to m_pending instead of to the
    // link that has just gone.
    Connected = false;
    DataReady = false;
    Verified = false;
    TMsgSenderControl::DropUnsentOrderCommands(m_client, false);
    TOrderConfirmations::GetInstance().linkLost(m_client);
    linkLost();
    fireStatus();
}

// The items and lists opened keep their data and are not opened again: the server keeps them
// for the session, which the next verify line names again. What the models ask for anew on
// the next link (the order lists of the data start, the exchanges, whose list starts empty
// again) goes out once on it. A query that was on its way gets no rows: the next of its name
// takes its place.
void orderITS::linkLost() {
    // subscribeExchange refuses an exchange found in this list. Without the clearing, a model
    // asking again on the next link would only get the log entry and no subscription would go out.
    m_subscribedExchanges.clear();
    // Only what still waits to be sent counts as asked on the next link.
    m_askedOnLink.clear();
    // Lines have the form "DDS|open|ACCT_A1|ACCT_A1|mode|both", which gives the entry
    // "open|ACCT_A1" in the same shape that sendDDS uses. A repeated request for a line still in
    // the queue is thus not queued twice.
    for (const QString& text : std::as_const(m_pending)) {
        const QStringList fields = text.split(u'|');
        if (fields.size() > 2 &&
            (fields.at(1) == QLatin1String("open") || fields.at(1) == QLatin1String("list")))
            m_askedOnLink.insert(fields.at(1) + u'|' + fields.at(2));
    }
    // The keys are collected first because queryFinished removes entries from m_outstanding and
    // may insert the next query under the same key, which would break the running iterator.
    // Queries not marked as sent still have their line in m_pending and stay outstanding.
    QStringList lost;
    for (auto it = m_outstanding.cbegin(); it != m_outstanding.cend(); ++it) {
        if (it->sent)
            lost << it.key();
    }
    for (const QString& key : lost) {
        // Field 3 is the query's name, since query builds its fields as "ITS", "customquery",
        // "457", name. Other log lines read it from the same place.
        zubLogMsg(QStringLiteral("Query %1 lost with the link")
                      .arg(m_outstanding.value(key).fields.value(3)),
                  zubLogWarning);
        queryFinished(key);
    }
}

// The verify line leaves at once, but the currency query is held until the session reply. If an
// unsent currency query from before is still outstanding, the new one waits behind it, as both
// have the same key.
void orderITS::initITS() {
    verifySession();
    CustomQueryCurrencyInfo();
}

// The line goes directly to the client. sendITSMessage would put it into m_pending, because
// Verified is still false, and the reply that sets Verified would then never be asked for.
void orderITS::verifySession() {
    QByteArray line;
    if (!zubBuildLine(QStringList{"ITS", "verify", "13", loginId(), "0", sessionId(), "40", "0"},
                      line))
        return;
    // The session id is a secret of the session: the log shows it masked.
    QString logged = zubMaskLine(rt::ansiToString(line));
    // The emptiness test is needed because replacing an empty text would insert the mask between
    // the characters of the whole line.
    if (!sessionId().isEmpty())
        logged.replace(sessionId(), zubMaskSecret(sessionId()));
    zubLogMsg(QStringLiteral(">") + logName + u'|' + logged, zubLogInfo);
    if (m_client)
        m_client->SendMessage(line);
    // In mode 1 the order list subscribes its updates together with the verify line. In mode 2
    // InitAEITSData does this after the member list.
    if (mode() == 1) {
        if (TZUBOrderList* list = TZUBOrderList::getInstance()) {
            TSocketInstance* its = TKx2ConnectionManager::GetInstance()->ITS;
            if (its)
                list->subscribeUpdate(its->instanceId);
        }
    }
}

void orderITS::verifySuccess() {
    // Set before the held lines are sent: with the flag still false, sendITSMessage would put each
    // of them back into the queue.
    Verified = true;
    // The records come after the session: from here they get their time before the new
    // orders still unseen are reported.
    TOrderConfirmations::GetInstance().linkBack(m_client);
    // The queue is taken out and emptied in one step, and its lines leave in the order they were
    // asked for.
    const QStringList pending = std::exchange(m_pending, {});
    for (const QString& text : pending)
        sendITSMessage(text);
    // The queries held back until now have just reached the server: their time starts here.
    const qint64 now = rt::Clock::tickCount();
    for (AskedQuery& asked : m_outstanding) {
        asked.askedAt = now;
        asked.sent = true;
    }
    // While Verified was false the timer stood still, so it has to be armed again here even when
    // no new query is asked.
    armQueryTimer();
}

void orderITS::sendITSMessage(const QString& text) {
    if (Verified) {
        zubLogMsg(QStringLiteral("Imm>") + logName + u'|' + zubMaskLine(text), zubLogInfo);
        if (m_client)
            m_client->SendMessage(rt::stringToAnsi(text));
        return;
    }
    zubLogMsg(QStringLiteral("Pending>") + logName + u'|' + zubMaskLine(text), zubLogInfo);
    m_pending << text;
}

// Takes back lines that have not been sent, in queue order, and returns them to the caller. The
// predicate sees the whole line, such as "DDS|open|ACCT_A1|...". A line already handed to the
// client is out of reach.
QStringList orderITS::withdrawPending(const std::function<bool(const QString&)>& which) {
    QStringList taken;
    m_pending.removeIf([&](const QString& text) {
        if (!which(text))
            return false;
        zubLogMsg(QStringLiteral("Withdrawn>") + logName + u'|' + zubMaskLine(text), zubLogInfo);
        taken << text;
        return true;
    });
    return taken;
}

// Takes a line already encoded, possibly in a code page other than the ANSI one, and passes the
// bytes on untouched when the session is verified. The decoded text serves the log and, before
// verification, the queue.
void orderITS::sendAnsistringITSMessage(const QByteArray& bytes) {
    const QString text = rt::ansiToString(bytes);
    if (Verified) {
        zubLogMsg(QStringLiteral("Imm>") + logName + u'|' + zubMaskLine(text), zubLogInfo);
        if (m_client)
            m_client->SendMessage(bytes);
        return;
    }
    zubLogMsg(QStringLiteral("Pending>") + logName + u'|' + zubMaskLine(text), zubLogInfo);
    m_pending << text;
}

// Nothing is sent when zubBuildLine refuses the fields, and the caller is not told.
void orderITS::sendFields(const QStringList& fields) {
    QByteArray line;
    if (zubBuildLine(fields, line))
        sendITSMessage(rt::ansiToString(line));
}

void orderITS::initITSData() {
    // Runs once per link: ITSConnected sets DataReady back to false when the link goes down.
    if (DataReady)
        return;
    // Must be set before the loops. The subscribe methods test the flag, and with it false they
    // would file the keys in the lists again instead of sending them. The lists are emptied as
    // they are read, so a later link sends what was asked for again in the meantime.
    DataReady = true;
    for (const QString& key : std::exchange(m_ordKeys, {}))
        subscribeOrderByUser(key);
    QueryAccount();
    for (const QString& key : std::exchange(m_ordaKeys, {}))
        subscribeOrderByAccount(key);
    for (const QString& exchange : std::exchange(m_exchanges, {}))
        SendSubscribeExchange(exchange);
    // These two ask for the exchange orders and trades that exist already. The replies are renamed
    // to "SUBORDER" and "TRADE" lines in processCommand and take the same path as live records.
    if (mode() != 2) {
        sendFields({"ITS", "querysuborder"});
        sendFields({"ITS", "querytrade"});
    }
}

void orderITS::InitAEITS() {
    // In mode 2 the data start hangs on this reply: processQueryMembers ends with InitAEITSData.
    // Until it arrives, order, account and exchange subscriptions stay in the key lists.
    CustomQueryUserMembers();
}

void orderITS::InitAEITSData() {
    // processQueryMembers calls this for each row of its reply, so the guard makes the second and
    // later rows do nothing.
    if (DataReady)
        return;
    DataReady = true;
    // Orders, accounts and exchanges asked for before the member list go out now.
    for (const QString& key : std::exchange(m_ordKeys, {}))
        subscribeOrderByUser(key);
    for (const QString& key : std::exchange(m_ordaKeys, {}))
        subscribeOrderByAccount(key);
    for (const QString& exchange : std::exchange(m_exchanges, {}))
        SendSubscribeExchange(exchange);
    TZUBOrderList* list = TZUBOrderList::getInstance();
    TSocketInstance* its = TKx2ConnectionManager::GetInstance()->ITS;
    if (list && its)
        list->subscribeUpdate(its->instanceId);
    // The member queries of the first datum ran on the first link only: a fill or exchange
    // order the server sent while an earlier link was going down would never come again.
    // On every later link the executive asks for them as the internet client does.
    if (m_aeLinkServed) {
        sendFields({"ITS", "querysuborder"});
        sendFields({"ITS", "querytrade"});
    }
    // Set last and not cleared in linkLost, so the first pass skips the two queries above and the
    // passes on later links send them.
    m_aeLinkServed = true;
}

// Counters read "row/total": "3/3" is the last row and "2/3" is not. "0/0" also counts as last,
// which lets an empty result end its query. An empty counter is last, while a text without a
// slash, such as "7", is not. The two sides are compared as text, not as numbers.
bool orderITS::IsLastMessage(const QString& counter) {
    const int slash = counter.indexOf(u'/');
    if (slash < 0)
        return counter.isEmpty();
    return counter.left(slash).compare(counter.mid(slash + 1), Qt::CaseInsensitive) == 0;
}

// Only "password" and "error" lines are rebuilt with masked values; other lines come back
// unchanged. The fields before the first number are kept as the prefix and the rest is read as
// attribute pairs: "error|39|1001|" has the prefix "error" and the pair 39=1001.
QString orderITS::GenLogMsg(const QString& message) {
    if (message.isEmpty() || !message.contains(u'|'))
        return message;
    const QString word = message.left(message.indexOf(u'|'));
    if (word != QLatin1String("password") && word != QLatin1String("error"))
        return message;
    QStringList fields = message.split(u'|');
    QStringList prefix;
    int i = 0;
    for (; i < fields.size(); ++i) {
        bool number = false;
        fields.at(i).toInt(&number);
        if (number)
            break;
        prefix << fields.at(i);
    }
    const QString remainder = fields.mid(i).join(u'|');
    TAttrObject attrs;
    attrs.processCommand(rt::stringToAnsi(QStringLiteral("image|ITS_DATA|") + remainder));
    const auto mask = [&](int id) {
        const QString v = attrs.getValue(id);
        if (!v.isEmpty())
            attrs.setValue(id, zubMaskSecret(v));
    };
    // Attribute 25 is masked for "password" lines only. In an error line it holds the message that
    // orderCommandError shows to the user, so the log keeps it readable.
    mask(21);
    if (word == QLatin1String("password"))
        mask(25);
    QString out = prefix.join(u'|') + u'|';
    for (int k = 0; k < attrs.attrCount(); ++k) {
        const attrValue* a = attrs.attrAt(k);
        out += QString::number(a->id) + u'|' + a->value + u'|';
    }
    return out;
}

// --- order commands ---

bool orderITS::addOrder(TzubOrder& order) {
    // These fields are written onto the caller's order even when the order is refused below. The
    // reference is padded to five digits, so 42 gives "00042"; from 100000 on it simply grows to
    // six.
    order.user = loginId();
    order.orderSource = QStringLiteral("A");
    order.userRef = QStringLiteral("%1").arg(userRefCounter, 5, 10, QLatin1Char('0'));
    const QString text = QStringLiteral("ORD|add|") + order.DDSImageMessage();
    // An order held back until a later session might go out long after the user gave up on
    // it, or twice when the user places it again: it is refused now instead.
    if (!Verified || !Connected || !m_client || !m_client->GetActive()) {
        // mid(4) drops the leading "ORD|" so that PasswordMasker gets the part starting at "add|".
        // noteSent below is given the same form.
        zubLogMsg(QStringLiteral("Order command refused, order server not verified|") +
                      QStringLiteral("ORD|") + PasswordMasker(text.mid(4)),
                  zubLogError);
        KX2MessageDlg(QString::fromLatin1(kOrdBlocked), rt::mtError, rt::mbOK, 0);
        return false;
    }
    // Advanced only once the order is on its way, so a refused order's reference is used again for
    // the next one. The true returned below means that the line was handed over, not that the
    // server took the order; a refusal arrives later as an error line and ends up in
    // orderCommandError.
    ++userRefCounter;
    sendITSMessage(text);
    TOrderConfirmations::GetInstance().noteSent(m_client, text.mid(4));
    return true;
}

// --- custom queries ---

// The receivers a query's rows go to, bound when the query is asked: a model that assigns the
// event anew for its own request does not take the rows of a request made before.
class orderITS::QueryReceivers {
public:
    template <class F>
    void bind(F& member) {
        // The slot copies the receiver assigned at this moment and keeps a reference to the event
        // member. A set of receivers must therefore not be used after the orderITS whose events it
        // refers to is gone.
        m_slots.push_back(std::make_unique<Slot<F>>(member));
    }
    // Puts the bound receivers in place of the assigned ones; a second call puts them back.
    void exchange() {
        // Say receiver A was bound and B has been assigned since. The first call puts A into the
        // event and keeps B in the slot; the second restores B. Calls must come in pairs, which
        // InPlace ensures.
        for (auto& slot : m_slots)
            slot->exchange();
    }

    // The bound receivers stay in place for one routing step, whatever it throws.
    class InPlace {
    public:
        // A null pointer means that no request is known for the line, and the receivers assigned
        // at present answer it. Holding a shared pointer keeps the set alive even if its query is
        // removed from m_outstanding while a receiver runs.
        explicit InPlace(std::shared_ptr<QueryReceivers> r) : m_r(std::move(r)) {
            if (m_r)
                m_r->exchange();
        }
        ~InPlace() {
            if (m_r)
                m_r->exchange();
        }
        // A copy would swap the receivers once more in its own destructor and leave the wrong ones
        // in the events.
        InPlace(const InPlace&) = delete;
        InPlace& operator=(const InPlace&) = delete;

    private:
        std::shared_ptr<QueryReceivers> m_r;
    };

private:
    // The events have different function types. This base lets one vector hold slots of them all,
    // and its virtual destructor is needed because the slots are deleted through it.
    struct SlotBase {
        virtual ~SlotBase() = default;
        virtual void exchange() = 0;
    };
    template <class F>
    struct Slot : SlotBase {
        explicit Slot(F& m) : member(m), held(m) {}
        void exchange() override { std::swap(member, held); }
        F& member;
        F held;
    };
    std::vector<std::unique_ptr<SlotBase>> m_slots;
};

namespace {

// Replies whose rows go to one event, with or without the last-row flag.
const std::pair<const char*, orderITS::TAttrEvent orderITS::*> kPlainRoutes[] = {
    {"LoadCommission", &orderITS::OnLoadCommission},
    {"LoadFee", &orderITS::OnLoadFee},
    {"LoadCommissionNFee", &orderITS::OnLoadCommissionNFee},
    {"GetMarginBySymbolAcct", &orderITS::OnGetMarginBySymbolAcct},
    {"LoadCustomerPSL", &orderITS::OnLoadCustomerPSL},
    {"LoadMarginFreezeAcctByUser", &orderITS::OnLoadMarginFreezeAcctByUser},
    {"LoadAllAcctRiskManAttrValueByUser", &orderITS::OnLoadAllAcctRiskManAttrValueByUser},
    {"LoadClosingDate", &orderITS::OnLoadClosingDate},
    {"LoadClosePosDate", &orderITS::OnLoadClosePosDate},
    {"LoadCustomAccountBalance", &orderITS::OnLoadCustomAccountBalance},
    {"LoadCCOGCustomerInvestorID", &orderITS::OnLoadCCOGCustomerInvestorID},
    {"LoadAcctIDList", &orderITS::OnLoadAcctIDList},
    {"LoadPositionMarginMethod", &orderITS::OnLoadPositionMarginMethod},
    {"LoadAccountBCAN", &orderITS::OnLoadAccountBCAN},
    {"LoadAccountICA", &orderITS::OnLoadAccountICA},
    {"LoadOrders", &orderITS::OnLoadOrders},
    {"LoadExchangeOrders", &orderITS::OnLoadExchangeOrders},
};

// Both tables are read by bindReceivers and by routeCustomQuery, so an entry added here is bound
// and routed without further code. The explicit branches in routeCustomQuery come first, so a name
// handled there never gets as far as the tables.
const std::pair<const char*, orderITS::TAttrLastEvent orderITS::*> kLastRoutes[] = {
    {"LoadBODPosition", &orderITS::OnBODQueryPosition},
    {"LoadUnavailableStock", &orderITS::OnLoadUnavailableStock},
    {"LoadCTFAllData", &orderITS::OnLoadCTFAllData},
    {"LoadPosCallBySymbol", &orderITS::OnLoadPosCallBySymbol},
    {"LoadPosCallByAccount", &orderITS::OnLoadPosCallByAccount},
    {"LoadPosCallByAccountGrp", &orderITS::OnLoadPosCallByAccountGrp},
    {"LoadMultiplyCurrency", &orderITS::OnLoadMultiplyCurrency},
    {"LoadAcctShortCut", &orderITS::OnLoadAcctShortCut},
    {"LoadCurrencyBal", &orderITS::OnLoadCurrencyBal},
    {"LoadZUBGroupMembers", &orderITS::OnLoadZUBGroupMembers},
    {"LoadZUBAccountMarginRatio", &orderITS::OnLoadZUBAccountMarginRatio},
    {"LoadHistoryOrders", &orderITS::OnLoadHistoryOrders},
    {"LoadHistorySubOrders", &orderITS::OnLoadHistorySubOrders},
    {"LoadHistoryTrades", &orderITS::OnLoadHistoryTrades},
    {"LoadAcGrpFile", &orderITS::OnLoadAcGrpFile},
    {"LoadProdGrpFile", &orderITS::OnLoadProdGrpFile},
    {"LoadMargParaFile", &orderITS::OnLoadMargParaFile},
    {"LoadProductAcctMarginFile", &orderITS::OnLoadProductAcctMarginFile},
    {"LoadCustomerOpenMultiplyBalance", &orderITS::OnLoadCustomerOpenMultiplyBalance},
    {"LoadCustomerInvesID", &orderITS::OnLoadCustomerInvesID},
    {"LoadForwardPosition", &orderITS::OnLoadForwardPosition},
    {"LoadAccountBCANBatch", &orderITS::OnLoadAccountBCANBatch},
    {"LoadRememberDevice", &orderITS::OnLoadRememberDevice},
    {"LoadZUBTrades", &orderITS::OnLoadZUBTrades},
    {"LoadAllBankAccount", &orderITS::OnLoadAllBankAccount},
    {"LoadConsentResult", &orderITS::OnLoadConsentResult},
    {"LoadLoanContract", &orderITS::OnLoadLoanContract},
};

bool isName(const QString& lowerName, const char* candidate) {
    return lowerName.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0;
}

}  // namespace

// An event that routeCustomQuery fires for a query has to be bound here too, or rows could go to a
// receiver assigned after the asking. Replies feeding standing events, such as
// LoadAccountSubOrders with OnExchOrder, are left unbound and go to whoever is assigned on
// arrival. The attribute lists match no branch and get an empty set, as their rows are stored in
// m_zubAttr.
std::shared_ptr<orderITS::QueryReceivers> orderITS::bindReceivers(const QString& key) {
    auto r = std::make_shared<QueryReceivers>();
    const auto is = [&](const char* name) { return isName(key, name); };
    if (is("GetMoreAcctInfo")) {
        r->bind(OnGetMoreAcctInfo);
    } else if (is("GetInternalMessageInfo")) {
        r->bind(OnGetInternalMessageInfo);
    } else if (is("LoadExternalPosition")) {
        r->bind(OnLoadExternalPosition);
        r->bind(OnExternalPositionLoaded);
    } else if (is("DeleteAllExternalPosition")) {
        r->bind(OnDeleteAllExternalPosition);
    } else if (is("InsertExternalPosition")) {
        r->bind(OnInsertExternalPosition);
    } else if (is("LoadRiskManAcctStatus")) {
        r->bind(OnLoadRiskManAcctStatus);
    } else if (is("LoadRiskManAttributeValue")) {
        r->bind(OnLoadRiskManAttributeValue);
    } else if (is("GetSeedID")) {
        r->bind(OnGetSeedID);
    } else if (is("GetMarginRatio")) {
        r->bind(OnGetMarginRatio);
    } else if (is("LoadUserMembers")) {
        r->bind(OnQueryMembers);
    } else if (is("LoadCurrencyInfo")) {
        r->bind(OnQueryCurrencyInfo);
    } else if (is("LoadUserAccounts")) {
        // OnUserAccountsLoaded serves LoadUserAccounts and LoadCustomAcctInfo alike. Binding it
        // for each query keeps the end of one from being reported to the receiver of the other.
        r->bind(OnLoadUserAccounts);
        r->bind(OnUserAccountsLoaded);
    } else if (is("LoadCustomAcctInfo")) {
        r->bind(OnLoadCustomAcctInfo);
        r->bind(OnUserAccountsLoaded);
    } else if (is("LoadManualSubOrders")) {
        r->bind(OnManualExchOrder);
        r->bind(OnManualExchOrderEnd);
    } else if (is("LoadManualTrades")) {
        r->bind(OnManualTrade);
        r->bind(OnManualTradeEnd);
    } else if (is("LoadMasterAccounts")) {
        r->bind(OnLoadMasterAccounts);
    } else if (is("GetRejectReason")) {
        r->bind(OnGetRejectReason);
    }
    for (const auto& [route, event] : kPlainRoutes) {
        if (is(route))
            r->bind(this->*event);
    }
    for (const auto& [route, event] : kLastRoutes) {
        if (is(route))
            r->bind(this->*event);
    }
    return r;
}

void orderITS::query(const QString& name, const QList<std::pair<QString, QString>>& pairs) {
    // Asking LoadFee for account A1 builds "ITS|customquery|457|LoadFee|10|A1". The reply brings
    // the name back in attribute 457, which is how it finds its query.
    QStringList fields{"ITS", "customquery", "457", name};
    for (const auto& [id, value] : pairs)
        fields << id << value;
    // Replies carry only the query's name: a second request of the same name waits until
    // the first has had its last row, its error line or its time, so the rows of the two
    // never mix, and each goes to the receivers assigned when it was asked.
    const QString key = queryKey(name, valueOf(pairs, "200"));
    // The receivers are bound here, before it is decided whether the query waits. A query that
    // waits behind others still answers to the receivers of the moment it was asked.
    AskedQuery asked{fields, bindReceivers(key)};
    if (m_outstanding.contains(key)) {
        // Waiting queries are kept per key in the order asked, and queryFinished takes them one at
        // a time. A key in this map has an outstanding query; otherwise nothing would ever start
        // the waiting ones.
        m_waitingQueries[key].append(std::move(asked));
        return;
    }
    sendQuery(key, std::move(asked));
}

void orderITS::sendQuery(const QString& key, AskedQuery asked) {
    asked.askedAt = rt::Clock::tickCount();
    // False means that the line is about to go to m_pending. linkLost then leaves the query alone,
    // and verifySuccess marks it as sent and starts its time.
    asked.sent = Verified;
    // Copied out because asked is moved into the map before the line goes out. The entry has to
    // exist by the time a reply can be routed.
    const QStringList fields = asked.fields;
    m_outstanding.insert(key, std::move(asked));
    sendFields(fields);
    armQueryTimer();
}

// Request and reply both carry the list name in attribute 200, so query and answeredKey arrive at
// the same key. Trimming and upper case make " clearbrk" and "CLEARBRK" one list.
QString orderITS::queryKey(const QString& name, const QString& listName) {
    // The broker lists are asked by one query name and answered with the list's name in
    // every row: each list is its own query, so the start-up asks stay in their order.
    if (name.compare(QLatin1String("GetZubAttributesList"), Qt::CaseInsensitive) == 0)
        return name.toLower() + u'|' + listName.trimmed().toUpper();
    return name.toLower();
}

QString orderITS::answeredKey(const QString& name, const TAttrObject& attrs) const {
    const QString key = queryKey(name, attrs.getValue(200));
    // For an ordinary query the key is just the lower-case name and is returned at once,
    // outstanding or not. The search below concerns keys with a list name: an error line without
    // one gives "getzubattributeslist|", which is not outstanding, and is matched by its prefix to
    // an entry such as "getzubattributeslist|CLEARBRK".
    if (m_outstanding.contains(key) || key == name.toLower())
        return key;
    // A row or error line that does not name its list answers the first asked.
    const QString prefix = name.toLower() + u'|';
    for (auto it = m_outstanding.cbegin(); it != m_outstanding.cend(); ++it)
        if (it.key().startsWith(prefix))
            return it.key();
    return key;
}

// Called for a last row, an error line, an expired time or a lost link. An unknown key does no
// harm: nothing is removed, nothing is waiting under it, and the timer is merely set again.
void orderITS::queryFinished(const QString& key) {
    m_outstanding.remove(key);
    auto waiting = m_waitingQueries.find(key);
    if (waiting != m_waitingQueries.end() && !waiting->isEmpty()) {
        // The next query is taken out and the emptied list erased before sendQuery runs, so the
        // iterator is not used after that call. This keeps the rule of one outstanding query per
        // key.
        AskedQuery next = waiting->takeFirst();
        if (waiting->isEmpty())
            m_waitingQueries.erase(waiting);
        sendQuery(key, std::move(next));
    }
    armQueryTimer();
}

// The time limit runs only while the session is verified: a query held in the pending list
// has not reached the server yet.
void orderITS::armQueryTimer() {
    if (!m_queryTimer) {
        // A single timer serves all queries. It is single-shot and is set again for the earliest
        // one whenever the set of outstanding queries changes.
        m_queryTimer = std::make_unique<rt::ClockTimer>();
        m_queryTimer->setSingleShot(true);
        m_queryTimer->OnTimer = [this] { queryTimeLimit(); };
    }
    // -1 stands for no query found, in which case the timer stops.
    qint64 earliest = -1;
    for (const AskedQuery& asked : std::as_const(m_outstanding)) {
        if (earliest < 0 || asked.askedAt < earliest)
            earliest = asked.askedAt;
    }
    if (earliest < 0 || !Verified) {
        m_queryTimer->stop();
        return;
    }
    // A query asked at tick 10000 and looked at again at tick 12000 has QueryTimeLimitMs - 2000
    // left. One already overdue would give a negative time, so it is raised to 0 and the timer
    // fires as soon as it can.
    const qint64 due = earliest + QueryTimeLimitMs - rt::Clock::tickCount();
    m_queryTimer->start(int(std::max<qint64>(due, 0)));
}

void orderITS::queryTimeLimit() {
    if (!Verified)
        return;
    // One reading of the clock serves the whole loop, so queries asked at the same tick expire
    // together.
    const qint64 now = rt::Clock::tickCount();
    // Collected before anything is ended, as in linkLost, because queryFinished changes the map.
    // The query that takes the place of an expired one gets its own start time in sendQuery and is
    // not in this list.
    QStringList expired;
    for (auto it = m_outstanding.cbegin(); it != m_outstanding.cend(); ++it) {
        if (now - it->askedAt >= QueryTimeLimitMs)
            expired << it.key();
    }
    for (const QString& key : expired) {
        zubLogMsg(QStringLiteral("Query %1 unanswered after %2 s; the next of its name goes out")
                      .arg(m_outstanding.value(key).fields.value(3))
                      .arg(QueryTimeLimitMs / 1000),
                  zubLogWarning);
        queryFinished(key);
    }
    armQueryTimer();
}

int orderITS::waitingQueryCount() const {
    // Counts the queries held back behind another of the same key. Those already outstanding are
    // not included.
    int n = 0;
    for (const auto& list : m_waitingQueries)
        n += int(list.size());
    return n;
}

// clang-format off
void orderITS::CustomQueryAccount(const QString& a) { query("LoadUserAccounts", {{"10", a}, {"13", ""}}); }
// The account and user forms share one query name and always send both attributes, 10 and 13,
// leaving the unused one empty. Sharing the name also means sharing the queue: asking for accounts
// A1 and A2 sends A2 only after A1 is finished. The other pairs of ByAcct and ByUser methods work
// the same way.
void orderITS::CustomQueryUserAccounts(const QString& u) { query("LoadUserAccounts", {{"13", u}, {"10", ""}}); }
void orderITS::CustomQueryAccountSubOrders(const QString& a) { query("LoadAccountSubOrders", {{"10", a}}); }
void orderITS::CustomQueryAccountTrades(const QString& a) { query("LoadAccountTrades", {{"10", a}}); }
void orderITS::CustomQueryAcctIDList(const QString& u) { query("LoadAcctIDList", {{"13", u}}); }
void orderITS::CustomQueryConsentResult(const QString& a) { query("LoadConsentResult", {{"10", a}}); }
void orderITS::CustomQueryZUBGroupMembersByAcct(const QString& a) { query("LoadZUBGroupMembers", {{"10", a}, {"13", ""}}); }
void orderITS::CustomQueryZUBGroupMembersByUser(const QString& u) { query("LoadZUBGroupMembers", {{"13", u}, {"10", ""}}); }
void orderITS::CustomQueryZUBAccountMarginRatioByAcct(const QString& a) { query("LoadZUBAccountMarginRatio", {{"10", a}, {"13", ""}}); }
void orderITS::CustomQueryZUBAccountMarginRatioByUser(const QString& u) { query("LoadZUBAccountMarginRatio", {{"13", u}, {"10", ""}}); }
void orderITS::CustomQueryZUBBankAccount(const QString& a) { query("LoadAllBankAccount", {{"13", ""}, {"10", a}}); }
// The two names differ, so both queries are outstanding together, and each reports its own end
// through its own event.
void orderITS::CustomQueryManualTrades() { query("LoadManualSubOrders"); query("LoadManualTrades"); }
void orderITS::CustomQueryOrderHistory(const QString& u, const QString& a, const QString& f, const QString& t) {
    // Three names give three independent queries, each with its own rows event and its own last
    // row. A receiver that needs the complete history has to wait for all three ends, in whatever
    // order they come.
    for (const char* name : {"LoadHistoryOrders", "LoadHistorySubOrders", "LoadHistoryTrades"})
        query(name, {{"13", u}, {"10", a}, {"33", f}, {"501", t}});
}
void orderITS::CustomQueryOrders(const QString& u, const QString& a, const QString& e) { query("LoadOrders", {{"10", a}, {"13", u}, {"20", e}}); }
void orderITS::CustomQuerySubOrders(const QString& u, const QString& a, const QString& e) { query("LoadExchangeOrders", {{"10", a}, {"13", u}, {"20", e}}); }
void orderITS::CustomQueryTrades(const QString& u, const QString& a, const QString& e) { query("LoadZUBTrades", {{"10", a}, {"13", u}, {"20", e}}); }
void orderITS::CustomQueryCurrencyBalByAcct(const QString& a) { query("LoadCurrencyBal", {{"10", a}, {"13", ""}}); }
void orderITS::CustomQueryCurrencyBalByUser(const QString& u) { query("LoadCurrencyBal", {{"13", u}, {"10", ""}}); }
void orderITS::CustomQueryCurrencyInfo() { query("LoadCurrencyInfo"); }
void orderITS::CustomQueryCustAcctInfo(const QString& u, const QString& a) { query("LoadCustomAcctInfo", {{"13", u}, {"10", a}}); }
void orderITS::CustomQueryLoanContract(const QString& a) { query("LoadLoanContract", {{"10", a}}); }
void orderITS::CustomQueryUserMembers() {
    // The profile's user id is preferred; the login id stands in when there is no profile.
    TUserProfile* profile = TUserProfile::GetInstance();
    query("LoadUserMembers", {{"13", profile ? profile->UserID : loginId()}});
}
void orderITS::CustomQueryUserSubOrders(const QString& v) { query("LoadUserSubOrders", {{"200", v}, {"201", v}}); }
void orderITS::CustomQueryUserTrades(const QString& v) { query("LoadUserTrades", {{"200", v}, {"201", v}}); }
// The rows arrive through OnExchOrder and OnTrade, like live records, and not through an event of
// their own. The exchange orders also pass the user and account test in processExchOrder.
void orderITS::RecoverSubOrderNTradeByAccount(const QString& a) { CustomQueryAccountSubOrders(a); CustomQueryAccountTrades(a); }
void orderITS::QueryPosMarginMethod(const QString& u, const QString& a) { query("LoadPositionMarginMethod", {{"10", a}, {"13", u}}); }
void orderITS::QueryPosCallByAccount(const QString& a) { query("LoadPosCallByAccount", {{"10", a}}); }
void orderITS::QueryPosCallByAccountGrp(const QString& g) { query("LoadPosCallByAccountGrp", {{"10", g}}); }
void orderITS::QueryPosCallBySymbol(const QString& s, const QString& u) { query("LoadPosCallBySymbol", {{"13", u}, {"0", s}, {"1", s}}); }
void orderITS::QueryRiskManAcctStatus(const QString& a) { query("LoadRiskManAcctStatus", {{"10", a}}); }
void orderITS::QueryRiskManAttributeValue(const QString& a, const QString& b, const QString& c, const QString& d) { query("LoadRiskManAttributeValue", {{"200", a}, {"201", b}, {"202", c}, {"203", d}}); }
void orderITS::QueryMarginFreezeAcctByUser(const QString& u) { query("LoadMarginFreezeAcctByUser", {{"13", u}}); }
void orderITS::QueryAcctShortCut(const QString& u) { query("LoadAcctShortCut", {{"13", u}}); }
void orderITS::QueryBODPositionByAccount(const QString& a) { query("LoadBODPosition", {{"10", a}, {"13", ""}}); }
void orderITS::QueryBODPositionByUser(const QString& u) { query("LoadBODPosition", {{"13", u}, {"10", ""}}); }
void orderITS::QueryCCOGInvestorID(const QString& a) { query("LoadCCOGCustomerInvestorID", {{"10", a}}); }
void orderITS::QueryClosePosDate(const QString& s, const QString& a, const QString& b, const QString& c, const QString& d, const QString& e) { query("LoadClosePosDate", {{"0", s}, {"141", a}, {"200", b}, {"201", c}, {"202", d}, {"203", e}}); }
void orderITS::QueryClosingDate(const QString& s, const QString& e, const QString& t, int n) { query("LoadClosingDate", {{"20", e}, {"29", t}, {"4", QString::number(n)}, {"0", s}}); }
void orderITS::QueryCommission(const QString& a, const QString& side) { query("LoadCommission", {{"10", a}, {"11", side}}); }
void orderITS::QueryCommNFeeByAccount(const QString& a) { query("LoadCommissionNFee", {{"13", ""}, {"10", a}}); }
void orderITS::QueryCommNFeeByUser(const QString& u) { query("LoadCommissionNFee", {{"13", u}, {"10", ""}}); }
void orderITS::QueryCTFAllData(const QString& a, const QString& b, const QString& c, const QString& d) { query("LoadCTFAllData", {{"15", a}, {"16", b}, {"17", c}, {"74", d}}); }
void orderITS::QueryCustomAccountBalance(const QString& a) { query("LoadCustomAccountBalance", {{"10", a}}); }
void orderITS::QueryCustomerInvesID(const QString& a) { query("LoadCustomerInvesID", {{"10", a}}); }
void orderITS::QueryCustomerOpenMultiplyBalance(const QString& a) { query("LoadCustomerOpenMultiplyBalance", {{"10", a}}); }
void orderITS::QueryCustomerPSL(const QString& a) { query("LoadCustomerPSL", {{"10", a}}); }
void orderITS::QueryFee(const QString& a) { query("LoadFee", {{"10", a}}); }
void orderITS::QueryForwardPosition(const QString& a) { query("LoadForwardPosition", {{"10", a}}); }
void orderITS::QueryInfoFromRiskmanByUser(const QString& u, const QString& a, const QString& b, const QString& c) { query("LoadAllAcctRiskManAttrValueByUser", {{"13", u}, {"200", a}, {"201", b}, {"203", c}}); }
void orderITS::LoadAcGrpFile() { query("LoadAcGrpFile"); }
void orderITS::LoadMargParaFile() { query("LoadMargParaFile"); }
void orderITS::LoadProdGrpFile() { query("LoadProdGrpFile"); }
void orderITS::LoadProductAcctMarginFile() { query("LoadProductAcctMarginFile", {{"201", "0"}}); }
void orderITS::LoadBCAN(const QString& u, const QString& a) { query("LoadAccountBCAN", {{"13", u}, {"10", a}}); }
void orderITS::LoadBCANByID(const QString& a) { query("LoadAccountBCANBatch", {{"10", a}}); }
void orderITS::LoadICA(const QString& u, const QString& a) { query("LoadAccountICA", {{"13", u}, {"10", a}}); }
void orderITS::LoadTrustedDevice(const QString& a) { query("LoadRememberDevice", {{"10", a}}); }
void orderITS::UpdateAcctShortCut(const QString& u, const QString& a, const QString& s) { query("UpdateAccountShortcut", {{"13", u}, {"10", a}, {"200", s}}); }
void orderITS::QueryMarginRatio(const QString& s) { query("GetMarginRatio", {{"0", s}}); }
void orderITS::QueryMarginBySymbolAcct(const QString& s, const QString& a) { query("GetMarginBySymbolAcct", {{"0", s}, {"10", a}}); }
void orderITS::QueryMoreAcctInfo(const QString& a) { query("GetMoreAcctInfo", {{"10", a}}); }
void orderITS::QueryInternalMessageInfo(const QString& u, const QString& a) { query("GetInternalMessageInfo", {{"13", u}, {"10", a}}); }
void orderITS::QueryPortfolioInfo(const QString& a) { query("LoadExternalPosition", {{"10", a}}); }
void orderITS::InsertConsentResult(const QString& a, const QString& d, const QString& c, const QString& b, const QString& ip) { query("InsertConsentResult", {{"10", a}, {"5", d}, {"400", c}, {"45", b}, {"25", ip}}); }
void orderITS::InsertExternalPortfolio(const QString& a, const QString& s, double q, double p, int t74, int t1, int t2) {
    // Quantity and price are both sent with two decimals, so 10.5 becomes "10.50" and a price of
    // 0.1234 becomes "0.12".
    query("InsertExternalPosition", {{"10", a}, {"0", s}, {"4", QString::number(q, 'f', 2)}, {"3", QString::number(p, 'f', 2)},
                                     {"74", QString::number(t74)}, {"1", QString::number(t1)}, {"2", QString::number(t2)}});
}
void orderITS::DeleteExternalPosition(const QString& a, const QString& s) { query("RemoveExternalPosition", {{"10", a}, {"0", s}, {"1", "1"}, {"2", "DEL"}}); }
void orderITS::UpdateExternalPosition(const QString& a, const QString& s, double q, double p, bool n) {
    // The flag chooses the query name and the word in attribute 2 together, and the two must
    // agree: true sends SaveExternalPosition with "New", false sends UpdateExternalPosition with
    // "Update". The price keeps up to fifteen significant digits here, so 0.1234 stays "0.1234".
    query(n ? "SaveExternalPosition" : "UpdateExternalPosition",
          {{"10", a}, {"0", s}, {"4", QString::number(q, 'f', 2)}, {"3", amountText(p)}, {"1", "1"}, {"2", n ? "New" : "Update"}});
}
void orderITS::QueryMultiplyCurrency(const QString& a) { query("LoadMultiplyCurrency", {{"10", a}}); }
void orderITS::QueryMasterSubAccounts(const QString& a) { query("LoadMasterAccounts", {{"10", a}}); }
void orderITS::QueryUnavailableStockByAccount(const QString& a) { query("LoadUnavailableStock", {{"10", a}}); }
void orderITS::QueryRejectReason() { query("GetRejectReason"); }
void orderITS::QueryPgReflist() { query("GetPgReflist"); }
void orderITS::QueryZubAttributesList(const QString& n, const QString& s, const QString& t) { query("GetZubAttributesList", {{"200", n}, {"201", s}, {"202", t}}); }
// A plain command, not a named query: it has no entry in m_outstanding and no time limit. The
// answer comes as "queryaccount" lines, which processCommand passes on as account updates.
void orderITS::QueryAccount() { sendFields({"ITS", "queryaccount"}); }
// clang-format on

// --- settlement instructions ---

QString orderITS::CreateSettlementCmd(const QString& user, const QString& kind,
                                      const QString& title) {
    // The header ends in "|" so that numbered fields can be appended directly. The three values
    // are filled in by one call, so a "%2" inside a value is not taken for a placeholder.
    return QStringLiteral("ITS|sendmessage|161|%1|158|%2|163|%3|").arg(user, kind, title);
}

void orderITS::SendSettleCommand(const QString& text) {
    QByteArray bytes;
    // The whole line is encoded here, header included, after its fields have been joined. The code
    // pages are the same pair by which ProcessSIInternalMsg decodes its texts, chosen by the same
    // switch.
    if (SupportMultiLang)
        bytes = EnCodeChinese(text, 54936);
    else
        bytes = EnCodeChinese(MapChinese(text, 950), 950);
    sendAnsistringITSMessage(bytes);
}

namespace {

// The numbered lines of a settlement instruction, tag 200 first. The user's free text may
// hold a "|", which would end the field; it travels escaped.
class SettlementLines {
public:
    explicit SettlementLines(QString header) : m_text(std::move(header)) {}
    // The n-th line added gets tag 200 + n - 1. The label is part of the value because an omitted
    // optional line moves the later ones to lower tags, so the tag alone does not tell what a line
    // holds.
    void add(const QString& line) {
        QString value = ZUBHttpEncode(line);
        // The pair is replaced before the single characters, so "a\r\nb" becomes "a b" with one
        // space and not two. A line break left in the value would run into the line format.
        value.replace(QLatin1String("\r\n"), QLatin1String(" "));
        value.replace(u'\r', u' ').replace(u'\n', u' ');
        DDSAddString(m_text, m_tag, value);
        orderITS::Incr(m_tag);
    }
    // An empty value adds no line and uses up no tag.
    void addIf(const QString& label, const QString& value) {
        if (!value.isEmpty())
            add(label + value);
    }
    const QString& text() const { return m_text; }

private:
    QString m_text;
    int m_tag = 200;
};

// The order is shared with the callers, who pass their optional values by position. A deposit
// takes the first five from its list and writes the last three itself, while a withdrawal takes
// all eight from its list.
const char* const kCounterLabels[] = {
    "HKSCC ID of Counter Party: ", "Name of Counter Party: ", "Contact Person of Counter: ",
    "Contact Number of Counter: ", "Client Name: ",           "Client Code: ",
    "Client Contact Number: ",     "Payment Instruction: "};

}  // namespace

void orderITS::SendCCASSStockDeposit(const QString& user, const QString& symbol, const QString& qty,
                                     const QStringList& optional, const QString& clientCode,
                                     const QString& clientPhone, const QString& payment) {
    SettlementLines lines(CreateSettlementCmd(user, "SD", "Settlement (STOCK DEPOSIT)"));
    lines.add("Delivery through CCASS (Deposit)");
    lines.add("Symbol: " + symbol);
    lines.add("Amount: " + qty);
    // A shorter list is allowed and anything after the fifth entry is ignored. An empty entry
    // leaves out its own line without shifting the labels of the others.
    for (int i = 0; i < 5 && i < optional.size(); ++i)
        lines.addIf(QString::fromLatin1(kCounterLabels[i]), optional.at(i));
    // These three are written even when empty, unlike the values above. In a withdrawal the same
    // three are optional and disappear when empty.
    lines.add(QString::fromLatin1(kCounterLabels[5]) + clientCode);
    lines.add(QString::fromLatin1(kCounterLabels[6]) + clientPhone);
    lines.add(QString::fromLatin1(kCounterLabels[7]) + payment);
    SendSettleCommand(lines.text());
}

void orderITS::SendCCASSStockWithdraw(const QString& user, const QString& symbol,
                                      const QString& qty, const QStringList& optional) {
    SettlementLines lines(CreateSettlementCmd(user, "SW", "Settlement (STOCK WITHDRAWAL)"));
    lines.add("Delivery through CCASS (Withdrawal)");
    lines.add("Symbol: " + symbol);
    lines.add("Amount: " + qty);
    for (int i = 0; i < 8 && i < optional.size(); ++i)
        lines.addIf(QString::fromLatin1(kCounterLabels[i]), optional.at(i));
    SendSettleCommand(lines.text());
}

void orderITS::SendPhysicalStockDeposit(const QString& user, const QString& symbol,
                                        const QString& qty) {
    // Physical and CCASS deposits share the kind "SD" and the title; the first numbered line is
    // what tells them apart. The withdrawals do the same with "SW".
    SettlementLines lines(CreateSettlementCmd(user, "SD", "Settlement (STOCK DEPOSIT)"));
    lines.add("Physical Delivery");
    lines.add("Symbol: " + symbol);
    lines.add("Amount: " + qty);
    SendSettleCommand(lines.text());
}

void orderITS::SendPhysicalStockWithdraw(const QString& user, const QString& symbol,
                                         const QString& qty) {
    SettlementLines lines(CreateSettlementCmd(user, "SW", "Settlement (STOCK WITHDRAWAL)"));
    lines.add("Physical Delivery");
    lines.add("Symbol: " + symbol);
    lines.add("Amount: " + qty);
    SendSettleCommand(lines.text());
}

void orderITS::SendSettleDeposit(const QString& user, const QString& means, const QString& date,
                                 double amount, const QString& currency, const QString& reference,
                                 const QString& bank) {
    SettlementLines lines(CreateSettlementCmd(user, "CD", "Settlement (CASH DEPOSIT)"));
    lines.add("Means of Deposit: " + means);
    // The date is sent as the caller wrote it. The label promises dd/MM/yyyy, and nothing here
    // converts or checks the text, so the caller must supply that form.
    lines.add("Date(dd/MM/yyyy): " + date);
    lines.add("Amount: " + amountText(amount));
    lines.add("Currency: " + currency);
    lines.add("Reference no. :" + reference);
    lines.add("Deposit Bank: " + bank);
    SendSettleCommand(lines.text());
}

void orderITS::SendSettleWithdraw(const QString& user, const QString& means, double amount,
                                  const QString& currency, const QStringList& optional) {
    static const char* const labels[] = {
        "Bank Name: ", "Bank Address: ", "A/C Holder Name: ", "A/C Number: ", "Remark: "};
    SettlementLines lines(CreateSettlementCmd(user, "CW", "Settlement (CASH WITHDRAWAL)"));
    lines.add("Means of Withdrawal: " + means);
    lines.add("Amount: " + amountText(amount));
    lines.add("Currency: " + currency);
    // Values are matched to labels by position: bank name, bank address, holder, account number,
    // remark. Entries beyond the fifth are ignored.
    for (int i = 0; i < 5 && i < optional.size(); ++i)
        lines.addIf(QString::fromLatin1(labels[i]), optional.at(i));
    SendSettleCommand(lines.text());
}

void orderITS::SendCashDepositInstruction(const QString& user, const QString& means,
                                          const QString& currency, const QString& date,
                                          const QString& depositBank, const QString& reference,
                                          double amount) {
    // The parameter order differs from that of SendSettleDeposit, and nearly all are strings, so
    // the compiler would not notice two of them changing places. Check both signatures when
    // editing either.
    SendSettleDeposit(user, means, date, amount, currency, reference, depositBank);
}

void orderITS::SendCashWithdrawalInstruction(const QString& user, const QString& means,
                                             const QString& currency, const QString& remark,
                                             const QString& accountNumber, const QString& holderName,
                                             const QString& bankAddress, const QString& bankName,
                                             double amount) {
    // The braces must follow the label order in SendSettleWithdraw, which is nearly the reverse of
    // this method's parameters.
    SendSettleWithdraw(user, means, amount, currency, {bankName, bankAddress, holderName, accountNumber, remark});
}

void orderITS::SendPhysicalStockDepositInstruction(const QString& user, const QString& symbol,
                                                   double quantity) {
    SendPhysicalStockDeposit(user, symbol, amountText(quantity));
}

void orderITS::SendPhysicalStockWithdrawalInstruction(const QString& user, const QString& symbol,
                                                      double quantity) {
    SendPhysicalStockWithdraw(user, symbol, amountText(quantity));
}

void orderITS::SendCcassStockDepositInstruction(const QString& user, const QString& symbol,
                                                const QString& payment, const QString& clientContact,
                                                const QString& clientCode, const QString& clientName,
                                                const QString& counterContact,
                                                const QString& contactPerson, const QString& counterName,
                                                const QString& hksccId, double quantity) {
    // The five values in braces go with the first five entries of kCounterLabels. Client code,
    // contact and payment are passed separately, as the deposit always writes them.
    SendCCASSStockDeposit(user, symbol, amountText(quantity),
                          {hksccId, counterName, contactPerson, counterContact, clientName}, clientCode,
                          clientContact, payment);
}

void orderITS::SendCcassStockWithdrawalInstruction(const QString& user, const QString& symbol,
                                                   const QString& payment, const QString& clientContact,
                                                   const QString& clientCode, const QString& clientName,
                                                   const QString& counterContact,
                                                   const QString& contactPerson,
                                                   const QString& counterName, const QString& hksccId,
                                                   double quantity) {
    // All eight values follow the order of kCounterLabels, and the empty ones are left out of the
    // message.
    SendCCASSStockWithdraw(user, symbol, amountText(quantity),
                           {hksccId, counterName, contactPerson, counterContact, clientName, clientCode,
                            clientContact, payment});
}

// --- item subscriptions ---

void orderITS::sendDDS(const QString& word, const QString& command, const QString& name,
                       bool list) {
    Q_UNUSED(list);
    if (command == QLatin1String("close")) {
        // Both forms are forgotten, since a close does not say whether the name was opened as an
        // item or as a list. A later request for it is then sent again on the same link.
        m_askedOnLink.remove(QStringLiteral("open|") + name);
        m_askedOnLink.remove(QStringLiteral("list|") + name);
        sendFields({word, command, name});
        return;
    }
    // Each item and list is asked for once on a link: a second request would only bring its
    // image again.
    const QString asked = command + u'|' + name;
    if (m_askedOnLink.contains(asked)) {
        zubLogMsg(QStringLiteral("Already asked on this link|") + word + u'|' + asked, zubLogDump);
        return;
    }
    // Recorded even when the line only reaches m_pending. linkLost afterwards rebuilds the set
    // from the lines still in that queue.
    m_askedOnLink.insert(asked);
    sendFields({word, command, name, name, "mode", "both"});
}

TsubItem* orderITS::SubscribeSymbol(const QString& name) {
    // A second call returns the item already held and sends nothing. The item belongs to this
    // object, and the caller must not delete it.
    if (auto* item = static_cast<TsubItem*>(m_items->GetItem(name)))
        return item;
    auto* item = new TsubItem;
    item->key = name;
    // Stored before the request goes out, because itemDelivery drops data for a name it cannot
    // find. Some deliveries use a fixed key: a line named "EXCH_STATUS_X1" is looked up as
    // "EXCH_STATUS", so the item has to be subscribed under that name.
    m_items->AddItem(name, item);
    sendDDS("DDS", "open", name, false);
    return item;
}

TsubListData* orderITS::SubscribeList(const QString& name) {
    if (auto* list = static_cast<TsubListData*>(m_lists->GetItem(name)))
        return list;
    auto* list = new TsubListData;
    list->listName = name;
    // Rows reach the list through rowDelivery, which finds it by this name and ignores the rows of
    // lists nobody has subscribed.
    m_lists->AddItem(name, list);
    sendDDS("DDS", "list", name, true);
    return list;
}

void orderITS::addSorted(QStringList& list, const QString& key) {
    // Duplicates are found without regard to letter case, and the first spelling stays. Adding
    // "a1" after "A1" changes nothing, so the data start sends one request for it.
    for (const QString& entry : list) {
        if (entry.compare(key, Qt::CaseInsensitive) == 0)
            return;
    }
    list << key;
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

void orderITS::subscribeOrderByUser(const QString& key) {
    // Before the data start the bare key is stored; the "ORD_" prefix is added when the request is
    // sent. The answers come back under the same prefix and go to OnOrder, while those for "ORDA_"
    // go to OnAcctOrder.
    if (DataReady)
        sendDDS("DDS", "list", QStringLiteral("ORD_") + key, true);
    else
        addSorted(m_ordKeys, key);
}

void orderITS::subscribeOrderByAccount(const QString& key) {
    if (DataReady)
        sendDDS("DDS", "list", QStringLiteral("ORDA_") + key, true);
    else
        addSorted(m_ordaKeys, key);
}

void orderITS::subscribeExchange(const QString& exchange) {
    for (const QString& entry : m_subscribedExchanges) {
        if (entry.compare(exchange, Qt::CaseInsensitive) == 0) {
            zubLogMsg(QStringLiteral("Exchange:%1 has been subscribe.").arg(exchange), zubLogInfo);
            return;
        }
    }
    // Noted at once, even while the request has to wait for the data start. The list serves the
    // duplicate test above and also tells SubscribeCMPTradeByUser which exchanges to ask for.
    m_subscribedExchanges << exchange;
    if (DataReady)
        SendSubscribeExchange(exchange);
    else
        addSorted(m_exchanges, exchange);
}

void orderITS::SendSubscribeExchange(const QString& exchange) {
    // Exchange X1 gives the items "SUMMARY_X1", "SUBORDER_X1" and "TRADE_X1", and "SUBERROR_X1" as
    // a fourth when the ISErrSubOrder switch is on.
    for (const char* prefix : {"SUMMARY_", "SUBORDER_", "TRADE_"})
        sendDDS("DDS", "open", QString::fromLatin1(prefix) + exchange, false);
    if (ISErrSubOrder)
        subscribeSUBERROR(exchange);
}

void orderITS::subscribeSUBERROR(const QString& exchange) {
    // Does nothing before the data start and does not store the request. It loses none that way,
    // because SendSubscribeExchange asks again for each exchange once the data start sends it.
    if (DataReady)
        sendDDS("DDS", "open", QStringLiteral("SUBERROR_") + exchange, false);
}

void orderITS::SubscribeErrorByUser(const QString& key) {
    sendDDS("DDS", "open", QStringLiteral("ERRORD_") + key, false);
}

void orderITS::SubscribeCMPTradeByUser(const QString& user) {
    if (user.isEmpty())
        return;
    // Runs over the exchanges subscribed so far, giving names such as "CMPTRD_X1_U1" for user U1.
    // An exchange subscribed later is not covered until this is called again. The loop works on a
    // copy of the list.
    for (const QString& entry : QStringList(m_subscribedExchanges)) {
        const QString exchange = entry.trimmed();
        if (!exchange.isEmpty())
            sendDDS("DDS", "open", QStringLiteral("CMPTRD_%1_%2").arg(exchange, user), false);
    }
}

bool orderITS::SubscribeAccountInfo(const QString& account) {
    // The true returned here and by the similar methods means that the request was made, not that
    // the server accepted it.
    sendDDS("DDS", "open", QStringLiteral("ACCT_") + account, false);
    return true;
}

bool orderITS::SubcribeAccountCurrency(const QString& account, const QString& currency) {
    // With ADDS, one account and currency stand for two items, "ACCT_A1_HKD" and "ACCTX_A1_HKD".
    // UnSubcribeAccountCurrency closes both under the same switch, so the two methods have to be
    // changed together.
    const QString word = SupportADDS ? QStringLiteral("ADDS") : QStringLiteral("DDS");
    sendDDS(word, "open", QStringLiteral("ACCT_%1_%2").arg(account, currency), false);
    if (SupportADDS)
        sendDDS("ADDS", "open", QStringLiteral("ACCTX_%1_%2").arg(account, currency), false);
    return true;
}

bool orderITS::SubscribeAccountSimInfo(const QString& account) {
    sendDDS(SupportADDS ? "ADDS" : "DDS", "open", QStringLiteral("ACCTSIM_") + account, false);
    return true;
}

bool orderITS::SubscribeAccountSimCurrency(const QString& account, const QString& currency) {
    sendDDS(SupportADDS ? "ADDS" : "DDS", "open",
            QStringLiteral("ACCTSIM_%1_%2").arg(account, currency), false);
    return true;
}

void orderITS::UnSubscribeAccountInfo(const QString& account) {
    sendDDS("DDS", "close", QStringLiteral("ACCT_") + account, false);
}

void orderITS::UnSubcribeAccountCurrency(const QString& account, const QString& currency) {
    sendDDS(SupportADDS ? "ADDS" : "DDS", "close",
            QStringLiteral("ACCT_%1_%2").arg(account, currency), false);
    if (SupportADDS)
        sendDDS("ADDS", "close", QStringLiteral("ACCTX_%1_%2").arg(account, currency), false);
}

void orderITS::UnSubscribeAccountSimInfo(const QString& account) {
    sendDDS(SupportADDS ? "ADDS" : "DDS", "close", QStringLiteral("ACCTSIM_") + account, false);
}

void orderITS::UnSubscribeAccountSimCurrency(const QString& account, const QString& currency) {
    sendDDS(SupportADDS ? "ADDS" : "DDS", "close",
            QStringLiteral("ACCTSIM_%1_%2").arg(account, currency), false);
}

// --- incoming dispatch ---

void orderITS::processITSMessage(QObject*, const QByteArray& line) {
    // A line that fails to parse, or whose handler throws a standard exception, is logged with its
    // values masked and dropped. The exception does not reach the client's callback, and the next
    // line is handled normally.
    try {
        processCommand(line);
    } catch (const std::exception& error) {
        zubLogTrace(error,
                    QStringLiteral("ITS Process Message: ") + zubMaskLine(rt::ansiToString(line)));
    }
}

void orderITS::processCommand(const QByteArray& line) {
    const QString text = rt::ansiToString(line);
    // The dump text takes a full parse and rebuild of some lines, so it is made only when the log
    // wants it.
    if (zubLogWants(zubLogDump))
        zubLogMsg(logName + QStringLiteral(">|") + zubMaskLine(GenLogMsg(text)), zubLogDump);
    QString word, rest;
    // A line needs a word and at least one more "|" after the following field: "session|x" is
    // ignored, "session|x|" is handled.
    if (!splitWord(text, word, rest) || !rest.contains(u'|'))
        return;
    // Depending on the word this is a counter such as "2/5", a record name or an attribute id. The
    // raw bytes are kept beside the text because some values are in a code page that the ANSI
    // conversion does not cover.
    const QString second = rest.left(rest.indexOf(u'|'));
    const QByteArray restBytes = line.mid(line.indexOf('|') + 1);
    if (word == QLatin1String("session")) {
        sessionReply(rest);
    } else if (word == QLatin1String("disconnect")) {
        zubLogMsg(QStringLiteral("ITS>|") + zubMaskLine(rest), zubLogInfo);
        processDisconnect(rest);
    } else if (word == QLatin1String("DDS")) {
        processDDSMessage(rest, QByteArray());
    } else if (word == QLatin1String("image") || word == QLatin1String("update")) {
        processDDSMessage(word + u'|' + rest, restBytes);
    } else if (word == QLatin1String("querysuborder")) {
        // Puts a record name in place of the counter: "querysuborder|1/5|200|x" becomes
        // "image|SUBORDER|200|x". The dispatcher then treats the answer like a live record.
        processDDSMessage(QStringLiteral("image|SUBORDER") + rest.mid(rest.indexOf(u'|')),
                          QByteArray());
    } else if (word == QLatin1String("querytrade")) {
        processDDSMessage(QStringLiteral("image|TRADE") + rest.mid(rest.indexOf(u'|')),
                          QByteArray());
    } else if (word == QLatin1String("queryaccount")) {
        auto attrs = std::make_unique<TAttrObject>();
        attrs->processCommand(rt::stringToAnsi(QStringLiteral("image|handle|") + rest));
        FireAccountInfoUpdate(attrs.get());
    } else if (word == QLatin1String("position")) {
        TAttrObject attrs;
        attrs.processCommand(rt::stringToAnsi(QStringLiteral("image|") + rest));
        if (OnQueryPosition)
            OnQueryPosition(&attrs);
    } else if (word == QLatin1String("boddata")) {
        TAttrObject attrs;
        attrs.processCommand(rt::stringToAnsi(QStringLiteral("image|") + rest));
        if (OnBODQueryPosition)
            OnBODQueryPosition(&attrs, IsLastMessage(second));
    } else if (word == QLatin1String("error")) {
        // The second field may be an attribute id or a name. "error|39|1001|" has no name, so
        // "handle" is put in as one, giving "image|handle|39|1001|"; "error|SUBORDER_X1|..."
        // already has one. The lines for exchange orders and trades then go to the record handlers
        // as well.
        bool number = false;
        second.toInt(&number);
        processGeneralErr((number ? QStringLiteral("image|handle|") : QStringLiteral("image|")) +
                          rest);
        if (second.contains(QLatin1String("SUBORDER")))
            processExchOrder(rest, nullptr);
        else if (second.contains(QLatin1String("TRADE")))
            processTrade(rest);
    } else if (word == QLatin1String("sendmessage")) {
        if (OnSettlement)
            OnSettlement(text);
    } else if (word == QLatin1String("customquery")) {
        // The raw bytes are passed on, not the text, because ProcessCustomQuery chooses the code
        // page itself. The second field is the row counter.
        ProcessCustomQuery(QByteArray("image|") + restBytes, second);
    }
}

void orderITS::sessionReply(const QString& rest) {
    zubLogMsg(QStringLiteral("ITS>|") + zubMaskLine(rest), zubLogInfo);
    // The lines held back go out first, then those of the data start, which can already be sent
    // directly. In mode 2 the data start is left to the member reply.
    verifySuccess();
    TAttrObject attrs;
    attrs.processCommand(rt::stringToAnsi(QStringLiteral("image|1|") + rest));
    SessionValue = attrs.getValue(406);
    if (mode() == 1)
        initITSData();
}

void orderITS::orderCommandError(const TAttrObject& attrs) {
    // Attribute 9 names the command that failed. Errors about anything else return here without a
    // message box.
    const QString word = attrs.getValue(9).trimmed().toLower();
    if (word != QLatin1String("add") && word != QLatin1String("change") &&
        word != QLatin1String("cancel"))
        return;
    // The line names the command only; the command waiting for it names the order.
    TOrderConfirmations::Awaited sent;
    // Without a waiting command, whatever the error line itself carries is shown. The empty side
    // is tested on its own because an empty text converts to 0, which would be shown as if it were
    // a real side.
    if (!TOrderConfirmations::GetInstance().takeAwaited(m_client, word, sent)) {
        sent.symbol = attrs.getValue(0);
        const QString side = attrs.getValue(11);
        sent.side = side.isEmpty() ? QString() : SideText(side.toInt());
        sent.orderNo = attrs.getValue(6);
    }
    QString text = attrs.getValue(25).trimmed();
    // With no text from the server the message is built from the code, for example "Order server
    // error 1001".
    if (text.isEmpty())
        text = QStringLiteral("Order server error %1").arg(attrs.getValue(39));
    zubLogMsg(QStringLiteral("Order command %1 refused (%2): %3 %4 %5")
                  .arg(word, attrs.getValue(39), sent.orderNo, sent.symbol, sent.side),
              zubLogError);
    QString message = text;
    if (!sent.orderNo.isEmpty())
        message += QStringLiteral("\r\nOrder : ") + sent.orderNo;
    message +=
        QStringLiteral("\r\nSymbol : ") + sent.symbol + QStringLiteral("\r\nSide : ") + sent.side;
    KX2MessageDlg(message, rt::mtError, rt::mbOK, 0);
}

void orderITS::processDisconnect(const QString& rest) {
    // Without a receiver the line is not even parsed. A missing or non-numeric code is reported as
    // 0.
    if (!OnSessionDisconnect)
        return;
    TAttrObject attrs;
    attrs.processCommand(rt::stringToAnsi(QStringLiteral("image|1|") + rest));
    const TResponceObject response(6, false, attrs.getValue(25),
                                   rt::StrToIntDef(attrs.getValue(39), 0));
    OnSessionDisconnect(response);
}

void orderITS::processGeneralErr(const QString& text) {
    auto attrs = std::make_unique<TAttrObject>();
    // A parse error is ignored on purpose: whatever was read before it is still used, so a damaged
    // error line is reported and not lost.
    try {
        attrs->processCommand(rt::stringToAnsi(text));
    } catch (const std::exception&) {
    }
    // A number in the second field is an attribute id with its value in the third. A server
    // may instead write it as a count, the pairs following it ("error|0|39|1001|..."): read
    // so, the code is where such a server put it.
    const QLatin1String handled("image|handle|");
    // Take "error|0|39|1001|", which arrives as "image|handle|0|39|1001|". Read as pairs it gives
    // 0=39 and no code. Without "handle" the "0" takes the place of the name and the pairs begin
    // at 39=1001. The second reading is kept only if it finds a code.
    if (attrs->getValue(39).isEmpty() && text.startsWith(handled)) {
        auto counted = std::make_unique<TAttrObject>();
        try {
            counted->processCommand(
                rt::stringToAnsi(QStringLiteral("image|") + text.mid(handled.size())));
        } catch (const std::exception&) {
        }
        if (!counted->getValue(39).isEmpty())
            attrs = std::move(counted);
    }
    const QString code = attrs->getValue(39);
    // These two codes mean that the session is no longer valid. Only OnSessionInvalid is told;
    // neither the general error event nor the order and query handling below runs.
    if (code == QLatin1String("30") || code == QLatin1String("20")) {
        attrs.reset();
        if (OnSessionInvalid)
            OnSessionInvalid(this);
        return;
    }
    // The receiver gets a borrowed object. It is still read below and is deleted when this method
    // returns.
    if (OnGeneralErr)
        OnGeneralErr(attrs.get());
    orderCommandError(*attrs);
    const QString queryName = attrs->getValue(457);
    if (attrs->getValue(9) != QLatin1String("CUSTOMQUERY") || queryName.isEmpty())
        return;
    const QString key = answeredKey(queryName, *attrs);
    {
        // The braces limit how long the bound receivers stay in place: they are swapped back
        // before queryFinished removes this query and starts the next.
        const auto asked = m_outstanding.constFind(key);
        QueryReceivers::InPlace bound(asked != m_outstanding.cend() ? asked->receivers : nullptr);
        // A failed currency query is reported just like a finished one, so a receiver waiting for
        // it can carry on with the values it has.
        if (queryName.toUpper() == QLatin1String("LOADCURRENCYINFO") && OnQueryCurrencyInfo)
            OnQueryCurrencyInfo(this);
    }
    queryFinished(key);
}

template <class R, class E>
void orderITS::recordHandler(const QString& text, const E& event) {
    // Without a receiver the record is neither logged nor built. Otherwise the leading word is cut
    // off, so "image|ORD_U1|..." is parsed from "ORD_U1|...", and the new record passes into the
    // ownership of the receiver.
    if (!event)
        return;
    zubLogMsg(zubMaskLine(text), zubLogInfo);
    const QString remainder = text.mid(text.indexOf(u'|') + 1);
    event(R::CreateFromCommand(remainder));
}

void orderITS::processExchOrder(const QString& text, const TAttrObject* attrs) {
    if (!OnExchOrder)
        return;
    zubLogMsg(zubMaskLine(text), zubLogInfo);
    std::unique_ptr<TexchOrder> e = TexchOrder::CreateFromCommand(text.mid(text.indexOf(u'|') + 1));
    // Only the rows of a query come with attributes; their attribute 200 holds the system
    // reference, which is then set on the record. Live records pass null and keep what the parser
    // read.
    if (attrs)
        e->setSystemRef(attrs->getValue(200));
    const QString me = loginId();
    // A record is passed on if its user or its account equals the login id. Mode 2 and a master
    // login receive them all. A record that fails the test is logged and then dropped.
    if (e->user == me || e->account == me || mode() == 2 ||
        TKx2ApplicationProfile::GetInstance().GetIsMasterLogin())
        OnExchOrder(std::move(e));
}

void orderITS::processTrade(const QString& text) {
    // Trades have no such test of user or account: whatever the server sends goes to OnTrade.
    recordHandler<TzubTrade>(text, OnTrade);
}

void orderITS::processDDSMessage(const QString& text, const QByteArray& extra) {
    const QStringList fields = text.split(u'|');
    if (fields.size() < 2)
        return;
    const QString word = fields.at(0);
    QString name = fields.at(1);
    // This connection's own summary is recognised by its full name, before the name is cleaned
    // below. It always updates the summary object, and an item only when the profile lists
    // summaries.
    if (name == QStringLiteral("SUMMARY_") + summaryName) {
        processSummaryMessage(text);
        if (summaryItemsWanted())
            itemDelivery(name, text);
        return;
    }
    // With the prefix "P", the name "P_#ORD_U1#" loses the prefix and then both marks and becomes
    // "ORD_U1". A mark in the middle is removed too: "SUBORDER#_X1" becomes "SUBORDER_X1". The
    // tests below compare beginnings, so they depend on this cleaning.
    const int underscore = name.indexOf(u'_');
    if (underscore >= 0 && name.left(underscore) == itemPrefix)
        name = name.mid(underscore + 1);
    if (name.startsWith(u'#'))
        name = name.mid(1);
    if (name.endsWith(u'#'))
        name.chop(1);
    else if (const int mark = name.indexOf(QLatin1String("#_")); mark >= 0)
        name.remove(mark, 1);
    // The handlers read the record from the field after the name.
    const QString recordText = word + u'|' + name + text.mid(text.indexOf(u'|', word.size() + 1));
    // The order of these tests matters wherever one prefix begins another: "ORDA" has to come
    // before "ORD", or the orders of an account would be reported as those of a user.
    if (name.startsWith(QLatin1String("SUMMARY"))) {
        processSummaryMessage(text);
        if (summaryItemsWanted())
            itemDelivery(name, text);
    } else if (name.startsWith(QLatin1String("ERRORD"))) {
        recordHandler<TzubOrder>(recordText, OnOrderError);
    } else if (name.startsWith(QLatin1String("ORDA"))) {
        recordHandler<TzubOrder>(recordText, OnAcctOrder);
    } else if (name.startsWith(QLatin1String("ORD"))) {
        recordHandler<TzubOrder>(recordText, OnOrder);
    } else if (name.startsWith(QLatin1String("SUBORDER"))) {
        processExchOrder(recordText, nullptr);
    } else if (name.startsWith(QLatin1String("TRADE"))) {
        processTrade(recordText);
    } else if (name.startsWith(QLatin1String("SUBERROR"))) {
        recordHandler<TexchOrder>(recordText, OnSubOrderError);
    } else if (name.startsWith(QLatin1String("CALC"))) {
        std::unique_ptr<TzubOrder> order =
            TzubOrder::CreateFromCommand(recordText.mid(recordText.indexOf(u'|') + 1));
        if (OnCalcOrder)
            OnCalcOrder(std::move(order));
    } else if (name.startsWith(QLatin1String("ACCT"))) {
        processAccountInfo(text, name);
    } else if (name.startsWith(QLatin1String("CMPTRD"))) {
        recordHandler<TzubTrade>(recordText, OnCMPTrade);
    } else if (name.startsWith(QLatin1String("SPANFILE"))) {
        // The last argument decides how rows are kept. False appends each line as a new row; true
        // lets a line replace the row that has the same field 0.
        rowDelivery("SPANFILE", name, word, text, false);
    } else if (name.startsWith(QLatin1String("EXCH_STATUS"))) {
        itemDelivery("EXCH_STATUS", text);
    } else if (name.startsWith(QLatin1String("MARKET_STATUS"))) {
        itemDelivery("MARKET_STATUS", text);
    } else if (name.startsWith(QLatin1String("SIInternalMsg"))) {
        // The raw bytes exist only when the line arrived as a bare "image" or "update". Wrapped in
        // a "DDS" line it comes as text alone and is delivered like any other item.
        if (!extra.isEmpty())
            ProcessSIInternalMsg(QByteArray("update|") + extra);
        else
            itemDelivery("SIInternalMsg", text);
    } else if (name == QLatin1String("CURRENCY")) {
        rowDelivery("CURRENCY", name, word, text, true);
    } else if (name.compare(QLatin1String("EXCHANGE"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("EXCHANGEMKTDATA"), Qt::CaseInsensitive) == 0) {
        rowDelivery(name, name, word, text, true);
    } else if (name.startsWith(QLatin1String("AVAILABLE_MARKETS"))) {
        rowDelivery("AVAILABLE_MARKETS", name, word, text, true);
    } else if (name.startsWith(QLatin1String("USERINFO_")) ||
               name.startsWith(QLatin1String("broadcast")) ||
               (name.size() == 4 && name.at(3) == u'=') ||
               name.startsWith(QLatin1String("refresh")) ||
               name.startsWith(QLatin1String("cutloss_")) ||
               name.startsWith(QLatin1String("attribute"))) {
        itemDelivery(name, text);
    } else if (name.startsWith(QLatin1String("sessionmon_"))) {
        rowDelivery(name, name, word, text, true);
    } else if (name.startsWith(QLatin1String("SCINFO"))) {
        rowDelivery("SCINFO", name, word, text, false);
    } else if (name.startsWith(QLatin1String("MC_"))) {
        // A user's margin call list: a row per account (field 0), replaced as it changes.
        rowDelivery(name, name, word, text, true);
    }
}

void orderITS::itemDelivery(const QString& key, const QString& text) {
    auto* item = static_cast<TsubItem*>(m_items->GetItem(key));
    if (!item)
        return;
    // Marked before the dispatch, so observers reading the item already find it in the received
    // state together with its new values.
    item->state = 1;
    const QByteArray bytes = rt::stringToAnsi(text);
    item->processCommand(bytes);
    item->DispatchData(bytes);
}

int orderITS::isInListData(const TsubListData* list, const QString& line) {
    if (!list)
        return -1;
    TAttrObject attrs;
    attrs.processCommand(rt::stringToAnsi(line));
    // Field 0 identifies a row. Rows without attributes are skipped, and -1 means that the line
    // belongs to a new row.
    const QString key = attrs.getValue(0);
    for (int i = 0; i < list->getDataCount(); ++i) {
        const TsubItem* row = list->getData(i);
        if (row && row->attrCount() > 0 && row->getValue(0) == key)
            return i;
    }
    return -1;
}

void orderITS::rowDelivery(const QString& listKey, const QString& name, const QString& word,
                           const QString& text, bool keyed) {
    auto* list = static_cast<TsubListData*>(m_lists->GetItem(listKey));
    if (!list)
        return;
    list->state = 1;
    // The next free number is the row count, so with three rows a new currency becomes
    // "CURRENCY_3", while an update of the second row stays "CURRENCY_1". This holds as long as
    // rows are never taken out of the middle of a list.
    int index = list->getDataCount();
    if (keyed) {
        const int found = isInListData(list, text);
        if (found >= 0)
            index = found;
    }
    const QString rowKey = QStringLiteral("%1_%2").arg(name).arg(index);
    // Finds the second "|" and keeps what follows it. "image|CURRENCY|0|HKD|" is rewritten as
    // "image|CURRENCY_3|0|HKD|": only the name changes, not the fields.
    const int afterName = text.indexOf(u'|', text.indexOf(u'|') + 1);
    const QString after = afterName >= 0 ? text.mid(afterName + 1) : QString();
    const QString rowLine = QStringLiteral("%1|%2|%3").arg(word, rowKey, after);
    // Rows are kept under their number, so the row key carries it last.
    list->processDDSMessage(rowKey, rt::stringToAnsi(rowLine));
}

void orderITS::processSummaryMessage(const QString& text) {
    // One object, created on first use, takes the lines of every summary. A line that fails to
    // parse raises no status event.
    if (!m_summary)
        m_summary = std::make_unique<TAttrObject>();
    try {
        m_summary->processCommand(rt::stringToAnsi(text));
    } catch (const std::exception&) {
        return;
    }
    fireStatus();
}

void orderITS::ProcessSIInternalMsg(const QByteArray& bytes) {
    auto* item = static_cast<TsubItem*>(m_items->GetItem(QStringLiteral("SIInternalMsg")));
    if (!item)
        return;
    // Cleared first, so a field that the new message lacks does not keep the value of the one
    // before.
    item->clear();
    item->state = 1;
    const QList<QByteArray> fields = bytes.split('|');
    // Fields 0 and 1 are the word and the name; id and value pairs follow. An id without a value
    // at the end is left out. An id that is no number is stored under -1.
    for (int i = 2; i + 1 < fields.size(); i += 2) {
        bool ok = false;
        int id = fields.at(i).toInt(&ok);
        if (!ok)
            id = -1;
        const QByteArray& raw = fields.at(i + 1);
        // Ids 200 to 210 carry text in a Chinese code page and are decoded from the raw bytes; the
        // other values are converted as ANSI.
        const QString value = (id >= 200 && id <= 210)
                                  ? DeCodeChinese(raw, SupportMultiLang ? 54936 : 950)
                                  : rt::ansiToString(raw);
        item->setValue(id, value);
    }
    // The empty array tells observers that there is no line to parse: they read the values from
    // the item, which are already decoded.
    item->DispatchData(QByteArray());
}

void orderITS::processAccountInfo(const QString& text, const QString& name) {
    auto attrs = std::make_unique<TAttrObject>();
    attrs->key = name;
    attrs->processCommand(rt::stringToAnsi(text));
    const bool multi = TUserConfigMgr::GetInstance().IsMultiCurrency();
    const bool hasCurrency = !attrs->getValue(23).isEmpty();
    // Writes the account into attribute 10 only if the server left it out. A value that came with
    // the line is never replaced.
    const auto fillAccount = [&](const QString& account) {
        if (attrs->getValue(10).isEmpty() && !account.isEmpty())
            attrs->setValue(10, account);
    };
    // Handled first because the general "ACCT" cases below would report a simulated account as a
    // real one. mid(8) skips "ACCTSIM_", so "ACCTSIM_A1" gives A1.
    if (name.startsWith(QLatin1String("ACCTSIM_"))) {
        if (multi) {
            FireChannelizedEvent(hasCurrency ? QStringLiteral("CID_ACCOUNTCURRENCYSIMUPDATE")
                                             : QStringLiteral("CID_ACCOUNTSIMUPDATE"),
                                 attrs.get());
        } else {
            fillAccount(name.mid(8));
            FireChannelizedEvent(QStringLiteral("CID_ACCOUNTSIMUPDATE"), attrs.get());
        }
        return;
    }
    // With several currencies the presence of attribute 23 tells a currency line from an account
    // line, and the account is not filled in from the name.
    if (multi) {
        if (hasCurrency)
            FireAccountCurrencyUpdate(attrs.get());
        else
            FireAccountInfoUpdate(attrs.get());
        return;
    }
    // "ACCT_M*_A1", "ACCTX_A1" and "ACCT_A1" all give A1. The first form needs its own case,
    // because cutting at the first underscore would leave "M*_A1". A name without an underscore is
    // taken whole.
    QString account;
    if (name.startsWith(QLatin1String("ACCT_M*_")))
        account = name.mid(8);
    else if (name.startsWith(QLatin1String("ACCTX_")))
        account = name.mid(6);
    else if (name.contains(u'_'))
        account = name.mid(name.indexOf(u'_') + 1);
    else
        account = name;
    fillAccount(account);
    FireAccountInfoUpdate(attrs.get());
}

void orderITS::FireAccountInfoUpdate(TAttrObject* attrs) {
    FireChannelizedEvent(QStringLiteral("CID_ACCOUNTINFOUPDATE"), attrs);
}

void orderITS::FireAccountCurrencyUpdate(TAttrObject* attrs) {
    FireChannelizedEvent(QStringLiteral("CID_ACCOUNTCURRENCYUPDATE"), attrs);
}

// --- custom-query replies ---

void orderITS::ProcessCustomQuery(const QByteArray& raw, const QString& counter) {
    // The whole line as text is needed by a few replies only (and by the error log); it is
    // decoded on first use.
    QString text;
    bool decoded = false;
    // The reference returned is to a local of this call, so the routing below may read it but must
    // not keep it.
    const TTextSource decodedText = [&]() -> const QString& {
        if (!decoded) {
            decoded = true;
            if (SupportMultiLang)
                text = DeCodeChinese(raw, 54936);
            else if (CodePage > 0)
                text = DeCodeChinese(raw, CodePage);
            else
                text = rt::ansiToString(raw);
        }
        return text;
    };
    try {
        TAttrObject attrs;
        // If parsing or a receiver throws, queryFinished is not reached for this row. The query
        // then stays outstanding until a later last row, its error line or the time limit ends it.
        attrs.processCommand(raw);
        const QString name = attrs.getValue(457);
        const bool last = IsLastMessage(counter);
        const QString key = answeredKey(name, attrs);
        {
            // The receivers bound at the asking are in place for this row only. They are put back
            // before queryFinished, so the next query starts with the assigned ones.
            const auto asked = m_outstanding.constFind(key);
            QueryReceivers::InPlace bound(asked != m_outstanding.cend() ? asked->receivers
                                                                        : nullptr);
            // "0/0": the query found nothing, and the line carries no row.
            routeCustomQuery(name, attrs, raw, decodedText, last, counter.startsWith(QLatin1String("0/")));
        }
        if (last)
            queryFinished(key);
    } catch (const std::exception& error) {
        zubLogMsg(QString::fromUtf8(error.what()) +
                      QStringLiteral(" ProcessCustomQuery get exception by the msg: ") +
                      decodedText(),
                  zubLogError);
    }
}

void orderITS::routeCustomQuery(const QString& name, TAttrObject& attrs, const QByteArray& raw,
                                const TTextSource& textOf, bool last, bool none) {
    const auto rawEvent = [&](const TAttrRawEvent& e) {
        if (e)
            e(&attrs, raw);
    };
    const auto plain = [&](const TAttrEvent& e) {
        if (e)
            e(&attrs);
    };
    const auto withLast = [&](const TAttrLastEvent& e) {
        if (e)
            e(&attrs, last);
    };
    // These names are matched with their exact letter case; all others ignore it.
    if (name == QLatin1String("GetMoreAcctInfo")) {
        rawEvent(OnGetMoreAcctInfo);
        // This reply also starts the CMPTRD subscriptions for the user in attribute 13. An empty
        // user is ignored by the called method.
        if (SubscribeCMPTrade)
            SubscribeCMPTradeByUser(attrs.getValue(13));
        return;
    }
    if (name == QLatin1String("GetInternalMessageInfo"))
        return rawEvent(OnGetInternalMessageInfo);
    if (name == QLatin1String("LoadExternalPosition")) {
        rawEvent(OnLoadExternalPosition);
        return withLast(OnExternalPositionLoaded);
    }
    if (name == QLatin1String("DeleteAllExternalPosition"))
        return rawEvent(OnDeleteAllExternalPosition);
    if (name == QLatin1String("InsertExternalPosition"))
        return rawEvent(OnInsertExternalPosition);
    if (name == QLatin1String("LoadRiskManAcctStatus"))
        return plain(OnLoadRiskManAcctStatus);
    if (name == QLatin1String("LoadRiskManAttributeValue"))
        return plain(OnLoadRiskManAttributeValue);
    if (name == QLatin1String("GetSeedID"))
        return plain(OnGetSeedID);
    if (name == QLatin1String("GetMarginRatio"))
        return plain(OnGetMarginRatio);

    const auto is = [&](const char* candidate) {
        return name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0;
    };
    if (is("LoadUserMembers"))
        return processQueryMembers(attrs);
    if (is("LoadCurrencyInfo"))
        return processQueryCurrencyInfo(attrs, last);
    if (is("LoadUserAccounts")) {
        rawEvent(OnLoadUserAccounts);
        if (last)
            plain(OnUserAccountsLoaded);
        return;
    }
    // An empty answer has no row, and building a record from it would hand the models an order or
    // trade with no contents. The other receivers below are called even for "0/0", which is how
    // those with a last-row flag learn that the query has ended.
    if (is("LoadUserSubOrders") || is("LoadAccountSubOrders"))
        return none ? void() : processExchOrder(textOf(), &attrs);
    if (is("LoadUserTrades") || is("LoadAccountTrades"))
        return none ? void() : processTrade(textOf());
    if (is("LoadManualSubOrders")) {
        if (OnManualExchOrder) {
            const QString& text = textOf();
            std::unique_ptr<TexchOrder> e =
                TexchOrder::CreateFromCommand(text.mid(text.indexOf(u'|') + 1));
            // The reference comes from attribute 200 of the row, as in processExchOrder, but no
            // test of user or account is made here.
            e->setSystemRef(attrs.getValue(200));
            OnManualExchOrder(std::move(e));
            if (last && OnManualExchOrderEnd)
                OnManualExchOrderEnd(nullptr);
        }
        return;
    }
    if (is("LoadManualTrades")) {
        if (OnManualTrade) {
            const QString& text = textOf();
            auto trade = std::make_unique<TzubSEHKManuTrade>();
            trade->ReadCommand(rt::stringToAnsi(text.mid(text.indexOf(u'|') + 1)));
            OnManualTrade(std::move(trade));
            if (last && OnManualTradeEnd)
                OnManualTradeEnd(nullptr);
        }
        return;
    }
    if (is("LoadMasterAccounts")) {
        if (OnLoadMasterAccounts) {
            // The receiver sees the last row before the channel event announces that the accounts
            // are loaded.
            OnLoadMasterAccounts(&attrs, raw);
            if (last)
                FireChannelizedEvent(QStringLiteral("CID_MASTERSUBACCOUNTLOADED"), &attrs);
        }
        return;
    }
    if (is("GetRejectReason")) {
        if (OnGetRejectReason)
            OnGetRejectReason(raw, last);
        return;
    }
    if (is("GetPgReflist")) {
        // Each row adds one entry, and the list may be used only once loaded is set by the last
        // row.
        m_pgList.firstList << attrs.getValue(230);
        if (last)
            m_pgList.loaded = true;
        return;
    }
    if (is("GetZubAttributesList")) {
        m_zubAttr.name = attrs.getValue(200).trimmed().toUpper();
        const QStringList entries = attrs.getValue(204).trimmed().split(u',');
        // The name that came back decides which list the entries join. Any other list name has no
        // target, and its entries are dropped.
        QStringList* target = m_zubAttr.name == QLatin1String("ORDROUTING") ? &m_zubAttr.firstList
                              : m_zubAttr.name == QLatin1String("CLEARBRK") ? &m_zubAttr.secondList
                                                                            : nullptr;
        if (target)
            *target << entries;
        if (last) {
            // Added at the last row but placed in front: rows "A,B" and "C" give "<NULL>", "A",
            // "B", "C".
            if (target)
                target->prepend(QStringLiteral("<NULL>"));
            m_zubAttr.loaded = true;
        }
        return;
    }
    if (is("LoadCustomAcctInfo")) {
        plain(OnLoadCustomAcctInfo);
        if (last)
            plain(OnUserAccountsLoaded);
        return;
    }
    // Reached only by names that no branch above has claimed. A name in neither table, such as
    // UpdateAccountShortcut, reaches no receiver, but ProcessCustomQuery still ends its query.
    for (const auto& [route, event] : kPlainRoutes) {
        if (is(route))
            return plain(this->*event);
    }
    for (const auto& [route, event] : kLastRoutes) {
        if (is(route))
            return withLast(this->*event);
    }
}

void orderITS::processQueryCurrencyInfo(TAttrObject& attrs, bool last) {
    const QString name = attrs.getValue(200);
    const QString value = attrs.getValue(201);
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    // Each row carries one setting, named in attribute 200. An empty base currency becomes "HKD",
    // while a reply without this row leaves the stored value as it is.
    if (name == QLatin1String("ZUBBaseCurrency"))
        store.BaseCurrency = value.isEmpty() ? QStringLiteral("HKD") : value;
    else if (name == QLatin1String("TradeAbleCur"))
        store.SetMultiCurrencyList(value);
    else if (name == QLatin1String("UnConvertCur"))
        store.SetAloneCurrencyList(value);
    // Fired after the last row has been stored, so the receiver finds all the settings of the
    // reply in place.
    if (last && OnQueryCurrencyInfo)
        OnQueryCurrencyInfo(this);
}

void orderITS::processQueryMembers(TAttrObject& attrs) {
    auto* own = dynamic_cast<TiUserProfile*>(TUserProfile::GetInstance());
    if (own && !attrs.getValue(10).isEmpty())
        own->setDummyAccount(attrs.getValue(10));
    const QString members = attrs.getValue(201);
    QString lines = members;
    lines.replace(u',', u'\n');
    if (own)
        own->SetMemberList(lines);
    QStringList ids;
    // Splitting an empty text would give one empty id, so an empty list is kept apart. "U1,U2"
    // becomes two lines and then the ids U1 and U2.
    if (!members.isEmpty()) {
        for (const QString& id : lines.split(u'\n'))
            ids << id;
    }
    QStringList names = attrs.getValue(202).split(u',');
    // The names may end in a comma: "N1,N2," splits into three parts, and dropping the empty last
    // one makes the count match the two ids.
    if (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    TUserProfileList* profiles = TUserProfileList::GetInstance();
    // Ids and names are paired by position. With unequal counts every name after the gap would go
    // to the wrong user, so none is set.
    if (profiles && !ids.isEmpty() && ids.size() == names.size()) {
        for (int i = 0; i < ids.size(); ++i) {
            if (ids.at(i).isEmpty())
                continue;
            if (TUserProfile* p = profiles->GetUserProfile(ids.at(i)))
                p->FullName = names.at(i);
        }
    }
    if (profiles && !attrs.getValue(13).isEmpty()) {
        // The user the reply was asked for gets the full name from attribute 200, separately from
        // the members.
        if (TUserProfile* p = profiles->GetUserProfile(attrs.getValue(13)))
            p->FullName = attrs.getValue(200);
    }
    if (OnQueryMembers)
        OnQueryMembers(this);
    fireStatus();
    // Comes last, so the member list is stored and the receivers of OnQueryMembers have run. Order
    // keys they subscribe are still filed in the sorted lists at that point and go out with this
    // data start. Once the data is ready, the call does nothing.
    InitAEITSData();
}
