#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "OddLotParser.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class TOddLotBoardRows;
class TSymbolHistoryEdit;
class TsubItem;
class TzubOrder;
namespace Fennick {
class TeButton;
}  // namespace Fennick
namespace rt {
class TTreeGrid;
}  // namespace rt

// The odd-lot board ("OddLotMon", Dealing menu): the stock exchange's outstanding odd-lot bids
// and offers of one stock, read once each time a symbol is asked for or Refresh is pressed.
// A dealer with the booking right double-clicks an entry to book a trade against it.
class TKx2OddLotFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OddLotFrm(QWidget* owner = nullptr);
    ~TKx2OddLotFrm() override;

    QString GetFrameName() const override { return QStringLiteral("OddLotMon"); }
    int GetFrameCategory() const override { return 8; }
    int GetFrameGroupIndex() const override { return 2; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 728, 320); }
    QString GetRequireEntitlement() const override { return QStringLiteral("ORDOddTr"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    void FSymbolKeyDown();
    void FRefreshClick();
    void ShowSymbol();
    void FieldSort(int col);
    void OddLotOrderSelected(int row);
    void updateColor();
    static QString getResourceStr(const QString& name);

    // Books a trade against a copy of an entry, its side flipped; unbound without the right.
    std::function<void(TzubOrder* order)> BookOddLot;

    TSymbolHistoryEdit* FSymbol = nullptr;
    QLabel* FStockEName = nullptr;
    QLabel* FStockCName = nullptr;
    Fennick::TeButton* FRefresh = nullptr;
    rt::TTreeGrid* Grid = nullptr;
    QString CurrentSymbol, PreviousSymbol;
    // The sort of this board: property and direction.
    QString SortProperty = QStringLiteral("RQty");
    bool SortDescending = false;
    QStringList DisplayOrder() const { return m_order; }
    int RowCount() const;
    TzubOrder* RecordAt(int row) const;  // row 0 is the first entry under the titles
    QString TextAt(int row, const QString& property) const;

private:
    void buildColumns(const QStringList& order, const QHash<QString, int>& widths);
    void OnSymbolUpdate(TsubItem* item);
    void processAMSMessage(TsubItem* item);

    std::unique_ptr<TOddLotBoardRows> m_rows;
    TOddLotParser m_parser;
    QStringList m_order;  // display order, "Rinviable" first
    QHash<QString, int> m_widths;
    TsubItem* m_board = nullptr;
    TsubItem* m_stock = nullptr;
    std::vector<TNotifyHandle> m_handles;
};
