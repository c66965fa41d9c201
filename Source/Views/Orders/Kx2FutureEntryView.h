#pragma once

#include "ChangeNotifier.h"
#include "EntrySymbolGate.h"
#include "FrameKx2Base.h"
#include "OrderEntryShared.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QRadioButton;
class QTimeEdit;
class TAccountEdit;
class TBtnGroupBox;
class TKX2ComboBox;
class TKx2EntryPriceDepthFrm;
class TOpenCloseSelect;
class TPriceEntryEdit;
class TPriceEntryEditM;
class TPrincipalSelect;
class TPrincipalSelectCFFE;
class TQuantityEdit;
class TQuantityEditM;
class TSymbolHistoryEdit;
class TsubItem;
class TzubOrder;
namespace rt {
class TAction;
}
namespace Fennick {
class TColorCheckBox;
class TColorEdit;
class TeButton;
}  // namespace Fennick

// The futures order ticket: one order of a type (limit, market, stops, trailing, IOWS,
// auctions, on-open/close), a time in force and a condition (normal, time to send, bull and
// bear). Opened from the registry it places through the order action service; the change
// dialog and the close-position dialog host one and bind its events themselves.
class TKx2FutureEntryFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2FutureEntryFrm(QWidget* owner = nullptr);
    ~TKx2FutureEntryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("FutureEntry"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return GetDefaultBounds(); }
    QString GetRequireEntitlement() const override { return QStringLiteral("FutureOrderEntry"); }
    bool GetIsVisible() const override;
    bool GetIsLoop() const override { return true; }
    bool GetIsGlobalShortCut() const override { return false; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    void ProcessExecuteShortcut(int actionId) override;
    // The active ticket is the entry frame copies go to under CopyToLastEntry.
    void ProcessActivateEvent(QObject* sender) override;
    void ProcessDeactivateEvent(QObject* sender) override;
    QList<rt::TAction*> GetActionList() override { return m_actions; }
    // The base buttons, then one showing the depth panel and (without QtyButtonOff) one
    // showing the quantity buttons.
    QList<TZubButton*> GetZubButton() override;
    // The keyboard actions by name ("KeyBuy", "KeyMaxQty", ...); nullptr for another name.
    rt::TAction* Action(const QString& name) const;
    void ApplyGoodTillRestrictions();
    // The most lots the account's trading limit buys at the entered (else the last) price.
    void SetMaxQty();

    // What every host runs: the settings, the controls and the entitlement rules.
    void LoadSettings();
    void LoadColors();
    void LoadFonts();
    void LoadQtyButtonCaptions();
    QRect GetDefaultBounds() const;

    // Order types and times in force share one numbering: an index in the type list, or
    // 2000 + 1000 x the index in the TIF list; -1 when neither holds the code.
    void AddOrderType(const QString& code, const QString& caption, bool isTIF);
    void RemoveOrderType(const QString& code);
    int FindOrderType(const QString& code) const;
    void SelectOrderType(const QString& code);
    bool IsOrderTypeSelected(QStringView code) const;
    void SetGoodTillSupport(bool on);
    void ApplyOrderTypeEntitlements();
    QString ConditionCode() const;
    QString TypeCode() const;
    QString TIFCode() const;
    void SelectConditionByCode(const QString& code);
    QStringList TypeCodes() const { return m_typeCodes; }
    QStringList TIFCodes() const { return m_tifCodes; }
    QStringList ConditionCodes() const { return m_conditionCodes; }
    void UpdateConditionControls();
    void RelayoutRows(bool shift);
    bool CanShowAON() const;

    // Placing.
    void BtnBuyClick();
    void BtnSellClick();
    void BtnBuyMOClick();
    void BtnSellMOClick();
    bool SubmitShownSide();
    void SubmitOrder();
    // One order, or (bull and bear) the parent and its two legs; empty after a refusal.
    std::vector<std::unique_ptr<TzubOrder>> BuildOrder();
    void SetConfirmationMode(bool on);
    void CalcPriceByStop();

    // Change, close position, copy and clear.
    void LoadOrder(const TzubOrder& order);
    // The held order with the entered values, or nullptr; the ticket keeps it.
    TzubOrder* GetChangedOrder();
    void SetupClosePosition(const TzubOrder& order);
    // The "Close Position" dialog with a ticket for the position the order describes; it
    // closes itself once the closing order has been placed. Shown non-modal, freed on close.
    static QWidget* ShowClosePosition(const TzubOrder& order);
    bool ClosePositionPlaceOrder(QObject* sender, TzubOrder* order);
    void CopyOrder(const TzubOrder& order);
    void btnClearClick();

    // Principal lists by exchange: China-futures exchanges take the hedge-flag list.
    void ShowPrincipalListFor(const QString& exchange);
    void SetPrincipalExchange(const QString& exchange);
    void UpdatePrincipal();
    int GetAccountPrincipalType(const QString& account, const QString& exchange) const;
    // Whether the open/close list's visibility changed.
    bool UpdateOpenCloseVisibility(int productType, const QString& account,
                                   const QString& underlying);
    bool UpdateOpenCloseForAccount(const QString& account);
    QString PrincipalExchanges, DefaultPrincipalExchange, PrincipalExchange;
    QStringList CFFEPrincipalExchanges;
    bool PrincipalByAccountType = false;

    void SetSymbol(const QString& symbol);
    void SetAccount(const QString& account);
    void SetPrice(double price);
    void SetQty(double qty);
    QString Symbol() const;

    // Events.
    OrderEntryShared::TPlaceOrderEvent OnPlaceOrder;
    OrderEntryShared::TPlaceOrderListEvent OnPlaceOrderList;
    OrderEntryShared::TPlaceOrderEvent StopPriceCheck;
    std::function<bool(QObject* sender, TzubOrder* order)> OnCancelOrder;

    // State.
    int Side = -1;
    bool ChangeMode = false;
    bool InChangeDialog = false;
    bool ClosePositionMode = false;
    bool ForceClose = false;
    // The position effect a close-position order is forced to: close, or close today when
    // the position handed over is one of today's (the monitor works that out per market).
    int CloseOpenClose = 2;
    bool ShowErrors = true;
    bool ClearAfterSubmit = false;
    bool ClearOnSuccessOnly = false;
    int FocusTarget = 0;
    bool BBOAbsolute = false;
    bool CalculateFirst = false;
    bool ConfirmBeforePlace = false;
    bool ManualMarket = false;
    bool ChangeOrdUseOutQty = false;
    bool TimeOrderNoDate = false;
    bool StopPriceWarning = true;
    bool QtyThousandPeriod = false;
    bool PerSizeChecked = true;
    bool MOAllowed = false;
    bool GoodTillOn = false, GTCAllowed = false, GTWAllowed = false, GTDAllowed = false;
    bool OpenCloseAllowed = false, PrincipalAllowed = false, BullBearAllowed = false,
         T1Allowed = false;
    int GTDDateAmountLimit = 30;
    QStringList T1Exchanges;
    QString IdentifyID;
    std::unique_ptr<TzubOrder> HeldOrder;

    // Controls, named as the form names them.
    QLabel *lblAccount = nullptr, *lAccountName = nullptr;
    TAccountEdit* editAccount = nullptr;
    Fennick::TColorCheckBox* cbAccountFixed = nullptr;
    TOpenCloseSelect* eOpenCloseSelect = nullptr;
    TPrincipalSelect* ePrincipalSelect = nullptr;
    TPrincipalSelectCFFE* ePrincipalSelectCFFE = nullptr;
    Fennick::TColorCheckBox* cFixedPrincipalSelect = nullptr;
    QLabel *lSymbol = nullptr, *lSymbolName = nullptr;
    TSymbolHistoryEdit* cmbSymbol = nullptr;
    Fennick::TColorCheckBox* cbSymbolFixed = nullptr;
    QLabel* lPrice = nullptr;
    TPriceEntryEditM* editPrice = nullptr;
    Fennick::TColorCheckBox* cbPriceFixed = nullptr;
    QLabel *lQty = nullptr, *lRemainQty = nullptr;
    TQuantityEditM* editQty = nullptr;
    Fennick::TColorCheckBox* cbQtyFixed = nullptr;
    QLabel *lCondition = nullptr, *lConditionNormalType = nullptr, *lblTIF = nullptr;
    TKX2ComboBox *cmbCondition = nullptr, *cmbConditionNormalType = nullptr, *cmbTIF = nullptr;
    QLabel* lNormalDate = nullptr;
    QDateEdit* dtNormalDate = nullptr;
    QLabel *lblStopType = nullptr, *lblNormalStop = nullptr, *lblLevel = nullptr;
    TKX2ComboBox *cmbNormalStopOption = nullptr, *cmbIOWSLevel = nullptr;
    TPriceEntryEdit* editNormalStopPrice = nullptr;
    QLabel *lConditionESStop = nullptr, *lConditionESToler = nullptr, *lConditionESStep = nullptr;
    TPriceEntryEdit *editESStopPrice = nullptr, *editESStep = nullptr;
    TQuantityEdit* editESToler = nullptr;
    Fennick::TColorCheckBox* cbConditionESTTrail = nullptr;
    QRadioButton *rbConditionESBuy = nullptr, *rbConditionESSell = nullptr;
    QLabel *lTTSDate = nullptr, *lTTSTime = nullptr;
    QDateEdit* dtTTSDate = nullptr;
    QTimeEdit* dtTTSTime = nullptr;
    QLabel *lBBOProfit = nullptr, *lBBOLoss = nullptr, *lBBOLossToler = nullptr,
           *lMarkFixed = nullptr;
    TPriceEntryEdit *editBBOProfit = nullptr, *editBBOLoss = nullptr,
                    *editBBOLossToler = nullptr, *editMarkToler = nullptr;
    Fennick::TColorCheckBox* cbMarkFixed = nullptr;
    QLabel* lblRoute = nullptr;
    TKX2ComboBox* cmbRoute = nullptr;
    Fennick::TColorCheckBox* cbRouteFixed = nullptr;
    QLabel* lblRefID = nullptr;
    Fennick::TColorEdit* edtRefID = nullptr;
    Fennick::TColorCheckBox* cbFixedRefID = nullptr;
    QWidget* pnlOrderOptions = nullptr;
    Fennick::TColorCheckBox *cbAHFT = nullptr, *cbAON = nullptr, *cbManual = nullptr,
                           *cbFL = nullptr;
    Fennick::TeButton *btnBuy = nullptr, *btnSell = nullptr, *btnBuyMO = nullptr,
                      *btnSellMO = nullptr, *btnClear = nullptr;
    QWidget* pQtyButton = nullptr;
    TBtnGroupBox* QtyButtons = nullptr;
    TKx2EntryPriceDepthFrm* DepthPanel = nullptr;

private:
    void InitControls();
    void buildControls();
    void cmbConditionChange();
    void cmbSymbolExit();
    void symbolData(void* item);
    void releaseSymbol();
    void loadPrincipalSettings();
    void editAccountExit();
    void cbMarkFixedClick();
    void QtyButtonClick(int quantity);
    void FocusAfterOrder(int side);
    void showError(int code);
    void showMessage(const QString& text);
    void EnableRow(QWidget* label, QWidget* control, bool on);
    void ShowConditionControls(bool on);
    void fillRoutes();
    void applyTypeFlags(TzubOrder& order);
    // Whether the code is chosen with the type and validity lists at these entries.
    bool orderTypeChosenAt(QStringView code, int type, int tif) const;
    void applyStop(TzubOrder& order);
    bool buildBullBear(std::unique_ptr<TzubOrder> order,
                       std::vector<std::unique_ptr<TzubOrder>>& out);
    void setTypeFromFlags(const TzubOrder& order);
    void loadConditionText(const QString& text, bool copy);
    double itemNumber(int attr) const;
    QDate today() const;

    QStringList m_typeCodes, m_tifCodes, m_conditionCodes;
    QGridLayout* m_grid = nullptr;
    TsubItem* m_item = nullptr;
    // Says an unknown symbol at the field once the market has refused it.
    TEntrySymbolGate m_symbolGate;
    QString m_itemSymbol, m_principalSymbol;
    bool m_inited = false;
    bool m_filtering = false;
    TZubButton *m_depthButton = nullptr, *m_extraButton = nullptr;
    QList<rt::TAction*> m_actions;
    void buildActions();
    void copyQuote(int attr, bool onlyWhenZero, bool focusQty);
    std::vector<TNotifyHandle> m_handles;
};
