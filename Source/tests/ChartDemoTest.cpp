// The professional chart in the running program on a demo day: opened from the Market menu
// as a click opens it, it shows the first member of the index's group list (its first
// futures contract) with its history drawn.
#include "Kx2StartUp.h"
#include "Kx2ApplicationProfile.h"
#include "UserConfigMgr.h"
#include "zubIni.h"
#include "DemoStartUpTest.h"
#include "FormChild.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "KX2StockChartView.h"
#include "Kx2Vintrel.h"
#include "MultiChart.h"
#include "Vintrel.h"
#include "SymbolHistoryEdit.h"
#include "WaitUntil.h"
#include "WebChartPage.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <QTextBrowser>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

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
    const TMultiChartPanel* main = chart->Plotted().Panel(QStringLiteral("MAIN"));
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

// Pixels of the web chart's rising candles.
int upPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == testpeer::WebChartUp.rgb())
                ++n;
    return n;
}

// The desk's and the executive's chart alike: the chart draws itself from the demo's price and
// history servers.
class ChartModesDemoTest : public kx2startup::DemoStartUpTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(ChartModesDemoTest, ProfessionalChartDrawsTheFirstIndexGroupMembersCandles) {
    prepare(QByteArray(GetParam()));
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
            if (!view->Chart()) {
                form->close();  // a web page in place of the chart
                return true;
            }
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

INSTANTIATE_TEST_SUITE_P(Modes, ChartModesDemoTest, ::testing::Values("", "ae"),
                         [](const auto& info) {
                             return std::string(*info.param ? info.param : "desk");
                         });

// The close of the latest shown record of the price panel; 0 without one.
double lastShownClose(TVintrel* chart) {
    const TMultiChartPanel* main = chart->Plotted().Panel(QStringLiteral("MAIN"));
    const TStockDataRecord* r = main ? chart->Plotted().RecordAtX(main->plot.right()) : nullptr;
    return r ? r->close : 0;
}

// Opens the chart from the menu once the desk is up and calls the step with it every 50 ms
// until the step says it is done, or a minute has passed; then closes the desk.
void onChart(const std::function<bool(TKx2VintrelFrm*)>& step) {
    bool opened = false;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    kx2startup::every(50, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        if (!late && (openChartFromMenu(form, opened) || !step(openChart(form))))
            return false;
        if (form)
            form->close();
        return true;
    });
    Kx2StartUp();
}

TEST_F(ChartDemoTest, ATypedSymbolIsChartedAndNamedAtOnceInAWindowOnTheScreen) {
    prepare(QByteArray());
    kx2startup::answerLogin();
    bool typed = false;
    QString title, loaded;
    double before = 0, after = 0;
    QRect window, screen;
    onChart([&](TKx2VintrelFrm* view) {
        if (!view || candlePixels(view->Chart()) < 50)
            return false;
        if (!typed) {
            before = lastShownClose(view->Chart());
            window = view->window()->frameGeometry();
            screen = view->window()->screen()->availableGeometry();
            // Typed into the symbol box as the user types it, then Enter; a symbol of the
            // box's history, so its completion list is open when Enter comes.
            view->Chart()->SymbolBox()->addItem(QStringLiteral("00700"));
            QLineEdit* box = view->Chart()->SymbolBox()->lineEdit();
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("00700"));
            QTest::keyClick(box, Qt::Key_Return);
            typed = true;
            return false;
        }
        loaded = view->Chart()->Symbol();
        title = view->window()->windowTitle();
        after = lastShownClose(view->Chart());
        return after > 0 && after < 1000 && title.contains("00700");
    });
    ASSERT_TRUE(typed);
    EXPECT_GT(before, 10000);  // the index future's history first
    EXPECT_EQ(loaded, "00700");
    EXPECT_TRUE(title.contains("00700")) << title.toStdString();
    // The drawn bars are the stock's (near 318), not the index future's (near 19,800).
    EXPECT_GT(after, 100);
    EXPECT_LT(after, 1000);
    // On the screen: wholly where it fits, else from the screen's top left corner on.
    const QRect fitting(window.topLeft(), window.size().boundedTo(screen.size()));
    EXPECT_TRUE(screen.contains(fitting))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height()
        << " on " << screen.width() << "x" << screen.height();
}

TEST_F(ChartDemoTest, TheAccountExecutiveSeesTheSignedWebChartOfTheSymbolTyped) {
    prepare("ae");
    ASSERT_FALSE(day.webChartKeys.signingKey.isEmpty());
    // The demo's executive draws the chart itself; an installation of a web chart service
    // names the service's page, as this one does with the demo's.
    ASSERT_TRUE(changeConfig("\n;ChartURL=", "\nChartURL="));
    kx2startup::answerLogin();
    bool opened = false, typed = false, web = false;
    QString location;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    const auto chartRequest = [this] {
        for (const testpeer::Request& r : day.http.requests())
            if (r.path == QLatin1String("/chart") &&
                QUrlQuery(r.query).queryItemValue(QStringLiteral("symbol")) ==
                    QLatin1String("00005"))
                return r;
        return testpeer::Request();
    };
    kx2startup::every(50, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 60000;
        TKx2VintrelFrm* shown = form ? openChart(form) : nullptr;
        if (late || (form && !chartRequest().path.isEmpty())) {
            if (shown)
                location = shown->WebChart() ? shown->WebChart()->OpenedAddress() : QString();
            if (form)
                form->close();
            return true;
        }
        if (openChartFromMenu(form, opened))
            return false;
        TKx2VintrelFrm* view = openChart(form);
        if (view && !typed) {
            web = view->WebChart() != nullptr;
            if (!web) {
                form->close();  // the test fails, the desk ends
                return true;
            }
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
    // The page the chart opened carries the symbol's daily bars drawn as candles.
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(location)));
    ASSERT_TRUE(kx2test::waitUntil([&] { return reply->isFinished(); }));
    const QByteArray page = reply->readAll();
    reply->deleteLater();
    const qsizetype at = page.indexOf("data:image/png;base64,");
    ASSERT_GE(at, 0) << page.left(400).toStdString();
    const qsizetype from = at + 22;
    EXPECT_GT(upPixels(QImage::fromData(
                  QByteArray::fromBase64(page.mid(from, page.indexOf('"', from) - from)), "PNG")),
              50);
}

}  // namespace
