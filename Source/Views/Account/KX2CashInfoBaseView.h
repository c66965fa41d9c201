#pragma once

#include <optional>

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "colList.h"

#include "rtTreeGrid.h"

#include <QHash>
#include <QPointer>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

namespace rt {
class TStringList;
}

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class TAccount;
class TMultiCurrencyData;
class TZubButton;
struct TCustomColumnFormInfo;

// What a row of the cash grids stands for: it decides the currency and rate cells and
// whether amounts are converted into the "Equal To" currency.
enum TCashRowKind {
    ckCurrency = 1,     // one currency record, in its own currency
    ckGroup = 2,        // the GROUP record
    ckTotal = 3,        // the TOTAL record
    ckAllTotal = 4,     // all accounts, no currency filter
    ckAllFiltered = 5,  // all accounts, in the filter currency
    ckEqual = 6,        // the filter currency's amounts converted, "Equal(%s)"
    ckAccount = 7       // a plain account (single-currency mode)
};

// One column of a cash grid.
struct TCashColumn {
    int Id = 0;
    QString Caption;
    int Width = 64;
    bool LeftAligned = false;
};

// The cell rule of the cash grids, free of widgets: one row (an account, a currency record
// of it, or both) and one column id give the text.
struct TCashCellRule {
    QString EqualCode;      // the "Equal To" currency
    double RateEqual = 1;   // its rate to the base currency
    double RateFilter = 1;  // the "Currency" filter's rate, 1 for "ALL"
    int PadWidth = 3;       // decimals padded to line up the points
    int CurrencyPrecision = 0;
    std::function<double(const QString& code)> RateOf;  // a currency's rate to the base

    QString CellText(const TAccount* account, const TMultiCurrencyData* record, int kind,
                     int id) const;
    QString Amount(double value) const;
};

// A cash grid's column set: a column list whose definitions the grid widens in place, read
// column by column as plain values. Copies share the definitions, as column lists do.
class TCashColumnSet : public TcolList {
public:
    TCashColumnSet() = default;
    TCashColumnSet(std::initializer_list<TCashColumn> columns);
    TCashColumnSet(const QVector<TCashColumn>& columns);

    int size() const { return getCount(); }
    bool isEmpty() const { return getCount() == 0; }
    TCashColumn operator[](int index) const;
    TCashColumn first() const { return (*this)[0]; }
    // The position of a column id; -1 when the set has none.
    int positionOf(int id) const { return indexOf(QString::number(id)); }
    bool contains(int id) const { return positionOf(id) >= 0; }
    TCashColumnSet& operator<<(const TCashColumn& column);
    void prepend(const TCashColumn& column);
    // Moves the column at one position to another, as the grid's columns were dragged.
    void move(int from, int to);

    class const_iterator {
    public:
        const_iterator(const TCashColumnSet* set, int at) : m_set(set), m_at(at) {}
        TCashColumn operator*() const { return (*m_set)[m_at]; }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }

    private:
        const TCashColumnSet* m_set;
        int m_at;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
};

// The columns a cash grid may offer, by caption, as the column chooser names them.
const QVector<TCashColumn>& CashChooserColumns();
// The column of an id as the chooser makes it (1205 as "Credit_Limit" without a value).
TCashColumn CashColumnOf(int id);
// The caption of a column id when a layout is restored; empty for an unknown id.
QString CashColumnCaption(int id);

// The column-set text a layout keeps (the column list's own text form).
QString CashColumnListText(const TCashColumnSet& columns);
// The stored columns whose id is offered, in the stored order, each with the caption the
// view gives its id (the offered one when captionOf gives none) and the stored width,
// alignment, precision and style; the ids not offered are dropped.
TCashColumnSet CashColumnsFromText(const QString& text, const TCashColumnSet& offered,
                                   const std::function<QString(int id)>& captionOf = {});

// The key of an account's currency row: the account's key and the currency, unless that names
// another account (A1's yuan row and the yuan twin account A1_CNY are both "A1_CNY"). The account
// keeps the plain key, since sorting, selection and every update find its row by it, and the
// currency row takes a suffix, so neither row shows the other's figures.
QString CurrencyRowKey(const QString& accountKey, const QString& accountId, const QString& currency);

// One row of a cash grid: its key, caption, the record or account it shows and its cells.
class TCashRow : public rt::TTreeGridNode {
public:
    TCashRow* Parent = nullptr;
    std::vector<std::unique_ptr<TCashRow>> Children;
    QString Key;
    TAccount* Account = nullptr;
    TMultiCurrencyData* Record = nullptr;
    int Kind = 0;
    QStringList Texts;

    TTreeGridNode* NodeParent() const override { return Parent; }
    int NodeCount() const override { return int(Children.size()); }
    TTreeGridNode* NodeChild(int index) const override { return Children[size_t(index)].get(); }
    QString NodeText(int col) const override { return col >= 0 && col < Texts.size() ? Texts[col] : QString(); }
    int Level() const;
};

// The base of the multi-currency cash views: the tree grid of cash rows and its columns,
// the "Currency" filter and "Equal To" selectors, the column chooser, the CSV export and
// the aggregated sub-account switch. Never registered by itself.
class TKX2CashInfoBaseFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKX2CashInfoBaseFrame(QWidget* owner = nullptr);
    ~TKX2CashInfoBaseFrame() override;

    virtual void InitView();
    virtual void LoadPreferences();
    virtual void SetupGrid();
    virtual void CustomColumnsChanged(TCustomColumnFormInfo& info);
    virtual void ShowAccount(TAccount* /*account*/) {}
    virtual void FillRow(TAccount* account, TCashRow* row, int kind);
    virtual void ReloadRows() {}
    virtual void ColorsChanged();
    virtual void FontsChanged();
    virtual void AggregatedChanged() {}
    virtual void SetAggregated(bool on);
    virtual void CurrenciesChanged();
    virtual void Refresh() {}
    // The title bar's show/hide button of the selectors' panel: hidden (state 0) until
    // the user shows it.
    QList<TZubButton*> GetZubButton() override;
    bool InputShown() const;
    void SetInputShown(bool shown);
    void SetEqualCurrency(const QString& code);
    void SetColumnLists(const TCashColumnSet& all, const TCashColumnSet& visible);
    // The grid shows these columns, in this order.
    void ShowColumns(const TCashColumnSet& columns);

    bool IsAggregateMaster(const TAccount* account) const;
    bool IsAggregateSub(const TAccount* account) const;
    bool ShowsAggregated(const TAccount* account) const {
        return Aggregated && IsAggregateMaster(account);
    }

    // The rule with the selectors' currencies and the current rates.
    TCashCellRule CellRule() const;
    QString GetCellText(const TAccount* account, const TMultiCurrencyData* record, int kind,
                        int id) const;
    void BuildGridColumns();
    // The widths the user gave the grid's columns go into their definitions, which a layout
    // keeps.
    void TakeGridWidths();
    void ResetEqualCurrency();
    // Writes the visible rows as CSV; false (and the file untouched) when it could not be
    // written.
    bool ExportToFile(const QString& fileName);
    QString ExportFileName() const;
    QString EqualCode() const;
    QString FilterCode() const;  // empty for "ALL"

    void btnExportClick();
    void mCustomColClick();
    // "Font": from a right click on the title row the chosen font becomes every column's
    // title font, from anywhere else the grid's data font.
    void mFontClick();
    void SetDataFont(const QFont& font);
    void SetTitleFont(const QFont& font);
    // The data and title fonts in a layout ("Font", "TitleFont"), and back: a stored font
    // takes the place of the view's, in the scheme's colour.
    void WriteFonts(rt::TStringList& pairs) const;
    void ReadFonts(const rt::TStringList& pairs);
    // The chosen columns in a layout ("ColList"), in their order with the widths the user
    // gave them, and back: the columns a layout keeps, none when it holds no list.
    void WriteColumns(rt::TStringList& pairs);
    std::optional<TCashColumnSet> ReadColumns(const rt::TStringList& pairs) const;
    // The font dialog (tests answer it); nothing when the user cancels.
    std::function<std::optional<QFont>(const QFont& start, QWidget* parent)> ChooseFont;
    void mAggregatedSubAcctClick(bool fromUser);
    void cbCurrencyChange();
    void cbEqualChange();
    virtual void Reload() {}

    // Rows by key.
    TCashRow* RowOf(const QString& key) const { return RowNodes.value(key); }
    TCashRow* AddRow(TCashRow* parent, const QString& key, bool first);
    void MoveToEnd(TCashRow* row);
    void ClearRows();
    TCashRow* Root() { return &m_root; }

    TCashColumnSet AllColumns, CurrentColumns, VisibleColumns;
    QHash<QString, TCashRow*> RowNodes;
    bool Aggregated = false;
    bool AggregationAllowed = false;
    bool MultiCurrency = false;
    int CurrencyIndex = 0, EqualIndex = 0;
    QString EqualCurrency;
    int CurrencyPrecision = 0;
    int AmountPadWidth = 3;
    bool AutoFitAfterRepaint = false;
    rt::TColor TotalRowColor = 0x00CBCB98;
    std::function<void(TCustomColumnFormInfo& info)> OnColumnsChosen;
    std::function<void(TKX2CashInfoBaseFrame* sender)> OnAggregatedChange;

    QWidget* pInput = nullptr;
    QLabel *lbCurrency = nullptr, *lbEqual = nullptr;
    QComboBox *cbCurrency = nullptr, *cbEqual = nullptr;
    QPushButton* btnExport = nullptr;
    rt::TTreeGrid* CashInfoGrid = nullptr;
    QMenu* mRightClick = nullptr;
    QAction *mFont = nullptr, *mCustomCol = nullptr, *mAggregatedSubAcct = nullptr;

protected:
    QPoint m_rightClickPos{-1, -1};
    void fillCurrencySelectors();
    void placeInputs();
    std::vector<TNotifyHandle> m_baseHandles;

private:
    QPointer<TZubButton> m_showHideBtn;
    bool m_inputShown = false;
    void writeRows(const TCashRow* row, QStringList& lines) const;
    TCashRow m_root;
    bool m_requestsHeld = false;
};
