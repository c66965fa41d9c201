#pragma once

#include "ChangeNotifier.h"
#include "rtColor.h"

#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class TFormatter;
class TFrameKx2Base;
class TManualPrincipalSelect;
class TShortSellTypeSelect;
class THedgeTypeSelect;
class TZUBSEHKManuBaseList;
class TexchOrder;
class TzubOrder;
class TzubSEHKManuTrade;
class TzubTrade;
namespace rt {
class TStringGrid;
}

// The modification of a manual trade's principal, short sell and hedge.
class TManuModFrm : public QDialog {
    Q_OBJECT
public:
    explicit TManuModFrm(QWidget* owner = nullptr);
    void SetTrade(const TzubTrade* trade);
    int GetHedge() const;
    int GetShortSell() const;
    int GetPrincipal() const;

    TManualPrincipalSelect* PrinCB = nullptr;
    TShortSellTypeSelect* SSCB = nullptr;
    THedgeTypeSelect* HEDCB = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancel = nullptr;
};

// The grid of SEHK manual trades with its legend, the All / Manual / Odd Lot filter, the
// Reject button and a status bar. Every completed, unbooked buy raises one alert until it
// is booked or rejected.
class TManuTradeMon : public QFrame {
    Q_OBJECT
public:
    explicit TManuTradeMon(QWidget* owner = nullptr);
    ~TManuTradeMon() override;

    void LoadList(TZUBSEHKManuBaseList* list);
    void ShowManualTrades();
    void ShowOddLotTrades();
    void ShowAllTrades();
    void TradeChanged(TzubSEHKManuTrade* trade);
    void RefreshTradeRow(TzubTrade* trade);
    void ExchOrderChanged(TexchOrder* exch);
    void BookingPlaced(const TzubOrder* order);
    void NodeSelected(int row);
    TzubTrade* GetSelectedTrade() const;
    void SetActions(const QString& text, int set);
    void FRejectClick();
    void FModifyClick();
    void ColumnClick(int column);
    QString GetLayout() const;
    void SetLayout(const QString& text);
    void ApplyColors(const TFrameKx2Base& base);
    void SetGridColor(rt::TColor colour);
    void SetFixedColor(rt::TColor colour);
    void SetStatusText(const QString& text);
    QString StatusText() const;

    // The row of a trade number, -1 when not shown; the trade a row shows.
    int RowOf(const QString& tradeNo) const;
    TzubTrade* TradeAt(int row) const;
    QStringList Fields() const { return m_fields; }
    bool IsPending(const QString& tradeNo) const { return m_pending.contains(tradeNo); }
    int PendingCount() const { return int(m_pending.size()); }

    std::function<void(TzubTrade* trade)> OnTradeSelected;
    // 0 modify, 1 reject.
    std::function<void(TzubTrade* trade, int action)> OnManualTradeAction;
    // Whether the user may act on manual trades now (asked again at every press).
    std::function<bool()> IsActionAllowed;

    rt::TStringGrid* TradeView = nullptr;
    QPushButton* FReject = nullptr;
    QPushButton* FModify = nullptr;
    QLabel* ManuTrStatusBar = nullptr;
    QRadioButton* rbAll = nullptr;
    QRadioButton* rbManual = nullptr;
    QRadioButton* rbOddLot = nullptr;
    QGroupBox* gbTradeType = nullptr;

private:
    void build();
    void BuildColumns();
    void FillRow(TzubTrade* trade, int row);
    void clearRows();
    void insertTop(TzubTrade* trade);
    void raiseAlert(const QString& tradeNo, bool clear);
    void removePending(const QString& tradeNo);
    void reindex();
    QString captionOf(const QString& field) const;

    std::unique_ptr<TFormatter> m_formatter;
    std::unique_ptr<TzubOrder> m_alertCarrier;
    TManuModFrm* m_modify = nullptr;
    QList<TzubTrade*> m_rowTrades;  // by grid row - 1
    QHash<QString, int> m_rowIndex; // trade number to grid row
    QStringList m_fields;
    QMap<QString, QString> m_captions;
    QMap<QString, int> m_widths;
    QSet<QString> m_pending;
    QString m_sortField = QStringLiteral("RQty");
    bool m_descending = false;
    int m_selected = -1;
    bool m_moving = false;
    bool m_bulk = false;
    TNotifyHandle m_cleared;
};
