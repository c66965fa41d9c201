#pragma once

#include "AccountResolution.h"
#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "rtTreeGrid.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>
#include <random>
#include <vector>

class QLabel;
class TPriceEntryEdit;
class TQuantityEdit;
class TSymbolHistoryEdit;
class TsubItem;
class TzubOrder;
namespace Fennick {
class TColorCheckBox;
class TColorCombobox;
class TColorEdit;
class TColorGroupBox;
class TeButton;
}  // namespace Fennick

// One order of a batch: the account and its base quantity.
class TBatchOrderItem : public rt::TTreeGridNode {
public:
    QString Account;
    int Qty = 0;
    bool Validated = false;

    rt::TTreeGridNode* Parent = nullptr;
    rt::TTreeGridNode* NodeParent() const override { return Parent; }
    int NodeCount() const override { return 0; }
    rt::TTreeGridNode* NodeChild(int) const override { return nullptr; }
    // Fields: 0 account, 1 "+", 2 quantity, 3 "-", 4 "Delete".
    QString NodeText(int field) const override;
};

// The rows of the batch grid, in display order; the grid's root.
class TBatchOrderRows : public rt::TTreeGridNode {
public:
    std::vector<std::unique_ptr<TBatchOrderItem>> Items;
    rt::TTreeGridNode* NodeParent() const override { return nullptr; }
    int NodeCount() const override { return int(Items.size()); }
    rt::TTreeGridNode* NodeChild(int index) const override { return Items[size_t(index)].get(); }
    QString NodeText(int) const override { return {}; }
};

// Places the same order for many accounts: the "Default Setting" box gives symbol, price,
// multiplier, time in force, order type and reference once; the grid lists accounts with a
// base quantity; Buy or Sell checks every row and sends one order per row. The rows are kept
// as named order files of the user's folder.
class TBatchOrderEntryFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TBatchOrderEntryFrm(QWidget* owner = nullptr);
    ~TBatchOrderEntryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Batch Order Entry"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 375, 500}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("BatchOrderEntry"); }
    bool GetIsVisible() const override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    TFrameKx2Base* Clone() override;
    void CreateForm();

    // --- the frame ---
    void InitializeFrame();
    void InitUI();
    void InitDefaultEntry();
    void UpdateColor();
    void UpdateFont();
    void SymbolExit();
    void SubscribeSymbol(const QString& symbol);
    void UnSubscribeSymbol();
    void ReceiveSymbol(void* data);
    void UpdateSymbol(TObjectRef event);
    void CopyOrder(TObjectRef event);
    void orderTypeComboboxChange();
    void TIFComboBoxChange();
    void HandleGTDSelected();
    void MultiplierEditOnChange();

    // --- the grid ---
    void InitBatchOrderEntryGrid();
    void InitBatchOrderEntryGridColHeader();
    void SetGridTextFont(const QFont& font);
    void SetGridColList(const QString& saved);
    TBatchOrderItem* InsertIntoBatchOrderGrid(std::unique_ptr<TBatchOrderItem> item);
    void PrintBatchOrders(std::vector<std::unique_ptr<TBatchOrderItem>> items);
    void ClearBatchEntryGrid();
    static QString FormatQuantity(int qty);
    bool ValidateAccountId(QString& text) const;
    static bool ValidateQuantity(const QString& text);
    void BatchOrderEntryGridValidateNodeData(rt::TTreeGridNode* node, int col, QString text);
    void ChooseAccountInfo();
    void FBatchOrderEntryGridButtonClick(int col, int row);
    void newBtnClick();
    QStringList ColKeys() const { return FColKeys; }
    int RowCount() const { return FRows.NodeCount(); }
    TBatchOrderItem* Item(int index) const { return FRows.Items[size_t(index)].get(); }

    // --- the files ---
    void InitBatchOrderEntry();
    bool ReadFiles(const QString& folder);
    void ListBatchOrderFile(const QString& name);
    bool recoverFromFile(const QString& from, const QString& to);
    void orderFileComboBoxSelect();
    void saveBtnClick();
    void SaveBatchOrders(const QString& name);
    void deleteBtnClick();
    void DeleteOrderFile(const QString& name);
    // One data line of an order file: the row, or an error text (empty with no row for a
    // line of another shape, which is passed over).
    std::unique_ptr<TBatchOrderItem> LoadBatchOrdersFromFile(const QString& line,
                                                             QString& error) const;
    QString OrderFolder() const { return FOrderFolder; }

    // --- checking and sending ---
    void buyBtnClick();
    void sellBtnClick();
    void SubmitOrders();
    bool CheckAllOrders();
    void UpdateanZUBOrder(TBatchOrderItem* item, QList<TzubOrder*>& orders);
    void SetOrderTypeValue(TzubOrder& order) const;
    bool SendGroupOrder();
    void FillOrder(TzubOrder& order, const TBatchOrderItem& item) const;

    int Side() const { return FSide; }
    QString AppliedSymbol() const { return FAppliedSymbol; }
    TsubItem* SymbolItem() const { return FSymbolItem; }

    // Draws the order of a random submission; the clock seeds it, a test seeds its own.
    std::mt19937 Random;
    bool RandomSequence = false;
    bool GTDFilter = false;

    QWidget* orderEntryPanel = nullptr;
    Fennick::TColorGroupBox* defaultSettingGroupBox = nullptr;
    QLabel *symbolLabel = nullptr, *priceLabel = nullptr, *multiplierLabel = nullptr;
    QLabel *TIFLabel = nullptr, *orderTypeLabel = nullptr, *refIDLabel = nullptr;
    Fennick::TColorCombobox* TIFComboBox = nullptr;
    Fennick::TColorCombobox* orderTypeCombobox = nullptr;
    Fennick::TColorEdit* refIDEdit = nullptr;
    Fennick::TColorCheckBox *symbolCheckBox = nullptr, *priceCheckBox = nullptr,
                            *multiplierCheckBox = nullptr, *TIFCheckBox = nullptr,
                            *orderTypeCheckBox = nullptr, *refIDCheckBox = nullptr;
    Fennick::TeButton *buyBtn = nullptr, *sellBtn = nullptr;
    Fennick::TColorGroupBox* TemplateGroupBox = nullptr;
    QLabel* orderFileLabel = nullptr;
    Fennick::TColorCombobox* orderFileComboBox = nullptr;
    Fennick::TeButton *newBtn = nullptr, *saveBtn = nullptr, *deleteBtn = nullptr;
    QWidget* gridViewPanel = nullptr;
    rt::TTreeGrid* FBatchOrderEntryGrid = nullptr;
    TSymbolHistoryEdit* symbolEdit = nullptr;
    TPriceEntryEdit* priceEdit = nullptr;
    TQuantityEdit* multiplierEdit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLock(Fennick::TColorCheckBox* lock, QWidget* field);
    QList<QWidget*> focusCandidates(QObject* field) const;
    void applyGridColours();
    // A row's account resolved and checked, once a text while a Buy or Sell is submitted.
    bool submitAccount(QString& text);
    // The order type and time in force the boxes show, each as its place in the lists of
    // texts they are told by (0: none of them); read once a submission, not once a row.
    struct TOrderChoice {
        int type = 0, tif = 0;
    };
    TOrderChoice currentChoice() const;
    // What every row's order takes from the boxes and the session: read once a submission.
    struct TOrderFields {
        QString symbol, userRef, user, orderSource, exchange;
        double price = 0;
        int multiplier = 0;
    };
    TOrderFields currentFields() const;

    TBatchOrderRows FRows;
    std::optional<AccountResolution::TResolvedOnce> FSubmitAccounts;
    std::optional<TOrderChoice> FSubmitChoice;
    std::optional<TOrderFields> FSubmitFields;
    // Each row's order as the checks passed it, by row, placed as it stands: a submission
    // makes one order a row.
    std::vector<std::unique_ptr<TzubOrder>> FCheckedOrders;
    QStringList FColKeys;
    int FSide = 0;
    QString FAppliedSymbol;
    TsubItem* FSymbolItem = nullptr;
    const void* FSymbolOwner = nullptr;
    QString FOrderFolder, FRecoveryFolder;
    QString FScheme;
    rt::TColor FGridFixed = 0, FGridBack = 0, FGridFont = 0, FGridSelBack = 0, FGridSelFont = 0,
               FGridLine = 0, FBuyColour = 0, FSellColour = 0;
    std::vector<TNotifyHandle> m_handles;
};
