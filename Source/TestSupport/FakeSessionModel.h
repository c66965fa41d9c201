#pragma once

#include "Kx2BaseSessionModel.h"

#include <QStringList>

#include <memory>

// A session model for views and services whose behaviour does not depend on the protocol:
// it records what is asked of it ("ChangePassword(id,new,old,kind)", "SendOTP(kind)", ...),
// answers only when the test says so, and lets the test set the session's state directly.
class FakeSessionModel : public TKx2BaseSessionModel {
public:
    QStringList calls;

    // A session as the session manager left it after login.
    void setLogin(const QString& id, const QString& password) {
        m_loginId = id;
        SetPassword(password);
    }
    void setSession(const QString& sessionId, const QString& serverUserId, const QString& token) {
        m_sessionId = sessionId;
        m_serverUserId = serverUserId;
        m_token = token;
    }
    void setShortSession(const QString& shortId) { m_shortSessionId = shortId; }
    void setDaysToExpiry(int days) { m_daysToExpiry = days; }
    void grant(const QStringList& codes) { ProcessEntitleValues(codes); }
    // A market's price-feed servers, as the session manager lists them.
    void offerFeeds(const QString& market, int servers) {
        auto source = std::make_unique<TMarketDataSource>();
        source->market = market;
        for (int i = 0; i < servers; ++i) {
            TMarketDataSourceDDS dds;
            dds.host = QStringLiteral("127.0.0.1");
            dds.port = 9100 + i;
            source->dds.push_back(dds);
        }
        AddMarketDataSource(std::move(source));
    }
    void setReminderOptions(const QStringList& options) { m_reminderOptions = options; }
    void setChallenge(int resendsLeft, const QString& area = QString(), bool listed = false) {
        m_resendsLeft = resendsLeft;
        m_area = area;
        m_hasDestinations = listed;
    }
    // The message id and send time of the server's one-time-password reply.
    void setOTPReply(const QString& messageId, const QString& sendTime) {
        m_messageId = messageId;
        m_sendTime = sendTime;
    }
    void offerBinding(bool binding, bool remember) {
        m_deviceBindingOffered = binding;
        m_rememberChoiceOffered = remember;
    }
    // Fires an answer of the session manager on a channel, as the protocol would.
    void answer(quint8 kind, bool success, const QString& text, int code, const QString& channel) {
        FireResponse(TResponceObject(kind, success, text, code), channel);
    }

    int QueryLogin() override { return 1; }
    int DoLogin(const QString& user, const QString& password) override {
        calls << "Login(" + user + "," + password + ")";
        return 1;
    }
    int DoReLogin(const QString& user, const QString& password) override {
        calls << "reLogin(" + user + "," + password + ")";
        return 1;
    }
    int DoChangePassword(const QString& loginId, const QString& newPassword,
                         const QString& oldPassword, int, int passwordKind) override {
        calls << QString("ChangePassword(%1,%2,%3,%4)")
                     .arg(loginId, newPassword, oldPassword)
                     .arg(passwordKind);
        SetPassword(newPassword);
        return 1;
    }
    int DoVerify(const QString&) override { return 1; }
    int DoLogout(const QString&) override { return -1; }
    int DoSendOTP(const QString& kind) override {
        calls << "SendOTP(" + kind + ")";
        return 1;
    }
    int DoVerifyToken(const QString& code) override {
        calls << "VerifyToken(" + code + ")";
        return 1;
    }
    int DoRequestOTP(const QString& destination, const QString& area) override {
        calls << "RequestOTP(" + destination + "," + area + ")";
        return 1;
    }
    void SetNeedRememberDevice(bool on) override {
        calls << QString("Remember(%1)").arg(on);
        m_rememberDevice = on;
    }
    bool GetHasRememberDeviceInfo() override { return false; }
    void LoadHalvikDLL(const QString&) override {}
    void HalvikTimerEvent() override {}
    int DoRemindLater() override {
        calls << "RemindLater()";
        return 1;
    }
};
