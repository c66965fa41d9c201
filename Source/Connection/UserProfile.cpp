#include "UserProfile.h"

#include <QRegularExpression>

#include "DatabaseAccess.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "UserConfigMgr.h"
#include "rtDatabase.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "zubIni.h"
#include "zubLog.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QFileInfo>

namespace {

std::unique_ptr<TUserProfile>& profileSlot() {
    static std::unique_ptr<TUserProfile> profile;
    return profile;
}

std::unique_ptr<TUserProfileList>& listSlot() {
    static std::unique_ptr<TUserProfileList> list;
    return list;
}

const QString kZubData = QStringLiteral("zubdata");
const QString kDefaultSound = QStringLiteral("DefaultSound");

// A flag column may be a bit, a number or a Y/N text, depending on the server's table.
bool flagValue(const rt::TField& field) {
    const QVariant value = field.Value();
    if (value.isNull())
        return false;
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return value.toDouble() != 0;
        default: {
            const QString text = value.toString().trimmed();
            return text.startsWith(u'Y', Qt::CaseInsensitive) ||
                   text.startsWith(u'T', Qt::CaseInsensitive) || text == QStringLiteral("1");
        }
    }
}

QString errorText(const std::exception& error) {
    if (const auto* rtError = dynamic_cast<const rt::Exception*>(&error))
        return rtError->message();
    return QString::fromLocal8Bit(error.what());
}

rt::TDatabase& requireZubData() {
    rt::TDatabase* database = TZubDM::GetInstance().GetDatabase(kZubData);
    if (!database)
        throw rt::EDatabaseError(QStringLiteral("Cannot connect to database ") + kZubData);
    return *database;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TCustomRecordList

TCustomRecord* TCustomRecordList::AddItem(const QString& key,
                                          std::unique_ptr<TCustomRecord> record) {
    if (TCustomRecord* present = GetItem(key))
        return present;
    TCustomRecord* kept = record.get();
    m_keys << key;
    m_records.push_back(std::move(record));
    m_index.insert(normalized(key), kept);
    return kept;
}

TCustomRecord* TCustomRecordList::GetItem(const QString& key) const {
    return m_index.value(normalized(key));
}

TCustomRecord* TCustomRecordList::GetByIndex(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_records.at(index).get();
}

void TCustomRecordList::Clear() {
    m_keys.clear();
    m_index.clear();
    m_records.clear();
}

// ---------------------------------------------------------------------------------------
// TUserProfile

TUserProfile::TUserProfile(const QString& userId, const QString& password, QChar kind)
    : UserID(userId), Password(password), ProfileKind(kind) {}

TUserProfile::TUserProfile(const QString& userId, const QString& password)
    : TUserProfile(userId, password, u'C') {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const bool ownUser = session && userId == session->GetLoginID();
    if (ownUser)
        loadFromDatabase();
    ConfigFile = zubIniFile();
    if (ownUser)
        MemberListToHashList(MemberList, MemberText, UserID);
}

TUserProfile::~TUserProfile() = default;

void TUserProfile::loadFromDatabase() {
    try {
        rt::TQuery query(&requireZubData());
        query.setSQL(QStringLiteral(
            "select Full_name, AdminUser, User_Group, member, DummyAc, Active from User_File"
            " where User_No = :UserId"));
        query.ParamByName(QStringLiteral("UserId")).setAsString(UserID);
        query.Open();
        FullName = UserID;
        if (!query.Eof()) {
            FullName = query.FieldByName(QStringLiteral("Full_name")).AsString();
            AdminUser = query.FieldByName(QStringLiteral("AdminUser")).AsInteger();
            UserGroup = query.FieldByName(QStringLiteral("User_Group")).AsString();
            MemberText = query.FieldByName(QStringLiteral("member")).AsString();
            DummyAccount = query.FieldByName(QStringLiteral("DummyAc")).AsString();
            Active = flagValue(query.FieldByName(QStringLiteral("Active")));
            Loaded = true;
        }
    } catch (const std::exception& error) {
        FullName = UserID;
        Loaded = false;
        zubLogMsg(QStringLiteral("Query user_file[%1] failed: %2").arg(UserID, errorText(error)),
                  zubLogError);
    }

    try {
        rt::TQuery query(&requireZubData());
        query.setSQL(QStringLiteral("select Exch_dest from orsconfig"));
        for (query.Open(); !query.Eof(); query.Next())
            RoutingDestinations << query.FieldByName(QStringLiteral("Exch_dest")).AsString();
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Query orsconfig[%1] failed: %2").arg(UserID, errorText(error)),
                  zubLogError);
    }

    try {
        TUserConfigMgr& config = TUserConfigMgr::GetInstance();
        QString sql = QStringLiteral(
            "select Attribute, Value from RiskMan_File where TargetSystem = 'ORD' and Attribute"
            " in ('ZUBBaseCurrency', 'TradeAbleCur', 'UnConvertCur')");
        if (config.GetBooleanValue(QStringLiteral("CLIENT APP"),
                                   QStringLiteral("UnconvertCurrencyByAccount")))
            sql += QStringLiteral(" and ReceiverID = '***'");
        rt::TQuery query(&requireZubData());
        query.setSQL(sql);
        for (query.Open(); !query.Eof(); query.Next()) {
            const QString attribute = query.FieldByName(QStringLiteral("Attribute")).AsString();
            const QString value = query.FieldByName(QStringLiteral("Value")).AsString();
            if (attribute == QStringLiteral("ZUBBaseCurrency"))
                config.BaseCurrency = value.isEmpty() ? QStringLiteral("HKD") : value;
            else if (attribute == QStringLiteral("TradeAbleCur"))
                config.SetMultiCurrencyList(value);
            else if (attribute == QStringLiteral("UnConvertCur"))
                config.SetAloneCurrencyList(value);
        }
    } catch (const std::exception&) {
        zubLogMsg(QStringLiteral("Query RiskMan_file failed"), zubLogError);
    }
}

TUserProfile* TUserProfile::GetInstance() {
    TUserProfile* profile = profileSlot().get();
    if (!profile) {
        zubLogMsg(QStringLiteral("No CustomLogin defined. Application quited"), zubLogError);
        QCoreApplication::quit();
    }
    return profile;
}

void TUserProfile::setInstance(std::unique_ptr<TUserProfile> profile) {
    profileSlot() = std::move(profile);
}

void TUserProfile::setDuplicateLogon(bool) {}

QString TUserProfile::GetURLAddress() {
    return QString();
}

bool TUserProfile::isMine(const QString& userId, const QString&) const {
    return userId == UserID;
}

const QStringList& TUserProfile::GetExchageTradeList() {
    if (!m_tradeListBuilt) {
        m_tradeListBuilt = true;
        if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance()) {
            // A market's right is its code and "Trade" ("SEHKTrade"); the rights of functions
            // that hold the word ("PostTradeAllocation", "Rpt.VornClientTrade") name no market.
            static const QRegularExpression market(QStringLiteral("^([A-Z0-9]+)Trade$"));
            for (const QString& code : session->GetEntitlements())
                if (const QRegularExpressionMatch m = market.match(code); m.hasMatch())
                    m_tradeList << m.captured(1);
        }
    }
    return m_tradeList;
}

QString TUserProfile::getCurrentSoundProfile() const {
    const QString sound = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                                    QStringLiteral("sound"));
    return sound.isEmpty() ? kDefaultSound : sound;
}

void TUserProfile::getCustomSound(const QString& event, QString& file) const {
    file = CustomSoundFile(event);
}

QString TUserProfile::CustomSoundFile(const QString& event) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    QString sound = config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("sound"));
    if (sound.isEmpty())
        sound = kDefaultSound;
    const QString file = config.GetStrValue(sound, event);
    return file.isEmpty() ? config.GetStrValue(kDefaultSound, event) : file;
}

void TUserProfile::getSetting(const QString& section, const QString& key, QString& value) const {
    value = TUserConfigMgr::GetInstance().GetStrValue(section, key);
}

std::unique_ptr<QStringList> TUserProfile::LoadCustomSetting(const QString& section) {
    rt::TMemIniFile ini(GetProfilePath(QStringLiteral("zubProfile.ini")));
    auto lines = std::make_unique<QStringList>(ini.ReadSectionValues(section));
    ProfileSections = ini.ReadSections();
    return lines;
}

QString TUserProfile::GetProfilePath(const QString& fileName) {
    const QString here = rt::currentFolder() + fileName;
    if (QFileInfo::exists(here))
        return here;
    return rt::programFolder() + fileName;
}

bool TUserProfile::isAccessableUser(const QString& userId) const {
    return MemberList.Contains(userId);
}

void TUserProfile::MemberListToHashList(TCustomRecordList& list, const QString& memberText,
                                        const QString& extraUserId) {
    QStringList ids = memberText.split(u'\n');
    ids << extraUserId;
    for (const QString& line : ids) {
        const QString id = line.trimmed();
        if (!id.isEmpty() && !list.Contains(id))
            list.AddItem(id, std::make_unique<TCustomRecord>(id));
    }
}

// ---------------------------------------------------------------------------------------
// TiUserProfile

TiUserProfile::TiUserProfile(const QString& userId, const QString& password)
    : TUserProfile(userId, password, u'I') {
    ConfigFile = zubIniFile();
    MemberListToHashList(MemberList, QString(), UserID);
}

bool TiUserProfile::isMine(const QString& userId, const QString& account) const {
    if (TKx2ApplicationProfile::GetInstance().Mode == 2)
        return userId == UserID;
    return account == UserID;
}

void TiUserProfile::setDummyAccount(const QString& text) {
    if (!text.isEmpty())
        DummyAccount = text;
}

void TiUserProfile::SetMemberList(const QString& text) {
    MemberText = text;
    MemberListToHashList(MemberList, MemberText, UserID);
}

// ---------------------------------------------------------------------------------------
// TUserProfileList

TUserProfileList::TUserProfileList(ListOnly) {}

TUserProfileList::TUserProfileList() {
    LoadNonMemberUser = TUserConfigMgr::GetInstance().GetBooleanValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("LoadNonMemberUser"));
    TUserProfile* own = TUserProfile::GetInstance();
    if (!own)
        return;
    add(own->UserID, nullptr);
    m_profiles.insert(own->UserID, own);
    if (own->MemberList.Count() > 1)
        loadUserNames(*own);
}

TUserProfileList::~TUserProfileList() = default;

void TUserProfileList::loadUserNames(const TUserProfile& own) {
    try {
        rt::TQuery query(&requireZubData());
        query.setSQL(QStringLiteral("select User_No,Full_Name from User_file"));
        for (query.Open(); !query.Eof(); query.Next()) {
            const QString userNo = query.FieldByName(QStringLiteral("User_No")).AsString();
            const QString fullName = query.FieldByName(QStringLiteral("Full_Name")).AsString();
            if (own.isAccessableUser(userNo)) {
                if (find(userNo))
                    continue;
                TUserProfile* profile =
                    add(userNo, std::make_unique<TUserProfile>(userNo, QString()));
                profile->FullName = fullName;
                profile->Loaded = true;
            } else if (LoadNonMemberUser) {
                if (auto info = m_userInfo.value(userNo))
                    info->FullName = fullName;
                else
                    m_userInfo.insert(userNo, std::make_shared<TUserInfo>(userNo, fullName));
            }
        }
    } catch (const std::exception&) {
        // The other users' names are a convenience; the list works without them.
    }
}

TUserProfile* TUserProfileList::add(const QString& userId, std::unique_ptr<TUserProfile> profile) {
    m_order << userId;
    TUserProfile* kept = profile.get();
    if (profile) {
        m_profiles.insert(userId, kept);
        m_owned.push_back(std::move(profile));
    }
    return kept;
}

TUserProfile* TUserProfileList::find(const QString& userId) const {
    return m_profiles.value(userId);
}

TUserProfileList* TUserProfileList::GetInstance() {
    return listSlot().get();
}

void TUserProfileList::SetInstance(std::unique_ptr<TUserProfileList> list) {
    listSlot() = std::move(list);
}

TUserProfile* TUserProfileList::GetUserProfileByIndex(int index) const {
    if (index < 0 || index >= GetUserProfileCount())
        return nullptr;
    return find(m_order.at(index));
}

TUserProfile* TUserProfileList::GetUserProfile(const QString& userId) {
    if (TUserProfile* known = find(userId))
        return known;
    TUserProfile* profile = add(userId, std::make_unique<TUserProfile>(userId, QString()));
    if (LoadNonMemberUser) {
        if (auto info = m_userInfo.value(userId))
            profile->FullName = info->FullName;
    }
    return profile;
}

const TUserInfo* TUserProfileList::GetUserInfo(const QString& userId) const {
    return m_userInfo.value(userId).get();
}

// ---------------------------------------------------------------------------------------
// TiUserProfileList

TiUserProfileList::TiUserProfileList() : TUserProfileList(ListOnly{}) {}

TUserProfile* TiUserProfileList::GetUserProfile(const QString& userId) {
    if (TUserProfile* known = find(userId))
        return known;
    return add(userId, std::make_unique<TiUserProfile>(userId, QString()));
}

extern "C" void setZubSessionTimer1(int interval) {
    zubLogMsg(QStringLiteral("set SSM timeout to ") + QString::number(interval), zubLogInfo);
}
