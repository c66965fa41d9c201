/*
 * Shows one account's positions in one of two views stacked as pages, the stock view at index 0
 * and the futures view at 1. An account can come from typing, the global selection, an event,
 * start parameters or a saved layout, and each way ends in SetAccount, which picks the page, loads
 * that view and renews the caption. The lock flag stops the frame from following selections made
 * elsewhere. The constructor builds just the empty stack, so InitView has to run before events,
 * colours or an account are applied, as Clone does.
 */
#include "Kx2PositionFrm.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "AttrObject.h"
#include "iAccountModel.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PositionMon.h"
#include "Kx2PositionViewEx.h"
#include "Kx2Utils.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "PositionViewTools.h"

#include "rtStringList.h"

#include <QCheckBox>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace positionview;

namespace {

bool positionViewNewCategoryStyle() {
    // The setting is read once, on the first call, and a later change has no effect until the
    // program restarts.
    static const bool on = ClientAppOn(QStringLiteral("NewCategoryStyle"));
    return on;
}

// The constructor of this static object registers the frame's factory under number 7 while the
// program loads. The factory returns a bare frame, without its views.
struct RegisterPositionView {
    RegisterPositionView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKX2PositionFrm); });
    }
} registerPositionView;

}  // namespace

TKX2PositionFrm::TKX2PositionFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("KX2PositionFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_pages);
}

TKX2PositionFrm::~TKX2PositionFrm() {
    // The handles are dropped while the frame is still whole; the child views are deleted later,
    // by the QWidget destructor.
    m_handles.clear();
}

int TKX2PositionFrm::GetFrameMenuItemIndex() const {
    return positionViewNewCategoryStyle() ? 2 : 0;
}

// ShowPositionView decides which of the two views' entitlements counts here. The ExternalPortfolio
// entitlement in mode 1 hides the frame before either is asked.
bool TKX2PositionFrm::GetIsVisible() const {
    if (TKx2ApplicationProfile::GetInstance().Mode == 1 && Entitled(QStringLiteral("ExternalPortfolio")))
        return false;
    if (ClientAppOn(QStringLiteral("ShowPositionView")))
        return TKx2PositionViewExFrm::IsViewEntitled();
    return TKx2PositionMonFrm::IsMonitorEntitled();
}

// The new frame does not copy this one's account. It starts with the globally selected account, or
// with none if nothing is selected.
TFrameKx2Base* TKX2PositionFrm::Clone() {
    auto* frame = new TKX2PositionFrm;
    frame->InitView();
    frame->RegisterEvents();
    frame->applyColours();
    const QString selected = TGlobalSelection::GetInstance().getValue(10);
    if (!selected.isEmpty())
        frame->SetAccount(selected);
    return frame;
}

void TKX2PositionFrm::InitView() {
    m_split = ClientAppOn(QStringLiteral("splitPositionByAcctType"));
    // A setting that starts with F, in either case, makes the futures page the default; other
    // text, or none, gives the stock page.
    m_defaultPage = ClientApp(QStringLiteral("PVDefaultView")).startsWith(u'F', Qt::CaseInsensitive) ? 1 : 0;
    StockView = new TKx2PositionViewExFrm(m_pages);
    FutureView = new TKx2PositionMonFrm(m_pages);
    // The order of these two calls fixes the page indices, 0 and 1, that the default page,
    // ActivePage and SetAccount count on.
    m_pages->addWidget(StockView);
    m_pages->addWidget(FutureView);
    StockView->Host = this;
    StockView->FOnGridFontChanged = [this](QObject*, const QFont& font) { applyFont(font); };
    FutureView->OnFontChange = [this](const QFont& font) { applyFont(font); };
    StockView->InitView();
    // An account typed into a view is shown only when the session may use it.
    StockView->FOnAccountEntered = [this](QObject*, TKx2PositionViewExFrm*, const QString& account) {
        chooseAccount(account.trimmed());
    };
    StockView->FOnAccountCheckClick = [this](QObject*, QCheckBox* box) { m_locked = box->isChecked(); };
    FutureView->InitMonitor(FutureView);
    FutureView->OnAccountEntered = [this](QObject*, const QString& account) { chooseAccount(account.trimmed()); };
    FutureView->OnAccountLockClick = [this](QCheckBox* box) { m_locked = box->isChecked(); };
    FutureView->OnAggregationChange = [this](TKx2PositionMonFrm*) { refreshCaption(); };
    m_account.clear();
    const bool entitled[2] = {TKx2PositionViewExFrm::IsViewEntitled(), TKx2PositionMonFrm::IsMonitorEntitled()};
    // A user who may not see the default page gets the other one: 1 - 0 = 1 and 1 - 1 = 0.
    if (!entitled[m_defaultPage])
        m_defaultPage = 1 - m_defaultPage;
    m_pages->setCurrentIndex(m_defaultPage);
}

// Handles an account typed into either view. An empty text or the account already shown is
// ignored, and one that fails validation is replaced in the edit by the current account.
void TKX2PositionFrm::chooseAccount(const QString& account) {
    if (account.isEmpty() || account == m_account)
        return;
    QWidget* view = ActivePage() == 1 ? static_cast<QWidget*>(FutureView) : static_cast<QWidget*>(StockView);
    TAccountEdit* edit = ActivePage() == 1 ? FutureView->FAccountEdit : StockView->FAccountEdit;
    Q_UNUSED(view);
    if (!edit->ValidateAccountId()) {
        edit->setText(m_account);
        return;
    }
    SetAccount(account);
    // Published after SetAccount on purpose: when this frame's own listener on channel 10 hears
    // the change, the id already equals m_account and nothing is loaded twice.
    TGlobalSelection::GetInstance().setValue(10, account);
}

int TKX2PositionFrm::ActivePage() const {
    return m_pages->currentIndex();
}

// There is no early return for the same account, because the handler for arrived account details
// calls this again to show the account anew. Callers that want to skip a repeat compare with
// m_account themselves.
void TKX2PositionFrm::SetAccount(const QString& account) {
    // The old account has to be released before m_account is overwritten, since that is the only
    // record of what was held.
    m_inUse.Release(10, m_account);
    m_account = account;
    TAccount* record = FindAccount(account);
    m_name = record ? record->DisplayAcctName : QString();
    m_inUse.Hold(10, account);
    int page = m_defaultPage;
    // With the split on, client classes F and O go to the futures page and other classes to the
    // stock page. An unknown account has no record and stays on the default page.
    if (m_split && record) {
        const QString type = record->ClientClass.toUpper();
        page = type == QLatin1String("F") || type == QLatin1String("O") ? 1 : 0;
    }
    const bool entitled = page == 1 ? TKx2PositionMonFrm::IsMonitorEntitled() : TKx2PositionViewExFrm::IsViewEntitled();
    if (!entitled)
        page = m_defaultPage;
    // The page is switched before the caption is renewed, because GetCaption looks at the active
    // page.
    if (page != m_pages->currentIndex())
        m_pages->setCurrentIndex(page);
    if (page == 1)
        FutureView->SetAccount(account);
    else
        StockView->SetAccount(account);
    refreshCaption();
    m_restoring = false;
}

// Builds for example "Position View - A1(Name)", without the brackets when the name is empty. The
// aggregation suffix needs the futures page, an account record and a view that reports an
// aggregated master.
QString TKX2PositionFrm::GetCaption() const {
    QString caption = QStringLiteral("Position View");
    if (m_account.trimmed().isEmpty())
        return caption;
    caption += QStringLiteral(" - ") + m_account;
    if (!m_name.isEmpty())
        caption += u'(' + m_name + u')';
    const TAccount* record = FindAccount(m_account);
    // FutureView is tested because a caption may be asked for before InitView has created the
    // views.
    if (ActivePage() == 1 && record && FutureView && FutureView->IsAggregatedMaster()) {
        if (record->RoleType == 10)
            caption += QStringLiteral(" - Aggregated Cross Out");
        else if (record->RoleType == 9)
            caption += QStringLiteral(" - Aggregated Non-Cross Out");
    }
    return caption;
}

void TKX2PositionFrm::applyColours() {
    TFrameKx2Base::InitializeColor();
    applyBackColor(this, BackColor);
    applyBackColor(m_pages, BackColor);
}

void TKX2PositionFrm::refreshCaption() {
    const QString caption = GetCaption();
    setWindowTitle(caption);
    if (OnCaptionChange)
        OnCaptionChange(this, caption);
}

void TKX2PositionFrm::applyFont(const QFont& font) {
    // The font is set only where it differs. A view that reports its new font comes back to this
    // method, which then finds nothing left to change, so the two views cannot keep triggering
    // each other.
    if (TKx2PositionViewExFrm::IsViewEntitled() && StockView->GetGridFont() != font)
        StockView->SetGridFont(font);
    if (TKx2PositionMonFrm::IsMonitorEntitled() && FutureView->GetGridFont() != font)
        FutureView->ApplyGridFont(&font);
}

void TKX2PositionFrm::RegisterEvents() {
    // The callbacks hold a QPointer, which turns null when the frame is deleted, so an event that
    // arrives later does nothing.
    QPointer<TKX2PositionFrm> self(this);
    auto selected = [self](TObjectRef event, TObjectRef) {
        if (self)
            self->onAccountSelected(event);
    };
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(QStringLiteral("10"), selected, this));
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::OBCOPYACCTTOPV, selected, this));
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, [self](TObjectRef, TObjectRef) {
            if (self)
                self->applyColours();
        }, this));
        // A change in the name's encoding touches the caption alone; the positions are not loaded
        // again.
        m_handles.push_back(hub->ListenChannel(kx2cid::ACCTENCODINGUPDATE, [self](TObjectRef event, TObjectRef) {
            const TAccount* account = self ? event.as<TAccount>() : nullptr;
            if (account && account->AccountID == self->m_account) {
                self->m_name = account->DisplayAcctName;
                self->refreshCaption();
            }
        }, this));
    }
    if (TAccountModel* model = TAccountModel::GetInstance()) {
        // The account's details have arrived: it is shown again with them.
        m_handles.push_back(model->ListenChannel(QStringLiteral(CID_CUSTOMQUERYEND), [self](TObjectRef event, TObjectRef) {
            const TAccount* account = self ? event.as<TAccount>() : nullptr;
            if (account && account->AccountID == self->m_account)
                self->SetAccount(self->m_account);
        }, this));
        m_handles.push_back(model->ListenChannel(QStringLiteral(CID_MULTICURRENCYINFORECEIVED),
            [self](TObjectRef, TObjectRef) {
                if (self)
                    self->StockView->OnMultiCurrencyInfo();
            }, this));
    }
}

QList<TZubButton*> TKX2PositionFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    if (TZubButton* save = TZubBtnFactory::GetInstanse().GetButton(22)) {
        save->OnClick = [this](TZubButton*) { SaveRuntimeTemplate(QStringLiteral("Position ViewEx")); };
        buttons << save;
    }
    return buttons;
}

// A locked frame ignores both kinds of event. A string list names its account directly and is
// followed even when the frame is hidden. An attribute object is followed only when the frame is
// visible and AcctIndependent is off.
void TKX2PositionFrm::onAccountSelected(TObjectRef event) {
    if (m_locked)
        return;
    if (const auto* list = event.as<rt::TStringList>()) {
        const QString id = list->Values(QStringLiteral("AccountID"));
        if (!id.isEmpty() && id != m_account)
            SetAccount(id);
        return;
    }
    if (PreferenceOn(QStringLiteral("AcctIndependent")) || !isVisible())
        return;
    if (const auto* values = event.as<TAttrObject>()) {
        const QString id = values->getValue(10);
        if (!id.isEmpty() && id != m_account)
            SetAccount(id);
    }
}

// Reads the first parameter as comma text, such as "AccountID=A1,NeedAggregate=1". Without an
// account nothing changes, not even the lock.
void TKX2PositionFrm::SetupParam(const QStringList& params) {
    if (params.isEmpty())
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(params.first());
    const QString account = pairs.Values(QStringLiteral("AccountID")).trimmed();
    if (account.isEmpty())
        return;
    // This comes first because it may switch the page, and both the aggregation and the check box
    // below belong to the active one.
    SetAccount(account);
    if (pairs.Values(QStringLiteral("NeedAggregate")) == QLatin1String("1") && ActivePage() == 1)
        FutureView->RefreshAggregatedSubAccounts(this);
    const bool lock = !PreferenceOn(QStringLiteral("AcctIndependent"));
    QCheckBox* box = ActivePage() == 1 ? FutureView->cbAcct : StockView->cbAcct;
    box->setChecked(lock);
    // Set by hand because setChecked does not emit clicked, which a user's own click would.
    m_locked = lock;
}

// Packs each entitled view's layout as one text value in a comma list. The account is saved only
// while locked, so an unlocked frame is restored without one.
QByteArray TKX2PositionFrm::GetLayoutData() {
    rt::TStringList pairs;
    if (TKx2PositionViewExFrm::IsViewEntitled())
        pairs.SetValue(QStringLiteral("StockPosViewData"), GetString(StockView->GetLayoutData()));
    if (TKx2PositionMonFrm::IsMonitorEntitled())
        pairs.SetValue(QStringLiteral("FuturePosViewData"), GetString(FutureView->GetLayoutData()));
    if (m_locked) {
        pairs.SetValue(QStringLiteral("IsLockAcct"), QStringLiteral("1"));
        pairs.SetValue(QStringLiteral("Acct"), m_account);
    }
    LayoutData = GetBytes(pairs.CommaText());
    return LayoutData;
}

void TKX2PositionFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    // The views take their layouts before the account is set. One the user is not entitled to is
    // passed over, as it was when saving.
    if (TKx2PositionViewExFrm::IsViewEntitled())
        StockView->SetLayoutData(GetBytes(pairs.Values(QStringLiteral("StockPosViewData"))));
    if (TKx2PositionMonFrm::IsMonitorEntitled())
        FutureView->SetLayoutData(GetBytes(pairs.Values(QStringLiteral("FuturePosViewData"))));
    QString locked;
    // The key is matched without regard to case, as GetLayoutData writes it with a capital I. If
    // it occurs more than once, the last one counts.
    for (int i = 0; i < pairs.Count(); ++i)
        if (pairs.Names(i).compare(QLatin1String("isLockAcct"), Qt::CaseInsensitive) == 0)
            locked = pairs.ValueFromIndex(i);
    if (locked == QLatin1String("1")) {
        // The flag is up just for the SetAccount call below, which clears it at its end.
        m_restoring = true;
        SetAccount(pairs.Values(QStringLiteral("Acct")));
        (ActivePage() == 1 ? FutureView->cbAcct : StockView->cbAcct)->setChecked(true);
        // As in SetupParam, the flag is set along with the box; from here on the frame stays on
        // the restored account.
        m_locked = true;
    }
}
