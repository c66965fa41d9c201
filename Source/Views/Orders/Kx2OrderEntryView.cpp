/*
 * Builds and runs an order entry ticket, from the edits, check boxes and buttons a user fills in
 * to the order handed to the placing callbacks. Clone makes a working ticket: InitView creates and
 * configures the controls, then event listeners and service callbacks are attached. An entered
 * symbol goes through symbolAccepted, which finds its market item; symbolData then sets the lot
 * size, maximum quantity, price rules and tick table. Buy and Sell set Side, BuildOrder copies it
 * and the fields into an order, and SubmitEntry checks the entry before passing that order on.
 * Symbol and account are exchanged with other views through TGlobalSelection, whose handlers
 * compare with the present text before taking a value.
 */
#include "Kx2OrderEntryView.h"
#include "EntryRefusal.h"

#include "Account.h"
#include "AccountModel.h"
#include "AcctEdit.h"
#include "Alerter.h"
#include "EntrySettings.h"
#include "ErrorStr.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "KX2Dialogs.h"
#include "Kx2OrderEntryControl.h"
#include "Kx2OrderUtils.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MarketViewSupport.h"
#include "PriceEntryEdit.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "SpreadCollection.h"
#include "SpreadTable.h"
#include "SymbolGroupDropDown.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"
#include "OpenCloseSelect.h"
#include "OrderActionControl.h"
#include "StoreBookControl.h"
#include "zubLog.h"
#include "zubOrder.h"
#include "zubsymbolmap.h"

#include "rtColor.h"
#include "rtDialogs.h"
#include "rtStringList.h"
#include "rtUrlOpener.h"
#include "rtSysUtils.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// The one static object of this type registers the ticket's factory under key 5 from its
// constructor, during static initialisation and without a call from elsewhere. The factory returns
// a bare ticket: its controls do not exist until InitView has run.
struct RegisterOrderEntry {
    RegisterOrderEntry() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2OrderEntryFrm); });
    }
} registerOrderEntry;

}  // namespace

// Construction only names the object. Controls come with InitView, so code that can run on a
// ticket that was merely constructed has to test the control pointers first, as the destructor
// does.
TKx2OrderEntryFrm::TKx2OrderEntryFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2OrderEntryFrm"));
}

// Unhooks the ticket before its members go. The child widgets are destroyed later, by the Qt base
// class, so a focus change during that time could otherwise call a lambda holding a ticket that is
// already half gone. The null tests cover a ticket on which InitView never ran.
TKx2OrderEntryFrm::~TKx2OrderEntryFrm() {
    // The fields go after the ticket's own members: leaving one on the way must not reach
    // back into them.
    if (eAccount)
        eAccount->OnExit = nullptr;
    if (eSymbol) {
        eSymbol->OnSymbolExit = nullptr;
        eSymbol->OnExit = nullptr;
    }
    // The market item is not owned by the ticket and can outlive it, so the data callback has to
    // be withdrawn here.
    releaseSymbol();
    m_symbolGroups.reset();
    // A later ticket may be made at this address: it must not inherit the copies. Only a
    // ticket that was active names itself there (the prototype, freed at exit, never does).
    if (m_namedActive) {
        TGlobalSelection& selection = TGlobalSelection::GetInstance();
        // The entry is cleared only while it still names this ticket; another ticket that has
        // become the active one since then keeps its place.
        if (selection.GetPointerValue(10000) == TObjectRef(this))
            selection.SetPointerValue(10000, nullptr);
    }
}

// Ends everything tied to the present symbol: the data callback, the gate's watch and the wait for
// a tick table. symbolAccepted calls it before taking a new item, so late data of the old symbol
// cannot change the new entry. It can be called with no symbol held.
void TKx2OrderEntryFrm::releaseSymbol() {
    if (m_item)
        m_item->DeleteOnData(this, &TKx2OrderEntryFrm::symbolData);
    // The pointer is dropped after the callback is withdrawn, since the withdrawal needs it. From
    // here exchangeOf has to look the symbol up through the manager.
    m_item = nullptr;
    m_symbolGate.Release();
    m_spreadHandle.reset();
}

QString TKx2OrderEntryFrm::GetMenuCaption() const {
    return MarketViewSupport::caption(MarketViewSupport::newCategoryStyle() ? "Standard Order Entry"
                                                                            : "Enter Order");
}

bool TKx2OrderEntryFrm::GetIsVisible() const {
    return MarketViewSupport::entitled(GetRequireEntitlement());
}

// Makes a ticket ready for use. InitView has to come first, because the steps after it touch the
// controls and BindPlaceOrder reads Calculate, which InitView loads. The returned ticket is a
// plain pointer with no parent; the caller takes it over.
TFrameKx2Base* TKx2OrderEntryFrm::Clone() {
    auto* view = new TKx2OrderEntryFrm();
    view->InitView();
    view->RefreshQuantitySize();
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    // Registers a handler for one channel and keeps the returned handle in m_handles with the
    // ticket. The handler is copied into the listener, so it may hold the view pointer but nothing
    // that lives only in this function.
    auto on = [&](const QString& channel, std::function<void(TObjectRef)> handler) {
        view->m_handles.push_back(hub->ListenChannel(
            channel, [handler](TObjectRef event, TObjectRef) { handler(event); }, view));
    };
    on(kx2cid::ORDERENTRYPREF, [view](TObjectRef) { view->LoadEntryPreferences(); });
    on(kx2cid::COLORUPDATE, [view](TObjectRef) { view->ApplyTicketColors(); });
    on(kx2cid::QTYSIZEUPDATE, [view](TObjectRef) { view->RefreshQuantitySize(); });
    on(kx2cid::MESSAGEPOPUPPREF, [view](TObjectRef) {
        const bool confirm = EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd"));
        // The placing callback is bound again only on a real change of the confirmation
        // preference; other message preferences arrive on the same channel and leave it as it is.
        if (confirm != view->ConfirmationPlaceOrd)
            view->BindPlaceOrder(confirm);
    });
    on(kx2cid::COPYORDER, [view](TObjectRef e) {
        // With CopyToLastEntry only the ticket the user was in last takes the order.
        if (EntrySettings::preferenceOn(QStringLiteral("CopyToLastEntry")) &&
            !(TGlobalSelection::GetInstance().GetPointerValue(10000) == TObjectRef(view)))
            return;
        if (const TzubOrder* order = e.as<TzubOrder>())
            view->CopyOrder(*order);
    });
    // Clears a ticket whose order went through the calculate step. SubmitEntry does not count such
    // an order as a success at once, so with EnhanceClear the clearing waits for this event. The
    // text must equal this ticket's IdentifyID, or the result of another ticket would empty this
    // one.
    on(kx2cid::ADDORDAFTERCALCRESULT, [view](TObjectRef e) {
        const TDispatchItem* item = e.as<TDispatchItem>();
        if (item && item->value != 0 && item->text == view->IdentifyID && !view->ChangeMode &&
            view->ClearOrd)
            view->bClearClick();
    });
    // The account's name and BCANs arrive after the ticket may already show the account.
    auto accountData = [view](TObjectRef e) {
        const TAccount* account = e.as<TAccount>();
        // Compared with what the field holds now, not with the account asked for: the user may
        // have typed another one while the data were on the way.
        if (account && account->AccountID == view->eAccount->text().trimmed()) {
            view->lbAccount->setText(OrderEntryShared::AccountDisplayName(account->AccountID));
            view->RefreshBCANControls();
        }
    };
    on(kx2cid::ACCTENCODINGUPDATE, accountData);
    if (TAccountModel* accounts = TAccountModel::GetInstance()) {
        view->m_handles.push_back(accounts->ListenChannel(
            QStringLiteral("CID_CUSTOMQUERYEND"),
            [accountData](TObjectRef e, TObjectRef) { accountData(e); }, view));
        view->m_handles.push_back(accounts->ListenChannel(
            QStringLiteral(CID_ACCOUNT_BCAN_UPDATE),
            [view](TObjectRef e, TObjectRef) {
                const TBCANInfo* info = e.as<TBCANInfo>();
                if (info && info->AccountID == view->eAccount->text().trimmed())
                    view->RefreshBCANControls();
            },
            view));
    }
    // Only in mode 0 does the ticket get a store callback. Elsewhere OnStoreOrder stays unset, and
    // SubmitEntry then treats an attempt to store as no success.
    if (TKx2ApplicationProfile::GetInstance().Mode == 0)
        view->OnStoreOrder = [](TzubOrder* order, int action) {
            TStoreBookControl* store = TStoreBookControl::GetInstance();
            // With no store control the result is false, which tells SubmitEntry that the order
            // was not filed.
            return store && store->OnActionTaken(order, action);
        };
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    // Fetched directly, since the listener below reports later changes only; an account chosen
    // before this ticket existed would otherwise not appear in it.
    view->SetAccount(selection.getValue(10));
    view->m_handles.push_back(selection.ListenChannel(
        QStringLiteral("10"), [view](TObjectRef, TObjectRef) { view->OnGlobalAccountSelected(); },
        view));
    view->m_handles.push_back(selection.ListenChannel(
        QStringLiteral("4006"), [view](TObjectRef, TObjectRef) { view->OnGlobalEntrySymbol(); },
        view));
    // The market's tick table most tickets start with.
    TSpreadCollection::GetInstance().GetSpreadTable(QStringLiteral("SPREAD_SEHK_1"));
    // Gives OnPlaceOrder its first binding; until this call the ticket has no route for sending an
    // order.
    view->BindPlaceOrder(EntrySettings::preferenceOn(QStringLiteral("ConfirmationPlaceOrd")));
    // Only the pressed state does something here. Releasing the button calls this too, with show
    // false, and is ignored.
    view->OnShowAccountStatus = [](QObject*, bool show, const QString& account) {
        if (show)
            TKx2OrderEntryControl::GetInstance().ShowAccountStatusOfAccount(account);
    };
    view->OnShowOrderBook = [](const QString& account) {
        TKx2OrderEntryControl::GetInstance().RequestOrderBook(account);
    };
    view->OnWebStatement = [](QObject*, const QString& url) {
        // The template's first placeholder is the user's; nothing is started but the browser.
        const TUserProfile* profile = TUserProfile::GetInstance();
        // The user ID is percent-encoded so that its characters cannot change the address: a user
        // "A B" goes in as "A%20B". Without a profile the placeholder is replaced by nothing.
        const QString user = profile ? QString::fromLatin1(QUrl::toPercentEncoding(profile->UserID))
                                     : QString();
        QString address = url;
        // Replaces the first "%s" only, two characters long; further ones stay as they are, and an
        // address without one is opened unchanged.
        if (const int at = address.indexOf(QLatin1String("%s")); at >= 0)
            address.replace(at, 2, user);
        rt::OpenUrl(address);
    };
    view->OnQuoteRequest = [](QObject* sender, TzubOrder* order) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->RequestQuote(sender, order);
    };
    view->OnDepthRequest = [](QObject* sender, TzubOrder* order) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return service && service->RequestOrderDepth(sender, order);
    };
    // Here a missing service lets the order pass, whereas the quote and depth callbacks above
    // answer false without one. SubmitEntry uses this check outside change mode.
    view->OnCheckStop = [](QObject* sender, TzubOrder* order) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        return !service || service->CheckStopPrice(sender, order);
    };
    return view;
}

// Creates the widgets and lays them out. Order matters: a control must exist before it is
// connected, put in a layout or given a tab position, so buildOptions runs before gpOptions is
// added to the column. The widgets are children of the ticket or of its boxes, and Qt deletes them
// with it.
void TKx2OrderEntryFrm::buildControls() {
    using namespace Fennick;
    auto label = [this](const QString& caption, const char* name) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto fixed = [this](const char* name) {
        auto* box = new TColorCheckBox(this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    eSymbol = new TSymbolHistoryEdit(this);
    eSymbol->setObjectName(QStringLiteral("eSymbol"));
    // Leaving the field and picking from the list both end in symbolAccepted, so the symbol is
    // padded, converted and looked up in the same way by either route.
    eSymbol->OnSymbolExit = [this](QObject*, const QString&) { symbolAccepted(); };
    // A symbol picked from the drop-down is accepted as one typed and entered.
    QObject::connect(eSymbol, &QComboBox::textActivated, this, [this] { symbolAccepted(); });
    lSymbolName = label(QString(), "lSymbolName");
    ePrice = new TPriceEntryEdit(this);
    ePrice->setObjectName(QStringLiteral("ePrice"));
    ePrice->SetButtonVisible(true);
    eQty = new TQuantityEdit(this);
    eQty->setObjectName(QStringLiteral("eQty"));
    // A lot of 1 stands for "no symbol yet": every quantity is a whole number of lots until
    // symbolData sets the real one.
    eQty->SetLotSize(1);
    eRefID = new TColorEdit(this);
    eRefID->setObjectName(QStringLiteral("eRefID"));
    cFixedSymbol = fixed("cFixedSymbol");
    cFixedPrice = fixed("cFixedPrice");
    cFixedQty = fixed("cFixedQty");
    cFixedRefID = fixed("cFixedRefID");
    cFixedAcct = fixed("cFixedAcct");
    // A ticked box disables its edit, which stops the user, but code can still write to a disabled
    // widget. That is why SetSymbol, SetPrice, SetQuantity and bClearClick test the box
    // themselves.
    QObject::connect(cFixedSymbol, &QCheckBox::toggled, eSymbol, &QWidget::setDisabled);
    QObject::connect(cFixedPrice, &QCheckBox::toggled, ePrice, &QWidget::setDisabled);
    QObject::connect(cFixedQty, &QCheckBox::toggled, eQty, &QWidget::setDisabled);
    QObject::connect(cFixedRefID, &QCheckBox::toggled, eRefID, &QWidget::setDisabled);
    // The account box needs its own handler, because the account edit also depends on
    // AccountLocked; a direct connection would enable a locked account when the box is cleared.
    QObject::connect(cFixedAcct, &QCheckBox::toggled, this, [this] { cFixedAcctClick(); });

    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setHorizontalSpacing(6);
    // One row per field: caption, edit and its fixing box. The label names matter as well, since
    // ApplyTicketColors finds these labels again by name; a renamed label would no longer be
    // coloured.
    const struct {
        const char* caption;
        const char* name;
        QWidget* edit;
        QWidget* box;
    } rows[] = {{"Code", "lSymbol", eSymbol, cFixedSymbol},
                {"Price", "lPrice", ePrice, cFixedPrice},
                {"Qty", "lQty", eQty, cFixedQty},
                {"Ref.", "leRefID", eRefID, cFixedRefID}};
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(label(MarketViewSupport::caption(r.caption), r.name), row, 0);
        grid->addWidget(r.edit, row, 1);
        grid->addWidget(r.box, row, 2);
        if (row == 0)
            grid->addWidget(lSymbolName, row, 3);
        ++row;
    }
    cbPrice = fixed("cbPrice");
    cbPrice->hide();
    // Starts hidden and disabled, and the click handler below tests both again, so
    // OnPriceCheckClick is reached only when the box is really offered to the user.
    cbPrice->setEnabled(false);
    QObject::connect(cbPrice, &QCheckBox::clicked, this, [this] {
        if (cbPrice->isEnabled() && cbPrice->isVisible() && OnPriceCheckClick)
            OnPriceCheckClick(cbPrice);
    });
    // Sits in row 1, the price row, in the column that row 0 uses for the symbol name.
    grid->addWidget(cbPrice, 1, 3, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(3, 120);

    auto* account = new TColorGroupBox(this);
    account->setObjectName(QStringLiteral("gpAccount"));
    account->setTitle(MarketViewSupport::caption("Account"));
    eAccount = new TAccountEdit(account);
    eAccount->setObjectName(QStringLiteral("eAccount"));
    lbAccount = new QLabel(account);
    lbAccount->setObjectName(QStringLiteral("lbAccount"));
    cFixedAcct->setParent(account);
    eAccount->OnExit = [this](QObject*) { eAccountExit(); };
    pnl3Btns = new QWidget(account);
    pnl3Btns->setObjectName(QStringLiteral("pnl3Btns"));
    auto small = [this](const char* caption, const char* name, const char* hint) {
        auto* b = new TeButton(pnl3Btns);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(caption));
        b->setToolTip(MarketViewSupport::caption(hint));
        b->setFixedWidth(24);
        return b;
    };
    sbtnAcctStatus = small("I", "sbtnAcctStatus", "Account Status");
    sbtnAcctStatus->setCheckable(true);
    btnDisplayOrdBok = small("O", "btnDisplayOrdBok", "Order Book");
    btnWebStatement = small("W", "btnWebStatement", "Web Statement");
    QObject::connect(sbtnAcctStatus, &QPushButton::clicked, this, [this] { sbtnAcctStatusClick(); });
    QObject::connect(btnDisplayOrdBok, &QPushButton::clicked, this,
                     [this] { btnDisplayOrdBokClick(); });
    QObject::connect(btnWebStatement, &QPushButton::clicked, this,
                     [this] { btnWebStatementClick(); });
    auto* buttonsRow = new QHBoxLayout(pnl3Btns);
    buttonsRow->setContentsMargins(0, 0, 0, 0);
    buttonsRow->setSpacing(2);
    for (QWidget* b : {sbtnAcctStatus, btnDisplayOrdBok, btnWebStatement})
        buttonsRow->addWidget(b);
    // The address template also decides whether the button is shown: an empty setting hides it,
    // and btnWebStatementClick does nothing on an empty template.
    WebStatement = EntrySettings::clientApp(QStringLiteral("WebStatement")).trimmed();
    btnWebStatement->setVisible(!WebStatement.isEmpty());
    sbtnAcctStatus->setVisible(EntrySettings::clientAppOn(QStringLiteral("OrderTicketAcctStat")));
    btnDisplayOrdBok->setVisible(EntrySettings::clientAppOn(QStringLiteral("OrderTicketOrdBook")));
    auto* accountColumn = new QVBoxLayout(account);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(eAccount, 1);
    accountRow->addWidget(cFixedAcct);
    accountRow->addWidget(lbAccount, 1);
    accountRow->addWidget(pnl3Btns);
    accountColumn->addLayout(accountRow);
    buildSelectorRow(account, accountColumn);

    auto button = [this](const char* caption, const char* name) {
        auto* b = new TeButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(MarketViewSupport::caption(caption));
        return b;
    };
    bBuy = button("Buy", "bBuy");
    bSell = button("Sell", "bSell");
    bClear = button("Clear", "bClear");
    QObject::connect(bBuy, &QPushButton::clicked, this, [this] { bBuyClick(); });
    QObject::connect(bSell, &QPushButton::clicked, this, [this] { bSellClick(); });
    QObject::connect(bClear, &QPushButton::clicked, this, [this] { bClearClick(); });
    bQutoe = button("Quote", "bQutoe");
    bDepth = button("Depth", "bDepth");
    bQutoe->setVisible(MarketViewSupport::entitled(QStringLiteral("QRequest")));
    bDepth->setVisible(MarketViewSupport::entitled(QStringLiteral("MAKDepReq")));
    QObject::connect(bQutoe, &QPushButton::clicked, this, [this] { bQutoeClick(); });
    QObject::connect(bDepth, &QPushButton::clicked, this, [this] { bDepthClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bBuy);
    buttons->addWidget(bSell);
    buttons->addWidget(bQutoe);
    buttons->addWidget(bDepth);
    buttons->addWidget(bClear);

    // Has to run before the column is put together, because gpOptions goes into it two steps
    // further on.
    buildOptions();
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(gpOptions);
    column->addWidget(account);
    column->addLayout(buttons);
    pnlRemainQty = new QWidget(this);
    pnlRemainQty->setObjectName(QStringLiteral("pnlRemainQty"));
    lbRemainQty = new QLabel(MarketViewSupport::caption("Remaining Qty"), pnlRemainQty);
    lbRemainQty->setObjectName(QStringLiteral("lbRemainQty"));
    lbRemainQty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edRemainQty = new QLineEdit(pnlRemainQty);
    edRemainQty->setObjectName(QStringLiteral("edRemainQty"));
    edRemainQty->setReadOnly(true);
    bCancel = button("Cancel Order", "bCancel");
    // The helper makes its buttons children of the ticket, so this one is moved into the panel it
    // belongs to. It is then shown and hidden with that panel, though ShowCancelPanel must also
    // undo its own hide.
    bCancel->setParent(pnlRemainQty);
    auto* remainRow = new QHBoxLayout(pnlRemainQty);
    remainRow->setContentsMargins(0, 0, 0, 0);
    remainRow->addWidget(lbRemainQty);
    remainRow->addWidget(edRemainQty, 1);
    remainRow->addWidget(bCancel);
    column->addWidget(pnlRemainQty);
    pnlRemainQty->hide();
    bCancel->hide();
    column->addStretch(1);
    setTabOrder(eSymbol, ePrice);
    setTabOrder(ePrice, eQty);
    setTabOrder(eQty, eRefID);
    setTabOrder(eRefID, eAccount);
    setTabOrder(eAccount, bBuy);
}

// Sets a ticket up once; a second call finds eSymbol and returns. Controls come first, then
// preferences, the account lock and the entitlements, and the colours last, since
// ApplyTicketColors ends in symbolAccepted, which needs the controls and the loaded settings.
void TKx2OrderEntryFrm::InitView() {
    if (eSymbol)
        return;
    buildControls();
    ShowErrors = true;
    LoadEntryPreferences();
    Calculate = EntrySettings::clientAppOn(QStringLiteral("CALCULATE"));
    // An internet client trades its own account only; a master login may choose.
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    SetAccountLocked(profile.Mode == 1 && !profile.GetIsMasterLogin());
    // A desk supervisor loading accounts on demand works across accounts: none is fixed.
    if (profile.Mode == 0 && profile.SupervisorMode && profile.LoadOnDemand)
        cFixedAcct->hide();
    ApplyOptionEntitlements();
    ApplyIdentityEntitlements();
    InitializeColor();
    // The settings from here to SyncSymbol are read once per ticket. Those in LoadEntryPreferences
    // are read again on each ORDERENTRYPREF event, so a setting that has to follow the user's
    // changes belongs there.
    DisableEntryInacColor = EntrySettings::clientAppOn(QStringLiteral("DisableEntryInacColor"));
    PriceSmartCalOn = EntrySettings::preferenceOn(QStringLiteral("PriceSmartCalOn"));
    AutoRoundDownMaxQty = OrderEntryShared::PreferenceFlag("AutoRoundDownMaxQty", true);
    BondPriceDenominator = OrderEntryShared::PreferenceInt("BondPriceDenominator", -1);
    SyncSymbol = EntrySettings::preferenceOn(QStringLiteral("SyncSymbol"));
    // Attached to eSymbol, which is why the destructor resets it before the child widgets are
    // destroyed.
    m_symbolGroups = std::make_unique<TSymbolGroupDropDown>(eSymbol);
    m_symbolGroups->Hold(QStringLiteral("HSI"));
    // These fields send their events through eventFilter first. Enter and Tab handling, price
    // selection and the quantity shortcut there work only for widgets with the filter installed.
    for (QObject* field :
         std::initializer_list<QObject*>{eSymbol, ePrice, eQty, eRefID, eAccount, eStopPrice})
        field->installEventFilter(this);
    ApplyTicketColors();
}

void TKx2OrderEntryFrm::LoadEntryPreferences() {
    ClearOrd = EntrySettings::preferenceOn(QStringLiteral("ClearOrd"));
    EnhanceClear = EntrySettings::preferenceOn(QStringLiteral("EnhanceClear"));
    QtyThousandPeriod = EntrySettings::preferenceOn(QStringLiteral("QtyThousandPeriod"));
    // A negative length is raised to 0, because ePriceEnter subtracts it from the text length to
    // find where the selection starts.
    PriceSelectLength = std::max(0, OrderEntryShared::PreferenceInt("PriceSelectLength", 0));
    OrderEntryFocus = OrderEntryShared::PreferenceInt("OrderEntryFocus", 0);
    SymbolNameLanguage = EntrySettings::preference(QStringLiteral("SymbolNameLanguage")).trimmed();
}

void TKx2OrderEntryFrm::ePriceEnter() {
    // The end of the price, where a dealer retypes the last digits.
    if (!EntrySettings::preferenceOn(QStringLiteral("OrdEntrySelectAll")))
        return;
    // Selects the last PriceSelectLength characters, or the whole text if it is shorter. With a
    // length of 2, "12.345" gives a selection from position 4 of 2 characters, "45". With 0
    // nothing is selected and the cursor stands at the end.
    const int length = int(ePrice->text().size());
    const int count = std::min(PriceSelectLength, length);
    ePrice->setSelection(length - count, count);
}

// Chooses how orders are placed: directly, or through the calculate step when both Calculate and
// confirmation are on. It must run again whenever confirm changes, because SubmitEntry and
// BuildOrder test the stored flag while the route itself sits in OnPlaceOrder.
void TKx2OrderEntryFrm::BindPlaceOrder(bool confirm) {
    ConfirmationPlaceOrd = confirm;
    const bool calculateFirst = Calculate && confirm;
    // The ID is made once and kept through later bindings, so a result still on its way continues
    // to match the ticket.
    if (calculateFirst && IdentifyID.isEmpty())
        IdentifyID = OrderEntryShared::NextIdentifyID();
    OnPlaceOrder = OrderEntryShared::PlaceOrderBinding(calculateFirst);
}

// ShowErrors silences only the message. Callers still return after it, so an entry refused without
// a message is refused all the same.
void TKx2OrderEntryFrm::showError(int code) {
    if (ShowErrors)
        KX2ShowMessage(TErrorStr::getErrorString(code));
}

void TKx2OrderEntryFrm::showMessage(const QString& text) {
    if (ShowErrors)
        KX2ShowMessage(text);
}

// Side must be set before the submission, since BuildOrder copies it. The side's colour is stored
// first so that a question asked on the way stands in front of it. The focus is set last: a clear
// during the submission also places it, for no side, and this call decides where it ends.
void TKx2OrderEntryFrm::bBuyClick() {
    Side = 0;
    paintBackground(BuyColor);
    if (cStoreOrder->isChecked())
        bStoreClick();
    else
        bSubmitClick();
    paintBackground(OEColor);
    FocusAfterSubmit(0);
}

void TKx2OrderEntryFrm::bSellClick() {
    Side = 1;
    paintBackground(SellColor);
    if (cStoreOrder->isChecked())
        bStoreClick();
    else
        bSubmitClick();
    paintBackground(OEColor);
    FocusAfterSubmit(1);
}

// Sets the ticket's own face colour. clNone means "no colour given" and leaves the present face;
// clearBackground is the way back to the plain one. An unchanged colour returns early and costs no
// repaint.
void TKx2OrderEntryFrm::paintBackground(quint32 colour) {
    if (colour == rt::clNone || colour == m_background)
        return;
    // The ticket fills its own face: a palette change would travel through every child, and
    // each list rebuilds its pop-up's palette on the way, which cost more than the order.
    m_background = colour;
    paintBoxFaces(colour);
    // A question the submission asks runs its own event loop, which paints the side's
    // colour behind it; a submission that asks nothing is not held up by a paint.
    update();
}

void TKx2OrderEntryFrm::clearBackground() {
    if (m_background == rt::clNone)
        return;
    m_background = rt::clNone;
    paintBoxFaces(rt::clBtnFace);
    update();
}

// The boxes are searched for once and then kept as plain pointers. So the first call has to come
// after buildControls, a box added later is not coloured, and a box must not be deleted before the
// ticket.
void TKx2OrderEntryFrm::paintBoxFaces(quint32 colour) {
    // A check box fills its own rectangle: around the box it shows the ticket's face.
    if (m_boxes.empty())
        for (Fennick::TColorCheckBox* box : findChildren<Fennick::TColorCheckBox*>())
            m_boxes.push_back(box);
    for (Fennick::TColorCheckBox* box : m_boxes)
        box->SetColor(rt::TColor(colour));
}

void TKx2OrderEntryFrm::paintEvent(QPaintEvent* event) {
    // Filled before the base paints, so that whatever the base draws stays on top. Only the
    // exposed rectangle is filled, and without a colour the fill is skipped.
    if (m_background != rt::clNone) {
        QPainter painter(this);
        painter.fillRect(event->rect(), rt::toQColor(rt::TColor(m_background)));
    }
    TFrameKx2Base::paintEvent(event);
}

void TKx2OrderEntryFrm::SetOEColor(quint32 colour) {
    if (colour == OEColor)
        return;
    // Worked out before OEColor is overwritten, because it asks whether the old colour is the one
    // on show. Without that test a new scheme would paint over the buy or sell colour during a
    // submission.
    const bool shown = m_activeLook && m_background == OEColor;
    OEColor = colour;
    if (shown)
        paintBackground(colour);
}

void TKx2OrderEntryFrm::SetInactiveColor(quint32 colour) {
    if (colour == InactiveColor)
        return;
    // The counterpart of the test in SetOEColor: the old inactive colour must be the one on show,
    // on a ticket that has its inactive look.
    const bool shown = !m_activeLook && m_background == InactiveColor;
    InactiveColor = colour;
    if (shown)
        paintBackground(colour);
}

// Loads the colours of the current scheme and gives them to the controls. A key the scheme lacks
// yields clNone, which paintBackground and the side fonts treat as "not set".
void TKx2OrderEntryFrm::ApplyTicketColors() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme = OrderEntryShared::SchemeName();
    // Names ("clWindow") or numbers ("$00C0FFFF"), as the scheme files carry both.
    const auto colour = [&](const char* key) {
        return quint32(store.GetColorValueDef(scheme, QString::fromLatin1(key), rt::clNone));
    };
    SetBuyColor(colour("coBuyColorBground"));
    SetSellColor(colour("coSellColorBground"));
    BuyFontColor = colour("coBuyColorFground");
    SellFontColor = colour("coSellColorFground");
    SetOEColor(colour("OEColor"));
    SetInactiveColor(colour("coFormInactive"));
    EntryActiveColor = colour("coEntryActiveBground");
    // The base reads the rest of the scheme: labels, data, entries, frames, boxes, buttons.
    InitializeColor();
    const OrderEntryShared::TControlColours c = OrderEntryShared::ControlColoursOf(*this);
    auto named = [this](const char* name) { return findChild<QWidget*>(QString::fromLatin1(name)); };
    OrderEntryShared::PaintLabels({named("lSymbol"), named("lPrice"), named("lQty"), lbAccount,
                                   lSymbolName, named("leRefID"), lAggregated, lbBCAN,
                                   lbBCANUpdate, lbRemainQty, gpOptions, named("gpAccount")},
                                  c);
    // The option boxes carry their own captions: those take the label colour too.
    for (Fennick::TColorCheckBox* b : optionBoxes())
        b->SetFontColor(LabelFontColor);
    cFixedStopPrice->SetFontColor(LabelFontColor);
    OrderEntryShared::PaintEntries({eSymbol, eQty, ePrice, eStopPrice, cbStopOption, eAccount,
                                    ePrincipalSelect, eOpenCloseSelect, eRefID, cmbTradingSession,
                                    eBCAN},
                                   c, coEntryInactiveBground);
    OrderEntryShared::PaintEntries({eGoodTillCacelSelect, DatePicker, cmbIOWSLevel, edRemainQty},
                                   c, NormalInputBackColor);
    OrderEntryShared::PaintCheckBoxes(
        {cFixedSymbol, cFixedPrice, cFixedQty, cInActive, cAO, cFixedStopPrice, cBestPrice,
         cFixedAcct, cFAK, cFOK, cODDLOT, cStoreOrder, cShortSell, cFixedPrincipalSelect, cOption,
         cAHFT, cbFL, cFixedRefID, cbTradingSession, cAggregated, cFixedBCAN},
        c);
    OrderEntryShared::PaintButtons({bQutoe, bDepth, bClear, bCancel, btnDisplayOrdBok,
                                    sbtnAcctStatus, btnWebStatement},
                                   ButtonFontColor, ButtonBackColor);
    // A scheme without side fonts leaves the buttons' own.
    const auto side = [this](quint32 colour) { return colour == rt::clNone ? ButtonFontColor : colour; };
    OrderEntryShared::PaintSideButtons(bBuy, bSell, scheme, side(BuyFontColor), side(SellFontColor),
                                       c, DatePicker);
    // Applied last, when OEColor and InactiveColor hold the new values. On an active ticket it
    // also accepts the symbol again.
    SetActiveLook(Active);
}

// Writes each colour as key=number, with the unsigned value in decimal, and joins the pairs into
// one comma text. A colour that is not set is written too, as the number of clNone.
QString TKx2OrderEntryFrm::GetColorsText() const {
    rt::TStringList list;
    const std::pair<const char*, quint32> colours[] = {
        {"BidColor", BuyColor},         {"AskColor", SellColor}, {"BidFontColor", BuyFontColor},
        {"AskFontColor", SellFontColor}, {"OEColor", OEColor},   {"InactiveColor", InactiveColor}};
    for (const auto& [key, value] : colours)
        list.Add(QString::fromLatin1(key) + u'=' + QString::number(qint64(value)));
    return list.CommaText();
}

// Switches between the look in use and the look in the back. With DisableEntryInacColor the ticket
// keeps its normal colour, and the first branch then runs on leaving as well, symbol acceptance
// included.
void TKx2OrderEntryFrm::SetActiveLook(bool active) {
    m_activeLook = active;
    if (active || DisableEntryInacColor) {
        paintBackground(OEColor);
        // The symbol's rows and name may have moved on while the ticket was in the back.
        symbolAccepted();
    } else if (InactiveColor != rt::clNone) {
        paintBackground(InactiveColor);
    } else {
        clearBackground();
    }
}

void TKx2OrderEntryFrm::ProcessDeactivateEvent(QObject* sender) {
    TFrameKx2Base::ProcessDeactivateEvent(sender);
    SetActiveLook(false);
    // Leaving the ticket hands its account on to the views that follow the current one.
    const QString account = eAccount->text().trimmed();
    // A fixed account stays private to its ticket, and one that fails validation is not passed on.
    if (!account.isEmpty() && !cFixedAcct->isChecked() && eAccount->ValidateAccountId())
        TGlobalSelection::GetInstance().setValue(10, account);
}

// Checks the entry, builds the order, sends or stores it, and then clears the ticket if the
// preferences say so. The first failing check gives its message and ends the method with the entry
// untouched. The order belongs to this method: callbacks receive a plain pointer, and the object
// is destroyed on return.
void TKx2OrderEntryFrm::SubmitEntry() {
    if (EntryRefusal::StopIfHeld(this))
        return;
    if (!eAccount->ValidateAccountId()) {
        showError(11);
        return;
    }
    if (eSymbol->currentText().trimmed().isEmpty()) {
        showError(9);
        return;
    }
    // A quantity of 0, or a text that is no quantity (digits past the 32-bit range), never
    // leaves the ticket.
    if (const int qty = eQty->Value(); qty <= 0) {
        // A negative value stands for a text that is no quantity and gives error 6; exactly 0
        // gives error 8.
        showError(qty < 0 ? 6 : 8);
        return;
    }
    // isHidden asks whether the control itself was hidden, not whether it is on screen. A selector
    // that applies is therefore still checked when the window around it is not showing.
    if (!eOpenCloseSelect->isHidden() && !eOpenCloseSelect->IsValidSelection()) {
        showError(20);
        return;
    }
    // Typed texts travel inside the command's fields and lists: a separator would cut them.
    if (OrderEntryShared::HoldsFieldSeparator(eAccount->text())) {
        showMessage(QStringLiteral("Account Invalid."));
        return;
    }
    if (OrderEntryShared::HoldsFieldSeparator(eSymbol->currentText())) {
        showError(5);
        return;
    }
    if (OrderEntryShared::HoldsFreeTextSeparator(eRefID->text())) {
        showMessage(QStringLiteral("Ref. Invalid."));
        return;
    }
    if (!eBCAN->isHidden() && OrderEntryShared::HoldsFreeTextSeparator(eBCAN->text())) {
        showMessage(QStringLiteral("BCAN Invalid."));
        return;
    }
    std::unique_ptr<TzubOrder> order = BuildOrder();
    // An auction order trades whole lots only.
    if (SelectedValidity() == QLatin1String("MOC") && eGoodTillCacelSelect->count() > 0 &&
        !eGoodTillCacelSelect->isHidden() && eQty->LotSize() > 0 &&
        qint64(order->qty) % eQty->LotSize() != 0) {
        showError(18);
        return;
    }
    // Remembered before anything is sent, because the clear at the end may empty the price field.
    // The smart price completion starts from these two values.
    LastPrice = ePrice->GetValueWithoutWarn();
    LastPriceText = ePrice->text();
    if (cFixedStopPrice->isChecked()) {
        TOrderActionControl* service = TOrderActionControl::GetInstance();
        // In change mode a missing service refuses the order. Otherwise the ticket's callback
        // decides, and an unset callback lets the order pass.
        const bool stopOk = ChangeMode ? service && service->CheckStopLimitDistance(this, order.get())
                            : OnCheckStop ? OnCheckStop(this, order.get())
                                          : true;
        if (!stopOk)
            return;
    }
    if (OnBeforePlace)
        OnBeforePlace(order.get());
    bool success = false;
    // Stays true when no best price was asked for, so that only a failed best price check keeps
    // the order from being placed.
    bool bestPriceOk = true;
    if (cBestPrice->isChecked()) {
        bestPriceOk = IsBestPriceValid(order.get());
        if (bestPriceOk) {
            order->instruction |= 0x4000000;
        } else {
            // Said, not swallowed: the user would otherwise wait for an order that never left.
            zubLogMsg(QStringLiteral("Best price order not placed: %1 at %2 is not the best price")
                          .arg(order->symbol)
                          .arg(order->price),
                      zubLogInfo);
            showMessage(QStringLiteral("Invalid best price."));
        }
    }
    // Nothing is sent or stored here and success stays false. The steps below still run: with
    // EnhanceClear the entry is kept, while ClearOrd alone clears it.
    if (!bestPriceOk) {
    } else if (OvernightStoreAllowed && StoreMarker == QLatin1String("OverNight") &&
               cStoreOrder->isChecked()) {
        // Filed, not sent; a store the book refused is no success and keeps the entry.
        success = OnStoreOrder && OnStoreOrder(order.get(), 2);
    } else if (OnPlaceOrder) {
        // On the calculate route a true result only means that the calculation was started, so it
        // is not counted as success. The ADDORDAFTERCALCRESULT listener clears the ticket later.
        success = OnPlaceOrder(this, order.get()) && !(Calculate && ConfirmationPlaceOrd);
    }
    eAccount->SaveAccountId();
    // ClearOrd alone clears after every attempt that gets this far; together with EnhanceClear it
    // clears only after success. A change dialog keeps its fields in both cases.
    if (!ChangeMode && ClearOrd && (!EnhanceClear || success))
        bClearClick();
    ePriceEnter();
}

// Takes the exchange from the ticket's own item if that is the same symbol, and otherwise asks the
// manager. An unknown symbol or a missing manager gives an empty text, so callers must expect one.
QString TKx2OrderEntryFrm::exchangeOf(const QString& symbol) const {
    if (m_item && m_item->key == symbol)
        return m_item->getValue(20);
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->findItem(symbol) : nullptr;
    return item ? item->getValue(20) : QString();
}

// Makes an order from the present fields without checking them; the checks are SubmitEntry's. Side
// comes from the last Buy or Sell click, so it has to be set before this call. The caller owns the
// result.
std::unique_ptr<TzubOrder> TKx2OrderEntryFrm::BuildOrder() {
    auto order = std::make_unique<TzubOrder>();
    order->symbol = eSymbol->currentText().trimmed();
    order->exchange = exchangeOf(order->symbol);
    order->account = eAccount->text();
    order->price = ePrice->GetValueWithoutWarn();
    order->qty = eQty->Value();
    order->side = Side;
    // The session's own source code: the alerts (the completion pop-up among them) know
    // the orders of this session by it.
    order->orderSource = TAlerter::SessionOrderSource();
    applyOptions(*order);
    applyIdentity(*order);
    // The ID travels only when the clear has to wait for the calculation's result. The listener in
    // Clone compares it to find the ticket that sent the order.
    if (Calculate && ConfirmationPlaceOrd && EnhanceClear)
        order->extraAttrs << QStringLiteral("IdentifyID=") + IdentifyID;
    const QString ref = eRefID->text().trimmed();
    if (!ref.isEmpty())
        order->userRef = ref;
    return order;
}

// Empties the fields that are not fixed. Options and identity are cleared as well, and a symbol
// that stays is accepted again at the end to restore what depends on it.
void TKx2OrderEntryFrm::bClearClick() {
    if (!cFixedSymbol->isChecked()) {
        eSymbol->setEditText(QString());
        // Setting the text from code does not accept a symbol, so the old item has to be let go
        // here, and the lot size goes back to 1 with it.
        releaseSymbol();
        eQty->SetLotSize(1);
    }
    if (!cFixedPrice->isChecked())
        ePrice->SetValue(0);
    if (!cFixedQty->isChecked())
        eQty->SetValue(0);
    if (!cFixedRefID->isChecked())
        eRefID->clear();
    // The second test protects a locked account, whose edit is disabled while its fixing box is
    // not ticked.
    if (!cFixedAcct->isChecked() && eAccount->isEnabled()) {
        eAccount->clear();
        lbAccount->clear();
        // Run by hand, as the user does not leave the field here: it refreshes the BCAN controls
        // and, where that preference is on, the account filter of other views.
        eAccountExit();
    }
    clearOptions();
    clearIdentity();
    lSymbolName->clear();
    // A kept symbol is accepted again: its name and rows come back.
    if (eSymbol->currentText().trimmed().isEmpty())
        cAHFT->hide();
    else
        symbolAccepted();
    FocusAfterSubmit(-1);
}

// Sees the events of the watched fields before they do. Returning true swallows an event; whatever
// is not handled goes to the base at the end. The blocks are not exclusive, so a key in the price
// can pass the general key handling and still reach the smart price block.
bool TKx2OrderEntryFrm::eventFilter(QObject* watched, QEvent* event) {
    // The reference shows whether it is being typed into.
    if (watched == eRefID && EntryActiveColor != rt::clNone &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        eRefID->SetColor(event->type() == QEvent::FocusIn ? rt::TColor(EntryActiveColor)
                                                          : coEntryInactiveBground);
    if ((watched == ePrice || watched == eStopPrice) && event->type() == QEvent::FocusIn) {
        // After the edit's own entering, which selects the whole price.
        static_cast<QObject*>(watched)->event(event);
        ePriceEnter();
        return true;
    }
    if (watched == lAggregated && event->type() == QEvent::MouseButtonRelease) {
        if (cAggregated->isEnabled())
            cAggregated->setChecked(!cAggregated->isChecked());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A symbol holds digits, Latin letters, "." and "/" only.
        if (watched == eSymbol && !enter && key->key() != Qt::Key_Tab &&
            key->key() != Qt::Key_Backspace && !key->text().isEmpty() &&
            key->text().at(0).isPrint() && !OrderEntryShared::IsSymbolChar(key->text().at(0)))
            return true;
        // With Shift, Ctrl or Alt held, Enter and Tab are left to the field and do not move on
        // from here.
        const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                 Qt::AltModifier));
        // In a change dialog Enter in the quantity is the dialog's: it goes on to the side's
        // send button.
        const bool dialogsKey = ChangeMode && enter && watched == eQty;
        if ((enter || key->key() == Qt::Key_Tab) && plain && !dialogsKey) {
            // Accepts the symbol before the focus moves, so its rules are already asked for when
            // the user reaches the next field.
            if (watched == eSymbol && enter)
                eSymbol->DoExit();
            if (moveFocusOn(watched))
                return true;
        }
    }
    // Two digits typed over a remembered price complete it. The first digit goes into the edit as
    // usual; the second is swallowed, since completeSmartPrice then writes the whole price itself.
    // Leaving the field completes with whatever digits were collected.
    if (watched == ePrice && PriceSmartCalOn) {
        if (event->type() == QEvent::FocusOut) {
            completeSmartPrice();
            LastPriceText = ePrice->text();
            LastPrice = ePrice->GetValueWithoutWarn();
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            // An emptied field means a new price is being typed, so the remembered one is dropped
            // and digits are no longer collected for completion.
            if (ePrice->text().isEmpty())
                LastPriceText.clear();
            if (text.size() != 1 || !text.at(0).isDigit()) {
                // A point, an arrow or another key that is not a digit breaks the run; only two
                // digits typed one after the other count.
                m_smartDigits.clear();
            } else if (!LastPriceText.isEmpty()) {
                m_smartDigits += text;
                if (m_smartDigits.size() == 2) {
                    completeSmartPrice();
                    ePriceEnter();
                    return true;
                }
            }
        }
    }
    if (watched == eQty && QtyThousandPeriod && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The numeric pad's decimal key: thousands at one stroke.
        if (key->key() == Qt::Key_Period && (key->modifiers() & Qt::KeypadModifier)) {
            const qint64 qty = eQty->Value();
            // Asking for the largest int gives back the edit's own limit, if it has one. With a
            // limit of 3,000,000 a quantity of 3000 may still be multiplied, but 3001 may not.
            // Without a limit the bound is 2147483, whose product 2,147,483,000 still fits in an
            // int.
            const qint64 max = eQty->CheckValue(std::numeric_limits<int>::max());
            const bool fits = max > 0 && max < std::numeric_limits<int>::max()
                                  ? max / 1000 >= qty
                                  : qty <= 2147483;
            if (fits)
                eQty->SetValue(int(qty * 1000));
            eQty->end(false);
            // Swallowed even when the product would not fit, so the point does not end up in the
            // quantity.
            return true;
        }
    }
    return TFrameKx2Base::eventFilter(watched, event);
}

// Joins the remembered price text and the collected digits into a new price. If they give none,
// the edit keeps its text. The digits are dropped in both cases, so the next run starts from
// nothing.
void TKx2OrderEntryFrm::completeSmartPrice() {
    double price = 0;
    if (OrderEntryShared::CompleteSmartPrice(LastPriceText, m_smartDigits, price)) {
        ePrice->SetValue(price);
        LastPrice = price;
        LastPriceText = ePrice->text();
    }
    m_smartDigits.clear();
}

// Takes the symbol now in the edit. An empty text, or one with a field separator, resets what
// hangs on a symbol. Otherwise the text is padded and converted, the old item is released and the
// new one is asked for. It can run again for an unchanged symbol, as activation and clearing do.
void TKx2OrderEntryFrm::symbolAccepted() {
    const QString typed = eSymbol->currentText().trimmed();
    if (typed.isEmpty() || OrderEntryShared::HoldsFieldSeparator(typed)) {
        lSymbolName->clear();
        ePrice->Rules().Symbol.clear();
        eStopPrice->Rules().Symbol.clear();
        eQty->SetLotSize(1);
        cAHFT->hide();
        cbTradingSession->hide();
        cmbTradingSession->hide();
        hideIdentityRows();
        releaseSymbol();
    } else {
        QString symbol = OrderEntryShared::PadSymbol(typed);
        // Conversion comes after padding, so the map is asked for the padded form. The edit is
        // rewritten only if the result differs from what was typed.
        if (TConvertSymbolMgr* converter = TConvertSymbolMgr::SymbolMapCtrl())
            symbol = converter->GetSymbol(symbol);
        if (symbol != typed)
            eSymbol->setEditText(symbol);
        releaseSymbol();
        TsubMgr* manager = TsubMgr::last();
        m_item = manager ? manager->symbolOf(symbol) : nullptr;
        ePrice->Rules().Symbol = symbol;
        eStopPrice->Rules().Symbol = symbol;
        // An item that already has data is applied at once, because it might not report again
        // soon; one without data calls symbolData when they arrive.
        if (m_item && m_item->state != 0)
            symbolData(m_item);
        else if (m_item)
            m_item->AddOnData(this, &TKx2OrderEntryFrm::symbolData);
        // The views that follow the entry's symbol (the full quote among them) take it once
        // the market knows it; an unknown one is said at the field.
        m_symbolGate.Watch(
            m_item,
            [symbol] {
                TGlobalSelection& selection = TGlobalSelection::GetInstance();
                selection.setValue(0, symbol);
                // This ticket listens on 4006 itself. OnGlobalEntrySymbol finds the same text in
                // its edit and returns, which keeps the two from calling each other in a circle.
                selection.setValue(4006, symbol);
                TzubOrder entry;
                entry.symbol = symbol;
                TKx2EventMgr::GetInstance()->DispathEntrySymbolChange(&entry);
            },
            [this] { lSymbolName->setText(TEntrySymbolGate::UnknownSymbolText()); });
    }
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterBySymbol")))
        TGlobalSelection::GetInstance().setValue(4002, typed);
}

// Applies the market data of the accepted symbol to the ticket. It is called by the item or
// directly by symbolAccepted, and ignores an item that is no longer the ticket's.
void TKx2OrderEntryFrm::symbolData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || item != m_item)
        return;
    if (MarketViewSupport::entitled(QStringLiteral("OEAHFT"))) {
        const QStringList t1 = rt::splitCommaText(EntrySettings::clientApp(QStringLiteral("T1ExchList")));
        const bool listed = t1.contains(item->getValue(20).trimmed(), Qt::CaseInsensitive);
        cAHFT->setVisible(listed);
        // A hidden box must not stay ticked, or the option of the previous symbol would still be
        // set on this one.
        if (!listed)
            cAHFT->setChecked(false);
    }
    identityForSymbol(item);
    ApplyGTDOptionFilter();
    lSymbolName->setText(OrderEntryShared::SymbolName(item, SymbolNameLanguage));
    int lot = 1;
    // An empty, unreadable, zero or negative lot size becomes 1; "400" stays 400. The quantity
    // edit thus gets a positive lot in every case.
    if (!rt::TryStrToInt(item->getValue(24).trimmed(), lot) || lot <= 0)
        lot = 1;
    // Bond prices are typed in fractions of the symbol's denominator.
    const int denominator = OrderEntryShared::BondDenominator(item, BondPriceDenominator);
    for (TPriceEntryEdit* edit : {ePrice, eStopPrice}) {
        edit->Rules().isBondFormatPrice = denominator != 0;
        // The denominator is replaced only for a bond. For other symbols the flag above is off and
        // the old number stays unused.
        if (denominator != 0)
            edit->Rules().Denominator = denominator;
    }
    eQty->SetLotSize(lot);
    SetMaxQuantity(OrderEntryShared::MaxOrderQuantity(item));
    RefreshQuantitySize();
    takeSpreadTable(item->getValue(73));
    // The data are applied once per acceptance; the item stays the ticket's for its prices.
    item->DeleteOnData(this, &TKx2OrderEntryFrm::symbolData);
}

void TKx2OrderEntryFrm::takeSpreadTable(const QString& tableId) {
    OrderEntryShared::TakeSpreadTable(tableId, ePrice, eStopPrice, this, m_spreadHandle);
}

void TKx2OrderEntryFrm::SetMaxQuantity(int value) {
    // Without AutoRoundDownMaxQty no maximum is handed to the edit from here.
    if (AutoRoundDownMaxQty)
        eQty->SetMaxValue(value);
}

// Sets maximum and lot size again from the symbol in the edit, as when the size limits change. It
// looks the item up by text and not through m_item, so it also works before the symbol's data have
// arrived.
void TKx2OrderEntryFrm::RefreshQuantitySize() {
    const QString symbol = eSymbol->currentText().trimmed();
    if (symbol.isEmpty()) {
        SetMaxQuantity(OrderEntryShared::MaxOrderQuantity(nullptr));
        eQty->SetLotSize(1);
        return;
    }
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager ? manager->SymbolOfStatic(symbol) : nullptr;
    SetMaxQuantity(OrderEntryShared::MaxOrderQuantity(item));
    int lot = 1;
    if (!item || !rt::TryStrToInt(item->getValue(24).trimmed(), lot) || lot <= 0)
        lot = 1;
    eQty->SetLotSize(lot);
}

// Puts the focus where the next entry starts. Side 1 prefers the Sell button; 0 and -1, the latter
// from a clear, prefer Buy. Fixed fields count as absent, and a change dialog is left alone.
void TKx2OrderEntryFrm::FocusAfterSubmit(int side) {
    if (ChangeMode)
        return;
    // The ticket takes the focus first, so it has left the clicked button even if the preferred
    // field turns out to be fixed, hidden or disabled.
    setFocus();
    const auto can = [](QWidget* w) { return w->isVisible() && w->isEnabled(); };
    QWidget* account = cFixedAcct->isChecked() ? nullptr : eAccount;
    QWidget* symbol = cFixedSymbol->isChecked() ? nullptr : eSymbol;
    QWidget* quantity = cFixedQty->isChecked() ? nullptr : eQty;
    const auto sideButton = [&] {
        QWidget* first = side == 1 ? static_cast<QWidget*>(bSell) : bBuy;
        QWidget* second = side == 1 ? static_cast<QWidget*>(bBuy) : bSell;
        for (QWidget* w : {first, second})
            if (can(w) && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus();
                return;
            }
    };
    const auto focus = [&](QWidget* w) {
        if (w && can(w))
            w->setFocus();
    };
    switch (OrderEntryFocus) {
        case 1:
            focus(account);
            return;
        case 2:
            focus(symbol);
            return;
        case 3:
            focus(ePrice);
            return;
        case 4:
            focus(quantity);
            return;
        case 5:
            sideButton();
            return;
        default:
            // Takes the first field that can be typed into, in this order, and falls back to the
            // side's button when none can. The price needs no test of its box here, as the box
            // disables the edit.
            for (QWidget* w : {account, symbol, static_cast<QWidget*>(ePrice), quantity})
                if (w && can(w)) {
                    w->setFocus();
                    return;
                }
            sideButton();
    }
}

void TKx2OrderEntryFrm::sbtnAcctStatusClick() {
    if (!OnShowAccountStatus) {
        sbtnAcctStatus->setChecked(false);
        return;
    }
    const QString account = eAccount->text().trimmed();
    const bool down = sbtnAcctStatus->isChecked();
    // The callback hears of both pressing and releasing, with the state in its second argument. An
    // account that is empty or not visible to the user gives the alert on pressing only.
    if (!account.isEmpty() && OrderEntryShared::AccountVisible(account)) {
        OnShowAccountStatus(this, down, account);
    } else if (down) {
        rt::DialogRequest request;
        request.caption = QStringLiteral("System Alert");
        request.text = MarketViewSupport::caption("Account Invalid");
        request.type = rt::mtError;
        request.buttons = rt::mbOK;
        request.parent = this;
        rt::ShowDialog(request);
    }
}

void TKx2OrderEntryFrm::ShowCancelPanel() {
    bCancel->show();
    pnlRemainQty->show();
}

void TKx2OrderEntryFrm::bQutoeClick() {
    std::unique_ptr<TzubOrder> order = BuildOrder();
    // Buy is 0 and Sell is 1, so -1 states that the quote request has no side, whatever was
    // clicked last.
    order->side = -1;
    if (OnQuoteRequest)
        OnQuoteRequest(this, order.get());
}

void TKx2OrderEntryFrm::bDepthClick() {
    std::unique_ptr<TzubOrder> order = BuildOrder();
    if (OnDepthRequest)
        OnDepthRequest(this, order.get());
}

void TKx2OrderEntryFrm::btnDisplayOrdBokClick() {
    if (OnShowOrderBook)
        OnShowOrderBook(eAccount->text().trimmed());
}

void TKx2OrderEntryFrm::btnWebStatementClick() {
    if (!WebStatement.isEmpty() && OnWebStatement)
        OnWebStatement(this, OrderEntryShared::WebStatementUrl(WebStatement, eAccount->text()));
}

// A fixed field keeps its value whatever is copied into the ticket.
void TKx2OrderEntryFrm::SetSymbol(const QString& symbol) {
    if (cFixedSymbol->isChecked())
        return;
    eSymbol->setSymbol(symbol);
    symbolAccepted();
}

// Sets the price from outside as if it were the last one entered. Besides the fixing box it
// respects an edit disabled for another reason.
void TKx2OrderEntryFrm::SetPrice(double price) {
    if (cFixedPrice->isChecked() || !ePrice->isEnabled())
        return;
    ePrice->SetValue(price);
    LastPrice = price;
    // Read back from the edit, so that it holds the text as the edit formats it. Dropping the
    // collected digits keeps a half-typed completion from being applied to the new price.
    LastPriceText = ePrice->text();
    m_smartDigits.clear();
}

void TKx2OrderEntryFrm::SetQuantity(int quantity) {
    if (cFixedQty->isChecked())
        return;
    eQty->SetValue(int(OrderEntryShared::ClampEditQuantity(quantity)));
}

// An empty account is ignored here, so this cannot clear the field; bClearClick does that. The
// BCAN controls are refreshed only when the account differs from the last one taken.
void TKx2OrderEntryFrm::SetAccount(const QString& account) {
    if (cFixedAcct->isChecked() || account.isEmpty())
        return;
    eAccount->setText(account);
    lbAccount->setText(OrderEntryShared::AccountDisplayName(account));
    if (account != m_lastAccount) {
        m_lastAccount = account;
        RefreshBCANControls();
    }
}

void TKx2OrderEntryFrm::cFixedAcctClick() {
    // The edit is open only if neither reason to close it applies; both callers rely on this one
    // line to weigh them together.
    eAccount->setEnabled(!cFixedAcct->isChecked() && !AccountLocked);
}

void TKx2OrderEntryFrm::SetAccountLocked(bool on) {
    AccountLocked = on;
    cFixedAcct->setEnabled(!on);
    // Run by hand, because changing the enabled state of the box sends no toggled signal and the
    // edit would keep its old state.
    cFixedAcctClick();
}

// Takes the account when the field is left, or after a clear. An account that fails validation
// stays in the field but does not become the current one for other views.
void TKx2OrderEntryFrm::eAccountExit() {
    const QString typed = eAccount->text().trimmed();
    SetAccount(typed);
    lbAccount->setText(OrderEntryShared::AccountDisplayName(typed));
    // The views that follow the current account take the one the user may trade.
    TGlobalSelection& selection = TGlobalSelection::GetInstance();
    if (!typed.isEmpty() && eAccount->ValidateAccountId())
        selection.setValue(10, typed);
    if (EntrySettings::preferenceOn(QStringLiteral("AutoFilterByAcct")))
        selection.setValue(4001, typed);
    // SetAccount has already done this for an ordinary account. It is reached when SetAccount
    // returned early, on an empty field or a fixed account, so that the BCAN controls follow there
    // too.
    if (typed != m_lastAccount) {
        m_lastAccount = typed;
        RefreshBCANControls();
    }
}

void TKx2OrderEntryFrm::OnGlobalAccountSelected() {
    const QString account = TGlobalSelection::GetInstance().getValue(10);
    // The comparison stops a change that this ticket made itself from coming back as a new one.
    if (account != eAccount->text().trimmed() &&
        !EntrySettings::preferenceOn(QStringLiteral("AcctIndependent")))
        SetAccount(account);
}

void TKx2OrderEntryFrm::OnGlobalEntrySymbol() {
    const QString symbol = TGlobalSelection::GetInstance().getValue(4006);
    // A symbol from another view is taken only with SyncSymbol on and the field open to change.
    // The last test ends the exchange started by symbolAccepted, which publishes the same value.
    if (!SyncSymbol || cFixedSymbol->isChecked() || !eSymbol->isEnabled() || symbol.isEmpty() ||
        symbol == eSymbol->currentText().trimmed())
        return;
    eSymbol->setEditText(symbol);
    symbolAccepted();
}

// Fills the ticket from an existing order. The symbol goes first, since accepting it sets the lot
// size, the maximum and the price rules for the values that follow. Empty or zero values for
// symbol, quantity, account and price leave the field as it is.
void TKx2OrderEntryFrm::CopyOrder(const TzubOrder& order) {
    // If the symbol is fixed and the order is for another one, nothing is copied at all; its price
    // and quantity would otherwise stand beside the wrong symbol.
    if (cFixedSymbol->isChecked() && !order.symbol.isEmpty() &&
        order.symbol != eSymbol->currentText().trimmed())
        return;
    if (!order.symbol.isEmpty())
        SetSymbol(order.symbol);
    // The quantity edit holds a 32-bit value; a larger copied quantity would wrap.
    if (order.qty > 0)
        SetQuantity(int(OrderEntryShared::ClampEditQuantity(order.qty)));
    if (!order.account.isEmpty()) {
        TGlobalSelection::GetInstance().setValue(10, order.account);
        if (order.account != eAccount->text())
            SetAccount(order.account);
    }
    copyOptions(order);
    if (order.price != 0)
        SetPrice(order.price);
    copyValidity(order);
    // Unlike the fields above, an empty reference is copied too, so the previous order's reference
    // does not remain.
    if (!cFixedRefID->isChecked())
        eRefID->setText(order.userRef);
    copyIdentity(order);
    OrderEntryShared::TakeKeysAfterCopy(this, eQty);
    // Undocked, the window of the ticket that took the order comes to the front.
    if (!OrderEntryShared::PreferenceFlag("DockMode", true) && window() != this)
        window()->raise();
}
