#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QVector>

#include <vector>

struct TMarketTurnoverItem;
namespace rt {
class TStringGrid;
}

// "Market Turnover": every trading route's buy, sell and total turnover of the day and the
// quota it has left, one row per route, kept live from the order server's figures.
class TMarketTurnoverFr : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TMarketTurnoverFr(QWidget* owner = nullptr);
    ~TMarketTurnoverFr() override;

    QString GetFrameName() const override { return QStringLiteral("MarketTurnoverFr"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override { return 3; }
    int GetFrameMenuItemIndex() const override { return 22; }
    QString GetMenuCaption() const override { return QStringLiteral("Market Turnover"); }
    QString GetTitleCaption() const override { return QStringLiteral("Market Turnover"); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return {0, 0, 850, 300}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("OEMKTTurnover"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    // The cell text of an amount: empty for 0, in millions with "M" from a million up.
    static QString AmountText(double value);

    // The grid row of a route (by its key); -1 when not shown.
    int RowOf(const QString& key) const { return m_rowOf.value(key.toUpper(), -1); }
    // The attributes of the shown columns, left to right.
    QVector<int> Columns() const { return m_cols; }
    void UpdateItem(TMarketTurnoverItem* item);

    rt::TStringGrid* Grid = nullptr;

private:
    void build();
    void setColumns(const QVector<int>& attrs, const QVector<int>& widths);
    QString cellText(int attr, const TMarketTurnoverItem* item) const;
    void fillRow(int row, const TMarketTurnoverItem* item);
    void applyColours();
    void applyFonts();

    QVector<int> m_cols;
    // Rows are found by the route's key, not its name: the name changes when the server
    // first names the route's markets, and the row must be renamed in place.
    QHash<QString, int> m_rowOf;
    std::vector<TMarketTurnoverItem*> m_rows;  // row r + 1 shows m_rows[r]
    bool m_opened = false;
    std::vector<TNotifyHandle> m_handles;
};
