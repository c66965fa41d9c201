#pragma once

#include "ChangeNotifier.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TAttrObject;
class TElHashList;
class TsubItem;

// One settlement instruction of the internet client as the back office keeps it.
struct TMsgListenerRecord {
    QString MessageId;    // 160
    QString ArrivalTime;  // 501, "yyyy-MM-dd HH:nn:ss"
    QString Sender;       // 161
    QString Title;        // 163
    QString MessageType;  // 158: CD, CW, SD, SW
    int Status = 0;       // 5: 0 pending, 1 in progress, 2 confirmed, -1 rejected
    QString Remark;       // 162
    QString Text;         // 200, then 201-210 each after "#13#10"
};

// The client's settlement instructions: loaded with the order server's
// GetInternalMessageInfo query and kept current from the live item "SIInternalMsg". One per
// program; it runs while at least one view is attached.
class TMsgListenerModel {
public:
    static constexpr const char* DataChannel = "CID_MESSAGELISTENERDATA";
    static constexpr const char* ListChannel = "CID_MESSAGELISTENERHAS";

    TMsgListenerModel();
    ~TMsgListenerModel();
    TMsgListenerModel(const TMsgListenerModel&) = delete;
    TMsgListenerModel& operator=(const TMsgListenerModel&) = delete;

    static TMsgListenerModel& GetInstance();
    static void ResetInstance();

    void Attach();
    void Detach();
    void Start();
    int AttachedCount() const { return m_attached; }
    bool Active() const { return m_active; }

    // One reply line of GetInternalMessageInfo: "customquery|<page>/<pages>|<pairs>".
    void OnInternalMessageInfo(TAttrObject* attrs, const QByteArray& raw);
    // The live item after an image or update.
    void OnInternalMsgItem(void* item);

    [[nodiscard]] TNotifyHandle RegisterDataListener(TObjectRef key, TChangeNotifyEvent listener);
    [[nodiscard]] TNotifyHandle RegisterListListener(TObjectRef key, TChangeNotifyEvent listener);

    int Count() const;
    const TMsgListenerRecord* At(int index) const;
    const TMsgListenerRecord* Find(const QString& messageId) const;
    TChangeNotifier& Notifier() { return m_notifier; }

private:
    void clearRecords();

    std::unique_ptr<TElHashList> m_records;
    TChangeNotifier m_notifier;
    TsubItem* m_item = nullptr;
    int m_attached = 0;
    bool m_active = false;
    bool m_multiLang = false;
};

// What the message listener view shows of a record, kept apart from the widgets.
namespace MsgListener {

// The captions of the four instruction kinds ("Settlement (Cash Deposit)") and their names
// ("Cash Deposit"), as the language's caption file may rename them.
struct TKindTexts {
    QHash<QString, QString> captions, names;  // by code CD, CW, SD, SW
};
TKindTexts DefaultKindTexts();
// Reads "ResourceFile/ENG.txt" (ZHH.txt for language 2, CHS.txt for 3) under the folder:
// UTF-8 "key,text" lines up to the first empty one. The kind keys found, by code.
QHash<QString, QString> ReadKindCaptions(const QString& folder, int language);
void ApplyKindCaptions(TKindTexts& texts, const QHash<QString, QString>& byCode);
// The language's caption file of the program: under the program's folder.
QString CaptionFolder();
int PreferenceLanguage();

QString StatusText(int status);
QString FormatRemark(const QString& remark);
QString FormatContent(const QString& type, const QString& text);

struct TFilter {
    QString user;          // the logged-in user
    QString selectedCode;  // "All", a code, or empty when no type entry is selected
    QStringList codes;     // the codes the user holds, in list order
    int days = -1;         // the arrival window; -1 when no entry is selected
    QDate today;
    bool pend = true, inProgress = true, confirm = true, reject = true;
};
bool PassesFilter(const TMsgListenerRecord& record, const TFilter& filter);
// The entries of CLIENT APP ArrivalDates: a whole number of days per item.
QList<int> ArrivalDays(const QString& setting);

}  // namespace MsgListener
