// The docking desktop: joining a panel as a tab must not change the main window's size.

#include "rtDocking.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window that cannot be made shorter than its height.
QWidget* tallWindow(const QString& name, int height) {
    auto* window = new QWidget;
    window->setObjectName(name);
    window->setMinimumSize(200, height);
    return window;
}

// Two windows each taller than half the main window join the right panel, the second as a
// tab of the first. Were they ever side by side on the way, the main window would have to
// grow to hold both, and stay grown.
TEST(Docking, ATabJoiningAPanelLeavesTheMainWindowItsSize) {
    QMainWindow host;
    rt::TDockServer server(&host);
    host.resize(900, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QSize before = host.size();

    rt::TDockClient first(tallWindow("First", 400), &server);
    rt::TDockClient second(tallWindow("Second", 400), &server);
    // Restored windows float first, as every window opened from the menus does.
    first.ShowFloating();
    second.ShowFloating();
    QApplication::processEvents();
    first.DockIntoPanel(1, true);
    QApplication::processEvents();
    second.DockIntoPanel(1, true);
    QApplication::processEvents();

    EXPECT_EQ(server.DockedWindows(1).size(), 2);
    EXPECT_EQ(host.tabifiedDockWidgets(first.DockWidget()).size(), 1);
    EXPECT_EQ(host.size(), before);
}

// A title holding an ampersand ("P & L Monitor") shows it on its tab as it stands, not as a
// mnemonic that would underline the space after it and drop the "&".
TEST(Docking, ATabShowsAnAmpersandOfItsTitleAsItStands) {
    QMainWindow host;
    rt::TDockServer server(&host);
    host.resize(900, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QWidget* monitor = tallWindow("Monitor", 100);
    monitor->setWindowTitle(QStringLiteral("P & L Monitor"));
    rt::TDockClient first(monitor, &server);
    rt::TDockClient second(tallWindow("Pad", 100), &server);
    second.SetTitle(QStringLiteral("Quick Pad"));
    first.DockIntoPanel(2, true);
    second.DockIntoPanel(2, true);
    QApplication::processEvents();
    QStringList shown;
    for (QTabBar* bar : host.findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            // What the tab draws: a doubled ampersand is one "&", a single one is a mnemonic.
            shown << bar->tabText(i).replace(QLatin1String("&&"), QLatin1String("\x01"))
                         .remove(u'&')
                         .replace(QLatin1String("\x01"), QLatin1String("&"));
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"P & L Monitor", "Quick Pad"}));
}

// A view wider than a panel may claim (a workspace of books side by side) is cut at the
// panel's edge while docked, instead of pushing the main window past the screen; floating
// again, its window holds it whole.
TEST(Docking, AWideViewDockedLeavesTheDeskItsWidthAndIsWholeAgainWhenFloating) {
    QMainWindow host;
    rt::TDockServer server(&host);
    host.resize(1600, 900);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto* wide = new QWidget;
    wide->setObjectName("Wide");
    auto* row = new QHBoxLayout(wide);
    for (int i = 0; i < 20; ++i) {
        auto* button = new QPushButton(QStringLiteral("Button %1").arg(i));
        button->setFixedWidth(90);
        row->addWidget(button);
    }
    auto* narrowView = new QWidget;
    narrowView->setObjectName("Narrow");
    (new QHBoxLayout(narrowView))->addWidget(new QPushButton(QStringLiteral("Buy")));
    rt::TDockClient quote(narrowView, &server);
    rt::TDockClient pad(wide, &server);
    quote.DockIntoPanel(4, false);
    pad.DockIntoPanel(4, true);
    QApplication::processEvents();
    ASSERT_GT(wide->layout()->totalMinimumSize().width(), 1800);
    EXPECT_LE(host.minimumSizeHint().width(), 1600);
    EXPECT_LE(host.width(), 1600);
    // A view within the limit is left to its own layout.
    EXPECT_EQ(narrowView->minimumSize(), QSize(0, 0));

    pad.ShowFloating();
    QApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return wide->width() >= 1800; }, 2000)) << wide->width();
}

}  // namespace

namespace {

// A tab behind another keeps the size it had when last in front unless the desktop says
// otherwise: what it saves of its views would depend on when it was last seen.
TEST(Docking, ATabBehindTakesTheSizeOfTheTabInFront) {
    QMainWindow host;
    rt::TDockServer server(&host);
    host.resize(900, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto* behindView = new QWidget;
    behindView->setObjectName("Behind");
    auto* frontView = new QWidget;
    frontView->setObjectName("Front");
    rt::TDockClient behind(behindView, &server);
    rt::TDockClient front(frontView, &server);
    behind.DockIntoPanel(1, false);
    front.DockIntoPanel(1, true);
    QApplication::processEvents();
    host.resize(1200, 800);
    QApplication::processEvents();
    ASSERT_TRUE(front.DockWidget()->visibleRegion().isEmpty() == false);
    EXPECT_EQ(behind.DockWidget()->size(), front.DockWidget()->size());
    EXPECT_EQ(behindView->size(), frontView->size());
}

}  // namespace

namespace {

bool drawsColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

}  // namespace

// The splitters between docked windows take the scheme's colour, and the docked views still
// draw in the colours handed down to them: the splitter colour leaves every other control to
// its palette.
TEST(Docking, SplittersTakeTheirColourAndLeaveTheViewsTheirPalette) {
    QMainWindow host;
    rt::TDockServer server(&host);
    host.resize(900, 600);
    QPalette scheme = host.palette();
    scheme.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    scheme.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0x10));
    host.setPalette(scheme);
    auto* view = new QWidget;
    auto* layout = new QHBoxLayout(view);
    auto* label = new QLabel(QStringLiteral("Price"), view);
    QFont big = label->font();
    big.setPixelSize(24);
    label->setFont(big);
    layout->addWidget(label);
    rt::TDockClient client(view, &server);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    client.DockIntoPanel(0, false);
    server.SetSplitterColor(QColor(0x40, 0xFF, 0x40));
    QApplication::processEvents();

    EXPECT_EQ(server.SplitterColor(), QColor(0x40, 0xFF, 0x40));
    EXPECT_TRUE(host.styleSheet().isEmpty());
    const QImage drawn = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(drawsColour(drawn, QColor(0x40, 0xFF, 0x40))) << "no splitter in its colour";
    const QImage text = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(drawsColour(text, QColor(0xE0, 0xE0, 0x10))) << "the label left its palette";
}
