#pragma once

#include "OrderDepthInfo.h"
#include "colList.h"
#include "orderDepthFr.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <vector>

// The enhanced order-depth frames' source; the program's (TPriceSource::last()) when unset.
extern TPriceSource* EnhanceSubMgr;

// The futures order book of one instrument summed by price, in four display modes: 0 order
// depth (price and quantity), 1 basic (quantity, order count and combination quantity),
// 2 distribution (also the quantity in three order-size buckets) and 3 full (also the
// cumulative quantity and volume-weighted average from the best price outward). Both sides'
// models are kept and brought to each update's book by order id; the picture remembers what
// each side's row was written from and writes only the cells whose figures moved.
class TEnhanceOrderDepthFr : public TOrderDepthFrameBase {
    Q_OBJECT
public:
    explicit TEnhanceOrderDepthFr(QWidget* owner = nullptr);
    ~TEnhanceOrderDepthFr() override;

    void clearContent() override;
    // Display modes outside 0-3 are refused and the current one kept.
    void setColList(int mode);
    int displayMode() const { return m_mode; }
    void setTextFont(const QFont& font) override;
    void setBuyTextColor(rt::TColor c) override;
    void setSellTextColor(rt::TColor c) override;
    void SelectedCell(int col, int row) override;
    void FrameResize() override;

    // Helpers.
    // "8", "9", "10" (bid) or "11", "12", "13" (ask) for quantities up to 5, 6-50 and above;
    // empty for a negative one. Throws rt::EConvertError for a quantity that is no integer.
    static QString getOrderLevel(const QString& qty, bool bid);
    static QString IntegerFormat(int v);
    static QString IntegerFormatEx(int v, int m);
    static QString getQtyFormat(int q, int o, int k);
    static QString getQtyFormatEx(int q, int o, int k, int mq, int mo, int mk);
    struct TMaxSums {
        int qty = 0, orders = 0, combo = 0;
    };
    static TMaxSums GetMaxSumValue(const TOrderDepthInfo& side);
    static TMaxSums GetMaxSumValueEx(const TOrderDepthInfo& side, const QString& level);
    // The buckets of a price whose quantity is the smallest, when the price has two or more
    // buckets of unequal quantities; else none.
    static QList<const TQtyEntry*> GetSmallerQtyList(const TPriceEntry& entry);
    void resizeColumns();
    void FitGridToFrame() { resizeColumns(); }

    // The column of an attribute id in the current mode; -1 when the mode has none.
    int columnOf(int id) const;

protected:
    TPriceSource* source() const override;
    bool isPriceColumn(int col) const override;
    void processMessage() override;
    void repaint() override { displayOrderDepth(); }
    void applyAlternateColor() override;
    void symbolChanging() override { clearGrid(); }
    int minimumFontSize() const override { return 7; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What one side's row of the picture was last written from.
    struct TRowShown {
        // Unknown: its cells may hold anything (a new picture, a row brought back); Empty: the
        // side has no price on this row and its cells are empty.
        enum State : quint8 { Unknown, Empty, Shown } state = Unknown;
        bool own = false;
        QString price;
        double priceValue = 0;
        int qty = 0, orders = 0, combo = 0;
        bool bucket[3] = {};
        int bucketSums[3][3] = {};  // quantity, orders and combination quantity of each bucket
        bool otherBucket = false;   // a bucket of no column (negative quantities) and its quantity
        int otherQty = 0;
        qint64 running = 0;
        double amount = 0;
        quint32 marked = 0;  // the side's columns given a background of their own, as bits
    };
    struct TSideShown {
        std::vector<TRowShown> rows;
        // The widths the quantity texts align to (of the side's maxima; 0 for a zero maximum):
        // the price's, then each bucket's; quantity, orders, combination quantity.
        int widths[4][3] = {};
    };
    // What every cell's look depends on besides its own figures.
    struct TPictureKey {
        int mode = -1, precision = 0, denominator = 0, colorStyle = 0;
        double reference = 0;
        rt::TColor up = 0, down = 0, equal = 0, order = 0;
        QString priceSignature;
        bool operator==(const TPictureKey&) const = default;
    };

    void generateColList();
    void clearGrid();
    void clearOrderDepthInfo();
    // Writes the whole picture again (a new mode, colours or rows), or, when `changes` and the
    // grid still holds what the last picture wrote, only the cells whose figures moved.
    void displayOrderDepth(bool changes = false);
    void paintSide(const TOrderDepthInfo& side, const QSet<QString>& ownPrices, bool bid);
    void forgetPicture();
    void ResizeInit();
    int separatorIndex() const;
    // Gives a cell a background of its own for this picture; `marked` keeps the column.
    void markCell(int col, int row, rt::TColor colour, quint32& marked, bool selectedText = false);

    int m_mode = 0;
    TcolList m_columns;
    std::unique_ptr<TOrderDepthInfo> m_bid, m_ask;
    QSet<QString> m_ownBidPrices, m_ownAskPrices;
    TSideShown m_shown[2];  // bid, ask
    TPictureKey m_pictureKey;
    quint64 m_shownGeneration = 0;
    bool m_pictureKnown = false;
    // The averages' texts by value: they stay near the best prices, so a few hundred serve.
    QHash<qint64, QString> m_bidAvgTexts, m_askAvgTexts;
    // Kept from update to update, so reading a book allocates nothing once it has run; their
    // views point into the item's texts and are read only while an update runs.
    std::vector<TOrderDepthRecordView> m_records[2];
    std::vector<TDepthOrder> m_book[2];
};
