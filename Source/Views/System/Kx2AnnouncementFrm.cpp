/*
 * Shows one of four broker pages with its answer buttons, hosts it in a modal window and offers
 * three of the pages as menu functions. ShowAnnouncement creates the window, which creates the
 * frame; the frame's constructor picks a browser or a memo, builds the buttons and loads the page.
 * A button click stores a preference or records a consent answer where the kind calls for it, then
 * ends the dialog through the host window. The kind number ties it together: it indexes the
 * settings table and selects the buttons, the title and the meaning of a click.
 */
#include "Kx2AnnouncementFrm.h"

#include "BrowserFrame.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "orderITS.h"
#include "rtCodePage.h"
#include "zubLog.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

// One row per page kind: the setting that names the page and the preference its check box is kept
// in.
struct PageSetting {
    const char* clientAppKey;
    const char* preferenceKey;  // "Not display again"; none for the last two
};

// Indexed by the Kind value, so the rows must stay in the order of that enum.
const PageSetting kPages[] = {
    {"RiskDisclosure_URL", "NotPopupAnnouncement"},
    {"DataDisclaimer", "NotPopupDataDisclaimer"},
    {"AnnouncementURL", nullptr},
    {"ConsentForm", nullptr},
};

QString announcementSetting(const QString& key) {
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"), key);
}

// The language is read at each call, so a text follows the current preference.
QString res(const QString& id) {
    const int language = TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                                   QStringLiteral("Language"));
    return TResourceMan::GetInstance().GetResourceString(id, language);
}

// A text file with a byte-order mark is read as the mark says; any other in the system
// ANSI code page.
QString decodeText(const QByteArray& data) {
    if (data.startsWith("\xEF\xBB\xBF") || data.startsWith("\xFF\xFE") ||
        data.startsWith("\xFE\xFF")) {
        auto encoding = QStringConverter::encodingForData(data);
        // ConvertInitialBom keeps the mark as a character instead of dropping it, which is why it
        // is removed by hand below.
        QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8),
                               QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder(data);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    return rt::ansiToString(data);
}

}  // namespace

// --- the frame ---

TKx2AnnouncementFrm::TKx2AnnouncementFrm(QWidget* owner, bool withDisagree, int kind)
    : TFrameKx2Base(owner), m_kind(kind) {
    setObjectName(QStringLiteral("Kx2AnnouncementFrm"));
    // The consent setting counts as a file path unless it contains "http" in lower case. An empty
    // setting is therefore treated as a file too, and loadMemo logs that it cannot be opened.
    if (kind == ConsentForm)
        m_consentFile = !announcementSetting(QStringLiteral("ConsentForm")).contains(QLatin1String("http"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_consentFile) {
        m_memo = new QPlainTextEdit(this);
        m_memo->setObjectName(QStringLiteral("Memo"));
        m_memo->setReadOnly(true);
        layout->addWidget(m_memo, 1);
    } else {
        m_browser = new TEmbeddedWB(this);
        m_browser->setObjectName(QStringLiteral("EmbeddedWB"));
        // The handler is set before InitBrowser and before any page is opened, so the end of the
        // first load is not missed.
        m_browser->OnLoadEnd = [this](TChromeView*) { BrowserLoadEnd(); };
        layout->addWidget(m_browser, 1);
        m_browser->InitBrowser();
    }

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(Panel1);
    cbDisplay = new QCheckBox(QStringLiteral("Not display again"), Panel1);
    cbDisplay->setObjectName(QStringLiteral("cbDisplay"));
    btnAgree = new QPushButton(QStringLiteral("Agree"), Panel1);
    btnAgree->setObjectName(QStringLiteral("btnAgree"));
    btnDisagree = new QPushButton(QStringLiteral("Disagree"), Panel1);
    btnDisagree->setObjectName(QStringLiteral("btnDisagree"));
    row->addWidget(cbDisplay);
    row->addStretch(1);
    row->addWidget(btnAgree);
    row->addWidget(btnDisagree);
    layout->addWidget(Panel1);
    connect(btnAgree, &QPushButton::clicked, this, [this] { btnAgreeClick(); });
    connect(btnDisagree, &QPushButton::clicked, this, [this] { btnDisagreeClick(); });

    // The load starts only after the buttons exist, because BrowserLoadEnd uses btnAgree.
    loadConfig();

    cbDisplay->setVisible(true);
    if (kind == RiskDisclosure || kind == DataDisclaimer) {
        // The box starts as the user last left it when agreeing to this page.
        cbDisplay->setChecked(TUserConfigMgr::GetInstance().GetBooleanValue(
            QStringLiteral("Preference"), QString::fromLatin1(kPages[kind].preferenceKey)));
    } else if (kind == Announcement) {
        cbDisplay->setVisible(false);
        btnAgree->setVisible(false);
        // The announcement has nothing to agree to: the Disagree button serves as its Close
        // button, so this kind must be created with withDisagree true to have a button at all.
        btnDisagree->setText(res(QStringLiteral("Close")));
    } else if (kind == ConsentForm) {
        cbDisplay->setVisible(false);
    }
    // Without Disagree the Agree button takes its place at the right.
    if (!withDisagree)
        btnDisagree->setVisible(false);
}

TEmbeddedWB* TKx2AnnouncementFrm::Browser() const {
    return m_browser;
}

QPlainTextEdit* TKx2AnnouncementFrm::Memo() const {
    return m_memo;
}

void TKx2AnnouncementFrm::loadConfig() {
    // The kind indexes kPages, so a value outside 0 to 3 leaves the page empty and loads nothing.
    if (m_kind < 0 || m_kind > ConsentForm)
        return;
    m_page = announcementSetting(QString::fromLatin1(kPages[m_kind].clientAppKey));
    resize(810, 600);
    if (m_memo) {
        loadMemo(m_page);
        return;
    }
    if (m_browser)
        m_browser->OpenURL(m_page);
}

void TKx2AnnouncementFrm::loadMemo(const QString& path) {
    QFile file(path);
    // A file that cannot be read is only logged; the memo stays empty and the buttons still work.
    if (!file.open(QIODevice::ReadOnly)) {
        zubLogMsg(QStringLiteral("Error while navigating URL: ") + path + QStringLiteral("\n\r") +
                      file.errorString(),
                  zubLogError);
        return;
    }
    m_memo->setPlainText(decodeText(file.readAll()));
}

QString TKx2AnnouncementFrm::GetTitleCaption() const {
    if (m_kind == Announcement)
        return res(QStringLiteral("Announcement"));
    if (m_kind == ConsentForm)
        return res(QStringLiteral("Consent Form"));
    // The disclosures are windows of their own too: each is titled with what it shows.
    if (m_kind == RiskDisclosure)
        return res(QStringLiteral("Risk Disclosure"));
    if (m_kind == DataDisclaimer)
        return res(QStringLiteral("Data Risk Disclosure"));
    return QString();
}

// Only the announcement gets a system menu; the other kinds have no border icons and are answered
// with the buttons.
int TKx2AnnouncementFrm::GetBorderIcons() const {
    return m_kind == Announcement ? biSystemMenu : 0;
}

// Focus is set after the base class has handled the show, so that Enter or Space can reach Agree.
// A hidden button, as in the announcement, is skipped.
void TKx2AnnouncementFrm::ProcessShowEvent(QObject* sender) {
    TFrameKx2Base::ProcessShowEvent(sender);
    if (btnAgree->isVisible() && btnAgree->isEnabled())
        btnAgree->setFocus();
}

// A page may finish loading after the window is shown, so the window is activated and the focus
// given to Agree once more.
void TKx2AnnouncementFrm::BrowserLoadEnd() {
    if (QWidget* host = window())
        host->activateWindow();
    if (btnAgree->isVisible() && btnAgree->isEnabled())
        btnAgree->setFocus();
}

// Works only while the frame sits in a TFormChild window; anywhere else the result is dropped.
void TKx2AnnouncementFrm::setHostResult(int result) {
    if (auto* host = qobject_cast<TFormChild*>(window()))
        host->SetModalResult(result);
}

// Without a host window nothing is stored or recorded, as there is no dialog to answer.
void TKx2AnnouncementFrm::btnAgreeClick() {
    if (!qobject_cast<TFormChild*>(window()))
        return;
    if (m_kind == RiskDisclosure || m_kind == DataDisclaimer) {
        // Both states of the box are stored, so agreeing with it unticked clears an earlier "Not
        // display again".
        TUserConfigMgr::GetInstance().StoreIniValue(
            QStringLiteral("Preference"), QString::fromLatin1(kPages[m_kind].preferenceKey),
            cbDisplay->isChecked());
    } else if (m_kind == ConsentForm) {
        recordConsent(QStringLiteral("1"));
    }
    setHostResult(1);
}

void TKx2AnnouncementFrm::btnDisagreeClick() {
    if (m_kind == RiskDisclosure || m_kind == DataDisclaimer) {
        // Disagreeing with a disclosure leaves the stored check box preference untouched.
        setHostResult(2);
    } else if (m_kind == Announcement) {
        Close();
    } else if (m_kind == ConsentForm) {
        // Declining consent is recorded as an answer of its own, "0", and the dialog ends with 1
        // just as for Agree; the result of ShowAnnouncement does not tell the two apart.
        recordConsent(QStringLiteral("0"));
        setHostResult(1);
    }
}

void TKx2AnnouncementFrm::recordConsent(const QString& result) {
    // The address lookup waits up to its time limit in a local loop; the buttons stay off
    // meanwhile so a second click cannot record a second answer.
    btnAgree->setEnabled(false);
    btnDisagree->setEnabled(false);
    QPointer<TKx2AnnouncementFrm> guard(this);
    QString second, first;
    // Only the value returned in the second argument is used, both in the log and in the record
    // sent.
    GetExternalIP(second, first);
    if (!guard)
        return;
    const QString brokerId = announcementSetting(QStringLiteral("BrokerID"));
    const QString channel = TKx2ApplicationProfile::GetInstance().ApplicationID.trimmed();
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    // With no session the answer goes out under an empty login id.
    const QString user = session ? session->GetLoginID() : QString();
    zubLogMsg(QStringLiteral("Insert consent result to DB, Account: ") + user +
                  QStringLiteral(", DataRef: ") + result + QStringLiteral(", Channel: ") + channel +
                  QStringLiteral(", BrokerID: ") + brokerId + QStringLiteral(", ExternalIP: ") +
                  first,
              zubLogInfo);
    // A missing order client is logged and the answer is not kept for later; the dialog still
    // closes.
    if (orderITS* its = orderITS::GetInstance())
        its->InsertConsentResult(user, result, channel, brokerId, first);
    else
        zubLogMsg(QStringLiteral("Consent result not sent: no order-server client"), zubLogError);
    btnAgree->setEnabled(true);
    btnDisagree->setEnabled(true);
}

// --- the host window ---

TAnnouncementForm::TAnnouncementForm(QWidget* owner, bool withDisagree, int kind, bool stayOnTop)
    : TFormChild(owner, new TKx2AnnouncementFrm(nullptr, withDisagree, kind)),
      m_page(static_cast<TKx2AnnouncementFrm*>(Frame())) {
    if (stayOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The page lives and dies with its window.
    SkipSingleton = true;
    FormCreate();
}

int ShowAnnouncement(QWidget* owner, bool withDisagree, int kind, bool stayOnTop) {
    // An unknown kind shows no window and returns 0, which differs from both the agreed (1) and
    // the disagreed (2) result.
    if (kind < 0 || kind > TKx2AnnouncementFrm::ConsentForm)
        return 0;
    auto* form = new TAnnouncementForm(owner, withDisagree, kind, stayOnTop);
    return form->ShowDefault();
}

// --- the Help menu ---

QString TAnnouncementFunc::GetMenuCaption() const {
    return res(QStringLiteral("Risk Disclosure"));
}
QString TAnnouncementFunc::GetTitleCaption() const {
    return GetMenuCaption();
}
bool TAnnouncementFunc::GetIsVisible() const {
    // In mode 1 the entry is offered even when no page is set; in other modes a setting of blanks
    // counts as none.
    return TKx2ApplicationProfile::GetInstance().Mode == 1 ||
           !announcementSetting(QStringLiteral("RiskDisclosure_URL")).trimmed().isEmpty();
}
void TAnnouncementFunc::Execute(QObject* sender) {
    TKx2FunctionBase::Execute(sender);
    // Opened from the menu the page is for reading again, so there is no Disagree button.
    ShowAnnouncement(TFormChild::MainForm(), false, TKx2AnnouncementFrm::RiskDisclosure);
}

QString TDataDisclaimerFunc::GetMenuCaption() const {
    return res(QStringLiteral("Data Risk Disclosure"));
}
QString TDataDisclaimerFunc::GetTitleCaption() const {
    return GetMenuCaption();
}
bool TDataDisclaimerFunc::GetIsVisible() const {
    // The entry appears only when the broker has set a page for it.
    return !announcementSetting(QStringLiteral("DataDisclaimer")).isEmpty();
}
void TDataDisclaimerFunc::Execute(QObject* sender) {
    TKx2FunctionBase::Execute(sender);
    ShowAnnouncement(TFormChild::MainForm(), false, TKx2AnnouncementFrm::DataDisclaimer);
}

QString TAnnouncementExFunc::GetMenuCaption() const {
    return res(QStringLiteral("Announcement"));
}
QString TAnnouncementExFunc::GetTitleCaption() const {
    return GetMenuCaption();
}
bool TAnnouncementExFunc::GetIsVisible() const {
    return !announcementSetting(QStringLiteral("AnnouncementURL")).isEmpty();
}
void TAnnouncementExFunc::Execute(QObject* sender) {
    TKx2FunctionBase::Execute(sender);
    // Disagree is asked for here because it is the button the announcement shows as Close.
    ShowAnnouncement(TFormChild::MainForm(), true, TKx2AnnouncementFrm::Announcement);
}

void RegisterAnnouncementFunctions() {
    TKx2FunctionRegistry& control = TKx2FunctionRegistry::GetInstance();
    control.RegisterMenuFunction(11, new TAnnouncementFunc);
    control.RegisterMenuFunction(11, new TDataDisclaimerFunc);
    control.RegisterMenuFunction(11, new TAnnouncementExFunc);
}
