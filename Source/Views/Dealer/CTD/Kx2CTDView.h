#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TCrossTradeDeviceControl;
class TFormatter;
class TexchOrder;
class TsubItem;
class TsubList;
class TsubListData;
class TzubTrade;
namespace Fennick {
class TColorEdit;
}
namespace rt {
class TStringGrid;
}

// The "CTD" view: the cross orders and cross trades of one broker on SEHK, asked of the
// order server and shown from the exchange orders and trades the order list announces;
// one order, a symbol's orders or a market's orders can be cancelled.
class TKx2CTDFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2CTDFrm(QWidget* owner = nullptr);
    ~TKx2CTDFrm() override;

    QString GetFrameName() const override { return QStringLiteral("CTD"); }
    int GetFrameCategory() const override { return 8; }
    int GetFrameGroupIndex() const override { return 1; }
    int GetFrameMenuItemIndex() const override { return 0; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    bool GetFrameLayout() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 837, 385); }
    QString GetRequireEntitlement() const override { return QStringLiteral("CTD"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void InitializeColor() override;

    // What the buttons and the grid do; each button first checks the broker id.
    virtual bool CheckBrokerID();
    virtual void ClearGrid();
    void ButQueryOrderClick();
    void ButQueryTradeClick();
    void ButCancelClick();
    void ButbulkcancelClick();
    void btnBulkCXLByMarketClick();
    void cmbBulkCXLMktChange();
    void CTDGridSelectCell(int col, int row);
    void FrameEnter();

    void ShowExchOrder(TexchOrder* record);
    void ShowTrade(TzubTrade* record);
    void ShowSymbolName(TsubItem* item);
    void ExchangeChanged();
    // A cell's column by its header text (the user may move columns); -1 when none.
    int FindColumn(const QString& caption) const;
    bool IsBrokerRecord(const QString& user) const;

    QString BrokerID() const { return m_brokerId; }
    TCrossTradeDeviceControl* Control() const { return m_control.get(); }

    Fennick::TColorEdit* edtBrokerID = nullptr;
    QPushButton* ButQueryOrder = nullptr;
    QPushButton* ButQueryTrade = nullptr;
    QComboBox* cbExchange = nullptr;
    rt::TStringGrid* CTDGrid = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* ButCancel = nullptr;
    QPushButton* Butbulkcancel = nullptr;
    QGroupBox* gpBulkCXLByMarket = nullptr;
    QLabel* lblBulkCXLMarket = nullptr;
    QComboBox* cmbBulkCXLMkt = nullptr;
    QPushButton* btnBulkCXLByMarket = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void writeHeaders();
    void startExchangeList();
    void fillExchanges(TsubList* list);
    void addExchange(const QString& exchange);
    void selectExchange();
    void fillMarkets(TsubList* list);
    void stopMarketList();
    // The row of a reference number, or the last (empty) row, which then gets a successor.
    int rowFor(const QString& reference);
    void fillRow(int row, const QString cells[9]);
    void fitColumn(int col);
    void sortOnTime();
    QString cell(const char* caption, int row) const;
    void setCancelButtons(bool enabled);

    std::unique_ptr<TCrossTradeDeviceControl> m_control;
    std::unique_ptr<TFormatter> m_formatter;
    bool m_orderMode = false;
    QString m_brokerId;
    QString m_pendingExchange;
    int m_highlighted = -1;
    TsubList* m_exchangeList = nullptr;
    TsubListData* m_exchangeRows = nullptr;
    TsubList* m_marketList = nullptr;
    TNotifyHandle m_colours;
};
