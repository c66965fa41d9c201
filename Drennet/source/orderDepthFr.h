#pragma once

#include "rtColor.h"
#include "rtStringGrid.h"
#include "zubFormat.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class TAttrObject;
class TElHashList;
class TPriceSource;

// One record of an order list of the order-depth item: "order id:quantity:price:type".
struct TOrderDepthRecord {
    QString orderID, qty, price;
    int orderType = 0;
};
// Records separated by ","; a record counts when its first three fields are present (they may
// be empty); a missing or unreadable type is 0, a plain order.
QList<TOrderDepthRecord> splitOrderDepthList(const QString& text);
// The same records as views into the list's text, which must outlive them; `records` is
// emptied first, so a caller can keep one vector from update to update.
struct TOrderDepthRecordView {
    QStringView orderID, qty, price;
    int orderType = 0;
};
void splitOrderDepthViews(QStringView text, std::vector<TOrderDepthRecordView>& records);
// A price of a record as a number: blanks around it and thousands separators are ignored;
// false for an empty text or no number.
bool depthNumber(QStringView text, double& v);

// The data rows' texts as one paint builds them (row 1 on), written to the grid once at the
// end: a cell that keeps its text keeps its laid-out text, so a busy book repaints cheaply.
class TDepthTexts {
public:
    void reset(int cols) {
        m_cols = cols;
        m_texts.clear();
    }
    QString& at(int col, int row) {
        const qsizetype index = qsizetype(row - 1) * m_cols + col;
        if (index >= m_texts.size())
            m_texts.resize((index / m_cols + 1) * m_cols);
        return m_texts[index];
    }
    QString get(int col, int row) const {
        const qsizetype index = qsizetype(row - 1) * m_cols + col;
        return index < m_texts.size() ? m_texts.at(index) : QString();
    }
    // Rows 1 to rowCount - 1 of every column: the built text, or empty.
    void flush(rt::TStringGrid* grid, int rowCount) const {
        for (int r = 1; r < rowCount; ++r)
            for (int c = 0; c < m_cols; ++c)
                grid->setCells(c, r, get(c, r));
    }

private:
    int m_cols = 0;
    QVector<QString> m_texts;
};

// What the two futures order-book frames share: the order-depth item "ORDERDEPTH_HKFE_" +
// symbol and the instrument's static image on the order-depth source, the reference price,
// denominator and precision taken from that image, the colours and their scheme, the own
// and combination markers, and picking a price for order entry.
class TOrderDepthFrameBase : public QWidget {
    Q_OBJECT
public:
    ~TOrderDepthFrameBase() override;

    void setSymbol(const QString& text);
    QString symbol() const { return m_symbol; }
    virtual void clearContent();
    // The frame's caption: the symbol and " Order Depth".
    QString Caption() const { return m_caption; }

    QFont getTextFont() const;
    virtual void setTextFont(const QFont& font) = 0;
    void setBuyColor(rt::TColor c) { m_buyColor = c; }
    void setSellColor(rt::TColor c) { m_sellColor = c; }
    virtual void setBuyTextColor(rt::TColor c) = 0;
    virtual void setSellTextColor(rt::TColor c) = 0;
    void SetBidSizeTextColor(rt::TColor c);
    void SetAskSizeTextColor(rt::TColor c);
    void setOrderTextColor(rt::TColor c);
    void setComboTextColor(rt::TColor c);
    void setAlternateColor(rt::TColor c);
    // Intervals below 1 are refused: every row test divides by it.
    void setAlternateInterval(int n);
    void setColorScheme(const QString& name);
    void SetColorStyle(int style);
    void RefreshColor();
    void setSummarize(bool on);
    void SetDoubleClickCopy(bool on);
    bool GetDoubleClickCopy() const { return m_doubleClickCopy; }

    rt::TColor BuyColor() const { return m_buyColor; }
    rt::TColor SellColor() const { return m_sellColor; }
    rt::TColor BuyTextColor() const { return m_buyTextColor; }
    rt::TColor SellTextColor() const { return m_sellTextColor; }
    rt::TColor AlternateColor() const { return m_alternateColor; }
    rt::TColor ComboTextColor() const { return m_comboTextColor; }
    int AlternateInterval() const { return m_alternateInterval; }
    QString ColorScheme() const { return m_colorScheme; }
    bool summarize() const { return m_summarize; }
    int ColorStyle() const { return m_colorStyle; }
    rt::TColor BidSizeColumnColor() const { return m_bidSizeColor; }
    rt::TColor AskSizeColumnColor() const { return m_askSizeColor; }

    // Published handlers.
    void ChooseFont();
    void SummaryClick();
    virtual void SelectedCell(int col, int row) = 0;
    void processMouseUp(Qt::MouseButton button, QPoint pos);
    virtual void FrameResize() = 0;

    // Stored settings. OrderIDList holds the user's order numbers as keys; not owned.
    TElHashList* OrderIDList = nullptr;
    int IniPrecision = -1;
    bool LoadColWidth = false;
    TGetSpreadMaxPrecisionEvent OnGetPrecisionBySpread;
    int DefPriceDenominator = -1;
    rt::TColor UpColor = rt::clRed;
    rt::TColor DownColor = 0x0000C000;
    rt::TColor EqualColor = rt::clWindowText;

    TAttrObject* depthItem() const { return m_depthItem; }
    TAttrObject* staticItem() const { return m_staticItem; }
    double referencePrice() const { return m_reference; }

    rt::TStringGrid* grid;
    QMenu* orderDepthMenu;
    QAction* fontAction;
    QAction* SummaryCheck;

protected:
    explicit TOrderDepthFrameBase(QWidget* owner);
    // The source the frame subscribes through: the frame class's own, else the program's.
    virtual TPriceSource* source() const = 0;
    // Whether a column holds prices that a click picks.
    virtual bool isPriceColumn(int col) const = 0;
    // Draws the item's current book.
    virtual void processMessage() = 0;
    // Called before a new symbol subscribes.
    virtual void symbolChanging() {}
    virtual void repaint() = 0;
    virtual void applyAlternateColor() = 0;
    virtual int minimumFontSize() const { return 1; }

    void detach();
    // The listener body: nothing may leave it, or the subscription drops the frame for good.
    void guarded(const char* what, const std::function<void()>& body);
    void processSymbolMsg();
    int ResetPricePrecision(const QString& spreadID) const;
    QString formatPrice(const QString& price) const;
    // Forgets the kept price texts when the instrument's image changed what they depend on.
    void checkPriceTexts();
    QString formatPrice(double price) const;
    // Up, down or equal colour of a price against the reference; false for no number.
    bool upDownColour(const QString& price, rt::TColor& out) const;
    bool upDownColour(double price, rt::TColor& out) const;
    bool isOwnOrder(const QString& orderID) const;
    bool alternateRow(int row) const { return row % m_alternateInterval == 0; }
    void paintRowBackground(int row);
    void attachMouse();
    void setOwnCaption(const QString& suffix);

    TDepthTexts m_texts;
    mutable QHash<QString, QString> m_priceTexts;
    QString m_priceSignature;
    QString m_symbol;
    QString m_caption;
    TAttrObject* m_staticItem = nullptr;
    TAttrObject* m_depthItem = nullptr;
    TPriceSource* m_listeningSource = nullptr;
    int m_precision = -1;
    int m_denominator = 0;
    double m_reference = 0;
    rt::TColor m_buyColor = rt::clWindow;
    rt::TColor m_sellColor = rt::clWindow;
    rt::TColor m_buyTextColor = rt::clWindowText;
    rt::TColor m_sellTextColor = rt::clWindowText;
    rt::TColor m_alternateColor = rt::clWindow;
    rt::TColor m_orderTextColor = rt::clWindowText;
    rt::TColor m_comboTextColor = 0x00C0C0C0;
    rt::TColor m_bidSizeColor = rt::clWindowText;
    rt::TColor m_askSizeColor = rt::clWindowText;
    int m_alternateInterval = 5;
    QString m_colorScheme;
    bool m_summarize = false;
    bool m_doubleClickCopy = false;
    int m_colorStyle = 0;
    // Font sizing of ResizeInit.
    double m_scale = 1.3;
    int m_divisor = 7;
    int m_minSize = 7;
    QString m_face;
    int m_lastWidth = 0;
};

// The full order book of a futures instrument: every resting order a row (bid quantity, bid
// price, separator, ask price, ask quantity), or one row a price with the summed quantity
// and the order count. Each quantity cell's hint is the running total of its side.
class TorderDepthFr : public TOrderDepthFrameBase {
    Q_OBJECT
public:
    explicit TorderDepthFr(QWidget* owner = nullptr);

    void clearContent() override;
    void setTextFont(const QFont& font) override;
    void setBuyTextColor(rt::TColor c) override;
    void setSellTextColor(rt::TColor c) override;
    void SelectedCell(int col, int row) override;
    void FrameResize() override;
    void resizeColumns();

    // The order-depth frames' source; the program's (TPriceSource::last()) when unset.
    static TPriceSource* subMgr;

protected:
    TPriceSource* source() const override;
    bool isPriceColumn(int col) const override { return col == 1 || col == 3; }
    void processMessage() override;
    void repaint() override;
    void applyAlternateColor() override;

private:
    void processMessagePerOrder();
    void processMessageSummarize();
    void ResizeInit();
    // The ink of a price cell, given the mark under it (none, or the own-order or combination
    // colour).
    void inkPriceCell(int col, int row, const QString& price, std::optional<rt::TColor> mark);
};
