/*
 * Records the login, re-login, password change and reminder requests a view makes as text lines in
 * one list, and returns 1 at once without contacting a server. The reply is a separate step:
 * nothing is sent back until the test calls answer(), so a test can look at the view while its
 * request is still pending. Login id, password and reminder options are put in place by the test
 * beforehand, and the remaining requests return fixed values and leave no trace in the list.
 */
#pragma once

#include "Kx2BaseSessionModel.h"

#include <QStringList>

// A session model that records what the views ask of it and answers only when the test
// says so, for views whose behaviour does not depend on the protocol itself.
class FakeSessionModel : public TKx2BaseSessionModel {
public:
    QStringList calls;  // "ChangePassword:<login>,<new>,<old>,<kind>", "reLogin:...", ...

    void answer(quint8 kind, bool success, const QString& text, int code, const QString& channel) {
        FireResponse(TResponceObject(kind, success, text, code), channel);
    }
    void setLogin(const QString& id, const QString& password) {
        m_loginId = id;
        m_password = password;
    }
    void setReminderOptions(const QStringList& options) { m_reminderOptions = options; }

    int QueryLogin() override { return 1; }
    int DoLogin(const QString& user, const QString& password) override {
        calls << "Login:" + user + "," + password;
        return 1;
    }
    int DoReLogin(const QString& user, const QString& password) override {
        calls << "reLogin:" + user + "," + password;
        return 1;
    }
    int DoChangePassword(const QString& loginId, const QString& newPassword,
                         const QString& oldPassword, int, int passwordKind) override {
        // The new password stands before the old one, and the unnamed int is left out: login demo
        // changing a to b with kind 2 gives "ChangePassword:demo,b,a,2".
        calls << QString("ChangePassword:%1,%2,%3,%4")
                     .arg(loginId, newPassword, oldPassword)
                     .arg(passwordKind);
        // The password changes with the request itself, not with the answer.
        m_password = newPassword;
        return 1;
    }
    int DoVerify(const QString&) override { return 1; }
    int DoLogout(const QString&) override { return 1; }
    int DoSendOTP(const QString&) override { return 1; }
    int DoVerifyToken(const QString&) override { return 1; }
    int DoRequestOTP(const QString&, const QString&) override { return 1; }
    void SetNeedRememberDevice(bool) override {}
    bool GetHasRememberDeviceInfo() override { return false; }
    void LoadHalvikDLL(const QString&) override {}
    void HalvikTimerEvent() override {}
    int DoRemindLater() override {
        calls << "RemindLater";
        return 1;
    }
};
