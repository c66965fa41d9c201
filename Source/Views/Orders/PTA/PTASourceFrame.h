#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "colList.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimeEdit;
class TAccountEdit;
class TFlyNodes;
class TKx2BaseFlyGridView;
class TPTAMasterRecord;
class TPTATrade;

namespace PTAViews {

// One column of these views' grids: left-aligned unless `right`, precision -1.
struct ColumnSpec {
    int attr;
    const char* caption;
    int width;
    bool right = false;
};
void AddColumns(TcolList& list, std::initializer_list<ColumnSpec> columns);

// The colour scheme and fonts of the frame on its bar: buttons, labels, edits, boxes.
void ApplyBarColours(TFrameKx2Base* frame);
// Every modal window of these views runs through here; tests answer it.
extern std::function<int(QDialog& dialog)> RunDialog;
// The grid of these views: sorting on a title click, no column customising, the records'
// rows drawn with HTML tags.
TKx2BaseFlyGridView* MakeGrid(TFrameKx2Base* owner, TcolList& columns, int structAttr);
// The import file the user picks (a comma-delimited file), empty when cancelled.
QString PromptImportFile(QWidget* parent);
// A file's lines without its byte-order mark and line ends; nothing when it cannot be read.
QStringList ReadImportLines(const QString& path);
// A window around a frame: system menu only, the frame's size, centred, the program's icon.
QDialog* MakeDialog(QWidget* frame, const QString& caption);

}  // namespace PTAViews

// The allocation orders of one allocation: account, ratio, quantity, price, status, time.
class TPTADetailFr : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TPTADetailFr(QWidget* owner = nullptr);
    void LoadAllocation(const QString& allocationId);

    TKx2BaseFlyGridView* Grid = nullptr;
    QPushButton* btnOK = nullptr;

private:
    TcolList m_columns;
    QString m_allocationId;
    TNotifyHandle m_refreshHandle;
};

// The list panel of both post-trade allocation views. Mode 0 lists the block account's
// source trades with a filter bar, "Allocate" and the raw-trade import; mode 1 lists the
// allocations with a status filter, "Book"/"Unbook", "Unallocate", the detail window and the
// booked-order and booked-trade exports. The frame never writes the database: it checks the
// ticked rows and hands them to its host through OnMainAction and OnUnallocate.
class TPTASourceFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    static constexpr int kCheckAttr = 99999;
    TPTASourceFrame(QWidget* owner, int mode);
    ~TPTASourceFrame() override;

    int Mode() const { return m_mode; }
    // -1 nothing ticked, 1 book, 0 unbook (mode 1).
    int BookIntent() const { return m_bookIntent; }
    int CheckedCount() const { return m_checkedCount; }

    std::function<void(TPTASourceFrame* sender)> OnMainAction;
    std::function<void(TPTASourceFrame* sender)> OnUnallocate;

    // The ticked rows in row order: keys (trade numbers or allocation ids) and records.
    struct Checked {
        QString key;
        TPTATrade* trade = nullptr;
        TPTAMasterRecord* master = nullptr;
    };
    QList<Checked> GetCheckedRecords() const;
    void RefreshData();
    QString GetLayoutText();
    void SetLayoutText(const QString& text);
    void FocusGrid();

    void ReloadRows();
    bool MatchesFilter(const TPTATrade* trade) const;
    bool MatchesFilter(const TPTAMasterRecord* master) const;
    void ToggleRowCheck(TFlyNodes* row, bool force = false);
    // Forces every row that can be ticked; false when a row was refused on the way.
    bool CheckAll();
    void UncheckAll();
    bool CanAllocate() const;
    bool CanUnallocate() const;
    void MainActionClick();
    void UnallocateClick();
    void ClearFilter();
    void NormaliseSymbol();
    void ImportTrades1Click();
    void ImportTradesFrom(const QString& path);
    void HideAllocatedItems1Click();
    void ViewDetail1Click();
    void ExportBookedOrders();
    void ExportBookedTrades();
    void ColourUpdate();

    // Rows and cells, for the program's callers and the tests.
    TFlyNodes* Row(const QString& key) const;
    int RowCount() const;
    TFlyNodes* RowAt(int index) const;
    QString CellText(const TFlyNodes* row, int attr) const;
    QString GetCellText(const TPTATrade* trade, int attr) const;
    QString GetCellText(const TPTAMasterRecord* master, int attr) const;

    QWidget* Panel1 = nullptr;
    TKx2BaseFlyGridView* Grid = nullptr;
    TAccountEdit* edtAccount = nullptr;
    QLineEdit* edtSymbol = nullptr;
    QComboBox* cbSide = nullptr;
    QLineEdit* edtSource = nullptr;
    QLineEdit* edtBasket = nullptr;
    QCheckBox* cbFrom = nullptr;
    QCheckBox* cbTo = nullptr;
    QTimeEdit* dtFrom = nullptr;
    QTimeEdit* dtTo = nullptr;
    QPushButton* btnAllocate = nullptr;
    QPushButton* btnClearFilter = nullptr;
    QPushButton* btnBook = nullptr;
    QPushButton* btnUnallocate = nullptr;
    QComboBox* cbStatus = nullptr;
    QPushButton* btnViewDetail = nullptr;
    QPushButton* btnExportOrders = nullptr;
    QPushButton* btnExportTrades = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* ClearSelection1 = nullptr;
    QAction* ImportTrades1 = nullptr;
    QAction* RefreshData1 = nullptr;
    QAction* HideAllocatedItems1 = nullptr;
    QAction* ViewDetail1 = nullptr;

private:
    void BuildBar();
    void BuildColumns();
    void BuildGrid();
    void SetUpCheckColumn();
    void ShowIntent();
    void ResetIntent();
    void Recount();
    void SetCheck(TFlyNodes* row, const QString& flag);
    QString& FlagOf(TFlyNodes* row) const;
    int StatusOf(TFlyNodes* row) const;
    void AddRow(const QString& key, TPTATrade* trade, TPTAMasterRecord* master);
    void FillRow(TFlyNodes* row);
    void GridDblClick(const QPoint& pos);
    void TitleClick(int col);
    void Export(bool trades);
    QString CaptionOf(int attr) const;

    int m_mode = 0;
    TcolList m_columns;
    // Rows by key (lower case), and each row's record.
    QHash<QString, TFlyNodes*> m_rows;
    QHash<const TFlyNodes*, TPTATrade*> m_trades;
    QHash<const TFlyNodes*, TPTAMasterRecord*> m_masters;
    int m_checkedCount = 0;
    bool m_allChecked = false;
    int m_bookIntent = -1;
    bool m_hideAllocated = true;
    TNotifyHandle m_colourHandle, m_refreshHandle;
};
