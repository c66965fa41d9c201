#pragma once

#include "ChangeNotifier.h"
#include "rtColor.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QTimer;
class QLabel;
class QWidget;
class TsubItem;
class TSpreadTable;
namespace Fennick {
class TColorEdit;
}
namespace rt {
class TStringGrid;
}

// One trade of the ticker text: quantity, price and the key that tells trades apart.
struct TTickerData {
    QString Qty, Price, Key;
};

// Collapses every run of blanks of the trimmed text to one blank.
QString RemoveSpace(const QString& text);
// The fields of a ticker text: its words between runs of blanks, read as comma text.
QStringList TickerFields(const QString& text);

// The live market of a ticket's symbol: five bid and ask levels, the last five trades and
// the day's figures. A click on a price (a double click, by preference) hands the level to
// the ticket; "Auto Price" keeps handing the chosen bid or ask level over as it moves.
class TKx2EntryPriceDepthFrm : public QWidget {
    Q_OBJECT
public:
    enum Column { colBQty = 0, colBid = 1, colAsk = 2, colAQty = 3, colLast = 4, colLQty = 5 };

    explicit TKx2EntryPriceDepthFrm(QWidget* owner = nullptr);
    ~TKx2EntryPriceDepthFrm() override;

    void InitializeFrame();
    void InitUI();
    void InitConfig();
    void RegisterCallback();
    void UnRegisterCallback();
    void SetSymbol(const QString& symbol);
    QString Symbol() const { return m_symbol; }
    void UnSubscribeSymbol();
    void ClearGrid();
    void UpdateSymbolItem(void* item);
    void UpdateGrid();
    void UpdateEdit();
    int GetPricePrecision(double price);
    void RefreshColor();
    void UpdateColor();
    void UpdateFont();
    void UpdateCopyPriceTessaline();
    void UpdateDataPrecision();
    void UpdateMktDataColorStyle();
    void UpdateSpreadTable(TSpreadTable* table);
    // Hands the cell's level over; false when the cell gives no price.
    bool ProcessGridSelectedCell(int col, int row);
    void ProcessGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos,
                              bool doubleClick);
    void CheckAutoPrice();
    QString GetChangeStr();
    QString CutSeroOfPrecision(const QString& text) const;

    // (item, attribute id, 0, with-quantity)
    std::function<void(TsubItem* item, int attr, int zero, bool withQty)> OnSelectPrice;

    rt::TStringGrid* sagPriceDepth = nullptr;
    QWidget* pnlBottom = nullptr;
    Fennick::TColorEdit *edtOpen = nullptr, *edtClose = nullptr, *edtHigh = nullptr,
                        *edtLow = nullptr, *edtChange = nullptr, *edtVolume = nullptr,
                        *edtTrn = nullptr;
    QCheckBox* chkAutoPrc = nullptr;
    TsubItem* Item() const { return m_item; }
    const QList<TTickerData>& Tickers() const { return m_tickers; }
    // Whether a frame runs: updates now wait for its end to be shown.
    bool FrameRunning() const;
    double ReferencePrice() const { return m_referencePrice; }
    int Precision() const { return m_precision; }
    int ColorStyle() const { return m_colorStyle; }
    int SelectedRow() const { return m_selRow; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool UpdateTickerList();
    void UpdateTickerCells();
    rt::TColor GetColor(double value) const;
    QString priceText(int attr) const;
    QString formatPrice(double value, int precision) const;
    void resetCellFonts();
    void layoutBottom();
    // Formats what the updates of the frame carried (m_frameIds, or everything).
    void formatFrame();
    // Whether the text or colour read from attr can differ since the last formatting.
    bool mayChange(int attr) const;
    bool carried(int id) const;

    QString m_symbol;
    TsubItem* m_item = nullptr;
    int m_precision = -1;
    QList<TTickerData> m_tickers;
    int m_selRow = 0, m_selCol = -1;
    int m_bondDenominator = 0;
    int m_colorStyle = 0;
    rt::TColor m_upColor = 0, m_downColor = 0, m_equalColor = 0;
    rt::TColor m_buyFont = 0, m_sellFont = 0;
    double m_referencePrice = 0;
    bool m_spreadChanged = false;
    bool m_fullMarket = false;
    bool m_precisionFixed = false;
    bool m_registered = false;
    QList<QLabel*> m_labels;
    std::vector<TNotifyHandle> m_handles;
    TNotifyHandle m_spreadHandle;
    // A busy symbol updates far more often than a screen shows: the panel formats and shows
    // its changes at most once a frame of kPaintIntervalMs, which runs while updates come.
    static constexpr int kPaintIntervalMs = 40;
    QTimer* m_paintTimer = nullptr;
    // While a frame's updates are formatted, the ids they carried: the grid and edits format
    // only what those can change. Null otherwise, and for an update that replaces the item's
    // figures or a change of how they are formatted: then everything is formatted.
    const std::vector<int>* m_carried = nullptr;
    // The ids the updates of the running frame carried, whether one of them needs everything
    // formatted, whether any came since the frame's last formatting, and whether a trade
    // joined the ticker since its cells were written.
    std::vector<int> m_frameIds;
    bool m_frameAll = false;
    bool m_frameDue = false;
    bool m_tickersMoved = false;
    // The texts of the trades' cells, as m_tickers (empty: not formatted yet), and the
    // precision they were formatted with.
    QList<std::pair<QString, QString>> m_tickerTexts;
    int m_tickerPrecision = -2;
    // Price texts by the value they were made from: the depth's prices come and go among a
    // few ticks. Kept while the settings and the figures a price is written with stay (see
    // PriceTextsKey); the full market style works each price's decimals out and keeps none.
    struct PriceTextsKey {
        const TsubItem* item = nullptr;
        const TsubItem* staticItem = nullptr;
        QString staticDenominator, staticMultiplier, staticMarket;
        QString code, denominatorText;
        int precision = -2, denominator = 0, bondStyle = 0;
        bool fullMarket = false;
        bool operator==(const PriceTextsKey&) const = default;
    };
    mutable QHash<QString, QString> m_priceTexts;
    // The trades' prices the same way, by value and precision.
    mutable QHash<std::pair<QString, int>, QString> m_tradePriceTexts;
    mutable PriceTextsKey m_priceTextsKey;
    // Empties the kept price texts when what they were written with moved.
    void checkPriceTexts() const;
    // What the shown texts were formatted with; a change formats everything again.
    int m_formattedPrecision = -2;
    double m_formattedReference = 0;
    bool m_formattedAll = false;
};
