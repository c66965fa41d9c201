/*
 * Runs the login from the first display to the server's verdict: the user picks region, server and
 * mode, the matching section names go into the configuration store, and the session model gets the
 * credentials. The constructor builds the widgets, installs the model, then calls FormCreate,
 * which fills the boxes through initUI. doLogin starts an attempt and the answer timer;
 * processMessage, OnConnectError or LoginTimedOut ends the wait, and a challenge puts the token
 * frame in place of the fields. m_regionIndex and m_serverIndex are positions in the configured
 * lists, so the boxes may show translated names while lookups use configured ones.
 */
#include "LoginDialog.h"

#include "RegionList.h"

#include "KX2AppInfoSettings.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2Utils.h"
#include "LanguageControl.h"
#include "ProgramVersionInfo.h"
#include "ResourceMan.h"
#include "SecurityLink.h"
#include "TokenFrame.h"
#include "UserConfigMgr.h"
#include "VendorDDSNetworkModel.h"
#include "BrowserFrame.h"
#include "rtClock.h"
#include "rtEventLoop.h"
#include "rtFolders.h"
#include "rtLibrary.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubIni.h"
#include "zubLog.h"

#include "Kx2TestingSessionModel.h"
#include "htcDriver.h"
#include "NetworkTest.h"
#include "NetworkTestDialog.h"
#include "ProxySetting.h"

#include "Reminder.h"

#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include <thread>

namespace {

// Fills the disabled region and server boxes in modes 1 and 2 when no regions are configured.
const QString kDashes = QStringLiteral("------------------------------------");

// Only the first letter counts: "Y", "yes" and "Yes" switch a setting on, while an empty value,
// "1" or "true" leaves it off.
bool yFlag(const QString& value) {
    return value.startsWith('Y') || value.startsWith('y');
}

QString clientApp(const QString& key) {
    return TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", key);
}

// Mode 0 hides the network test and captions the first field "User ID"; modes 1 and 2 show dashes
// when no regions exist. doLogin maps the number to the login mode it sends.
int connectionMode() {
    return TKx2ApplicationProfile::GetInstance().Mode;
}

// The process-wide tunnel driver, as far as the login dialog needs it: its proxy mode and
// the endpoint it connects to.
bool driverIsProxyMode() {
    return ThtcDriver::GetInstance().GetisProxyMode();
}

QString driverProxyHost() {
    return QString::fromLatin1(ThtcDriver::GetInstance().GetProxyHost());
}

int driverProxyPort() {
    return ThtcDriver::GetInstance().GetProxyPort();
}

// Changes the one driver of the whole process, so the endpoint holds for every later tunnel
// connection and not just for this dialog. The host travels as Latin-1 in both directions.
void setDriverEndpoint(const QString& host, int port) {
    ThtcDriver::GetInstance().SetProxyHost(host.toLatin1());
    ThtcDriver::GetInstance().SetProxyPort(port);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);  // texts of files and servers, never markup
    return label;
}

// Push buttons in a dialog are auto-default unless told otherwise, which would let Enter press
// whichever one has the focus. Here that is off, and buildForm makes BitBtn1 the default by hand.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// The designed widths were made for a narrower font than the one the buttons are drawn in: a
// button grows to the right to show its whole caption.
void fitCaptions(std::initializer_list<QPushButton*> buttons) {
    for (QPushButton* button : buttons) {
        // The margin counts on both sides: a caption 70 pixels wide with a margin of 6 needs 82,
        // so a button of 75 grows to 82 while one of 90 keeps its width.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin;
        if (needed > button->width())
            button->resize(needed, button->height());
    }
}

QComboBox* makeCombo(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);  // drop-down lists: no typing
    return box;
}

}  // namespace

// When set, startAutoChoice measures through this function instead of starting an ICMPThread for
// each target. It receives the host, the timeout and a callback for the round trip, where a
// negative number means no answer.
TLoginSession::PingStarter TLoginSession::StartPing;
// When set, it stands in for the modal reminder window in ShowReminder. A return of 1 means that
// the login goes on with the old password.
std::function<int()> TLoginSession::ShowReminderForm;

// ---------------------------------------------------------------------------------------
// creation

TLoginSession::TLoginSession(QWidget* owner, int maxAttempts)
    : QDialog(owner), m_maxAttempts(maxAttempts) {
    // A top-level window of its own, with its own taskbar button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setObjectName("LoginSession");
    // Comes before everything else in here, because the later steps write into the widgets without
    // checking that they exist.
    buildForm();
    setWindowTitle(res("iTessaline"));
    m_attempts = 0;
    // Must be known before FormCreate: SetCaption, initUI and updateUI choose between the picture
    // layout and the compact one by this flag.
    m_pictureLayout =
        yFlag(TUserConfigMgr::GetInstance().GetStrValue("Preference", "GlobalLoginUI"));
    const TKX2AppInfoSettings& branding = TKX2AppInfoSettings::GetInstance();
    // A true return is taken to mean that no size is configured. The picture layout then opens
    // maximised; otherwise it uses the width and height filled in here.
    m_formSizeNotConfigured = branding.GetFormSize(m_formWidth, m_formHeight);
    branding.GetLoginInfoPosition(m_infoTop, m_infoLeft);

    auto model = std::make_unique<TKx2TestingSessionModel>(connectionMode() != 0);
    // The plain pointer is taken before the move, since SetInstance then owns the model. The
    // dialog uses it but must not delete it.
    m_session = model.get();
    TKx2BaseSessionModel::SetInstance(std::move(model));
    if (m_session) {
        // Registered under the pair "Login" and this dialog; the destructor has to remove it with
        // the same pair.
        m_session->RegisterChannelizeCallback(
            "Login",
            [this](TObjectRef event, TObjectRef) {
                // Events of any other type are ignored.
                if (const TResponceObject* response = event.as<TResponceObject>())
                    processMessage(*response);
            },
            TObjectRef(this));
        // Connection failures take a path of their own and do not pass through processMessage, so
        // they are not counted in m_answers.
        m_session->OnConnectionError = [this](const TResponceObject& response) {
            OnConnectError(response);
        };
    }
    // Both lists must exist before FormCreate, which fills the test list at once and may start the
    // automatic choice on the other.
    m_autoPingList = std::make_unique<TPingList>();
    m_testPingList = std::make_unique<TPingList>();
    m_answerTimer = new rt::ClockTimer(this);
    m_answerTimer->setSingleShot(true);
    m_answerTimer->OnTimer = [this] { LoginTimedOut(); };
    // Goes last because it relies on the widgets, the layout flags and the ping lists set up
    // above.
    FormCreate();
}

TKx2BaseSessionModel* TLoginSession::SessionModel() const {
    return m_session;
}

int TLoginSession::exec() {
    // A loop of our own rather than QDialog's, which ends as soon as the dialog is hidden.
    setResult(0);
    // The loop pointer is handed over so that done can end this run. When no modal run takes place
    // the caller gets 0, a value done is not called with in this code.
    if (!rt::runModal(this, m_modalLoop))
        return 0;
    return result();
}

// Every way out of the dialog ends here. The answer timer stops first, so no timeout can reopen a
// dialog that has been closed.
void TLoginSession::done(int result) {
    stopAnswerWait();
    QDialog::done(result);
    // QDialog::done hides the window and keeps the result, but exec waits in its own loop, which
    // has to be told to stop as well.
    if (m_modalLoop)
        m_modalLoop->quit();
}

TLoginSession::~TLoginSession() {
    // The model belongs to the installed instance and can outlive the dialog, so both callbacks
    // that capture this must be taken off it.
    if (m_session) {
        m_session->RemoveChannelizeCallback("Login", TObjectRef(this));
        m_session->OnConnectionError = nullptr;
    }
    // Ping answers still on their way find no receiver: their context object dies with us.
    m_autoPingList->clear();
    m_testPingList->clear();
    m_regionModule.Reset();
    // The form was created without a parent, so nobody else deletes it. Its browser frame is a
    // child and goes with it.
    delete m_resetPasswordForm.data();
}

// Places the widgets at their compact positions and wires the signals. Visibility and final
// geometry are settled later by updateUI, so a changed number here may be overridden in
// ResetSizeNPosition.
void TLoginSession::buildForm() {
    resize(811, 631);
    pnlLoginInfo = new QWidget(this);
    pnlLoginInfo->setObjectName("pnlLoginInfo");
    pnlLoginInfo->setGeometry(0, 0, 433, 345);
    pnlLoginInfo->setAttribute(Qt::WA_TranslucentBackground);
    // A parent that stays hidden: ToggleToken moves the login controls here during the token step,
    // which keeps them out of sight whatever their own visibility.
    pnl_Dummy = new QWidget(this);
    pnl_Dummy->setObjectName("pnl_Dummy");
    pnl_Dummy->hide();

    // The background of the picture layout. It lies below the panel, whose translucent background
    // lets it show through.
    Image1 = makeLabel(this, "Image1", QString());
    Image1->setScaledContents(true);
    Image1->setGeometry(0, 0, 811, 631);
    Image1->hide();
    Image1->lower();

    QWidget* p = pnlLoginInfo;
    Bevel1 = new QFrame(p);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 253, 240);

    // There are two sets of captions: this bold one belongs to the compact layout, the hidden set
    // that follows to the picture layout. ResetInvisible decides which one is seen.
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPixelSize(13);
    bold.setBold(true);
    Label1 = makeLabel(p, "Label1", QStringLiteral("Login ID"));
    Label1->setGeometry(16, 35, 92, 16);
    Label2 = makeLabel(p, "Label2", QStringLiteral("Password"));
    Label2->setGeometry(16, 65, 92, 16);
    lbRegion = makeLabel(p, "lbRegion", QStringLiteral("Region"));
    lbRegion->setGeometry(16, 103, 92, 16);
    lbSvrList = makeLabel(p, "lbSvrList", QStringLiteral("Server"));
    lbSvrList->setGeometry(16, 136, 92, 16);
    lbMode = makeLabel(p, "lbMode", QStringLiteral("Mode"));
    lbMode->setGeometry(16, 169, 92, 16);
    for (QLabel* label : {Label1, Label2, lbRegion, lbSvrList, lbMode})
        label->setFont(bold);

    QFont picture(QStringLiteral("新宋体"));
    lbLoginName = makeLabel(p, "lbLoginName", QStringLiteral("Login ID"));
    lbPwd = makeLabel(p, "lbPwd", QStringLiteral("Password"));
    lbReg = makeLabel(p, "lbReg", QStringLiteral("Region"));
    lbServer = makeLabel(p, "lbServer", QStringLiteral("Server"));
    lMode = makeLabel(p, "lMode", QStringLiteral("Mode"));
    for (QLabel* label : {lbLoginName, lbPwd, lbReg, lbServer, lMode}) {
        label->setFont(picture);
        label->hide();
    }

    loginEdit = new QLineEdit(p);
    loginEdit->setObjectName("loginEdit");
    loginEdit->setMaxLength(20);
    loginEdit->setGeometry(110, 32, 127, 21);
    chk_RememberMe = new QCheckBox(p);
    chk_RememberMe->setObjectName("chk_RememberMe");
    chk_RememberMe->setToolTip(QStringLiteral("Remember me"));
    chk_RememberMe->setGeometry(240, 36, 16, 16);
    passwordEdit = new QLineEdit(p);
    passwordEdit->setObjectName("passwordEdit");
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setGeometry(110, 62, 127, 21);
    cbRegion = makeCombo(p, "cbRegion");
    cbRegion->setGeometry(110, 100, 127, 21);
    cbServer = makeCombo(p, "cbServer");
    cbServer->setGeometry(110, 133, 127, 21);
    cbMode = makeCombo(p, "cbMode");
    cbMode->setGeometry(110, 166, 127, 21);
    btnProxy = makeButton(p, "btnProxy", QStringLiteral("Proxy"));
    btnProxy->setGeometry(111, 193, 45, 23);
    btnNetworkTest = makeButton(p, "btnNetworkTest", QStringLiteral("Network Test"));
    btnNetworkTest->setGeometry(162, 193, 75, 23);
    fitCaptions({btnNetworkTest, btnProxy});
    imgNetTest = makeLabel(p, "imgNetTest", QString());
    imgNetTest->setGeometry(243, 135, 16, 16);
    imgNetTest->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so eventFilter turns the mouse release on it into a click. The
    // reset-password label works the same way.
    imgNetTest->installEventFilter(this);

    rbEng = new QRadioButton(QStringLiteral("ENG"), p);
    rbEng->setObjectName("rbEng");
    rbEng->setGeometry(52, 223, 58, 17);
    rbCht = new QRadioButton(QStringLiteral("繁體"), p);
    rbCht->setObjectName("rbCht");
    rbCht->setGeometry(112, 223, 58, 17);
    rbChs = new QRadioButton(QStringLiteral("简体"), p);
    rbChs->setObjectName("rbChs");
    rbChs->setGeometry(171, 223, 58, 17);
    for (QRadioButton* button : {rbEng, rbCht, rbChs})
        button->setAutoExclusive(false);  // none is checked until a language is known

    lForgetPasssWord = makeLabel(p, "lForgetPasssWord", QStringLiteral("Reset password?"));
    lForgetPasssWord->setGeometry(125, 245, 112, 16);
    lForgetPasssWord->setCursor(Qt::PointingHandCursor);
    lForgetPasssWord->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lForgetPasssWord->installEventFilter(this);
    lForgetPasssWord->hide();

    BitBtn1 = makeButton(p, "BitBtn1", QStringLiteral("OK"));
    BitBtn1->setDefault(true);
    BitBtn1->setAutoDefault(true);
    BitBtn1->setGeometry(37, 266, 89, 25);
    BitBtn2 = makeButton(p, "BitBtn2", QStringLiteral("Cancel"));
    BitBtn2->setGeometry(141, 266, 89, 25);

    // A container for the picture layout's login button, so that moving, hiding and parking it
    // takes the button along.
    pbLogin = new QWidget(p);
    pbLogin->setObjectName("pbLogin");
    pbLogin->setGeometry(110, 230, 139, 30);
    btnLogin = makeButton(pbLogin, "btnLogin", QStringLiteral("Login"));
    btnLogin->setGeometry(0, 0, 139, 30);
    pbLogin->hide();

    // Starts at the height of the region row, leaving the user ID and password visible above it.
    // The token frame is put inside by FormCreate.
    pnl_Token = new QWidget(p);
    pnl_Token->setObjectName("pnl_Token");
    pnl_Token->setGeometry(16, 100, 217, 110);
    pnl_Token->hide();
    btn_TokenContinue = makeButton(p, "btn_TokenContinue", QStringLiteral("Continue"));
    QFont continueFont = btn_TokenContinue->font();
    continueFont.setBold(true);
    btn_TokenContinue->setFont(continueFont);
    btn_TokenContinue->setGeometry(37, 266, 188, 25);
    btn_TokenContinue->hide();

    // A plain dialog does not lay out a status bar, so resizeEvent keeps this one at the bottom
    // edge.
    loginStatus = new QStatusBar(this);
    loginStatus->setObjectName("loginStatus");
    loginStatus->setSizeGripEnabled(false);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { doLogin(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { cancelLogin(); });
    connect(btnLogin, &QPushButton::clicked, this, [this] { btnLoginClick(); });
    connect(btnNetworkTest, &QPushButton::clicked, this, [this] { btnNetworkTestClick(); });
    connect(btnProxy, &QPushButton::clicked, this, [this] { btnProxyClick(); });
    connect(btn_TokenContinue, &QPushButton::clicked, this, [this] { btn_TokenContinueClick(); });
    // textEdited fires for typing only, not for setText, so replacing the text inside the handler
    // does not call it again. A remembered user ID set by initUI does not pass through here.
    connect(loginEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The user ID is kept in upper case as it is typed.
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText sends the cursor to the end; putting it back lets the user type in the
            // middle of the ID.
            const int at = loginEdit->cursorPosition();
            loginEdit->setText(upper);
            loginEdit->setCursorPosition(at);
        }
    });
    // textChanged also fires for setText, so a remembered ID counts when the login buttons are
    // enabled.
    connect(loginEdit, &QLineEdit::textChanged, this, [this] { loginEditChange(); });
    connect(passwordEdit, &QLineEdit::textChanged, this, [this] { passwordChange(); });
    // activated fires for the user's choices only. Code that sets an index itself must call the
    // handler afterwards, as initUI and serverChange do.
    connect(cbRegion, &QComboBox::activated, this, [this] { cbRegionChange(); });
    connect(cbServer, &QComboBox::activated, this, [this] { cbServerChange(); });
    connect(cbMode, &QComboBox::activated, this, [this] { cbModeSelect(); });
    // clicked is not emitted by setChecked, so FormCreate can tick a language without running its
    // handler.
    connect(rbEng, &QRadioButton::clicked, this, [this] { languageClicked(rbEng, 1); });
    connect(rbCht, &QRadioButton::clicked, this, [this] { languageClicked(rbCht, 2); });
    connect(rbChs, &QRadioButton::clicked, this, [this] { languageClicked(rbChs, 3); });
    loginEdit->installEventFilter(this);
    passwordEdit->installEventFilter(this);
}

// 1 is English, 2 traditional and 3 simplified Chinese. The value is read from the store on each
// call, so res follows as soon as updateLanguage has stored a new number.
int TLoginSession::language() const {
    return TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language");
}

QString TLoginSession::res(const QString& id) const {
    return TResourceMan::GetInstance().GetResourceString(id, language());
}

QString TLoginSession::StatusText() const {
    return loginStatus->currentMessage();
}

// The message is shown without a time limit and stays until the next call replaces or clears it.
void TLoginSession::setStatus(const QString& text) {
    if (text.isEmpty())
        loginStatus->clearMessage();
    else
        loginStatus->showMessage(text);
}

// Switches the login buttons of both layouts together, as the layout can change while the dialog
// is open. ToggleUI leaves these buttons alone, so callers often need both.
void TLoginSession::setLoginEnabled(bool on) {
    BitBtn1->setEnabled(on);
    pbLogin->setEnabled(on);
    btnLogin->setEnabled(on);
}

// Closing with 2 as well lets exec return to its caller.
void TLoginSession::terminateApplication() {
    rt::terminateApplication();
    done(2);
}

void TLoginSession::FormCreate() {
    for (QRadioButton* button : {rbEng, rbCht, rbChs})
        button->setChecked(false);
    // The library names have to be loaded before the boxes and the ping lists are filled, because
    // both look names up in it.
    InitRegionLanguageModule();

    // The panel is the frame's parent and deletes it.
    m_tokenFrame = new TTokenFrame(pnl_Token);
    m_tokenFrame->move(0, 0);
    m_tokenFrame->OnSubmit = [this](TTokenFrame*) { HandleTokenOnSubmit(); };
    m_tokenFrame->OnEscape = [this](TTokenFrame*) { HandleTokenOnEscape(); };

    m_tokenMode = false;
    InitProxySetting();

    // These flags are read before initUI, whose call to cbModeSelect already lays out the dialog
    // by them.
    m_hideLanguagePanel = yFlag(clientApp("HideLoginFormLanguagePanel"));
    m_hideModePanel = yFlag(clientApp("HideLoginFormModePanel"));
    m_adjustNetworkButton = yFlag(clientApp("AdjustLoginNetWorkButtonPostion"));
    m_changeUIA = yFlag(clientApp("ChangeUIA"));
    // With either flag the dialog starts in simplified Chinese, whatever language is stored.
    // Otherwise the stored number picks the button, and an unknown number ticks none.
    if (m_changeUIA || m_hideLanguagePanel) {
        rbChs->setChecked(true);
    } else {
        switch (language()) {
            case 1:
                rbEng->setChecked(true);
                break;
            case 2:
                rbCht->setChecked(true);
                break;
            case 3:
                rbChs->setChecked(true);
                break;
            default:
                break;
        }
    }
    // Checking a language button switches to its language, the dialog's own texts included.
    const int shown = rbEng->isChecked() ? 1 : rbCht->isChecked() ? 2 : rbChs->isChecked() ? 3 : 0;
    // With no button ticked, the language stays as it is.
    if (shown) {
        TLanguageControl::GetInstance().ChangeLanguage(shown, true);
        SetCaption();
    }
    initUI();
    ToggleUI(true);
    passwordChange();  // OK only once both the user ID and the password are typed
    initPingInfo(*m_testPingList, m_testPings);
    const QString savedRegion =
        TUserConfigMgr::GetInstance().GetStrValue("LoginSetting", "Region").trimmed();
    const QString savedServer =
        TUserConfigMgr::GetInstance().GetStrValue("LoginSetting", "Server").trimmed();
    // The fastest server is searched for only when neither a region nor a server has been saved.
    // One saved value is enough to keep the choice made in initUI.
    if (savedRegion.isEmpty() && savedServer.isEmpty())
        startAutoChoice();
    // Only the simplified Chinese button remains. ToggleUI and ResetInvisible apply the same rule
    // later, so these two do not come back.
    if (m_changeUIA) {
        rbEng->setEnabled(false);
        rbEng->hide();
        rbCht->setEnabled(false);
        rbCht->hide();
    }
}

void TLoginSession::InitRegionLanguageModule() {
    m_regionModule.Load();
}

QString TLoginSession::libraryName(const QString& name) const {
    return m_regionModule.Name(name);
}

// Looks in the "ServerInfo" texts first, then in the region library, and ends with the upper-case
// name. The library lookup takes no language: callers must switch m_regionModule to the wanted one
// beforehand.
QString TLoginSession::displayName(const QString& name, int lang) const {
    const QString upper = name.toUpper();
    QString text = TResourceMan::GetInstance().GetString("ServerInfo", upper, lang);
    if (text.isEmpty())
        text = libraryName(upper);
    // A name the library answers with nothing still takes its place, so the shown lists
    // keep the positions of the region and server names.
    return text.isEmpty() ? upper : text;
}

void TLoginSession::InitProxySetting() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    QString host, port;
    // The driver has one endpoint but the settings hold two pairs, one for proxy mode and one for
    // a direct tunnel.
    if (driverIsProxyMode()) {
        host = store.GetStrValue("HTTPTUNNEL", "proxyHost");
        port = store.GetStrValue("HTTPTUNNEL", "proxyPort");
    } else {
        host = store.GetStrValue("HTTPTUNNEL", "TunnelHost");
        port = store.GetStrValue("HTTPTUNNEL", "TunnelPort");
    }
    // Both parts are needed; with one missing, the driver keeps the endpoint it has. A port that
    // is no number becomes 0.
    if (!host.isEmpty() && !port.isEmpty())
        setDriverEndpoint(host, rt::StrToIntDef(port, 0));
}

QStringList TLoginSession::ServersOf(const QString& region) const {
    return m_regions.ServersOf(region);
}

// Fills the boxes from the configuration and restores the saved choices. It shows configured names
// at first; FormShow replaces them with translated ones.
void TLoginSession::initUI() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    cbRegion->clear();
    cbServer->clear();
    cbMode->clear();
    const QString remembered = store.GetStrValue("Preference", "RememberID");
    if (!remembered.isEmpty()) {
        loginEdit->setText(remembered);
        chk_RememberMe->setChecked(true);
    }

    m_regions = TRegionServers::Read();
    m_regionNames = m_regions.names;
    // cbRegionChange does nothing until this is set, since it needs the region list.
    m_regionLinesLoaded = true;
    QString networkModes = clientApp("NetworkMode");
    if (networkModes.isEmpty())
        networkModes = QStringLiteral("D");

    m_resetLinkShown = false;
    lForgetPasssWord->hide();
    // The link needs mode 1 and a non-empty address. m_resetLinkShown also makes room for it in
    // ResetSizeNPosition.
    if (profile.Mode == 1 && !clientApp("ResetPasswordURL").trimmed().isEmpty()) {
        m_resetLinkShown = true;
        lForgetPasssWord->show();
        // A separate top-level window without a parent, kept for the dialog's lifetime and shown
        // on demand by lForgetpasssWordClick.
        auto* form = new QWidget(nullptr, Qt::Window);
        form->setObjectName("ResetPasswordForm");
        form->resize(750, 700);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            form->move(screen->geometry().center() - form->rect().center());
        form->setWindowTitle(res("Reset Password"));
        auto* layout = new QVBoxLayout(form);
        layout->setContentsMargins(0, 0, 0, 0);
        m_browserFrame = new TBrowserFrame(form);
        m_browserFrame->setObjectName("BrowserFrame");
        layout->addWidget(m_browserFrame);
        m_resetPasswordForm = form;
    }
    if (m_adjustNetworkButton) {
        const QString path = TKX2AppInfoSettings::GetInstance().GetLoadingNetWorkJpgPath();
        if (QFileInfo::exists(path))
            imgNetTest->setPixmap(QPixmap(path));
    }

    const QString savedRegion = store.GetStrValue("LoginSetting", "Region").trimmed();
    const QString savedServer = store.GetStrValue("LoginSetting", "Server").trimmed();
    const QString savedType = store.GetStrValue("Preference", "NetworkType").trimmed();
    // The mode box holds translated texts, so the saved letter is turned into its text in the
    // current language and looked up that way below.
    QString savedModeText;
    if (savedType.startsWith('D', Qt::CaseInsensitive))
        savedModeText = res("Direct");
    else if (savedType.startsWith('T', Qt::CaseInsensitive))
        savedModeText = res("Tunnel");
    else if (savedType.startsWith('S', Qt::CaseInsensitive))
        savedModeText = res("Security");

    // Without regions the dialog works with the old settings: one fixed entry in each box, and
    // StoreLoginConfig uses fixed section names.
    if (m_regionNames.isEmpty()) {
        btnNetworkTest->hide();
        if (profile.Mode == 1 || profile.Mode == 2) {
            cbRegion->setEnabled(false);
            cbServer->setEnabled(false);
            cbRegion->addItem(kDashes);
            cbServer->addItem(kDashes);
        } else {
            cbRegion->addItem(QStringLiteral("Local"));
            cbServer->addItem(QStringLiteral("Default"));
        }
        cbRegion->setCurrentIndex(0);
        cbServer->setCurrentIndex(0);
        // Index 0 points at the single entry in the box. m_regionNames is empty here, so lookups
        // by this index must check the range first, as they do elsewhere.
        m_regionIndex = 0;
        m_serverIndex = 0;
        profile.OldSettings = true;
        zubLogMsg("Tessaline works with old settings!!!", zubLogInfo);
    } else {
        if (profile.Mode == 0)
            btnNetworkTest->hide();
        cbRegion->addItems(m_regionNames);
        // A saved region that is no longer configured falls back to the first one.
        int region = 0;
        if (!savedRegion.isEmpty()) {
            for (int i = 0; i < m_regionNames.count(); ++i) {
                if (m_regionNames[i].compare(savedRegion, Qt::CaseInsensitive) == 0) {
                    region = i;
                    break;
                }
            }
        }
        cbRegion->setCurrentIndex(region);
        m_regionIndex = region;
        m_regionText = m_regionNames[region];
        const QStringList servers = ServersOf(m_regionText);
        cbServer->addItems(servers);
        int server = 0;
        // Without a saved server one is drawn at random from the region; a saved one that is no
        // longer listed falls back to the first.
        if (savedServer.isEmpty()) {
            server = getRandomIndex(servers.count());
        } else {
            for (int i = 0; i < servers.count(); ++i) {
                if (servers[i].compare(savedServer, Qt::CaseInsensitive) == 0) {
                    server = i;
                    break;
                }
            }
        }
        if (!servers.isEmpty())
            cbServer->setCurrentIndex(server);
        // Setting the indexes in code emits no activated signal, so the selection members are
        // filled by this call.
        cbServerChange();
    }

    m_modeList.clear();
    // Direct is offered whatever the setting says and keeps position 0; doLogin counts on that
    // when it falls back to it. With "T,S" the list becomes Direct, Tunnel, Security, and other
    // letters are skipped.
    m_modeList.append(QStringLiteral("Direct"));
    for (const QString& item : networkModes.split(',')) {
        const QString mode = item.trimmed();
        if (mode.compare("T", Qt::CaseInsensitive) == 0)
            m_modeList.append(QStringLiteral("Tunnel"));
        else if (mode.compare("S", Qt::CaseInsensitive) == 0)
            m_modeList.append(QStringLiteral("Security"));
    }
    for (const QString& mode : m_modeList)
        cbMode->addItem(res(mode));
    // A saved mode that is not offered any more gives -1 and ends at Direct.
    int modeIndex = savedModeText.isEmpty() ? -1 : cbMode->findText(savedModeText);
    cbMode->setCurrentIndex(modeIndex < 0 ? 0 : modeIndex);
    cbModeSelect();

    // isHidden tells whether a widget was itself hidden, even before the dialog is on screen,
    // where isVisible would be false. The two flags let ResetInvisible restore the buttons after
    // the picture layout is left.
    m_networkTestVisible = !btnNetworkTest->isHidden();
    m_proxyVisible = !btnProxy->isHidden();
    imgNetTest->hide();
    pbLogin->setToolTip(QString());
    btnLogin->setText(res("Logon"));
    lForgetPasssWord->setText(res("Reset password?"));
    imgNetTest->setToolTip(res("Network Test"));
    if (m_pictureLayout)
        initPictureLayout();
}

void TLoginSession::initPictureLayout() {
    initLoginJpgUI();
    if (m_formSizeNotConfigured) {
        // With no configured size the picture fills the screen, and restoring the window later
        // leads to FormResize.
        setWindowState(windowState() | Qt::WindowMaximized);
        rbEng->move(rbEng->x(), 100);
        rbChs->move(rbChs->x(), 110);
        rbCht->move(rbCht->x(), 120);
    } else {
        resize(m_formWidth, m_formHeight);
        // The buttons are stacked from the region row down, each its own height plus 5 below the
        // last: 17 pixels high means 22 apart.
        int top = cbRegion->y();
        for (QRadioButton* button : {rbEng, rbChs, rbCht}) {
            button->move(button->x(), top);
            top += button->height() + 5;
        }
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSize(9);
    for (QWidget* w : std::initializer_list<QWidget*>{loginEdit, passwordEdit, cbRegion, cbServer,
                                                      cbMode, btnNetworkTest, btnProxy})
        w->setFont(courier);
    // The font has just changed, so the captions may need more room than when the buttons were
    // made.
    fitCaptions({btnNetworkTest, btnProxy});
    rbEng->setText(QStringLiteral("English"));
    rbChs->setText(QStringLiteral("简体中文"));
    rbCht->setText(QStringLiteral("繁體中文"));
    ResetFont(false);
    // The small picture takes over from the network test button. m_networkTestVisible stays true,
    // so the compact layout can bring the button back.
    if (m_adjustNetworkButton && m_networkTestVisible) {
        imgNetTest->move(imgNetTest->x(), cbServer->y() + 3);
        imgNetTest->show();
        btnNetworkTest->hide();
    }
    ToggleToken(false);
}

// Returns a position from 0 to count - 1, so a count of 3 gives 0, 1 or 2. An empty list also
// gives 0, which is why callers check the list before selecting.
int TLoginSession::getRandomIndex(int count) {
    if (count <= 0)
        return 0;
    return QRandomGenerator::securelySeeded().bounded(count);
}

// ---------------------------------------------------------------------------------------
// choices

void TLoginSession::cbRegionChange() {
    if (!m_regionLinesLoaded)
        return;
    cbServer->clear();
    m_regionIndex = cbRegion->currentIndex();
    m_regionText = cbRegion->currentText();
    // Servers are looked up by the configured name at this position, because the text in the box
    // may be a translation.
    const QStringList servers = (m_regionIndex >= 0 && m_regionIndex < m_regionNames.count())
                                    ? ServersOf(m_regionNames[m_regionIndex])
                                    : QStringList();
    cbServer->addItems(servers);
    // Each change of region draws a new server. serverChange overwrites this draw when it finds
    // the server it wants.
    const int server = getRandomIndex(servers.count());
    if (!servers.isEmpty())
        cbServer->setCurrentIndex(server);
    // Stored before the next call, which rebuilds the box with translated names and selects
    // m_serverIndex again.
    m_serverIndex = cbServer->currentIndex();
    m_serverText = cbServer->currentText();
    UpdateServerListLanguage();
}

// The texts kept here are those on display and may be translated; they serve only where an index
// does not lead to a configured name.
void TLoginSession::cbServerChange() {
    m_serverIndex = cbServer->currentIndex();
    m_serverText = cbServer->currentText();
    m_regionIndex = cbRegion->currentIndex();
    m_regionText = cbRegion->currentText();
}

void TLoginSession::cbModeSelect() {
    const int index = cbMode->currentIndex();
    // The mode comes from the untranslated list at the same position as the box entry, so the
    // language on display does not matter.
    if (index >= 0 && index < m_modeList.count() && !m_modeList[index].isEmpty()) {
        const QChar first = m_modeList[index].at(0).toUpper();
        TUserConfigMgr& store = TUserConfigMgr::GetInstance();
        // The choice takes effect in memory now; processMessage writes it to the settings once a
        // login has succeeded.
        if (first == 'D') {
            store.NetworkType = QStringLiteral("D");
            btnProxy->hide();
        } else if (first == 'T') {
            store.NetworkType = QStringLiteral("T");
            // The proxy button matters only for a tunnel whose driver works through a proxy.
            btnProxy->setVisible(driverIsProxyMode());
        } else if (first == 'S') {
            store.NetworkType = QStringLiteral("S");
            btnProxy->hide();
        }
    }
    m_proxyVisible = !btnProxy->isHidden();
    // The compact height depends on whether the proxy button is seen, so the layout is worked out
    // again.
    updateUI(false);
}

// Any text counts here, blanks included; doLogin trims the user ID later but leaves the password's
// blanks.
void TLoginSession::loginEditChange() {
    const bool both = !loginEdit->text().isEmpty() && !passwordEdit->text().isEmpty();
    setLoginEnabled(both);
}

void TLoginSession::passwordChange() {
    loginEditChange();
}

void TLoginSession::loginEditKeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const bool both = !loginEdit->text().isEmpty() && !passwordEdit->text().isEmpty();
    // With both fields filled, Enter in the user ID logs in under the picture layout. The compact
    // layout moves on to the password first.
    if (m_pictureLayout && both)
        doLogin();
    else
        passwordEdit->setFocus(Qt::TabFocusReason);
}

void TLoginSession::passwordEditKeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const bool both = !loginEdit->text().isEmpty() && !passwordEdit->text().isEmpty();
    if (m_pictureLayout) {
        if (both)
            doLogin();
    } else if (BitBtn1->isEnabled()) {
        // The compact layout's Enter reaches the default button.
        BitBtn1->click();
    }
}

void TLoginSession::btnLoginClick() {
    // Checks the fields itself, so an empty one does not use up an attempt.
    if (!loginEdit->text().isEmpty() && !passwordEdit->text().isEmpty())
        doLogin();
}

void TLoginSession::cancelLogin() {
    done(2);
    // Unlocks the inputs, which an attempt still under way had locked.
    ToggleUI(true);
}

// QDialog sends Escape and the close button here, so both end with the cancel result 2 and not
// with 0.
void TLoginSession::reject() {
    cancelLogin();
}

// Locks or unlocks the inputs during an attempt. Unlocking must not wake controls that have no
// use, hence the two exceptions at the end.
void TLoginSession::ToggleUI(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{loginEdit, passwordEdit, chk_RememberMe,
                                                      cbRegion, cbServer, cbMode, rbEng, rbCht,
                                                      rbChs, btnNetworkTest, btnProxy})
        w->setEnabled(on);
    if (on && m_regionNames.isEmpty() && (connectionMode() == 1 || connectionMode() == 2)) {
        // The old-settings boxes only show dashes: there is nothing to choose.
        cbRegion->setEnabled(false);
        cbServer->setEnabled(false);
    }
    if (on && m_changeUIA) {
        rbEng->setEnabled(false);
        rbCht->setEnabled(false);
    }
}

// ---------------------------------------------------------------------------------------
// language

void TLoginSession::ChangeRegionLanguage(int n) {
    // 0 means a language without a locale; the lists then keep their present texts.
    const int lcid = TLanguageControl::LocaleOf(n);
    if (lcid == 0)
        return;
    LoadRegionListRes(lcid);
}

// Rebuilds all three boxes in one language without changing the choices. Clearing a box loses its
// selection, so each is selected again by index. The locale 3076 becomes 2, 2052 becomes 3, and
// anything else 1.
void TLoginSession::LoadRegionListRes(int lcid) {
    const int lang = lcid == 3076 ? 2 : lcid == 2052 ? 3 : 1;
    m_regionModule.ChangeLanguage(lcid);
    const bool dbMode = connectionMode() == 0;
    if (!m_regionNames.isEmpty()) {
        cbRegion->clear();
        // An empty name still gets an entry, so that box positions and list positions stay equal.
        for (const QString& name : m_regionNames)
            cbRegion->addItem(name.isEmpty() ? name : displayName(name, lang));
    } else if (dbMode) {
        cbRegion->clear();
        cbRegion->addItem(displayName("Local", lang));
    }
    // Setting the index emits no activated signal, so no new random server is drawn here.
    if (m_regionIndex < cbRegion->count())
        cbRegion->setCurrentIndex(m_regionIndex);

    const QStringList servers = (m_regionIndex >= 0 && m_regionIndex < m_regionNames.count())
                                    ? ServersOf(m_regionNames[m_regionIndex])
                                    : QStringList();
    if (!servers.isEmpty()) {
        cbServer->clear();
        for (const QString& server : servers)
            cbServer->addItem(server.isEmpty() ? server : displayName(server, lang));
    } else if (dbMode) {
        cbServer->clear();
        cbServer->addItem(displayName("Default", lang));
    }
    if (m_serverIndex < cbServer->count())
        cbServer->setCurrentIndex(m_serverIndex);

    // Read before the box is cleared, because clearing resets it to -1.
    int modeIndex = cbMode->currentIndex();
    cbMode->clear();
    for (const QString& mode : m_modeList) {
        // A mode name may have a text of its own among the server texts; otherwise the general
        // resource is used.
        QString text = TResourceMan::GetInstance().GetString("ServerInfo", mode, lang);
        if (text.isEmpty())
            text = TResourceMan::GetInstance().GetResourceString(mode, lang);
        cbMode->addItem(text);
    }
    if (modeIndex <= -1 && cbMode->count() > 0)
        modeIndex = 0;
    if (modeIndex < cbMode->count())
        cbMode->setCurrentIndex(modeIndex);
}

// Takes the language from the ticked button rather than from the store. It expects m_serverIndex
// to fit the current region, and shows a single "Default" entry when the region has no servers.
void TLoginSession::UpdateServerListLanguage() {
    const int lcid = rbChs->isChecked() ? 2052 : rbCht->isChecked() ? 3076 : 2057;
    const int lang = rbChs->isChecked() ? 3 : rbCht->isChecked() ? 2 : 1;
    m_regionModule.ChangeLanguage(lcid);
    const QStringList servers = (m_regionIndex >= 0 && m_regionIndex < m_regionNames.count())
                                    ? ServersOf(m_regionNames[m_regionIndex])
                                    : QStringList();
    cbServer->clear();
    if (servers.isEmpty()) {
        cbServer->addItem(displayName("Default", lang));
    } else {
        for (const QString& server : servers)
            cbServer->addItem(displayName(server, lang));
    }
    if (m_serverIndex < cbServer->count())
        cbServer->setCurrentIndex(m_serverIndex);
}

void TLoginSession::updateLanguage(int n) {
    // Stored first, since every later text lookup through res reads the language from the store.
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "Language", QString::number(n));
    TLanguageControl::GetInstance().ChangeLanguage(n, true);
    ChangeRegionLanguage(n);
    SetCaption();
    passwordChange();
}

void TLoginSession::languageClicked(QRadioButton* button, int n) {
    // A language button cannot be switched off by clicking it again.
    if (!button->isChecked())
        button->setChecked(true);
    if (n == 1)
        rbEngClick();
    else if (n == 2)
        rbChtClick();
    else
        rbChsClick();
}

// The language buttons do not exclude one another, so this handler unticks the other two itself.
// rbChtClick and rbChsClick follow the same steps with 2 and 3. The automatic ping targets are
// renamed too, because UpdateServer selects by these names.
void TLoginSession::rbEngClick() {
    if (!rbEng->isChecked())
        return;
    setStatus(QString());
    updateLanguage(1);
    rbCht->setChecked(false);
    rbChs->setChecked(false);
    updateUI(false);
    TranslatePingInfo(*m_autoPingList);
}

void TLoginSession::rbChtClick() {
    if (!rbCht->isChecked())
        return;
    setStatus(QString());
    updateLanguage(2);
    rbEng->setChecked(false);
    rbChs->setChecked(false);
    updateUI(false);
    TranslatePingInfo(*m_autoPingList);
}

void TLoginSession::rbChsClick() {
    if (!rbChs->isChecked())
        return;
    setStatus(QString());
    updateLanguage(3);
    rbEng->setChecked(false);
    rbCht->setChecked(false);
    updateUI(false);
    TranslatePingInfo(*m_autoPingList);
}

void TLoginSession::SetCaption() {
    if (m_pictureLayout) {
        setWindowTitle(res("Logon"));
    } else {
        QString caption = TProgramVersionInfo().GetVersionString(TProgramVersionInfo::ProductName);
        // A configured caption replaces the product name, so "Trader" gives "Trader Logon" in
        // English.
        const QString branded = TKX2AppInfoSettings::GetInstance().GetAppCaption().trimmed();
        if (!branded.isEmpty())
            caption = branded;
        setWindowTitle(caption + " " + res("Logon"));
    }
    // Only the compact caption is changed; the picture layout has its own label.
    if (connectionMode() == 0)
        Label1->setText(res("User ID"));
}

// ---------------------------------------------------------------------------------------
// showing

void TLoginSession::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on each show, also when the dialog returns after the reminder or a failed login, so its
    // steps must bear repetition.
    FormShow();
}

void TLoginSession::FormShow() {
    if (loginEdit->isEnabled() && loginEdit->isVisible())
        loginEdit->setFocus(Qt::OtherFocusReason);
    // The boxes may still hold configured names from initUI; this puts the translated ones in
    // place.
    if (rbEng->isChecked())
        ChangeRegionLanguage(1);
    else if (rbCht->isChecked())
        ChangeRegionLanguage(2);
    else if (rbChs->isChecked())
        ChangeRegionLanguage(3);
    LoadIcon();
    if (m_pictureLayout)
        updateUI(false);
    // Focus by click only, which takes these controls out of the Tab order.
    for (QWidget* w : std::initializer_list<QWidget*>{chk_RememberMe, rbEng, rbCht, rbChs})
        w->setFocusPolicy(Qt::ClickFocus);
    m_shownOnce = true;
}

// A missing icon file is normal and passes silently, while one that cannot be used is logged.
// Either way the present icon stays.
void TLoginSession::LoadIcon() {
    const QString path = TKX2AppInfoSettings::GetInstance().GetAppIconPath();
    if (!QFileInfo::exists(path))
        return;
    const QIcon icon(path);
    if (icon.isNull()) {
        zubLogMsg("Login From load app icon failed!Use default logo!", zubLogError);
        return;
    }
    setWindowIcon(icon);
}

void TLoginSession::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Reacts only when the maximised state is left, not when it is entered.
    if ((change->oldState() & Qt::WindowMaximized) && !(windowState() & Qt::WindowMaximized))
        FormResize();
}

void TLoginSession::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int barHeight = loginStatus->sizeHint().height();
    // The bar spans the full width at its preferred height, and the background picture follows the
    // new size.
    loginStatus->setGeometry(0, height() - barHeight, width(), barHeight);
    if (m_pictureLayout)
        Image1->setGeometry(rect());
}

void TLoginSession::FormResize() {
    // A maximised picture dialog that is restored falls back to the compact layout for good.
    if (!m_pictureLayout || !m_formSizeNotConfigured)
        return;
    // Cleared before the update, because res, fonts and positions are then chosen for the compact
    // layout from here on.
    m_pictureLayout = false;
    updateUI(true);
}

// ---------------------------------------------------------------------------------------
// layout

void TLoginSession::updateUI(bool fallback) {
    btnLogin->setText(res("Logon"));
    lForgetPasssWord->setText(res("Reset password?"));
    imgNetTest->setToolTip(res("Network Test"));
    if (m_pictureLayout && !fallback) {
        rbEng->setText(QStringLiteral("English"));
        rbChs->setText(QStringLiteral("简体中文"));
        rbCht->setText(QStringLiteral("繁體中文"));
        initLoginJpgUI();
        Image1->setGeometry(rect());
    } else if (fallback) {
        rbEng->setText(QStringLiteral("ENG"));
        rbCht->setText(QStringLiteral("繁體"));
        rbChs->setText(QStringLiteral("简体"));
    }
    // Visibility comes first: ResetSizeNPosition asks which controls are hidden before it gives
    // them room.
    ResetInvisible(fallback);
    ResetFont(fallback);
    ResetSizeNPosition(fallback);
}

// Without a usable file the picture already shown stays; only a file that exists but cannot be
// read is logged.
void TLoginSession::initLoginJpgUI() {
    const QString path = TKX2AppInfoSettings::GetInstance().GetLoadingLoginJpgPath();
    if (!QFileInfo::exists(path))
        return;
    QPixmap picture;
    if (!picture.load(path)) {
        zubLogMsg("Loading login page initial failed:cannot read " + path, zubLogInfo);
        return;
    }
    Image1->setPixmap(picture);
}

void TLoginSession::ResetInvisible(bool fallback) {
    const bool compact = !m_pictureLayout || fallback;
    if (compact) {
        for (QWidget* w : std::initializer_list<QWidget*>{Image1, lbLoginName, lbPwd, lbReg,
                                                          lbServer, pbLogin, lMode})
            w->hide();
        // The compact controls are shown again only when the picture layout is left. An ordinary
        // refresh does not touch them, so a control hidden for another reason stays hidden.
        if (fallback) {
            Label1->show();
            Label2->show();
            Bevel1->show();
            // During the token step the controls sit in pnl_Dummy, and ToggleToken restores them
            // from its own record.
            if (!m_tokenMode) {
                for (QWidget* w :
                     std::initializer_list<QWidget*>{BitBtn1, BitBtn2, lbRegion, lbSvrList, lbMode})
                    w->show();
                btnNetworkTest->setVisible(m_networkTestVisible);
                btnProxy->setVisible(m_proxyVisible);
            }
        }
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, BitBtn1, BitBtn2, Bevel1,
                                                          lbRegion, lbSvrList, lbMode})
            w->hide();
        Image1->show();
        Image1->lower();
        lbLoginName->show();
        lbPwd->show();
        if (!m_tokenMode) {
            lbReg->show();
            lbServer->show();
            lMode->show();
            pbLogin->show();
        }
    }
    for (QRadioButton* button : {rbEng, rbCht, rbChs}) {
        // A hidden language panel wins over everything. Otherwise the buttons appear outside the
        // token step, and with ChangeUIA only the simplified Chinese one does.
        if (m_hideLanguagePanel)
            button->hide();
        else if (!m_tokenMode && !(m_changeUIA && button != rbChs))
            button->show();
    }
    // Has to follow the branches above, which may just have shown the mode caption.
    if (m_hideModePanel) {
        cbMode->hide();
        lMode->hide();
        lbMode->hide();
    }
}

// The picture layout sets only the language buttons here, since initPictureLayout gave the inputs
// their font. A compact refresh without fallback changes no font.
void TLoginSession::ResetFont(bool fallback) {
    if (m_pictureLayout && !fallback) {
        QFont english(QStringLiteral("@Microsoft JhengHei"));
        english.setPointSize(10);
        rbEng->setFont(english);
        QFont chinese(QStringLiteral("新宋体"));
        chinese.setPointSize(11);
        rbChs->setFont(chinese);
        rbCht->setFont(chinese);
    } else if (fallback) {
        QFont plain(QStringLiteral("MS Sans Serif"));
        plain.setPointSize(7);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 loginEdit, passwordEdit, cbRegion, cbServer, cbMode, btnNetworkTest, btnProxy})
            w->setFont(plain);
        QFont eng(QStringLiteral("MS Sans Serif"));
        eng.setPointSize(9);
        rbEng->setFont(eng);
        QFont chinese(QStringLiteral("MS Sans Serif"));
        chinese.setPointSize(10);
        rbChs->setFont(chinese);
        rbCht->setFont(chinese);
    }
}

void TLoginSession::ResetSizeNPosition(bool fallback) {
    // Corrections to the compact heights: the reset link adds 20 pixels, a hidden mode row gives
    // back 30, and a hidden language row gives back 17. The picture layout stacks its rows instead
    // and does not use them.
    const int E = m_resetLinkShown ? 20 : 0;
    const int M = m_hideModePanel ? 30 : 0;
    const int L = m_hideLanguagePanel ? 17 : 0;
    auto setTop = [](QWidget* w, int top) { w->move(w->x(), top); };
    auto setLeft = [](QWidget* w, int left) { w->move(left, w->y()); };
    auto setWidth = [](QWidget* w, int width) { w->resize(width, w->height()); };
    auto below = [](QWidget* w) { return w->y() + w->height() + 6; };

    if (!m_pictureLayout || fallback) {
        // The picture layout changed widths and left edges too, so the way back sets them all
        // again; an ordinary refresh needs only the heights.
        if (fallback) {
            setWindowState(windowState() & ~Qt::WindowMaximized);
            pnlLoginInfo->move(0, 0);
            for (QWidget* w : std::initializer_list<QWidget*>{loginEdit, passwordEdit, cbRegion,
                                                              cbServer, cbMode})
                setWidth(w, 127);
            setWidth(btnNetworkTest, 75);
            setWidth(btnProxy, 45);
            loginEdit->move(110, 32);
            chk_RememberMe->move(240, 36);
            passwordEdit->move(110, 62);
            cbRegion->move(110, 100);
            cbServer->move(110, 133);
            cbMode->move(110, 166);
            btnProxy->move(111, 193);
            btnNetworkTest->move(162, 193);
            rbEng->move(52, 223 + E);
            rbCht->move(112, 223 + E);
            rbChs->move(171, 223 + E);
            BitBtn1->move(37, 266);
            BitBtn2->move(141, 266);
            Bevel1->setGeometry(8, 8, 253, 240);
            imgNetTest->move(cbServer->x() + cbServer->width() + 6, cbServer->y() + 6);
            if (m_resetLinkShown)
                setTop(lForgetPasssWord, 213 - M);
        }
        setTop(btnProxy, 193 - M);
        setTop(btnNetworkTest, 193 - M);
        lForgetPasssWord->setGeometry(cbServer->x(), lForgetPasssWord->y(), cbServer->width(),
                                      lForgetPasssWord->height());
        const bool netVisible = !btnNetworkTest->isHidden();
        const bool proxyVisible = !btnProxy->isHidden();
        int formHeight;
        // The row of the two buttons is dropped when both are hidden, or when the network test
        // moves beside OK and Cancel. With no corrections the form is then 311 high and OK sits at
        // 236, against 341 and 266 with the row.
        if ((!netVisible && !proxyVisible) || (m_adjustNetworkButton && !proxyVisible)) {
            for (QRadioButton* button : {rbEng, rbCht, rbChs})
                setTop(button, E - M + 193);
            Bevel1->resize(Bevel1->width(), E - M - L + 210);
            setTop(BitBtn1, E - M - L + 236);
            setTop(BitBtn2, E - M - L + 236);
            formHeight = E - M - L + 311;
            setTop(lForgetPasssWord, E - M + 173);
        } else {
            // With the link shown and nothing else changed, E is 20: the link lands at 223, the
            // languages at 243, and the form is 361 high.
            for (QRadioButton* button : {rbEng, rbCht, rbChs})
                setTop(button, E - M + 223);
            Bevel1->resize(Bevel1->width(), E - M - L + 240);
            setTop(BitBtn1, E - M - L + 266);
            setTop(BitBtn2, E - M - L + 266);
            formHeight = E - M - L + 341;
            setTop(lForgetPasssWord, E - M + 203);
        }
        // Puts OK, Cancel and the network test side by side, each 10 pixels after the last.
        if (m_adjustNetworkButton && !m_regionNames.isEmpty() && netVisible) {
            setLeft(BitBtn1, 12);
            setLeft(BitBtn2, BitBtn1->x() + BitBtn1->width() + 10);
            btnNetworkTest->setGeometry(BitBtn2->x() + BitBtn2->width() + 10, BitBtn2->y(),
                                        BitBtn2->width(), btnNetworkTest->height());
        }
        setLeft(pnl_Token, lbRegion->x());
        setTop(btn_TokenContinue, BitBtn1->y());
        pnlLoginInfo->resize(433, qMax(345, formHeight));
        // Locks the window at the compact size.
        setFixedSize(273, formHeight);
        if (fallback) {
            if (QScreen* screen = QGuiApplication::primaryScreen())
                move(screen->geometry().center() - rect().center());
        }
    } else {
        // Lifts the lock that a compact pass may have set; otherwise the resize below would be
        // held to the fixed size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        pnlLoginInfo->move(m_infoLeft, m_infoTop);
        if (!m_formSizeNotConfigured)
            resize(m_formWidth, m_formHeight);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
        for (QWidget* w :
             std::initializer_list<QWidget*>{loginEdit, passwordEdit, cbRegion, cbServer, cbMode})
            setWidth(w, 139);
        setWidth(btnNetworkTest, 91);
        setWidth(btnProxy, 45);
        setLeft(loginEdit, 110);
        // Each input goes 6 pixels below the one before. With inputs 21 high the tops are 20, 47,
        // 74, 101 and 128.
        loginEdit->move(110, 20);
        passwordEdit->move(110, below(loginEdit));
        cbRegion->move(110, below(passwordEdit));
        cbServer->move(110, below(cbRegion));
        cbMode->move(110, below(cbServer));
        chk_RememberMe->move(loginEdit->x() + loginEdit->width() + 3,
                             loginEdit->y() + (loginEdit->height() - chk_RememberMe->height()) / 2);
        // With inputs 139 wide and a box of 16, the languages start at 252 + 16 + 42 = 310.
        const int langLeft = chk_RememberMe->x() + chk_RememberMe->width() + 42;
        int langTop = passwordEdit->y();
        for (QRadioButton* button : {rbEng, rbChs, rbCht}) {
            button->move(langLeft, langTop);
            langTop += button->height() + 6;
        }
        imgNetTest->move(cbServer->x() + cbServer->width() + 6, cbServer->y() + 6);
        const struct {
            QLabel* label;
            QWidget* input;
        } captions[] = {{lbLoginName, loginEdit},
                        {lbPwd, passwordEdit},
                        {lbReg, cbRegion},
                        {lbServer, cbServer},
                        {lMode, cbMode}};
        for (const auto& c : captions)
            c.label->setGeometry(10, c.input->y() + 6, 96, 16);
        // A hidden mode box gives its row to the buttons. The link moves up when both buttons are
        // hidden, and the login button moves up when the link is.
        const int buttonsTop = cbMode->isHidden() ? below(cbServer) : below(cbMode);
        btnProxy->move(110, buttonsTop);
        btnNetworkTest->move(loginEdit->x() + loginEdit->width() - btnNetworkTest->width(),
                             buttonsTop);
        const bool anyButton = !btnProxy->isHidden() || !btnNetworkTest->isHidden();
        lForgetPasssWord->move(110, anyButton ? below(btnProxy) : btnProxy->y());
        pbLogin->move(
            110, lForgetPasssWord->isHidden() ? lForgetPasssWord->y() : below(lForgetPasssWord));
        setLeft(pnl_Token, lbReg->x());
        setTop(btn_TokenContinue, pnl_Token->y() + pnl_Token->height() + 4);
        Image1->setGeometry(rect());
        Image1->lower();
    }
    // Covers the region, server and mode rows. ApplyChallenge may enlarge the panel afterwards.
    setTop(pnl_Token, cbRegion->y());
    // The panel has just moved, so the button under it is placed again from the new top.
    if (m_pictureLayout && !fallback)
        setTop(btn_TokenContinue, pnl_Token->y() + pnl_Token->height() + 4);
}

// Switches between the login controls and the token step by moving controls to the hidden parent
// and back. Repeating either direction must do no harm, as failed attempts call it with false
// without a token step.
void TLoginSession::ToggleToken(bool on) {
    QList<QWidget*> parked = {BitBtn1,    BitBtn2,        pbLogin,   cbRegion,        cbServer,
                              cbMode,     lbRegion,       lbSvrList, lbMode,          lbReg,
                              lbServer,   lMode,          rbEng,     rbCht,           rbChs,
                              imgNetTest, btnNetworkTest, btnProxy,  lForgetPasssWord};
    // True when the model knows of destinations but its list is empty, which is the step after one
    // was chosen. The token panel then fills the whole area.
    const bool hideUserCaptions = on && m_session && m_session->GetOTPDestinations().isEmpty() &&
                                  m_session->GetHasOTPDestinations();
    if (on) {
        pnl_Token->show();
        btn_TokenContinue->show();
        btn_TokenContinue->setEnabled(true);
        if (!m_pictureLayout)
            Bevel1->hide();
        // The frame that takes the whole panel covers the login's fields too: drawn under the
        // tips, they would show through them.
        if (hideUserCaptions)
            parked << Label1 << Label2 << lbLoginName << lbPwd << loginEdit << passwordEdit
                   << chk_RememberMe;
        for (QWidget* w : parked) {
            // A control already parked is skipped; a second pass would record it as hidden and
            // lose its real visibility.
            if (w->parentWidget() == pnl_Dummy)
                continue;
            // Recorded before setParent, which hides the widget.
            m_parkedVisible.insert(w, !w->isHidden());
            w->setParent(pnl_Dummy);
        }
    } else {
        pnl_Token->hide();
        btn_TokenContinue->hide();
        for (auto it = m_parkedVisible.constBegin(); it != m_parkedVisible.constEnd(); ++it) {
            it.key()->setParent(pnlLoginInfo);
            // A widget stays hidden after a change of parent until told otherwise, so its recorded
            // state is applied here.
            it.key()->setVisible(it.value());
        }
        m_parkedVisible.clear();
        if (!m_pictureLayout) {
            Bevel1->show();
            Label1->show();
            Label2->show();
        } else {
            lbLoginName->show();
            lbPwd->show();
        }
    }
}

// ---------------------------------------------------------------------------------------
// network test, proxy, reset password

void TLoginSession::initPingInfo(TPingList& list, std::vector<std::unique_ptr<TPingInfo>>& owned) {
    // The automatic choice and the network test window each have their own list, so resetting the
    // results of one does not disturb the other.
    FillPingList(m_regions, m_regionModule, list, owned);
}

void TLoginSession::ResetPingInfo() {
    for (int i = 0; i < m_testPingList->count(); ++i) {
        if (TPingInfo* info = m_testPingList->at(i)) {
            // -1 stands for no measured time, the same value a target without an answer gets.
            info->roundTrip = -1;
            info->replies = 0;
            info->total = 0;
        }
    }
    TranslatePingInfo(*m_testPingList);
}

// Renames the targets after a change of language. The key, region and server joined by a comma,
// stays as it is because answers are matched by it. A name the library does not know keeps its
// present text.
void TLoginSession::TranslatePingInfo(TPingList& list) {
    if (!m_regionModule.HasNames())
        return;
    for (int i = 0; i < list.count(); ++i) {
        TPingInfo* info = list.at(i);
        if (!info)
            continue;
        const QStringList parts = info->key.split(',');
        const QString region = libraryName(parts.value(0));
        if (!region.isEmpty())
            info->market = region;
        const QString server = libraryName(parts.value(1));
        if (!server.isEmpty())
            info->name = server;
    }
}

void TLoginSession::startAutoChoice() {
    initPingInfo(*m_autoPingList, m_autoPings);
    m_pingAnswers = 0;
    bool anyAddress = false;
    for (int i = 0; i < m_autoPingList->count(); ++i)
        anyAddress = anyAddress || !m_autoPingList->at(i)->host.isEmpty();
    // Without a single test address there is nothing to measure and no automatic switch.
    if (!anyAddress)
        return;
    // The answers come back through this context: once the dialog is gone the queued calls
    // are dropped instead of reaching a freed dialog.
    QPointer<TLoginSession> self(this);
    for (int i = 0; i < m_autoPingList->count(); ++i) {
        TPingInfo* info = m_autoPingList->at(i);
        const QString key = info->key;
        // A target without an address still has to count as answered, or the total in UpdateServer
        // would never be reached. It reports -1 through the queue, after this loop has finished.
        if (info->host.isEmpty()) {
            QMetaObject::invokeMethod(
                this, [this, key] { UpdateServer(key, -1); }, Qt::QueuedConnection);
            continue;
        }
        // An injected StartPing replaces the thread.
        if (!StartPing) {
            // The thread hands its answer over through the dialog as receiver, and drops it
            // once the dialog is gone; it frees itself when done.
            new ICMPThread(
                info->host,
                [self](const QString& answered, int ms) {
                    if (self)
                        self->UpdateServer(answered, ms);
                },
                1, key, info->timeOut, this);
            continue;
        }
        StartPing(info->host, info->timeOut, [self, key](int roundTrip) {
            if (!self)
                return;
            // The callback may run outside the dialog's thread, so the answer is queued to the
            // dialog, and the pointer is tested again when it is delivered.
            QMetaObject::invokeMethod(
                self.data(),
                [self, key, roundTrip] {
                    if (self)
                        self->UpdateServer(key, roundTrip);
                },
                Qt::QueuedConnection);
        });
    }
}

// Collects the answers and chooses only when the last one is in. An answer with an unknown key is
// dropped and not counted.
void TLoginSession::UpdateServer(const QString& key, int roundTrip) {
    TPingInfo* info = m_autoPingList->find(key);
    if (!info)
        return;
    ++m_pingAnswers;
    info->roundTrip = roundTrip;
    m_lastAnswerKey = key;
    if (m_pingAnswers < m_autoPingList->count())
        return;
    // The search starts from the last answer and moves on while the candidate has no time. With
    // 40, -1 and 25, the second answering last, the candidate becomes 40 and then 25. Equal times
    // keep the earlier candidate, and if no target answered, the last list entry wins.
    TPingInfo* best = m_autoPingList->find(m_lastAnswerKey);
    for (int i = 0; i < m_autoPingList->count(); ++i) {
        TPingInfo* current = m_autoPingList->at(i);
        if (!current)
            continue;
        if (!best || best->roundTrip < 0)
            best = current;
        if (current->roundTrip >= 0 && current->roundTrip < best->roundTrip)
            best = current;
    }
    if (best)
        serverChange(best->market, best->name);
}

// Selects a region and server by name, for the automatic choice and the network test. An unknown
// region changes nothing. MatchFixedString ignores case.
void TLoginSession::serverChange(const QString& regionName, const QString& serverName) {
    int region = cbRegion->findText(regionName, Qt::MatchFixedString);
    if (region < 0) {
        // The boxes may show display names while the targets still carry configured ones.
        for (int i = 0; i < m_regionNames.count(); ++i)
            if (m_regionNames[i].compare(regionName, Qt::CaseInsensitive) == 0)
                region = i;
    }
    if (region < 0)
        return;
    cbRegion->setCurrentIndex(region);
    // Refills the server box for the new region, so it must run before the server is looked up.
    cbRegionChange();
    int server = cbServer->findText(serverName, Qt::MatchFixedString);
    if (server < 0) {
        const QStringList servers = ServersOf(m_regionNames.value(region));
        for (int i = 0; i < servers.count(); ++i)
            if (servers[i].compare(serverName, Qt::CaseInsensitive) == 0)
                server = i;
    }
    // If the server is not found, the one cbRegionChange drew at random stays selected.
    if (server >= 0) {
        cbServer->setCurrentIndex(server);
        m_serverIndex = server;
        m_serverText = cbServer->currentText();
    }
}

void TLoginSession::btnNetworkTestClick() {
    // Clears the old times, so the window does not open with results of an earlier test.
    ResetPingInfo();
    TNetworkTestDialogForm form(this);
    auto* frame = new TNetworkTest(&form, m_testPingList.get());
    // The test runs inside the modal exec below, so this dialog is still alive when the selection
    // arrives.
    frame->OnServerSelected = [this](const QString& region, const QString& server) {
        serverChange(region, server);
    };
    form.SetNetworkTest(frame);
    form.exec();
}

void TLoginSession::btnProxyClick() {
    TProxySetting form(this);
    form.exec();
}

// The numbers match those of the stored language, with English when no button is ticked.
QString TLoginSession::GetLanguageParam() const {
    if (rbCht->isChecked())
        return QStringLiteral("2");
    if (rbChs->isChecked())
        return QStringLiteral("3");
    return QStringLiteral("1");
}

void TLoginSession::lForgetpasssWordClick() {
    const QString url = clientApp("ResetPasswordURL").trimmed();
    // The form exists only when initUI offered the link.
    if (url.isEmpty() || !m_resetPasswordForm || !m_browserFrame)
        return;
    m_resetPasswordForm->setWindowTitle(res("Reset Password"));
    // The query is appended as it stands, so the configured address must not carry one of its own.
    // Simplified Chinese adds "?LangID=3".
    m_browserFrame->LoadURL(url + "?LangID=" + GetLanguageParam());
    m_browserFrame->Update();
    m_resetPasswordForm->show();
}

bool TLoginSession::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == imgNetTest) {
            btnNetworkTestClick();
            return true;
        }
        if (watched == lForgetPasssWord) {
            lForgetpasssWordClick();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == loginEdit || watched == passwordEdit)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is used up here, so that QDialog does not press the default button as well and
        // start a second attempt.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == loginEdit)
                loginEditKeyDown(key);
            else
                passwordEditKeyDown(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// login

void TLoginSession::StoreLoginConfig() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    const bool oldSettings = m_regionNames.isEmpty();
    QHash<QString, QString> values;  // lower-case role key -> section name
    QString vintrel, broker, bod, update;
    const int lang = language();
    const char* brokerKey = lang == 2 ? "BrokerURL_ZHH" : lang == 3 ? "BrokerURL_CHS" : "BrokerURL";

    // With regions, the server's section maps each role to a section name, and a role without an
    // entry may fall back to the zub_svr entry. If it holds "ZUB_SVRPRC=PRC1", role("ZUB_SVRPRC",
    // true) gives PRC1. In the old settings the key is itself the section name, and the fallback
    // applies when no such section exists.
    auto role = [&](const QString& key, bool fallback) -> QString {
        if (!oldSettings) {
            const QString value = values.value(key.toLower());
            if (value.isEmpty() && fallback)
                return values.value("zub_svr");
            return value;
        }
        if (!fallback)
            return key;
        return ini->SectionExists(key) ? key : QStringLiteral("ZUB_SVR");
    };

    if (!oldSettings) {
        const QStringList servers = ServersOf(m_regionNames.value(m_regionIndex));
        const QString section = servers.value(m_serverIndex);
        for (const QString& line : ini->ReadSectionValues(section)) {
            // Splits at the first equals sign, so a value may contain more of them. Lines without
            // a key are skipped, and of duplicate keys the first counts.
            const int eq = line.indexOf('=');
            if (eq <= 0)
                continue;
            const QString key = line.left(eq).trimmed().toLower();
            if (!values.contains(key))
                values.insert(key, line.mid(eq + 1).trimmed());
        }
        vintrel = values.value("vintrelurl");
        // A broker address in the current language is preferred to the general one, here and again
        // in the shared settings below.
        broker = values.value(QString::fromLatin1(brokerKey).toLower());
        if (broker.isEmpty())
            broker = values.value("brokerurl");
        bod = values.value("boddataurl");
        update = values.value("zub_update");
    }

    store.SetDDSSection(role("ZUB_SVR", false));
    // Depth data falls back to the main section only in the old settings; with regions a missing
    // entry stays empty.
    store.SetDepthDDSSection(oldSettings ? role("ZUB_SVROD2", true) : role("ZUB_SVROD2", false));
    store.SetORDDDSSection(role("ZUB_SVR", true));
    store.SetPRCDDSSection(role("ZUB_SVRPRC", true));
    store.SetACCTDDSSection(role("ZUB_SVRACCT", true));
    store.SetSTOCKDDSSection(role("ZUB_SVR_STOCK", true));
    store.SetFUTUREDDSSection(role("ZUB_SVR_FUTURE", true));
    store.SetVSTOCKDDSSection(role("ZUB_SVR_VENDER_STOCK", true));
    store.SetVFUTUREDDSSection(role("ZUB_SVR_VENDER_FUTURE", true));
    store.SetITSSection(role("ZUB_ITS", false));
    store.SetSSMSection(role("ZUB_SSM", false));
    store.SetORDSection(role("ZUB_ORD", false));
    // The old settings leave the SIM section as it is.
    if (!oldSettings)
        store.SetSIMSection(role("ZUB_SPANENG", false));
    store.SetRiskManSection(role("ZUB_RISKMAN", false));
    store.SetSecuritySection(role("ZUB_SVRSECURITY", false));

    // What the server's section does not give is taken from the settings shared by all servers.
    if (vintrel.isEmpty())
        vintrel = clientApp("VintrelUrl");
    if (broker.isEmpty()) {
        broker = store.GetStrValue("MarketMon", brokerKey);
        if (broker.isEmpty())
            broker = store.GetStrValue("MarketMon", "BrokerURL");
    }
    if (bod.isEmpty())
        bod = store.GetStrValue("MarketMon", "BODDataURL");
    if (update.isEmpty())
        update = QStringLiteral("ZUB_UPDATE");
    store.SetVintrelUrl(vintrel);
    store.SetBrokerURL(broker);
    store.SetBODDataURL(bod);
    store.SetUpdateSection(update);
}

// Relies on doLogin having stored the sections and the password copy first. Credentials found in
// the security settings win; the typed ones fill the gaps.
void TLoginSession::ConnectSecutityLink() {
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    TSecurityLink& link = TSecurityLink::GetInstance();
    link.initialSetting(store.getSecuritySection());
    if (link.userName.isEmpty())
        link.userName = SBC2DBC(loginEdit->text()).trimmed();
    if (link.password.isEmpty())
        link.password = SBC2DBC(m_passwordCopy);
    link.Connect();
}

void TLoginSession::doLogin() {
    pnl_Token->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ToggleUI(false);
    // Tested before counting: with a limit of 3, three attempts go through and the fourth ends the
    // application.
    if (m_attempts >= m_maxAttempts) {
        KX2MessageDlg(res("You have login for more than max times,the Application will exit!"),
                      rt::mtError, rt::mbOK, 0);
        terminateApplication();
        return;
    }
    ++m_attempts;
    setLoginEnabled(false);
    m_loginSucceeded = false;
    setStatus(QString());
    m_passwordCopy = passwordEdit->text();
    StoreLoginConfig();

    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    if (store.NetworkType == "S") {
        ConnectSecutityLink();
        const QString section = store.GetSSMSection();
        // Without any lines in the section there is no host or port to forward to, so the attempt
        // ends here.
        TKeyStringList& lines = store.GetSections(section);
        if (lines.Count() == 0) {
            zubLogMsg("Cannot find section " + section + " in configuration file", zubLogInfo);
            ToggleUI(true);
            return;
        }
        TSecurityLink::GetInstance().forwardMapping(lines.Values("host"), lines.Values("port"));
    }
    // A tunnel through a proxy needs a host. The mode returns to Direct, and the user decides
    // whether to try again.
    if (store.NetworkType == "T" && driverIsProxyMode() && driverProxyHost().isEmpty()) {
        store.NetworkType = QStringLiteral("D");
        cbMode->setCurrentIndex(0);
        cbModeSelect();
        KX2MessageDlg(res("You cannot use TUNNEL without proxy server. Please configure your "
                          "proxy setting and try again!"),
                      rt::mtError, rt::mbOK, 0);
        ToggleUI(true);
        return;
    }

    const int mode = connectionMode();
    // Connection mode 1 is sent as 2, mode 2 as 3, and every other mode as 1.
    const quint8 loginMode = mode == 1 ? 2 : mode == 2 ? 3 : 1;
    const QString applicationId = clientApp("ApplicationID").trimmed();
    const QString version =
        TProgramVersionInfo().GetVersionString(TProgramVersionInfo::FileVersion);
    const QString password = SBC2DBC(m_passwordCopy);
    const QString user = SBC2DBC(loginEdit->text()).trimmed();
    if (m_session) {
        // Armed first: a refusal the model gives at once stops it again.
        startAnswerWait();
        m_session->Login(user, password, loginMode, version, applicationId);
    }
}

void TLoginSession::startAnswerWait() {
    bool ok = false;
    // The setting is in seconds: "45" waits 45000 milliseconds. An empty, non-numeric, zero or
    // negative value gives 30 seconds.
    int seconds = clientApp("LoginTimeout").trimmed().toInt(&ok);
    if (!ok || seconds <= 0)
        seconds = 30;
    m_answerTimer->start(seconds * 1000);
}

void TLoginSession::stopAnswerWait() {
    if (m_answerTimer)
        m_answerTimer->stop();
}

void TLoginSession::LoginTimedOut() {
    // An answer that still came would belong to a login the user no longer waits for.
    if (m_session)
        m_session->FreeSocket();
    const QString text = res("The server did not answer the login. Please try again.");
    zubLogMsg(text, zubLogInfo);
    show();
    // The wait may have been for a token code, so the dialog goes all the way back to the login
    // fields.
    m_tokenMode = false;
    ToggleToken(false);
    ToggleUI(true);
    setLoginEnabled(true);
    // Set before the message box, which blocks until it is answered; the text remains in the
    // status bar afterwards.
    setStatus(text);
    KX2MessageDlg(text, rt::mtError, rt::mbOK, 0);
}

void TLoginSession::processMessage(const TResponceObject& response) {
    stopAnswerWait();
    // ShowReminder compares this count to see whether an answer came while the reminder was open.
    ++m_answers;
    // A challenge is neither success nor failure: the dialog stays open for the second step and
    // nothing is saved yet.
    if (response.Kind == SessionResponse::Challenge) {
        show();
        ApplyChallenge(response);
        return;
    }
    if (response.Success) {
        m_loginSucceeded = true;
        TUserConfigMgr& store = TUserConfigMgr::GetInstance();
        // Configured names are saved rather than the translations on display, so the next start
        // finds them in any language. The shown text is used only when the index leads nowhere, as
        // with the old settings.
        const QString region = (m_regionIndex >= 0 && m_regionIndex < m_regionNames.count())
                                   ? m_regionNames[m_regionIndex]
                                   : m_regionText;
        const QStringList servers = ServersOf(region);
        const QString server = (m_serverIndex >= 0 && m_serverIndex < servers.count())
                                   ? servers[m_serverIndex]
                                   : m_serverText;
        store.StoreIniValue("LoginSetting", "Region", region);
        store.StoreIniValue("LoginSetting", "Server", server);
        // The choice is saved only after a login that worked. A tunnel also saves the endpoint it
        // used.
        if (store.NetworkType == "D") {
            store.StoreIniValue("Preference", "NetworkType", QStringLiteral("D"));
        } else if (store.NetworkType == "T") {
            store.StoreIniValue("Preference", "NetworkType", QStringLiteral("T"));
            store.StoreIniValue("HTTPTUNNEL", "proxyHost", driverProxyHost());
            store.StoreIniValue("HTTPTUNNEL", "proxyPort", QString::number(driverProxyPort()));
        } else if (store.NetworkType == "S") {
            store.StoreIniValue("Preference", "NetworkType", QStringLiteral("S"));
        }
        if (m_session)
            store.LoadRuntimeLayoutConfig(m_session->GetLoginID());
        done(1);
        return;
    }
    show();
    // Cleared before ToggleToken, so the login controls come back as for a new attempt.
    m_tokenMode = false;
    ToggleToken(false);
    ToggleUI(true);
    // The local text for the code is preferred; the server's own text is used when there is none.
    QString text = GetSSMErrorMsg(response.Code);
    if (text.isEmpty())
        text = response.Text;
    setStatus("Cannot login: " + text);
    setLoginEnabled(true);
    // Code 12 also closes the dialog and leaves the code in ErrorCode for the caller to read.
    if (response.Code == 12) {
        ErrorCode = 12;
        done(2);
    }
    if (TKx2BaseSessionModel::PasswordChangeDemanded)
        ShowReminder();
}

void TLoginSession::ShowReminder() {
    // Hidden, the dialog stays in its modal run (exec): the answer to "remind me later" or
    // the login after "change now" still reaches it and closes it.
    hide();
    // Remembered because the model can deliver an answer while the reminder runs its own loop.
    const int answersBefore = m_answers;
    int answer = 0;
    if (ShowReminderForm) {
        answer = ShowReminderForm();
    } else {
        TReminderFrm reminder(nullptr);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            reminder.move(screen->geometry().center() - reminder.rect().center());
        answer = reminder.ShowModal();
    }
    if (result() != 0)
        return;  // closed by the answer that came meanwhile
    show();
    // With an answer already in, the inputs must not be locked again, as no further one may follow
    // to unlock them.
    if (answer == 1 && m_answers == answersBefore) {
        // The server is asked to go on with the old password; its answer closes the dialog.
        ToggleUI(false);
        setLoginEnabled(false);
        setStatus(QString());
        startAnswerWait();
    }
}

// Ends the wait and unlocks the inputs, so that the user can try again at once.
void TLoginSession::OnConnectError(const TResponceObject& response) {
    stopAnswerWait();
    setStatus("Cannot login: " + response.Text);
    setLoginEnabled(true);
    ToggleUI(true);
}

void TLoginSession::ApplyError(const TResponceObject& response) {
    // Zero and negative codes carry no error and leave the status text alone.
    if (response.Code <= 0)
        return;
    QString text = GetSSMErrorMsg(response.Code);
    if (text.isEmpty())
        text = response.Text;
    setStatus(text);
}

// Shows a response without ending the wait or counting it, unlike processMessage.
void TLoginSession::ApplyResponse(const TResponceObject* response) {
    if (!response)
        return;
    if (response->Kind == SessionResponse::Challenge)
        ApplyChallenge(*response);
    else
        ApplyError(*response);
}

void TLoginSession::ApplyChallenge(const TResponceObject& response) {
    setStatus(QString());
    ToggleUI(false);
    // Set before ToggleToken, so that a layout pass during the token step does not bring the login
    // controls back.
    m_tokenMode = true;
    ToggleToken(true);
    TKx2BaseSessionModel* model = m_session;
    const QStringList destinations = model ? model->GetOTPDestinations() : QStringList();
    // While destinations are offered the user has to choose one first, so Continue stays off.
    btn_TokenContinue->setEnabled(destinations.isEmpty());
    if (destinations.isEmpty() && model && model->GetHasOTPDestinations()) {
        // After the destination was chosen the frame takes the whole panel, as far as the
        // window shows it: the tips wrap within what the user sees.
        pnl_Token->setGeometry(0, 0, qMin(pnlLoginInfo->width(), width()), pnlLoginInfo->height());
    }
    TTokenFrame* frame = m_tokenFrame;
    if (!model || !frame)
        return;
    // From here the frame is filled from the model. The order matters at the end: the errors and
    // the focus come after ResetUI and ToggleUI have put the frame in its initial state.
    frame->SetRequestTimeout(model->GetResendCountdown());
    frame->AlternativeTokenType = model->GetAlternativeTokenKind();
    frame->ResetAPList();
    frame->SetAPList(rt::joinCommaText(destinations), model->GetTokenKind() == 3);
    // Once the user has switched to the alternative token, a repeated challenge must keep showing
    // that kind.
    frame->SetTokenType(TKx2BaseSessionModel::SecondaryTokenChosen
                            ? model->GetAlternativeTokenKind()
                            : model->GetTokenKind());
    frame->SetTokenRef(model->GetSentTo());
    frame->ResetUI();
    frame->ToggleUI(true);
    frame->ShowRememberDevice();
    // Code 0 is a fresh challenge. With an error code the running request is kept and the error is
    // shown below.
    if (response.Code == 0)
        frame->ResetRequest();
    if (frame->TokenType() == 1) {
        // A PIN challenge asks for some of six positions. All are switched off first, then the
        // named ones on: "1,3,6" leaves 2, 4 and 5 off. Entries that are no number are skipped.
        for (int i = 1; i <= 6; ++i)
            frame->TogglePINByPos(i, false);
        for (const QString& position : model->GetPinPositions().split(',')) {
            bool ok = false;
            const int at = position.trimmed().toInt(&ok);
            if (ok)
                frame->TogglePINByPos(at, true);
        }
    } else if (response.Code == 0) {
        frame->ApplyRequest();
    }
    ApplyError(response);
    frame->SetEditFocus();
    // The remember-device box needs a panel at least 160 high. isVisibleTo asks relative to the
    // frame, so the answer does not depend on the window being on screen.
    if (frame->cbRememberDevice->isVisibleTo(frame) && pnl_Token->height() < 160)
        pnl_Token->resize(pnl_Token->width(), 160);
    frame->resize(pnl_Token->width(), qMax(frame->height(), pnl_Token->height()));
}

void TLoginSession::HandleTokenOnSubmit() {
    btn_TokenContinueClick();
}

void TLoginSession::HandleTokenOnEscape() {
    done(2);
}

void TLoginSession::btn_TokenContinueClick() {
    if (!m_tokenFrame) {
        btn_TokenContinue->setEnabled(false);
        return;
    }
    // Only a code that passes the check is sent. Otherwise the frame and button stay usable, and
    // the status names a PIN or a token code by the frame's type.
    if (m_tokenFrame->ValidateToken()) {
        // Switched off until the next challenge or return to the login fields, so one code is not
        // sent twice.
        btn_TokenContinue->setEnabled(false);
        setStatus(QString());
        QString code;
        m_tokenFrame->GetTokenCode(code);
        m_tokenFrame->ToggleUI(false);
        if (m_session) {
            // Started before the call, as in doLogin, so that an immediate answer can stop it.
            startAnswerWait();
            m_session->VerifyToken(code);
        }
        return;
    }
    setStatus(res(m_tokenFrame->TokenType() == 1 ? "Res_InvalidPIN" : "Res_InvalidTokenCode"));
}
