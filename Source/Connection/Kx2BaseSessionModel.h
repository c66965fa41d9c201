#pragma once

#include "ChangeNotifier.h"
#include "Kx2ModelManager.h"
#include "rtClock.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One answer of the session manager as the rest of the program sees it. Listeners receive
// it as the event object of the model's channels and copy what they keep.
class TResponceObject {
public:
    TResponceObject() = default;
    TResponceObject(quint8 kind, bool success, const QString& text, int code)
        : Kind(kind), Success(success), Text(text), Code(code) {}

    quint8 Kind = 0;
    bool Success = false;
    QString Text;
    int Code = 0;
};

// The kinds of TResponceObject.
namespace SessionResponse {
constexpr quint8 Login = 0;
constexpr quint8 Error40 = 1;
constexpr quint8 Verify = 2;
constexpr quint8 Password = 3;
constexpr quint8 CheckPassword = 4;
constexpr quint8 ConnectFailed = 5;
constexpr quint8 Challenge = 7;
constexpr quint8 PasswordAndLogin = 8;
}  // namespace SessionResponse

// One price-feed server of a market's data source.
class TMarketDataSourceDDS {
public:
    QString host;
    int port = 0;
    QString name;
};

// One market's data source granted to the session.
class TMarketDataSource {
public:
    enum Type { None = 0, Stream = 1, PerClick = 2, Delay = 3 };

    QString market;
    int type = None;
    std::vector<TMarketDataSourceDDS> dds;       // realtime servers
    std::vector<TMarketDataSourceDDS> delaydds;  // delayed servers
    QString url;
    QString delayurl;
};

// Parses a server list "host:port[:name];..." into the list (entries with fewer than two
// parts are skipped, a port that is no number is 0).
void ProcessDDSInfo(const QString& text, std::vector<TMarketDataSourceDDS>& list);

// Normalises a user id or password typed with full-width characters (in the ANSI code page)
// to its plain form.
QString SBC2DBC(const QString& text);

// The session with the session manager: who logged in and how, the session id and token,
// the role and entitlements, the market-data sources, the second-factor challenge in
// progress and the password state. The protocol itself is spoken by TKx2TestingSessionModel;
// everyone else reaches the model through GetInstance().
class TKx2BaseSessionModel : public QObject, public TKx2BaseModel {
    Q_OBJECT
public:
    TKx2BaseSessionModel();
    ~TKx2BaseSessionModel() override;

    // The registered model; when none is registered the model registry makes one (type 0).
    static TKx2BaseSessionModel* GetInstance();
    // Registers the model (the registry keeps it); nullptr forgets it (tests).
    static void SetInstance(TKx2BaseSessionModel* model);
    static void SetInstance(std::unique_ptr<TKx2BaseSessionModel> model);

    // --- entry points (the protocol operations below do the work) ---
    int Login(const QString& user, const QString& password, quint8 loginType,
              const QString& version = QString(), const QString& applicationId = QString());
    int reLogin(const QString& user, const QString& password, quint8 loginType,
                const QString& version = QString(), const QString& applicationId = QString(),
                int reserved1 = 0, int reserved2 = 0);
    int ChangePassword(const QString& loginId, const QString& newPassword,
                       const QString& oldPassword, int reserved = 0, int passwordKind = 1);
    int VerifyToken(const QString& code);
    int Logout(const QString& sessionId);
    int SendOTP(const QString& alternativeKind);
    int RemindLater();
    int RequestOTP(const QString& destination, const QString& area);

    // --- entitlements ---
    bool CheckEntitlement(const QString& code) const;
    // The right named by the two parts together ("SEHK" and "Trade"), without making its text.
    bool CheckEntitlement(QStringView code, QStringView suffix) const;
    bool IsHighTouchSales() const;
    bool IsHighTouchTrader() const;
    bool IsHighTouchSupervisor() const;
    QStringList GetEntitlements() const { return m_entitlementOrder; }

    // --- verify timer ---
    void SetVerifyInterval(int minutes);
    void OnVerifyTimer();
    rt::ClockTimer& VerifyTimer() { return m_verifyTimer; }

    // --- market-data sources ---
    int GetDataSourceCount() const { return static_cast<int>(m_dataSources.size()); }
    const TMarketDataSource* GetMktDataSource(const QString& market) const;
    int GetMktDataSourceMode() const;
    bool GetIsMultiplyVendorDDS() const;
    // SEHK or HKFE offers more than one price-feed server (the feed switch is offered).
    bool HasMultipleDDSServers() const { return GetIsMultiplyVendorDDS(); }
    bool GetMktDataDDS(const QString& market, QString& host, int& port) const;

    // --- channels "Login", "ChangePassword", "Verify" ---
    void RegisterChannelizeCallback(const QString& channel, TChangeNotifyEvent listener,
                                    TObjectRef owner);
    void RemoveChannelizeCallback(const QString& channel, TObjectRef owner);
    TChangeNotifier& Notifier() { return m_notifier; }
    // Kind-5 responses (the session manager cannot be reached) go here, on no channel.
    std::function<void(const TResponceObject&)> OnConnectionError;

    // --- getters ---
    virtual QString GetPassword() const { return m_password; }
    // The screen lock's check of a typed password: against a salted hash of the session's
    // password, made at every login and password change, so the lock compares no clear
    // text and keeps no copy of it.
    bool CheckUnlockPassword(const QString& password) const;
    virtual QString GetLoginID() const { return m_loginId; }
    virtual QString GetSessionID() const { return m_sessionId; }
    virtual QString GetRoleType() const { return m_roleType; }
    QString GetShortSessionID() const { return m_shortSessionId; }
    QString GetServerUserID() const { return m_serverUserId; }
    QString GetToken() const { return m_token; }
    int GetSessionTimeout() const { return m_sessionTimeout; }  // seconds, 0 none
    QString GetZubID() const { return m_zubId; }
    QString GetLastLogonApp() const { return m_lastLogonApp; }
    QString GetLastLogonTime() const { return m_lastLogonTime; }
    QString GetSupportText1() const { return m_supportText1; }
    QString GetSupportText2() const { return m_supportText2; }
    QString GetIModePriceHost() const { return m_iModePriceHost; }
    int GetIModePricePort() const { return m_iModePricePort; }
    QStringList GetReminderOptions() const { return m_reminderOptions; }
    int GetDaysToExpiry() const { return m_daysToExpiry; }
    quint8 GetTokenKind() const { return m_tokenKind; }
    quint8 GetAlternativeTokenKind() const { return m_altTokenKind; }
    int GetResendCountdown() const { return m_resendCountdown; }
    QString GetPinPositions() const { return m_pinPositions; }
    QString GetSentTo() const { return m_sentTo; }
    QString GetMessageID() const { return m_messageId; }
    QString GetSendTime() const { return m_sendTime; }
    QString GetArea() const { return m_area; }
    int GetResendsLeft() const { return m_resendsLeft; }
    QStringList GetOTPDestinations() const { return m_otpDestinations; }
    bool GetHasOTPDestinations() const { return m_hasDestinations; }
    bool GetDeviceBindingOffered() const { return m_deviceBindingOffered; }
    bool GetRememberChoiceOffered() const { return m_rememberChoiceOffered; }
    bool GetNeedRememberDevice() const { return m_rememberDevice; }
    bool GetIsLoggedIn() const { return m_loggedIn; }
    bool GetMustChangePassword() const { return m_mustChangePassword; }
    bool GetPasswordChangePending() const { return m_passwordChangePending; }
    bool GetVerifyPending() const { return m_verifyPending; }
    bool GetUserChoseRemember() const { return m_userChoseRemember; }

    QString OperatorText;  // set by the main window after login

    // --- process-wide state of the session ---
    static bool PasswordChangeDemanded;
    static bool ChallengeReceived;
    static bool ChangePasswordMode;
    static bool SecondaryTokenChosen;
    // A copy of the last response fired; replaced at each firing (nullptr none).
    static std::shared_ptr<TResponceObject> LastResponse;

    // --- protocol operations, spoken by the concrete model ---
    virtual int QueryLogin() = 0;
    virtual int DoLogin(const QString& user, const QString& password) = 0;
    virtual int DoReLogin(const QString& user, const QString& password) = 0;
    virtual int DoChangePassword(const QString& loginId, const QString& newPassword,
                                 const QString& oldPassword, int reserved, int passwordKind) = 0;
    virtual int DoVerify(const QString& sessionId) = 0;
    virtual int DoLogout(const QString& sessionId) = 0;
    virtual int DoSendOTP(const QString& alternativeKind) = 0;
    virtual int DoVerifyToken(const QString& code) = 0;
    virtual int DoRequestOTP(const QString& destination, const QString& area) = 0;
    virtual void SetNeedRememberDevice(bool on) = 0;
    virtual bool GetHasRememberDeviceInfo() = 0;
    virtual void LoadHalvikDLL(const QString& file) = 0;
    virtual void HalvikTimerEvent() = 0;
    virtual int DoRemindLater() = 0;

protected:
    // Keeps a copy as LastResponse and fires the response on a channel (empty: none).
    void FireResponse(const TResponceObject& response, const QString& channel);
    void ClearIdentity();
    // Sets the session's password and the salted hash the screen lock checks against.
    void SetPassword(const QString& password);
    void ProcessEntitleValues(const QStringList& codes);
    // Adds the source (a market already known is ignored); true when it was added.
    bool AddMarketDataSource(std::unique_ptr<TMarketDataSource> source);

    QString m_loginId;
    QString m_password;
    QByteArray m_unlockSalt;
    QByteArray m_unlockHash;
    QString m_pendingNewPassword;
    quint8 m_loginType = 0;
    QString m_sessionId;
    QString m_shortSessionId;
    QString m_serverUserId;
    QString m_roleType;
    QString m_zubId;
    QString m_lastLogonApp;
    QString m_lastLogonTime;
    QString m_supportText1;
    QString m_supportText2;
    int m_sessionTimeout = 0;
    QString m_token;
    QString m_iModePriceHost;
    int m_iModePricePort = 0;
    QStringList m_reminderOptions;
    int m_pwdExpireWarningDay = 0;
    int m_daysToExpiry = -1;
    quint8 m_tokenKind = 0;
    quint8 m_altTokenKind = 0;
    int m_resendCountdown = 60;
    QString m_pinPositions;
    QString m_sentTo;
    QString m_messageId;
    QString m_sendTime;
    QString m_area;
    int m_resendsLeft = -1;
    QStringList m_otpDestinations;
    bool m_hasDestinations = false;
    bool m_deviceBindingOffered = false;
    bool m_rememberChoiceOffered = false;
    bool m_rememberDevice = false;
    bool m_userChoseRemember = false;
    bool m_loggedIn = false;
    bool m_mustChangePassword = false;
    bool m_passwordChangePending = false;
    bool m_verifyPending = false;
    QString m_macAddress;
    QString m_osName;

    TChangeNotifier m_notifier;
    rt::ClockTimer m_verifyTimer;

private:
    QMap<QString, QString> m_entitlements;  // upper-case code -> code as listed
    QStringList m_entitlementOrder;
    std::vector<std::unique_ptr<TMarketDataSource>> m_dataSources;
};
