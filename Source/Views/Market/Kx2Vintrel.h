#pragma once

#include "ChangeNotifier.h"
#include "ChartConst.h"
#include "FrameKx2Base.h"
#include "Vintrel.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class QPushButton;
class TStockChartFrame;
class TZubButton;
class TsubItem;
class TsubList;

// The professional chart view ("Vintrel", Market or Analystics menu): one chart frame of
// the charting package, configured from the profile and the user's preferences, with the
// symbol history and the symbol followed from the order tickets. Other views open it with
// a configuration text of Symbol, ChartType and DateRange.
class TKx2VintrelFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2VintrelFrm(QWidget* owner = nullptr);
    ~TKx2VintrelFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Vintrel"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override {
        return m_webMode ? QRect(0, 0, 600, 400) : QRect(0, 0, 500, 400);
    }
    QString GetRequireEntitlement() const override { return QStringLiteral("Vintrel"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void SetupParam(const QStringList& params) override;
    QList<TZubButton*> GetZubButton() override;

    void SetChartConfigStr(const QString& text);
    QString GetChartConfigStr() const;
    void ResetChartSymbol();
    void setSymbol(const QString& symbol);
    void btnSaveConfigClick();
    void btnResetConfigClick();
    void HandleSymbolChange(const QString& symbol);
    void UpdateAutoSymbol();

    static TChartType GetChartTypeByStr(const QString& text);
    static TDateRange GetDateRangeByStr(const QString& text);

    TVintrel* Chart() const { return m_chart; }
    QWidget* SaveButtonPanel() const { return PSaveButton; }
    // Web mode (profile "ChartURL" set): the web chart frame in place of the package chart.
    TStockChartFrame* WebChart() const { return m_webChart; }
    void HandleZubBtnClick(TZubButton* button);

private:
    void iniChartItems();
    void InitializeFrame();
    void HandleConfigEdit(bool editing);
    void HandleChartPropertyChange();
    void HandleSwitchLink();
    void SymbolListUpdate();
    void updateColor();
    void waitForList(TsubList* list);
    void waitForSymbol(TsubItem* item);
    void dropWaits();
    void InitializeStockChartFrame();
    void handleLockBtn();
    void HandleExpandFormBtn();

    QWidget* PVintrelFrame = nullptr;
    QWidget* PSaveButton = nullptr;
    QPushButton* btnSaveConfig = nullptr;
    QPushButton* btnResetConfig = nullptr;
    TVintrel* m_chart = nullptr;
    TStockChartFrame* m_webChart = nullptr;
    QPointer<TZubButton> m_lockButton, m_fullScreenButton;
    int m_lockState = 1;  // the lock button's state: 0 locked on the symbol, 1 free
    bool m_webMode = false;
    QString m_savedSymbol;
    QString m_pendingConfig;
    TChartType m_pendingType = ctWeekly;
    TDateRange m_pendingRange = dr5Year;
    QString m_defaultConfig;
    bool m_showHistory = true;
    bool m_syncSymbol = false;
    QStringList m_ahftMarkets;
    std::vector<std::unique_ptr<TExtraSessionList>> m_sessionLists;
    TsubList* m_waitList = nullptr;
    TsubItem* m_waitItem = nullptr;
    TNotifyHandle m_formShown, m_switchServer, m_color, m_history, m_selection;
};
