#pragma once

#include "Kx2PLCostView.h"

#include <QHash>

class QAction;

// The "Trade Statistics" view: per position of the selected account the day's buys and
// sells, their averages, the nets, P&L in the contract and the base currency, turnover and
// market values; a chooser of its columns and "Close Position" for the selected row.
class TKx2TradeStatisticsFrm : public TKx2PLCostFrm {
    Q_OBJECT
public:
    explicit TKx2TradeStatisticsFrm(QWidget* owner = nullptr);

    QString GetFrameName() const override { return QStringLiteral("Trade Statistics"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    QString GetRequireEntitlement() const override { return QStringLiteral("TradeStatistics"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    void getHintsStr(int columnId, QString& text) override;
    QString getResourceStr(int columnId) const override;
    bool columnLeftAligned(int columnId) const override;
    void setDisplayData(TDisplayPortfolioData* record, TPositionDataClass* position, TPLPortfolio* pl,
                        TPortfolioClass* portfolio) override;
    void setDisplayDataForLong(TDisplayPortfolioData* record, TPositionDataClass* position,
                               TPLPortfolio* pl, TPortfolioClass* portfolio) override;
    void setDisplayDataForShort(TDisplayPortfolioData* record, TPositionDataClass* position,
                                TPLPortfolio* pl, TPortfolioClass* portfolio) override;
    void displayPLCostGridRow(TDisplayPortfolioData* record, int row) override;

    static QList<int> GetDefaultColumns();
    void SetColumns(const QList<int>& ids);
    void CustomizeColumnItemClick();
    // The chosen captions, "Symbol" first whatever the choice.
    void ColumnsChosen(const QStringList& captions);
    // The orders sent, none when the row has nothing to close.
    int ClosePositionItemClick();

    QAction* CustomizeColumnItem = nullptr;
    QAction* ClosePositionItem = nullptr;

    // The figures of one row, as the columns show them.
    struct TStatRow {
        double BOD = 0, DayBuy = 0, DaySell = 0, BuyAmount = 0, SellAmount = 0;
        double Deposit = 0, Withdraw = 0, TodayNet = 0, Net = 0;
        double AvgBuy = 0, AvgSell = 0, Market = 0, PrevClose = 0, Rate = 1, ContractSize = 1;
        double PL = 0, PLBase = 0, MarketValue = 0, MarketValueBase = 0, OptionValue = 0,
               OptionValueBase = 0;
        QString Currency, Exchange, Name;
    };
    const TStatRow* StatOf(const QString& key) const;

private:
    void buildRow(TDisplayPortfolioData* record, TPositionDataClass* position);
    QHash<QString, TStatRow> m_stats;  // by row key
    bool m_closeAllowed = false;
};
