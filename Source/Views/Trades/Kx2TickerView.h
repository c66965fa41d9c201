#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QList>

class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;
class TAttrObject;

// The "Ticker" view: the trades of one futures or options contract as they happen, one line a
// trade, the user's own trades marked with a red star and those the feed flags with a plain one.
// It keeps the lines of every contract it has shown while it stays open.
class TKx2TickerViewFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2TickerViewFrm(QWidget* owner = nullptr);
    ~TKx2TickerViewFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Ticker"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 312, 300); }
    QString GetRequireEntitlement() const override { return QStringLiteral("HKFETrade"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;

    void SetExch(const QString& exchange);
    void setSeries(const QString& series);
    void SetSymbol(const QString& symbol);
    void HandleUpdate(TAttrObject* item);
    void cmbExchangeChange();
    void cmbSeriesChange();
    void eSymbolChange();

    // The line of a trade text (attribute 110), empty when it is not one; `key` gets the
    // trade key.
    QString TradeLine(const TAttrObject& item, QString* key) const;
    QString CurrentSymbol() const { return m_current; }
    QStringList ShownLines() const;
    QString Caption() const;
    bool Ascending() const { return m_ascending; }

    // Lines kept of one contract; the oldest go first past it.
    static constexpr int kMaxLines = 2000;

    QListWidget* FMyView = nullptr;
    QWidget* Panel1 = nullptr;
    QComboBox* cmbExchange = nullptr;
    QComboBox* cmbSeries = nullptr;
    QComboBox* cmbMonth = nullptr;
    QComboBox* eSymbol = nullptr;
    QRadioButton* crbFuture = nullptr;
    QRadioButton* crbOption = nullptr;

private:
    struct TTickerLine {
        QString text;
        QString key;
    };
    void build();
    void fillSeries(const QString& exchange, const QStringList& members);
    void fillContracts(const QString& key, const QStringList& members);
    void showLines();
    void captionChanged();
    QString seriesKey(const QString& series) const;

    QHash<QString, QList<TTickerLine>> m_lines;
    QHash<TAttrObject*, QString> m_items;
    QString m_current, m_shown, m_exchange, m_series, m_seriesList;
    QString m_pendingSeries, m_pendingSymbol;
    bool m_ascending = false;
    bool m_filling = false;
    TNotifyHandle m_colours, m_exchangeList;
};
