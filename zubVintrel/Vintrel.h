#pragma once

#include "ChartConst.h"

#include <QFont>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimeEdit;
class QImage;
class QLineEdit;
class QRadioButton;
class TChartColorButton;
class TChartControl;
class TMultiChart;
class TChartLoader;
class TsubItem;
class TsubMgr;
class zubServiceClient;
namespace Fennick {
class TColorButton;
class TColorCombobox;
class TeButton;
}

// One trading session of a day: open and close as fractions of a day; a session past
// midnight closes one day later (close > open).
class TExtraSession {
public:
    TExtraSession(rt::TDateTime open = 0, rt::TDateTime close = 0) : OpenTime(open), CloseTime(close) {}
    rt::TDateTime OpenTime;
    rt::TDateTime CloseTime;
};
using TExtraSessionList = std::vector<TExtraSession>;

using TChartEditEvent = std::function<void(QObject* sender, bool isEditing)>;

// The charting package's frame: a symbol box, the period and range boxes, the drawing tools,
// the chart and, in edit mode, the settings pages whose values travel as the "$"
// configuration string.
class TVintrel : public QWidget {
    Q_OBJECT
public:
    explicit TVintrel(QWidget* owner = nullptr);
    ~TVintrel() override;

    void Refresh(bool liveUpdate);
    void SetSymbol(const QString& symbol);
    QString Symbol() const { return m_symbol; }
    void SetChartType(TChartType type);
    TChartType ChartType() const { return m_chartType; }
    void SetDateRange(TDateRange range);
    TDateRange DateRange() const { return m_dateRange; }
    void ClearChartType();
    void AddChartType(TChartType type);
    QString GetChartTypeStr() const;
    int CustItv() const { return m_custItv; }
    void SetCustItv(int value) {
        if (value > 0)
            m_custItv = value;
    }
    QString getFormData() const;
    void setFormData(const QString& text);

    QString GetChartConfig();
    void SetChartConfig(const QString& text);
    void ReloadChartConfig();
    QString GetString();
    void SetString(const QString& text);

    void SetTradingSession(int index, bool enabled, rt::TDateTime open, rt::TDateTime close);
    // The host keeps the list; the first registration of a name stays.
    void SetTradingSessions(const QString& name, const TExtraSessionList* list);
    const TExtraSessionList* GetTradingSessions(const QString& name) const;
    bool GetTradingRange(const QString& symbol, rt::TDateTime& open, bool apply,
                         rt::TDateTime& close);
    bool GetDefTradingSession(const QString& symbol, rt::TDateTime& open, rt::TDateTime& close);
    void AddSymbolTradingSession(TsubItem* item, const QString& symbol);
    int SymbolSessionCount(const QString& symbol) const;

    void SetURL(const QString& url);
    void SetUrlTimeout(int ms);
    void SetProxy(const QString& host);
    void SetProxyPort(const QString& port);
    void SetProxyUser(const QString& user);
    // Kept for the connection only: never read back, never logged.
    void SetProxyPwd(const QString& password);
    void SetSubMgr(TsubMgr* manager);
    TsubMgr* GetSubMgr() const;
    void SetHistDataMgr(zubServiceClient* client);
    void SetOpenPrcMode(int mode);
    void SetUseMinVol(bool on);
    void SetRealTimeDrawing(bool on);
    void SetSeriesMapRule(const QString& rule);
    void SetAHFTMarketList(const QStringList* list);
    void SetAHFTStartTime(rt::TDateTime time);
    void DoExportData(const QString& fileName);
    void HandleSubscrbSymbolUpdate(void* sender);

    // The symbol box: Enter commits (numeric codes padded to five digits).
    void cbSymbolKeyPress(int key);
    void cbChartTypeChange(QObject* sender);
    void cbDateRangeChange(QObject* sender);
    void btnEditClick();
    void btnExportClick();
    void btnNormalClick(QAbstractButton* sender);
    // A wheel turn anywhere over the chart page, whatever holds the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

    TChartControl* ChartControl() const { return m_control; }
    TChartLoader* Loader() const;
    // The panels of the last plot and the image the chart shows.
    const TMultiChart& Plotted() const;
    const QImage& ChartImage() const;
    Fennick::TColorCombobox* SymbolBox() const { return cbSymbol; }
    QComboBox* ChartTypeBox() const;
    QComboBox* DateRangeBox() const;
    QAbstractButton* EditButton() const;
    bool IsEditing() const;

    TChartEditEvent OnEdit;
    std::function<void(QObject* sender)> OnChartChange;
    std::function<void(const QString& symbol)> OnSymbolEnter;

    int DefPriceDenominator = -1;
    int BondPriceStyle = 0;

    // Process-wide: the frame that last filled its period list defines them.
    static TChartType ItemIndex2ChartType[7];
    static int ChartType2ItemIndex[7];
    // Captions in the language the frame was made in.
    QString ChartTypeLabel[7];
    QString DateRangeLabel[11];

private:
    void buildForm();
    void buildEditPages();
    void refillDateRanges(TChartType type);
    void applyWindow();
    void readPagesInto(QMap<int, QString>& attrs);
    void writePages(const QMap<int, QString>& attrs);
    void applyItem(TsubItem* item);
    void stopListening();

    QString m_symbol;
    TChartType m_chartType = ctWeekly;
    TDateRange m_dateRange = dr3Year;
    int m_custItv = 1;
    bool m_configApplied = false;
    bool m_constructed = false;
    QStringList m_chartTypeKeys;
    std::vector<TChartType> m_itemToType;
    std::map<QString, const TExtraSessionList*> m_marketSessions;
    std::map<QString, TExtraSessionList> m_symbolSessions;
    const QStringList* m_ahftMarkets = nullptr;
    rt::TDateTime m_ahftStart = 0;
    QString m_seriesMapRule;
    TsubItem* m_listenedItem = nullptr;
    TsubMgr* m_listenedMgr = nullptr;
    // Values of the settings that have no control on the pages, kept as read.
    QMap<int, QString> m_otherAttrs;

    Fennick::TColorCombobox* cbSymbol = nullptr;
    Fennick::TColorCombobox* cbChartType = nullptr;
    Fennick::TColorCombobox* cbDateRange = nullptr;
    QButtonGroup* m_tools = nullptr;
    Fennick::TColorButton* btnEdit = nullptr;
    Fennick::TeButton* btnExport = nullptr;
    QStackedWidget* pcMain = nullptr;
    QTabWidget* pcEditChart = nullptr;
    TChartControl* m_control = nullptr;
    QCheckBox* ckbChartPeriod = nullptr;
    QSpinBox* edtChartPeriod = nullptr;
    QCheckBox* ckbExtendedLength = nullptr;
    QCheckBox* ckbSession[3] = {};
    QTimeEdit* dtpOpen[3] = {};
    QTimeEdit* dtpClose[3] = {};
    QComboBox* cbHLCStyle = nullptr;
    QCheckBox* ckbCandleStyle = nullptr;
    QSpinBox* edtMALen[3] = {};
    QCheckBox* ckbTradingDisplayTime = nullptr;
    QComboBox* cbTDisplayTime = nullptr;
    // The main indicator: none, moving average, Bollinger's band, parabolic SAR, comparison.
    QButtonGroup* m_mainIndicator = nullptr;
    QRadioButton* rbMainIndicator[5] = {};
    QSpinBox* edtSARAF = nullptr;
    QSpinBox* edtSARMAF = nullptr;
    QLineEdit* edtCompareSymbol = nullptr;
    QLineEdit* edtCORSymbol = nullptr;
    QRadioButton* rbNegative = nullptr;
    QRadioButton* rbPositive = nullptr;
    // The main panel type the loader was last given (written as the configuration's 30).
    int m_mainType = 1;
    std::map<int, QCheckBox*> m_flagBoxes;
    std::map<int, QSpinBox*> m_spins;
    std::map<int, TChartColorButton*> m_colours;

public:
    // The settings pages' controls by configuration id (colour buttons, check boxes, spins).
    TChartColorButton* ColourButton(int id) const;
    QCheckBox* FlagBox(int id) const;
    QSpinBox* SpinBox(int id) const;
    QAbstractButton* MainIndicatorButton(int type) const;
};
