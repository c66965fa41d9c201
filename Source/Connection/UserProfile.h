#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace rt {
class TCustomIniFile;
}

// A text and a number: the entry of the member list (and of other keyed lists of codes).
class TCustomRecord {
public:
    explicit TCustomRecord(const QString& text = QString(), int number = 0)
        : Text(text), Number(number) {}

    QString Text;
    int Number = 0;
};

// Records by key in the order they were added; the list owns them. Keys compare exactly
// unless told to ignore letter case.
class TCustomRecordList {
public:
    explicit TCustomRecordList(bool ignoreCase = false) : m_ignoreCase(ignoreCase) {}

    // Stores the record unless the key is present; returns the record kept under the key.
    TCustomRecord* AddItem(const QString& key, std::unique_ptr<TCustomRecord> record);
    TCustomRecord* GetItem(const QString& key) const;
    bool Contains(const QString& key) const { return GetItem(key) != nullptr; }
    TCustomRecord* GetByIndex(int index) const;
    const QString& KeyAt(int index) const { return m_keys.at(index); }
    QStringList Keys() const { return m_keys; }
    int Count() const { return int(m_keys.size()); }
    void Clear();

private:
    QString normalized(const QString& key) const { return m_ignoreCase ? key.toUpper() : key; }

    bool m_ignoreCase;
    QStringList m_keys;
    std::vector<std::unique_ptr<TCustomRecord>> m_records;
    QHash<QString, TCustomRecord*> m_index;
};

// A user's id and full name.
class TUserInfo {
public:
    TUserInfo(const QString& userId, const QString& fullName)
        : UserID(userId), FullName(fullName) {}

    QString UserID;
    QString FullName;
};

// The logged-in user beyond the session, as DB-Mode knows it from the broker's database:
// full name, flags, group, the member users whose orders this user may see, the dummy
// account, routing destinations, tradable markets and sound settings.
class TUserProfile {
public:
    // Reads the user's rows of database "zubdata" when the user is the session's own login.
    TUserProfile(const QString& userId, const QString& password);
    virtual ~TUserProfile();
    TUserProfile(const TUserProfile&) = delete;
    TUserProfile& operator=(const TUserProfile&) = delete;

    // The registered profile. With none, logs "No CustomLogin defined. Application quited",
    // asks the application to quit and returns nullptr.
    static TUserProfile* GetInstance();
    // Registers the profile (it is kept until exit or the next call; nullptr forgets it).
    static void setInstance(std::unique_ptr<TUserProfile> profile);

    // Whether an order or account of this user id and account belongs to this user.
    virtual bool isMine(const QString& userId, const QString& account) const;

    // The markets the user may trade: for each entitlement with "Trade" in it, the text before
    // the first "Trade". Built on first use.
    const QStringList& GetExchageTradeList();

    QString getCurrentSoundProfile() const;
    // The file of a sound event in the user's sound profile, else in "DefaultSound".
    void getCustomSound(const QString& event, QString& file) const;
    // The same without a profile instance: the preference dialog asks before and after login.
    static QString CustomSoundFile(const QString& event);
    void getSetting(const QString& section, const QString& key, QString& value) const;
    // The section's name=value lines of zubProfile.ini; every section name of the file goes
    // to ProfileSections.
    std::unique_ptr<QStringList> LoadCustomSetting(const QString& section);
    // The file in the current folder when it is there, else beside the program.
    static QString GetProfilePath(const QString& fileName);

    bool isAccessableUser(const QString& userId) const;
    const TCustomRecordList& GetAccessableUser() const { return MemberList; }
    // Adds each line of the member text and the extra user id, trimmed, when not empty and
    // not yet present. Existing entries stay.
    static void MemberListToHashList(TCustomRecordList& list, const QString& memberText,
                                     const QString& extraUserId);

    QString UserID;
    QString Password;
    QString UserGroup;
    QString FullName;
    int AdminUser = 0;
    QString MemberText;
    QString DummyAccount;
    bool Active = false;
    bool Loaded = false;
    QStringList RoutingDestinations;
    std::unique_ptr<rt::TCustomIniFile> ConfigFile;  // the messaging library's INI file
    TCustomRecordList MemberList;
    QChar ProfileKind;  // 'C' database profile, 'I' order-server profile
    QStringList ProfileSections;
    QString StatusText = QStringLiteral("Normal");

protected:
    // The common part of both kinds, without database access.
    TUserProfile(const QString& userId, const QString& password, QChar kind);

private:
    void loadFromDatabase();

    bool m_tradeListBuilt = false;
    QStringList m_tradeList;
};

// The profile of i-Mode and AE-Mode: no database; the order server sends the member list
// and the dummy account.
class TiUserProfile : public TUserProfile {
public:
    TiUserProfile(const QString& userId, const QString& password);

    // In AE-Mode the user id is compared, in the other modes the account.
    bool isMine(const QString& userId, const QString& account) const override;

    void setDummyAccount(const QString& text);
    void SetMemberList(const QString& text);
};

// Profiles of other users on demand (DB-Mode), and the names of users outside the member
// list. Holds the registered profile without owning it; owns every profile it made.
class TUserProfileList {
public:
    TUserProfileList();
    virtual ~TUserProfileList();
    TUserProfileList(const TUserProfileList&) = delete;
    TUserProfileList& operator=(const TUserProfileList&) = delete;

    static TUserProfileList* GetInstance();
    static void SetInstance(std::unique_ptr<TUserProfileList> list);

    TUserProfile* GetUserProfileByIndex(int index) const;
    virtual TUserProfile* GetUserProfile(const QString& userId);
    int GetUserProfileCount() const { return int(m_order.size()); }
    const TUserInfo* GetUserInfo(const QString& userId) const;

    bool LoadNonMemberUser = false;

protected:
    // Only the profile list (the order-server variant).
    struct ListOnly {};
    explicit TUserProfileList(ListOnly);
    TUserProfile* add(const QString& userId, std::unique_ptr<TUserProfile> profile);
    TUserProfile* find(const QString& userId) const;

private:
    void loadUserNames(const TUserProfile& own);

    QStringList m_order;
    QHash<QString, TUserProfile*> m_profiles;
    std::vector<std::unique_ptr<TUserProfile>> m_owned;
    QHash<QString, std::shared_ptr<TUserInfo>> m_userInfo;
};

class TiUserProfileList : public TUserProfileList {
public:
    TiUserProfileList();
    TUserProfile* GetUserProfile(const QString& userId) override;
};

// Exported for outside callers: the session manager's time-out is not kept here, so this only
// logs "set SSM timeout to <interval>".
extern "C" void setZubSessionTimer1(int interval);
