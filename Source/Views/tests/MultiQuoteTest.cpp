// The multi quote view: quantity buttons into the tickets, the symbol cell, its links and
// its saved layout.

#include "BtnGroupBox.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "Kx2multiQuote.h"
#include "LogCapture.h"
#include "MarketTestSupport.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "colList.h"
#include "eButton.h"
#include "multiPriceFr.h"
#include "rtStringList.h"
#include "zubOrder.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts with an empty user configuration in a temporary directory, a new event hub and
// an offline feed. What the view sends out lands in three lists: opened from the registry's
// execute hook, copied from COPYORDER and updated from UPDATESYMBOL. The lists only grow, so a
// test that acts more than once clears the one it measures.
struct MultiQuote : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<OfflineMarketFeed> feed;
    std::unique_ptr<TKx2multiQuoteFrm> view;
    QList<std::pair<QString, QString>> opened;
    std::vector<TNotifyHandle> handles;
    QList<std::pair<QString, qint64>> copied;
    QStringList updated;

    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2EventMgr::ResetInstance();
        feed = std::make_unique<OfflineMarketFeed>();
        TKx2FunctionRegistry::GetInstance().OnExecuteFunction = [this](QObject*, const QString& id,
                                                                       const QStringList& params) {
            opened.append({id, params.value(0)});
        };
        // The hub is fetched only after ResetInstance, so the listeners sit on the same hub that
        // the view will use.
        TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
        handles.push_back(hub->ListenChannel(
            kx2cid::COPYORDER,
            [this](TObjectRef e, TObjectRef) {
                // A payload of another type fails the cast and is skipped. Symbol and quantity are
                // copied out at once, so the list does not depend on how long the order lives.
                if (TzubOrder* order = e.as<TzubOrder>())
                    copied.append({order->symbol, qint64(order->qty)});
            },
            TObjectRef(this)));
        handles.push_back(hub->ListenChannel(
            kx2cid::UPDATESYMBOL,
            [this](TObjectRef e, TObjectRef) {
                if (TDispatchItem* item = e.as<TDispatchItem>())
                    updated << item->text;
            },
            TObjectRef(&updated)));
    }
    // The view goes first, while the hub, the feed and the configuration it was built on still
    // exist. The listener handles are released before their hub is reset. The execute hook
    // captures this fixture but belongs to a singleton, so it has to be emptied here.
    void TearDown() override {
        view.reset();
        handles.clear();
        TKx2FunctionRegistry::GetInstance().OnExecuteFunction = nullptr;
        feed.reset();
        TKx2EventMgr::ResetInstance();
        TUserConfigMgr::SetInstance(nullptr);
    }
    // The prototype dies at the end of this call, so the clone must stand on its own. A second
    // call replaces the view, and the new one is built while the old one still exists.
    void open() {
        TKx2multiQuoteFrm prototype;
        view.reset(static_cast<TKx2multiQuoteFrm*>(prototype.Clone()));
        view->resize(650, 350);
        view->show();
    }
    // Sends a real mouse click to the centre of the cell, so the grid's own click handling runs,
    // unlike SelectCell, which the tests use just to move the selection. It needs an open view,
    // and row 0 is the title, so the first symbol is row 1.
    void select(int col, int row) {
        TmultiPriceGrid* grid = view->multiPrice()->MultiPricing;
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(col, row).center());
    }
    int attrOfColumn(int col) const {
        return view->multiPrice()->getColList()->getColInfo(col)->attr;
    }
    // Finds the first column that shows the given attribute, because an attribute number is not a
    // column position. The result is -1 when the list has no such column.
    int columnOf(int attr) const {
        TcolList* set = view->multiPrice()->getColList();
        for (int i = 0; i < set->getCount(); ++i)
            if (set->getColInfo(i)->attr == attr)
                return i;
        return -1;
    }
    // Writes to the configuration that SetUp installed. The tests call it before open(), so that
    // the view is built with the stored value.
    void store(const char* section, const char* key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QLatin1String(section), QLatin1String(key),
                                                    value);
    }
};

// Field 24 of the images carries the lot: 1000 for 00005, 0 for 08001 and absent for 08002. With a
// lot of 1000, a click of 1500 gives 2000, 999 gives 1000 and 2000 stays as it is.
TEST_F(MultiQuote, QuantityButtonsRoundUpToTheLotAndCopyIntoTheTickets) {
    feed->staticImage("00005", "0|00005|24|1000|3|61.5|");
    feed->staticImage("08001", "0|08001|24|0|3|1.2|");
    feed->staticImage("08002", "0|08002|3|1.3|");
    open();
    TmultiPriceFr* list = view->multiPrice();
    list->setCommaSymbols("00005,08001,08002");
    select(0, 1);
    struct Case {
        int row;
        int clicked;
        qint64 copied;
    };
    kx2test::LogCapture log;
    const Case cases[] = {{1, 1500, 2000},
                          {1, 2000, 2000},
                          {1, 999, 1000},
                          // Without a usable lot the quantity goes as clicked.
                          {2, 1500, 1500},
                          {2, 700, 700},
                          {3, 300, 300}};
    for (const Case& c : cases) {
        list->MultiPricing->SelectCell(0, c.row);
        copied.clear();
        // The handler is called with a chosen number instead of through a button, so quantities
        // can be tried that no button need carry.
        view->ProcessQtyButtonEvent(view->QtyButtons(), c.clicked);
        // This must stop the test on failure, since the next lines read the first element.
        ASSERT_EQ(copied.size(), 1) << c.clicked;
        EXPECT_EQ(copied[0].first, list->getSymbol(c.row - 1));
        EXPECT_EQ(copied[0].second, c.copied) << c.clicked;
    }
    // One warning for each symbol that cannot be rounded, however often it is clicked.
    EXPECT_EQ(log.texts(zubLogWarning).size(), 2)
        << log.texts(zubLogWarning).join('\n').toStdString();

    // A real button of the panel, once shown by its title-bar button.
    const QList<TZubButton*> buttons = view->GetZubButton();
    ASSERT_FALSE(buttons.isEmpty());
    EXPECT_FALSE(view->pQtyButton->isVisible());
    view->handleZubBtnClick(buttons.last());
    ASSERT_TRUE(view->pQtyButton->isVisible());
    list->MultiPricing->SelectCell(0, 1);
    copied.clear();
    Fennick::TeButton* first = view->QtyButtons()->Buttons().first();
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_EQ(copied.size(), 1);
    const qint64 q = TBtnGroupBox::getQty(first->text());
    // The button's quantity is read from its caption, so the expected value is worked out with the
    // lot of 00005: 2500 would become (2 + 1) * 1000 = 3000, and 3000 would stay.
    EXPECT_EQ(copied[0].second, q % 1000 ? (q / 1000 + 1) * 1000 : q);
}

TEST_F(MultiQuote, OnlyTheSymbolCellSendsTheSymbol) {
    open();
    view->multiPrice()->setCommaSymbols("00005,00700,00939");
    // Row 3 holds 00939, so a click here that did send a symbol would show up in the list. This
    // check has to come before the click on column 0, which fills it.
    select(columnOf(1), 3);
    EXPECT_TRUE(updated.isEmpty());
    select(0, 3);
    EXPECT_EQ(updated, QStringList{"00939"});
}

TEST_F(MultiQuote, NameColumnFollowsTheLanguage) {
    // Only the first element names std::pair; it fixes the type that the other braces are
    // converted to. The preference is stored before each open(), so every pass builds a view in
    // its own language.
    for (auto [language, attr] : {std::pair{1, 21}, {2, 36}, {3, 505}}) {
        store("Preference", "Language", QString::number(language));
        open();
        EXPECT_EQ(attrOfColumn(1), attr) << language;
    }
}

TEST_F(MultiQuote, CapitalsWhenTheDeskAsksForThem) {
    for (bool caps : {true, false}) {
        store("Preference", "capslock_amsprice", caps ? "Y" : "N");
        open();
        view->activateWindow();
        // Without an active window QApplication::focusWidget() may be null, and there would be
        // nothing to type into.
        ASSERT_TRUE(kx2test::waitUntil([&] { return view->isActiveWindow(); }));
        select(0, 1);
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClicks(target, "hsiz4");
        // Typing opens an editor that takes the focus, so the focus widget is asked for again
        // instead of reusing the target the keys were sent to.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), caps ? "HSIZ4" : "hsiz4");
    }
}

TEST_F(MultiQuote, CalculatorTakesThePriceOfTheColumnAndChartsTheirPeriods) {
    feed->staticImage("HHIZ6", "0|HHIZ6|1|6800|2|6802|3|6801|17|500|");
    open();
    TmultiPriceFr* list = view->multiPrice();
    list->setCommaSymbols("HHIZ6");
    struct Case {
        int attr;
        QString value;
    };
    // The selected column decides the price: column 2 gives 6802 and column 1 gives 6800. Field 17
    // itself holds 500, yet column 17 must hand over 6801, the value of field 3.
    for (const Case& c : {Case{2, "6802"}, Case{1, "6800"}, Case{17, "6801"}}) {
        list->MultiPricing->SelectCell(columnOf(c.attr), 1);
        opened.clear();
        view->MenuShowCabrosyulatorClick(list, "HHIZ6");
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].first, "Option Calculator");
        rt::TStringList params;
        params.SetCommaText(opened[0].second);
        EXPECT_EQ(params.Values("Symbol"), "HHIZ6");
        EXPECT_EQ(params.Values("Value"), c.value) << c.attr;
    }
    opened.clear();
    // The two chart handlers take no symbol, so they depend on the selected row; the price alert
    // gets its symbol as an argument.
    list->MultiPricing->SelectCell(0, 1);
    view->HandlePopupIntradayChart();
    view->HandlePopupTickerChart();
    view->HandlePopupPriceAlert(list, "HHIZ6");
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].first, "Vintrel");
    EXPECT_EQ(opened[0].second, "Symbol=HHIZ6,ChartType=1MinInterval,DateRange=1Day");
    EXPECT_EQ(opened[1].second, "Symbol=HHIZ6,ChartType=TickbyTick,DateRange=1Day");
    EXPECT_EQ(opened[2], std::make_pair(QString("Price Alert Settings"), QString("Symbol=HHIZ6")));
}

// A scheme that names only some colours leaves the list's other colours as they were: the
// row backgrounds it leaves out are not painted black.
TEST_F(MultiQuote, ASchemeWithoutRowColoursKeepsTheRowsLight) {
    store("Preference", "Color", "PartScheme");
    store("PartScheme", "coBuyColorFground", "clNavy");
    open();
    TmultiPriceFr* list = view->multiPrice();
    // Navy here proves that the scheme was read at all; otherwise the checks on the row colours
    // would pass without testing anything.
    EXPECT_EQ(list->BidColumnColor(), rt::clNavy);
    for (rt::TColor colour : {list->AlternateColor(), list->SecondaryColor()})
        EXPECT_NE(colour, rt::clBlack);
    list->setSymbol(0, QStringLiteral("HHIZ6"));
    list->setSymbol(1, QStringLiteral("HHIF7"));
    const QImage image = list->MultiPricing->grab().toImage();
    for (int row : {1, 2}) {
        const QRect cell = list->MultiPricing->CellRect(1, row);
        // The sample is taken two pixels inside the corner, not at the centre, where it could hit
        // text. Lightness runs from 0 to 255, so above 128 means the lighter half.
        const QColor back = image.pixelColor(cell.left() + 2, cell.top() + 2);
        EXPECT_GT(back.lightness(), 128) << row;
    }
}

TEST_F(MultiQuote, LayoutBringsBackSymbolsColumnsAndTheButtonPanel) {
    open();
    view->multiPrice()->setCommaSymbols("00005,00700");
    view->handleZubBtnClick(view->GetZubButton().last());
    const QByteArray saved = view->GetLayoutData();
    // The layout is comma text of name=value pairs, and IndexOfName gives -1 for a name that is
    // missing.
    rt::TStringList keys;
    keys.SetCommaText(GetString(saved));
    for (const char* key :
         {"IsShownInput", "Symbol", "Font", "FixedFont", "ColList", "FormData", "Colors"})
        EXPECT_NE(keys.IndexOfName(QLatin1String(key)), -1) << key;

    open();
    // A new view starts with the panel hidden, so its appearance after SetLayoutData can only come
    // from the saved layout.
    EXPECT_FALSE(view->pQtyButton->isVisible());
    view->SetLayoutData(saved);
    EXPECT_TRUE(view->pQtyButton->isVisible());
    EXPECT_EQ(view->multiPrice()->getCommaSymbols(), "00005,00700");

    // A layout saved by the earlier form of the view still opens its list.
    open();
    view->SetLayoutData(GetBytes("Symbols=00939"));
    EXPECT_EQ(view->multiPrice()->getCommaSymbols(), "00939");
}

}  // namespace
