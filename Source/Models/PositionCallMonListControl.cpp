/*
 * Builds "|"-separated margin call queries, sends them over one socket client, and turns the
 * answer lines into records for listeners. A query runs from SendQuery through BuildQuery to the
 * client. An answer comes in through the client's OnMessage to ProcessLine, which either handles a
 * start, end or status line or fills a record from m_row and passes it to FireData. RecordTaken
 * decides, during that one dispatch, who owns the record. Language mode and code page are read
 * once, in the constructor.
 */
#include "PositionCallMonListControl.h"

#include "Kx2ConnectionManager.h"
#include "RecordCodec.h"
#include "UserConfigMgr.h"
#include "zubFormat.h"
#include "zubLog.h"
#include "zubServiceClient.h"

#include "rtCodePage.h"

#include <memory>

namespace pcmlist {

// Holds the control given to SetInstance, not owned; null makes GetInstance fall back to the
// program's own. Being a function-local static, it is ready whenever it is first asked for.
TPositionCallMonListControl*& pcmInstalled() {
    static TPositionCallMonListControl* control = nullptr;
    return control;
}

// The text between "|<tag>|" and the next "|" of a raw line; the bytes as they came.
QByteArray rawField(const QByteArray& line, int tag) {
    // After the split, index 0 is the leading word and tags sit at odd indexes with their value
    // behind them: "x|21|AB|" gives x, 21, AB and an empty tail, so tag 21 returns AB. The first
    // match wins, and a tag with nothing after it is passed over.
    const QList<QByteArray> fields = line.split('|');
    for (int i = 1; i + 1 < fields.size(); i += 2)
        if (fields[i] == QByteArray::number(tag))
            return fields[i + 1];
    return {};
}

}  // namespace pcmlist

using namespace pcmlist;

TPositionCallMonListControl::TPositionCallMonListControl(zubServiceClient* client) : m_client(client) {
    // A null client is allowed: queries can still be built, but SendQuery then returns false.
    if (m_client) {
        // The margin call server speaks to this model only.
        m_client->OnMessage = [this](QObject*, const QByteArray& line) { ProcessLine(line); };
    }
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    m_multiLang = config.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("SupportMultiLang"))
                      .startsWith(u'Y', Qt::CaseInsensitive);
    bool ok = false;
    const int page =
        config.GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("CodePage")).trimmed().toInt(&ok);
    // A numeric CodePage is taken as it is; an empty or non-numeric one falls back by language
    // mode, so "" with SupportMultiLang "Yes" gives 54936 and with "No" gives 950.
    m_codePage = ok ? page : (m_multiLang ? 54936 : 950);
}

TPositionCallMonListControl::~TPositionCallMonListControl() {
    // The handler captures this, so it has to go before the control does. The client itself is not
    // deleted here, and must still exist at this point.
    if (m_client)
        m_client->OnMessage = nullptr;
    // Destroying a control that is not the installed one leaves the installed one in place.
    if (pcmInstalled() == this)
        pcmInstalled() = nullptr;
}

TPositionCallMonListControl* TPositionCallMonListControl::GetInstance() {
    if (pcmInstalled())
        return pcmInstalled();
    // Made by the first view and kept to the end of the program, like the connection.
    static TPositionCallMonListControl* program = [] {
        // Runs once, on the first call that finds no installed control, so the MARGINCALL
        // connection has to exist by then: the client found here is kept for good.
        TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
        zubServiceClient* client = manager && manager->MARGINCALL ? manager->MARGINCALL->client() : nullptr;
        return new TPositionCallMonListControl(client);
    }();
    return program;
}

void TPositionCallMonListControl::SetInstance(TPositionCallMonListControl* control) {
    pcmInstalled() = control;
}

QString TPositionCallMonListControl::GetClientTypeText(const QString& code) {
    bool ok = false;
    const int value = code.trimmed().toInt(&ok);
    // Text that is no number gives an empty string, as an unlisted code does; blanks around the
    // number do not matter, so " 1 " is still a margin client.
    if (!ok)
        return {};
    switch (value) {
    case 0:
        return QStringLiteral("Cash Client");
    case 1:
        return QStringLiteral("Margin Client");
    case 5:
        return QStringLiteral("DVP Client");
    default:
        return {};
    }
}

QString TPositionCallMonListControl::BuildRatioQuery(const QString& user, const QString& value) {
    QString line = QStringLiteral("PRO|");
    try {
        DDSAddString(line, 13, user);
        // The value is "ratio" or "ratio,cash", split at the first comma. "50" sends 471 alone;
        // "50,1000" sends 471=50 and 474=1000; "50," sends 471=50 and 474=0; ",1000" sends 474
        // alone; "," gives no query.
        const int comma = value.indexOf(u',');
        if (comma < 0) {
            DDSAddString(line, 471, value);
            return line;
        }
        const QString ratio = value.left(comma);
        const QString cash = value.mid(comma + 1);
        if (ratio.isEmpty() && cash.isEmpty())
            return {};
        if (!ratio.isEmpty())
            DDSAddString(line, 471, ratio);
        DDSAddString(line, 474, cash.isEmpty() ? QStringLiteral("0") : cash);
    } catch (const EUnsafeRecordValue&) {
        // The half-built line is dropped, so the caller sees the same empty result as for a value
        // with neither part.
        return {};
    }
    return line;
}

QString TPositionCallMonListControl::BuildQuery(int kind, const QString& user, const QString& value) {
    try {
        QString line;
        switch (kind) {
        case qkSymbol:
            line = QStringLiteral("POD|");
            DDSAddString(line, 13, user);
            DDSAddString(line, 0, value);
            return line;
        case qkAmount:
            line = QStringLiteral("MCA|");
            DDSAddString(line, 13, user);
            DDSAddString(line, 996, value);
            return line;
        case qkRatio:
            return BuildRatioQuery(user, value);
        // This kind carries the user only; value is ignored.
        case qkRatio10:
            line = QStringLiteral("PROM|");
            DDSAddString(line, 13, user);
            return line;
        default:
            return {};
        }
    } catch (const EUnsafeRecordValue&) {
        return {};
    }
}

bool TPositionCallMonListControl::SendQuery(int kind, const QString& user, const QString& value) {
    const QString line = BuildQuery(kind, user, value);
    // Checked before the link, so an unusable value is logged even while disconnected.
    if (line.isEmpty()) {
        zubLogMsg(QStringLiteral("Margin Call Server: query refused: ") + value, zubLogWarning);
        return false;
    }
    if (!m_client)
        return false;
    if (!m_client->GetIsConnected()) {
        m_client->Connect();
        return false;
    }
    m_client->SendMessage(rt::stringToAnsi(line));
    zubLogMsg(QStringLiteral(">Margin Call Server|") + line, zubLogInfo);
    return true;
}

bool TPositionCallMonListControl::SendQueryToUsers(int kind, const QStringList& users, const QString& value) {
    bool sent = false;
    // A failed send does not stop the loop; the users after it still get their query.
    for (const QString& user : users)
        sent = SendQuery(kind, user, value);
    return sent;
}

TNotifyHandle TPositionCallMonListControl::RegisterDataCallback(TObjectRef owner,
                                                                std::function<void(TPositionCallMonData*)> handler) {
    return ListenChannel(
        CID_PositionCallMonData,
        [handler = std::move(handler)](TObjectRef event, TObjectRef) {
            // An event holding another type gives null here and is skipped, so handler can rely on
            // a non-null record.
            if (TPositionCallMonData* record = event.as<TPositionCallMonData>())
                handler(record);
        },
        owner);
}

void TPositionCallMonListControl::FireData(TPositionCallMonData* record) {
    // Owns the record during the dispatch, so listeners must be done with it when this method
    // returns unless one set RecordTaken. The flag is cleared first so that an earlier setting
    // cannot leak this record, and as it is shared by all listeners, only one may keep the record.
    std::unique_ptr<TPositionCallMonData> owned(record);
    RecordTaken = false;
    FireChannelizedEvent(CID_PositionCallMonData, record);
    // A record no listener kept goes with this call.
    if (RecordTaken)
        (void)owned.release();
    RecordTaken = false;
}

void TPositionCallMonListControl::ProcessLine(const QByteArray& line) {
    const QString text = rt::ansiToString(line);
    const QString word = text.section(u'|', 0, 0);
    zubLogMsg(QStringLiteral("Margin Call Server>") + text, zubLogDump);
    if (word == QLatin1String("start")) {
        if (OnQueryStart)
            zubLogMsg(QStringLiteral("Margin Call Server>") + text, zubLogInfo);
        return;
    }
    if (word == QLatin1String("end")) {
        if (OnQueryEnd) {
            OnQueryEnd(this, text);
            zubLogMsg(QStringLiteral("Margin Call Server>") + text, zubLogInfo);
        }
        return;
    }
    if (word == QLatin1String("STATUS")) {
        if (OnStatus) {
            OnStatus(this);
            zubLogMsg(QStringLiteral("Margin Call Server>") + text, zubLogInfo);
        }
        return;
    }
    // Without this, a field absent from the new line would keep the value of the row before.
    m_row.clear();
    m_row.processCommand(QByteArray("image|") + line);
    auto* record = new TPositionCallMonData;
    record->Account = m_row.getValue(10);
    // The name is taken from the raw bytes, not from text, because its encoding is chosen
    // separately: 54936 in multi-language mode whatever CodePage says, else the configured page.
    const QByteArray name = rawField(line, 21);
    record->Name = DeCodeChinese(name, m_multiLang ? 54936 : m_codePage);
    record->ClientTypeText = GetClientTypeText(m_row.getValue(11));
    record->AECode = m_row.getValue(13);
    record->Shares = m_row.getDoubleValue(4);
    record->PortfolioMarketValue = m_row.getDoubleValue(998);
    record->TDCash = m_row.getDoubleValue(474);
    record->TDBalanceMV = m_row.getDoubleValue(996);
    record->PositionRatio = m_row.getDoubleValue(471);
    record->Price = m_row.getDoubleValue(3);
    record->TotalMarginValue = m_row.getDoubleValue(997);
    // Ownership passes on here; the record may already be deleted when the call returns.
    FireData(record);
}
