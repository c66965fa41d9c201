/*
 * Hosts one of two position views inside a frame, picked in Build by the ExternalPortfolio
 * entitlement: ExternalView with its mode panel when it is held, the plain PositionFrm otherwise.
 * Accounts arrive from the global selection, from the view itself, from parameters or from a
 * locked layout, and end in SetAccount, except that a selection made elsewhere in modes 1 and 2
 * only adds a portfolio. The layout is a name=value list kept in m_kept, with a separate grid
 * entry for each mode, so a mode switch can store one grid and load another. Build must run before
 * the rest has a view to work on; until then both view pointers are unset.
 */
#include "Kx2ExternalPortfolioView.h"

#include "Account.h"
#include "AttrObject.h"
#include "ExternalPortfolioList.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ExternalPositionView.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PositionFrm.h"
#include "Kx2Utils.h"
#include "PositionViewTools.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"

#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QCheckBox>
#include <QVBoxLayout>

using namespace positionview;

namespace {

bool& recordedEntitlement() {
    static bool held = false;
    return held;
}

// Read once, on the first call, and then fixed for the life of the process, so a later change of
// the setting does not move the menu item.
bool externalNewCategoryStyle() {
    static const bool on = ClientAppOn(QStringLiteral("NewCategoryStyle"));
    return on;
}

// The constructor runs during static initialisation, so the frame is registered without a call
// from elsewhere. The lambda only constructs the frame; Build has not run on what it returns,
// unlike the result of Clone.
struct RegisterExternalPortfolioFrm {
    RegisterExternalPortfolioFrm() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2ExternalPortfolioFrm); });
    }
} registerExternalPortfolioFrm;

// Indexed by position mode, so the order must stay that of modes 0, 1 and 2. The strings are also
// the keys in saved layouts; renaming one would orphan the grids already stored under it.
const char* const kModeData[] = {"AcctStockPosViewData", "ExternalStockPosViewData", "MixedStockPosViewData"};

// A value by its name compared without regard to case.
QString valueOf(const rt::TStringList& pairs, const QString& name, bool* present = nullptr) {
    for (int i = 0; i < pairs.Count(); ++i)
        if (pairs.Names(i).compare(name, Qt::CaseInsensitive) == 0) {
            // Lets the caller tell an entry that is missing from one that is there but empty; both
            // return an empty string.
            if (present)
                *present = true;
            return pairs.ValueFromIndex(i);
        }
    if (present)
        *present = false;
    return {};
}

// Sets a value, replacing one of the same name whatever its case.
void setValue(rt::TStringList& pairs, const QString& name, const QString& value) {
    // Runs backwards because Delete shifts the later entries down; a forward loop would skip the
    // entry after each deleted one.
    for (int i = pairs.Count() - 1; i >= 0; --i)
        if (pairs.Names(i).compare(name, Qt::CaseInsensitive) == 0)
            pairs.Delete(i);
    pairs.SetValue(name, value);
}

}  // namespace

// Asks for the entitlement afresh on each call and records the answer as a side effect.
bool TKx2ExternalPortfolioFrm::HoldsExternalPortfolio() {
    recordedEntitlement() = Entitled(QStringLiteral("ExternalPortfolio"));
    return recordedEntitlement();
}

TKx2ExternalPortfolioFrm::TKx2ExternalPortfolioFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ExternalPortfolioFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TKx2ExternalPortfolioFrm::~TKx2ExternalPortfolioFrm() {
    m_handles.clear();
}

int TKx2ExternalPortfolioFrm::GetFrameMenuItemIndex() const {
    return externalNewCategoryStyle() ? 2 : 0;
}

QString TKx2ExternalPortfolioFrm::GetRequireEntitlement() const {
    // Called for its side effect alone: the record is refreshed whenever the required entitlement
    // is asked for.
    HoldsExternalPortfolio();
    return QStringLiteral("ExternalPortfolio");
}

bool TKx2ExternalPortfolioFrm::GetIsVisible() const {
    if (TKx2ApplicationProfile::GetInstance().Mode != 1)
        return false;
    return HoldsExternalPortfolio();
}

TFrameKx2Base* TKx2ExternalPortfolioFrm::Clone() {
    auto* frame = new TKx2ExternalPortfolioFrm;
    frame->Build();
    frame->ListenSelection();
    const QString selected = TGlobalSelection::GetInstance().getValue(10);
    if (!selected.isEmpty())
        frame->FollowAccount(selected);
    return frame;
}

void TKx2ExternalPortfolioFrm::Build() {
    // Fixed for this frame from here on: an entitlement gained or lost later does not swap the
    // embedded view.
    m_entitled = HoldsExternalPortfolio();
    if (m_entitled) {
        ExternalView = new TKx2ExternalPositionViewFrm(this);
        layout()->addWidget(ExternalView);
        ExternalView->Host = this;
        ExternalView->InitView();
        ExternalView->FOnAccountEntered = [this](QObject*, TKx2PositionViewExFrm*, const QString& account) {
            AccountChosen(account.trimmed());
        };
        ExternalView->FOnAccountCheckClick = [](QObject*, QCheckBox*) {};
        ExternalView->FModePanel->setVisible(true);
        ExternalView->SetModeChangedHandler([this](int mode) { ApplyLayout(mode, nullptr); });
        // The changing handler stores the grid of the mode being left in m_kept, and the changed
        // handler loads the new mode's grid from there. Without the first, edits to the old mode's
        // columns would be lost on a switch.
        ExternalView->SetModeChangingHandler([this](int) { GetLayoutData(); });
        // With RunTimeLayout on, no mode is forced here; ApplyLayout can then take it from the
        // layout's PosiMode entry if the view still reports a negative mode.
        if (!PreferenceOn(QStringLiteral("RunTimeLayout")))
            ExternalView->SetPositionMode(0);
        return;
    }
    PositionFrm = static_cast<TKX2PositionFrm*>(TKX2PositionFrm().Clone());
    PositionFrm->setParent(this);
    layout()->addWidget(PositionFrm);
    PositionFrm->OnCaptionChange = [this](TFrameKx2Base*, const QString& caption) { PublishCaption(caption); };
}

void TKx2ExternalPortfolioFrm::ListenSelection() {
    QPointer<TKx2ExternalPortfolioFrm> self(this);
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"),
        [self](TObjectRef event, TObjectRef) {
            if (!self)
                return;
            // Only a selection moves the view: the in-use marks of tag 10 come on the same
            // channel and carry no account of their own.
            QString id;
            // The account comes in either of two payloads. Any other type leaves the id empty,
            // which FollowAccount ignores.
            if (const auto* values = event.as<TAttrObject>())
                id = values->getValue(10);
            else if (const auto* list = event.as<rt::TStringList>())
                id = list->Values(QStringLiteral("AccountID"));
            self->FollowAccount(id.trimmed());
        },
        this));
}

// Does nothing for an empty account or the one already shown, so repeated notices cost nothing.
// Modes of 0 and below switch the view to the account.
void TKx2ExternalPortfolioFrm::FollowAccount(const QString& account) {
    if (!m_entitled || !ExternalView || account.isEmpty() || account == ExternalView->Account())
        return;
    if (ExternalView->PositionMode() <= 0) {
        // The title names the account shown, as the ordinary position view's does.
        SetAccount(account);
        return;
    }
    // In the outside modes a selection elsewhere only refreshes that account's holdings.
    if (TExternalPortfolioList* externals = TExternalPortfolioList::GetInstance())
        externals->AddPortfolio(account);
}

void TKx2ExternalPortfolioFrm::SetAccount(const QString& account) {
    // The old account must be released before m_account is overwritten, or the mark held on it
    // could no longer be named.
    m_inUse.Release(10, m_account);
    m_account = account;
    TAccount* record = FindAccount(account);
    // An unknown account is still shown, with an empty name: the caption then ends in "()".
    m_name = record ? record->DisplayAcctName : QString();
    m_inUse.Hold(10, account);
    if (ExternalView)
        ExternalView->SetAccount(account);
    else if (PositionFrm)
        PositionFrm->SetAccount(account);
    PublishCaption(GetCaption());
}

void TKx2ExternalPortfolioFrm::AccountChosen(const QString& account) {
    if (account.isEmpty())
        return;
    // Comes before SetAccount because in modes 1 and 2 it adds the account's portfolio, and it
    // would return early once the view reports that account as its own.
    FollowAccount(account);
    SetAccount(account);
    TGlobalSelection::GetInstance().setValue(10, account);
    PublishCaption(GetCaption());
}

QString TKx2ExternalPortfolioFrm::GetCaption() const {
    if (PositionFrm)
        return PositionFrm->GetCaption();
    const QString caption = QStringLiteral("Position View");
    if (m_account.trimmed().isEmpty())
        return caption;
    // Account A1 named Main gives "Position View   A1(Main)".
    return caption + QStringLiteral("   ") + m_account + u'(' + m_name + u')';
}

void TKx2ExternalPortfolioFrm::PublishCaption(const QString& caption) {
    setWindowTitle(caption);
    if (OnCaptionChange)
        OnCaptionChange(this, caption);
}

void TKx2ExternalPortfolioFrm::SetupParam(const QStringList& params) {
    if (params.isEmpty())
        return;
    if (PositionFrm) {
        PositionFrm->SetupParam(params);
        return;
    }
    rt::TStringList pairs;
    // Only the first parameter is read, as comma text such as "AccountID=A1".
    pairs.SetCommaText(params.first());
    const QString account = pairs.Values(QStringLiteral("AccountID")).trimmed();
    if (!account.isEmpty())
        SetAccount(account);
}

QList<TZubButton*> TKx2ExternalPortfolioFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    TZubBtnFactory& factory = TZubBtnFactory::GetInstanse();
    // The button is fetched once and reused on later calls. Its Status is 1 while the panel is
    // shown, so a click at 1 hides the panel and SetModePanelShown sets it to 0.
    if (HoldsExternalPortfolio() && !FShowHideBtn && (FShowHideBtn = factory.GetButton(1))) {
        // isVisibleTo gives the panel's own state even while the whole frame is off screen, where
        // isVisible would report false.
        FShowHideBtn->Status = ExternalView && !ExternalView->FModePanel->isVisibleTo(ExternalView) ? 0 : 1;
        FShowHideBtn->OnClick = [this](TZubButton* b) { SetModePanelShown(b->Status != 1); };
    }
    if (FShowHideBtn)
        buttons << FShowHideBtn.data();
    if (TZubButton* save = factory.GetButton(22)) {
        save->OnClick = [this](TZubButton*) { SaveRuntimeTemplate(GetFrameName()); };
        buttons << save;
    }
    return buttons;
}

void TKx2ExternalPortfolioFrm::SetModePanelShown(bool shown) {
    if (FShowHideBtn)
        FShowHideBtn->Status = shown ? 1 : 0;
    if (ExternalView)
        ExternalView->FModePanel->setVisible(shown);
}

QByteArray TKx2ExternalPortfolioFrm::GetLayoutData() {
    if (PositionFrm) {
        LayoutData = PositionFrm->GetLayoutData();
        return LayoutData;
    }
    if (!ExternalView)
        return LayoutData;
    rt::TStringList pairs;
    // Starts from the kept list so that the grids of the other modes survive: in mode 1 only
    // ExternalStockPosViewData is replaced.
    pairs.SetCommaText(m_kept);
    const int mode = ExternalView->PositionMode();
    if (mode >= 0 && mode <= 2)
        setValue(pairs, QString::fromLatin1(kModeData[mode]), GetString(ExternalView->GetLayoutData()));
    setValue(pairs, QStringLiteral("PosiMode"), QString::number(mode));
    setValue(pairs, QStringLiteral("PnlExternal"),
             ExternalView->FModePanel->isVisibleTo(ExternalView) ? QStringLiteral("1") : QStringLiteral("0"));
    setValue(pairs, QStringLiteral("IsLockAcct"),
             ExternalView->cbAcct && ExternalView->cbAcct->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    setValue(pairs, QStringLiteral("Acct"), ExternalView->Account());
    setValue(pairs, QStringLiteral("posGridFont"), GetFontString(ExternalView->GetGridFont()));
    m_kept = pairs.CommaText();
    LayoutData = GetBytes(m_kept);
    return LayoutData;
}

void TKx2ExternalPortfolioFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (PositionFrm) {
        PositionFrm->SetLayoutData(data);
        return;
    }
    if (ExternalView)
        ApplyLayout(ExternalView->PositionMode(), &data);
}

// A null data means a mode switch: the grid and font come from m_kept, and the panel, the account
// lock and m_kept itself stay as they are. Non-null data is a whole layout being loaded.
void TKx2ExternalPortfolioFrm::ApplyLayout(int mode, const QByteArray* data) {
    if (!ExternalView)
        return;
    rt::TStringList pairs;
    pairs.SetCommaText(data ? GetString(*data) : m_kept);
    if (mode < 0) {
        bool present = false;
        const QString stored = valueOf(pairs, QStringLiteral("PosiMode"), &present);
        bool ok = false;
        const int wanted = stored.toInt(&ok);
        // With no mode chosen yet, "PosiMode=2" selects mode 2 and so MixedStockPosViewData. A
        // missing, non-numeric or out-of-range value leaves the mode negative, and no grid is
        // loaded below.
        if (present && ok && wanted >= 0 && wanted <= 2) {
            // The switch stores nothing of the layout being given, and applies it itself.
            const QString kept = m_kept;
            m_kept = pairs.CommaText();
            ExternalView->SetPositionMode(wanted);
            m_kept = kept;
            mode = wanted;
        }
    }
    if (mode >= 0 && mode <= 2)
        ExternalView->SetLayoutData(GetBytes(valueOf(pairs, QString::fromLatin1(kModeData[mode]))));
    bool hasFont = false;
    const QString font = valueOf(pairs, QStringLiteral("PosGridFont"), &hasFont);
    if (hasFont && !font.isEmpty())
        ExternalView->SetGridFont(GetFontFromString(font));
    if (!data)
        return;
    bool hasPanel = false;
    const QString panel = valueOf(pairs, QStringLiteral("PnlExternal"), &hasPanel);
    // A layout without the PnlExternal entry shows the panel; any stored value other than "1"
    // hides it.
    SetModePanelShown(!hasPanel || panel == QLatin1String("1"));
    if (valueOf(pairs, QStringLiteral("isLockAcct")) == QLatin1String("1")) {
        ExternalView->cbAcct->setChecked(true);
        SetAccount(valueOf(pairs, QStringLiteral("Acct")));
    }
    // Done last, so the loaded layout, with the grids of all its modes, becomes the source for
    // later mode switches.
    m_kept = pairs.CommaText();
}
