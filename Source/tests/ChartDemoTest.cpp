// The professional chart in the running program on a demo day: opened from the Market menu
// as a click opens it, it shows the first member of the index list with its history drawn.
#include "Kx2StartUp.h"
#include "DemoStartUpTest.h"
#include "FormChild.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "Kx2Vintrel.h"
#include "MultiChart.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using ChartDemoTest = kx2startup::DemoStartUpTest;

TKx2VintrelFrm* openChart(TFormMain* form) {
    for (TFormChild* h : form->HostWindows())
        if (auto* chart = qobject_cast<TKx2VintrelFrm*>(h->Frame()))
            return chart;
    return nullptr;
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

TEST_F(ChartDemoTest, ProfessionalChartDrawsTheFirstIndexMembersCandles) {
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
        if (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built()))
            return false;
        if (!opened) {
            for (QAction* a : form->TopMenu(QStringLiteral("MenuMarket"))->actions())
                if (a->text().remove(u'&') == QLatin1String("Professional Chart")) {
                    opened = true;
                    a->trigger();
                }
            return false;
        }
        if (TKx2VintrelFrm* view = openChart(form)) {
            symbol = view->Chart()->Symbol();
            records = view->Chart()->Plotted().RecordCount();
            pixels = candlePixels(view->Chart());
        }
        return false;
    });
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_EQ(symbol, "00005");
    EXPECT_GT(records, 100);  // weekly bars over five years
    EXPECT_GT(pixels, 50);
}

}  // namespace
