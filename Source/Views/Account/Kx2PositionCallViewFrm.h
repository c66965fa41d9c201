#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "colList.h"
#include "rtColor.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class TAccountEdit;
class TFormatter;
class TPosCallPortfolio;
class TAccount;
class TPositionCallData;
class TPositionCallList;
class TzubOrder;
class TsubItem;
class TSymbolHistoryEdit;
namespace Fennick {
class TColorCombobox;
class TeButton;
}
namespace rt {
class TStringGrid;
}

// Symbol order of position lists: a trailing "_N", "_L" or "_S" is ignored; stock codes of
// the local exchange (all digits) come first in numeric order, then every other symbol in
// text order. Negative, 0 or positive.
int CompareSymbol(const QString& a, const QString& b);

// Finds open positions across accounts: every account holding a symbol, every symbol of one
// account, or every position of a custom account group, with their market and accepted
// values, a total row, live prices, and closing orders placed from the rows.
class TKx2PositionCallViewFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    enum TSearchMode { bySymbol, byAccount, byGroup };
    // Column ids of the grid.
    enum {
        colAccount = 0, colAccountName, colSymbol, colChiName, colEngName, colOpeningQty, colQty,
        colBoardLot, colCurrency, colLastPrice, colMktVal, colMarginPct, colAcceptVal,
        colOpeningSQty, colSQty, colCount
    };

    explicit TKx2PositionCallViewFrm(QWidget* owner = nullptr);
    ~TKx2PositionCallViewFrm() override;

    QString GetFrameName() const override { return QStringLiteral("PositionCallView"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    // The NewCategoryStyle setting is read again at its next use (a new configuration).
    static void ForgetCategoryStyle();
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return {0, 0, 810, 400}; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    QString GetRequireEntitlement() const override { return QStringLiteral("FindClntByPos"); }
    bool GetIsVisible() const override;
    // The one view: made and set up on first use, handed out ever after.
    TFrameKx2Base* Clone() override;
    // The view made by Clone, nullptr while none is open.
    static TKx2PositionCallViewFrm* Instance();

    // --- search ---
    void SetSearchMode(bool bySym, bool byAcct, bool byGrp);
    TSearchMode SearchMode() const;
    void FPosCBBoxChange();
    void FFindBtnClick();
    void LoadBySymbol();
    void LoadByAccount();
    void LoadByAccountGroup(const QString& group);
    void FAcctEditExit();
    // Enter in the symbol field finds the symbol's holders.
    void FSymbolEditKeyDown(int key);
    void cbbAcctGroupChange();
    void FUserFilterCBBoxChange();
    void FillGroupCombo();
    void RefreshGroupList(TObjectRef event);
    void btnEditAcctGroupClick();
    QString CurrentGroup() const { return FCurrentGroup; }

    // --- grid ---
    void ShowPositionCalls(void* object);
    void FillRow(int row, TPositionCallData* data);
    double GetMarginRatio(const TPositionCallData* data) const;
    void SortByColumn(int col);
    void ApplyGridFont(const QFont* font);
    void AutoSizeColumns();
    void SetColList(const TcolList& list);
    const TcolList& ColList() const { return *m_colList; }
    void PosCallGridMove(int from, int to);
    // The grid column of a column id; -1 when the list in use lacks it.
    int ColumnOf(int id) const;
    QString Cell(int id, int row) const;
    // The model row behind a grid row, by the keys of the search mode.
    TPositionCallData* ModelRowOf(int row) const;

    // --- actions ---
    void FSellBtnClick();
    void FClosePosClick();
    void GridDblClick();
    void FPrintBtnClick();
    QStringList ExportLines() const;
    void SetClosePosVisible(bool on);
    void OnColorUpdate();
    void OnFontUpdate();

    std::function<bool(const QList<TzubOrder*>& orders, void* sender, bool closePosition)> OnAddOrder;
    std::function<bool(QObject* sender, TzubOrder* order)> OnOrderSelect;

    bool EnablePosSymbolCompare = false;
    bool RefreshAfterSort = false;
    int QtyPrecision = 0;

    Fennick::TColorCombobox* FPosCBBox = nullptr;
    QLabel *FSymbolLabel = nullptr, *FAcctLabel = nullptr, *FAcctGroupLabel = nullptr, *FUserLabel = nullptr;
    TAccountEdit* FAcctEdit = nullptr;
    TSymbolHistoryEdit* FSymbolEdit = nullptr;
    Fennick::TColorCombobox* FAcctGroupBox = nullptr;
    Fennick::TColorCombobox* FUserFilterCBBox = nullptr;
    QWidget* FFilterPanel = nullptr;
    Fennick::TeButton *FFindBtn = nullptr, *FSellBtn = nullptr, *FPrintBtn = nullptr, *FClosePos = nullptr,
                      *FEditAcctGroup = nullptr;
    rt::TStringGrid* FPosCallGrid = nullptr;

private:
    // What a shown row adds to the totals, kept per row so that an update takes out exactly
    // what the row put in.
    struct TRowFigures {
        double qty = 0, bodQty = 0, sQty = 0, bodSQty = 0, mktVal = 0, acceptVal = 0;
        // Rows whose market value cannot be known (an option without its contract size): a
        // total that leaves them out is no total, so it shows empty while any is shown.
        double unknownValues = 0;
    };
    void createButtons();
    void LoadSettings();
    void InitSearchCombo();
    void registerListeners();
    // Every row of the account gets its name again (trimmed when the details query ended).
    void RenameAccountRows(const TAccount* account, bool trimmed);
    // The result shown last is drawn again (symbol conversion or product data changed).
    void ShowLastList();
    void emptyGrid();
    void SetGridRowCount(int n);
    void ColorRows(int first, int last);
    void WriteTotalRow();
    void rememberSelection();
    void restoreSelection();
    void updateRow(TPositionCallData* data);
    // The linked-total hints of a row whose symbol links to another shown symbol.
    void setOwnLinkedHints(int row);
    // Draws a row again from its data, its pair hints included.
    void refillRow(int row);
    void readPrecisions();
    TRowFigures figuresOf(const TPositionCallData* data) const;
    void addFigures(const TRowFigures& f, double sign);
    void PlaceLinkedSymbols(QList<TPositionCallData*>& rows) const;
    void setLinkedHints(int row, const TPositionCallData& a, double qty, double bodQty, double sQty, double bodSQty);
    void watchPending(const QString& symbol);
    void OnRefreshTimer();
    void OnAccountSelection(TObjectRef event);
    void buildDefaultColumns();
    QString qtyText(double value) const;
    QString amountText(double value) const;
    int rowQuantity(const TPositionCallData* data, int& productType) const;
    double pendingSell(const TPositionCallData* data) const;
    bool placeOrders(QList<TzubOrder*>& orders);
    QString modeCaption(int mode) const;
    void unbindModel();
    // Binds the view to the program's position model of now.
    void bindModel();
    // The program's position model, bound first when the view's is another (a new session).
    TPosCallPortfolio* currentModel();

    TPosCallPortfolio* FModel = nullptr;
    std::unique_ptr<TFormatter> FFormatter;
    TPositionCallList* FLastList = nullptr;
    QString FSymbol, FLastAccount, FCurrentGroup;
    bool FSearchBySymbol = true, FSearchByAccount = false, FSearchByGroup = false;
    bool FUserFilterOn = false;
    QStringList FUserList;
    QHash<QString, TsubItem*> FPendingSymbols;
    bool FRefreshPending = false;
    QTimer* FRefreshTimer = nullptr;
    QStringList FSelectedRows;
    bool FAscending = true, FSorted = false;
    int FAmountPrecision = 0, FBondPriceDenominator = 0;
    bool FTrimZeros = false;
    bool m_closePosVisible = false;
    rt::TColor FAlternateColor = 0, FSecondaryColor = 0, FSelectedColor = 0, FHeaderColor = 0, FTotalRowColor = 0;
    TcolList FDefaultColumns;
    const TcolList* m_colList = &FDefaultColumns;
    // The model rows in grid order (grid row i + 1) and what each added to the totals.
    std::vector<TPositionCallData*> m_rows;
    QHash<const TPositionCallData*, TRowFigures> m_figures;
    TRowFigures m_totals;
    std::vector<TNotifyHandle> m_handles;
};
