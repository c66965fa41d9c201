#include "UpdateFunc.h"

#include "KX2Dialogs.h"
#include "Kx2FunctionRegistry.h"
#include "UpdateForms.h"
#include "UpdateInfo.h"
#include "UserConfigMgr.h"
#include "rtDownload.h"
#include "rtIniFile.h"
#include "rtLanguageModule.h"
#include "rtProcess.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "zubLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// One check at a time for the whole program, manual or automatic.
bool g_checkRunning = false;

const QString kUpdateFailed = QStringLiteral("Update failed, please try again!");

struct RegisterUpdateFunc {
    RegisterUpdateFunc() {
        TKx2FunctionRegistry::GetInstance().RegisterMenuFunction(11, new TUpdateFunc);
    }
} registerUpdateFunc;

}  // namespace

TUpdateFunc::TUpdateFunc() = default;

TUpdateFunc::~TUpdateFunc() {
    if (m_progress && QApplication::instance())
        delete m_progress;
}

bool TUpdateFunc::GetIsVisible() const {
    return !TUpdateInfo::GetInstance().GetUpdateServer().trimmed().isEmpty();
}

void TUpdateFunc::SetupParam(const QStringList& params) {
    m_manual = true;
    if (params.isEmpty())
        return;
    rt::TStringList list;
    list.SetCommaText(params.first());
    const QString value = list.Values("IsManualUpdate");
    if (value.startsWith('N', Qt::CaseInsensitive))
        m_manual = false;
}

void TUpdateFunc::Execute(QObject* sender) {
    Q_UNUSED(sender);
    if (g_checkRunning)
        return;
    CheckForUpdate(m_manual);
}

bool TUpdateFunc::CheckForUpdate(bool manual) {
    g_checkRunning = true;
    const bool result = startUpdate(manual);
    g_checkRunning = false;
    return result;
}

void TUpdateFunc::HandleCancelHTTPConnect() {
    if (m_transfer)
        m_transfer->cancel();
}

bool TUpdateFunc::startUpdate(bool manual) {
    TUpdateInfo& info = TUpdateInfo::GetInstance();
    const QString server = info.GetUpdateServer();
    const QString indexAddress = server + info.GetIndex();
    if (server.isEmpty() || indexAddress.isEmpty())
        return false;

    bool result = false;
    try {
        const QString updateFolder = TUpdateInfo::getAppParentPath() + "update/";
        QDir().mkpath(updateFolder);
        const QString indexFile = updateFolder + "update.ini";

        {
            // The index is fetched afresh into an emptied file, so a failed fetch leaves
            // no stale version behind.
            QFile file(indexFile);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw rt::Exception("Cannot write " + indexFile);
            if (!m_progress) {
                m_progress = new TTCancelUpdateForm;
                m_progress->OnCancel = [this] { HandleCancelHTTPConnect(); };
            }
            m_progress->show();
            rt::DownloadCancel cancel;
            m_transfer = &cancel;
            const rt::DownloadResult index =
                rt::httpFetch("GET", indexAddress, TransferTimeoutMs, &cancel);
            m_transfer = nullptr;
            if (index.ok)
                file.write(index.body);
            else
                zubLogMsg("Download Update file error: " + index.error, zubLogInfo);
            if (m_progress) {
                m_progress->OnCancel = nullptr;  // closing the form is not a cancel now
                m_progress->close();
                m_progress->OnCancel = [this] { HandleCancelHTTPConnect(); };
            }
        }

        QString latest, setupFile, noteFile;
        if (QFileInfo::exists(indexFile)) {
            rt::TMemIniFile index(indexFile);
            latest = index.ReadString("Update", "latestVersion", QString());
            setupFile = index.ReadString("Update", "SetupFile", QString());
            noteFile = index.ReadString("Update", "releaseNote_EN", QString());
        }
        if (latest.isEmpty()) {
            if (!manual)
                zubLogMsg(kUpdateFailed, zubLogInfo);
            return false;
        }

        if (!IsNewVersion(latest, readVersion())) {
            result = true;
            if (manual)
                // Good news, not a warning: told as information.
                KX2MessageDlg(
                    rt::moduleText(QStringLiteral("Your version is latest, no need to update!")),
                    rt::mtInformation, rt::mbOK, 0);
            return result;
        }

        TUserConfigMgr& store = TUserConfigMgr::GetInstance();
        int answer = 6;
        if (!manual && !store.GetBooleanValue("Preference", "AutoCheckUpdate")) {
            TUpdateAlertFm alert;
            answer = alert.exec();
        }
        if (answer != 6)
            return result;

        qint64 setupSize = 0;
        const rt::DownloadResult head =
            rt::httpFetch("HEAD", server + setupFile, TransferTimeoutMs);
        if (head.ok)
            setupSize = qMax<qint64>(0, head.contentLength);
        else
            zubLogMsg("Download Update file error", zubLogInfo);
        QString note;
        const rt::DownloadResult noteReply =
            rt::httpFetch("GET", server + noteFile, TransferTimeoutMs);
        if (noteReply.ok)
            note = QString::fromUtf8(noteReply.body);
        else
            zubLogMsg("Download Update file error", zubLogInfo);

        QString text =
            note.isEmpty() ? QStringLiteral("New updated version!") : "Release Note:\r\n" + note;
        text += "\r\n\r\n";
        if (setupSize > 0)
            text += QString("The size of updating files is %1!")
                        .arg(QString::number(rt::Round(double(setupSize) / 1024)) + " KB");
        text += "\r\nThe update process may take you several mins!";

        TUCForm confirmation;
        confirmation.setNote(text);
        if (confirmation.exec() != 6)
            return result;

        const QString updater = updateFolder + info.GetUpdateProgram();
        if (!info.GetUpdateProgram().isEmpty() && QFileInfo(updater).isFile()) {
            QString error;
            if (!rt::startProgram(updater, {info.UpdateSection(), "/0"}, &error))
                throw rt::Exception(error);
            result = true;
            if (OnTerminateApplication)
                OnTerminateApplication();
            else
                QCoreApplication::quit();
        } else if (!manual) {
            zubLogMsg(kUpdateFailed, zubLogInfo);
        }
    } catch (const std::exception& e) {
        m_transfer = nullptr;
        zubLogMsg(QString("Check update error: %1").arg(e.what()), zubLogInfo);
        if (manual && !result)
            KX2MessageDlg(kUpdateFailed, rt::mtWarning, rt::mbOK, 0);
    }
    return result;
}
