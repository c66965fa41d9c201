#pragma once

#include "FormChild.h"
#include "FrameKx2Base.h"
#include "Kx2FunctionBase.h"

#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TKx2BaseSessionModel;
class TResponceObject;

// The texts of the password-rule library's result codes.
class TPWDErrMsg {
public:
    static QString GetErrMsg(int code);
};

// Changing the password of the login (the account password in i-Mode, the user password
// otherwise): from the Account menu, as the forced change of the login, and from the
// reminder. It checks the new password here first (repetition, length, difference from
// the old one, the installation's password rules), then asks the session model; in login
// mode a successful change is followed by a fresh login with the new password.
class TKx2ChangePwdFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    TKx2ChangePwdFrm(QWidget* owner, bool loginMode);
    ~TKx2ChangePwdFrm() override;

    int GetFrameCategory() const override { return 9; }
    QString GetFrameName() const override { return "ChangePWD"; }
    int GetFrameGroupIndex() const override { return 1; }
    int GetFrameMenuItemIndex() const override { return 14; }
    int GetBorderIcons() const override { return biSystemMenu; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 335, 242); }
    bool GetIsDialog() const override { return true; }
    bool GetIsSingleInstance() const override { return false; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }

    void InitializeFrame();
    void LoadDLL(const QString& file);
    void updateColor();
    void but_okClick();
    void processMessage(const TResponceObject& response);

    int MaxLength() const { return m_maxLength; }

    QLabel *lbl_oldpasswd, *lbl_newpasswd, *lbl_repasswd;
    QLineEdit *edt_oldpasswd, *edt_newpasswd, *edt_repasswd;
    QPushButton *but_ok, *but_cancel;
    QPlainTextEdit* tbx_PasswordRules;

    // Forgets the bound password-rule entry (tests load another library).
    static void ResetPasswordRules();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void oldPasswordKeyDown(int key);
    void newPasswordKeyDown(int key);
    void rePasswordKeyDown(int key);
    void refuse(const QString& message, bool warning);
    void closeHost(int result);
    void hideHost();

    // The model the listeners are on; it may be replaced or gone by the time the frame is.
    QPointer<TKx2BaseSessionModel> m_model;
    bool m_loginMode;
    int m_maxLength = 20;
    int m_minLength = 6;
    QString m_lastNewPassword;
    bool m_listeningLogin = false;
};

// The host window of the password change.
class TChangePwdForm : public TFormChild {
    Q_OBJECT
public:
    TChangePwdForm(QWidget* owner, bool loginMode);
    TKx2ChangePwdFrm* PwdFrame() const;
};

// The Account menu's password change.
class TChangePwdFunc : public TKx2FunctionBase {
public:
    QString GetFunctionName() const override { return "ChangePWD"; }
    int GetFunctionCategory() const override { return 7; }
    int GetFunctionGroupIndex() const override;
    int GetFunctionMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    void Execute(QObject* sender) override;
};
