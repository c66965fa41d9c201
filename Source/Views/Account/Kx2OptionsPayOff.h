#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "OptionsPayOffCalc.h"

#include <QHash>
#include <QPointer>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

class QChartView;
class QLineSeries;
class QValueAxis;
class QComboBox;
class QLabel;
class TZubButton;
class QLineEdit;
class QPushButton;
class TAccountEdit;
class TPortfolioClass;
class TPositionDataClass;
class TzubOrder;
class TsubList;
class TsubItem;
namespace rt { class TStringGrid; }

// An option strategy on one underlying and one expiry month: legs loaded from an account's
// positions or typed in, and their profit or loss at expiry over a price range.
class TKx2OptionsPayOff : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OptionsPayOff(QWidget* owner = nullptr);
    ~TKx2OptionsPayOff() override;

    QString GetFrameName() const override { return QStringLiteral("Options PayOff"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override { return QStringLiteral("Options Pay-Off"); }
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    QString GetRequireEntitlement() const override { return QStringLiteral("PayOff"); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 1080, 400}; }
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    QByteArray GetLayoutData() override;
    QList<TZubButton*> GetZubButton() override;
    void ProcessDeactivateEvent(QObject* sender) override;
    void SetLayoutData(const QByteArray& data) override;

    void cmbExchChange();
    void cmbSymbolChange();
    void cmbMonthChange();
    void btnLoadClick();
    void BtnCalcClick();
    void BtnClearGridClick();
    void BtnAddOrderClick();
    // Applies typed text to a leg cell; loaded rows take only a premium.
    void ApplyCellText(int col, int row, const QString& text);
    bool CanEditCell(int col, int row) const;
    void RebuildLegs();
    void CalculatePayOff();

    // The month key of an expiry text ("2026/12/28" -> "2026-12-28").
    static QString MonthKey(const QString& expiry);

    QComboBox *cmbExch = nullptr, *cmbSymbol = nullptr, *cmbMonth = nullptr;
    TAccountEdit* FAccountEdit = nullptr;
    QPushButton *btnLoad = nullptr, *BtnCalc = nullptr, *BtnClearGrid = nullptr, *BtnAddOrder = nullptr;
    QChartView* FChartView = nullptr;
    QLineSeries* FPayOffSeries = nullptr;
    QLineSeries* FZeroSeries = nullptr;
    QValueAxis *FAxisX = nullptr, *FAxisY = nullptr;
    QLineEdit *eDown = nullptr, *eUp = nullptr, *eInterval = nullptr;
    rt::TStringGrid* FLegGrid = nullptr;
    rt::TStringGrid* FResultGrid = nullptr;
    QString FExchange, FSymbol, FMonth;
    QString FPendingSymbol, FPendingMonth;
    bool FRestoringMonth = false;
    double FDown = 0, FUp = 0, FInterval = 0;
    QList<TCalcData> FLegs;
    int FPositionRows = 0;
    rt::TColor FInputRowColor = rt::clRed;
    rt::TColor FZeroLineColor = rt::clRed;
    // CLIENT APP "APrincipalMarketList" (with CFFE) and "CloseTodayMarket" (with SHFE).
    QStringList FPrincipalMarkets, FCloseTodayMarkets;
    int FAvgPriceMode = 0;  // CLIENT APP "PVAvgPriceMode"
    // Where "Submit" hands its batch; the order actions' own by default.
    std::function<bool(const QList<TzubOrder*>& orders, void* sender, bool closePosition)> OnPlaceOrderList;

    // The premium a loaded leg shows: the position's average cost by FAvgPriceMode.
    double LoadedPremium(TPortfolioClass* portfolio, TPositionDataClass* position) const;
    // Reads the markets and the average-price mode from the configuration.
    void ReadConfiguration();
    QString FLastHint;  // what the last calculation had to say beside its table
    QWidget* pInfo = nullptr;
    // Title-bar toggles: the legs' side (initially shown), the result table (shown) and the
    // chart's read-out under the mouse (off).
    QPointer<TZubButton> FInfoGridBtn, FDetailGridBtn, FChartHintBtn;
    bool FInfoHidden = false, FDetailShown = true, FChartHintOn = false;
    QLabel* FHint = nullptr;
    void ApplyPanels();
    // The scheme's colours of the typed rows, the chart's lines and the grids.
    void ApplySchemeColors();
    // The chart's read-out at a point of the chart view; hidden outside Down..Up.
    void ShowChartHint(const QPoint& at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void resetMonthState();
    void listenList(TsubList*& slot, const QString& name, void (TKx2OptionsPayOff::*handler)(void*));
    void releaseList(TsubList*& slot, void (TKx2OptionsPayOff::*handler)(void*));
    void onGroupList(void* sender);
    void onOptionList(void* sender);
    void onFutureList(void* sender);
    void takeSeries(TsubList* list);
    void onSeriesData(void* sender);
    void seriesArrived(TsubItem* item);
    void seriesDone();
    void selectMonth(const QString& key, bool restoring);
    void rangeBoxExit(QLineEdit* box);
    void resetGrid();
    void colourRow(int row);
    bool accepted(const QString& symbol) const;
    QString exchangeOf(const QString& symbol) const;
    bool isPrincipalMarket(const QString& exchange) const;
    // "Arbitrage", "Speculation" or "Hedge" by the account box's hedging type; empty otherwise.
    QString accountPrincipal() const;
    void buildChart(QWidget* parent);
    void releaseParamSymbol();
    void onParamSeriesData(void* sender);
    void applyParamSymbol(TsubItem* series);
    const TAttrObject* staticItem(const QString& symbol) const;

    TsubList* m_groupList = nullptr;
    TsubItem* m_paramSeries = nullptr;
    QWidget* m_chartParent = nullptr;
    class QVBoxLayout* m_chartBox = nullptr;
    std::vector<TNotifyHandle> m_handles;  // colour and font updates  // the opening symbol, until its static data arrives
    TsubList* m_optionList = nullptr;
    TsubList* m_futureList = nullptr;
    bool m_optionReady = false, m_futureReady = false;
    QHash<TsubItem*, QString> m_pendingSeries;
    QMap<QString, QList<PayOff::Member>> m_monthSeries;
};
