#pragma once

#include "Kx2OrderEntryBaseFrm.h"

#include <QList>
#include <QPointer>

class QLabel;
class QFrame;
class TAccountEdit;
class TKX2OrderTypesComboBox;
class TPriceEntryEditM;
class TQuantityEditM;
class TSymbolHistoryEdit;
class TZubButton;
namespace Fennick {
class TColorCheckBox;
class TColorGroupBox;
class TeButton;
}  // namespace Fennick

// The one-click futures ticket: symbol, account and quantity set once, four buttons place
// an order at a price taken from the live best bid and ask, moved by a number of ticks.
// Hit takes the other side's quote, join queues with its own; four keys of the keyboard map
// fire the buttons of the ticket activated last.
class TKx2QuickFutureEntryFrm : public TKx2OrderEntryBaseFrm {
    Q_OBJECT
public:
    explicit TKx2QuickFutureEntryFrm(QWidget* owner = nullptr);
    ~TKx2QuickFutureEntryFrm() override;

    QList<TZubButton*> GetZubButton() override;
    QString GetFrameName() const override { return QStringLiteral("QuickFutureEntry"); }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 338, 259}; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    QList<rt::TAction*> GetActionList() override { return actlstKeyboard; }
    QString GetRequireEntitlement() const override { return QStringLiteral("QuickFOEntry"); }
    bool GetIsVisible() const override;
    bool GetIsLoop() const override { return true; }
    bool GetIsGlobalShortCut() const override { return false; }
    void ProcessActivateEvent(QObject* sender) override;
    void ProcessDeactivateEvent(QObject* sender) override;
    TFrameKx2Base* Clone() override;
    void ProcessExecuteShortcut(int actionId) override;

    void DoUpdateColor() override;
    void DoCopyOrder(TzubOrder* order) override;
    void DoUpdateLotSize(int lotSize) override;
    void DoUpdateMaxQty(int maxLots) override;
    void DoUpdateSymbolName(const QString& name) override;
    void DoUpdateSpreadTable(TSpreadTable* table) override;
    void DoUpdateShortcutKey(const QString& tag, rt::TShortCut key, bool assigned) override;
    void DoUpdateShortcutKey() override;
    void DoUpdatePrice(TsubItem* item) override;
    void DoUpdateAcctEncoding(TAccount* account) override;
    void DoUpdateAccount(const QString& accountId) override;
    void DoAfterUnSubscribeSymbol() override;
    void DoSetDisableAcctSel(bool locked) override;
    void DoSaveAccountAfterSubmit() override;
    void DoClearOrder() override;
    void DoGetAccount(QString& account) override;
    void DoGetSymbol(QString& symbol) override;
    int DoGetQty() override;
    int DoGetBuySellSide() override;
    double DoGetPrice() override;
    int DoGetOrderInstruct() override;
    void DoGetOtherInfo(TzubOrder& /*order*/) override {}
    bool DoOtherChecking() override;
    void UpdateColor() override;
    void InitializeFrame() override;

    void btnHitBuyClick() { place(1); }
    void btnHitSellClick() { place(2); }
    void btnJoinBuyClick() { place(3); }
    void btnJoinSellClick() { place(4); }
    void chkSymbolClick();
    void chkAcctClick();
    void chkHotKeyClick();
    void lblHotKeyClick();
    void SetSymbol(const QString& symbol);
    void SetAccount(const QString& account);
    void SymbolEditExit();
    void edtAcctExit();
    void ClearSymbolInfo();
    void UpdateAutoSymbol();
    void UpdateBtnCapiton();
    void UpdateBtnCapiton(int action);
    void edtHitTkButtonClick();
    void edtJoinTkButtonClick();
    void OnZubButtonClick(TZubButton* button);
    void DoZubButtonClick();
    void InitUI();

    // The whole ticks of an edit: its text read as a whole number, else its value cut
    // toward zero.
    static int Ticks(TPriceEntryEditM* edit);
    // The price an action places at: the quote it starts from moved by the ticks (without a
    // tick table the quote itself); 0 for no action.
    double PriceOf(int action) const;
    int Action() const { return FAction; }
    TSpreadTable* SpreadTable() const { return FSpreadTable; }

    QFrame *pnlTop = nullptr, *pnlHit = nullptr, *pnlJoin = nullptr;
    QLabel *lblSymbol = nullptr, *lblSymbolName = nullptr, *lblAcct = nullptr,
           *lblAcctName = nullptr, *lblQty = nullptr, *lblHotKey = nullptr, *lblHitTk = nullptr,
           *lblHitType = nullptr, *lblHitBuySC = nullptr, *lblHitSellSC = nullptr,
           *Label1 = nullptr, *lblJoinTk = nullptr, *lblJoinType = nullptr,
           *lblJoinBuySC = nullptr, *lblJoinSellSC = nullptr;
    Fennick::TColorCheckBox *chkSymbol = nullptr, *chkAcct = nullptr, *chkHotKey = nullptr;
    Fennick::TColorGroupBox *grpHit = nullptr, *grpJoin = nullptr;
    Fennick::TeButton *btnHitBuy = nullptr, *btnHitSell = nullptr, *btnJoinBuy = nullptr,
                      *btnJoinSell = nullptr;
    TAccountEdit* edtAcct = nullptr;
    TSymbolHistoryEdit* edtSymbol = nullptr;
    TQuantityEditM* edtQty = nullptr;
    TPriceEntryEditM* edtHitTk = nullptr;
    TPriceEntryEditM* edtJoinTk = nullptr;
    TKX2OrderTypesComboBox* cbxHitOrdType = nullptr;
    TKX2OrderTypesComboBox* cbxJoinOrdType = nullptr;
    QList<rt::TAction*> actlstKeyboard;
    TZubButton* FShowHideBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(int action);
    QList<QWidget*> nextOf(QObject* field) const;

    int FAction = 0;
    double FBestBid = 0, FBestAsk = 0;
    TSpreadTable* FSpreadTable = nullptr;
    bool FInacColorOff = false;
    bool FSyncSymbol = false;
    bool FPrototype = true;
    TNotifyHandle FEntrySymbolHandle;
};
