#pragma once

#include <initializer_list>

#include "colList.h"
#include "rtClock.h"
#include "rtColor.h"
#include "rtStringGrid.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class TAttrObject;
class TAMSPriceQuoteFrm;
class TdetailFr;
struct TTradeRecord;
class zubTickSize;
namespace Fennick {
class TColorCombobox;
class TColorEdit;
}  // namespace Fennick

enum TAMSPriceMode { Normal = 0, Enhance1 = 1, Enhance2 = 2 };

using TSymbolChgNotifyEvent =
    std::function<void(const QString& oldsymbol, const QString& newsymbol)>;
using TNotifyEvent = std::function<void(void* sender)>;

// One entry of the frame's palette: channel levels and the platform's entry flags.
struct TPaletteEntry {
    quint8 peRed, peGreen, peBlue, peFlags;
};
// The entry must not be collapsed into another one of the same colour.
constexpr quint8 PC_NOCOLLAPSE = 0x04;

// Cells of a grid that stand for attributes.
class TAMSSelectList {
public:
    struct Entry {
        int col, row, attr;
    };
    void clear() { m_entries.clear(); }
    void add(int col, int row, int attr) { m_entries.push_back({col, row, attr}); }
    int lookup(int col, int row) const;

private:
    std::vector<Entry> m_entries;
};

// The full quote of one instrument: day statistics on the left, best prices, tick sizes,
// depth and trades on the right, the broker queue, a name line with market-phase markers
// and a footer. Picking a value announces it through defaultSelection.
class TAMSPriceFr : public QWidget {
    Q_OBJECT
public:
    TAMSPriceFr(QWidget* owner, TAMSPriceMode mode, int options);
    ~TAMSPriceFr() override;

    void setSymbol(const QString& code);
    QString symbol() const { return m_symbol; }
    // Redraws from the current item at once (hosts pass nullptr to force it).
    void processAMSMessage(void* sender);

    void SetAMSPriceMode(TAMSPriceMode mode);
    TAMSPriceMode AMSPriceMode() const { return m_mode; }
    void SetMktDataMode(int mode);
    void setShowBrokerQueue(bool show);
    bool ShowBrokerQueue() const { return m_showBrokerQueue; }
    void setShowBrokerName(bool show);
    bool ShowBrokerName() const { return m_showBrokerName; }
    void SetDoubleClickCopy(bool on);
    bool doubleClickCopy() const { return m_doubleClickCopy; }
    void SetMktListForPriceBySpread(const QString& commaText);
    QString MktListForPriceBySpread() const;
    void SetMktListForPriceByField(const QString& commaText);
    QString MktListForPriceByField() const;
    void SetConcealMktDataByExch(const QString& commaText);
    QString ConcealMktDataByExch() const;
    void SetDetailSpecialBroker(const QString& commaText);
    QString SpecialBroker() const;
    void SetDetailSpecialBrokerColor(const QString& commaText);
    void HandleTradeInfoUpdate(const TTradeRecord* record, void* unused = nullptr);

    // Colours, fonts and sizing.
    void setLabelColor(rt::TColor c);
    void setLabelTextColor(rt::TColor c);
    void setBuyColor(rt::TColor c);
    void setBuyLabelColor(rt::TColor c);
    void setBuyTextColor(rt::TColor c);
    void setSellColor(rt::TColor c);
    void setSellLabelColor(rt::TColor c);
    void setSellTextColor(rt::TColor c);
    rt::TColor LabelColor() const { return m_labelColor; }
    rt::TColor LabelTextColor() const { return m_labelTextColor; }
    rt::TColor BuyColor() const { return m_buyColor; }
    rt::TColor BuyLabelColor() const { return m_buyLabelColor; }
    rt::TColor BuyTextColor() const { return m_buyTextColor; }
    rt::TColor SellColor() const { return m_sellColor; }
    rt::TColor SellLabelColor() const { return m_sellLabelColor; }
    rt::TColor SellTextColor() const { return m_sellTextColor; }
    void setColorScheme(const QString& name);
    QString ColorScheme() const { return m_colorScheme; }
    void setTextFont(const QFont& font);
    QFont getTextFont() const;
    void resizeColumns();
    void AdjustWidthAndHeight();
    // What the preferred size allows beyond the frame's content for a host window's border
    // and caption.
    static constexpr int PreferredMarginWidth = 16;
    static constexpr int PreferredMarginHeight = 36;

    QString exchange() const { return m_exchange; }
    TAttrObject* currentItem() const { return m_item; }

    // Published settings read and written by hosts.
    bool autoSizeFont = false;
    bool MarketClose = false;
    bool IsAutoWidthAndHeight = false;
    bool ShowBSInTradeRecord = false;
    QString LayoutSymbol;
    QRect PreferredRect;
    TNotifyEvent OnUpdate;
    TNotifyEvent OnSymbolChange;
    TSymbolChgNotifyEvent OnSymbolChanged;

    // Market-phase markers and the texts of the host's VCM, CAS and POS panels.
    bool isVCMSymbol = false, isCASSymbol = false, isPOSSymbol = false, isDualSymbol = false;
    bool isVCM = false, isCAS = false, isPOS = false;
    QString VCMValue, VCMREFPrice, VCMLowerPrice, VCMUpperPrice;
    QString CASValue, CASREFPrice, CASLowerPrice, CASUpperPrice;
    QString POSValue, POSREFPrice, POSLowerPrice, POSUpperPrice;
    QString RefLowerPrice, RefUpperPrice;

    // Designed controls.
    QWidget* Panel3;
    Fennick::TColorEdit* symbolEdit;
    QLabel* Label1;
    Fennick::TColorCombobox* warrantBox;
    Fennick::TColorCombobox* relatedBox;
    Fennick::TColorCombobox* lpBox;
    // The code picker of grey-market mode (nullptr otherwise); it replaces symbolEdit.
    Fennick::TColorCombobox* symbolBox = nullptr;
    QWidget* Panel1;
    rt::TStringGrid* LeftPriceGrid;
    rt::TStringGrid* RightPriceGrid;
    rt::TStringGrid* queueGrid;
    QWidget* Splitter1;
    QWidget* Splitter2;
    QWidget* Panel2;
    QLabel* freeLabel1;
    QLabel* freeLabel2;
    QPushButton* shieldBtn;
    QMenu* PopupMenu1;
    QAction* SelectFont;
    QAction* warrantDetail;
    QAction* showBrokerNameAction;
    QLabel* markerP;
    QLabel* markerV;
    QLabel* markerC;
    QLabel* markerD;
    // The per-click panel, built the first time MktDataMode 2 is chosen.
    TAMSPriceQuoteFrm* quoteFrm() const { return m_quoteFrm; }
    // The detail window last opened by the "Detail" action (nullptr once it closed).
    QWidget* detailWindow() const { return m_detailWindow; }
    void warrantDetailExecute();

    // Redraws done so far (hosts and tests watch the cycle).
    int redrawCount() const { return m_redrawCount; }
    // The minimum interval between redraws in milliseconds (from AMSPriceUpdateInterval).
    int updateInterval() const { return m_intervalMs; }
    void setUpdateInterval(int ms) { m_intervalMs = ms; }
    int bestRow() const { return m_mode == Enhance2 ? 1 : 6; }
    int depthRow() const { return bestRow() + 2; }
    // Picks the value of a cell as a click would (the grid's current cell and dispatch).
    void pickRight(int col, int row);
    void pickLeft(int col, int row);

    // The spread-ladder table shared by all quote frames.
    static const zubTickSize* ladderOf(const QString& key);
    static void addLadder(const QString& key, const QString& attr73);

    // Codes of the grey-market instruments, shared by all frames and never emptied.
    static QStringList& FGreyMktDataList();
    // The answer to the platform's palette query: 216 colours, every combination of the
    // levels 0, 51, 102, 153, 204 and 255, built once per process.
    static const std::vector<TPaletteEntry>& GetPalette();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void throttledUpdate();
    void listen(TAttrObject* item);
    void unlisten();
    void clearAll();
    void showConcealed();
    bool isConcealed(const QString& code, const QString& exch);
    bool isCountsLayout() const;
    bool isPriceLayout() const;
    void rebuildSelectMap();
    // True when it laid the grid out anew (its cells then start empty).
    bool shapeLeftGrid();
    void fillLeftGrid();
    void fillRightGrid();
    void fillBestAndDepth();
    void fillTicks();
    void fillCounts();
    void fillDepthPrices();
    void fillQueue();
    void fillTrades();
    void fillNameLine();
    void fillMarkers();
    void fillLinkBoxes();
    void placeLinkBoxes();
    static void fitBoxToCaption(QComboBox* box, const QString& caption);
    void fillExtraInfo();
    QString extraValue(int attr) const;
    bool isCallableContract();
    void buildColumnLists();
    // The extra-info list (short) or the detail window's list (full) of the product type.
    const TcolList* shortListOf(bool& full);
    void buildQuoteFrm();
    void fillQuoteFrm();
    void fitQuoteColumns();
    void quotePick(rt::TStringGrid* grid, QPoint pos, bool priceGrid);
    void applyQuoteColors();
    void greyRow(TAttrObject* row, int state);
    void fillSymbolBox();
    void greyEnter();
    QString typedCode() const;
    void applyColors();
    void rebuildBrokerTable();
    QString changeText() const;
    int pickedAttr(int attr) const;
    void dispatchPick(int attr);
    void gridMouse(rt::TStringGrid* grid, QPoint pos, bool left);
    void applyMouseMode();
    QString fmt(int attr, int p) const;
    // Whether a figure read from these ids may show differently than at the last redraw:
    // always, but in a redraw from the feed whose updates carried none of them.
    bool mayChange(std::initializer_list<int> ids) const;
    // Notes the ids a feed update carried, for the next redraw from the feed.
    void noteCarried(const TAttrObject* item);
    void feedRedraw();

    TAMSPriceMode m_mode = Normal;
    int m_options = 0;
    int m_mktDataMode = 0;
    QString m_symbol;
    QString m_exchange;
    TAttrObject* m_item = nullptr;
    TAttrObject* m_spreadItem = nullptr;
    QString m_spreadKey;
    bool m_cellPicked = false;
    int m_productType = 0;
    QString m_extraKey;
    QString m_linked, m_warrant, m_related;
    bool m_concealOn = false;
    QStringList m_conceal;
    QString m_concealCode;
    bool m_concealAnswer = false;
    QStringList m_bySpread, m_byField;
    QStringList m_specialBroker, m_specialColors;
    QHash<QString, rt::TColor> m_brokerTable;
    bool m_specialColorFlag = false;
    std::vector<QPoint> m_highlighted;
    bool m_showBrokerQueue = false;
    bool m_showBrokerName = false;
    bool m_doubleClickCopy = false;
    bool m_extraInfo = true;
    bool m_inLayoutSwitch = false;
    bool m_inFontChange = false;
    int m_limitRows = 0;
    int m_accruedRows = 0;
    int m_refFontSize = 0;
    QFont m_lastPriceFont;
    QString m_dualCode;
    QString m_colorScheme;
    rt::TColor m_labelColor = 0x00FF9888;
    rt::TColor m_labelTextColor = 0x00FFFFFF;
    rt::TColor m_buyColor = 0x00EBDCDC;
    rt::TColor m_buyLabelColor = 0x00EBDCDC;
    rt::TColor m_buyTextColor = rt::clWindowText;
    rt::TColor m_sellColor = 0x00DCDCEB;
    rt::TColor m_sellLabelColor = 0x00DCDCEB;
    rt::TColor m_sellTextColor = rt::clWindowText;
    TAMSSelectList m_rightMap, m_leftMap;
    TAMSPriceQuoteFrm* m_quoteFrm = nullptr;
    QPointer<QWidget> m_detailWindow;
    QString m_greyKey;
    bool m_fillingSymbolBox = false;
    // Extra-info rows: the product type and key they were last sized for.
    int m_extraType = -1;
    QString m_extraSizedKey;
    // Column lists of the extra-info rows (short) and the detail window (full).
    bool m_listsBuilt = false;
    TcolList m_warrantFull, m_warrantShort, m_cbbcFull, m_cbbcShort, m_stockFull, m_stockShort;
    // Redraw throttle: the last redraw's tick and a timer for the last update of a burst.
    int m_intervalMs = 0;
    qint64 m_lastRedraw = -1;
    rt::ClockTimer m_trailing;
    int m_redrawCount = 0;
    // The texts fmt gave, by id and precision. A redraw from the feed gives a kept text again
    // when none of the ids the updates since the last such redraw carried can change it;
    // every other redraw (a new symbol, a layout or setting, an image) formats all anew.
    mutable QHash<quint64, QString> m_fmtTexts;
    std::vector<int> m_carriedIds;
    bool m_collecting = false;     // ids are being noted since the last feed redraw
    bool m_carriedAll = false;     // one of the noted updates replaced the figures
    bool m_fromFeed = false;       // the redraw under way comes from the feed
    const std::vector<int>* m_fmtCarried = nullptr;  // set while a partial redraw runs
    const TAttrObject* m_fmtItem = nullptr;          // the item the kept texts are of
    // What the broker queue was last written from; its 80 cells are written again only when
    // one of these moved (the names come from the broker file, which may load later).
    struct QueueInputs {
        QString bids, asks;
        bool names = false;
        bool counts = false;
        int brokers = -1;
        int table = -1;
        bool operator==(const QueueInputs&) const = default;
    };
    QueueInputs m_queueInputs;
    bool m_queueKept = false;
    int m_brokerTableGeneration = 0;
};
