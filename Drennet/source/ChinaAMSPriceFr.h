#pragma once

#include "rtColor.h"
#include "rtStringGrid.h"
#include "zubFormat.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class TAttrObject;

// Cells of the China quote's three value grids that stand for attributes.
class TChinaAMSSelectList {
public:
    enum TAMSGridType { agtCommittee, agtAskPrice, agtBidPrice, agtDetailed };
    enum TAMSPriceMode { apmFiveMode, apmTenMode };

    // The committee grid has no selectable cells: it adds nothing.
    void addSelection(int col, int row, int attr, TAMSGridType type);
    // The attribute of the first matching entry; -1 when none.
    int attrOf(int col, int row, TAMSGridType type) const;
    void setupSelection(TAMSPriceMode mode);

private:
    struct TChinaAMSSelect {
        int col, row, attr;
    };
    std::vector<TChinaAMSSelect> m_lists[3];
};

// A compact quote panel in the manner of mainland-China quote screens: the symbol entry and
// the instrument's name, the ratio and difference of bid and ask quantities, the ask ladder
// above the bid ladder (best prices meeting in the middle) and the day's statistics; prices
// are coloured against the previous close, and bond prices are shown in whole-and-fraction
// form. The frame sizes its columns to the longest texts and reports its preferred width.
class TChinaAMSPriceFr : public QWidget {
    Q_OBJECT
public:
    // The layout modes of this frame, kept apart from the full quote's modes of that name.
    using TAMSPriceMode = TChinaAMSSelectList::TAMSPriceMode;
    using TAMSGridType = TChinaAMSSelectList::TAMSGridType;
    static constexpr TAMSPriceMode apmFiveMode = TChinaAMSSelectList::apmFiveMode;
    static constexpr TAMSPriceMode apmTenMode = TChinaAMSSelectList::apmTenMode;

    explicit TChinaAMSPriceFr(QWidget* owner = nullptr);
    ~TChinaAMSPriceFr() override;

    // A code holding "|", CR or LF is refused: it could not travel as one request field.
    void setSymbol(const QString& text);
    QString symbol() const { return m_symbol; }
    void SetAMSPriceMode(TAMSPriceMode mode);
    TAMSPriceMode AMSPriceMode() const { return m_mode; }
    void setColorScheme(const QString& name);
    QString ColorScheme() const { return m_colorScheme; }
    void SetBackgroundColor(rt::TColor c);
    void setLabelColor(rt::TColor c);
    void SetQuantityColor(rt::TColor c);
    void setSymbolColor(rt::TColor c);
    rt::TColor LabelColor() const { return m_label; }
    void SetDoubleClickCopy(bool on);
    bool GetDoubleClickCopy() const { return m_doubleClickCopy; }
    void SetLoginLangCode(int code);
    void SetPriceAutoColWidth(int w);
    void SetQtyAutoColWidth(int w);
    void SetCommThanColWidth(int w);
    void SetCommSendColWidth(int w);
    int PriceAutoColWidth() const { return m_priceColWidth; }
    void SetMinFrameWidth(int w) { m_minFrameWidth = w; }
    void SetOnSizeChanged(std::function<void(int width)> event) {
        m_onSizeChanged = std::move(event);
    }
    QString CurrentSymbol() const { return m_currentSymbol; }
    void SetNewRect(const QRect& r) { m_preferred = r; }
    QRect NewRect() const { return m_preferred; }
    void SetPriceDenominator(int d) { PriceDenominator = d; }
    void SetPricePrecision(int p) { PricePrecision = p; }
    void SetFullMarketStyle(bool on) { m_fullMarketStyle = on; }
    TAttrObject* uAMSPriceData() const { return m_item; }
    // The frame's caption: the name line.
    QString Caption() const { return m_caption; }

    // Published handlers.
    void edtSymbolKeyDown(int key);
    // Runs processAMSMessage for the current item at once.
    void refresh();

    // Value formatting of bond and multiplied prices.
    static double toNumber(const QString& text);
    double CheckValue(double x) const;
    bool isBondValueValid(const QString& text) const;
    double genBondValueByStr(const QString& text, int denominator) const;
    static QString BondFormatFloat(int denominator, double x);
    QString SetValue(const QString& symbol, double x);
    // The cell re-formatting step: the frame's own text for a formatter's text, or the
    // formatter's when the instrument has no denominator.
    QString reformat(const QString& text);
    bool denominatorKnown() const { return m_denominatorKnown; }

    // Stored settings.
    rt::TColor ClosePriColor = rt::clWhite;
    rt::TColor UpPriColor = rt::clRed;
    rt::TColor DownPriColor = 0x0032CD32;
    TGetSpreadPrecisionEvent OnGetPrecisionBySpread;
    int PriceDenominator = -1;
    int PricePrecision = -1;
    double ClampMin = -2000000000.0;
    double ClampMax = 2000000000.0;

    QWidget* pnlSymbol;
    QLineEdit* edtSymbol;
    QLabel* lblSymbol;
    QWidget* pnlData;
    rt::TStringGrid* CommitteeGrid;
    rt::TStringGrid* AskPriceGrid;
    rt::TStringGrid* BidPriceGrid;
    rt::TStringGrid* DetailedInfoGrid;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void processAMSMessage();
    void buildLabels();
    void fillCommittee();
    void fillLadders();
    void fillStatistics();
    void AdjustGridColAndFrmWidth();
    void applyColWidths();
    rt::TColor priceColour(int id) const;
    rt::TColor colourOfDifference(double d) const;
    double number(int id) const;
    int levels() const { return m_mode == apmTenMode ? 10 : 5; }
    int px(const QFont& font) const;
    QFont dataFont() const;
    void gridMouseUp(rt::TStringGrid* grid, TAMSGridType type, QPoint pos);
    void wireGrid(rt::TStringGrid* grid, TAMSGridType type);
    void setPriceCell(rt::TStringGrid* grid, int col, int row, int id);

    TChinaAMSSelectList m_select;
    TAMSPriceMode m_mode = apmFiveMode;
    TAMSPriceMode m_curMode = apmFiveMode;
    QString m_symbol;
    QString m_caption;
    QString m_currentSymbol;
    QString m_colorScheme;
    TAttrObject* m_item = nullptr;
    bool m_selectable = false;
    bool m_doubleClickCopy = false;
    bool m_fullMarketStyle = false;
    bool m_denominatorKnown = false;
    int m_denominator = -1;
    rt::TColor m_background = 0x00404040;
    rt::TColor m_quantity = 0x0000D7FF;
    rt::TColor m_label = rt::clWhite;
    rt::TColor m_symbolColour = 0x00E9BD6B;
    int m_loginLangCode = 1;
    int m_priceColWidth = 0, m_qtyColWidth = 0, m_commThanWidth = 0, m_commSendWidth = 0;
    int m_labelWidth = 0, m_label2Width = 0, m_commLabelWidth = 0, m_commLabel2Width = 0;
    int m_minFrameWidth = 0;
    int m_updateCounter = 0;
    QRect m_preferred;
    const QFont* m_priceDataFont = nullptr;
    std::function<void(int)> m_onSizeChanged;
};
