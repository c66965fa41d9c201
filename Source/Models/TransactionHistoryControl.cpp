/*
 * Sends history queries to the back office and turns its reply lines into events for listeners.
 * The client hands each line to OnReply, which guards handle; handle parses it into m_attrs, fills
 * a record and fires the data channel, then the last-data channel when the reply is complete.
 * Error lines and a lost link fire with no record, so listeners must accept nullptr. One m_attrs
 * is reused for every line, and m_last tells whether the latest reply has ended.
 */
#include "TransactionHistoryControl.h"

#include "AttrObject.h"
#include "Formatter.h"
#include "RecordCodec.h"
#include "zubLog.h"
#include "zubServiceClient.h"

#include "rtClock.h"
#include "rtCodePage.h"
#include "rtDialogs.h"
#include "rtException.h"
#include "rtLanguageModule.h"

#include <exception>

namespace {

std::unique_ptr<TransactionHistoryControl>& thInstance() {
    static std::unique_ptr<TransactionHistoryControl> model;
    return model;
}

QString thText(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

// A reply date "yyyy/mm/dd" held as "yyyy-mm-dd"; a missing or broken one is today.
QString thDate(const QString& text) {
    try {
        return TFormatter::FormatDateDash(TFormatter::ParseDateSlash(text));
    } catch (const std::exception&) {
        return rt::Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    }
}

}  // namespace

TransactionHistoryControl::TransactionHistoryControl(zubServiceClient* client)
    : m_client(client), m_attrs(std::make_unique<TAttrObject>()) {
    if (m_client) {
        // Both handlers capture this, so the destructor has to take them off the client.
        m_client->OnMessage = [this](QObject*, const QByteArray& line) { OnReply(line); };
        // The connection record keeps its own handler; the history hears of the link after it.
        m_previousConnect = m_client->OnConnect;
        m_client->OnConnect = [this](QObject* sender, bool up) {
            if (m_previousConnect)
                m_previousConnect(sender, up);
            LinkChanged(up);
        };
    }
}

// The client is used here, so it must outlive the model. The connect handler found at construction
// is put back.
TransactionHistoryControl::~TransactionHistoryControl() {
    if (m_client) {
        m_client->OnMessage = nullptr;
        m_client->OnConnect = m_previousConnect;
    }
}

void TransactionHistoryControl::LinkChanged(bool up) {
    if (up)
        return;
    // Set before the event, so that a listener asking LastRecord already sees that the reply is
    // over.
    m_last = true;
    FireChannelizedEvent(QLatin1String(LinkLostChannel), nullptr);
}

TransactionHistoryControl* TransactionHistoryControl::GetInstance() {
    return thInstance().get();
}

void TransactionHistoryControl::Install(std::unique_ptr<TransactionHistoryControl> model) {
    // An earlier model is destroyed by this assignment, and pointers from GetInstance to it end;
    // nullptr just removes it.
    thInstance() = std::move(model);
}

QString TransactionHistoryControl::RequestLine(const QString& command, const QString& account, const QString& from,
                                               const QString& to, const QString& user) {
    // The command is joined to the line as it is, without the field builder, so it needs its own
    // check. The values are checked as DDSAddString adds them, and an exception there also gives
    // an empty line.
    if (!RecordTextError(command).isEmpty())
        return {};
    QString line = command + u'|';
    try {
        DDSAddString(line, 10, account);
        DDSAddString(line, 1, from);
        DDSAddString(line, 2, to);
        DDSAddString(line, 74, user);
    } catch (const std::exception&) {
        return {};
    }
    return line;
}

bool TransactionHistoryControl::SendRequest(const QString& text) {
    if (!m_client)
        return false;
    // The text is not queued: after false the caller has to send it again once the link is up.
    if (!m_client->GetIsConnected()) {
        m_client->Connect();
        return false;
    }
    zubLogMsg(QStringLiteral(">BOAPI|") + text, zubLogInfo);
    m_client->SendMessage(rt::stringToAnsi(text));
    return true;
}

// Side 1 is a sell or a deposit and side 0 a buy or a withdrawal; another side or an unknown
// command gives an empty text. For example, "getmoneyvoucher" with side 1 gives the text of "Money
// Deposit".
QString TransactionHistoryControl::ActionText(const QString& command, int side) {
    if (side != 0 && side != 1)
        return {};
    if (command == QLatin1String("gettrade"))
        return thText(side == 1 ? "Trade Sell" : "Trade Buy");
    if (command == QLatin1String("getmoneyvoucher"))
        return thText(side == 1 ? "Money Deposit" : "Money Withdraw");
    if (command == QLatin1String("getstockvoucher"))
        return thText(side == 1 ? "Stock Deposit" : "Stock Withdraw");
    return {};
}

void TransactionHistoryControl::OnReply(const QByteArray& line) {
    zubLogMsg(QStringLiteral("BOAPI>") + rt::ansiToString(line), zubLogDump);
    try {
        handle(line);
    } catch (const std::exception& e) {
        // One bad line ends its own handling only.
        zubLogMsg(QStringLiteral("BOAPI line dropped: ") + QString::fromUtf8(e.what()), zubLogWarning);
    }
}

// Expects "<command>|<counter>|<fields>" for data and "ERROR|<fields>" for an error. A line with
// fewer than two bars is ignored and leaves m_last as it was.
void TransactionHistoryControl::handle(const QByteArray& line) {
    const qsizetype bar = line.indexOf('|');
    if (bar < 0)
        return;
    const QString command = rt::ansiToString(line.left(bar));
    const QByteArray rest = line.mid(bar + 1);
    if (!rest.contains('|'))
        return;
    m_last = false;
    if (command.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) != 0) {
        // The counter reads "number/total": "3/12" gives sequence 3 with more to come, "12/12" is
        // the last. Without a slash the whole counter is the sequence and the record does not
        // count as last. The two halves are compared as text.
        const QString counter = rt::ansiToString(rest.left(rest.indexOf('|')));
        const qsizetype slash = counter.indexOf(u'/');
        const QString sequence = slash < 0 ? counter : counter.left(slash);
        const bool last = slash >= 0 && sequence.compare(counter.mid(slash + 1), Qt::CaseInsensitive) == 0;
        // Cleared first, so that a tag this line lacks does not show the value of the line before.
        m_attrs->clear();
        m_attrs->processCommand("image|" + rest);
        bool ok = false;
        const int side = m_attrs->getValue(11).trimmed().toInt(&ok);
        // Throwing here drops the line before any listener hears of it; OnReply logs it.
        if (!ok)
            throw rt::Exception(QStringLiteral("tag 11 is not a whole number"));
        auto record = std::make_shared<TTransHistoryRecord>();
        record->Account = m_attrs->getValue(10);
        // Both dates go through thDate, so a record without a date carries today's and not an
        // empty text.
        record->TransDate = thDate(m_attrs->getValue(134));
        record->SettleDate = thDate(m_attrs->getValue(3005));
        record->Action = ActionText(command, side);
        record->Exchange = m_attrs->getValue(20);
        record->Currency = m_attrs->getValue(23);
        record->Symbol = m_attrs->getValue(0);
        record->Quantity = m_attrs->getDoubleValue(4);
        record->Price = m_attrs->getDoubleValue(3);
        record->Principal = m_attrs->getDoubleValue(46);
        record->Charge1 = m_attrs->getDoubleValue(402);
        record->Charge2 = m_attrs->getDoubleValue(405);
        record->CreditDebit = m_attrs->getDoubleValue(406);
        record->Description = m_attrs->getValue(25);
        record->Sequence = sequence;
        // Set before firing, so LastRecord is right inside the listeners. The last record goes out
        // twice, first on the data channel and then on the last-data channel.
        m_last = last;
        // The listener keeps a copy of what it needs; the record lives through both firings.
        FireChannelizedEvent(QLatin1String(DataChannel), record.get());
        if (last)
            FireChannelizedEvent(QLatin1String(LastDataChannel), record.get());
        return;
    }
    m_attrs->clear();
    // An error line has no counter, so a "1" is put where the data branch has one and the fields
    // keep their places.
    m_attrs->processCommand("image|1|" + rest);
    m_last = true;
    const QString kindOf = m_attrs->getValue(9);
    // The failed command comes back in tag 9; one that is not known here leaves the kind empty.
    const QString kind = kindOf == QLatin1String("gettrade")          ? thText("Trade")
                         : kindOf == QLatin1String("getmoneyvoucher") ? thText("Money Voucher")
                         : kindOf == QLatin1String("getstockvoucher") ? thText("Stock Voucher")
                                                                      : QString();
    const QString said = m_attrs->getValue(25);
    QString error;
    for (const char* known : {"Date Invalid", "Record not found", "Command unknown"})
        if (said == QLatin1String(known))
            error = thText(known);
    // The event below is fired only after this call returns, so listeners hear of the error after
    // the message.
    rt::MessageDlg(kind + u' ' + error + u'!', rt::mtWarning, rt::mbOK);
    FireChannelizedEvent(QLatin1String(LastDataChannel), nullptr);
}

TNotifyHandle TransactionHistoryControl::RegisterDataListener(TObjectRef key, TChangeNotifyEvent listener) {
    return ListenChannel(QLatin1String(DataChannel), std::move(listener), key);
}

TNotifyHandle TransactionHistoryControl::RegisterLastDataListener(TObjectRef key, TChangeNotifyEvent listener) {
    return ListenChannel(QLatin1String(LastDataChannel), std::move(listener), key);
}

TNotifyHandle TransactionHistoryControl::RegisterLinkLostListener(TObjectRef key, TChangeNotifyEvent listener) {
    return ListenChannel(QLatin1String(LinkLostChannel), std::move(listener), key);
}
