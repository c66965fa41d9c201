/*
 * Drives one update attempt from a small progress window. Showing the window queues FormActivate,
 * which calls DoUpdate once; that checks the server address, gets the description, compares
 * versions, downloads the set-up, verifies its signature and starts it, each step relying on the
 * one before. Transfers go through fetch, which keeps the window responsive, so the user can close
 * it midway. Closing then sets m_abandoned, which DoUpdate tests after fetching the description
 * and the set-up. Other endings go through endProgram.
 */
#include "Main.h"

#include "AutoupdateInfo.h"
#include "SetupSignature.h"
#include "rtDialogs.h"
#include "rtDownload.h"
#include "rtEventLoop.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "rtLanguageModule.h"
#include "rtProcess.h"
#include "rtVersion.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString kDownloadFailed = QStringLiteral("Download file failed!");
const QString kUpdateFailed = QStringLiteral("Update failed!");

QString text(const char* english) {
    return rt::moduleText(QString::fromLatin1(english));
}

// Replaces an existing file: Truncate drops the old bytes, so a shorter set-up keeps no tail of a
// longer one. Taking fewer bytes than given counts as failure.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = file.write(content) == content.size();
    file.close();
    return ok;
}

}  // namespace

TMainForm::TMainForm(TAutoupdateInfo& info, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_info(info) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("iTessaline Update"));
    resize(401, 320);
    setMaximumSize(417, 358);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* pictureLayout = new QVBoxLayout(Panel1);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    pictureLayout->addWidget(Image1);
    // Stretch 1 gives the picture whatever height Panel2's fixed 40 pixels leave.
    layout->addWidget(Panel1, 1);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(40);
    auto* gaugeLayout = new QVBoxLayout(Panel2);
    gaugeLayout->setContentsMargins(0, 0, 0, 0);
    Gauge_process = new QProgressBar(Panel2);
    Gauge_process->setObjectName(QStringLiteral("Gauge_process"));
    Gauge_process->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: blue; }"));
    gaugeLayout->addWidget(Gauge_process);
    layout->addWidget(Panel2);
    // Comes last because it sets the range of Gauge_process, which must exist by then.
    FormCreate();
}

void TMainForm::FormCreate() {
    m_firstActivation = true;
    Gauge_process->setRange(0, 100);
    // Zero means the size is not known; IdHTTPWork and the completeness test in DoUpdate both rely
    // on that.
    m_expectedSize = 0;
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once the window is up, so the user sees it while the transfers run.
    QMetaObject::invokeMethod(
        this, [this] { FormActivate(); }, Qt::QueuedConnection);
}

void TMainForm::FormActivate() {
    if (!m_firstActivation)
        return;
    // Cleared before the run, not after it: DoUpdate handles events while it waits, so another
    // showing of the window could otherwise start a second run inside the first.
    m_firstActivation = false;
    DoUpdate();
}

void TMainForm::IdHTTPWorkBegin() {
    Gauge_process->setValue(0);
    // FormCloseQuery reads this flag to decide whether closing needs a question.
    m_transferring = true;
}

void TMainForm::IdHTTPWorkEnd() {
    m_transferring = false;
    // The gauge ends full whether the transfer succeeded or not; the result is told by messages,
    // not by the gauge.
    Gauge_process->setValue(100);
}

// Adding half the expected size before dividing rounds to the nearest percent: 2 of 3 bytes gives
// (200 + 1) / 3 = 67, where plain division would give 66.
void TMainForm::IdHTTPWork(qint64 received) {
    if (m_expectedSize <= 0) {
        // The description is fetched before a size has been asked for, so it takes this way.
        Gauge_process->setValue(100);
        return;
    }
    // More than announced still shows a full gauge: values past its range are ignored.
    const qint64 percent = (received * 100 + m_expectedSize / 2) / m_expectedSize;
    Gauge_process->setValue(int(qBound(qint64(0), percent, qint64(100))));
}

bool TMainForm::fetch(const QString& url, QByteArray& body) {
    IdHTTPWorkBegin();
    // The update comes from the configured server and nowhere else: a redirect is a failed
    // transfer, not a new address.
    const rt::DownloadResult result =
        rt::httpFetch("GET", url, TransferTimeoutMs, nullptr,
                      [this](qint64 received, qint64) { IdHTTPWork(received); }, rt::Redirects::Refuse);
    IdHTTPWorkEnd();
    // Filled in after a failed transfer too, so callers must look at the return value before using
    // the body.
    body = result.body;
    if (result.status >= 300 && result.status < 400)
        m_redirected = true;
    return result.ok;
}

// Returns false so that DoUpdate can show the message, end the run and return in one statement.
bool TMainForm::refuse(const QString& message) {
    rt::MessageDlg(message, rt::mtInformation, rt::mbOK);
    endProgram();
    return false;
}

QString TMainForm::downloadFailedText() const {
    return m_redirected ? text("The update server redirected the download; redirects are not followed.")
                        : kDownloadFailed;
}

// Asks for the headers alone. An error, a timeout or an absent length gives 0, which callers take
// as "size not known".
qint64 TMainForm::headContentLength(const QString& url) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The wait below handles events, during which the reply could be destroyed; QPointer then
    // turns null, and each later use tests for that.
    QPointer<QNetworkReply> reply = manager.head(request);
    rt::processMessagesUntil([&] { return !reply || reply->isFinished(); }, TransferTimeoutMs);
    qint64 length = 0;
    if (reply && reply->isFinished() && reply->error() == QNetworkReply::NoError)
        length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (reply) {
        // Stops a request that ran into the timeout; a finished one is not affected.
        reply->abort();
        reply->deleteLater();
    }
    return length;
}

// Reads the file anew at each call, so DoUpdate must have stored the description first. A missing
// file gives an empty name.
QString TMainForm::GetSetupFile() const {
    return ReadSetupOffer(m_info.GetExePath() + QStringLiteral("update.ini")).SetupFile;
}

QString TMainForm::GetSetupVersion() const {
    return ReadSetupOffer(m_info.GetExePath() + QStringLiteral("update.ini")).Version;
}

// A missing key setting, an unreadable key file and a failed signature transfer all give false,
// just as a wrong signature does, so the caller has one refusal for them. The key file is opened
// first, so without a key no signature is requested.
bool TMainForm::signatureVerifies(const QString& setupUrl, const QByteArray& content,
                                  const QString& version) {
    QString keyPath = m_info.GetSetupPublicKey();
    if (keyPath.isEmpty())
        return false;
    if (QFileInfo(keyPath).isRelative())
        keyPath = m_info.GetExePath() + keyPath;
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        return false;
    QByteArray signature;
    if (!fetch(setupUrl + QStringLiteral(".sig"), signature))
        return false;
    return VerifySetupSignature(content, version, signature, keyFile.readAll());
}

bool TMainForm::DoUpdate() {
    const QString server = m_info.GetUpdateServer();
    // An https server is checked against the system's certificates by the network layer; a
    // plain http one could be anyone on the way, so only a server on this machine may use it.
    if (!rt::isHttpsOrLoopback(server))
        return refuse(text("The update server must be an https address; the update was not run."));
    const QString updateIni = m_info.GetExePath() + QStringLiteral("update.ini");
    if (!QFileInfo::exists(updateIni)) {
        // Only a complete description is kept: an empty or partial one left by a failed
        // transfer would make every later run fail until someone removed it.
        QByteArray description;
        // A failed transfer is not reported here: without the file the set-up name below is empty,
        // and that refusal shows the download message.
        if (fetch(server + m_info.GetIndex(), description) && !m_abandoned)
            writeFile(updateIni, description);
        // closeEvent has already asked the application to quit, so neither a message nor
        // endProgram is needed.
        if (m_abandoned)
            return false;
    }

    const QString setup = GetSetupFile();
    // Tested before the name is joined to the server address and to the updater's folder, so a
    // name such as "../x.sh" reaches neither.
    if (!IsPlainSetupName(setup))
        return refuse(downloadFailedText());
    // Never an older or the same version: the signature below holds the set-up to the version
    // offered, and that must be above the one installed.
    const QString version = GetSetupVersion();
    // The installed version is looked up from the current folder, not the updater's, so the
    // updater has to be started in the right one.
    const QString installed = rt::InstalledVersion(rt::currentFolder());
    if (!SetupOfferIsNewer({setup, version}, installed))
        return refuse(text("The set-up offered (version %1) is not newer than the installed version (%2); it was not run.")
                          .arg(version.isEmpty() ? QStringLiteral("?") : version,
                               installed.isEmpty() ? QStringLiteral("?") : installed));

    const QString setupUrl = server + setup;
    // Asked before the download so that the gauge has its scale from the first bytes on.
    m_expectedSize = headContentLength(setupUrl);

    const QString setupPath = m_info.GetExePath() + setup;
    setWindowTitle(QStringLiteral("Downloading..."));
    QByteArray content;
    bool started = false;
    const bool fetched = fetch(setupUrl, content);
    if (m_abandoned)
        return false;
    if (!fetched || !writeFile(setupPath, content)) {
        rt::MessageDlg(downloadFailedText(), rt::mtInformation, rt::mbOK);
    } else {
        // With 26 bytes announced and 25 received the set-up is not started. When the size is not
        // known, 0, any length passes and the signature alone decides.
        const bool complete = content.size() >= m_expectedSize;
        setWindowTitle(QStringLiteral("Updating Now!This process may cause some time!"));
        if (complete && QFileInfo::exists(setupPath)) {
            if (!signatureVerifies(setupUrl, content, version)) {
                // What failed the check never runs, and it does not stay to be run by hand.
                QFile::remove(setupPath);
                return refuse(text("The set-up's signature does not verify for version %1; it was not run.")
                                  .arg(version));
            }
            // Execute permission is added only once the signature holds; a newly written file
            // normally lacks it on Unix systems.
            QFile::setPermissions(setupPath,
                                  QFile::permissions(setupPath) | QFile::ExeOwner | QFile::ExeUser);
            started = RunProgram(setupPath);
        }
    }
    // Follows the download message when the transfer or the saving failed, so the user then sees
    // two messages.
    if (!started)
        rt::MessageDlg(kUpdateFailed, rt::mtInformation, rt::mbOK);
    endProgram();
    return started;
}

bool TMainForm::RunProgram(const QString& path) {
    if (!QFileInfo::exists(path))
        return false;
    return rt::startProgram(path, {});
}

// Any answer but Yes keeps the window open and the transfer going. After Yes, m_abandoned tells
// DoUpdate to stop once its fetch returns.
bool TMainForm::FormCloseQuery() {
    if (!m_transferring)
        return true;
    if (rt::MessageDlg(QStringLiteral("Downloading upgrade file! Are you sure to exit?"),
                       rt::mtInformation, rt::mbYesNo) != rt::mrYes)
        return false;
    m_abandoned = true;
    // The setting is relative to the folder above the updater's. Closing goes on even if the
    // program is not started.
    RunProgram(m_info.GetParentPath() + m_info.GetRunAfterUpdate());
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery()) {
        event->accept();
        // fetch has not returned yet, and DoUpdate will then leave without endProgram, so the quit
        // is asked for here.
        if (m_transferring)
            QCoreApplication::quit();
    } else {
        event->ignore();
    }
}

void TMainForm::endProgram() {
    // Reached when no transfer is running, so FormCloseQuery lets the window close without a
    // question.
    close();
    QCoreApplication::quit();
}
