#pragma once

#include "Kx2OrderEntryBaseFrm.h"

#include <QStringList>

#include <array>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class TKX2ComboBox;
class TPriceEntryEdit;
class TQuantityEdit;
class TSymbolHistoryEdit;
class TsubList;
class TsubMgr;
namespace Fennick {
class TeButton;
}

// The internet client's compact futures and options ticket: exchange, underlyer and contract
// picked in three cascading lists fed by the market-data group lists, the best bid and ask,
// one-click Buy and Sell (and Buy MO and Sell MO without a price), and eight numeric hot keys
// that send a preset quantity at the opposite best price. The account is the selected one.
class TKx2SimpleEntryFrm : public TKx2OrderEntryBaseFrm {
    Q_OBJECT
public:
    explicit TKx2SimpleEntryFrm(QWidget* owner = nullptr);
    ~TKx2SimpleEntryFrm() override;

    // --- the view ---
    QString GetFrameName() const override { return QStringLiteral("SimpleFutureEntry"); }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 320, 285}; }
    QByteArray GetLayoutData() override { return {}; }
    QList<rt::TAction*> GetActionList() override;
    QString GetRequireEntitlement() const override {
        return QStringLiteral("FuturesSimplifyEntry");
    }
    bool GetIsVisible() const override;
    bool GetIsLoop() const override { return true; }
    bool GetIsGlobalShortCut() const override { return false; }
    TFrameKx2Base* Clone() override;
    void ProcessActivateEvent(QObject* sender) override;
    void ProcessDeactivateEvent(QObject* sender) override;
    void InitializeKeyActionVisible() override;
    void ProcessExecuteShortcut(int actionId) override;

    // --- what the base's template calls ---
    void DoUpdateColor() override;
    void DoCopyOrder(TzubOrder* order) override;
    void DoUpdateLotSize(int lotSize) override;
    void DoUpdateMaxQty(int maxLots) override;
    void DoUpdateSymbolName(const QString& name) override;
    void DoUpdateSpreadTable(TSpreadTable* table) override;
    void DoUpdatePrice(TsubItem* item) override;
    void DoAfterUnSubscribeSymbol() override;
    void DoSaveAccountAfterSubmit() override {}
    void DoClearOrder() override { ClearEntry(); }
    void DoGetAccount(QString& account) override;
    void DoGetSymbol(QString& symbol) override;
    int DoGetQty() override;
    int DoGetBuySellSide() override;
    double DoGetPrice() override;
    int DoGetOrderInstruct() override;
    void DoGetOtherInfo(TzubOrder& order) override;
    bool DoOtherChecking() override { return true; }
    bool DoValidOrderChecking(TzubOrder& order) override;

    // --- the ticket's own steps ---
    void BuildLayout(QFrame* target);
    void InitEntry();
    void LoadEntryChoices();
    void ExchangeStep();
    void UnderlyerStep();
    void SymbolStep();
    void SymbolEnter();
    void UpdatePriceFields();
    void RebuildOrderTypes();
    void ClearEntry();
    void ClearSymbolInfo();
    void LoadHotKeyConfig();
    void ExecuteShortCutAction(rt::TAction* action);
    void RunHotKey(int index);
    // Copies an order into the ticket; direct is the change dialog's load, which the
    // "CopyToLastEntry" rule does not apply to.
    void CopyOrder(TzubOrder* order, bool direct);
    // The symbol, quantity, prices, order type and validity of an order, without the
    // exchange and underlyer steps.
    void LoadOrderFields(const TzubOrder& order);
    void SubmitMode(int mode);

    // --- what the change dialog uses ---
    void SetQuantity(double quantity);
    void SetAllowGTC(bool allow);
    void ShowSideButton(int side);
    void LockForChange();
    void FocusField(int field);

    QString SelectedTypeCode() const;
    QString SelectedValidityCode() const;
    QStringList TypeCodes() const { return FTypeCodes; }

    QFrame* pnlLayout = nullptr;
    TKX2ComboBox* cbExchange = nullptr;
    TKX2ComboBox* cbUnderlyer = nullptr;
    TSymbolHistoryEdit* edSymbol = nullptr;
    QLabel* lbExchange = nullptr;
    QLabel* lbUnderlyer = nullptr;
    QLabel* lbSymbol = nullptr;
    QLabel* lbName = nullptr;
    Fennick::TeButton* btnBuyMO = nullptr;
    QLabel* lbQty = nullptr;
    TQuantityEdit* edQty = nullptr;
    Fennick::TeButton* btnSellMO = nullptr;
    QLabel* lbOrderType = nullptr;
    TKX2ComboBox* cbOrderType = nullptr;
    QLabel* lbTIF = nullptr;
    TKX2ComboBox* cbValidity = nullptr;
    QLabel* lbBid = nullptr;
    QLabel* lbBidPrice = nullptr;
    QLabel* lbBidSize = nullptr;
    QLabel* lbAsk = nullptr;
    QLabel* lbAskPrice = nullptr;
    QLabel* lbAskSize = nullptr;
    Fennick::TeButton* btnBuy = nullptr;
    QLabel* lbLimit = nullptr;
    TPriceEntryEdit* edLimit = nullptr;
    QLabel* lbTrigger = nullptr;
    TPriceEntryEdit* edTrigger = nullptr;
    Fennick::TeButton* btnSell = nullptr;
    QList<rt::TAction*> ActionList1;
    // The account of the order a change dialog changes; empty: the selected account.
    QString FixedAccount;

    // The symbol list the underlyer step gives, as the contract drop-down shows it.
    QStringList SymbolItems() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    rt::TColor activeBack() const;
    rt::TColor inactiveBack() const;
    void listenList(TsubList*& held, const QString& name, void (TKx2SimpleEntryFrm::*done)(void*));
    void releaseList(TsubList*& held, void (TKx2SimpleEntryFrm::*done)(void*));
    void ExchangeListLoaded(void* sender);
    void UnderlyerListLoaded(void* sender);
    void fillTypes(bool gtc);
    void selectCode(TKX2ComboBox* box, const QStringList& codes, const QString& code);

    QString FCurrentAccount, FCurrentExchange, FCurrentUnderlyer;
    QStringList FTypeCodes, FValidityCodes;
    QStringList FNoSortExch, FSortByStrExch;
    bool FDisableEntryInacColor = false, FSyncSymbol = false, FManualMarket = false,
         FGTDFilter = false, FHotKeysShown = false, FListenExchangeList = false;
    int FActionMode = 0;
    bool m_heldEntryTag = false;
    std::array<int, 8> FHotKeyQty{};
    QString FHotKeyOrderType;
    TsubList* m_exchangeList = nullptr;
    TsubList* m_underlyerList = nullptr;
    std::weak_ptr<TsubMgr*> m_listOwner;
    TNotifyHandle m_symbolTag, m_exchangeListHandle;
};
