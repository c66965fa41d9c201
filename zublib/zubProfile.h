#pragma once

#include "rtException.h"
#include "rtStringList.h"
#include "zubContainers.h"

#include <QString>

#include <functional>

namespace rt {
class TDatabase;
class TQuery;
}  // namespace rt

// Risk-management attributes of the order system, per account, symbol, user, exchange and
// for the whole system, read from the broker's table of risk attributes and kept current
// from change notices. Profiles are loaded on first request and cached until profileRefresh.

// A profile requested before initializeProfile.
class EProfileError : public rt::Exception {
public:
    using rt::Exception::Exception;
};

using TMarketRatioEvent = std::function<void(double ratio)>;
using TMarginEvent = std::function<void(const QString& receiverId, const QString& value)>;

// The attribute=value lines of one receiver, sorted, exact duplicates ignored.
class zubProfileRec : public rt::TStringList {
public:
    virtual ~zubProfileRec() = default;

    // 2 and the value when a line has that name (compared with letter case), else -1 and
    // an empty value.
    int getValue(const QString& name, QString& value) const;
    // Deletes the first line with that name.
    void removeKey(const QString& name);

    QString key;  // the receiver id the profile was loaded for

protected:
    explicit zubProfileRec(const QString& aKey);
    // Runs the kind's query for the key and adds a line for every row.
    void loadDB(rt::TQuery* query, const QString& paramName);
};

class zubClientProfile : public zubProfileRec {
public:
    explicit zubClientProfile(const QString& account);
};

class zubSecurityProfile : public zubProfileRec {
public:
    explicit zubSecurityProfile(const QString& symbol);
};

class zubUserProfile : public zubProfileRec {
public:
    explicit zubUserProfile(const QString& user);
};

class zubExchangeProfile : public zubProfileRec {
public:
    explicit zubExchangeProfile(const QString& exchange);
};

// The whole system's profile: the receiver type and id are both the all-code.
class zubOMProfile : public zubProfileRec {
public:
    zubOMProfile();
};

// The cache: one table per receiver kind, owning its profiles.
class zubProfiles {
public:
    zubProfiles() = default;
    ~zubProfiles();
    zubProfiles(const zubProfiles&) = delete;
    zubProfiles& operator=(const zubProfiles&) = delete;

    zubClientProfile* clientProfileOf(const QString& key);
    zubSecurityProfile* securityProfileOf(const QString& key);
    zubUserProfile* userProfileOf(const QString& key);
    zubExchangeProfile* exchProfileOf(const QString& key);
    zubOMProfile* omProfileOf();

private:
    template <class Profile>
    Profile* profileOf(TElHashList& table, const QString& key);

    TElHashList clients;
    TElHashList securities;
    TElHashList users;
    TElHashList exchanges;
    zubOMProfile* omProfile = nullptr;
};

// A change notice: attribute|value|target system|receiver type|receiver id|.
class zubProfileMsg {
public:
    explicit zubProfileMsg(const QString& line);

    QString attribute;
    QString value;
    QString targetSystem;
    QString receiverType;
    QString receiverId;
};

// A named field, exported for callers that describe columns by name.
class field {
public:
    explicit field(const QString& aName) : name(aName) {}
    QString name;
};

// The receiver type and id of the whole-system profile; "ALL" until changed. It takes effect
// at the next initializeProfile.
void setAllCode(const QString& code);
QString allCode();

// Binds the profiles to the caller's database (which must outlive them) and keeps the
// callbacks for change notices. A null database undoes the initialization.
void initializeProfile(rt::TDatabase* database, TMarketRatioEvent onMarketRatio,
                       TMarginEvent onMargin);

// The cached profile, loaded on first request. Raise EProfileError before initializeProfile;
// database errors reach the caller.
zubClientProfile* getClientProfile(const QString& account);
zubSecurityProfile* getSecurityProfile(const QString& symbol);
zubUserProfile* getUserProfile(const QString& user);
zubExchangeProfile* getExchProfile(const QString& exchange);
zubOMProfile* getOMProfile();

// Frees every cached profile; the next request reads the database again.
void profileRefresh();

// Applies a change notice: "set" replaces the attribute's line, any other command removes it.
void processProfile(const QString& command, const QString& line);
