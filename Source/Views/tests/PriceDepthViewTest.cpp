// The price depth view: its exchange, series and symbol cascade fed by group lists, following
// other views' symbols, the pop-up entry of a double-clicked price and its compact opening.

#include "DepthAttributes.h"
#include "FakeRecordServices.h"
#include "FrozenClock.h"
#include "FormChild.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2PriceDepth.h"
#include "Kx2Utils.h"
#include "PriceFrameFont.h"
#include "MarketTestSupport.h"
#include "SelectAttr.h"
#include "UserConfigMgr.h"
#include "ZubButton.h"
#include "priceDepthFr.h"
#include "rtStringGrid.h"
#include "subMgr.h"
#include "subPriceSource.h"
#include "zubOrder.h"

#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct PriceDepthView : ::testing::Test {
    kx2test::FrozenClock clock{kx2test::fixturesDay()};
    QTemporaryDir dir;
    std::unique_ptr<FakeRecordServices> services;
    std::unique_ptr<OfflineMarketFeed> feed;
    std::unique_ptr<TsubPriceSource> source;
    QList<std::pair<QString, QString>> opened;

    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        services = std::make_unique<FakeRecordServices>();
        TKx2EventMgr::ResetInstance();
        TKx2EventMgr::GetInstance();  // hears the fake's selections
        TGlobalSelection::SetInstance(nullptr);
        feed = std::make_unique<OfflineMarketFeed>();
        source = std::make_unique<TsubPriceSource>(&feed->manager);
        TKx2FunctionRegistry::GetInstance().OnExecuteFunction =
            [this](QObject*, const QString& id, const QStringList& params) {
                opened.append({id, params.value(0)});
            };
    }
    void TearDown() override {
        TKx2FunctionRegistry::GetInstance().OnExecuteFunction = nullptr;
        TKx2EventMgr::ResetInstance();
        source.reset();
        feed.reset();
        services.reset();
        TGlobalSelection::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
    }
    std::unique_ptr<TKx2PriceDepthFrm> open(const char* exchanges) {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "ExchangeList",
                                                    QLatin1String(exchanges));
        TKx2PriceDepthFrm prototype;
        std::unique_ptr<TKx2PriceDepthFrm> view(static_cast<TKx2PriceDepthFrm*>(prototype.Clone()));
        view->GetZubButton();
        return view;
    }
    void group(const char* name, const QStringList& members) {
        QByteArray line = "image|" + QByteArray(name) + "_GROUP|";
        for (int i = 0; i < members.size(); ++i)
            line += QByteArray::number(1400 + i) + '|' + members[i].toLatin1() + '|';
        feed->deliver(line);
    }
    void futures(const char* symbol, const char* underlying) {
        feed->image(QLatin1String(symbol), "20|HKFE|22|2|141|" + QByteArray(underlying) +
                                               "|1|19812|2|19815|16|3|19|4|");
    }
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    static TZubButton* button(TKx2PriceDepthFrm& view, int kind) {
        for (TZubButton* b : view.GetZubButton())
            if (b->ButtonID == kind)
                return b;
        return nullptr;
    }
    void followed(const QString& symbol) {
        TzubOrder order;
        order.symbol = symbol;
        TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::LIBCOPYSYMBOL, &order);
    }
};

TEST_F(PriceDepthView, WithoutExchangesTheHsiMembersAreOfferedAndTheFirstShown) {
    auto view = open("");
    EXPECT_TRUE(view->MarketPanel->isHidden());
    group("HSI", {"00005", "", "00700"});
    EXPECT_EQ(items(view->cmbSymbol), (QStringList{"00005", "00700"}));
    EXPECT_EQ(view->CurrentSymbol, "00005");
    EXPECT_EQ(view->Frame()->symbol(), "00005");
    EXPECT_EQ(view->Caption(), "00005 - Price Depth");

    // Exchanges gathered later bring the market row and the first exchange.
    QStringList gathered{"HKFE", "SEHK"};
    TKx2EventMgr::GetInstance()->DispatchExchangeListUpdate(&gathered);
    EXPECT_FALSE(view->MarketPanel->isHidden());
    EXPECT_EQ(view->CurrentMarket, "HKFE");
}

TEST_F(PriceDepthView, TheCascadePicksHsiKeepsHkfeOrderAndHonoursPendingChoices) {
    struct Case {
        const char* layout;
        QString series, symbol;
    };
    for (const Case& c : {Case{"", "HSI", "HSIZ4"},
                          Case{"Exch=HKFE,Underlyer=MHI,Symbol=MHIH5,Type=1", "MHI", "MHIH5"}}) {
        feed = std::make_unique<OfflineMarketFeed>();
        source = std::make_unique<TsubPriceSource>(&feed->manager);
        auto view = open("HKFE,SEHK");
        if (*c.layout)
            view->SetLayoutData(GetBytes(QLatin1String(c.layout)));
        group("HKFE", {"MHI", "HSI"});
        EXPECT_EQ(items(view->cmbSeries), (QStringList{"MHI", "HSI"})) << c.layout;
        EXPECT_EQ(view->cmbSeries->currentText(), c.series) << c.layout;
        group("HSI", {"HSIZ4", "HSIH5"});
        group("MHI", {"MHIZ4", "MHIH5"});
        EXPECT_EQ(view->CurrentSymbol, c.symbol) << c.layout;
        EXPECT_EQ(view->cmbSymbol->currentText(), c.symbol) << c.layout;
        EXPECT_EQ(view->Caption(), c.symbol + " - Price Depth") << c.layout;

        // The saved layout names what is shown.
        const QString saved = GetString(view->GetLayoutData());
        EXPECT_TRUE(saved.contains("Symbol=" + c.symbol)) << saved.toStdString();
        EXPECT_TRUE(saved.contains("Underlyer=" + c.series)) << saved.toStdString();
        EXPECT_TRUE(saved.contains("Exch=HKFE")) << saved.toStdString();
    }
    // Any other exchange lists its series sorted.
    auto view = open("SEHK");
    group("SEHK", {"ZZZ", "AAA"});
    EXPECT_EQ(items(view->cmbSeries), (QStringList{"AAA", "ZZZ"}));
}

// A view that goes while a list it awaits is still on its way leaves no wait on it, also when
// another manager has come and gone since (the program-wide one is then none): the list
// completing later calls nothing of the view.
TEST_F(PriceDepthView, AClosedViewLeavesNoWaitOnTheListsItAwaited) {
    auto view = open("HKFE,SEHK");
    group("HKFE", {"MHI", "HSI"});
    ASSERT_EQ(view->cmbSeries->currentText(), "HSI");
    // Another series chosen while the first one's members are still on their way.
    view->cmbSeries->setCurrentIndex(0);
    view->cmbSeriesChange();
    TsubList* hsi = feed->manager.listOf(QStringLiteral("HSI"), false);
    TsubList* mhi = feed->manager.listOf(QStringLiteral("MHI"), false);
    ASSERT_EQ(hsi->completeCount(), 0);
    ASSERT_EQ(mhi->completeCount(), 1);
    {
        TsubMgr other(nullptr);
    }
    ASSERT_EQ(TsubMgr::last(), nullptr);
    view.reset();
    EXPECT_EQ(mhi->completeCount(), 0);
    group("MHI", {"MHIZ4", "MHIH5"});
    group("HSI", {"HSIZ4", "HSIH5"});
}

TEST_F(PriceDepthView, OptionsAreGroupedByExpiryMonthWithoutSpreads) {
    auto view = open("HKFE");
    group("HKFE", {"HHI"});
    group("HHI", {"HHIZ6"});
    view->SetTypeIndex(1);
    EXPECT_FALSE(view->cmbMonth->isHidden());
    EXPECT_EQ(view->SeriesKey, "HHI*");
    feed->deliver("image|HHI*_GROUP|1400|HHI6840L6|1401|HHI6800L6|1402|HHI6800L6/A7|1403|"
                  "HHI6800A7|1404|HHI6800X6|");
    EXPECT_EQ(items(view->cmbMonth), (QStringList{"2026-12", "2027-01"}));
    EXPECT_EQ(view->cmbMonth->currentText(), "2026-12");
    const QStringList december = items(view->cmbSymbol);
    EXPECT_FALSE(december.contains("HHI6800L6/A7"));
    EXPECT_EQ(december.size(), 3);
    EXPECT_EQ(december.first().left(7), "HHI6800");  // by strike
    EXPECT_EQ(view->CurrentSymbol, december.first());

    view->cmbMonth->setCurrentIndex(1);
    view->cmbMonthChange();
    EXPECT_EQ(items(view->cmbSymbol), QStringList{"HHI6800A7"});
    EXPECT_EQ(view->CurrentSymbol, "HHI6800A7");
    EXPECT_TRUE(GetString(view->GetLayoutData()).contains("Month=2027-01"));
}

TEST_F(PriceDepthView, ALinkedViewFollowsOtherViewsSymbolsAndAnUnlinkedOneStays) {
    auto view = open("HKFE");
    group("HKFE", {"HSI", "MHI"});
    group("HSI", {"HSIZ4"});
    ASSERT_EQ(view->CurrentSymbol, "HSIZ4");

    followed("MHIZ4");  // link state 0
    EXPECT_EQ(view->CurrentSymbol, "HSIZ4");

    view->handleZubBtnClick(button(*view, 0));
    EXPECT_EQ(view->LinkState, 1);
    followed("MHIZ4");  // its item answers later
    futures("MHIZ4", "MHI");
    group("MHI", {"MHIH5", "MHIZ4"});
    EXPECT_EQ(view->cmbSeries->currentText(), "MHI");
    EXPECT_EQ(view->CurrentSymbol, "MHIZ4");
    EXPECT_EQ(view->Frame()->symbol(), "MHIZ4");

    // The symbol shown already changes nothing.
    view->cmbSymbol->setCurrentIndex(0);
    followed("MHIZ4");
    EXPECT_EQ(view->cmbSymbol->currentText(), "MHIH5");
}

TEST_F(PriceDepthView, ADoubleClickedPriceOpensOnePopUpEntryFromItsOwnViewOnly) {
    // The program hands the frames' selections to the hub, as the record services do.
    defaultSelection.AddOnSelect(
        this,
        [this](TAttrObject* item, int attr, bool dbl) {
            if (services->onSelect)
                services->onSelect(item, attr, dbl);
        },
        this);
    TGlobalSelection::GetInstance().setValue(10, "1234");
    auto first = open("");
    auto second = open("");
    for (TKx2PriceDepthFrm* v : {first.get(), second.get()}) {
        v->setSymbol("HSIZ4");
        v->resize(672, 135);
        v->show();
    }
    futures("HSIZ4", "HSI");
    struct Case {
        bool popUp;
        int opens;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}}) {
        first->PopUpState = c.popUp ? 1 : 0;
        second->PopUpState = 1;
        opened.clear();
        rt::TStringGrid* grid = first->Frame()->grid;
        // Row 1 of the horizontal depth holds prices; the column left of the bids' edge is
        // the best bid.
        const QRect cell = grid->CellRect(5, 1);
        // A double click reaches the grid as a press followed by the double click.
        QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid, Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(opened.size(), c.opens) << c.popUp;
        EXPECT_EQ(first->Frame()->ShowOrderSwitch, sosOff);
        if (c.opens)
            EXPECT_EQ(opened[0].second, "10=1234,0=HSIZ4,4=0,3=19812,11=1");
    }
    defaultSelection.DeleteOnSelect(this, this);
}

TEST_F(PriceDepthView, ACompactOpeningHidesTheInputAndUnlinksButShowsTheSymbol) {
    auto view = open("HKFE");
    view->LinkState = 1;
    view->SetupParam({"IsNormalShow=0,Symbol=HSIZ4,Underlyer=XXX,Exch=HKFE"});
    feed->staticImage("HSIZ4", "20|HKFE|22|2|141|HSI|");
    EXPECT_TRUE(view->InputPanel->isHidden());
    EXPECT_FALSE(button(*view, 1)->Visible);
    EXPECT_EQ(view->LinkState, 0);
    EXPECT_FALSE(view->IsNormalShow);
    EXPECT_EQ(view->CurrentSymbol, "HSIZ4");
    EXPECT_TRUE(GetString(view->GetLayoutData()).contains("IsNormalShow=0"));

    // Five and ten price buttons swap; an unknown depth mode in a layout changes nothing.
    view->handleZubBtnClick(button(*view, 4));
    EXPECT_EQ(view->Frame()->PriceDepthMode(), TenPriceMode);
    EXPECT_TRUE(button(*view, 3)->Visible);
    EXPECT_FALSE(button(*view, 4)->Visible);
    view->SetLayoutData(GetBytes("MarketPriceBtn=2"));
    EXPECT_EQ(view->Frame()->PriceDepthMode(), TenPriceMode);
    EXPECT_TRUE(button(*view, 3)->Visible);
}


// Five levels of a futures contract whose prices and sizes take four and five digits.
QByteArray fiveDigitDepth() {
    QByteArray depth = "20|HKFE|22|2|";
    const auto pair = [&depth](int id, int value) {
        depth += QByteArray::number(id) + '|' + QByteArray::number(value) + '|';
    };
    for (int level = 1; level <= 5; ++level) {
        pair(DepthAttributes::bidPrice(level), 19812 - level);
        pair(DepthAttributes::askPrice(level), 19813 + level);
        pair(DepthAttributes::bidQty(level), 1200 + level);
        pair(DepthAttributes::askQty(level), 3400 + level);
    }
    return depth;
}

// Every text of the depth and the ticker against the cell it is drawn in: the whole text
// with a pixel to spare on each side, and the cell inside what the grid shows.
QStringList cutTexts(rt::TStringGrid* grid) {
    QStringList cut;
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c) {
            const QString text = grid->Cells(c, r);
            if (text.isEmpty())
                continue;
            const QRect cell = grid->CellRect(c, r);
            const qreal drawn = QFontMetricsF(grid->CellFont(c, r)).horizontalAdvance(text);
            if (drawn + 2 > cell.width() || cell.right() >= grid->width())
                cut << QStringLiteral("%1 (col %2, row %3)").arg(text).arg(c).arg(r);
        }
    return cut;
}

TEST_F(PriceDepthView, AtTheDesksPriceFontTheWindowWidensUntilNoDepthTextIsCut) {
    struct Case {
        const char* name;
        bool autoFont;
        int pixels;  // 0: the size the frame picks for its height
    };
    for (const Case& c : {Case{"the desk's 22-pixel font", false, 22},
                          Case{"the font picked for the height", true, 0}}) {
        SCOPED_TRACE(c.name);
        auto view = open("");
        group("HSI", {"HSIZ4"});
        feed->image("HSIZ4", "110|10:15:02 3 19810 19810 A|" + fiveDigitDepth());
        TpriceDepthFr* frame = view->Frame();
        frame->SetAutoAdjustFontSize(c.autoFont);
        TFormChild host(nullptr, view.release());
        ASSERT_EQ(host.size(), QSize(672, 135));
        if (c.pixels > 0)
            frame->setTextFont(FixedPitchFont(QStringLiteral("Lucida Console"), c.pixels));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        ASSERT_EQ(frame->symbol(), "HSIZ4");
        ASSERT_FALSE(frame->grid->Cells(1, 1).isEmpty());
        EXPECT_TRUE(kx2test::waitUntil([&] {
            return cutTexts(frame->grid).isEmpty() && cutTexts(frame->gridTicker).isEmpty();
        })) << cutTexts(frame->grid).join(", ").toStdString() << " / "
            << cutTexts(frame->gridTicker).join(", ").toStdString() << "; font "
            << frame->grid->font().pixelSize() << " px, window " << host.width();
        EXPECT_GT(host.width(), 672);
        EXPECT_EQ(host.height(), 135);
        // The window is wide enough now: another paint asks for nothing more.
        const int width = host.width();
        frame->grid->update();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(host.width(), width);
    }
}

TEST_F(PriceDepthView, AFrameWhoseHostCannotGrowShrinksItsFontUntilNothingIsCut) {
    // A docked window keeps its dock site's width; a frame without a host has no window
    // to ask; a maximised or tiled window takes the request and stays as wide as it was.
    enum Host { Refuses, None, AcceptsButStays };
    for (Host host : {Refuses, None, AcceptsButStays}) {
        SCOPED_TRACE(host == Refuses ? "docked" : host == None ? "no host" : "maximised");
        const bool hosted = host != None;
        TpriceDepthFr frame;
        int asked = 0;
        if (hosted)
            frame.OnWidthRequest = [&asked, host](int) {
                ++asked;
                return host == AcceptsButStays;
            };
        frame.SetAutoAdjustFontSize(false);
        frame.resize(672, 110);
        frame.setSymbol("HSIZ4");
        feed->image("HSIZ4", fiveDigitDepth());
        frame.setTextFont(FixedPitchFont(QStringLiteral("Lucida Console"), 22));
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        EXPECT_TRUE(kx2test::waitUntil([&] { return cutTexts(frame.grid).isEmpty(); }))
            << cutTexts(frame.grid).join(", ").toStdString();
        EXPECT_LT(QFontInfo(frame.getTextFont()).pixelSize(), 22);
        EXPECT_EQ(frame.width(), 672);
        EXPECT_EQ(asked > 0, hosted);
    }
}

}  // namespace
