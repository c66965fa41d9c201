#pragma once

#include "AccountResolution.h"
#include "BulkOrderRecords.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <random>
#include <vector>

class QKeyEvent;
class QLabel;
class TAccountEdit;
class TQuantityEdit;
class TSymbolHistoryEdit;
class TZubButton;
class TsubItem;
class TzubOrder;
namespace Fennick {
class TColorCheckBox;
class TColorCombobox;
class TColorGroupBox;
class TeButton;
}  // namespace Fennick

// The rows of the bulk grid in display order; the grid's root.
class TBulkOrderRows : public rt::TTreeGridNode {
public:
    std::vector<std::unique_ptr<TBulkOrderItem>> Items;
    rt::TTreeGridNode* NodeParent() const override { return nullptr; }
    int NodeCount() const override { return int(Items.size()); }
    rt::TTreeGridNode* NodeChild(int index) const override { return Items[size_t(index)].get(); }
    QString NodeText(int) const override { return {}; }
};

// Many complete orders prepared in a grid and sent together as one group: the Default Setting
// bar makes rows, bulk order files and the clipboard bring more, cells are edited in place,
// and Send places the ticked rows under one group id.
class TBulkOrderEntryFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    // Grid fields (the tree nodes' cell texts).
    enum Field {
        fTick,
        fAccountName,
        fAccount,
        fSymbol,
        fSide,
        fQty,
        fInc,
        fPrice,
        fDec,
        fOrderType,
        fNominal,
        fAHFT,
        fPosition,
        fTradingLimit,
        fCount
    };

    explicit TBulkOrderEntryFrm(QWidget* owner = nullptr);
    ~TBulkOrderEntryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Bulk Order Entry"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 1025, 434}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("BulkOrderEntry"); }
    bool GetIsVisible() const override;
    QList<TZubButton*> GetZubButton() override;
    // The title-bar button's state: 1 shows the top panel, 0 hides it.
    void handleShowHideBtn(int state);
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;
    void CreateForm();

    void InitializeFrame();
    void InitUI();
    void InitDefaultEntry();
    void UpdateColor();
    void SymbolExit();
    // The quantity edit's keys: the numeric-pad point multiplies by a thousand.
    bool qtyEditKey(int key, Qt::KeyboardModifiers mods);
    // The largest quantity in shares for a symbol (0: no limit).
    int QuantityLimit(const QString& symbol) const;
    void UpdateQuantityLimit();
    void OnDataPrecision();

    // --- rows ---
    std::unique_ptr<TBulkOrderItem> NewBulkOrder();
    bool CheckPriceComBoxText(bool resolve);
    void InsertIntoBulkOrderGrid(TBulkOrderItem* item, TBulkOrderItem* row);
    void showRow(TBulkOrderItem& row);
    void PrintBulkOrders(std::vector<std::unique_ptr<TBulkOrderItem>> items);
    void ClearBulkEntryGrid();
    void SubscribeSymbol(const QString& symbol);
    void UnSubscribeSymbol(const QString& symbol);
    void OnSymbolData(TsubItem* item);
    void addRowBtnClick();
    void applyAllBtnClick();
    void deleteRowBtnClick();
    void clearBtnClick();
    void refreshBtnClick();
    void deleteSentRows();
    void CancelAllSelection();
    void SelectAllNodes();
    int RowCount() const { return FRows.NodeCount(); }
    TBulkOrderItem* Item(int index) const { return FRows.Items[size_t(index)].get(); }
    QStringList ColKeys() const { return FColKeys; }
    int ColOf(Field field) const;
    int UseCount(const QString& symbol) const { return FUses.value(symbol); }
    bool AllTicked() const { return FAllTicked; }
    TsubItem* LiveItem(const QString& symbol) const;

    // --- files and clipboard ---
    bool ValidateAccountId(QString& text) const;
    // ValidateAccountId, kept for the accounts of the Send under way.
    bool sendAccount(QString& text);
    void InitBulkOrderEntry();
    void loadBtnClick();
    void newBtnClick();
    void saveBtnClick();
    void SaveBulkOrders(const QString& name);
    void deleteBtnClick();
    void DeleteOrderFile(const QString& name);
    void copyBtnClick();
    QString CopyBulkOrders();
    void pasteBtnClick();
    void pasteText(const QString& text);
    QString OrderFolder() const { return FOrderFolder; }
    BulkOrderText::TParseContext parseContext();

    // --- editing ---
    void BulkOrderEntryGridValidateNodeData(TBulkOrderItem* row, int col, QString text);
    void FBulkOrderEntryGridKeyDown(int& key, Qt::KeyboardModifiers mods = {});
    // One wheel step up or down on the current cell; true when the grid used it.
    bool FBulkOrderEntryGridMouseWheel(bool up);
    void FBulkOrderEntryGridButtonClick(int col, int row);
    void BulkOrderEntryGridSelectCell(int col, int row);
    // A typed character of a Price or Qty cell editor; false drops it.
    bool mycellpress(int field, QChar key);
    void ShowChooseFormClick();
    void ChooseAccountInfo();
    // Dragging the Price, Inc or Dec column is refused; the block follows other moves.
    bool RikOnBeforColumnMoved(int col) const;
    void RikOnColumnMoved(int from, int to);
    void stepPrice(TBulkOrderItem& row, int ticks);
    void stepQty(TBulkOrderItem& row, int lots);

    // --- sending ---
    void sendGroupBtnClick();
    void CheckReadyToSendGroup(int& ticked, int& sendable);
    void CheckOrderAvailable(TBulkOrderItem& item);
    bool SendGroupOrder();
    void UpdateanZUBOrder(TBulkOrderItem& item, QList<TzubOrder*>& orders);
    QString LastGroupId() const { return FLastGroupId; }

    std::mt19937 Random;
    BulkOrderPrice::TPriceRules Prices;
    bool T1Enabled = false;
    QStringList T1Exchanges;
    bool ClearOrd = false, EnhanceClear = false, DisableInitAddRow = false;
    bool AutoRoundDownMaxQty = false, QtyThousandPeriod = false, IsBulkCPShortCut = false;
    int StockMaxLotSize = 50000000;
    int DefaultPrecision = 6;
    int QuotedPricePrecision = -1;
    bool DisplayFullMarketPriceStyle = false;

    QWidget* orderEntryPanel = nullptr;
    Fennick::TColorGroupBox* defaultSettingGroupBox = nullptr;
    Fennick::TColorGroupBox* orderFileGroupBox = nullptr;
    TAccountEdit* accountEdit = nullptr;
    TSymbolHistoryEdit* FSymbolEdit = nullptr;
    Fennick::TColorCombobox* buySellComboBox = nullptr;
    Fennick::TColorCombobox* priceTypeComboBox = nullptr;
    TQuantityEdit* qtyEdit = nullptr;
    Fennick::TColorCombobox* orderTypeComboBox = nullptr;
    Fennick::TColorCheckBox* cbAHFT = nullptr;
    QLabel* AHFTLabel = nullptr;
    Fennick::TeButton *resetAllBtn = nullptr, *applyAllBtn = nullptr;
    Fennick::TColorCombobox* orderFileComboBox = nullptr;
    Fennick::TeButton *loadBtn = nullptr, *newBtn = nullptr, *saveBtn = nullptr,
                      *deleteBtn = nullptr, *copyBtn = nullptr, *pasteBtn = nullptr;
    QWidget* gridViewPanel = nullptr;
    rt::TTreeGrid* FBulkOrderEntryGrid = nullptr;
    QWidget* Panel3 = nullptr;
    Fennick::TeButton *addRowBtn = nullptr, *deleteRowBtn = nullptr, *sendGroupBtn = nullptr,
                      *clearBtn = nullptr;
    QLabel* lastUpdateTimeLabel = nullptr;
    Fennick::TeButton* refreshBtn = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString typeText(const QString& code) const;
    QString typeCodeOf(const QString& text) const;
    int lotOf(const QString& symbol) const;
    void removeRow(TBulkOrderItem* item);
    void setTick(TBulkOrderItem& row, bool on);
    void setAllTicked(bool on);
    void layoutPanels();
    QWidget* nextEntry(QWidget* from) const;
    // A key in a field of the Default Setting bar or the file name box; true when used.
    bool entryKey(QWidget* entry, QKeyEvent* key);
    // The account figures of a row: name, position in its symbol, trading limit.
    void showAccountFigures(TBulkOrderItem& row);
    QString positionText(const QString& account, const QString& symbol) const;
    QString tradingLimitText(const QString& account) const;
    QString nominalText(TsubItem* live, const QString& symbol);
    bool isAORow(const TBulkOrderItem& row) const;
    void aoPriceRule(TBulkOrderItem& row);

    TBulkOrderRows FRows;
    QStringList FColKeys;
    QString FDefaultSymbol;
    double FDefaultPrice = 0;
    QString FDefaultStyle;
    QHash<QString, int> FUses;
    QString FOrderFolder, FSeedFolder;
    QString FLastGroupId;
    // The orders' group item and the id it was made for.
    QString FGroupAttr, FGroupAttrId;
    QStringList FTypeCodes;
    bool FAllTicked = false;
    int FShowInput = 1;
    QPointer<TZubButton> showHideButton;
    bool FMovingBack = false;
    bool FCheckingPrice = false;
    std::optional<AccountResolution::TResolvedOnce> FSendAccounts;
    std::vector<TNotifyHandle> m_handles;
};
