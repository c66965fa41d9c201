/*
 * Fills a view with a browser frame and sends its portal requests through it. OpenPage and
 * PostForm add the request to Requests before the browser gets it, so the record exists even with
 * the browser off or after a failed load. CurrentSession gathers what the body builders need from
 * the configuration, the session and the two profiles at the moment of the call.
 */
#include "WebPortalFrm.h"

#include "BrowserFrame.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "rtDialogs.h"
#include "rtLanguageModule.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QVBoxLayout>

bool TWebPortalFrm::BrowserEnabled = true;

TWebPortalFrm::TWebPortalFrm(QWidget* owner) : TFrameKx2Base(owner) {
    Browser = new TBrowserFrame(this);
    Browser->setObjectName(QStringLiteral("BrowserFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Browser, 1);
}

QString TWebPortalFrm::ClientApp(const QString& key) {
    return TKx2ApplicationProfile::GetInstance().getValue(QStringLiteral("CLIENT APP"), key).trimmed();
}

int TWebPortalFrm::ClientAppSize(const QString& key, int def) {
    return rt::StrToIntDef(ClientApp(key), def);
}

int TWebPortalFrm::Language() {
    return TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language"), 0);
}

portal::Session TWebPortalFrm::CurrentSession() {
    // The result is a snapshot: after a new login it has to be fetched again to carry the new
    // session id.
    portal::Session s;
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    s.ssmHost = config.GetStrValue(config.GetSSMSection(), QStringLiteral("host"));
    s.ssmPort = config.GetStrValue(config.GetSSMSection(), QStringLiteral("port"));
    if (const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance()) {
        s.sessionId = session->GetSessionID();
        s.userId = session->GetLoginID();
        s.password = session->GetPassword();
        // The order-source code the session's orders carry.
        s.opFlag = session->OperatorText;
    }
    if (TUserProfile* profile = TUserProfile::GetInstance()) {
        // The session's login id comes first. The profile's id steps in when there is no session
        // or its login id is empty.
        if (s.userId.isEmpty())
            s.userId = profile->UserID;
        s.memberText = profile->MemberText;
    }
    s.mode = TKx2ApplicationProfile::GetInstance().Mode;
    s.language = Language();
    return s;
}

void TWebPortalFrm::OpenPopupsInWindows() {
    // The mode belongs to the inner browser. While there is none the call has no effect and is not
    // remembered.
    if (Browser && Browser->Browser())
        Browser->Browser()->PopupMode = bpmPopupWindow;
}

void TWebPortalFrm::OpenPage(const QString& url) {
    Requests << Sent{"GET", url, {}};
    if (BrowserEnabled && Browser)
        Browser->LoadURL(url);
}

void TWebPortalFrm::OpenPageLogged(const QString& url) {
    try {
        // The request is recorded before the browser can throw, so a failed page is still listed
        // in Requests.
        OpenPage(url);
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Error while navigating URL: ") + url + QStringLiteral("\n\r") +
                      QString::fromLocal8Bit(e.what()),
                  zubLogError);
    }
}

bool TWebPortalFrm::PostForm(const QString& url, const QByteArray& body, bool carriesSecrets) {
    // Checked before the request is recorded, so a refused body is not kept in Requests. The log
    // gets the address but not the body.
    if (carriesSecrets && !portal::MayCarrySecrets(url)) {
        zubLogMsg(GetFrameName() + QStringLiteral(": not sent, the address is neither https nor this machine: ") + url,
                  zubLogError);
        rt::MessageDlg(
            rt::moduleText(
                QStringLiteral("The address of %1 is not secure (https): nothing was sent."))
                .arg(GetMenuCaption()),
            rt::mtWarning, rt::mbOK);
        return false;
    }
    Requests << Sent{"POST", url, body};
    // A body with raw values can hold bytes from 0x80 up. Latin-1 maps each byte to the character
    // of the same number, so none is lost in the string.
    if (BrowserEnabled && Browser)
        Browser->LoadURLByPost(url, QString::fromLatin1(body),
                               QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
    // True says that the request was recorded, also with the browser off; it does not say that the
    // page loaded.
    return true;
}
