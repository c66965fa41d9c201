/*
 * Shows one account's figures as a two-column grid of captions and values under an account box.
 * Rows come first and texts second: BuildDisplayedRows derives FDisplayed from the layout of the
 * account's kind and blanks the values, FillAccountValues writes texts by the same row index, and
 * RefreshPeriodRows completes the period rows. SetAccount runs that sequence for a newly selected
 * account, while the channel listeners, the bound account model and a one-second market tick rerun
 * parts of it. FAccountId is the shared key: updates for another account are dropped by comparing
 * against it. Settings must be read before rows are built, because captions, row lists and warning
 * limits feed every later step.
 */
#include "Kx2AccountInfoBaseView.h"

#include "rtLanguageModule.h"
#include "AEAccountModel.h"
#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "BrowserFrame/BrowserFrame.h"
#include "ClientPortfolioClass.h"
#include "CustomColumnForm.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2AccountInfoView.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BankAccount.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "PortfolioList.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "colList.h"
#include "dbAccountModel.h"
#include "eButton.h"
#include "zubOrder.h"
#include "zubTrade.h"

#include "rtCodePage.h"
#include "rtDownload.h"
#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QTimer>
#include "zubLog.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

namespace acctinfobase {

TUserConfigMgr& config() {
    return TUserConfigMgr::GetInstance();
}

// Just the first character counts, in either case: "Y", "yes" and "Yellow" are on, while an empty
// text, "1" and " Y" with a leading blank are off.
bool yes(const QString& text) {
    return text.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
}

QString clientApp(const QString& key) {
    return config().GetStrValue(QStringLiteral("CLIENT APP"), key);
}

QString preference(const QString& key) {
    return config().GetStrValue(QStringLiteral("Preference"), key);
}

// The colour the user's scheme sets under key; fallback where it sets none (a colour of 0
// would draw the grid black under black text).
rt::TColor schemeColor(const QString& key, rt::TColor fallback, bool* present = nullptr) {
    // The preference holds the name of the scheme, which is also the configuration section to
    // read. Without a name the section "Color" is used.
    const QString scheme = preference(QStringLiteral("Color"));
    rt::TColor colour = 0;
    const bool ok = config().ReadColorValue(scheme.isEmpty() ? QStringLiteral("Color") : scheme, key, colour);
    // Tells the caller that the key was read, which the returned colour cannot show: a key stored
    // as 0 also yields the fallback.
    if (present)
        *present = ok;
    return ok && colour != 0 ? colour : fallback;
}

// Indexed by the same kind number as FConfigured and FCurrent: default, stock, futures. The names
// are keys inside saved layouts, so renaming one leaves that list of an existing layout unread.
const char* const kLayoutKeys[3] = {"DColList", "SColList", "FColList"};

}  // namespace acctinfobase

using namespace acctinfobase;

// The widgets must exist before createFrame, which sets fonts, colours and rows on them. A given
// model is bound before createFrame too, so that the first account is already looked up in it.
TKx2AccountInfoBaseFrame::TKx2AccountInfoBaseFrame(TAccountModel* owner, QWidget* parent) : TFrameKx2Base(parent) {
    setObjectName(QStringLiteral("Kx2AccountInfoBaseFrame"));
    buildControls();
    if (owner)
        BindAccountModel(owner);
    createFrame();
}

// The listener handles go first, so that no notification starts work on a frame being taken down.
// stopMonitoring then gives back its own 4005 mark, and ReleaseAll covers what is still held, such
// as the mark on the account. The detail window has no parent widget, so nothing else deletes it
// with the frame.
TKx2AccountInfoBaseFrame::~TKx2AccountInfoBaseFrame() {
    m_handles.clear();
    m_modelHandle.reset();
    stopMonitoring();
    m_inUse.ReleaseAll();
    delete m_detailWindow.data();
}

// A bound model wins; otherwise the shared instance is asked for on each call. The result can be
// null, and callers test it.
TAccountModel* TKx2AccountInfoBaseFrame::model() const {
    return m_model ? m_model : TAccountModel::GetInstance();
}

// Looks the account up afresh each time, so the frame keeps the id and no account pointer between
// events. Null without a model or without a selected account.
TAccount* TKx2AccountInfoBaseFrame::shownAccount() const {
    TAccountModel* accounts = model();
    return accounts && !FAccountId.isEmpty() ? accounts->GetAccountInfo(FAccountId) : nullptr;
}

void TKx2AccountInfoBaseFrame::BindAccountModel(TAccountModel* accounts) {
    m_model = accounts;
    // The old subscription ends before a new one starts, so rebinding never leaves the frame
    // listening to two models. Passing null just unbinds, and model() falls back to the shared
    // instance.
    m_modelHandle.reset();
    if (!accounts)
        return;
    QPointer<TKx2AccountInfoBaseFrame> self(this);
    m_modelHandle = accounts->Listen(
        [self](TObjectRef event, TObjectRef) {
            // Updates of every account may arrive here; FillAccountValues drops those that are not
            // for the shown one.
            if (self)
                self->FillAccountValues(event.as<TAccount>());
        },
        this);
}

void TKx2AccountInfoBaseFrame::buildControls() {
    resize(400, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panelLogo = new QFrame(this);
    panelLogo->setObjectName(QStringLiteral("panelLogo"));
    panelLogo->setFixedHeight(77);
    panelLogo->setAutoFillBackground(true);
    ImageLogo = new QLabel(panelLogo);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setGeometry(1, 1, 250, 75);
    // Stays hidden until createFrame has loaded a picture, so without one the account row moves to
    // the top.
    panelLogo->hide();
    layout->addWidget(panelLogo);

    panelAccount = new QFrame(this);
    panelAccount->setObjectName(QStringLiteral("panelAccount"));
    panelAccount->setFixedHeight(29);
    panelAccount->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(panelAccount);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(3);
    Label1 = new QLabel(QStringLiteral("Account"), panelAccount);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    FMyAccountEdit = new TAccountEdit(panelAccount);
    FMyAccountEdit->setObjectName(QStringLiteral("FMyAccountEdit"));
    FMyAccountEdit->OnExit = [this](QObject*) { FMyAccountEditChange(); };
    // Tab and Enter commit the box as leaving it does: the frame has no other field.
    FMyAccountEdit->ExitOnEnter = true;
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new Fennick::TeButton(panelAccount);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        // Buttons start hidden; readSettings decides about btnMoreInfo and btnBankAccount from the
        // configuration.
        b->hide();
        return b;
    };
    btnMoreInfo = button("btnMoreInfo", QStringLiteral("More Info"));
    btnRefresh = button("btnRefresh", QStringLiteral("&Refresh"));
    btnBankAccount = button("btnBankAccount", QStringLiteral("Bank Account"));
    row->addWidget(Label1);
    row->addWidget(FMyAccountEdit, 1);
    // Hidden buttons take no room, so each shown one moves up to the place of the one before.
    row->addWidget(btnMoreInfo);
    row->addWidget(btnRefresh);
    row->addWidget(btnBankAccount);
    layout->addWidget(panelAccount);
    connect(btnMoreInfo, &QPushButton::clicked, this, [this] { btnMoreInfoClick(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
    connect(btnBankAccount, &QPushButton::clicked, this, [this] { btnBankAccountClick(); });

    panelAccountInfo = new QFrame(this);
    panelAccountInfo->setObjectName(QStringLiteral("panelAccountInfo"));
    auto* inner = new QVBoxLayout(panelAccountInfo);
    inner->setContentsMargins(0, 0, 0, 0);
    FMyGridView = new rt::TStringGrid(panelAccountInfo);
    FMyGridView->setObjectName(QStringLiteral("FMyGridView"));
    FMyGridView->setColCount(2);
    FMyGridView->setRowCount(0);
    // Without header rows a grid row number equals the index into FDisplayed, which the filling,
    // hint, colour and mouse code all rely on.
    FMyGridView->setFixedRows(0);
    FMyGridView->setFixedCols(1);
    FMyGridView->setDefaultColWidth(145);
    FMyGridView->setDefaultRowHeight(22);
    // A figure that grows past its column widens it rather than losing digits.
    FMyGridView->OnTextOverflow = [this] { AdjustGrid(); };
    FMyGridView->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint pos, bool) {
        FMyGridViewMouseDown(b, pos);
    };
    inner->addWidget(FMyGridView);
    layout->addWidget(panelAccountInfo, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& caption) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Font1 = item("Font1", QStringLiteral("Font"));
    AcctInfoCustomizeColumn = item("AcctInfoCustomizeColumn", QStringLiteral("Customize Column"));
    DecodeAsSimpyliedChinese1 = item("DecodeAsSimpyliedChinese1", QStringLiteral("Decode As Simplified Chinese"));
    DecodeAsTraditionalChinese1 =
        item("DecodeAsTraditionalChinese1", QStringLiteral("Decode As Traditional Chinese"));
    // The two decode items apply to the account name alone; FMyGridViewMouseDown shows them when a
    // press lands on that cell.
    DecodeAsSimpyliedChinese1->setVisible(false);
    DecodeAsTraditionalChinese1->setVisible(false);
    connect(Font1, &QAction::triggered, this, [this] { Font1Click(); });
    connect(AcctInfoCustomizeColumn, &QAction::triggered, this, [this] { AcctInfoCustomizeColumnClick(); });
    connect(DecodeAsSimpyliedChinese1, &QAction::triggered, this, [this] { DecodeAsSimpyliedChinese1Click(); });
    connect(DecodeAsTraditionalChinese1, &QAction::triggered, this, [this] { DecodeAsTraditionalChinese1Click(); });
}

void TKx2AccountInfoBaseFrame::createFrame() {
    // The user's trade markets exist once a user is logged in.
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (session && !session->GetLoginID().isEmpty())
        if (TUserProfile* profile = TUserProfile::GetInstance())
            for (const QString& market : profile->GetExchageTradeList())
                if (!market.trimmed().isEmpty())
                    FTradeMarkets.append(market.trimmed());
    // Has to come before anything that builds rows: it fills the row lists, caption rules and
    // warning limits used below.
    readSettings();
    ApplyDataFont(DataFont);
    const QString logo = QStringLiteral("./picture/Logo_AccountInfo.bmp");
    QPixmap picture;
    // The path is relative to the working directory. A missing or unreadable picture leaves the
    // logo panel hidden; a loaded one is stretched to the label's 250 by 75 without keeping its
    // proportions.
    if (QFile::exists(logo) && picture.load(logo)) {
        ImageLogo->setPixmap(picture.scaled(250, 75));
        panelLogo->show();
    }
    // Returns before the file has arrived. The hints built further down do without its formulas,
    // and the answer rebuilds them.
    LoadFormulaText(clientApp(QStringLiteral("FormulaURL")));
    registerListeners();
    OnFontUpdate();
    OnColorUpdate();
    BuildRowHints();
    BuildDisplayedRows();
    // Arms the shortcut in SetAccount that ignores a repeated selection of the shown account.
    m_created = true;
    // Starts with the account currently selected on channel 10. An empty selection gives an empty
    // box and rows without values.
    SetAccount(TGlobalSelection::GetInstance().getValue(10));
}

void TKx2AccountInfoBaseFrame::readSettings() {
    const TKx2ApplicationProfile& app = TKx2ApplicationProfile::GetInstance();
    FCaptions.iMode = app.Mode == 1;
    FCaptions.changeUIA = yes(clientApp(QStringLiteral("ChangeUIA")));
    FCaptions.webTLForIMode = yes(preference(QStringLiteral("ShowWebTLForIMode")));
    const QString base = clientApp(QStringLiteral("BaseCurrency")).trimmed();
    FCaptions.baseCurrency = base.isEmpty() ? QStringLiteral("HKD") : base;
    // Anything below 1 is raised to 1, so a stored 0 gives language 1. The LANGUPDATE listener
    // applies the same floor.
    FCaptions.language = qMax(1, config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language")));
    // In iMode the box is locked unless a master is logged in, so other users cannot type a
    // different account.
    FMyAccountEdit->setEnabled(!FCaptions.iMode || app.GetIsMasterLogin());
    const QString defaultText = clientApp(QStringLiteral("Default_AccountInfoColumn"));
    const QString kinds[3] = {defaultText, clientApp(QStringLiteral("Stock_AccountInfoColumn")),
                              clientApp(QStringLiteral("Futures_AccountInfoColumn"))};
    for (int k = 0; k < 3; ++k) {
        FConfigured[k] = AccountInfoConfiguredRows(kinds[k], defaultText, FCaptions.iMode);
        // FConfigured stays the full set a kind may show; FCurrent is the user's selection from it
        // and starts out complete. Customizing and layouts change FCurrent only.
        FCurrent[k] = FConfigured[k];
        // One kind with row 5014 is enough to switch monitoring on, even while the shown account
        // is of another kind or the user has taken the row out.
        for (const TSummaryColumn& c : FConfigured[k])
            FOnlineRow |= c.id == 5014;
    }
    readWarningSettings();
    FMoreInfoUrl = clientApp(QStringLiteral("ACCTINFO_URL"));
    // Both the switch and a non-blank address are needed, so the button is not offered without a
    // page to open.
    btnMoreInfo->setVisible(yes(clientApp(QStringLiteral("ShowMoreOnAcctInfo"))) && !FMoreInfoUrl.trimmed().isEmpty());
    m_multiLang = yes(clientApp(QStringLiteral("SupportMultiLang")));
    FSpecialRows.clear();
    for (const TSummaryColumn& c : ParseSummaryColumns(clientApp(QStringLiteral("AcctInfoSpecialColorColumn"))))
        FSpecialRows.append(c.id);
    btnBankAccount->setVisible(yes(clientApp(QStringLiteral("ShowBankAcct"))) && (app.Mode == 0 || app.Mode == 2));
}

// Kept apart from readSettings because the ACCTPREFERENCE listener rereads these values at run
// time without touching the user's rows.
void TKx2AccountInfoBaseFrame::readWarningSettings() {
    FWarnings.marginCallWarn = yes(preference(QStringLiteral("MarginCallWarn")));
    FWarnings.insufficientCheck = yes(preference(QStringLiteral("InsufficientMarginCheck")));
    FWarnings.mode = config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("InsuffMarginCallWMode"));
    bool ok = false;
    const double factor = preference(QStringLiteral("InsuffMarginCallWValue")).trimmed().toDouble(&ok);
    // Text that is not a number, an empty one included, gives the factor 1.2; "1.5" gives 1.5.
    FWarnings.factor = ok ? factor : 1.2;
}

void TKx2AccountInfoBaseFrame::registerListeners() {
    QPointer<TKx2AccountInfoBaseFrame> self(this);
    // Wraps a handler so that it runs only while the frame exists. The handlers capture nothing
    // and get the frame as a parameter, which keeps an unguarded pointer out of them.
    auto guarded = [self](auto handler) {
        return [self, handler](TObjectRef event, TObjectRef) {
            if (self)
                handler(self.data(), event);
        };
    };
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(kx2cid::LANGUPDATE, guarded([](TKx2AccountInfoBaseFrame* f, TObjectRef) {
            f->FCaptions.language =
                qMax(1, config().GetIntValue(QStringLiteral("Preference"), QStringLiteral("Language")));
            // The hints come first because BuildDisplayedRows copies them into the cells. It also
            // blanks the values, so both fills must follow.
            f->BuildRowHints();
            f->BuildDisplayedRows();
            f->FillAccountValues(f->shownAccount());
            f->RefreshPeriodRows();
        }), this));
        m_handles.push_back(hub->ListenChannel(kx2cid::COLORUPDATE, guarded([](TKx2AccountInfoBaseFrame* f, TObjectRef) {
            f->OnColorUpdate();
        }), this));
        m_handles.push_back(hub->ListenChannel(kx2cid::FONTUPDATE, guarded([](TKx2AccountInfoBaseFrame* f, TObjectRef) {
            f->OnFontUpdate();
        }), this));
        m_handles.push_back(hub->ListenChannel(kx2cid::ACCTPREFERENCE, guarded([](TKx2AccountInfoBaseFrame* f, TObjectRef) {
            // The new limits must be in FWarnings before the refill, since the fill is passed them
            // and may return another warning colour.
            f->readWarningSettings();
            f->btnRefreshClick();
        }), this));
        m_handles.push_back(hub->ListenChannel(kx2cid::ACCTENCODINGUPDATE, guarded([](TKx2AccountInfoBaseFrame* f, TObjectRef e) {
            TAccount* account = e.as<TAccount>();
            // Another account's encoding does not concern this frame. For the shown one just the
            // name cell, row id 21, is rewritten, and the figures stay as they are.
            if (!account || account->AccountID != f->FAccountId)
                return;
            for (int r = 0; r < f->FDisplayed.size(); ++r)
                if (f->FDisplayed[r].id == 21)
                    f->FMyGridView->setCells(1, r, account->DisplayAcctName);
        }), this));
        m_handles.push_back(hub->ListenChannel(kx2cid::ACCTMODELREFRESH, guarded([](TKx2AccountInfoBaseFrame* f, TObjectRef) {
            TAccountModel* accounts = f->model();
            // The account is looked up by the text in the box, which can be a half-typed id.
            // FillAccountValues still compares it with FAccountId, so such an entry changes
            // nothing on screen.
            if (TAccount* account = accounts ? accounts->GetAccountInfo(f->FMyAccountEdit->text().trimmed()) : nullptr)
                f->FillAccountValues(account);
        }), this));
    }
    if (TPortfolioList* portfolios = TPortfolioList::GetInstance())
        m_handles.push_back(portfolios->RegisterPortfolioCallback(guarded([](TKx2AccountInfoBaseFrame* f, TObjectRef e) {
            // An event without a portfolio is taken to concern any account and refreshes the
            // period rows; one for a different account is skipped.
            const TPortfolioClass* portfolio = e.as<TPortfolioClass>();
            if (!portfolio || portfolio->AccountID == f->FAccountId)
                f->RefreshPeriodRows();
        }), this));
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QStringLiteral("10"), guarded([](TKx2AccountInfoBaseFrame* f, TObjectRef e) {
            // The channel also reports in-use marks; only a new selection carries values.
            const TAttrObject* values = e.as<TAttrObject>();
            if (!values)
                return;
            const QString account = values->getValue(10);
            const bool same = account.compare(f->FMyAccountEdit->text(), Qt::CaseInsensitive) == 0;
            // With AcctIndependent set the frame keeps its own account. With "A100" in the box a
            // selection of "B200" is ignored, while "A100" or "a100" still passes.
            if (!same && yes(preference(QStringLiteral("AcctIndependent"))))
                return;
            // Re-selecting the account in the box reshows it.
            if (same && account == f->FAccountId) {
                f->BuildDisplayedRows();
                f->FillAccountValues(f->shownAccount());
                f->RefreshPeriodRows();
                return;
            }
            // Also reached when the id matches the box but is not exactly FAccountId, for instance
            // in another case; the new spelling then becomes the shown id.
            f->SetAccount(account);
        }),
        this));
    FollowMarketEverySecond(this, [this] { FollowMarket(); });
}

// Called on each market tick. It refills only if row 1 or row 31 is on show, so other layouts cost
// just this scan, and it returns after the first match so that having both rows does not fill
// twice.
void TKx2AccountInfoBaseFrame::FollowMarket() {
    if (FAccountId.isEmpty())
        return;
    for (const TSummaryColumn& row : std::as_const(FDisplayed))
        if (row.id == 1 || row.id == 31) {
            if (TAccount* account = shownAccount())
                FillAccountValues(account);
            return;
        }
}

// Central switch to another account. Once the frame is created, a repeat of the shown id does
// nothing, but an empty id always goes through and so clears the view.
void TKx2AccountInfoBaseFrame::SetAccount(const QString& accountId) {
    if (m_created && accountId == FAccountId && !FAccountId.isEmpty())
        return;
    // With a bound model, the grid, fixed column and account panel go back to the scheme's colours
    // before the new account is filled, because a fill without a colour leaves the background
    // alone. A colour of 0 counts as unset and is skipped.
    if (m_model) {
        if (coAcctInfoGrid)
            FMyGridView->setColor(coAcctInfoGrid);
        if (coFixedColor)
            FMyGridView->setFixedColor(coFixedColor);
        if (coAcctInfoPanel)
            applyBackColor(panelAccount, coAcctInfoPanel);
    }
    // The old mark is released while FAccountId still names it, and the new one is taken after the
    // change; the other way round the mark would be given back for the wrong account.
    m_inUse.Release(10, FAccountId);
    FAccountId = accountId;
    m_inUse.Hold(10, FAccountId);
    FMyAccountEdit->setText(accountId);
    TAccount* account = shownAccount();
    monitorUserOf(account);
    // The rows depend on the account's kind and building them blanks the values, so the two fills
    // come last.
    BuildDisplayedRows();
    // Passes the grid's own font back in, so a font the user picked survives the change of
    // account.
    ApplyDataFont(FMyGridView->font());
    FillAccountValues(account);
    RefreshPeriodRows();
}

// With the Online Status row configured, the session monitor of the shown account's user
// keeps the account's online flag; one subscription per user, moved when the user changes.
void TKx2AccountInfoBaseFrame::monitorUserOf(TAccount* account) {
    // Accounts of the same user share the subscription, so moving between them costs nothing.
    // Without an account this returns as well, and the previous user stays monitored until another
    // user's account is shown or the frame is destroyed.
    if (!account || !FOnlineRow || account->UserID == FMonitoredUser)
        return;
    stopMonitoring();
    FMonitoredUser = account->UserID;
    if (auto* db = dynamic_cast<TDBAccountModel*>(model()))
        db->SubscribeSessionMonitor(FMonitoredUser);
    else if (auto* ae = dynamic_cast<TAEAccountModel*>(model()))
        ae->SubscribeSessionMonitor(FMonitoredUser);
    m_inUse.Hold(4005, FMonitoredUser);
}

// Mirrors monitorUserOf. The user id is cleared last, since both the mark and the subscription are
// given back by it; once it is empty, further calls do nothing.
void TKx2AccountInfoBaseFrame::stopMonitoring() {
    if (FMonitoredUser.isEmpty())
        return;
    m_inUse.Release(4005, FMonitoredUser);
    if (auto* db = dynamic_cast<TDBAccountModel*>(model()))
        db->UnsubscribeSessionMonitor(FMonitoredUser);
    else if (auto* ae = dynamic_cast<TAEAccountModel*>(model()))
        ae->UnsubscribeSessionMonitor(FMonitoredUser);
    FMonitoredUser.clear();
}

// Chooses the kind and its rows, then lays out captions, hints and alignment. Every value cell
// ends up empty, so callers follow with FillAccountValues and RefreshPeriodRows.
void TKx2AccountInfoBaseFrame::BuildDisplayedRows() {
    TAccount* account = shownAccount();
    FKind = AccountInfoKindOf(account, FCurrent);
    FDisplayed = AccountInfoDisplayedRows(FCurrent[FKind], account, FTradeMarkets, FCaptions);
    // A row number may now stand for another figure. Starting from reset cells is why hint,
    // alignment and special colours are all set again below.
    FMyGridView->resetAllCells();
    FMyGridView->setRowCount(FDisplayed.size());
    for (int r = 0; r < FDisplayed.size(); ++r) {
        const TSummaryColumn& row = FDisplayed[r];
        FMyGridView->setCells(0, r, row.label);
        FMyGridView->setCells(1, r, QString());
        FMyGridView->setCellHint(0, r, FHints.value(row.id));
        // Align 1 puts the value on the left; any other number puts it on the right.
        FMyGridView->setCellAlignment(1, r, row.align == 1 ? rt::alLeft : rt::alRight);
    }
    // A name in the first row is set to the left whatever its configured alignment; in a later row
    // it keeps the configured one.
    if (!FDisplayed.isEmpty() && FDisplayed.first().id == 21)
        FMyGridView->setCellAlignment(1, 0, rt::alLeft);
    applySpecialColours();
    AdjustGrid();
}

// The gate for all value updates: a null account, an empty selection or a different id is dropped
// here, so listeners can pass on what they receive. The ids are compared exactly, case included.
void TKx2AccountInfoBaseFrame::FillAccountValues(TAccount* account) {
    if (!account || FAccountId.isEmpty() || account->AccountID != FAccountId)
        return;
    // The client class arrives with the account's query answer: the kind may change with it.
    if (AccountInfoKindOf(account, FCurrent) != FKind) {
        // The rebuild has to come before the fill, whose texts are matched to FDisplayed by index.
        // It blanks the period rows too, hence the refresh.
        BuildDisplayedRows();
        RefreshPeriodRows();
    }
    const TAccountInfoFill fill =
        FillAccountInfoValues(FDisplayed, *account, yes(clientApp(QStringLiteral("NetEquityMargin"))), FWarnings);
    // A null text means "leave this cell", an empty one clears it. With texts "100", null and ""
    // over cells "100", "Day Trade" and "5", only the third cell is written. Unchanged texts are
    // skipped to spare the grid needless updates.
    for (int r = 0; r < fill.texts.size() && r < FMyGridView->RowCount(); ++r)
        if (!fill.texts[r].isNull() && FMyGridView->Cells(1, r) != fill.texts[r])
            FMyGridView->setCells(1, r, fill.texts[r]);
    // A fill without a colour makes no statement about the warning, so the present background
    // stays.
    if (fill.colour)
        applyWarningColour(*fill.colour);
}

// Period rows carry a text here in place of a figure. It must be written again after each rebuild,
// and without a selected account the cells stay blank.
void TKx2AccountInfoBaseFrame::RefreshPeriodRows() {
    if (FAccountId.isEmpty())
        return;
    for (int r = 0; r < FDisplayed.size(); ++r)
        if (IsAcctInfoPeriodRow(FDisplayed[r].id))
            FMyGridView->setCells(1, r, rt::moduleText(QStringLiteral("Day Trade")));
}

// Keeps the hints by row id, so BuildDisplayedRows can put them back when rows move. The cells
// already on show are updated directly, which lets a late formula file take effect without a
// rebuild that would blank the values.
void TKx2AccountInfoBaseFrame::BuildRowHints() {
    bool nav = false;
    for (const TSummaryColumn& c : FDisplayed)
        nav |= c.id == 1;
    FHints = AccountInfoRowHints(FCaptions, FFormulas, yes(clientApp(QStringLiteral("IsAcctInfoShowTLFormula"))), nav);
    for (int r = 0; r < FDisplayed.size() && r < FMyGridView->RowCount(); ++r)
        FMyGridView->setCellHint(0, r, FHints.value(FDisplayed[r].id));
}

void TKx2AccountInfoBaseFrame::LoadFormulaText(const QString& url) {
    const QString address = url.trimmed();
    if (address.isEmpty())
        return;
    // Asked without a nested wait: the frame is built at once and the hints follow the file.
    QPointer<TKx2AccountInfoBaseFrame> self(this);
    rt::httpGetAsync(address, 5000, this, [self, address](const rt::DownloadResult& result) {
        if (!self)
            return;
        if (!result.ok) {
            zubLogMsg(QStringLiteral("Account Info: the formula file %1 was not read: %2").arg(address, result.error),
                      zubLogWarning);
            return;
        }
        // The body is decoded as code page 54936, GB18030, before it is parsed. The language is
        // the one in force when the answer arrives, not when it was asked for.
        self->FFormulas = ParseSummaryFormulas(rt::decodeCodePage(result.body, 54936), self->FCaptions.language);
        self->BuildRowHints();
    });
}

// Starts from the scheme's colours and lets a warning replace both, so a call with neither warning
// also takes an earlier warning colour away.
void TKx2AccountInfoBaseFrame::applyWarningColour(TAcctInfoColour colour) {
    rt::TColor panel = coAcctInfoPanel, grid = coAcctInfoGrid;
    if (colour == TAcctInfoColour::MarginCall)
        panel = grid = coAcctInfoMCBgColor;
    else if (colour == TAcctInfoColour::Insufficient)
        panel = grid = kInsufficientMarginColor;
    applyBackColor(panelLogo, panel);
    applyBackColor(panelAccount, panel);
    FMyGridView->setColor(grid);
}

// Marks the configured rows cell by cell, over the column and grid settings. It has to run again
// after rows are rebuilt or fonts change, so BuildDisplayedRows and ApplyDataFont both call it.
// Before any rows exist the loop does nothing.
void TKx2AccountInfoBaseFrame::applySpecialColours() {
    for (int r = 0; r < FDisplayed.size() && r < FMyGridView->RowCount(); ++r) {
        if (!FSpecialRows.contains(FDisplayed[r].id))
            continue;
        FMyGridView->setCellFont(0, r, TitleFont);
        FMyGridView->setCellFontColor(0, r, FSpecialCaptionColor);
        FMyGridView->setCellFont(1, r, FMyGridView->font());
        FMyGridView->setCellFontColor(1, r, FSpecialValueColor);
    }
}

void TKx2AccountInfoBaseFrame::OnColorUpdate() {
    // Must run before the reads below, which use base colours such as GridBackColor and BackColor
    // as their fallbacks.
    InitializeColor();
    coAcctInfoGrid = schemeColor(QStringLiteral("coAcctInfoGrid"), GridBackColor);
    coAcctInfoPanel = schemeColor(QStringLiteral("coAcctInfoPanel"), BackColor);
    coFixedColor = schemeColor(QStringLiteral("coFixedColor"), TitleBackColor);
    coAcctInfoMCBgColor = schemeColor(QStringLiteral("coAcctInfoMCBgColor"), rt::TColor(0x0000FF));
    FSpecialValueColor = DataColor;
    FSpecialCaptionColor = TitleFontColor;
    bool special = false;
    const rt::TColor specialColour = schemeColor(QStringLiteral("coAcctInfoDataGridSpecialColor"), 0, &special);
    // The presence of the key decides, not its colour. A key stored as 0 therefore still replaces
    // both special colours with 0.
    if (special)
        FSpecialValueColor = FSpecialCaptionColor = specialColour;
    applyBackColor(this, BackColor);
    for (Fennick::TeButton* b : {btnMoreInfo, btnRefresh, btnBankAccount}) {
        applyBackColor(b, ButtonBackColor);
        applyFontColor(b, ButtonFontColor);
    }
    applyFontColor(Label1, LabelFontColor);
    // A scheme that leaves the box's colours unset keeps the box's own, not black on black.
    if (coEntryInactiveBground != DataColor) {
        applyBackColor(FMyAccountEdit, coEntryInactiveBground);
        applyFontColor(FMyAccountEdit, DataColor);
    }
    if (coBorderColor)
        FMyAccountEdit->SetBorderColor(coBorderColor);
    FMyGridView->setFixedColor(TitleBackColor);
    FMyGridView->setColFontColor(0, TitleFontColor);
    FMyGridView->setFontColor(DataColor);
    applyGridLines(FMyGridView, preference(QStringLiteral("Color")));
    // Paints the panels and the grid in the new scheme while keeping a warning that is in force;
    // applying the plain colours would hide it.
    applyWarningColour(FWarnings.Current());
    // The font does not change here. The call reruns applySpecialColours, so marked cells take the
    // new colours.
    ApplyDataFont(FMyGridView->font());
}

// Puts the grid back to DataFont. A font from the font dialog or a layout therefore lasts until
// the next font update or show event.
void TKx2AccountInfoBaseFrame::OnFontUpdate() {
    InitializeFont();
    Label1->setFont(LabelFont);
    for (Fennick::TeButton* b : {btnMoreInfo, btnRefresh, btnBankAccount})
        b->setFont(ButtonFont);
    FMyAccountEdit->setFont(DataFont);
    ApplyDataFont(DataFont);
}

// Works from broad to narrow: the whole grid, then the caption column, then the marked cells. In
// another order the wider setting could cover the narrower one.
void TKx2AccountInfoBaseFrame::ApplyDataFont(const QFont& font) {
    FMyGridView->setFont(font);
    FMyGridView->setColFont(0, TitleFont);
    applySpecialColours();
    // Qt reports a point size of -1 for a font sized in pixels, so the pixel size is used then.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    // A size of 12 gives 21.6, rounded up to 22. The row still gets at least the font's own height
    // plus 4, so tall fonts are not cut.
    const int height = int(std::ceil(std::fabs(size) * 1.8));
    if (height > 0)
        FMyGridView->setDefaultRowHeight(qMax(height, QFontMetrics(font).height() + 4));
    AdjustGrid();
}

// Captions get at least half the width and values the rest, but wider content wins. A panel 400
// wide leaves 396: captions needing 120 get 198, and so do the values; captions needing 250 leave
// 146, or more if the values need it, and the columns then exceed the panel.
void TKx2AccountInfoBaseFrame::AdjustGrid() {
    const int width = qMax(50, panelAccountInfo->width() - 4);
    const int captions = qMax(FMyGridView->ContentWidth(0), width / 2);
    FMyGridView->setColWidths(0, captions);
    FMyGridView->setColWidths(1, qMax(FMyGridView->ContentWidth(1), width - captions));
}

void TKx2AccountInfoBaseFrame::resizeEvent(QResizeEvent* event) {
    TFrameKx2Base::resizeEvent(event);
    AdjustGrid();
}

void TKx2AccountInfoBaseFrame::ProcessShowEvent(QObject* sender) {
    TFrameKx2Base::ProcessShowEvent(sender);
    OnFontUpdate();
}

void TKx2AccountInfoBaseFrame::FMyAccountEditChange() {
    const QString typed = FMyAccountEdit->text().trimmed();
    // Leaving the box empty or unchanged does nothing, so merely tabbing through it does not
    // publish the account again.
    if (typed.isEmpty() || typed == FAccountId)
        return;
    // Only an account the user may see is shown and published to the other views.
    if (!FMyAccountEdit->ValidateAccountId()) {
        // A refused entry is replaced by the id still on show, so the box and the rows keep
        // agreeing.
        FMyAccountEdit->setText(FAccountId);
        return;
    }
    // The frame switches before it publishes. When its own selection comes back on channel 10, box
    // and FAccountId already match, so the listener just reshows the rows, even with
    // AcctIndependent set.
    SetAccount(typed);
    TGlobalSelection::GetInstance().setValue(10, typed);
}

// Rewrites the values without rebuilding the rows, so the user's selection and order stay.
void TKx2AccountInfoBaseFrame::btnRefreshClick() {
    FillAccountValues(shownAccount());
    RefreshPeriodRows();
}

void TKx2AccountInfoBaseFrame::btnMoreInfoClick() {
    if (FAccountId.isEmpty())
        return;
    // An empty result means the configured address was refused; it is logged and no window opens.
    const QString url = AccountDetailUrl(FMoreInfoUrl, FAccountId);
    if (url.isEmpty()) {
        zubLogMsg(QStringLiteral("Account Info: the detail address is neither https nor of this machine: %1")
                      .arg(FMoreInfoUrl),
                  zubLogWarning);
        return;
    }
    // The window is built on first use and then reused. The browser is its child and lives and
    // dies with it, so testing the window covers both.
    if (!m_detailWindow) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setWindowTitle(QStringLiteral("Account Detail Info"));
        window->resize(500, 270);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_browser = new TBrowserFrame(window);
        layout->addWidget(m_browser);
        m_detailWindow = window;
    }
    m_detailUrl = url;
    m_browser->LoadURL(url);
    // Topmost without taking the focus from the desk.
    m_detailWindow->setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt hides a widget when its window flags change, so show() has to come after this line.
    m_detailWindow->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_detailWindow->show();
    m_browser->update();
}

void TKx2AccountInfoBaseFrame::btnBankAccountClick() {
    if (FAccountId.isEmpty()) {
        KX2ShowMessage(QStringLiteral("Please select an account first"));
        return;
    }
    if (!FMyAccountEdit->ValidateAccountId())
        return;
    TBankAccountForm form(this);
    form.setWindowTitle(QStringLiteral("Bank Account - ") + FAccountId);
    form.SetAccount(FAccountId);
    KX2ShowModal(form);
}

void TKx2AccountInfoBaseFrame::Font1Click() {
    QFont font = FMyGridView->font();
    // The dialog edits a copy. The accepted font goes to this grid, while DataFont stays as it is.
    if (KX2FontDialog(font, this))
        ApplyDataFont(font);
}

void TKx2AccountInfoBaseFrame::AcctInfoCustomizeColumnClick() {
    QStringList available, chosen;
    for (const TSummaryColumn& c : FCurrent[FKind])
        chosen << AccountInfoShownCaption(c.id, FCaptions);
    // Offers what is configured for this kind but not on show, compared by id. With 21, 1 and 31
    // configured and only 1 current, 21 and 31 are available.
    for (const TSummaryColumn& c : FConfigured[FKind]) {
        bool shown = false;
        for (const TSummaryColumn& s : FCurrent[FKind])
            shown |= s.id == c.id;
        if (!shown)
            available << AccountInfoShownCaption(c.id, FCaptions);
    }
    TCustomColForm form(QStringLiteral("Account Info"));
    // The form deals in captions, which ApplyCustomColumns turns back into ids with the same
    // FCaptions. A caption that does not map back to its row would be lost from the choice.
    form.onCustomColumnEvent = [this](TCustomColumnFormInfo& info) { ApplyCustomColumns(info.ChosenColumns); };
    form.Execute(rt::joinCommaText(available), rt::joinCommaText(chosen));
}

void TKx2AccountInfoBaseFrame::ApplyCustomColumns(const QString& chosenCaptions) {
    // A reference into FCurrent, so BuildDisplayedRows below already sees the new rows. The other
    // two kinds keep theirs.
    QList<TSummaryColumn>& current = FCurrent[FKind];
    current.clear();
    for (const QString& caption : rt::splitCommaText(chosenCaptions)) {
        // The outer loop follows the chosen captions and so keeps the user's order; the inner one
        // copies the configured entry, with its label and alignment. An unknown caption gives 0
        // and is skipped.
        const int id = AccountInfoRowOfCaption(caption, FCaptions);
        for (const TSummaryColumn& c : FConfigured[FKind])
            if (id && c.id == id) {
                current.append(c);
                break;
            }
    }
    // An empty choice, or one with no known caption, restores all configured rows rather than
    // leaving the grid bare.
    if (current.isEmpty())
        current = FConfigured[FKind];
    BuildDisplayedRows();
    FillAccountValues(shownAccount());
    RefreshPeriodRows();
}

void TKx2AccountInfoBaseFrame::FMyGridViewMouseDown(Qt::MouseButton button, QPoint pos) {
    const QPoint cell = FMyGridView->MouseToCell(pos);
    // The row is checked against the bounds before it indexes FDisplayed, since a press can land
    // outside the rows. Only the value cell of row id 21 counts, and only with SupportMultiLang
    // on.
    const bool onName = m_multiLang && cell.x() == 1 && cell.y() >= 0 && cell.y() < FDisplayed.size() &&
                        FDisplayed[cell.y()].id == 21;
    // Set on every press and before the popup opens, so the menu fits the cell just clicked.
    DecodeAsSimpyliedChinese1->setVisible(onName);
    DecodeAsTraditionalChinese1->setVisible(onName);
    if (button == Qt::RightButton)
        PopupMenu1->popup(FMyGridView->mapToGlobal(pos));
}

void TKx2AccountInfoBaseFrame::DecodeAsSimpyliedChinese1Click() {
    if (TAccountModel* accounts = model(); accounts && !FAccountId.isEmpty())
        accounts->EncodingUpdate(FAccountId, afDisplayAcctName, 936);
}

void TKx2AccountInfoBaseFrame::DecodeAsTraditionalChinese1Click() {
    if (TAccountModel* accounts = model(); accounts && !FAccountId.isEmpty())
        accounts->EncodingUpdate(FAccountId, afDisplayAcctName, 950);
}

// Writes name=value pairs as one comma text: the font, the colours and the rows of all three
// kinds, so the kinds not on show are kept too. The colours and each row list are texts nested
// inside their pair.
QByteArray TKx2AccountInfoBaseFrame::GetLayoutData() {
    auto written = [](const QList<TSummaryColumn>& rows) {
        TcolList list;
        for (const TSummaryColumn& c : rows)
            list.AddColumn(c.id, c.label, c.align, 0, -1, csNormal);
        return list.WriteObjectsToString();
    };
    QStringList pairs;
    pairs << QStringLiteral("Font=") + GetFontString(FMyGridView->font(), DataColor);
    const QStringList colours = {QStringLiteral("DataColor=%1").arg(int(DataColor)),
                                 QStringLiteral("AcctInfoGrid=%1").arg(int(coAcctInfoGrid)),
                                 QStringLiteral("AcctInfoPanel=%1").arg(int(coAcctInfoPanel)),
                                 QStringLiteral("FixedColor=%1").arg(int(coFixedColor)),
                                 QStringLiteral("AcctInfoMCBgColor=%1").arg(int(coAcctInfoMCBgColor))};
    pairs << QStringLiteral("Colors=") + rt::joinCommaText(colours);
    for (int k = 0; k < 3; ++k)
        pairs << QString::fromLatin1(kLayoutKeys[k]) + u'=' + written(FCurrent[k]);
    LayoutData = GetBytes(rt::joinCommaText(pairs));
    return LayoutData;
}

void TKx2AccountInfoBaseFrame::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const QString font = pairs.Values(QStringLiteral("Font"));
    if (!font.isEmpty())
        ApplyDataFont(GetFontFromString(font));
    for (int k = 0; k < 3; ++k) {
        const QString saved = pairs.Values(QString::fromLatin1(kLayoutKeys[k]));
        // A kind without a saved list keeps its present rows, so a layout lacking one of the keys
        // still loads.
        if (saved.isEmpty())
            continue;
        TcolList list;
        list.ReadObjectsFromString(saved);
        FCurrent[k].clear();
        for (int i = 0; i < list.getCount(); ++i) {
            const PColinfo info = list.getColInfo(i);
            // Only the id is taken from the saved row; label and alignment come from the present
            // configuration. Saved rows 21, 1 and 31 with just 1 and 21 configured give 21, then
            // 1: the saved order holds and the unknown row drops out.
            for (const TSummaryColumn& c : FConfigured[k])
                if (info && c.id == info->attr) {
                    FCurrent[k].append(c);
                    break;
                }
        }
    }
    // All three lists are in place before the rebuild, so whichever kind the account has gets its
    // restored rows.
    BuildDisplayedRows();
    FillAccountValues(shownAccount());
    RefreshPeriodRows();
}
