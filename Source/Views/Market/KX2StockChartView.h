#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

class TEmbeddedWB;
class TSymbolHistoryEdit;
class TsubItem;
class TsubMgr;
namespace Fennick {
class TColorCombobox;
}

// The chart page of the outside web chart service for one symbol, in an embedded browser
// under a strip with the symbol box. The professional chart view hosts it in place of the
// charting package when the profile names the service ("ChartURL"). A symbol entered is
// looked up for its exchange, checked against the user's market entitlement, and the page
// opened with an address signed for the session.
class TStockChartFrame : public QFrame {
    Q_OBJECT
public:
    explicit TStockChartFrame(QWidget* owner = nullptr);
    ~TStockChartFrame() override;

    // Fills the (hidden) period box and the period codes from the chart entitlements.
    void InitChartItems();
    // Creates the symbol box on the top strip.
    void InitialUI();
    void SetSubMgr(TsubMgr* manager) { m_subMgr = manager; }
    void SetSymbol(const QString& symbol);
    void LookSymbolBox(bool locked);
    void RefreshWebSite();

    QString Symbol() const { return m_symbol; }
    QString Exchange() const { return m_exchange; }
    QString BaseAddress() const { return m_baseAddress; }
    QString PeriodCodes() const { return m_periodCodes; }
    // The address waiting for the browser, and the last one handed to it.
    QString PendingAddress() const { return m_pendingAddress; }
    QString OpenedAddress() const { return m_openedAddress; }
    TSymbolHistoryEdit* SymbolBox() const { return m_symbolBox; }
    TEmbeddedWB* Browser() const { return m_browser; }

    // The pause between building a page address and opening it, so a symbol typed and
    // then corrected quickly opens one page, not two.
    int OpenDelayMs = 1000;

    QWidget* SymbolPanel = nullptr;
    Fennick::TColorCombobox* cbChartType = nullptr;
    QWidget* ChartPanel = nullptr;

    void FrameResize();
    void cbChartTypeChange();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddChartType(int period);
    void SymbolExit();
    QString GetExchange(const QString& symbol);
    void HandleSubscrbSymbolUpdate(void* sender);
    void applyMarketCheck();
    void SetWebSiteUrl();
    void openPending();
    void dropWatch();

    TSymbolHistoryEdit* m_symbolBox = nullptr;
    TEmbeddedWB* m_browser = nullptr;
    TsubMgr* m_subMgr = nullptr;
    TsubItem* m_watched = nullptr;
    QString m_symbol;
    QString m_exchange;
    QString m_chartUrl;
    QString m_baseAddress;
    bool m_marketCheck = true;
    bool m_locked = false;
    QList<int> m_periods;
    QString m_periodCodes;
    int m_chartPeriod = -1;
    QString m_pendingAddress;
    QString m_openedAddress;
    QTimer m_openTimer;
};
