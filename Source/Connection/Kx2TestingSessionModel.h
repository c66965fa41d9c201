#pragma once

#include "Kx2BaseSessionModel.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class THalvikLibrary;
class TAttrObject;
class zubServiceClient;
class zubLineBuilder;

// The session model that speaks the session manager's protocol over a client of its own and
// binds the device-binding library. Everything runs on the GUI thread; the library's answers
// are handed over to it before they are acted on.
class TKx2TestingSessionModel : public TKx2BaseSessionModel {
    Q_OBJECT
public:
    // notDBMode: set by the login dialog when the connection mode is not DB-Mode (kept).
    explicit TKx2TestingSessionModel(bool notDBMode = false);
    ~TKx2TestingSessionModel() override;

    // Makes the registry create this model as type 0.
    static void RegisterWithModelManager();

    using TKx2BaseSessionModel::Login;

    // --- protocol ---
    int QueryLogin() override;
    int DoLogin(const QString& user, const QString& password) override;
    int DoReLogin(const QString& user, const QString& password) override;
    int DoChangePassword(const QString& loginId, const QString& newPassword,
                         const QString& oldPassword, int reserved, int passwordKind) override;
    int DoVerify(const QString& sessionId) override;
    int DoLogout(const QString& sessionId) override;
    int DoSendOTP(const QString& alternativeKind) override;
    int DoVerifyToken(const QString& code) override;
    int DoRequestOTP(const QString& destination, const QString& area) override;
    int DoRemindLater() override;
    void SetNeedRememberDevice(bool on) override;

    void CreateSocket();
    void FreeSocket();
    int LoginInternal(const QString& user, const QString& password);
    // Builds and sends the login line, with the access key when it is not empty.
    void Login(const QString& accessKey);

    void ProcessStockMessage(const QByteArray& line);
    void ProcessErrorMessage(int code, const QString& command, const QString& text);
    void ProcessSocketStatus(bool connected);
    void ProcessEntitle(const TAttrObject& reply);
    void ProcessMarketDataSource(const TAttrObject& reply);
    void ProcessAPList(const TAttrObject& reply);

    // Once per run: the hardware address and the operating system's name.
    QString GetMacAddress();
    QString GetWindows();

    // --- device binding ---
    void LoadHalvikDLL(const QString& file) override;
    void HalvikTimerEvent() override;
    bool InitLoginRequest();
    bool BindDeviceRequest(const QString& code);
    // The library's callbacks; data is the model. They hand the answer to the GUI thread.
    static void ProcessInitLoginReqCallback(void* data, const char16_t* answer);
    static void ProcessBindDeviceReqCallback(void* data, const char16_t* answer);
    QString GenUniqueDeviceID();
    bool GetRememberDeviceInfo(const QString& user, QString& deviceId, QString& token);
    void SetRememberDeviceInfo(const QString& user, const QString& token);
    bool GetHasRememberDeviceInfo() override;

    enum TBindingState { bsNone, bsBindingNeeded, bsBindingTried };
    TBindingState BindingState() const { return m_bindingState; }
    bool InitLoginPending() const { return m_pendingInitLogin; }
    bool HasHalvikLibrary() const { return m_halvik != nullptr; }
    rt::ClockTimer* HalvikTimer() const { return m_halvikTimer.get(); }
    zubServiceClient* Client() const { return m_client.get(); }

private:
    bool callHalvik(const QString& name, bool& pending, const std::function<void()>& call);
    // The answers of the library, on the GUI thread.
    void InitLoginAnswered(const QString& answer);
    void BindDeviceAnswered(const QString& answer);
    // Sends a built line and logs the text (secrets already starred; session ids and
    // tokens are starred here). False, with a failure response of the kind on the channel,
    // when a field holds "|", CR or LF.
    bool sendRequest(const std::function<void(zubLineBuilder&)>& build, const QString& logText,
                     quint8 refusalKind, const QString& refusalChannel);
    void logRequest(const QString& text);
    void fireByKind(const TResponceObject& response);
    TResponceObject openSession(const TAttrObject& reply, const QString& text);
    void computeDaysToExpiry(const TAttrObject& reply);
    QString recordKey(const QString& user);

    bool m_notDBMode = false;
    std::unique_ptr<zubServiceClient> m_client;

    // Device binding.
    std::unique_ptr<THalvikLibrary> m_halvik;
    std::unique_ptr<rt::ClockTimer> m_halvikTimer;
    QString m_halvikFile;
    QString m_halvikURL;
    int m_halvikTimeout = 65;
    QString m_deviceKeyText;  // the DES key of the device record
    bool m_pendingInitLogin = false;
    bool m_pendingBindDevice = false;
    qint64 m_requestStart = 0;
    TBindingState m_bindingState = bsNone;
    QString m_uniqueDeviceId;
    bool m_uniqueDeviceIdKnown = false;
    bool m_macKnown = false;
};
