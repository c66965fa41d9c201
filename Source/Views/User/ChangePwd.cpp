#include "ChangePwd.h"

#include "FocusNext.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "ProgramVersionInfo.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtLibrary.h"
#include "rtSysUtils.h"
#include "zubIni.h"
#include "zubLog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using TValidatePassword = int (*)(const char16_t*);

// Bound once a frame loaded the library, and kept for the run.
struct PasswordRuleLibrary {
    std::unique_ptr<rt::TLibrary> library;
    TValidatePassword ValidatePassword = nullptr;
};
PasswordRuleLibrary& ruleLibrary() {
    static PasswordRuleLibrary rules;
    return rules;
}

bool isIMode() {
    return TKx2ApplicationProfile::GetInstance().Mode == 1;
}

bool clientAppFlag(const QString& key) {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", key);
}

int boundFromIni(const QString& key, int def) {
    auto ini = zubIniFile();
    if (!ini)
        return def;
    return rt::StrToIntDef(ini->ReadString("ZUB_Password", key, QString()).trimmed(), def);
}

QString passwordCaption() {
    return isIMode() ? "Account Password" : "User Password";
}

struct RegisterChangePwdFunc {
    RegisterChangePwdFunc() {
        TKx2FunctionRegistry::GetInstance().RegisterMenuFunction(7, new TChangePwdFunc);
    }
} registerChangePwdFunc;

}  // namespace

QString TPWDErrMsg::GetErrMsg(int code) {
    switch (code) {
        case 2:
            return "The length of new password should not less than 6.";
        case 3:
            return "The new password should be numbers or alphabets.";
        case 4:
            return "The new password should include numbers.";
        case 5:
            return "The new password should include alphabets.";
        case 6:
            return "The new password should include numbers and alphabets at the same time.";
        case 7:
            return "The new password should not contain 3 same letters or numbers consecutively.";
        case 8:
            return "The new password should not contain special alphabets.";
        case 9:
            return "The length of new password should not less than %d";
        case 10:
            return "The new password should include numbers, uppercase letters and lowercase "
                   "letters at the same time.";
        default:
            return "The format of new password is not correct.";
    }
}

TKx2ChangePwdFrm::TKx2ChangePwdFrm(QWidget* owner, bool loginMode)
    : TFrameKx2Base(owner), m_loginMode(loginMode) {
    setObjectName("Kx2ChangePwdFrm");
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setTextFormat(Qt::PlainText);
        l->setObjectName(name);
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setEchoMode(QLineEdit::Password);
        e->installEventFilter(this);
        return e;
    };
    lbl_oldpasswd = label("lbl_oldpasswd", "Old Password:");
    lbl_newpasswd = label("lbl_newpasswd", "New Password:");
    lbl_repasswd = label("lbl_repasswd", "Re-enter New Password:");
    edt_oldpasswd = edit("edt_oldpasswd");
    edt_newpasswd = edit("edt_newpasswd");
    edt_repasswd = edit("edt_repasswd");
    but_ok = new QPushButton("OK", this);
    but_ok->setObjectName("but_ok");
    but_cancel = new QPushButton("Cancel", this);
    but_cancel->setObjectName("but_cancel");
    tbx_PasswordRules = new QPlainTextEdit(this);
    tbx_PasswordRules->setObjectName("tbx_PasswordRules");
    tbx_PasswordRules->setReadOnly(true);
    tbx_PasswordRules->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* grid = new QGridLayout;
    grid->addWidget(lbl_oldpasswd, 0, 0);
    grid->addWidget(edt_oldpasswd, 0, 1);
    grid->addWidget(lbl_newpasswd, 1, 0);
    grid->addWidget(edt_newpasswd, 1, 1);
    grid->addWidget(lbl_repasswd, 2, 0);
    grid->addWidget(edt_repasswd, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(but_ok);
    buttons->addWidget(but_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(tbx_PasswordRules, 1);

    connect(but_ok, &QPushButton::clicked, this, [this] { but_okClick(); });
    connect(but_cancel, &QPushButton::clicked, this, [this] { closeHost(2); });

    InitializeFrame();
    updateColor();
    m_model = TKx2BaseSessionModel::GetInstance();
    if (m_model)
        m_model->RegisterChannelizeCallback(
            "ChangePassword",
            [this](TObjectRef event, TObjectRef) {
                if (auto* response = event.as<TResponceObject>())
                    processMessage(*response);
            },
            this);
}

TKx2ChangePwdFrm::~TKx2ChangePwdFrm() {
    if (!m_model)
        return;
    m_model->RemoveChannelizeCallback("ChangePassword", this);
    if (m_listeningLogin)
        m_model->RemoveChannelizeCallback("Login", this);
}

QString TKx2ChangePwdFrm::GetMenuCaption() const {
    return passwordCaption();
}

void TKx2ChangePwdFrm::InitializeFrame() {
    LoadDLL(TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "PWDDLL"));
    m_maxLength = boundFromIni("UpperBoundLength", 20);
    m_minLength = boundFromIni("LowerBoundLength", 6);
    const int language = TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language", 1);
    tbx_PasswordRules->setPlainText(TResourceMan::GetInstance().GetResourceString(
        isIMode() ? "Res_AcctPasswordHints" : "Res_UserPasswordHints", language));
}

void TKx2ChangePwdFrm::LoadDLL(const QString& file) {
    if (file.isEmpty())
        return;
    PasswordRuleLibrary& rules = ruleLibrary();
    if (rules.ValidatePassword)
        return;  // bound by an earlier frame, kept for the run
    std::unique_ptr<rt::TLibrary> library = rt::TLibrary::Load(file);
    if (!library) {
        zubLogMsg("Change PassWord Can not Load PassWord DLL:" + file, zubLogInfo);
        return;
    }
    rules.ValidatePassword = library->proc<TValidatePassword>("ValidatePassword");
    if (!rules.ValidatePassword) {
        zubLogMsg("Change PassWord Can not Load PassWord DLL Function ValidatePassword",
                  zubLogInfo);
        return;
    }
    rules.library = std::move(library);
}

void TKx2ChangePwdFrm::ResetPasswordRules() {
    ruleLibrary().ValidatePassword = nullptr;
    ruleLibrary().library.reset();
}

void TKx2ChangePwdFrm::updateColor() {
    InitializeColor();
    applyBackColor(this, BackColor);
    for (QLabel* label : {lbl_oldpasswd, lbl_newpasswd, lbl_repasswd})
        applyFontColor(label, LabelFontColor);
    for (QLineEdit* edit : {edt_oldpasswd, edt_newpasswd, edt_repasswd}) {
        applyBackColor(edit, NormalInputBackColor);
        applyFontColor(edit, DataColor);
    }
    for (QPushButton* button : {but_ok, but_cancel}) {
        applyBackColor(button, ButtonBackColor);
        applyFontColor(button, ButtonFontColor);
    }
    applyBackColor(tbx_PasswordRules, BackColor);
    applyFontColor(tbx_PasswordRules, LabelFontColor);
}

void TKx2ChangePwdFrm::refuse(const QString& message, bool warning) {
    if (warning)
        KX2MessageDlg(message, rt::mtWarning, rt::mbOK, 0);
    else
        KX2ShowMessage(message);
    edt_newpasswd->clear();
    edt_repasswd->clear();
}

void TKx2ChangePwdFrm::but_okClick() {
    m_lastNewPassword.clear();
    if (edt_repasswd->text().trimmed() != edt_newpasswd->text().trimmed()) {
        refuse("The new password is not same as the re-enter password\r\nPlease enter again",
               false);
        return;
    }
    const QString newPassword = edt_newpasswd->text().trimmed();
    const bool realtimeRule = clientAppFlag("RealtimePasswordRule");
    if (!realtimeRule &&
        (newPassword.length() < m_minLength || newPassword.length() > m_maxLength)) {
        refuse(QString("Your password length should between %1 to %2")
                   .arg(m_minLength)
                   .arg(m_maxLength),
               false);
        return;
    }
    if (edt_oldpasswd->text().trimmed() == newPassword) {
        refuse("New password cannot be the same as old password.", true);
        return;
    }
    if (!realtimeRule && ruleLibrary().ValidatePassword) {
        const int code =
            ruleLibrary().ValidatePassword(reinterpret_cast<const char16_t*>(newPassword.utf16()));
        if (code != 0) {
            QString text = TPWDErrMsg::GetErrMsg(code);
            if (code == 9)
                text.replace("%d", QString::number(m_minLength));
            refuse(text, true);
            return;
        }
    }
    m_lastNewPassword = newPassword;
    TKx2BaseSessionModel* model = TKx2BaseSessionModel::GetInstance();
    if (!model)
        return;
    model->ChangePassword(model->GetLoginID(), edt_newpasswd->text(), edt_oldpasswd->text(), 0,
                          isIMode() ? 2 : 1);
}

void TKx2ChangePwdFrm::closeHost(int result) {
    if (auto* host = qobject_cast<TFormChild*>(window()))
        host->SetModalResult(result);
}

void TKx2ChangePwdFrm::hideHost() {
    if (auto* host = qobject_cast<TFormChild*>(window()))
        host->hide();
}

void TKx2ChangePwdFrm::processMessage(const TResponceObject& response) {
    TKx2BaseSessionModel* model = m_model;
    if (!model)
        return;
    const auto serverText = [&response] {
        const QString text = GetSSMErrorMsg(response.Code).trimmed();
        return text.isEmpty() ? response.Text : text;
    };
    switch (response.Kind) {
        case SessionResponse::Password:
            if (!response.Success) {
                KX2ShowMessage(serverText());
            } else if (m_loginMode) {
                if (!m_listeningLogin) {
                    m_listeningLogin = true;
                    model->RegisterChannelizeCallback(
                        "Login",
                        [this](TObjectRef event, TObjectRef) {
                            if (auto* answer = event.as<TResponceObject>())
                                processMessage(*answer);
                        },
                        this);
                }
                hideHost();
                model->reLogin(
                    model->GetLoginID(), model->GetPassword(), isIMode() ? 2 : 1,
                    TProgramVersionInfo().GetVersionString(TProgramVersionInfo::FileVersion),
                    TUserConfigMgr::GetInstance()
                        .GetStrValue("CLIENT APP", "ApplicationID")
                        .trimmed());
            } else {
                KX2MessageDlg(clientAppFlag("IsNewSSM")
                                  ? QString("Password change successful.")
                                  : QString("Password change successful . New password will be "
                                            "activated upon next login! "),
                              rt::mtInformation, rt::mbOK, 0);
                closeHost(1);
            }
            break;
        case SessionResponse::Challenge:
            closeHost(1);
            break;
        case SessionResponse::PasswordAndLogin:
            if (!response.Success)
                KX2ShowMessage(serverText());
            else
                closeHost(1);
            break;
        case SessionResponse::Login:
            if (response.Success) {
                if (qobject_cast<TFormChild*>(window()))
                    closeHost(1);
                else
                    KX2ShowMessage(response.Text);
            } else if (response.Code > 80) {
                TKx2BaseSessionModel::ChallengeReceived = true;
                closeHost(1);
            }
            break;
        default:
            break;
    }
}

bool TKx2ChangePwdFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edt_oldpasswd)
                oldPasswordKeyDown(key);
            else if (watched == edt_newpasswd)
                newPasswordKeyDown(key);
            else if (watched == edt_repasswd)
                rePasswordKeyDown(key);
            else
                return TFrameKx2Base::eventFilter(watched, event);
            return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

void TKx2ChangePwdFrm::oldPasswordKeyDown(int) {
    FocusNext({edt_newpasswd});
}

void TKx2ChangePwdFrm::newPasswordKeyDown(int) {
    FocusNext({edt_repasswd});
}

void TKx2ChangePwdFrm::rePasswordKeyDown(int key) {
    if (key == Qt::Key_Tab)
        FocusNext({but_ok});
    else
        but_okClick();
}

TChangePwdForm::TChangePwdForm(QWidget* owner, bool loginMode)
    : TFormChild(owner, new TKx2ChangePwdFrm(nullptr, loginMode)) {
    setObjectName("ChangePwdForm");
}

TKx2ChangePwdFrm* TChangePwdForm::PwdFrame() const {
    return static_cast<TKx2ChangePwdFrm*>(Frame());
}

int TChangePwdFunc::GetFunctionGroupIndex() const {
    return clientAppFlag("NewCategoryStyle") ? 3 : 1;
}

int TChangePwdFunc::GetFunctionMenuItemIndex() const {
    return clientAppFlag("NewCategoryStyle") ? 16 : 14;
}

QString TChangePwdFunc::GetMenuCaption() const {
    return passwordCaption();
}

void TChangePwdFunc::Execute(QObject* sender) {
    TKx2FunctionBase::Execute(sender);
    // The host frees itself when it closes, whatever the result.
    auto* form = new TChangePwdForm(nullptr, false);
    form->ShowDefault();
}
