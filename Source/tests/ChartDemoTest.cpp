// The professional chart in the running program on a demo day: opened from the Market menu
// as a click opens it, it shows the first member of the index's group list (its first
// futures contract) with its history drawn.
#include "Kx2StartUp.h"
#include "DemoStartUpTest.h"
#include "FormChild.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "KX2StockChartView.h"
#include "Kx2Vintrel.h"
#include "MultiChart.h"
#include "SymbolHistoryEdit.h"
#include "WebChartPage.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using ChartDemoTest = kx2startup::DemoStartUpTest;

TKx2VintrelFrm* openChart(TFormMain* form) {
    for (TFormChild* h : form->HostWindows())
        if (auto* chart = qobject_cast<TKx2VintrelFrm*>(h->Frame()))
            return chart;
    return nullptr;
}

// Waits for the desktop, then opens the chart from the Market menu once, as a click does;
// true while the step has nothing more to do.
bool openChartFromMenu(TFormMain* form, bool& opened) {
    if (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built()))
        return true;
    if (opened)
        return false;
    for (QAction* a : form->TopMenu(QStringLiteral("MenuMarket"))->actions())
        if (a->text().remove(u'&') == QLatin1String("Professional Chart")) {
            opened = true;
            a->trigger();
        }
    return true;
}

// Pixels of the candle colours in the price panel.
int candlePixels(TVintrel* chart) {
    const TChartPanel* main = chart->Plotted().Panel(QStringLiteral("MAIN"));
    if (!main)
        return 0;
    const QColor up = chart->Plotted().upColor, down = chart->Plotted().downColor;
    const QImage& image = chart->ChartImage();
    int n = 0;
    for (int y = main->plot.top(); y < main->plot.bottom(); ++y)
        for (int x = main->plot.left(); x < main->plot.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == up.rgb() || p == down.rgb())
                ++n;
        }
    return n;
}

TEST_F(ChartDemoTest, ProfessionalChartDrawsTheFirstIndexGroupMembersCandles) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    bool opened = false;
    QString symbol;
    int records = 0, pixels = 0;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(50, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        if (late || (form && openChart(form) && pixels > 50)) {
            if (form)
                form->close();
            return true;
        }
        if (openChartFromMenu(form, opened))
            return false;
        if (TKx2VintrelFrm* view = openChart(form)) {
            symbol = view->Chart()->Symbol();
            records = view->Chart()->Plotted().RecordCount();
            pixels = candlePixels(view->Chart());
        }
        return false;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_EQ(symbol, "HSIZ4");
    EXPECT_GT(records, 100);  // weekly bars over five years
    EXPECT_GT(pixels, 50);
}

TEST_F(ChartDemoTest, TheAccountExecutiveSeesTheSignedWebChartOfTheSymbolTyped) {
    prepare("ae");
    ASSERT_FALSE(day.webChartKeys.signingKey.isEmpty());
    kx2startup::answerLogin();
    bool opened = false, typed = false, web = false;
    QString location;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    const auto chartRequest = [this] {
        for (const testpeer::Request& r : day.http.requests())
            if (r.path == QLatin1String("/chart") &&
                QUrlQuery(r.query).queryItemValue(QStringLiteral("symbol")) == QLatin1String("00005"))
                return r;
        return testpeer::Request();
    };
    kx2startup::every(50, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        if (late || (form && !chartRequest().path.isEmpty())) {
            if (TKx2VintrelFrm* view = form ? openChart(form) : nullptr)
                location = view->WebChart() ? view->WebChart()->OpenedAddress() : QString();
            if (form)
                form->close();
            return true;
        }
        if (openChartFromMenu(form, opened))
            return false;
        TKx2VintrelFrm* view = openChart(form);
        if (view && !typed) {
            web = view->WebChart() != nullptr;
            if (!web)
                return true;
            // Typed as the user types it, then Enter.
            QLineEdit* box = view->WebChart()->SymbolBox()->lineEdit();
            box->setText(QStringLiteral("5"));
            QTest::keyClick(box, Qt::Key_Return);
            typed = true;
        }
        return false;
    });
    Kx2StartUp();
    EXPECT_TRUE(web);
    const testpeer::Request request = chartRequest();
    ASSERT_FALSE(request.path.isEmpty());
    // The page the service showed: its signature and client key are those it accepts.
    EXPECT_EQ(testpeer::refuseWebChartRequest(QUrlQuery(request.query), day.webChartKeys), "");
    EXPECT_EQ(QUrlQuery(request.query).queryItemValue(QStringLiteral("exchange")), "SEHK");
    EXPECT_TRUE(location.contains("symbol=00005"));
}

}  // namespace
