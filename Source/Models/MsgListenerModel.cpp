/*
 * Keeps a keyed list of settlement instructions and turns its records into the text and filter
 * decisions a view needs. Two inputs feed the list: paged query replies, split into tag and value
 * pairs, and a subscribed live item read by the same tags. The first Attach starts both and the
 * last Detach empties the list; in between, m_active lets events out. List listeners hear when the
 * last page is in, data listeners when the live item changes a record. The formatting and filter
 * functions at the end work on what they are passed and never touch the model.
 */
#include "MsgListenerModel.h"

#include "AttrObject.h"
#include "Kx2Utils.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "orderITS.h"
#include "subItem.h"
#include "zubContainers.h"

#include "rtCodePage.h"
#include "rtFolders.h"
#include "rtLanguageModule.h"
#include "rtSysUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace {

// Both GetInstance and ResetInstance work on this one pointer, hence the reference. After a reset
// the next GetInstance builds a fresh model.
std::unique_ptr<TMsgListenerModel>& instance() {
    static std::unique_ptr<TMsgListenerModel> model;
    return model;
}

QString loginUser() {
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        return profile->UserID;
    return {};
}

// The line break the back office writes inside an instruction's text.
const QString kBreak = QStringLiteral("#13#10");

// Surrounding blanks are allowed: " -1 " gives -1, while "x" or an empty text gives the fallback.
int statusOf(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

TMsgListenerModel::TMsgListenerModel() : m_records(std::make_unique<TElHashList>()) {
    // Read once, so a changed setting counts only for a new model. An empty value means no.
    m_multiLang = TUserConfigMgr::GetInstance()
                      .GetStrValue(QStringLiteral("CLIENT APP"), QStringLiteral("SupportMultiLang"))
                      .startsWith(u'Y', Qt::CaseInsensitive);
}

TMsgListenerModel::~TMsgListenerModel() {
    // The item holds a callback into this object, so it is taken off before the members go.
    if (m_item)
        m_item->DeleteOnData(this, &TMsgListenerModel::OnInternalMsgItem);
    if (orderITS* its = orderITS::GetInstance(); its && m_active)
        its->OnGetInternalMessageInfo = nullptr;
    clearRecords();
}

TMsgListenerModel& TMsgListenerModel::GetInstance() {
    if (!instance())
        instance() = std::make_unique<TMsgListenerModel>();
    return *instance();
}

void TMsgListenerModel::ResetInstance() {
    instance().reset();
}

// The list holds bare pointers that the model owns, so each record is deleted under its real type
// before the entries are dropped. Pointers handed out by At, Find or a data event are dead after
// this.
void TMsgListenerModel::clearRecords() {
    for (int i = 0; i < m_records->Count(); ++i)
        delete static_cast<TMsgListenerRecord*>(m_records->GetByIndex(i));
    m_records->Clear();
}

// Only the step from 0 to 1 starts the model; further views share the same records and
// subscription.
void TMsgListenerModel::Attach() {
    if (m_attached == 0)
        Start();
    ++m_attached;
}

// With two views the first call goes from 2 to 1 and returns, the second reaches 0 and tears down.
// The count never drops below zero.
void TMsgListenerModel::Detach() {
    if (m_attached > 0)
        --m_attached;
    if (m_attached > 0)
        return;
    if (m_item)
        m_item->DeleteOnData(this, &TMsgListenerModel::OnInternalMsgItem);
    // Start subscribes only while this is null, so clearing it lets a later Attach subscribe
    // again.
    m_item = nullptr;
    m_active = false;
    clearRecords();
}

void TMsgListenerModel::Start() {
    orderITS* its = orderITS::GetInstance();
    if (its) {
        // The handler is set before the query goes out, so that no reply can come in without one.
        its->OnGetInternalMessageInfo = [this](TAttrObject* attrs, const QByteArray& raw) {
            OnInternalMessageInfo(attrs, raw);
        };
        its->QueryInternalMessageInfo(QString(), loginUser());
        if (!m_item) {
            m_item = its->SubscribeSymbol(QStringLiteral("SIInternalMsg"));
            // An item that already has a state is read at once. On a first start m_active is still
            // false here, so the record is stored without a data event.
            if (m_item->state != 0)
                OnInternalMsgItem(m_item);
            m_item->AddOnData(this, &TMsgListenerModel::OnInternalMsgItem);
        }
    }
    // Set even without an order server: the model then counts as running with an empty list.
    m_active = true;
}

// For "customquery|1/2|160|A1|5|2" the page is 1 of 2, so the list is emptied first; the pairs
// give id A1 and status 2, and no list event follows until page 2 of 2 arrives.
void TMsgListenerModel::OnInternalMessageInfo(TAttrObject*, const QByteArray& raw) {
    const QList<QByteArray> fields = raw.split('|');
    if (fields.size() < 2)
        return;
    const QString page = rt::ansiToString(fields.at(1));
    const qsizetype slash = page.indexOf(u'/');
    const QString number = slash < 0 ? page : page.left(slash);
    const QString pages = slash < 0 ? QString() : page.mid(slash + 1);
    // Page 1 begins a new answer, so a repeated query replaces the old records instead of adding
    // to them.
    if (number.compare(QLatin1String("1"), Qt::CaseInsensitive) == 0)
        clearRecords();
    // Compared as text: "2/2" is the last page, and so is "0/0", which means an empty answer still
    // fires the list event. A page without a slash has no total and is last only when it is empty
    // too.
    const bool last = number.compare(pages, Qt::CaseInsensitive) == 0;

    // When the id is already in the list, this record is freed on return and the stored one stays
    // as it is.
    auto record = std::make_unique<TMsgListenerRecord>();
    bool any = false;
    // Pairs start after the page field. The bound i + 1 drops a closing tag that has no value.
    for (int i = 2; i + 1 < fields.size(); i += 2) {
        bool ok = false;
        const int tag = fields.at(i).toInt(&ok);
        if (!ok)
            continue;
        const QByteArray& value = fields.at(i + 1);
        switch (tag) {
        case 5: record->Status = statusOf(rt::ansiToString(value), 0); break;
        case 158: record->MessageType = rt::ansiToString(value); break;
        case 160: record->MessageId = rt::ansiToString(value); break;
        case 161: record->Sender = rt::ansiToString(value); break;
        case 162: record->Remark = rt::ansiToString(value); break;
        case 163: record->Title = rt::ansiToString(value); break;
        case 501: record->ArrivalTime = rt::ansiToString(value); break;
        // The one field whose code page depends on the language setting; the others go through
        // ansiToString.
        case 200: record->Text = DeCodeChinese(value, m_multiLang ? 54936 : 950); break;
        // This continues the loop, not just the switch, so a line with only unknown tags never
        // sets any.
        default: continue;
        }
        any = true;
    }
    // The empty answer ("0/0") and a line without an id add nothing.
    if (any && !record->MessageId.isEmpty() && !m_records->GetItem(record->MessageId)) {
        // The id is copied first because release() empties the pointer, and the order in which
        // call arguments are evaluated is not fixed.
        const QString id = record->MessageId;
        m_records->AddItem(id, record.release());
    }
    if (last && m_active)
        m_notifier.FireChannelizedEvent(QLatin1String(ListChannel), m_records.get());
}

void TMsgListenerModel::OnInternalMsgItem(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    // Other states are ignored and leave the list untouched.
    if (!item || (item->state != 1 && item->state != 3))
        return;
    const QString id = item->getValue(160).trimmed();
    if (id.isEmpty())
        return;
    auto* record = static_cast<TMsgListenerRecord*>(m_records->GetItem(id));
    // A known record is updated in place, so a pointer a view already holds keeps showing the
    // current values.
    if (!record) {
        record = new TMsgListenerRecord;
        m_records->AddItem(id, record);
    }
    record->MessageId = id;
    record->ArrivalTime = item->getValue(501);
    record->Sender = item->getValue(161);
    record->Title = item->getValue(163);
    record->MessageType = item->getValue(158);
    record->Remark = item->getValue(162);
    // A status that is not a number leaves the one held: a garbled update must not show a
    // rejected instruction as pending.
    const QString status = item->getValue(5);
    // With -1 held, an empty status gives 0, "x" keeps -1 and "2" gives 2.
    record->Status = status.trimmed().isEmpty() ? 0 : statusOf(status, record->Status);
    QString text = item->getValue(200);
    // Empty parts add no break: "A" in 200, "B" in 201 and "C" in 203 give "A#13#10B#13#10C",
    // which FormatContent later splits into three lines.
    for (int tag = 201; tag <= 210; ++tag) {
        const QString line = item->getValue(tag);
        if (!line.isEmpty())
            text += kBreak + line;
    }
    record->Text = text;
    if (m_active)
        m_notifier.FireChannelizedEvent(QLatin1String(DataChannel), record);
}

// The event carries the one record that changed.
TNotifyHandle TMsgListenerModel::RegisterDataListener(TObjectRef key, TChangeNotifyEvent listener) {
    return m_notifier.ListenChannel(QLatin1String(DataChannel), std::move(listener), key);
}

// The event carries the whole record list.
TNotifyHandle TMsgListenerModel::RegisterListListener(TObjectRef key, TChangeNotifyEvent listener) {
    return m_notifier.ListenChannel(QLatin1String(ListChannel), std::move(listener), key);
}

int TMsgListenerModel::Count() const {
    return m_records->Count();
}

const TMsgListenerRecord* TMsgListenerModel::At(int index) const {
    return static_cast<const TMsgListenerRecord*>(m_records->GetByIndex(index));
}

// Null when the id is not held. The record stays the model's.
const TMsgListenerRecord* TMsgListenerModel::Find(const QString& messageId) const {
    return static_cast<const TMsgListenerRecord*>(m_records->GetItem(messageId));
}

// --- what the view shows ---

namespace MsgListener {

namespace {

// These three arrays run in parallel: index 2 is the stock deposit in each. A new or moved kind
// must change all of them and the loops that count to 4.
const char* const kCodes[] = {"CD", "CW", "SD", "SW"};
const char* const kNames[] = {"Cash Deposit", "Cash Withdrawal", "Stock Deposit", "Stock Withdrawal"};
const char* const kCaptionKeys[] = {"Res_CashDeposit", "Res_CashWithdraw", "Res_StockDeposit",
                                    "Res_StockWithdraw"};

QString text(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

}  // namespace

TKindTexts DefaultKindTexts() {
    TKindTexts texts;
    for (int i = 0; i < 4; ++i) {
        const QString code = QLatin1String(kCodes[i]);
        texts.names.insert(code, text(kNames[i]));
        // The full phrase, such as "Settlement (Cash Deposit)", is looked up as one text, whereas
        // ApplyKindCaptions translates only the word "Settlement".
        texts.captions.insert(code,
                              rt::moduleText(QStringLiteral("Settlement (%1)").arg(QLatin1String(kNames[i]))));
    }
    return texts;
}

QHash<QString, QString> ReadKindCaptions(const QString& folder, int language) {
    const char* file = language == 2 ? "ZHH.txt" : language == 3 ? "CHS.txt" : "ENG.txt";
    QFile in(QDir(folder).filePath(QStringLiteral("ResourceFile/") + QLatin1String(file)));
    QHash<QString, QString> found;
    // A missing file gives an empty result, with which ApplyKindCaptions leaves the default texts
    // standing.
    if (!in.open(QIODevice::ReadOnly))
        return found;
    QString content = QString::fromUtf8(in.readAll());
    // A byte order mark left in place would become part of the first key and keep it from
    // matching.
    if (content.startsWith(QChar(0xfeff)))
        content.remove(0, 1);
    for (QString line : content.split(u'\n')) {
        // Without this a blank line of a Windows file would not count as empty, and captions would
        // end in a carriage return.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        const qsizetype comma = line.indexOf(u',');
        if (comma < 0)
            continue;
        // Only the first comma separates: "Res_CashDeposit,Cash, in" gives "Cash, in" for CD. If a
        // key is repeated, the later line wins.
        const QString key = line.left(comma).trimmed();
        for (int i = 0; i < 4; ++i)
            if (key.compare(QLatin1String(kCaptionKeys[i]), Qt::CaseInsensitive) == 0)
                found.insert(QLatin1String(kCodes[i]), line.mid(comma + 1));
    }
    return found;
}

void ApplyKindCaptions(TKindTexts& texts, const QHash<QString, QString>& byCode) {
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it) {
        texts.names.insert(it.key(), it.value());
        texts.captions.insert(it.key(), text("Settlement") + QStringLiteral(" (") + it.value() + u')');
    }
}

QString CaptionFolder() {
    return rt::programFolder();
}

// The default of 1 leads ReadKindCaptions to the English file.
int PreferenceLanguage() {
    return TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"), 1);
}

QString StatusText(int status) {
    switch (status) {
    case 0: return text("Pend");
    case 1: return text("In Progress");
    case 2: return text("Confirm");
    case -1: return text("Reject");
    default: return {};
    }
}

// In "Confirmed by AB on 10-11" the marks stand at 9 and 15, so the actor is the 2 characters from
// 13 and the time becomes "10/11". A remark lacking either mark gives an empty text.
QString FormatRemark(const QString& remark) {
    const qsizetype by = remark.indexOf(QLatin1String(" by "));
    const qsizetype on = remark.indexOf(QLatin1String(" on "));
    if (by < 0 || on < 0)
        return {};
    // In "Confirmed by on X" the marks share a blank: by is 9 and on is 12. The length would be
    // -1, which mid() takes as the whole rest, so the actor is left empty instead.
    const QString actor = by + 4 <= on ? remark.mid(by + 4, on - by - 4).trimmed() : QString();
    const QString time = remark.mid(on + 4).trimmed().replace(u'-', u'/');
    const char* form = remark.contains(QLatin1String("Acknowledged")) ? "Acknowledged by %s on %s"
                       : remark.contains(QLatin1String("Confirmed"))  ? "Confirmed by %s on %s"
                       : remark.contains(QLatin1String("Rejected"))   ? "Rejected by %s on %s"
                                                                      : nullptr;
    if (!form)
        return {};
    // Filled by position, so an actor or time holding "%s" stays as written.
    const QStringList parts = text(form).split(QStringLiteral("%s"));
    // A translation must keep exactly two "%s", or there is no place for both values.
    if (parts.size() != 3)
        return {};
    return parts.at(0) + actor + parts.at(1) + time + parts.at(2);
}

QString FormatContent(const QString& type, const QString& content) {
    static const QStringList cd = {"Means of Deposit", "Cash", "Cheque", "Transfer - ATM",
                                   "Transfer - Internet", "Date(dd/MM/yyyy)", "Amount", "Currency",
                                   "Reference no.", "Deposit Bank"};
    static const QStringList cw = {"Means of Withdrawal",
                                   "Cheque deposit to pre-register bank account",
                                   "Cheque collect in person",
                                   "CHATS (service charge required)",
                                   "Telegraphic Transfer (service charge required)",
                                   "Cheque deposit to other bank account",
                                   "Amount", "Currency", "Bank Name", "Bank Address",
                                   "A/C Holder Name", "A/C Number", "Remark"};
    static const QStringList stock = {"Symbol", "Amount", "HKSCC ID of Counter Party",
                                      "Name of Counter Party", "Contact Person of Counter",
                                      "Contact Number of Counter", "Client Name", "Client Code",
                                      "Client Contact Number", "Payment Instruction",
                                      "Physical Delivery"};
    // An unknown type leaves this empty, so its text only gets its breaks turned into line ends.
    QStringList labels;
    if (type == QLatin1String("CD"))
        labels = cd;
    else if (type == QLatin1String("CW"))
        labels = cw;
    else if (type == QLatin1String("SD"))
        labels = QStringList{"Delivery through CCASS (Deposit)"} + stock;
    else if (type == QLatin1String("SW"))
        labels = QStringList{"Delivery through CCASS (Withdrawal)"} + stock;
    QStringList lines = QString(content).replace(kBreak, QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
    // Only the label of a line is translated: what follows its ": " is the client's own text
    // (a bank called "Cash Bank" keeps its name). A line without a value is a label whole.
    for (QString& line : lines) {
        qsizetype end = line.indexOf(u':');
        if (end < 0)
            end = line.size();
        QString label = line.left(end);
        QString value = line.mid(end);
        // The means is one of the fixed words the wizard writes, not typed text.
        if (label == QLatin1String("Means of Deposit") || label == QLatin1String("Means of Withdrawal")) {
            // For "Means of Deposit: Cash" the value is ": Cash"; skipping the colon gives "Cash",
            // which is in the list and is translated. The test needs the label still untranslated,
            // so it comes before the loop below.
            const QString chosen = value.mid(1).trimmed();
            if (labels.contains(chosen))
                value.replace(chosen, rt::moduleText(chosen));
        }
        for (const QString& word : labels) {
            const QString translated = rt::moduleText(word);
            if (translated != word)
                label.replace(word, translated);
        }
        line = label + value;
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool PassesFilter(const TMsgListenerRecord& record, const TFilter& filter) {
    if (record.Sender != filter.user)
        return false;
    if (filter.selectedCode.isEmpty())
        return false;
    // A user holding all four codes sees each type, even one outside the four. With only CD and SD
    // held, a CW record is refused.
    if (filter.selectedCode == QLatin1String("All")) {
        const bool holdsAll = filter.codes.contains(QLatin1String("CD")) &&
                              filter.codes.contains(QLatin1String("CW")) &&
                              filter.codes.contains(QLatin1String("SD")) &&
                              filter.codes.contains(QLatin1String("SW"));
        if (!holdsAll && !filter.codes.contains(record.MessageType))
            return false;
    } else if (record.MessageType != filter.selectedCode) {
        return false;
    }
    // The window includes its first day: with 7 days and today the 20th, the 13th passes and the
    // 12th does not. An unreadable arrival time fails here, but passes when no window is set.
    if (filter.days >= 0) {
        const QDateTime at = QDateTime::fromString(record.ArrivalTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!at.isValid() || at.date() < filter.today.addDays(-filter.days))
            return false;
    }
    // A status outside these four is hidden whatever the flags say; StatusText has no words for it
    // either.
    switch (record.Status) {
    case 0: return filter.pend;
    case 1: return filter.inProgress;
    case 2: return filter.confirm;
    case -1: return filter.reject;
    default: return false;
    }
}

// A blank setting gives the default list. Otherwise items that are not whole numbers are skipped:
// "7,x,30" gives 7 and 30, and "x" alone gives an empty list, not the default.
QList<int> ArrivalDays(const QString& setting) {
    if (setting.trimmed().isEmpty())
        return {7, 14, 30, 60, 90};
    QList<int> days;
    for (const QString& item : setting.split(u',')) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (ok)
            days << n;
    }
    return days;
}

}  // namespace MsgListener
