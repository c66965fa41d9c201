// The margin monitor's account actions: restrictions switched through the administration
// service (close only, margin freeze, suspend, credit limit, cut-loss amount, resuming a
// stopped cut loss) and the items that open another view or close the account's positions.

#include "Kx2MarginMonFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "KX2Dialogs.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderEntryControl.h"
#include "UserConfigMgr.h"
#include "zubLog.h"

#include "rtDialogs.h"
#include "rtException.h"
#include "rtLanguageModule.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QUrl>

namespace {

// The codes are alternatives separated by "|", and holding one is enough:
// "CCM.ITL|CCM.ICB|CCM.WTL" passes for a user who has just CCM.WTL. With no session the answer is
// no, so nothing is offered or sent before a session exists.
bool entitled(const QString& codes) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (!session)
        return false;
    for (const QString& code : codes.split(u'|'))
        if (session->CheckEntitlement(code))
            return true;
    return false;
}

QString loginId() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

// The service is reached over TLS, or on this machine only: a restriction must not travel
// in clear text over the network.
bool safeServiceAddress(const QString& address) {
    const QUrl url(address.trimmed());
    if (!url.isValid())
        return false;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    // The host is compared as text, so plain http with the name "localhost" is refused although it
    // means the same machine. An address without a scheme fails both tests. The port and path play
    // no part in the decision.
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
           url.host() == QLatin1String("127.0.0.1");
}

void actionWarn(const QString& text) {
    KX2MessageDlg(rt::moduleText(text), rt::mtWarning, rt::mbOK, 0);
}

// The first character alone decides, in either case: "Yes" and "y" count, while an empty setting
// or one with a leading blank counts as no.
bool yesText(const QString& v) {
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

QString clientAppValue(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"),
                                                     QString::fromLatin1(key));
}

}  // namespace

// The result can be null, so each click handler tests it before doing anything else. It is read
// from the grid's current selection at every call, never remembered.
TAccount* TKx2MarginMonFrm::GetSelectedAccount() const {
    return accountOfRow(static_cast<TMMNode*>(MarginCallGrid->Selected()));
}

// Decides what this user may see at all, from entitlements, configuration and mode;
// UpdateAccountMenu then narrows the offered items for one row. The service address stored here is
// the one callService uses later, so this has to run before any restriction can be switched.
void TKx2MarginMonFrm::OfferAccountItems() {
    FWebServiceAddress = clientAppValue("WebServerWSDL").trimmed();
    // Without a configured address the six items that go through the service are not offered,
    // whatever the user's entitlements.
    const bool service = !FWebServiceAddress.isEmpty();
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    // Whether an item is allowed at all stays with it; its visibility follows the row (a
    // hidden action reads as disabled, so the allowance is kept apart).
    const auto offer = [](QAction* item, bool on) {
        item->setVisible(on);
        item->setEnabled(on);
        // UpdateAccountMenu reads this property rather than the visibility. An item hidden for one
        // row can therefore come back for the next, while one that was never offered stays hidden.
        item->setProperty("offered", on);
    };
    mSellAllPosition->setVisible(entitled(QStringLiteral("ORDClosePosition")));
    mCreditTool->setVisible(entitled(QStringLiteral("CCM.ITL|CCM.ICB|CCM.WTL")) && mode == 0);
    mSendMsg->setVisible(entitled(QStringLiteral("Broadcast")));
    tbtnSendMsg->setVisible(mSendMsg->isVisible());
    offer(mMarginFreeze, entitled(QStringLiteral("MarginFreeze")) && service);
    offer(mResumeCutLoss, entitled(QStringLiteral("ResumeCutLoss")) && service);
    offer(mCloseOnly, entitled(QStringLiteral("OECloseOnly")) && service);
    offer(mSuspend, entitled(QStringLiteral("OESuspend")) && service);
    offer(mSetCutLossAmount, entitled(QStringLiteral("OECutLossAmount")) && service);
    offer(mSetCreditLimit, entitled(QStringLiteral("OECreditLimit")) && service);
    mAcctDetails->setVisible(yesText(clientAppValue("ShowPositionView")));
}

// The caption names what a click would do next, not the present state. Bit 1 of the status means
// suspended and bit 2 close only. Status 2 gives a "Resume" text, status 0 the restricting one.
// Status 3 also gives the restricting text, because suspension takes precedence, and
// mCloseOnlyClick refuses to act in that state. Client classes F and O get the futures wording.
QString TKx2MarginMonFrm::GetCloseOnlyCaption(TAccount* account) const {
    if (!account)
        return {};
    const bool futures = account->ClientClass == QLatin1String("F") ||
                         account->ClientClass == QLatin1String("O");
    const int status = account->GetAcctStatus();
    if (!(status & 1) && (status & 2))
        return futures ? QStringLiteral("Resume Open") : QStringLiteral("Resume Normal");
    return futures ? QStringLiteral("Close Only") : QStringLiteral("Sell Only");
}

QString TKx2MarginMonFrm::GetSuspendCaption(TAccount* account) const {
    if (!account)
        return {};
    return (account->GetAcctStatus() & 1) ? QStringLiteral("Activate") : QStringLiteral("Suspend");
}

// Fits the offered items to one row. A row without an account hides them, and a null row leaves
// the menu as it was. Items whose "offered" property is false are skipped, so nothing here can
// reveal them.
void TKx2MarginMonFrm::UpdateAccountMenu(TMMNode* row) {
    if (!row)
        return;
    TAccount* account = accountOfRow(row);
    if (mCloseOnly->property("offered").toBool()) {
        const QString caption = GetCloseOnlyCaption(account);
        mCloseOnly->setText(caption);
        mCloseOnly->setVisible(account && !caption.isEmpty());
    }
    if (mMarginFreeze->property("offered").toBool()) {
        mMarginFreeze->setVisible(HasColumn(5017) && account);
        // The check mark is set again from the account each time, so it shows the account's own
        // state and not what an earlier click left on the action.
        mMarginFreeze->setChecked(account && account->GetIsMarginFreezeAcct());
    }
    if (mSuspend->property("offered").toBool()) {
        mSuspend->setText(GetSuspendCaption(account));
        mSuspend->setVisible(account != nullptr);
    }
    // Resuming makes sense only for a cut loss in status 2 or 3; mResumeCutLossClick tests the
    // same two values again, as the status may have moved on while the menu was open.
    if (mResumeCutLoss->property("offered").toBool())
        mResumeCutLoss->setVisible(HasColumn(5011) && account &&
                                   (account->CutLossStatus == 2 || account->CutLossStatus == 3));
}

// The single path by which the Set and Unset methods below reach the service. It returns true only
// when the service answers 0; the other outcomes return false, and all but the busy case also warn
// the user and write to the log. The dialog text arrives complete, while codeLine and
// exceptionLine still hold one "%1" for the error code or message. The amount is used only when
// setting, and null means the attribute carries no value.
bool TKx2MarginMonFrm::callService(TAccount* account, bool set, const char* attribute,
                                   const char* type, const QString* amount, const QString& dialog,
                                   const QString& codeLine, const QString& exceptionLine,
                                   const char* entitlement) {
    if (!account)
        return false;
    // The menu offered the item when it popped up; the right and the account's access are
    // asked again now, as the user or the account may have changed since.
    TAccountModel* model = TAccountModel::GetInstance();
    if (!entitled(QString::fromLatin1(entitlement)) || !model ||
        !model->CanAccessAccount(account->AccountID)) {
        zubLogMsg(QStringLiteral("Margin Mon: %1 of acct %2 refused: no right or no access")
                      .arg(QString::fromLatin1(attribute), account->AccountID),
                  zubLogError);
        actionWarn(dialog);
        return false;
    }
    // One service call at a time: a request arriving while another is under way is dropped without
    // a message, so the same change is not sent twice.
    if (FActionBusy)
        return false;
    FActionBusy = true;
    // Starts as a failure, so a missing response object is reported as error code 1 and not taken
    // for success. Only an explicit 0 from the service changes that.
    int code = 1;
    QString error;
    try {
        // The address is checked for every call, inside the try block, so a refused one follows
        // the same path as a failed call: a warning on screen and the reason in the log.
        if (!safeServiceAddress(FWebServiceAddress))
            throw rt::Exception(
                QStringLiteral("the administration service must be reached over https: %1")
                    .arg(FWebServiceAddress));
        const std::unique_ptr<sysadminws::SysAdminWSSoap> service =
            sysadminws::GetSysAdminWSSoap(true, FWebServiceAddress, &htprSetAttrByWebSvr);
        if (set) {
            sysadminws::SetGroupAttribute request;
            request.loginID.Set(loginId());
            request.attributeID.Set(QString::fromLatin1(attribute));
            request.attributeType.Set(QString::fromLatin1(type));
            if (amount)
                request.attributeValue.Set(*amount);
            // The service addresses attributes by group; type "ACCT" with the account's ID as
            // group ID limits the change to this one account.
            request.groupType.Set(QStringLiteral("ACCT"));
            request.groupID.Set(account->AccountID);
            if (const auto response = service->SetGroupAttribute(request))
                code = response->SetGroupAttributeResult;
        } else {
            sysadminws::UnsetGroupAttribute request;
            request.loginID.Set(loginId());
            request.attributeID.Set(QString::fromLatin1(attribute));
            request.attributeType.Set(QString::fromLatin1(type));
            request.groupType.Set(QStringLiteral("ACCT"));
            request.groupID.Set(account->AccountID);
            if (const auto response = service->UnsetGroupAttribute(request))
                code = response->UnsetGroupAttributeResult;
        }
    } catch (const rt::Exception& e) {
        error = e.message();
        // An empty error text stands for "no exception" below. Without this substitute, an
        // exception lacking a message would be logged as if the service had returned code 1.
        if (error.isEmpty())
            error = QStringLiteral("unknown error");
    }
    // Cleared before the result is examined, so both success and a caught failure leave the window
    // ready for the next action.
    FActionBusy = false;
    if (error.isEmpty() && code == 0)
        return true;
    actionWarn(dialog);
    if (!error.isEmpty())
        zubLogMsg(exceptionLine.arg(error), zubLogError);
    else
        zubLogMsg(codeLine.arg(code), zubLogError);
    return false;
}

namespace {

// Amounts go out with "." whatever the desk's locale: the service reads them so.
QString amountText(double amount) {
    // Fifteen significant digits keep ordinary amounts exact: 1234567.5 goes out as "1234567.5".
    // From 1e15 upwards the text switches to exponent form, "1e+15".
    return QString::number(amount, 'g', 15);
}

}  // namespace

// The log templates are filled in two stages. Here arg(id, "%1") replaces both markers in one
// pass, putting the account in the first and a fresh "%1" in the second, which callService fills
// with the code or message. Chaining two arg calls would substitute into the wrong place. The
// other Set and Unset methods build their lines the same way.
bool TKx2MarginMonFrm::SetAcctCloseOnly(TAccount* a) {
    if (!a)
        return false;
    const QString id = a->AccountID;
    return callService(a, true, "SELL", "ORD", nullptr,
                       QStringLiteral("Set account %1 %2 failed!").arg(id, GetCloseOnlyCaption(a)),
                       QStringLiteral("Set acct %1 close only failed! Error code: %2").arg(id, QStringLiteral("%1")),
                       QStringLiteral("Set acct %1 close only failed: %2").arg(id, QStringLiteral("%1")),
                       "OECloseOnly");
}

bool TKx2MarginMonFrm::UnsetAcctCloseOnly(TAccount* a) {
    if (!a)
        return false;
    const QString id = a->AccountID;
    return callService(a, false, "SELL", "ORD", nullptr,
                       QStringLiteral("Unset account %1 %2 failed!").arg(id, GetCloseOnlyCaption(a)),
                       QStringLiteral("Unset acct %1 close only failed! Error code: %2").arg(id, QStringLiteral("%1")),
                       QStringLiteral("Unset acct %1 close only failed: %2").arg(id, QStringLiteral("%1")),
                       "OECloseOnly");
}

bool TKx2MarginMonFrm::SetAcctMarginFreeze(TAccount* a) {
    if (!a)
        return false;
    const QString id = a->AccountID;
    return callService(a, true, "MarginFreeze", "ORD", nullptr,
                       QStringLiteral("Set account %1 margin freeze failed!").arg(id),
                       QStringLiteral("Set acct %1 margin freeze failed! Error code: %2").arg(id, QStringLiteral("%1")),
                       QStringLiteral("Set acct %1 margin freeze failed: %2").arg(id, QStringLiteral("%1")),
                       "MarginFreeze");
}

bool TKx2MarginMonFrm::UnsetAcctMarginFreeze(TAccount* a) {
    if (!a)
        return false;
    const QString id = a->AccountID;
    return callService(a, false, "MarginFreeze", "ORD", nullptr,
                       QStringLiteral("Unset account %1 margin freeze failed!").arg(id),
                       QStringLiteral("Unset acct %1 margin freeze failed! Error code: %2").arg(id, QStringLiteral("%1")),
                       QStringLiteral("Unset acct %1 margin freeze failed: %2").arg(id, QStringLiteral("%1")),
                       "MarginFreeze");
}

bool TKx2MarginMonFrm::SetAcctSuspend(TAccount* a) {
    if (!a)
        return false;
    const QString id = a->AccountID;
    return callService(a, true, "SUSPEND", "ORD", nullptr,
                       QStringLiteral("Set account %1 suspend failed!").arg(id),
                       QStringLiteral("Set acct %1 suspend failed! Error code: %2").arg(id, QStringLiteral("%1")),
                       QStringLiteral("Set acct %1 suspend failed: %2").arg(id, QStringLiteral("%1")),
                       "OESuspend");
}

bool TKx2MarginMonFrm::UnsetAcctSuspend(TAccount* a) {
    if (!a)
        return false;
    const QString id = a->AccountID;
    // Either right is enough, because mResumeCutLossClick also ends here: a user entitled only to
    // resume a cut loss must be able to lift the suspension that goes with it.
    return callService(a, false, "SUSPEND", "ORD", nullptr,
                       QStringLiteral("Set account %1 activate failed!").arg(id),
                       QStringLiteral("Unset acct %1 activate failed! Error code: %2").arg(id, QStringLiteral("%1")),
                       QStringLiteral("Unset acct %1 activate failed: %2").arg(id, QStringLiteral("%1")),
                       "OESuspend|ResumeCutLoss");
}

bool TKx2MarginMonFrm::SetAcctCreditLimit(TAccount* a, double amount) {
    if (!a)
        return false;
    const QString id = a->AccountID, value = amountText(amount);
    // The amount is passed by address, which is sound because callService finishes with it before
    // returning and this local outlives the call.
    return callService(a, true, "CreditLimit", "MAM", &value,
                       QStringLiteral("Set account %1 credit limit failed!").arg(id),
                       QStringLiteral("Set account %1 credit limit failed! Error code: %2").arg(id, QStringLiteral("%1")),
                       QStringLiteral("Set account %1 credit limit failed: %2").arg(id, QStringLiteral("%1")),
                       "OECreditLimit");
}

bool TKx2MarginMonFrm::SetAcctCutLossAmount(TAccount* a, double amount) {
    if (!a)
        return false;
    const QString id = a->AccountID, value = amountText(amount);
    return callService(a, true, "CUTLOSS", "MAM", &value,
                       QStringLiteral("Set account %1 cut loss amount failed!").arg(id),
                       QStringLiteral("Set account %1 cut loss amount failed! Error code: %2").arg(id, QStringLiteral("%1")),
                       QStringLiteral("Set account %1 cut loss amount failed: %2").arg(id, QStringLiteral("%1")),
                       "OECutLossAmount");
}

// Clears the trigger alone. The account's suspension is a separate attribute, which
// mResumeCutLossClick removes in a second call.
bool TKx2MarginMonFrm::UnsetAcctCutLossTrigger(TAccount* a) {
    if (!a)
        return false;
    const QString id = a->AccountID;
    return callService(a, false, "CutLossTrigger", "ORD", nullptr,
                       QStringLiteral("Resume account %1 cut loss failed!").arg(id),
                       QStringLiteral("Unset acct %1 CutLossTrigger failed! Error code: %2").arg(id, QStringLiteral("%1")),
                       QStringLiteral("Unset acct %1 CutLossTrigger failed: %2").arg(id, QStringLiteral("%1")),
                       "ResumeCutLoss");
}

// ---- handlers -------------------------------------------------------------------------------

namespace {

const QString kSelectAccount = QStringLiteral("Please select account record!");

}  // namespace

// Switches by the account's current bits: status 0 sets close only, status 2 removes it, and 1 or
// 3 is turned away because the account must be activated first. The caption is refreshed only
// after the service has accepted the change.
void TKx2MarginMonFrm::mCloseOnlyClick() {
    TAccount* a = GetSelectedAccount();
    if (!a)
        return actionWarn(kSelectAccount);
    const int status = a->GetAcctStatus();
    if (status & 1)
        return actionWarn(QStringLiteral("Account status is suspend!"));
    if ((status & 2) ? UnsetAcctCloseOnly(a) : SetAcctCloseOnly(a))
        mCloseOnly->setText(GetCloseOnlyCaption(a));
}

// The direction comes from the account's own flag, not from the check mark on the action, so a
// mark that has gone out of step cannot reverse the request.
void TKx2MarginMonFrm::mMarginFreezeClick() {
    TAccount* a = GetSelectedAccount();
    if (!a)
        return actionWarn(kSelectAccount);
    if (a->GetIsMarginFreezeAcct())
        UnsetAcctMarginFreeze(a);
    else
        SetAcctMarginFreeze(a);
}

void TKx2MarginMonFrm::mSuspendClick() {
    TAccount* a = GetSelectedAccount();
    if (!a)
        return actionWarn(kSelectAccount);
    if ((a->GetAcctStatus() & 1) ? UnsetAcctSuspend(a) : SetAcctSuspend(a))
        mSuspend->setText(GetSuspendCaption(a));
}

void TKx2MarginMonFrm::mResumeCutLossClick() {
    TAccount* a = GetSelectedAccount();
    if (!a)
        return actionWarn(kSelectAccount);
    if (a->CutLossStatus != 2 && a->CutLossStatus != 3)
        return;
    // The suspension is lifted only once the trigger is gone: lifting it while the trigger
    // stands would let the account trade while its cut loss is still marked as running.
    if (UnsetAcctCutLossTrigger(a))
        UnsetAcctSuspend(a);
}

// Returns true only with a usable amount. Cancelling or leaving the field blank ends quietly,
// while bad input brings a warning. The output may already have been overwritten when false is
// returned, so callers must use it only on true. The prompt must contain "%1" for the account ID.
bool TKx2MarginMonFrm::amountEntry(const QString& title, const QString& prompt, TAccount* a,
                                   double& amount) {
    QString value;
    if (!KX2InputQuery(title, prompt.arg(a->AccountID), value))
        return false;
    value = value.trimmed();
    if (value.isEmpty())
        return false;
    bool ok = false;
    amount = value.toDouble(&ok);  // the C locale: "." and an optional exponent
    // Any comma is refused, so "1,500" can be read neither as fifteen hundred nor as one and a
    // half. "1500.25" and "1.5e3" are accepted.
    if (!ok || amount < 0 || value.contains(u',')) {
        actionWarn(QStringLiteral("You must enter a positive number."));
        return false;
    }
    return true;
}

void TKx2MarginMonFrm::mSetCreditLimitClick() {
    TAccount* a = GetSelectedAccount();
    if (!a)
        return actionWarn(kSelectAccount);
    double amount = 0;
    if (amountEntry(QStringLiteral("Set Credit Limit"),
                    QStringLiteral("Input new credit limit for account %1 :"), a, amount))
        SetAcctCreditLimit(a, amount);
}

void TKx2MarginMonFrm::mSetCutLossAmountClick() {
    TAccount* a = GetSelectedAccount();
    if (!a)
        return actionWarn(kSelectAccount);
    double amount = 0;
    if (amountEntry(QStringLiteral("Set Cut Loss Amount"),
                    QStringLiteral("Input new cut loss amount for account %1 :"), a, amount))
        SetAcctCutLossAmount(a, amount);
}

void TKx2MarginMonFrm::mSellAllPositionClick() {
    auto* row = static_cast<TMMNode*>(MarginCallGrid->Selected());
    if (!row)
        return;
    TAccount* a = accountOfRow(row);
    // The ID is copied before the question is shown, and only this copy is used afterwards, so the
    // action applies to the account named in the question even if the selection changes meanwhile.
    const QString id = a ? a->AccountID : QString();
    if (id.isEmpty())
        return;
    // Closing every position of an account cannot be undone: the user confirms first.
    if (KX2MessageDlg(QStringLiteral("Sell all positions of account %1?").arg(id),
                      rt::mtConfirmation, rt::mbOKCancel, 0) != rt::mrOk)
        return;
    // A handler installed by the window's owner takes over completely; the order entry control is
    // used only when there is none, so the positions are never closed through both.
    if (OnClosePositions)
        OnClosePositions(id);
    else
        TKx2OrderEntryControl::GetInstance().ClosePositionsOfAccount(id);
}

void TKx2MarginMonFrm::mCreditToolClick() {
    auto* row = static_cast<TMMNode*>(MarginCallGrid->Selected());
    // A row with neither an account nor a record has nothing to look up, so the click is ignored
    // without a warning.
    if (!row || (!row->Account && !row->Record))
        return;
    TAccount* a = accountOfRow(row);
    const QString id = a ? a->AccountID : QString();
    // Group and total rows can carry an ID of their own, marked by these two texts. They are not
    // real accounts, so the user is asked to select one instead of the credit view opening on a
    // summary row.
    if (id.isEmpty() || id.contains(QLatin1String("GroupNode_")) ||
        id.contains(QLatin1String("ALLTOTAL")))
        return actionWarn(kSelectAccount);
    TKx2FunctionRegistry::GetInstance().ExecuteFunction(
        this, QStringLiteral("Credit View"), rt::joinCommaText({QStringLiteral("ACCOUNT=") + id}));
}
