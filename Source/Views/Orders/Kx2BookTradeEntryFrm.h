/*
 * Puts a book-trade ticket on top of the shared order entry base. The base works through the
 * virtual methods declared here: the DoGet overrides hand it what the ticket holds, and the
 * DoUpdate overrides bring account, symbol and price changes back to the ticket. Side and clearing
 * are already tied down in the header, since DoGetBuySellSide returns FSide and DoClearOrder runs
 * ClearEntry. The controls are public pointers that start as null, so code that reaches them from
 * outside must run after they have been made.
 */
#pragma once

#include "Kx2OrderEntryBaseFrm.h"

#include <QStringList>

// Forward declarations are enough because the class holds these types by pointer. A source file
// that calls into the widgets, or converts them to QWidget, must include their own headers.
class QComboBox;
class QLabel;
class QPushButton;
class TAccountEdit;
class TOpenCloseSelect;
class TPriceEntryEditM;
class TPrincipalSelect;
class TPrincipalSelectCFFE;
class TQuantityEditM;
class TSymbolHistoryEdit;
namespace Fennick {
class TColorCheckBox;
class TColorEdit;
class TeButton;
}

// "Book Trade Entry": the dealer's ticket that books a trade into the outside booking system
// (exchange and gateway "ORVO"). Besides account, symbol, price and quantity it carries the
// booking type, the destination and clearing brokers, a reference, open/close, principal and
// T+1. Each field has a fix box that locks it and keeps its value through Clear.
class TKx2BookTradeEntryFrm : public TKx2OrderEntryBaseFrm {
    Q_OBJECT
public:
    explicit TKx2BookTradeEntryFrm(QWidget* owner = nullptr);
    ~TKx2BookTradeEntryFrm() override;

    // --- the view ---
    QString GetFrameName() const override { return QStringLiteral("BookTradeEntry"); }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    // With more than one ticket open at a time, what a user has typed has to stay in members of
    // the instance and not in statics.
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override;
    QString GetRequireEntitlement() const override { return QStringLiteral("BookTradeEntry"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void SetupParam(const QStringList& params) override;
    void ProcessActivateEvent(QObject* sender) override;
    void ProcessDeactivateEvent(QObject* sender) override;

    // --- what the base's template calls ---
    void DoUpdateColor() override;
    void DoCopyOrder(TzubOrder* order) override;
    void DoUpdateLotSize(int lotSize) override;
    void DoUpdateMaxQty(int maxLots) override;
    void DoUpdateSymbolName(const QString& name) override;
    void DoUpdateSpreadTable(TSpreadTable* table) override;
    void DoUpdatePrice(TsubItem* item) override;
    void DoUpdateOpenCloseSel(const QString& exchange) override;
    void DoUpdateAccount(const QString& accountId) override;
    void DoUpdateOther(TsubItem* item) override;
    void DoAfterUnSubscribeSymbol() override;
    void DoSaveAccountAfterSubmit() override;
    void DoClearOrder() override { ClearEntry(); }
    // Account and symbol come back through the reference argument, while quantity, side and price
    // are plain return values.
    void DoGetAccount(QString& account) override;
    void DoGetSymbol(QString& symbol) override;
    int DoGetQty() override;
    // The side comes from a member, not from a control, so FSide has to be set before the base
    // asks for it. Until then it reads 0.
    int DoGetBuySellSide() override { return FSide; }
    double DoGetPrice() override;
    // The constant 0 means this ticket adds no order instruction of its own through this route.
    // What is particular to a booking has to travel through DoGetOtherInfo, which can write to the
    // order itself.
    int DoGetOrderInstruct() override { return 0; }
    void DoGetOtherInfo(TzubOrder& order) override;
    bool DoOtherChecking() override;

    // --- the ticket's own steps ---
    void InitEntry();
    void LoadBookTypes();
    void LoadBrokerLists();
    void ArrangeControls();
    void ClearEntry();
    void SetAccount(const QString& account);
    void SetSymbol(const QString& symbol);
    void AccountEditExit();
    void SymbolEditExit();
    void SelectPrincipalMarket(const QString& market);
    void ApplyAccountPrincipal(const QString& account);
    void btnBuyClick();
    void btnSellClick();
    // The numeric pad's decimal key in the quantity: thousands, when it fits.
    void QtyThousand();
    void KeyMaxQty();

    QFrame* pnlOrderInfo = nullptr;
    QLabel *lblAccount = nullptr, *lblAccountName = nullptr, *lblSymbol = nullptr,
           *lblSymbolName = nullptr, *lblPrice = nullptr, *lblQty = nullptr, *lType = nullptr,
           *lDestBroker = nullptr, *lblRef = nullptr, *lblClearBRK = nullptr, *lbAHFT = nullptr;
    TAccountEdit* edtAccount = nullptr;
    TSymbolHistoryEdit* edtSymbol = nullptr;
    TPriceEntryEditM* edtPrice = nullptr;
    TQuantityEditM* edtQty = nullptr;
    QComboBox *cmbType = nullptr, *cmbDestBroker = nullptr, *cmbClearBRK = nullptr;
    Fennick::TColorEdit* edtRef = nullptr;
    TOpenCloseSelect* cbbOpenCloseSelect = nullptr;
    TPrincipalSelect* cbbPrincipal = nullptr;
    TPrincipalSelectCFFE* cbbPrincipalCFFE = nullptr;
    Fennick::TColorCheckBox *chkAutoFill = nullptr, *cbAHFT = nullptr;
    Fennick::TColorCheckBox *cbAccountFixed = nullptr, *cbSymbolFixed = nullptr, *cbPriceFixed = nullptr,
                   *cbQtyFixed = nullptr, *cbTypeFixed = nullptr, *chkRef = nullptr,
                   *chkDestBroker = nullptr, *chkClearBRK = nullptr;
    QFrame* pnlBtn = nullptr;
    Fennick::TeButton *btnBuy = nullptr, *btnSell = nullptr, *btnClear = nullptr;

protected:
    // By Qt's rule, returning true ends the event here and the watched control does not see it;
    // false lets it go on.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createEntryControls();
    void PaintGround(rt::TColor back);
    void fixPair(Fennick::TColorCheckBox* box, QWidget* field);
    void selectKey(const QString& key);
    QList<QWidget*> focusCycle() const;

    int FSide = 0;
    QStringList FBookTypeKeys, FT1Exchanges, FPrincipalMarkets;
    bool FHasT1Right = false, FKeepActiveColor = false, FCarryIgnoreCheck = false,
         FAccountLocked = false, FInitialized = false;
    QString FDefaultPrincipalMarket, FPrincipalMarket;
    // Zero is itself a usable colour value, so it cannot mean "not known". The two flags below
    // carry that, and a colour counts when its own flag is set.
    rt::TColor FActiveBg = 0, FInactiveBg = 0;
    bool FHasActiveBg = false, FHasInactiveBg = false;
};
