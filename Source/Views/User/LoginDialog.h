#pragma once

#include "RegionList.h"

#include "ChangeNotifier.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QEventLoop;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class TBrowserFrame;
class TKx2BaseSessionModel;
class TKx2TestingSessionModel;
class TPingInfo;
class TPingList;
class TResponceObject;
class TTokenFrame;
namespace rt {
class ClockTimer;
class TLibrary;
}  // namespace rt

// The modal dialog every run begins with. The user picks language, region, server (or lets
// the nearest server be picked by ping) and network mode, types user ID and password, and
// answers a second-factor challenge in the hosted token frame. The chosen server becomes
// the set of server sections the program connects to; the login itself is the session
// model's, whose answers arrive on its "Login" channel. Modal result 1 after a successful
// login; 2 after Cancel, Esc in the token frame, or a refusal that demands a new password
// (ErrorCode 12). A server that leaves a login or a second-factor code unanswered for
// CLIENT APP "LoginTimeout" seconds (default 30) gets its connection closed, and the user a
// message and the dialog back.
class TLoginSession : public QDialog {
    Q_OBJECT
public:
    TLoginSession(QWidget* owner, int maxAttempts);
    ~TLoginSession() override;

    // Runs the dialog modally until done() gives it a result. The dialog may hide itself
    // meanwhile (while the password-change reminder is up) without ending the run.
    int exec() override;
    void done(int result) override;

    // 12 once a refusal demanding a new password closed the dialog; 0 otherwise.
    int ErrorCode = 0;

    // A response kept over a forced password change: a challenge is applied, any other
    // answer shown as an error.
    void ApplyResponse(const TResponceObject* response);

    // --- handlers ---
    void FormCreate();
    void FormShow();
    void FormResize();
    void doLogin();
    void cancelLogin();
    void btnLoginClick();
    void loginEditChange();
    void loginEditKeyDown(int key);
    void passwordChange();
    void passwordEditKeyDown(int key);
    void cbRegionChange();
    void cbServerChange();
    void cbModeSelect();
    void rbEngClick();
    void rbChtClick();
    void rbChsClick();
    void btnNetworkTestClick();
    void btnProxyClick();
    void btn_TokenContinueClick();
    void lForgetpasssWordClick();

    // --- answers ---
    void processMessage(const TResponceObject& response);
    void OnConnectError(const TResponceObject& response);
    void ApplyError(const TResponceObject& response);
    void ApplyChallenge(const TResponceObject& response);
    // The server left the login or the code unanswered: its connection is closed, the user
    // told, the dialog ready for another attempt.
    void LoginTimedOut();

    // --- server choice ---
    // One ping answer (milliseconds, -1 none) of the automatic choice, on the GUI thread.
    void UpdateServer(const QString& key, int roundTrip);
    void serverChange(const QString& regionName, const QString& serverName);
    void StoreLoginConfig();
    static int getRandomIndex(int count);

    // --- layout ---
    void updateUI(bool fallback);
    void ToggleToken(bool on);
    void SetCaption();
    void ToggleUI(bool on);

    // --- state read by tests and the application context ---
    bool PictureLayout() const { return m_pictureLayout; }
    bool TokenMode() const { return m_tokenMode; }
    bool LoginSucceeded() const { return m_loginSucceeded; }
    int Attempts() const { return m_attempts; }
    QStringList RegionNames() const { return m_regionNames; }
    QStringList ServersOf(const QString& region) const;
    int RegionIndex() const { return m_regionIndex; }
    int ServerIndex() const { return m_serverIndex; }
    QString ServerText() const { return m_serverText; }
    QStringList ModeList() const { return m_modeList; }
    TTokenFrame* TokenFrame() const { return m_tokenFrame; }
    TKx2BaseSessionModel* SessionModel() const;
    QWidget* ResetPasswordForm() const { return m_resetPasswordForm; }

    // Starts one ping of the automatic choice; the answer (milliseconds, -1 none) is handed
    // to the callback, and reaches the dialog only while it still exists. Empty (the
    // default): an ICMP echo thread per target. Tests put their own measurement here.
    using PingStarter = std::function<void(const QString& host, const QString& timeOut,
                                           std::function<void(int roundTrip)> done)>;
    static PingStarter StartPing;

    // Shows the password-change reminder in place of the reminder form (tests). Returns its
    // modal result.
    static std::function<int()> ShowReminderForm;

    // --- components ---
    QWidget* pnlLoginInfo = nullptr;
    QWidget* pnl_Dummy = nullptr;
    QLineEdit* loginEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QCheckBox* chk_RememberMe = nullptr;
    QComboBox* cbRegion = nullptr;
    QComboBox* cbServer = nullptr;
    QComboBox* cbMode = nullptr;
    QRadioButton* rbEng = nullptr;
    QRadioButton* rbCht = nullptr;
    QRadioButton* rbChs = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QWidget* pbLogin = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnNetworkTest = nullptr;
    QLabel* imgNetTest = nullptr;
    QPushButton* btnProxy = nullptr;
    QLabel* lForgetPasssWord = nullptr;
    QWidget* pnl_Token = nullptr;
    QPushButton* btn_TokenContinue = nullptr;
    QStatusBar* loginStatus = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lbRegion = nullptr;
    QLabel* lbSvrList = nullptr;
    QLabel* lbMode = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lbLoginName = nullptr;
    QLabel* lbPwd = nullptr;
    QLabel* lbReg = nullptr;
    QLabel* lbServer = nullptr;
    QLabel* lMode = nullptr;

    // The status bar's one text.
    QString StatusText() const;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void initUI();
    void InitRegionLanguageModule();
    void InitProxySetting();
    void initPingInfo(TPingList& list, std::vector<std::unique_ptr<TPingInfo>>& owned);
    void ResetPingInfo();
    void TranslatePingInfo(TPingList& list);
    void startAutoChoice();
    void UpdateServerListLanguage();
    void ChangeRegionLanguage(int n);
    void LoadRegionListRes(int lcid);
    void updateLanguage(int n);
    void languageClicked(QRadioButton* button, int n);
    QString displayName(const QString& name, int language) const;
    QString libraryName(const QString& name) const;
    void initLoginJpgUI();
    void LoadIcon();
    void ResetInvisible(bool fallback);
    void ResetFont(bool fallback);
    void ResetSizeNPosition(bool fallback);
    void initPictureLayout();
    void ConnectSecutityLink();
    QString GetLanguageParam() const;
    void HandleTokenOnSubmit();
    void HandleTokenOnEscape();
    void setStatus(const QString& text);
    void setLoginEnabled(bool on);
    void terminateApplication();
    QString res(const QString& id) const;
    int language() const;
    void ShowReminder();
    void startAnswerWait();
    void stopAnswerWait();

    int m_maxAttempts = 5;
    int m_attempts = 0;
    TKx2TestingSessionModel* m_session = nullptr;
    QEventLoop* m_modalLoop = nullptr;
    rt::ClockTimer* m_answerTimer = nullptr;
    int m_answers = 0;  // answers of the session manager so far
    TTokenFrame* m_tokenFrame = nullptr;
    QString m_passwordCopy;

    QStringList m_regionNames;
    TRegionServers m_regions;
    bool m_regionLinesLoaded = false;
    int m_regionIndex = 0;
    QString m_regionText;
    int m_serverIndex = 0;
    QString m_serverText;
    QStringList m_modeList;

    TRegionLanguageModule m_regionModule;

    std::unique_ptr<TPingList> m_autoPingList;
    std::unique_ptr<TPingList> m_testPingList;
    std::vector<std::unique_ptr<TPingInfo>> m_autoPings;
    std::vector<std::unique_ptr<TPingInfo>> m_testPings;
    int m_pingAnswers = 0;
    QString m_lastAnswerKey;

    bool m_pictureLayout = false;
    bool m_formSizeNotConfigured = true;
    int m_formWidth = 0;
    int m_formHeight = 0;
    int m_infoTop = 250;
    int m_infoLeft = 100;
    bool m_hideLanguagePanel = false;
    bool m_hideModePanel = false;
    bool m_adjustNetworkButton = false;
    bool m_changeUIA = false;
    bool m_resetLinkShown = false;
    bool m_tokenMode = false;
    bool m_loginSucceeded = false;
    bool m_networkTestVisible = false;
    bool m_proxyVisible = false;
    bool m_shownOnce = false;

    QPointer<QWidget> m_resetPasswordForm;
    TBrowserFrame* m_browserFrame = nullptr;

    // Visibility of each control while it was parked on pnl_Dummy.
    QHash<QWidget*, bool> m_parkedVisible;
    TNotifyHandle m_loginListener;
};
