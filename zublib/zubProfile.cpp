/*
 * Answers attribute requests for accounts, symbols, users, exchanges and the whole system from
 * cached lists, each filled by one database query on first request. All functions share a single
 * static state holding the prepared queries, the two callbacks and the cache. initializeProfile
 * must build the queries before a profile is loaded; a get function then goes through the cache,
 * whose miss constructs the profile and so runs its query. Change notices enter through
 * processProfile, which either calls a callback or edits the cached profile in place. Dropping the
 * cache leaves the queries ready, so later requests simply load again.
 */
#include "zubProfile.h"

#include "rtDatabase.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <memory>

namespace {

// The numbers themselves matter: kindQuery writes them into the SQL and processProfile matches
// them against the receiver type of a notice, so a changed value selects other rows and other
// notices.
enum ReceiverType { rtSymbol = 0, rtAccount = 10, rtUser = 13, rtExchange = 20 };

// Builds the text for one kind and leaves the receiver id as a named parameter. For example,
// RiskMan_File, rtUser and "muser" end in receiverType='13' and receiverID=:muser. Only constants
// from this code go into the text; ids are bound later by loadDB.
QString kindQuery(const char* table, int receiverType, const char* param) {
    return QStringLiteral(
               "select attribute,value from %1 where TargetSystem='ORD' and "
               "receiverType='%2' and receiverID=:%3")
        .arg(QLatin1String(table))
        .arg(receiverType)
        .arg(QLatin1String(param));
}

// A null query means that initializeProfile has not run or was undone; null profiles only means
// that the cache is empty at the moment.
struct ProfileState {
    QString allCode = QStringLiteral("ALL");
    rt::TDatabase* database = nullptr;
    std::unique_ptr<rt::TQuery> accountQuery;
    std::unique_ptr<rt::TQuery> symbolQuery;
    std::unique_ptr<rt::TQuery> userQuery;
    std::unique_ptr<rt::TQuery> exchangeQuery;
    std::unique_ptr<rt::TQuery> omQuery;
    TMarketRatioEvent onMarketRatio;
    TMarginEvent onMargin;
    std::unique_ptr<zubProfiles> profiles;

    ~ProfileState() {
        // Profiles go before the queries they were read with.
        profiles.reset();
    }
};

ProfileState& profileState() {
    static ProfileState s;
    return s;
}

// Turns use before initialization into an exception instead of a null access. It is called from
// the profile constructors, so a cached profile can still be returned without passing this check.
rt::TQuery* requireQuery(const std::unique_ptr<rt::TQuery>& query) {
    if (!query)
        throw EProfileError(
            QStringLiteral("initializeProfile must be called before using zubProfile."));
    return query.get();
}

// Creates an empty cache when there is none, which is the case at the start and after every
// profileRefresh.
zubProfiles& profiles() {
    ProfileState& s = profileState();
    if (!s.profiles)
        s.profiles = std::make_unique<zubProfiles>();
    return *s.profiles;
}

void logRejected(const QString& command, const QString& line) {
    zubLogMsg(QStringLiteral("Cannot process command:") + command + u'|' + line, zubLogError);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Profiles

zubProfileRec::zubProfileRec(const QString& aKey) : key(aKey) {
    // Set while the list is still empty, so the settings hold for every line added later. Only
    // whole lines count as duplicates: "A=1" and "A=2" both stay, and "a=1" is a third line.
    SetCaseSensitive(true);
    SetDuplicates(rt::dupIgnore);
    SetSorted(true);
}

int zubProfileRec::getValue(const QString& name, QString& value) const {
    // Searches by the part before the equals sign, so when several lines share a name the first in
    // sort order wins: with "A=1" and "A=2" the result is "1".
    for (int i = 0; i < Count(); ++i) {
        if (Names(i) == name) {
            value = ValueFromIndex(i);
            return 2;
        }
    }
    value.clear();
    return -1;
}

void zubProfileRec::removeKey(const QString& name) {
    for (int i = 0; i < Count(); ++i) {
        if (Names(i) == name) {
            // Returning at once is necessary as well as quick: the deletion shifts the following
            // indexes.
            Delete(i);
            return;
        }
    }
}

void zubProfileRec::loadDB(rt::TQuery* query, const QString& paramName) {
    // An empty name means that the parameter is already bound. Otherwise the key must be set
    // before Open, because all profiles of a kind share the same query object.
    if (!paramName.isEmpty())
        query->ParamByName(paramName).setAsString(key);
    // Closing first makes Open run the query again with the new key, even if an earlier load threw
    // before reaching the Close at the end.
    query->Close();
    query->Open();
    for (; !query->Eof(); query->Next()) {
        Add(query->FieldByName(QStringLiteral("attribute")).AsString() + u'=' +
            query->FieldByName(QStringLiteral("value")).AsString());
    }
    query->Close();
}

// The four keyed kinds differ only in their query and parameter name. The name given here must be
// the one initializeProfile passed to kindQuery for that kind.
zubClientProfile::zubClientProfile(const QString& account) : zubProfileRec(account) {
    loadDB(requireQuery(profileState().accountQuery), QStringLiteral("maccount"));
}

zubSecurityProfile::zubSecurityProfile(const QString& symbol) : zubProfileRec(symbol) {
    loadDB(requireQuery(profileState().symbolQuery), QStringLiteral("msymbol"));
}

zubUserProfile::zubUserProfile(const QString& user) : zubProfileRec(user) {
    loadDB(requireQuery(profileState().userQuery), QStringLiteral("muser"));
}

zubExchangeProfile::zubExchangeProfile(const QString& exchange) : zubProfileRec(exchange) {
    loadDB(requireQuery(profileState().exchangeQuery), QStringLiteral("mexch"));
}

zubOMProfile::zubOMProfile() : zubProfileRec(QString()) {
    // The all-code was bound when the query was built.
    loadDB(requireQuery(profileState().omQuery), QString());
}

// ---------------------------------------------------------------------------------------
// The cache

zubProfiles::~zubProfiles() {
    // The tables do not free what they point to, so each profile is deleted here. One cast to the
    // base serves all four kinds because its destructor is virtual.
    for (TElHashList* table : {&clients, &securities, &users, &exchanges}) {
        for (int i = 0; i < table->Count(); ++i)
            delete static_cast<zubProfileRec*>(table->GetByIndex(i));
        table->Clear();
    }
    delete omProfile;
}

template <class Profile>
Profile* zubProfiles::profileOf(TElHashList& table, const QString& key) {
    if (auto* found = static_cast<Profile*>(table.GetItem(key)))
        return found;
    // A profile that failed to load is not cached: the next request tries again.
    auto profile = std::make_unique<Profile>(key);
    // The unique_ptr stays the owner until AddItem has returned, so an exception there frees the
    // profile; release then leaves the table as owner.
    table.AddItem(key, profile.get());
    return profile.release();
}

zubClientProfile* zubProfiles::clientProfileOf(const QString& key) {
    return profileOf<zubClientProfile>(clients, key);
}

zubSecurityProfile* zubProfiles::securityProfileOf(const QString& key) {
    return profileOf<zubSecurityProfile>(securities, key);
}

zubUserProfile* zubProfiles::userProfileOf(const QString& key) {
    return profileOf<zubUserProfile>(users, key);
}

zubExchangeProfile* zubProfiles::exchProfileOf(const QString& key) {
    return profileOf<zubExchangeProfile>(exchanges, key);
}

zubOMProfile* zubProfiles::omProfileOf() {
    // If the constructor throws, the pointer stays null and the next request loads again.
    if (!omProfile)
        omProfile = new zubOMProfile();
    return omProfile;
}

// ---------------------------------------------------------------------------------------
// Notices

zubProfileMsg::zubProfileMsg(const QString& line) {
    QString rest = line;
    bool exhausted = false;
    for (QString* text : {&attribute, &value, &targetSystem, &receiverType, &receiverId}) {
        // A field counts only when a bar closes it. "LIMIT|500|ORD|10|A1|" fills all five, while
        // the same line without the last bar leaves receiverId empty. After the first missing bar
        // the remaining fields stay empty too.
        const qsizetype bar = exhausted ? -1 : rest.indexOf(u'|');
        if (bar < 0) {
            exhausted = true;
            continue;
        }
        *text = rest.left(bar);
        rest.remove(0, bar + 1);
    }
}

// ---------------------------------------------------------------------------------------
// Module interface

void setAllCode(const QString& code) {
    profileState().allCode = code;
}

QString allCode() {
    return profileState().allCode;
}

void initializeProfile(rt::TDatabase* database, TMarketRatioEvent onMarketRatio,
                       TMarginEvent onMargin) {
    ProfileState& s = profileState();
    s.database = database;
    s.onMarketRatio = std::move(onMarketRatio);
    s.onMargin = std::move(onMargin);
    // The callbacks were already replaced above, so a call with a null database also replaces them
    // with whatever was passed.
    if (!database) {
        // No database: back to the state before the first initialization.
        s.profiles.reset();
        for (auto* query :
             {&s.accountQuery, &s.symbolQuery, &s.userQuery, &s.exchangeQuery, &s.omQuery})
            query->reset();
        return;
    }
    // Only prepares a query; none is opened here, so the first read happens when a profile is
    // requested.
    const auto make = [database](const QString& sql) {
        auto query = std::make_unique<rt::TQuery>(database);
        query->setSQL(sql);
        return query;
    };
    s.accountQuery = make(kindQuery("Riskman_File", rtAccount, "maccount"));
    s.symbolQuery = make(kindQuery("Riskman_File", rtSymbol, "msymbol"));
    s.userQuery = make(kindQuery("RiskMan_File", rtUser, "muser"));
    s.exchangeQuery = make(kindQuery("RiskMan_File", rtExchange, "mexch"));
    // The all-code comes from the caller, so it is bound rather than written into the text.
    s.omQuery =
        make(QStringLiteral("select attribute,value from RiskMan_File where "
                            "TargetSystem='ORD' and receiverType=:mallcode and "
                            "receiverID=:mallcode "));
    s.omQuery->ParamByName(QStringLiteral("mallcode")).setAsString(s.allCode);
}

// The cache keeps ownership of what this and the other get functions return. The pointer is valid
// until profileRefresh or an initializeProfile with a null database, so callers should ask again
// rather than store it.
zubClientProfile* getClientProfile(const QString& account) {
    return profiles().clientProfileOf(account);
}

zubSecurityProfile* getSecurityProfile(const QString& symbol) {
    return profiles().securityProfileOf(symbol);
}

zubUserProfile* getUserProfile(const QString& user) {
    return profiles().userProfileOf(user);
}

zubExchangeProfile* getExchProfile(const QString& exchange) {
    return profiles().exchProfileOf(exchange);
}

zubOMProfile* getOMProfile() {
    return profiles().omProfileOf();
}

void profileRefresh() {
    profileState().profiles.reset();
}

void processProfile(const QString& command, const QString& line) {
    const zubProfileMsg msg(line);
    if (msg.targetSystem != QLatin1String("ORD"))
        return;
    ProfileState& s = profileState();

    // Market ratio and margin notices go to the callbacks and never touch a profile. The command
    // is not looked at for them.
    if (msg.attribute == QLatin1String("MKTRATIO")) {
        double ratio = 0;
        if (!rt::TryStrToFloat(msg.value, ratio)) {
            logRejected(command, line);
            return;
        }
        if (s.onMarketRatio)
            s.onMarketRatio(ratio);
        return;
    }
    // Only receiver type "0" takes this path; a MARGIN notice for another type is stored in that
    // receiver's profile like any other attribute.
    if (msg.attribute == QLatin1String("MARGIN") && msg.receiverType == QLatin1String("0")) {
        if (s.onMargin)
            s.onMargin(msg.receiverId, msg.value);
        return;
    }

    int type = 0;
    if (!rt::TryStrToInt(msg.receiverType, type)) {
        logRejected(command, line);
        return;
    }
    // Fetching the profile loads it if it is not cached yet, so the notice is applied on top of
    // the database rows. An unknown numeric type is ignored without a log line.
    zubProfileRec* profile = nullptr;
    switch (type) {
        case rtSymbol:
            profile = getSecurityProfile(msg.receiverId);
            break;
        case rtAccount:
            profile = getClientProfile(msg.receiverId);
            break;
        case rtUser:
            profile = getUserProfile(msg.receiverId);
            break;
        case rtExchange:
            profile = getExchProfile(msg.receiverId);
            break;
        default:
            return;
    }
    // The old line has to go first, since Add does not replace by name: setting LIMIT to 7 over
    // "LIMIT=5" would otherwise keep both lines, and getValue would still find 5.
    profile->removeKey(msg.attribute);
    if (command == QLatin1String("set"))
        profile->Add(msg.attribute + u'=' + msg.value);
}
