#pragma once

#include "FrameKx2Base.h"
#include "StrategyEngine.h"

#include "ChangeNotifier.h"
#include "rtColor.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QLineEdit;
class QWidget;
class TAccountEdit;
class TPriceEntryEditPolynome;
class TPrincipalSelect;
class TPrincipalSelectCFFE;
class TSpreadTable;
class TQuantityEditM;
class TZubButton;
class TsubItem;
class TzubOrder;
namespace rt {
class TTreeGrid;
class TTreeGridNode;
}

// The strategy entry: trees of OAO and OCO groups of orders whose prices may be formulas
// over live prices, kept as files, tried against the market and watched until they hold,
// when their orders go out marked as one group for the order server to run.
class TKx2StrategyEntryFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    class TNode;

    explicit TKx2StrategyEntryFrm(QWidget* owner = nullptr, bool prototype = false);
    ~TKx2StrategyEntryFrm() override;

    QList<TZubButton*> GetZubButton() override;
    QString GetFrameName() const override { return QStringLiteral("StrategyEntry"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 670, 360}; }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    QString GetRequireEntitlement() const override { return QStringLiteral("StrategyOrderEntry"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    // The seams the program binds to the order-action service.
    std::function<bool(const QList<TzubOrder*>&)> OnCheckStrategyOrders;
    std::function<bool(const QList<TzubOrder*>&)> OnSendStrategyOrders;
    // The live item of a symbol, subscribing it when new (the program's subscriptions).
    std::function<TsubItem*(const QString& symbol)> SymbolItem;
    // Where the strategy files live (the start folder's "strategy" unless a test says).
    QString strategyFolder, defaultFolder;
    // The status of an exchange's (sub-)market; prices of a market not at 1 are not acted on.
    std::function<int(const QString& exchange, const QString& subMarket)> MarketStatusOf;
    // The members of an underlying's futures ("HSI") or options ("HSI*") list; the handler
    // runs with them once the list is complete (at once when it is).
    std::function<void(const QString& listName, std::function<void(const QStringList&)>)>
        SymbolListOf;

    // --- strategy tree ---
    void addOAOGroupActionExecute();
    void addOCOGroupActionExecute();
    void addOrderActionExecute();
    void deleteGroupActionExecute();
    void deleteOrderActionExecute();
    void newBtnClick();
    void StrgyInfoGridDblClick();
    void SelectNode(TNode* node);
    TNode* SelectedNode() const;
    TNode* TopNode() const;
    // --- entry panel ---
    void btn_okClick();
    void btn_cancelClick();
    void btn_clearClick();
    void cmb_symbolExit();
    void AccountEditExit();
    void UpdateAccount(const QString& account);
    void UpdateAutoSymbol(const QString& symbol);
    void CopyOrder(const TzubOrder& order);
    void subscribeSymbol(const QString& symbol);
    void ReceiveSymbol(void* sender);
    void SetMaxQty(int value);
    int GetMaxQty() const { return m_maxQty; }
    void updateQtySize();
    void resetPrincipalComboxByExchange(const QString& exchange);
    void setPrincipalByAcctType();
    int getPrincipalByAcctType(const QString& account, const QString& exchange) const;
    // --- editing in the tree ---
    // A committed cell edit of a row: applied to its order (made from the panel when the
    // row has none), checked and stored.
    void StrgyInfoGridValidNodeData(TNode* node, const QString& key, QString& text);
    void StrgyInfoGridSelectCell(int col, int row);
    // Opens the in-place editor of a cell; nullptr for a read-only one.
    QWidget* OpenStrategyCell(int row, const QString& key);
    void changeFontActionExecute();
    void copySymbolToGridRow(const QString& symbol, int row);
    // --- files ---
    void saveBtnClick();
    void deleteStrgyBtnClick();
    void recoverBtnClick();
    void InitialStrategy();
    void cmb_strategyTypeChange();
    // --- monitoring ---
    void tryBtnClick();
    void monitorBtnClick();
    void inactBtnClick();
    void actBtnClick();
    void deleteOrdBtnClick();
    void clearallBtnClick();
    void HandleOrderUpdate(const TzubOrder& order);
    void OnSymbolPriceUpdate(void* sender);
    bool CheckPriceInfo(TsubItem* item);
    // --- detail tree of a watched strategy ---
    void StrgyOrdGridSelectedChanged(TNode* oldNode, TNode* newNode);
    void StrgyOrdersGridDblClick();
    void showStrategyOrderDetail(strategy::TStrategyOrderInfo* so);
    void closeBitBtnClick();
    bool DetailShown() const;
    QString DetailCell(int row, const QString& key) const;
    void SelectMonitorRow(int row);

    void ShowWarning(const QString& text);
    void ShowTipInfo(const QString& text);
    void HideWarning();
    void handleShowHideBtn(int state);
    void setTextFont(const QFont& font);
    void updateColor();
    void SetIsActive(bool active);
    void changeOrderEntryBGColor(rt::TColor colour);

    static QString StatusText(int status);
    // Cell of a tree row by column key.
    QString StrategyCell(int row, const QString& key) const;
    QString MonitorCell(int row, const QString& key) const;
    int MonitorRowCount() const;
    bool WarningShown() const;
    QString WarningText() const;

    QComboBox* cmb_strategyType = nullptr;
    QPushButton *newBtn = nullptr, *saveBtn = nullptr, *deleteStrgyBtn = nullptr,
                *recoverBtn = nullptr;
    QPushButton *monitorBtn = nullptr, *tryBtn = nullptr, *inactBtn = nullptr, *actBtn = nullptr,
                *deleteOrdBtn = nullptr, *clearallBtn = nullptr;
    rt::TTreeGrid* StrategyInfoGrid = nullptr;
    rt::TTreeGrid* StrategyOrdersGrid = nullptr;
    rt::TTreeGrid* StrategyOrdDetailGrid = nullptr;
    QWidget* pnl_MonOrderDetail = nullptr;
    QPushButton* closeBitBtn = nullptr;
    QLabel* lbl_PrincipalType = nullptr;
    TPrincipalSelectCFFE* cmb_PrincipalSelectCFFE = nullptr;
    TPrincipalSelect* cmb_PrincipalSelect = nullptr;
    QWidget* pnl_tmpOrderEntry = nullptr;
    QWidget* pnl_warning = nullptr;
    QLabel* lbl_warning = nullptr;
    QLineEdit* cmb_symbol = nullptr;
    TPriceEntryEditPolynome* PriceEntryEditP = nullptr;
    TQuantityEditM* QuantityEditM = nullptr;
    QComboBox* cmb_Type = nullptr;
    QLineEdit* edt_refID = nullptr;
    TAccountEdit* AccountEdit = nullptr;
    QRadioButton *rdb_buy = nullptr, *rdb_sell = nullptr;
    QPushButton *btn_ok = nullptr, *btn_cancel = nullptr, *btn_clear = nullptr;
    QMenu* strategyPopupMenu = nullptr;

    strategy::TStrategyEngine engine;

private:
    void buildUi();
    void buildEntryPanel(QWidget* panel);
    void setMenuOptions();
    void addGroup(const QString& caption);
    void refreshRow(TNode* node);
    void refreshTree();
    void clearStrategyInfoUI();
    void clearOrderEntry();
    void showOrderInEntry(const strategy::TGroupOrderInfo& order);
    void FillOrder(strategy::TGroupOrderInfo& order) const;
    std::vector<strategy::TEditNode> editTree() const;
    void printStrategyInfo(const strategy::TStrategyGroupInfo& group, TNode* parent);
    strategy::TReadContext readContext() const;
    bool confirm(const QString& text) const;
    void warn(const QString& text) const;

    std::unique_ptr<strategy::TStrategyOrderInfo> prepare(QString& error);
    bool checkOrder(strategy::TGroupOrderInfo& order, QString& error);
    std::unique_ptr<TzubOrder> copyOrderInfoToZuborder(const strategy::TGroupOrderInfo& o) const;
    void watch(strategy::TStrategyOrderInfo& so, bool immediate);
    void stopWatching(strategy::TStrategyOrderInfo& so);
    void evaluate(strategy::TStrategyOrderInfo& so, const QString& symbol, bool live);
    bool handleSendOrder(strategy::TStrategyOrderInfo& so);
    bool DirectSendOrder(strategy::TStrategyOrderInfo& so);
    void reMonitorOrder(strategy::TStrategyOrderInfo& so);
    void refreshMonitor();
    void removeStrategyOrder(strategy::TStrategyOrderInfo* so);

    void printStrategyOrderDetail(const strategy::TStrategyGroupInfo& group, TNode* parent);
    void displayStrgOrdDetailByRow(TNode* node, const strategy::TGroupOrderInfo& order);
    void updateStrgOrdInStrategyGrid(strategy::TStrategyOrderInfo& so);
    void clearStrgyOrdDetailGridUI();
    void resetPrincipalByExchange(const QString& exchange);
    void SetPrincipalMarket(const QString& market);
    int getPrincipal() const;
    bool isQtyBelowMax(const strategy::TGroupOrderInfo& order, QString& error);
    void subscribeOrderUnderlyer(const strategy::TGroupOrderInfo& order, TNode* node);
    void insertIntoRow(TNode* node, strategy::TGroupOrderInfo& filled);
    QString exchangeOf(const QString& symbol) const;
    void stampUnderlyers();
    void buildDetailPanel(QWidget* panel);
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_prototype = false;
    TNode* m_monitorSelected = nullptr;
    strategy::TStrategyOrderInfo* m_detailShown = nullptr;
    // Settings of the entry panel and the principal choice.
    QStringList principalMarketList, exchangeList;
    QString defaultMarket = QStringLiteral("HKFE"), principalMarket, defaultPrincipalMarket,
            lastPrincipalExchange, lastAccount;
    bool principalByAccountType = false, autoRoundDownMaxQty = false, syncSymbol = false,
         syncPrincipal = false, m_loading = false;
    TsubItem* entrySymbolItem = nullptr;
    TNotifyHandle m_spreadWait;
    QStringList m_principalColumnItems;
    int m_maxQty = 0;
    bool entryActive = false;
    rt::TColor buyColor = 0, sellColor = 0, activeColor = 0, inactiveColor = 0;
    TsubItem* m_lastUpdate = nullptr;
    std::unique_ptr<TNode> m_root;  // hidden; its children are the top nodes
    std::unique_ptr<TNode> m_monitorRoot;
    std::unique_ptr<TNode> m_detailRoot;
    std::vector<std::unique_ptr<strategy::TGroupOrderInfo>> groupOrderList;
    std::vector<std::unique_ptr<strategy::TStrategyInfo>> strategyInfoList;
    std::vector<std::unique_ptr<strategy::TStrategyOrderInfo>> strategyOrderList;
    std::map<QString, strategy::TStrategyOrderInfo*> sendOAOIDList;
    std::map<QString, TsubItem*> monitorSymbolList;
    std::map<QString, int> monitorSymbolCount;
    int m_orderKey = 0, m_strategyOrderKey = 0;
    TNode* editNode = nullptr;
    QString editKey = QStringLiteral("new");
    QPointer<TZubButton> showHideButton;
    int m_showHide = 0;
    bool m_warning = false;
    std::vector<TNotifyHandle> m_handles;
};
