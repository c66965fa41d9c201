#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class QRadioButton;
namespace Fennick {
class TColorCombobox;
class TColorRadioButton;
}  // namespace Fennick
class TpriceDepthFr;
class TsubItem;
class TsubList;
class TZubButton;

// The price depth view ("PriceDepth", Market menu): one price-depth frame fed by a cascade of
// exchange, series, (expiry month) and symbol boxes. It follows symbols picked in other views
// while linked, pops up an order entry for a price double-clicked in its own frame, and keeps
// its choices and buttons in the layout.
class TKx2PriceDepthFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2PriceDepthFrm(QWidget* owner = nullptr);
    ~TKx2PriceDepthFrm() override;

    QString GetFrameName() const override { return QStringLiteral("PriceDepth"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 672, 135); }
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    void ParentFormCreated() override { ResetCaption(); }
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    QList<TZubButton*> GetZubButton() override;

    // Box handlers.
    void cmbMarketChange();
    void cmbSeriesChange();
    void cmbMonthChange();
    void cmbSymbolChange();
    // Cascade steps.
    void SetExchangeList(const QStringList& list);
    void SetExch(const QString& exchange);
    void setSeries(const QString& underlying);
    void setMonth(const QString& key);
    void setSymbol(const QString& symbol);
    void setPendSymbol(const QString& symbol);
    void SetSymbolList(TsubList* list);
    void buildOptionIndex(const QString& symbol);
    // Following and pop-up entry.
    void UpdateSymbol(TObjectRef event);
    void UpdateUIBySymbol();
    void ShowOrderEntry(TObjectRef event);
    void UpdateExchList(const QStringList& list);
    void updateFont();
    void updateColor();
    void updateDataPrecision();
    // Layout and buttons.
    void resetUI(bool visible);
    void ShowSymbolAndMarket(bool normal);
    void SetTypeIndex(int index);
    int GetTypeIndex() const;
    bool GetSymbolLocked() const { return LinkState == 0; }
    void ChangeParentFormSize(int orientation);
    void ResetCaption();
    void handleZubBtnClick(TZubButton* button);
    void handleShowHideBtn();
    void handleShowHideVerticalBtn();
    void handleInputSymbolBtn();
    void HandleInputSymbolEvent(const QString& symbol);

    TpriceDepthFr* Frame() const { return m_frame; }
    QString Caption() const { return m_caption; }
    QString CurrentMarket, SeriesKey, CurrentMonth, CurrentSymbol;
    QString PendExch, PendUnderlyer, PendMonth, PendSymbol;
    bool IsNormalShow = true;
    int ShowHideState = 0, LinkState = 0, VerticalState = 0, PopUpState = 0;
    bool ShowHideVisible = true;
    QStringList Months() const { return m_monthOrder; }

    QWidget* InputPanel = nullptr;
    QWidget* MarketPanel = nullptr;
    QWidget* SymbolPanel = nullptr;
    QLabel *lbMarket = nullptr, *lbSeries = nullptr, *lbMonth = nullptr, *lbSymbol = nullptr;
    Fennick::TColorCombobox *cmbMarket = nullptr, *cmbSeries = nullptr, *cmbMonth = nullptr,
                   *cmbSymbol = nullptr;
    Fennick::TColorRadioButton *crbFuture = nullptr, *crbOption = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitializeFrame();
    void processGetSeriesComplete(TsubList* list);
    void processComplete(TsubList* list);
    void ProcessFuture(TsubList* list);
    void ProcessOption(TsubList* list);
    void processGetSymbolComplete(TsubList* list);
    void processSubscribeSymbol(TsubItem* item);
    void ReceiveSymbol(TsubItem* item);
    void setItemListener(TsubItem*& slot, TsubItem* item, void (TKx2PriceDepthFrm::*method)(void*));
    void dropItem(TsubItem*& slot, void (TKx2PriceDepthFrm::*method)(void*));
    void onReceiveSymbol(void* sender);
    void onUpdateUI(void* sender);
    void onSubscribeSymbol(void* sender);
    QString monthKey(const QString& symbol, const TsubItem* item) const;
    void loadSymbols(const QStringList& symbols);
    void applyButtonStates();

    TpriceDepthFr* m_frame = nullptr;
    QString m_caption;
    bool m_seriesInit = false, m_symbolsInit = false;
    TsubList* m_marketList = nullptr;
    TsubList* m_seriesList = nullptr;
    TsubList* m_hsiList = nullptr;
    TsubItem* m_awaited = nullptr;   // setPendSymbol's item
    TsubItem* m_uiItem = nullptr;    // UpdateUIBySymbol's item
    TsubItem* m_staticItem = nullptr;  // processSubscribeSymbol's item
    int m_savedHeight = -1, m_savedWidth = -1;
    bool m_switching = false;
    bool m_seriesSorted = true;
    QHash<QString, QStringList> m_monthMap;
    QStringList m_monthOrder;
    TZubButton *m_showHideBtn = nullptr, *m_linkBtn = nullptr, *m_inputBtn = nullptr,
               *m_verticalBtn = nullptr, *m_popUpBtn = nullptr, *m_fiveBtn = nullptr,
               *m_tenBtn = nullptr;
    std::vector<TNotifyHandle> m_handles;
};
