#pragma once

#include "ChangeNotifier.h"
#include "EntrySymbolGate.h"
#include "FrameKx2Base.h"
#include "OrderEntryShared.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TAccountEdit;
class TOpenCloseSelect;
class TPrincipalSelect;
class TPriceEntryEdit;
class TQuantityEdit;
class TSymbolGroupDropDown;
class TSymbolHistoryEdit;
class TsubItem;
class TsubList;
class TsubMgr;
class TzubOrder;
namespace Fennick {
class TColorCheckBox;
class TColorEdit;
class TeButton;
}  // namespace Fennick

// The stock order ticket: account, symbol, price, quantity and reference; Buy and Sell build
// the order and hand it to OnPlaceOrder, which an opened ticket binds to the order action
// service. Hosts (the change dialog) run InitView themselves and bind what they need.
class TKx2OrderEntryFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OrderEntryFrm(QWidget* owner = nullptr);
    ~TKx2OrderEntryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Order Entry"); }
    int GetFrameCategory() const override { return 5; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 400, 400}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("OrderEntry"); }
    bool GetIsVisible() const override;
    bool GetIsLoop() const override { return true; }
    bool GetIsGlobalShortCut() const override { return false; }
    TFrameKx2Base* Clone() override;
    QList<rt::TAction*> GetActionList() override;
    void ProcessExecuteShortcut(int actionId) override;
    void ProcessActivateEvent(QObject* sender) override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    // The keyboard actions 1-12 by the sending action's tag.
    void ExecuteShortCutAction(rt::TAction* action);

    // The set-up every ticket needs, opened or hosted.
    void InitView();
    void BindPlaceOrder(bool confirm);
    // The entry preferences a ticket follows while it is open.
    void LoadEntryPreferences();
    // Entering a price selects its last PriceSelectLength characters (with OrdEntrySelectAll).
    void ePriceEnter();
    int PriceSelectLength = 0;
    // Where the focus goes after a submission: 0 the first open field, 1 account, 2 symbol,
    // 3 price, 4 quantity, 5 the side's button.
    int OrderEntryFocus = 0;
    QString SymbolNameLanguage;

    void bBuyClick();
    void bSellClick();
    void bSubmitClick() { SubmitEntry(); }
    void bClearClick();
    void SubmitEntry();
    // A new order filled from the entry; the caller owns it.
    std::unique_ptr<TzubOrder> BuildOrder();

    // Lot size and maximum quantity from the symbol's static image (blank symbol: lot 1 and
    // the stock maximum).
    void RefreshQuantitySize();
    // The quantity edit's maximum, with AutoRoundDownMaxQty.
    void SetMaxQuantity(int value);
    bool AutoRoundDownMaxQty = true;
    int BondPriceDenominator = -1;
    void SetSymbol(const QString& symbol);
    void SetPrice(double price);
    void SetQuantity(int quantity);
    void SetAccount(const QString& account);
    // Leaving the account: its name, BCAN rows, and the current account of the other views.
    void eAccountExit();
    // The account edit is enabled exactly while the fixed box is clear (and the account is
    // not locked).
    void cFixedAcctClick();
    // A locked account: the edit and the fixed box are disabled and Clear leaves the account.
    void SetAccountLocked(bool on);
    // Another view chose an account (unless AcctIndependent) or, with SyncSymbol, a symbol.
    void OnGlobalAccountSelected();
    void OnGlobalEntrySymbol();
    bool SyncSymbol = false;
    // Takes an order handed round the program (a click in a price view or an order book).
    void CopyOrder(const TzubOrder& order);

    // The order options: who sees which, how one ticked option changes the others, and
    // what the built order carries.
    void ApplyOptionEntitlements();
    void BuildValidityList(bool on);
    bool RemoveValidityItem(const QString& key);
    QString SelectedValidity() const;
    void eGoodTillCacelSelectOnChange();
    void ApplyGTDOptionFilter();
    // The user's expiry date is held between today and GTDDateAmountLimit days on, as he
    // changes it and when he leaves it.
    void DatePickerChange();
    void DatePickerExit();
    // A date the program puts in (a validity's own, a copied or changed order's): no
    // user's change, so not held to the limit.
    void SetExpiryDate(const QDate& date);
    bool IsBestPriceValid(const TzubOrder* order) const;
    int GetAutoTriggerFlag(const TzubOrder& order);
    void cAOClick();
    void cALOClick();
    void cBestPriceClick();
    void cFAKClick();
    void cFOKClick();
    void cOddLotClick();
    void cShortSellClick();
    void cFixedStopPriceClick();
    void cOptionClick();

    // The account buttons: "I" (a toggle) the account's status, "O" its orders, "W" its
    // web statement.
    void sbtnAcctStatusClick();
    void btnDisplayOrdBokClick();
    void btnWebStatementClick();
    std::function<void(QObject* sender, bool show, const QString& account)> OnShowAccountStatus;
    std::function<void(const QString& account)> OnShowOrderBook;
    std::function<void(QObject* sender, const QString& url)> OnWebStatement;
    QString WebStatement;

    // The colours of the scheme the user chose: the ticket shows BuyColor or SellColor while
    // it submits, OEColor while active and InactiveColor otherwise. A colour the scheme does
    // not name leaves the standard background.
    void ApplyTicketColors();
    void SetActiveLook(bool active);
    // A new active or inactive background; a ticket showing the old one shows the new one.
    void SetOEColor(quint32 colour);
    void SetInactiveColor(quint32 colour);
    quint32 GetBuyColor() const { return BuyColor; }
    void SetBuyColor(quint32 colour) { BuyColor = colour; }
    quint32 GetSellColor() const { return SellColor; }
    void SetSellColor(quint32 colour) { SellColor = colour; }
    // The colour the ticket's face shows now (clNone: the standard background), and a host's
    // way to set it.
    quint32 ShownBackground() const { return m_background; }
    void PaintFace(quint32 colour) { paintBackground(colour); }
    void ProcessDeactivateEvent(QObject* sender) override;
    quint32 BuyColor = 0x1FFFFFFF, SellColor = 0x1FFFFFFF, OEColor = 0x1FFFFFFF,
            InactiveColor = 0x1FFFFFFF, BuyFontColor = 0x1FFFFFFF, SellFontColor = 0x1FFFFFFF,
            EntryActiveColor = 0x1FFFFFFF;
    // The colours as the desktop layout keeps them (written, never read back).
    QString GetColorsText() const;
    bool DisableEntryInacColor = false;

    // Quote asks for a quote of the entry (no side), Depth for the order depth; neither
    // checks the entry.
    void bQutoeClick();
    void bDepthClick();
    OrderEntryShared::TPlaceOrderEvent OnQuoteRequest, OnDepthRequest;

    OrderEntryShared::TPlaceOrderEvent OnPlaceOrder;
    // The stop check before a stop order is placed; the service's own check when unbound.
    OrderEntryShared::TPlaceOrderEvent OnCheckStop;
    std::function<void(TzubOrder* order)> OnBeforePlace;
    // The change dialog's "follow the parent's price" box beside the price: hidden and
    // disabled in a ticket of its own; a click while it is enabled and shown reaches the host.
    Fennick::TColorCheckBox* cbPrice = nullptr;
    // The change dialog's row under the buttons: the order's remaining quantity and the
    // button that cancels the order. Hidden until a host shows it.
    void ShowCancelPanel();
    QWidget* pnlRemainQty = nullptr;
    QLabel* lbRemainQty = nullptr;
    QLineEdit* edRemainQty = nullptr;
    Fennick::TeButton* bCancel = nullptr;
    std::function<void(QObject* sender)> OnPriceCheckClick;

    int Side = 0;
    bool ChangeMode = false;
    bool ShowErrors = false;
    bool AccountLocked = false;
    bool ClearOrd = false;
    bool EnhanceClear = false;
    bool Calculate = false;
    bool ConfirmationPlaceOrd = false;
    double LastPrice = 0;
    QString LastPriceText;
    QString IdentifyID;

    TAccountEdit* eAccount = nullptr;
    QLabel* lbAccount = nullptr;
    TSymbolHistoryEdit* eSymbol = nullptr;
    QLabel* lSymbolName = nullptr;
    TPriceEntryEdit* ePrice = nullptr;
    TQuantityEdit* eQty = nullptr;
    Fennick::TColorEdit* eRefID = nullptr;
    Fennick::TColorCheckBox *cFixedSymbol = nullptr, *cFixedPrice = nullptr,
                           *cFixedQty = nullptr, *cFixedRefID = nullptr, *cFixedAcct = nullptr;
    Fennick::TeButton *bBuy = nullptr, *bSell = nullptr, *bClear = nullptr, *bQutoe = nullptr,
                      *bDepth = nullptr;
    QWidget* pnl3Btns = nullptr;
    Fennick::TeButton *sbtnAcctStatus = nullptr, *btnDisplayOrdBok = nullptr,
                      *btnWebStatement = nullptr;
    QWidget* gpOptions = nullptr;
    Fennick::TColorCheckBox *cInActive = nullptr, *cAO = nullptr, *cALO = nullptr,
                           *cBestPrice = nullptr, *cFAK = nullptr, *cFOK = nullptr,
                           *cODDLOT = nullptr, *cStoreOrder = nullptr, *cShortSell = nullptr,
                           *cAHFT = nullptr, *cbFL = nullptr, *cFixedStopPrice = nullptr,
                           *cOption = nullptr;
    QWidget* StopGroup = nullptr;
    TPriceEntryEdit* eStopPrice = nullptr;
    QComboBox* cbStopOption = nullptr;
    QComboBox* eGoodTillCacelSelect = nullptr;
    QDateEdit* DatePicker = nullptr;
    QComboBox* cmbIOWSLevel = nullptr;
    // One key per validity item: DayOrder, GTWeek, GTDate, GTCancel, MOC, IOWS.
    QStringList ValidityKeys;
    bool StoreChecked = false;
    bool DisableStopLimitValidate = false;
    bool GTDOrderFilterOption = false;

    // The rows the symbol and the account open: principal and open/close by entitlement,
    // the trading session of US symbols, Aggregated and the BCAN rows of SEHK symbols.
    void ApplyIdentityEntitlements();
    void LoadTradingSessions();
    void UpdateTradingSessionAvailability();
    void cbTradingSessionClick();
    void RefreshBCANControls();
    void cFixedBCANClick();
    void LoadOrderTradingSession(const TzubOrder& order);
    void LoadOrderAggregated(const TzubOrder& order);
    QString SelectedTradingSession() const;
    TPrincipalSelect* ePrincipalSelect = nullptr;
    Fennick::TColorCheckBox* cFixedPrincipalSelect = nullptr;
    TOpenCloseSelect* eOpenCloseSelect = nullptr;
    Fennick::TColorCheckBox *cbTradingSession = nullptr, *cAggregated = nullptr,
                           *cFixedBCAN = nullptr;
    QComboBox* cmbTradingSession = nullptr;
    QLabel *lAggregated = nullptr, *lbBCAN = nullptr, *lbBCANUpdate = nullptr;
    Fennick::TColorEdit* eBCAN = nullptr;
    // One key per session item: PreMarket, PostMarket, FullSession.
    QStringList SessionKeys;
    // The BCAN of the last copied order.
    QString OrderBCAN;

    // Store: in DB-Mode with "ORDStore" a ticked Store box files the order in the store book
    // instead of sending it.
    void bStoreClick();
    std::function<bool(TzubOrder* order, int action)> OnStoreOrder;
    QString StoreMarker;
    bool OvernightStoreAllowed = false;
    // The change dialog's edited order may go without a price.
    bool AllowEmptyPrice = false;

private:
    void buildIdentityRows(QWidget* group, QVBoxLayout* column);
    void buildSelectorRow(QWidget* parent, QVBoxLayout* column);
    void applyIdentity(TzubOrder& order);
    void clearIdentity();
    void copyIdentity(const TzubOrder& order);
    void identityForSymbol(TsubItem* item);
    void hideIdentityRows();
    void lockIdentityRows(bool locked);
    // The Tab and Enter chain of the entry fields; false when the key stays where it is.
    bool moveFocusOn(QObject* watched);
    QString m_lastAccount;
    bool m_aggr = false, m_dispHKIDR = false, m_hkidr = false, m_rriHKIDR = false;
    void buildControls();
    void buildOptions();
    void applyOptions(TzubOrder& order);
    void clearOptions();
    void copyOptions(const TzubOrder& order);
    void copyValidity(const TzubOrder& order);
    bool showing() const;
    // Ticking an option releases those it cannot go with, AO as its own click would; false
    // when the box is not ticked.
    bool releaseOthers(QCheckBox* ticked, std::initializer_list<QCheckBox*> others);
    // Every option box but the lock and the stop box.
    std::vector<Fennick::TColorCheckBox*> optionBoxes() const;
    void showError(int code);
    void showMessage(const QString& text);
    void symbolAccepted();
    void FocusAfterSubmit(int side);
    QString exchangeOf(const QString& symbol) const;
    void symbolData(void* item);
    void releaseSymbol();

    // The symbol's drop-down lists the group named by the symbol's underlying; "HSI" is
    // held from set-up so that it is at hand the first time.
    std::unique_ptr<TSymbolGroupDropDown> m_symbolGroups;

    // The accepted symbol's live item, waited on once for its name, lot size and tick table.
    TsubItem* m_item = nullptr;
    // Keeps the accepted symbol from the views that follow the entry until it is known.
    TEntrySymbolGate m_symbolGate;
    void takeSpreadTable(const QString& tableId);
    TNotifyHandle m_spreadHandle;

    void copyQuote(int tag, bool onlyIntoEmpty);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void completeSmartPrice();
    // The digits typed into the price since the last completion.
    QString m_smartDigits;
    bool PriceSmartCalOn = false;
    bool QtyThousandPeriod = false;
    void paintBackground(quint32 colour);
    void clearBackground();
    void paintBoxFaces(quint32 colour);
    std::vector<Fennick::TColorCheckBox*> m_boxes;
    void paintEvent(QPaintEvent* event) override;
    quint32 m_background = 0x1FFFFFFF;
    bool m_activeLook = false;

    std::vector<TNotifyHandle> m_handles;
    QList<rt::TAction*> m_keyActions;
    bool m_namedActive = false;
};
