#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <memory>

class QAction;
class QMenu;
class QSplitter;
class TPriceAlertObj;
class TcolList;
namespace rt {
class TStringGrid;
}

// "Price Alert": the alerts that have not fired above (running or stopped), the fired ones
// below, kept current by the price-alert model's channels, with menus to add, change, run,
// stop and delete alerts. One frame lives from its first opening to the end of the program.
class TKX2PriceAlertFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKX2PriceAlertFrm(QWidget* owner = nullptr);
    ~TKX2PriceAlertFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Price Alert"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("Price Alert"); }
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 705, 305); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override { return CreateView(); }
    void ProcessCloseEvent(QObject* sender) override;
    void InitializeColor() override;

    static TKX2PriceAlertFrm* CreateView();
    static TKX2PriceAlertFrm* Existing();
    // The text of a cell of a record by column attribute id.
    static QString CellText(const TPriceAlertObj& record, int attribute);

    void actAddSymbolExecute();
    void actDeleteSymbolExecute();
    void actRunSymbolExecute();
    void actStopSymbolExecute();
    void actRunAllExecute();
    void actStopAllExecute();
    void actDeleteAlertInfoExecute();
    void actBulkDelAlertInfoExecute();
    void strnglgngrdPriceMonitorDblClick();

    rt::TStringGrid *strnglgngrdPriceMonitor = nullptr, *strnglgngrdPriceAlert = nullptr;
    QMenu *pmPriceMonitor = nullptr, *pmPriceAlertInfo = nullptr;
    QAction *actAddSymbol = nullptr, *actDeleteSymbol = nullptr, *actRunSymbol = nullptr,
            *actStopSymbol = nullptr, *actRunAll = nullptr, *actStopAll = nullptr,
            *actDeleteAlertInfo = nullptr, *actBulkDelAlertInfo = nullptr;
    rt::TColor EvenRowColor = 0, OddRowColor = 0, SelectedCellColor = 0, SelectedFontColor = 0;

private:
    void setUp();
    void fill(rt::TStringGrid* grid, const TcolList& columns, const QList<TPriceAlertObj*>& list);
    void append(rt::TStringGrid* grid, const TcolList& columns, const TPriceAlertObj& record);
    void writeRow(rt::TStringGrid* grid, const TcolList& columns, int row,
                  const TPriceAlertObj& record);
    void removeRow(rt::TStringGrid* grid, int row);
    void colourRows(rt::TStringGrid* grid);
    int rowOf(rt::TStringGrid* grid, const QString& id) const;
    QString currentId(rt::TStringGrid* grid) const;
    void onUpdate(TObjectRef event);

    std::unique_ptr<TcolList> m_monitorCols, m_alertCols;
    TNotifyHandle m_added, m_updated, m_colours;
};
