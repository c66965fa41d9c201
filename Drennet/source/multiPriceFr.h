#pragma once

#include "colList.h"
#include "rtColor.h"
#include "rtStringGrid.h"

#include <QFont>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class TAttrObject;
namespace rt {
class ClockTimer;
}

// The grid of the watch list; a class of its own so layouts and styles can name it.
class TmultiPriceGrid : public rt::TStringGrid {
    Q_OBJECT
public:
    using rt::TStringGrid::TStringGrid;
};

using TShowEvent = std::function<void(QObject* sender, const QString& symbol)>;
using TSelectAttrItemEvent = std::function<void(TAttrObject* item, int attr, bool isShowOrder)>;
using TDblClickGridEvent = std::function<void(QObject* sender, const QString& symbol, int attr)>;
using TEditModeEvent = std::function<void(QObject* sender, bool inEditMode)>;

// The value new watch lists copy into ShowUpDownTick; the program sets it before it builds
// its multi-quote views.
extern bool DefaultShowUpDownTick;

// The watch list: one instrument per row, one attribute per column, kept live by the
// program's subscriptions. Rows are entries of symbols (grid row r shows entry r - 1). Updates
// repaint a row at once or, with a refresh interval, at most once per interval; a repaint
// writes only the cells whose text changed, and the grid paints only the rows in view.
class TmultiPriceFr : public QWidget {
    Q_OBJECT
public:
    explicit TmultiPriceFr(QWidget* owner = nullptr);
    ~TmultiPriceFr() override;

    // The cell text of an attribute (class-level; see multiPriceFormat).
    static QString attrMap(const TAttrObject* item, int attr, int P, int D, bool flag, int N,
                           bool I);
    // The default column set shared by frames given none of their own.
    static TcolList* defaultColumnSet();
    // Frees the shared default set (tests, so a new language builds it anew).
    static void resetDefaultColumns();

    // Rows and symbols.
    void setSymbol(int index, const QString& symbol);
    QString getSymbol(int index) const;
    int getCount() const { return int(m_entries.size()); }
    void setCommaSymbols(const QString& text);
    QString getCommaSymbols() const;
    void clear();
    QString GetSelectedSymbol() const;
    QString GetSelectedSeries() const;
    TAttrObject* itemAt(int index) const;
    // The attribute a grid column shows; 0 for none.
    int columnAttr(int col) const { return attrOfColumn(col); }
    void setTopRow(int row);
    void setLeftCol(int col);
    void SetConcealMktDataByExch(const QString& text);
    QString GetConcealMktDataByExch() const;
    void SetRefreshInterval(int ms);
    int RefreshInterval() const { return refreshInterval; }
    bool Throttled() const { return throttled; }
    void setEnterSymbol(bool on);
    bool getEnterSymbol() const { return enterSymbol; }
    virtual void processMessage(TAttrObject* item);
    virtual void refreshAll();
    void ForceRefreshAll() { refreshAll(); }
    void refreshEnterSymbolCol();
    virtual void processSpreadUpdate(TAttrObject* ladder);
    virtual void IntervalProcessMessage(TAttrObject* item);
    virtual void RefreshUI(TAttrObject* item);
    void RefreshOnTimer();

    // Columns, widths, fonts and form data.
    virtual void setColList(TcolList* set);
    void loadColList(TcolList* set);
    TcolList* getColList() const { return columns; }
    QFont getTextFont() const;
    virtual void setTextFont(const QFont& font);
    QFont getFixedFont() const;
    virtual void setFixedFont(const QFont& font);
    void setDefColWidth(int width);
    void resizeColumns();
    void AutoFitColumnWidth(bool all);
    void SetAutoFitColumnWidth(bool on);
    bool getAutoFitColumnWidth() const { return IsAutoFitColumnWidth; }
    QString getFormData() const;
    void setFormData(const QString& text);
    bool inHeaderEditMode() const { return m_headerEditMode; }

    virtual void MultiPricingColMove(int from, int to);
    virtual void ChooseFont();
    virtual void EditActionExecute();
    virtual void RemoveColExecute();
    virtual void AddColExecute();
    virtual void ChangeColExecute();

    // Colours.
    void setLabelColor(rt::TColor c);
    void setAlternateColor(rt::TColor c);
    void setSecondaryColor(rt::TColor c);
    void setMonthStrikeBGColor(rt::TColor c) { MonthStrikeBGColor = c; }
    void setMonthStrikeFGColor(rt::TColor c) { MonthStrikeFGColor = c; }
    void setBidColumnColor(rt::TColor c);
    void setAskColumnColor(rt::TColor c);
    void SetBidSizeColumnColor(rt::TColor c);
    void SetAskSizeColumnColor(rt::TColor c);
    void setColumnColor();
    void SetColorStyle(int style);
    void SetNeedFlashCell(bool on);
    void SetFlashCellInterval(int ms);
    void setColorScheme(const QString& name);
    void HandleRefreshCellTimer();
    rt::TColor LabelColor() const { return m_labelColor; }
    rt::TColor AlternateColor() const { return m_alternateColor; }
    rt::TColor SecondaryColor() const { return m_secondaryColor; }
    rt::TColor BidColumnColor() const { return m_bidColumnColor; }
    rt::TColor AskColumnColor() const { return m_askColumnColor; }
    rt::TColor BidSizeColumnColor() const { return m_bidSizeColumnColor; }
    rt::TColor AskSizeColumnColor() const { return m_askSizeColumnColor; }
    int ColorStyle() const { return m_colorStyle; }
    bool NeedFlashCell() const { return m_needFlashCell; }
    int FlashCellInterval() const { return m_flashCellInterval; }
    QString ColorScheme() const { return m_colorScheme; }
    // Gives a grid row its parity colour.
    void setRowParityColor(int gridRow);

    // Menus, mouse actions and host events.
    void SetAddPriceMenu(bool on);
    void SetRemovePriceMenu(bool on);
    void SetClearPriceMenu(bool on);
    void SetRenamePriceListMenu(bool on);
    void SetEnterFutureMenu(bool on);
    void SetRadarARivirMenu(bool on);
    void SetPriceDepthMenu(bool on);
    void SetOrderDepthMenu(bool on);
    void SetTickMenu(bool on);
    void SetVintrelMenu(bool on);
    void SetQuoteRequestMenu(bool on);
    void SetOptionsMenu(bool on);
    void SetOptionCalculatorMenu(bool on);
    void SetProductInfoMenu(bool on);
    void SetContractInfoMenu(bool on);
    void SetPriceAlertMenu(bool on);
    virtual void SetDoubleClickCopy(bool on) { doubleClickCopy = on; }
    bool GetDoubleClickCopy() const { return doubleClickCopy; }

    virtual void MultiPricingContextPopup(const QPoint& pos);
    virtual void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos,
                             bool doubleClick);
    virtual void MultiPricingMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods,
                                     QPoint pos);
    void MultiPricingMouseMove(Qt::KeyboardModifiers mods, QPoint pos);
    void DoCopyPrice(Qt::KeyboardModifiers mods, QPoint pos);
    void MultiPricingKeyUp(int key, Qt::KeyboardModifiers mods);
    void MultiPricingAfterEdit(int col, int row);
    void ChangeSymbol(int col, int row);
    void DispatchInputNewSym(int index, const QString& text);

    // The initial-margin column: margins of SPAN_ risk records by row symbol, series or
    // underlying; the most specific live record wins.
    QString initialMarginText(TAttrObject* item);
    QString SubscribeSymbol(TAttrObject* item);
    QString SubscribeSeries(TAttrObject* item, bool withStar);
    QString SubscribeUndSymbol(TAttrObject* item);
    void processInitialMarginData(TAttrObject* record);
    void RefreshInitialMarginColumn(const QString& margin, const QString& key);
    static QString GetSeries(const TAttrObject* item, bool& option);
    QString marginOf(const QString& key) const { return marginByKey.value(key); }

    virtual void EditPriceAlert();
    virtual void OnShowPriceDepth();
    virtual void OnShowTick();
    virtual void ShowOrderDepthActionExecute();
    virtual void ShowVintrelActionExecute();
    virtual void AddPriceActionExecute();
    virtual void RemovePriceActionExecute();
    virtual void ClearPriceListActionExecute();
    virtual void RenamePriceListActionExecute();
    virtual void ShowEnterFutureActionExecute();
    virtual void ShowRadarARivirActionExecute();
    virtual void ShowQuoteRequestActionExecute();
    virtual void ShowOptionsActionExecute();
    virtual void ProductInfoActionExecute();
    virtual void ContractInfoActionExecute();
    virtual void CabrosyulatorActionExecute();

    TmultiPriceGrid* MultiPricing = nullptr;
    QMenu* PricePopup = nullptr;
    // The popup menu's actions, by their names.
    QAction* action(const QString& name) const;

    // Published switches.
    bool autoExpand = false;
    bool CheckDuplicateSymbol = true;
    int MaxSymbolCount = 0;
    bool PopUpMaxCountWarning = true;
    int IniPrecision = 0;
    int PricePrecision = -1;
    int PriceDenominator = 0;
    bool IsShowImpliedPrice = false;
    bool ShowUpDownTick = false;
    bool LoadColWidth = false;
    bool MoveFirstCol = false;
    bool AddtoFirstCol = false;
    bool DisableSymbolSelect = false;
    bool IsNewPriceAlertModel = false;
    bool IsAllowRowMove = false;
    bool doubleClickCopy = false;
    bool PriceDepthMenuPopup = false, OrderDepthMenuPopup = false, TickMenuPopup = false,
         QuoteRequestMenuPopup = false, OptionsMenuPopup = false,
         OptionCalculatorMenuPopup = false;
    bool NeedPriceSizeFontColor = true;
    bool NeedFlashFontColor = false;
    rt::TColor MonthStrikeBGColor = 0x02FFC8B8;
    rt::TColor MonthStrikeFGColor = 0;
    rt::TColor BuyColor = 0x02E9BAB4;
    rt::TColor SellColor = 0x02C0BFEA;
    rt::TColor UpColor = 0, DownColor = 0, EqualColor = 0;
    rt::TColor FlashCellColor = 0x00DB8E00;
    rt::TColor FLashCellFontColor = 0;
    bool changeUIA = false;

    // Events.
    TShowEvent OnMenuShowPriceDepth, OnMenuShowOrderDepth, OnMenuShowTick, OnMenuShowVintrel,
        OnMenuShowEnterFuture, OnMenuShowRadarARivir, OnMenuShowQuoteRequest, OnMenuShowOptions,
        OnMenuShowProductInfo, OnMenuShowContractInfo, OnMenuShowCabrosyulator,
        OnMenuShowPriceAlert, OnMenuRenamePriceList;
    TSelectAttrItemEvent OnSelect;
    TDblClickGridEvent OnDblClickGridEvent;
    std::function<void(const QString& symbol)> OnSymbolsChanged;
    std::function<void(QObject* sender, int column)> OnCellDraw;
    TEditModeEvent EditModeEvent, OnBeforeEditMode;
    std::function<void(QObject* sender)> OnColumnsChanged, OnTextFontChanged;

    // The last mouse-down on the grid.
    int lastMouseX = 0, lastMouseY = 0;

protected:
    void showEvent(QShowEvent* event) override;

    struct Entry {
        QString symbol;
        TAttrObject* item = nullptr;
    };
    std::vector<Entry> m_entries;
    TcolList* columns = nullptr;
    // The frame's own copy of its set once the user edited columns.
    std::unique_ptr<TcolList> m_ownColumns;

    int symbolCol() const;
    int indexOfSymbol(const QString& symbol, int except = -1) const;
    QString normalizeSymbol(const QString& text) const;
    void listenTo(TAttrObject* item);
    void stopListening(TAttrObject* item);
    void removeEntry(int index);
    void queueAutoFit(int col);
    void updateCellTimer();
    TcolList& editableColumns();
    // The column dialog over the row item: a new column definition, or an edited copy of
    // column col (a custom column once its label or attribute changed); nullptr when the
    // user cancels.
    std::shared_ptr<Tcolinfo> newColumnFromDialog(TAttrObject* item);
    std::shared_ptr<Tcolinfo> editedColumnFromDialog(TAttrObject* item, int col);
    void writeCell(int col, int gridRow, const QString& text);
    // The attribute ids the updates since a row's last refresh carried; all for an image, a
    // close or a refresh that is no update.
    struct CarriedIds {
        bool all = false;
        std::vector<int> ids;
        bool has(int id) const;
    };
    void noteCarried(TAttrObject* item);
    void tickStep(TAttrObject* item, int gridRow);
    // The item's tick against its last price before (kept in the item), moved on.
    static QString tickOf(TAttrObject* item);
    // Colours the row's cells up or down against the previous close; with carried, only the
    // cells whose inputs moved (ticked: the tick step reset the last price's colour).
    void upDownColouring(TAttrObject* item, int gridRow, const CarriedIds* carried = nullptr,
                         bool ticked = true);
    void setMenuEntry(const char* actionName, bool on, const char* separator);
    int attrOfColumn(int col) const;
    void fitColumn(int col, bool headerInMeasuringFont);
    // Widens the columns whose texts a paint found cut, but none the user sized.
    void widenClippedColumns();
    void widenToText(int col, int gridRow);
    QFont measuringFont() const;

private:
    void buildMenu();
    void applyHeaderEditMode(bool on);

    bool enterSymbol = false;
    bool IsAutoFitColumnWidth = false;
    bool m_headerEditMode = false;
    bool autoFitPending = false;
    QStringList autoFitColumns;
    QHash<int, PColinfo> autoFitAttrs;
    bool concealActive = false;
    QStringList concealExchanges;
    QStringList pendingConceal;
    int refreshInterval = 0;
    bool throttled = false;
    std::vector<TAttrObject*> pendingItems;
    // Rows whose updates arrived while the list sat hidden in a shown window (a tab behind
    // another): written when it shows again.
    QSet<TAttrObject*> m_hiddenItems;
    QHash<const TAttrObject*, CarriedIds> m_carried;
    // Rows of a shown list whose updates arrived while they lay out of view (scrolled away
    // or below the window): what the updates carried is kept, and each row is written when a
    // paint finds it in view. Most rows of a long list are out of view at any time, and
    // nobody sees a figure formatted there.
    QSet<TAttrObject*> m_offViewItems;
    void writeRowsComingIntoView();
    // The price alert of the row's symbol, checked on every update whether or not the row is
    // in view, so its prompt comes when the price gets there.
    void checkRowAlert(const QString& symbol, TAttrObject* item, int gridRow);
    QSet<int> m_userSizedAttrs;
    bool m_feedUpdate = false;
    qint64 lastRefreshTick = 0;
    rt::ClockTimer* refreshTimer = nullptr;
    rt::ClockTimer* cellTimer = nullptr;
    bool flashPending = false;
    std::vector<QPoint> m_flashedCells;
    QHash<QString, TAttrObject*> ladderItems;
    rt::TColor m_labelColor = 0;
    rt::TColor m_alternateColor = 0x02FFC8B8;
    rt::TColor m_secondaryColor = 0x00FFFFFF;
    rt::TColor m_bidColumnColor = 0, m_askColumnColor = 0;
    rt::TColor m_bidSizeColumnColor = 0, m_askSizeColumnColor = 0;
    int m_colorStyle = 0;
    bool m_needFlashCell = false;
    int m_flashCellInterval = 1000;
    QString m_colorScheme;
    QString subscribeMargin(const QString& key, TAttrObject* item);
    bool isLive(const QString& key) const;
    QHash<QString, QString> marginByKey;
    bool rowDragging = false;
    int dragSourceRow = -1;
    bool refreshClickArmed = false;
    QHash<QString, QAction*> m_actions;
};

// A stand-alone window around one watch list.
class TMultiPriceFm : public QWidget {
    Q_OBJECT
public:
    explicit TMultiPriceFm(QWidget* owner = nullptr);
    QString getFormData() const;
    void setFormData(const QString& text);
    void SetLoadColWidth(bool on);
    TmultiPriceFr* multiPrice = nullptr;

private:
    bool m_loadColWidth = false;
};
extern TMultiPriceFm* MultiPriceFm;

// Layout helpers of the watch-list unit.
QString LibColToStr(rt::TColor colour);
QString LibColWidthToString(const rt::TStringGrid& grid);
bool LibColWidthFromString(rt::TStringGrid& grid, const QString& text, QString& message);
