#pragma once

#include "OrderDepthInfo.h"
#include "colList.h"
#include "orderDepthFr.h"

#include <QList>
#include <QPoint>
#include <QSet>

#include <memory>

// The enhanced order-depth frames' source; the program's (TPriceSource::last()) when unset.
extern TPriceSource* EnhanceSubMgr;

// The futures order book of one instrument summed by price, in four display modes: 0 order
// depth (price and quantity), 1 basic (quantity, order count and combination quantity),
// 2 distribution (also the quantity in three order-size buckets) and 3 full (also the
// cumulative quantity and volume-weighted average from the best price outward). Every update
// rebuilds both sides' models from the order lists.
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
    void processSelectAttr(TAttrObject* item, int attr) override;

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
    bool isQtyEntryContainOrder(const TQtyEntry& bucket) const;
    void resizeColumns();
    void FitGridToFrame() { resizeColumns(); }

    const TOrderDepthInfo* bidModel() const { return m_bid.get(); }
    const TOrderDepthInfo* askModel() const { return m_ask.get(); }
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
    void generateColList();
    void clearGrid();
    void clearOrderDepthInfo();
    void displayOrderDepth();
    void paintSide(const TOrderDepthInfo& side, const QSet<QString>& ownPrices, bool bid);
    void ResizeInit();
    int separatorIndex() const;
    // Gives a cell a background of its own for this picture.
    void markCell(int col, int row, rt::TColor colour, bool selectedText = false);

    int m_mode = 0;
    TcolList m_columns;
    std::unique_ptr<TOrderDepthInfo> m_bid, m_ask;
    QSet<QString> m_ownBidPrices, m_ownAskPrices;
    QList<QPoint> m_marked;
};
