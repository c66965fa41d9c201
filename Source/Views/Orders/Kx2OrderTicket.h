#pragma once

#include "ChangeNotifier.h"
#include "EntrySymbolGate.h"
#include "FrameKx2Base.h"
#include "OrderEntryShared.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QDateEdit;
class QLabel;
class QVBoxLayout;
class QWidget;
class TAccountEdit;
class TOpenCloseSelect;
class TPrincipalSelect;
class TPrincipalSelectCFFE;
class TPriceEntryEdit;
class TQuantityEdit;
class TSymbolHistoryEdit;
class TsubItem;
class TzubOrder;
class TZUBOrderBaseList;
namespace rt {
class TAction;
}
namespace Fennick {
class TColorButton;
class TColorCheckBox;
class TColorCombobox;
class TColorEdit;
class TeButton;
}  // namespace Fennick

// The dealers' generic order ticket: one compact view for any market, with order type,
// condition, stop, reference, dealer and the investor-identity rows. Submit, Work, Open End
// and Away hand the built order to OnPlaceOrder (the order action service); Store files it
// in the store book.
class TKx2OrderTicketFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OrderTicketFrm(QWidget* owner = nullptr);
    ~TKx2OrderTicketFrm() override;

    QString GetFrameName() const override { return QStringLiteral("OrderTicket"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override;
    QString GetRequireEntitlement() const override { return QStringLiteral("GO"); }
    bool GetIsVisible() const override;
    bool GetIsLoop() const override { return true; }
    bool GetIsGlobalShortCut() const override { return false; }
    QList<rt::TAction*> GetActionList() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void ProcessActivateEvent(QObject* sender) override;
    void ProcessDeactivateEvent(QObject* sender) override;
    void ProcessExecuteShortcut(int actionId) override;
    void InitializeKeyActionVisible() override { ApplyEntitlements(); }
    TFrameKx2Base* Clone() override { return CreateView(); }

    // A new ticket, configured and listening.
    static TKx2OrderTicketFrm* CreateView();
    void InitTicket();
    void BindPlaceOrder(bool confirm);

    // Buttons.
    void sbtnBuyClick();
    void sbtnSellClick();
    void bSubmitClick();
    void bWorkClick();
    void bOpenEndClick();
    void bAwayClick();
    void btnAwayOKClick();
    void btnAwayCancClick();
    void bStoreClick();
    void bClearClick();
    void sbtnShowMaxQtyClick();
    void sbtnAcctStatusClick();
    void btnDisplayOrdBokClick();
    void btnWebStatementClick();

    void SubmitOrder();
    // The order of the current fields; none when the dealer id is missing.
    std::unique_ptr<TzubOrder> BuildOrder();

    // Fields.
    void eSymbolExit();
    void eAccountExit();
    void ApplySymbolInfo(void* item);
    void UpdateLotSizeAndMaxQty();
    void ShowAccountName();
    void SetSymbolUnlessFixed(const QString& symbol);
    void SetAccountUnlessFixed(const QString& account);
    void SetPriceUnlessFixed(double price);
    void SetQtyUnlessFixed(double qty);
    void cbOrdTypeChange();
    void cbConditionChange();
    void cFixedStopPriceClick();
    void DatePickerChange();
    void ApplyGoodTillFilter();
    void FocusFirstField();

    // Investor identity and trading sessions.
    void LoadCCOGInvestorIDs();
    void UpdateInvestorIdentityRows();
    void LoadTradingSessions();
    void UpdateTradingSessionOption();

    // Principal and open/close, set up for the exchange of the symbol (the default principal
    // market while it is unknown); with account-driven principals the account's customer type
    // fixes the China-futures choice.
    void UpdatePrincipalFromAccount();
    void SwitchPrincipalExchange(const QString& exchange);
    void UpdatePrincipalSelector(const QString& exchange);
    void UpdateOpenCloseSelector(const QString& exchange);
    int GetAccountPrincipalCode(const QString& account, const QString& exchange) const;
    int GetPrincipalValue() const;
    void cFixedPrincipalSelectClick();
    QString PrincipalExchange;
    OrderEntryShared::TPrincipalMarkets PrincipalMarkets;
    TPrincipalSelect* ePrincipalSelect = nullptr;
    TPrincipalSelectCFFE* ePrincipalSelectCFFE = nullptr;
    TOpenCloseSelect* eOpenCloseSelect = nullptr;
    Fennick::TColorCheckBox* cFixedPrincipalSelect = nullptr;

    // Order copy and keys.
    void CopyOrder(const TzubOrder& order);
    void ExecuteShortCutAction(rt::TAction* sender);
    void ApplyEntitlements();
    void OnGlobalAccountSelected();

    // Maximum quantities.
    void RefreshMaxQty(bool sell, bool buy);
    void ShowMaxBuyQty();
    void ShowMaxSellQty();
    double CalcMaxBuyQty(const QString& account, const QString& symbol);
    double CalcMaxSellQty(const QString& account, const QString& symbol);
    int GetProductType(const QString& symbol);
    void OnAccountOrTradeUpdate(TObjectRef object);
    // The value as the pane shows it: whole millions above a million.
    static QString FormatMaxQty(double value);

    // Sizing and colours.
    void getFormSizeRect(QRect& rect) const;
    void AdjustFrameRect();
    void SetPanelColors(unsigned colour);
    void SetActiveColors(bool active);
    unsigned GetBuyColor() const { return m_buyColor; }
    unsigned GetSellColor() const { return m_sellColor; }
    // A new side colour repaints a ticket on that side at once.
    void SetBuyColor(unsigned colour);
    void SetSellColor(unsigned colour);
    // The colour of a ticket with no side down.
    void SetNeutralColor(unsigned colour);
    void PaintNeutral();
    void ApplyTicketColors();
    // The colours as the desktop layout keeps them (written, never read back).
    QString GetColorsText() const;

    OrderEntryShared::TPlaceOrderEvent OnPlaceOrder;
    std::function<bool(TzubOrder* order, int kind)> OnStoreOrder;

    QString ActionKind;
    QString IdentifyID;
    bool ClearOrd = false;
    bool EnhanceClear = false;
    bool Calculate = false;
    bool ConfirmationPlaceOrd = false;
    bool ManualMarket = false;
    bool AddWorkOrderELO = false;
    bool NewWorkOrderMode = false;
    bool DealerMode = false;
    bool ReceiveOrdReq = false;
    bool OverNightStore = false;
    bool AccountLocked = false;
    bool EnableCCOG = false;
    bool FirstValueAsDefCCOG = false;
    bool ShowMaxQty = false;
    bool Restoring = false;
    int GTDDateAmountLimit = 30;
    QStringList Dealers;  // "id(name)" entries
    QStringList AShareExchanges;

    // Components, by the names the shortcut and layout keys use.
    QWidget *plAccount = nullptr, *FBuySellPlan = nullptr, *pnl3Btns = nullptr,
            *plOrddetail = nullptr, *pnlOrdBaseInfo = nullptr, *pnlMaxQtyInfo = nullptr,
            *pnlOrdTypeInfo = nullptr, *plMicroAction = nullptr;
    QLabel *lbAccount = nullptr, *lAccountName = nullptr, *lSymbol = nullptr,
           *lSymbolName = nullptr, *lPrice = nullptr, *lQuanty = nullptr,
           *lblMaxBuyQty = nullptr, *lblMaxBuyQtyValue = nullptr, *lblMaxSellQty = nullptr,
           *lblMaxSellQtyValue = nullptr, *lOrdType = nullptr, *lCondition = nullptr,
           *lbShortSell = nullptr, *lbExpireDate = nullptr, *lbDealer = nullptr,
           *lbStopPrice = nullptr, *lRefID = nullptr, *lblCCOGInvestorID = nullptr,
           *lblBCAN = nullptr, *MseqLabel = nullptr, *lblTradingSession = nullptr,
           *lblHKBCAN = nullptr, *lblBCANUpdate = nullptr, *lblAggregated = nullptr;
    TAccountEdit* eAccount = nullptr;
    TSymbolHistoryEdit* eSymbol = nullptr;
    TPriceEntryEdit *ePrice = nullptr, *eStopPrice = nullptr;
    TQuantityEdit* eQuanty = nullptr;
    Fennick::TColorEdit *eRefID = nullptr, *MSEQedit = nullptr, *eBCANUpdate = nullptr;
    Fennick::TColorCombobox *cbOrdType = nullptr, *cbCondition = nullptr,
                            *cmbIOWSLevel = nullptr, *cbDealer = nullptr,
                            *cmbCCOGInvestorID = nullptr, *cmbBCAN = nullptr,
                            *cbAwayexch = nullptr, *cmbTradingSession = nullptr;
    QDateEdit* DatePicker = nullptr;
    Fennick::TColorCheckBox *cFixedAcct = nullptr, *cFixedSymbol = nullptr,
                           *cFixedPrice = nullptr, *cFixedQuanty = nullptr,
                           *cFixedOrdType = nullptr, *cFixedConn = nullptr,
                           *cShortSell = nullptr, *cFixDealer = nullptr,
                           *cFixedStopPrice = nullptr, *cFixedRefID = nullptr,
                           *cbCCOGInvestorID = nullptr, *cbTradingSession = nullptr,
                           *cFixedBCANUpdate = nullptr, *cbAggregated = nullptr;
    Fennick::TColorButton *sbtnBuy = nullptr, *sbtnSell = nullptr, *sbtnAcctStatus = nullptr,
                          *sbtnShowMaxQty = nullptr;
    Fennick::TeButton *btnDisplayOrdBok = nullptr, *btnWebStatement = nullptr, *bWork = nullptr,
                      *bOpenEnd = nullptr, *bAway = nullptr, *bSubmit = nullptr,
                      *bStore = nullptr, *bClear = nullptr, *btnAwayOK = nullptr,
                      *btnAwayCanc = nullptr;
    QList<rt::TAction*> actionListKeyboard;

protected:
    // The symbol's key filter, the Tab/Enter chain and the quantity's keypad thousands.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildPrincipalRow(QWidget* parent, int at);
    void buildActions();
    void InitEntitledControls();
    void SetGoodTillEnabled(bool on);
    void LoadDealers(const QString& list);
    void closeAwayPanel();
    int side() const;
    void paintSide();
    void showError(int code);
    bool refuseText(const QString& text, bool inList, const QString& message);
    void afterSubmit(bool placed);
    void swapInUseAccount(const QString& account);
    void releaseSymbolItem();
    void takeSymbolItem(TsubItem* item);
    void registerListeners();
    void reenablePrice();
    void lockPrice();
    QString orderType() const;
    QString condition() const;
    bool selectText(Fennick::TColorCombobox* box, const QString& text);

    TsubItem* m_item = nullptr;
    // Keeps the symbol from the views that follow it until the market knows it.
    TEntrySymbolGate m_symbolGate;
    TZUBOrderBaseList* m_clearOrderList = nullptr;
    QString m_inUseAccount;
    QString m_lastAccount, m_lastSymbol, m_preferredCCOG, m_currentCCOG, m_currentBCAN,
        m_currentBCANUpdate;
    QStringList m_sessionCodes;
    QStringList m_t1Markets;
    bool m_gCustomer = false;
    bool m_includeStockSI = false;
    bool m_goodTill[3] = {false, false, false};
    unsigned m_buyColor = 0xC0C0FF, m_sellColor = 0xFFC0C0, m_neutralColor = 0xF0F0F0,
             m_inactiveColor = 0xE0E0E0, m_activeNoSideColor = 0xF0F0F0;
    bool m_disableInactiveColor = false;
    std::vector<TNotifyHandle> m_handles;
};
