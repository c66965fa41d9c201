#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QList>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class TBoundaryFilter;
class TBrokerInfo;
class TCTFControl;
class TCTFDataModel;
class TzubTrade;
namespace rt {
class TStringGrid;
}

// The "CTF" view: the central trade feed's completed trades of one exchange feed summed per
// broker, with grand totals and shares, each broker's trades filtered by market value, the
// buys and sells of one chosen broker, and a printable report.
class TKx2CTFFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2CTFFrm(QWidget* owner = nullptr);
    ~TKx2CTFFrm() override;

    QString GetFrameName() const override { return QStringLiteral("CTF"); }
    int GetFrameCategory() const override { return 8; }
    int GetFrameGroupIndex() const override { return 1; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 900, 590); }
    QString GetRequireEntitlement() const override { return QStringLiteral("CTF"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;

    void btnRefreshClick();
    // Writes the report and opens it; answers the file written.
    QString btnPrintClick();
    void cmbExchangesChange();
    void FilterTradesCheck();
    void edtFilterExit();
    void FrameEnter();
    void RefreshData(TObjectRef event, TObjectRef key);

    // The report as it is written, line by line.
    QStringList ReportLines() const;
    static bool IsMyTrade(const TzubTrade& trade, const QString& exchange);
    // Share text of a turnover in a total: 3 decimals and "%", "0.000%" of a total of 0.
    static QString ShareText(double turnover, double total);
    static QString MoneyText(double value);
    QString SelectedExchange() const;

    struct TBrokerRow {
        TBrokerInfo* broker = nullptr;
        QLineEdit* edits[6] = {};
        QComboBox* trades = nullptr;
        QRadioButton* pick = nullptr;
    };
    const QList<TBrokerRow>& Rows() const { return m_rows; }
    void ShowBrokerDetail(int row);

    QPushButton* btnRefresh = nullptr;
    QPushButton* btnPrint = nullptr;
    QComboBox* cmbExchanges = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblBroker = nullptr;
    QScrollArea* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QLineEdit* edtTotalBuy = nullptr;
    QLineEdit* edtTotalSell = nullptr;
    QLineEdit* edtTotalNet = nullptr;
    QLineEdit* edtTotalTurnover = nullptr;
    QRadioButton* RadioButtonall = nullptr;
    QRadioButton* RadioButton200 = nullptr;
    QRadioButton* RadioButton500 = nullptr;
    QRadioButton* RadioButton1000 = nullptr;
    QRadioButton* RadioButtonother = nullptr;
    QLineEdit* edtFilter = nullptr;
    QGroupBox* gb_tradedetail = nullptr;
    QLabel* lblBrokerid = nullptr;
    rt::TStringGrid* BuyTradeGrid = nullptr;
    rt::TStringGrid* SellTradeGrid = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void clearRows();
    void addBrokerRow(TBrokerInfo* broker);
    void RecalculateShare();
    // The filter of the chosen value; nullopt when a typed value is not a number.
    std::unique_ptr<TBoundaryFilter> getBoundaryFilter(bool* valid = nullptr) const;
    void fillTrades(TBrokerRow& row, const TBoundaryFilter& filter);
    void refillTrades(const TBoundaryFilter& filter);
    void clearDetail();
    QStringList titleCaptions() const;
    QList<QRadioButton*> filterRadios() const;

    std::unique_ptr<TCTFControl> m_control;
    TCTFDataModel* m_model = nullptr;
    QWidget* m_container = nullptr;
    QList<TBrokerRow> m_rows;
    QList<QLabel*> m_titles;
    TNotifyHandle m_data, m_colours;
};
