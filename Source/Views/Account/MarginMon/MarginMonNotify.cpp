// Risk notification messages from the margin monitor: the broadcast view opened for the
// selected account with a template, the send time and the read mark in the grid, the history
// of an account's messages and the clean-up of old history files.

#include "Kx2MarginMonFrm.h"
#include "ShowMsgInfoFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "AlertControl.h"
#include "BroadcastMsgObj.h"
#include "KX2Dialogs.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"
#include "zubLog.h"

#include "rtClock.h"
#include "rtDateUtils.h"
#include "rtDialogs.h"
#include "rtDownload.h"
#include "rtLanguageModule.h"
#include "rtStringList.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// The template file and the message history are both kept under this folder.
QString userFolder() {
    return TUserConfigMgr::GetInstance().GetUserDocumentPath();
}

// Empty when there is no session, which LoadHistory treats as a reason not to read.
QString sessionUser() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

// The template is fetched over TLS, or from this machine.
bool safeTemplateAddress(const QString& address) {
    // The scheme is compared without case. Plain http passes only for the literal loopback
    // address, so the host name localhost is refused.
    const QUrl url(address);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
           url.host() == QLatin1String("127.0.0.1");
}

// Ten seconds, handed to the asynchronous fetch whose callback releases the waiting send.
const int kTemplateTimeoutMs = 10000;

}  // namespace

// ---- the history window ---------------------------------------------------------------------

TshowMsgInfoFrm::TshowMsgInfoFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("showMsgInfoFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mmoMsgInfo = new QPlainTextEdit(this);
    mmoMsgInfo->setObjectName(QStringLiteral("mmoMsgInfo"));
    mmoMsgInfo->setReadOnly(true);
    layout->addWidget(mmoMsgInfo);
}

void TshowMsgInfoFrm::ApplyMsgColors() {
    InitializeColor();
    // Starts from the current palette so that roles other than Base and Text keep their colours.
    QPalette p = mmoMsgInfo->palette();
    p.setColor(QPalette::Base, rt::toQColor(GridBackColor));
    p.setColor(QPalette::Text, rt::toQColor(DataColor));
    mmoMsgInfo->setPalette(p);
}

void TshowMsgInfoFrm::AddHistoryLine(const TBroadcastMsgObj& message) {
    // In this format "nn" stands for minutes, because "mm" is the month. Each message starts a new
    // paragraph.
    mmoMsgInfo->appendPlainText(
        rt::FormatDateTime(QStringLiteral("[yyyy/mm/dd hh:nn:ss] "), message.SendTime) +
        message.MsgInfo);
}

void TshowMsgInfoFrm::LoadHistory(const QString& accountId) {
    // Cleared before the checks, so an early return leaves an empty box and not the previous
    // account's messages.
    mmoMsgInfo->clear();
    TAccountModel* model = TAccountModel::GetInstance();
    if (accountId.isEmpty() || !model || !model->GetAccount(accountId))
        return;
    const QString user = sessionUser();
    // The user id becomes part of a file name: one that could leave the folder is refused.
    if (user.isEmpty() || user.contains(u'/') || user.contains(u'\\') || user.contains(QLatin1String(".."))) {
        zubLogMsg(QStringLiteral("The account %1 read BroadcastMsgfile failed: bad user id!").arg(accountId),
                  zubLogError);
        return;
    }
    QList<TBroadcastMsgObj> messages;
    // A failed read is logged but does not return: the messages collected so far are still listed.
    if (!ReadBroadcastHistory(userFolder(), user, accountId, messages))
        zubLogMsg(QStringLiteral("The account %1 read BroadcastMsgfile failed: %2!")
                      .arg(accountId, QStringLiteral("a history file cannot be read")),
                  zubLogError);
    for (const TBroadcastMsgObj& m : messages)
        AddHistoryLine(m);
}

QString TshowMsgInfoFrm::Text() const {
    return mmoMsgInfo->toPlainText();
}

// ---- sending --------------------------------------------------------------------------------

void TKx2MarginMonFrm::tbtnSendMsgClick(QObject* sender) {
    // The account is taken at the click and captured, because the send may run only after the
    // template fetch. The message then goes to the account that was selected at that time, even if
    // the selection has moved since.
    TAccount* account = GetSelectedAccount();
    const auto send = [this, account, sender]() {
        // Subscribes once per monitor. Without an alert control the flag stays down, so the next
        // send tries again.
        if (TAlertControl* hub = TAlertControl::GetInstance(); hub && !FReplySubscribed) {
            hub->SubscribeBroadcastReply();
            FReplySubscribed = true;
        }
        if (!account) {
            KX2MessageDlg(rt::moduleText(QStringLiteral("Please select account record!")), rt::mtWarning, rt::mbOK, 0);
            return;
        }
        // Each send gets a new message id of 32 upper-case hex digits, without braces or dashes.
        QStringList params{QStringLiteral("ACCOUNT=") + account->AccountID,
                           QStringLiteral("IsJustSendAcct=1"), QStringLiteral("NeedCloseForm=1"),
                           QStringLiteral("MsgID=") +
                               QUuid::createUuid().toString(QUuid::Id128).toUpper()};
        // Without a complete template the view still opens, just without this parameter.
        if (FTemplateReady && !FTemplateFile.isEmpty())
            params << QStringLiteral("RiskNotifyMsgFile=") + FTemplateFile;
        FLastSendParams = rt::joinCommaText(params);
        Q_UNUSED(sender);
        TKx2FunctionRegistry::GetInstance().ExecuteFunction(this, QStringLiteral("SymBroadcaseMsg"),
                                                            FLastSendParams);
    };
    // The flag goes up when the fetch starts, not when it ends. A second click during the fetch
    // therefore sends at once without a template, and a failed fetch is not repeated by later
    // clicks.
    if (FTemplateRequested)
        return send();
    // The first send of a monitor fetches the template; the view opens once it is there (or
    // the fetch failed), without holding the desk while it comes.
    m_pendingSend = send;
    DownloadRiskNotifyTemplate();
}

void TKx2MarginMonFrm::DownloadRiskNotifyTemplate() {
    FTemplateRequested = true;
    FTemplateReady = false;
    const auto finish = [this] {
        // Empties the slot before calling, so a pending send runs once even if the call leads back
        // here.
        if (auto next = std::exchange(m_pendingSend, nullptr))
            next();
    };
    if (FRiskNotifyUrl.isEmpty()) {
        zubLogMsg(QStringLiteral("Download risk notify msg file faile: RiskNotifyMsg_URL is null!"),
                  zubLogInfo);
        // Every early exit goes through finish; a plain return would leave the user's click
        // without effect.
        return finish();
    }
    if (!safeTemplateAddress(FRiskNotifyUrl)) {
        zubLogMsg(QStringLiteral("Download risk notify msg file faile: %1 is no https address!")
                      .arg(FRiskNotifyUrl),
                  zubLogError);
        return finish();
    }
    FTemplateFile = QDir(userFolder()).filePath(QStringLiteral("RiskNotifyMsg_templet.txt"));
    // A file left by an earlier run is never offered as this run's template.
    QFile::remove(FTemplateFile);
    zubLogMsg(QStringLiteral("Begin download risk notify msg file, source path: %1; dest path: %2!")
                  .arg(FRiskNotifyUrl, FTemplateFile),
              zubLogInfo);
    rt::httpGetAsync(FRiskNotifyUrl, kTemplateTimeoutMs, this,
                     [this, finish](const rt::DownloadResult& result) {
                         if (result.ok) {
                             QFile file(FTemplateFile);
                             // Ready only when the file opened and took the whole body; after a
                             // short write the flag stays false and the send leaves the template
                             // out.
                             FTemplateReady = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                                              file.write(result.body) == result.body.size();
                         }
                         zubLogMsg(QStringLiteral("End download risk notify msg file, source path: "
                                                  "%1; dest path: %2!")
                                       .arg(FRiskNotifyUrl, FTemplateFile),
                                   zubLogInfo);
                         // Runs after success and failure alike, and last, because the pending
                         // send reads FTemplateReady.
                         finish();
                     });
}

// The rows an account's message time shows on: its own, and in the aggregated tree the rows
// of the aggregate of the master it is shown under.
void TKx2MarginMonFrm::refreshMessageRows(TAccount* account, bool masterFirst) {
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* master = nullptr;
    // The master counts only in the aggregated tree, when this account can be aggregated, its
    // master is shown that way and the master is among the monitor's accounts. If one of these
    // fails, only the account's own row is refreshed. masterFirst decides just the order of the
    // two updates.
    if (FTreeView && FAggregated && IsAggregatableSubAccount(account) && model)
        if (TAccount* m = model->GetAccount(account->MasterAccount);
            m && IsMasterShownAggregated(m) && FAccounts.Contains(m->AccountID))
            master = m;
    const bool own = FAccounts.Contains(account->AccountID);
    if (master && masterFirst)
        OnAccountUpdate(master);
    if (own)
        OnAccountUpdate(account);
    if (master && !masterFirst)
        OnAccountUpdate(master);
}

void TKx2MarginMonFrm::UpdateAcctSendMsgTime(const QList<TBroadcastMsgObj*>& messages) {
    TAccountModel* model = TAccountModel::GetInstance();
    if (messages.isEmpty() || !model)
        return;
    // Begin and End must stay paired. The catch block logs a standard exception and lets control
    // reach EndGridUpdate, so the grid does not stay in its update state.
    BeginGridUpdate();
    try {
        for (const TBroadcastMsgObj* m : messages) {
            TAccount* account = m ? model->GetAccount(m->AcctID) : nullptr;
            if (!account)
                continue;
            // Written to the model's account object, in list order, so with several messages for
            // one account the last one stands.
            account->RiskNotifyMsgTime =
                rt::FormatDateTime(QStringLiteral("hh:nn:ss yyyy/mm/dd"), m->SendTime);
            account->RiskNotifyMsgID = m->MsgID;
            // A new message has no reply yet, so the mark of an earlier reply is taken back.
            account->RiskNotifyReplied = false;
            refreshMessageRows(account, false);
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("UpdateAcctSendMsgTime error: ") + QString::fromLocal8Bit(error.what()),
                  zubLogError);
    }
    EndGridUpdate();
}

void TKx2MarginMonFrm::UpdateAcctReplyMsgTime(TAccount* account) {
    TAccountModel* model = TAccountModel::GetInstance();
    if (!account || !model)
        return;
    BeginGridUpdate();
    try {
        // Looks the account up again by id, so the rows are refreshed from the model's own object;
        // an id the model does not know refreshes nothing. The reply mark itself is not set here.
        if (TAccount* own = model->GetAccount(account->AccountID))
            refreshMessageRows(own, true);
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("UpdateAcctReplyMsgTime error: ") + QString::fromLocal8Bit(error.what()),
                  zubLogError);
    }
    EndGridUpdate();
}

void TKx2MarginMonFrm::ShowMessageHistory(TAccount* account) {
    if (!account)
        return;
    // The dialog lives on the stack and owns the layout and frame, which go with it when the
    // method returns.
    QDialog form;
    form.setWindowTitle(QStringLiteral("Send Out Message"));
    form.resize(460, 317);
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TshowMsgInfoFrm(&form);
    layout->addWidget(frame);
    frame->ApplyMsgColors();
    frame->LoadHistory(account->AccountID);
    // The hook, when set, receives the loaded text before the dialog is shown.
    if (OnHistoryShown)
        OnHistoryShown(frame->Text());
    KX2ShowModal(form);
}

void TKx2MarginMonFrm::PurgeMessageFiles() {
    const QDir folder(QDir(userFolder()).filePath(QStringLiteral("BroadcastMsgfile")));
    if (!folder.exists())
        return;
    // Files written before this moment go: one three days old is deleted, one from yesterday
    // stays. Only .txt files directly in the folder are looked at.
    const QDateTime limit = rt::Clock::now().addDays(-2);
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("*.txt")}, QDir::Files)) {
        const QDateTime written = info.lastModified();
        // A file without a readable time is kept, since its age cannot be told.
        if (!written.isValid() || written >= limit)
            continue;
        zubLogMsg(QStringLiteral("Margin Mon: Delete BroadcastMsgfile : %1").arg(info.filePath()),
                  zubLogInfo);
        // A failed delete is logged and the loop goes on with the next file.
        if (!QFile::remove(info.filePath()))
            zubLogMsg(QStringLiteral("Margin Mon: Delete BroadcastMsgfile failed!"), zubLogError);
    }
}
