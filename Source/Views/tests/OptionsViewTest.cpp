// The options view: its caption with the selected account, the Greeks note, and the pop-up
// ticket for a price double-clicked in its own matrix.

#include "AccountTestSupport.h"
#include "FakeSessionModel.h"
#include "FennickSet.h"
#include "Kx2Utils.h"
#include "GlobalSelection.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OptionsView.h"
#include "MarketTestSupport.h"
#include "MultiPriceOptionsFrame.h"
#include "OptionsPriceFr.h"
#include "colList.h"
#include "UserConfigMgr.h"
#include "ZubButton.h"
#include "rtStringGrid.h"
#include "subPriceSource.h"
#include "rtStringList.h"
#include "zubOrder.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct OptionsView : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<OfflineMarketFeed> feed;
    std::unique_ptr<TKx2OptionsFrm> view;
    QList<std::pair<QString, QString>> opened;

    void SetUp() override {
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2EventMgr::ResetInstance();
        TGlobalSelection::SetInstance(nullptr);
        feed = std::make_unique<OfflineMarketFeed>();
        TKx2FunctionRegistry::GetInstance().OnExecuteFunction = [this](QObject*, const QString& id,
                                                                       const QStringList& params) {
            opened.append({id, params.value(0)});
        };
    }
    void TearDown() override {
        view.reset();
        TKx2FunctionRegistry::GetInstance().OnExecuteFunction = nullptr;
        feed.reset();
        TGlobalSelection::SetInstance(nullptr);
        TKx2EventMgr::ResetInstance();
        TUserConfigMgr::SetInstance(nullptr);
    }
    void open(std::initializer_list<std::pair<const char*, const char*>> settings) {
        for (const auto& [key, value] : settings)
            TUserConfigMgr::GetInstance().StoreIniValue("Preference", QLatin1String(key),
                                                        QLatin1String(value));
        TKx2OptionsFrm prototype;
        view.reset(static_cast<TKx2OptionsFrm*>(prototype.Clone()));
    }
};

TEST_F(OptionsView, CaptionNamesTheUnderlyingAndTheAccountAndDropsTheGreeksNote) {
    open({{"EnablePosCol", "Y"}, {"OptionsExtraColumn", "Y"}});
    EXPECT_EQ(view->Caption(), "Options(No Vega/Theta/Gamma)");
    TGlobalSelection::GetInstance().setValue(10, "1234");
    EXPECT_EQ(view->SelectedAccount(), "1234");
    // With the selectors hidden the underlying leads.
    if (view->Frame()->Symbol().isEmpty() && view->Frame()->ComboSymbol->currentText().isEmpty()) {
        view->Frame()->ComboSymbol->addItem("HSI");
        view->Frame()->ComboSymbol->setCurrentIndex(0);
    }
    view->SetupParam({"IsShownInput=0"});
    EXPECT_EQ(view->Caption(), "HSI   1234() - Options(No Vega/Theta/Gamma)");

    view->HandleResetCaptionBySymbol();
    feed->deliver("image|IMPLIEDVOL_SERIES_GROUP|1400|HHI|1401|HSI|");
    EXPECT_EQ(view->Caption(), "HSI   1234() - Options");

    // Without position columns the account stays out of the caption.
    open({{"EnablePosCol", "N"}, {"OptionsExtraColumn", "N"}});
    EXPECT_EQ(view->Caption(), "Options");
}

TEST_F(OptionsView, TheAccountsNameComesIntoTheCaptionWhenItsDetailsArrive) {
    // A view opened at login (from the desktop) knows the account before its details; the
    // internet client's model tells of them as a plain account update.
    accounttest::AccountEnvironment accounts;
    TAccount* a1 = accounts.model->add("A1");
    TAccount* other = accounts.model->add("A2");
    TGlobalSelection::GetInstance().setValue(10, "A1");
    open({{"EnablePosCol", "Y"}, {"OptionsExtraColumn", "N"}});
    view->SetupParam({"IsShownInput=1"});
    EXPECT_EQ(view->Caption(), "A1() - Options");

    other->DisplayAcctName = "SOMEONE ELSE";
    accounts.model->AccountStatusUpdate(other);
    EXPECT_EQ(view->Caption(), "A1() - Options");
    a1->DisplayAcctName = "DEMO ACCOUNT ONE";
    accounts.model->AccountStatusUpdate(a1);
    EXPECT_EQ(view->Caption(), "A1(DEMO ACCOUNT ONE) - Options");
    view.reset();
}

TEST_F(OptionsView, OnlyAPriceOfItsOwnMatrixPopsUpTheTicketAndOnlyOnce) {
    open({});
    TGlobalSelection::GetInstance().setValue(10, "1234");
    view->GetZubButton();
    TzubOrder order;
    order.symbol = "HSI20000L6";
    order.qty = 2;
    order.price = 312.5;
    order.side = 1;
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    struct Case {
        bool popUpDown;
        bool ownDoubleClick;
        int opens;
    };
    for (const Case& c : {Case{true, true, 1}, Case{true, false, 0}, Case{false, true, 0}}) {
        view->PopUpOrderState = c.popUpDown ? 1 : 0;
        view->Frame()->ShowOrderSwitch = c.ownDoubleClick ? sosOn : sosOff;
        opened.clear();
        hub->DispatchShowOrder(nullptr, &order);
        hub->DispatchShowOrder(nullptr, &order);
        EXPECT_EQ(opened.size(), c.opens) << c.popUpDown << c.ownDoubleClick;
        EXPECT_EQ(view->Frame()->ShowOrderSwitch, sosOff);
    }
    view->PopUpOrderState = 1;
    view->Frame()->ShowOrderSwitch = sosOn;
    opened.clear();
    hub->DispatchShowOrder(nullptr, &order);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, "PopUpEntry");
    EXPECT_EQ(opened[0].second, "10=1234,0=HSI20000L6,4=2,3=312.5,11=1");
}

}  // namespace

namespace {

QString pixelOf(QWidget* widget, QPoint at) {
    return widget->grab().toImage().pixelColor(at).name();
}

void storeScheme(const char* name, std::initializer_list<std::pair<const char*, const char*>> keys) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    for (const auto& [key, value] : keys)
        config.StoreIniValue(QLatin1String(name), QLatin1String(key), QLatin1String(value));
}

}  // namespace

// The matrix, its selectors and labels are drawn in the scheme and fonts of the preferences,
// from the first paint and again after each preference change.
TEST_F(OptionsView, ColoursAndFontsFollowThePreferences) {
    storeScheme("Deep", {{"BackColor", "$00102030"},
                         {"TitleBackColor", "$00004000"},
                         {"TitleFontColor", "$00FFFFFF"},
                         {"DataColor", "$0000FFFF"},
                         {"LabelFontColor", "$000000FF"},
                         {"NormalInputBackColor", "$00202020"},
                         {"coBuyColorBground", "$00800000"},
                         {"coSellColorBground", "$00000080"},
                         {"coBuyColorFground", "$00FF0000"},
                         {"coSellColorFground", "$000000FF"},
                         {"coStockFutureRowBground", "$00404040"}});
    storeScheme("Plain", {{"BackColor", "$00F0F0F0"},
                          {"TitleBackColor", "$00C0C0C0"},
                          {"coBuyColorBground", "$0000C000"},
                          {"coBuyColorFground", "$00123456"}});
    storeScheme("Big", {{"DataFont", "Sans,0,15"}, {"TitleFont", "Sans,1,12"},
                        {"LabelFont", "Serif,2,9"}});
    storeScheme("Small", {{"DataFont", "Sans,0,8"}, {"TitleFont", "Sans,0,7"}});
    open({{"Color", "Deep"}, {"FontStyle", "Big"}});
    TMultiPriceOptionsFrame* frame = view->Frame();
    view->resize(900, 400);
    rt::TStringGrid* grid = frame->OptionsPriceFr->MultiPricing;

    // Colours (Delphi colours are $00BBGGRR).
    EXPECT_EQ(pixelOf(frame->LabelCall, {2, 2}), QColor(0x00, 0x00, 0x80).name());
    EXPECT_EQ(pixelOf(frame->LabelPut, {2, 2}), QColor(0x80, 0x00, 0x00).name());
    EXPECT_EQ(pixelOf(frame->Panel1, {1, 1}), QColor(0x30, 0x20, 0x10).name());
    EXPECT_EQ(frame->lexch->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    EXPECT_EQ(frame->ComboSymbol->palette().color(QPalette::Text), QColor(0xFF, 0xFF, 0));
    EXPECT_EQ(frame->OptionsPriceFr->BidColumnColor(), rt::TColor(0x00FF0000));
    EXPECT_EQ(frame->OptionsPriceFr->AskColumnColor(), rt::TColor(0x000000FF));
    ASSERT_GT(grid->RowCount(), 1);
    EXPECT_EQ(grid->CellColor(0, 1), rt::TColor(0x00404040));
    EXPECT_EQ(pixelOf(grid, {3, 3}), QColor(0x00, 0x40, 0x00).name());

    // Fonts: the matrix row heights are 1.8 times the font size, rounded up.
    EXPECT_EQ(grid->DefaultRowHeight(), 27);
    EXPECT_EQ(grid->RowHeights(0), 22);
    EXPECT_EQ(frame->ComboSymbol->font().pointSize(), 15);
    EXPECT_EQ(frame->lsym->font().family(), "Serif");
    EXPECT_TRUE(frame->lsym->font().italic());
    EXPECT_TRUE(frame->LabelCall->font().bold());
    EXPECT_EQ(frame->OptionsPriceFr->getTextFont().pointSize(), 15);

    // A preference change reaches an open view through the hub.
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    config.StoreIniValue("Preference", "Color", "Plain");
    config.StoreIniValue("Preference", "FontStyle", "Small");
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::COLORUPDATE, nullptr);
    TKx2EventMgr::GetInstance()->FireChannelizedEvent(kx2cid::FONTUPDATE, nullptr);
    EXPECT_EQ(pixelOf(frame->LabelCall, {2, 2}), QColor(0x00, 0xC0, 0x00).name());
    EXPECT_EQ(pixelOf(frame->Panel1, {1, 1}), QColor(0xF0, 0xF0, 0xF0).name());
    // Read beside the caption: a column fitted to its smaller caption draws it from the inset.
    EXPECT_EQ(pixelOf(grid, {1, 1}), QColor(0xC0, 0xC0, 0xC0).name());
    EXPECT_EQ(frame->OptionsPriceFr->BidColumnColor(), rt::TColor(0x00123456));
    // A scheme without a future-row colour leaves the underlying's row unpainted, and one
    // without row colours keeps the lists' own: no row turns black.
    EXPECT_NE(grid->CellColor(0, 1), rt::TColor(0x00404040));
    TOptionsPriceFr* prices = frame->OptionsPriceFr;
    for (rt::TColor kept :
         {prices->AlternateColor(), prices->SecondaryColor(), prices->MonthStrikeBGColor})
        EXPECT_NE(kept, rt::TColor(0));
    EXPECT_EQ(grid->DefaultRowHeight(), 15);
    EXPECT_EQ(grid->RowHeights(0), 13);
    EXPECT_EQ(frame->ComboSymbol->font().pointSize(), 8);
}

// The layout brings back the fonts, columns, states and matrix form of a view; an older
// layout of the matrix form alone still opens.
TEST_F(OptionsView, LayoutKeepsFontsColumnsAndStates) {
    open({{"EnablePosCol", "Y"}});
    TMultiPriceOptionsFrame* frame = view->Frame();
    QFont data("Serif");
    data.setPointSize(14);
    QFont title("Sans");
    title.setPointSize(11);
    title.setBold(true);
    frame->setTextFont(data);
    frame->OptionsPriceFr->setFixedFont(title);
    const int columns = frame->OptionsPriceFr->getColList()->getCount();
    view->SetupParam({"IsShownInput=0,ShowHideEnterOrderBtn=1"});
    const QByteArray layout = view->GetLayoutData();
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(layout));
    for (const char* key : {"IsShownInput", "Font", "TitleFont", "ColList", "FormData", "Colors",
                            "ShowHideEnterOrderBtn"})
        EXPECT_GE(pairs.IndexOfName(QLatin1String(key)), 0) << key;

    open({{"EnablePosCol", "Y"}});
    view->SetLayoutData(layout);
    frame = view->Frame();
    EXPECT_EQ(frame->getTextFont().family(), "Serif");
    EXPECT_EQ(frame->getTextFont().pointSize(), 14);
    EXPECT_EQ(frame->OptionsPriceFr->getFixedFont().family(), "Sans");
    EXPECT_TRUE(frame->OptionsPriceFr->getFixedFont().bold());
    EXPECT_EQ(frame->OptionsPriceFr->getColList()->getCount(), columns);
    EXPECT_EQ(view->ShowState, 0);
    EXPECT_EQ(view->PopUpOrderState, 1);

    // Without position columns the saved position columns are left out.
    int positions = 0;
    for (int i = 0; i < columns; ++i)
        positions += frame->OptionsPriceFr->getColList()->getColInfo(i)->attr == 9999;
    ASSERT_EQ(positions, 2);
    open({{"EnablePosCol", "N"}});
    view->SetLayoutData(layout);
    EXPECT_EQ(view->Frame()->OptionsPriceFr->getColList()->getCount(), columns - 2);

    // A layout of the matrix form alone.
    open({});
    view->SetLayoutData(GetBytes(rt::joinCommaText({"HHI,HKFE", "FrmData="})));
    EXPECT_EQ(view->Frame()->Symbol(), "HHI");
}

namespace {

// An opening symbol of a future or an option moves the matrix to its underlying and month,
// at once when its static image is there, else when it comes; other products change nothing.
TEST_F(OptionsView, AnOpeningSymbolShowsItsUnderlyingsMonth) {
    const struct {
        const char* symbol;
        const char* image;
        bool early;
        const char* filter;  // a regular expression, empty for "unchanged"
    } cases[] = {
        {"HHIZ6", "22|2|20|HKFE|141|HHI|", true, "^\\d{3}6-12$"},
        {"HHI6820L6", "22|3|20|HKFE|141|HHI|", false, "^\\d{3}6-12$"},
        {"HHI6820X6", "22|3|20|HKFE|", true, "^\\d{3}6-12$"},
        {"00700", "22|1|20|SEHK|", true, ""},
    };
    for (const auto& c : cases) {
        open({});
        view->Frame()->setMonthFilter(QStringLiteral("none"));
        const QString symbol = QLatin1String(c.symbol);
        if (c.early)
            feed->staticImage(symbol, c.image);
        view->SetupParam({QStringLiteral("Symbol=") + symbol});
        if (!c.early)
            feed->staticImage(symbol, c.image);
        if (*c.filter)
            EXPECT_TRUE(QRegularExpression(QLatin1String(c.filter))
                            .match(view->Frame()->monthFilter())
                            .hasMatch())
                << c.symbol << " " << view->Frame()->monthFilter().toStdString();
        else
            EXPECT_EQ(view->Frame()->monthFilter(), "none") << c.symbol;
    }
}

// The option calculator starts from the bid or ask of the side and column the user is on,
// else from the last price; the colour summary names its colours.
TEST_F(OptionsView, TheCalculatorTakesThePriceOfTheSideAndColumn) {
    // The matrix's rows follow the subscriptions of the offline feed.
    TsubPriceSource source(nullptr);
    TPriceSource::setLast(&source);
    open({});
    TOptionsPriceFr* prices = view->Frame()->OptionsPriceFr;
    prices->setOptionsSymbol(0, true, "HSI20000L6");
    prices->setOptionsSymbol(0, false, "HSI20000X6");
    feed->staticImage("HSI20000L6", "1|100|2|101|3|100.5|");
    feed->staticImage("HSI20000X6", "1|200|2|201|3|200.5|");
    feed->image("HSI20000L6", "1|100|2|101|3|100.5|");
    feed->image("HSI20000X6", "1|200|2|201|3|200.5|");
    rt::TStringGrid* grid = prices->MultiPricing;
    const int strike = prices->getStrikeColIndex();
    ASSERT_GT(strike, 0);
    QList<std::pair<int, QString>> wanted;
    for (int col = 0; col < grid->ColCount(); ++col) {
        const int attr = prices->columnAttr(col);
        const bool put = col > strike;
        if (attr == 1 || attr == 2 || attr == 3)
            wanted.append({col, QString::number((put ? 200 : 100) + (attr == 2 ? 1 : 0) +
                                                (attr == 3 ? 0.5 : 0))});
    }
    ASSERT_FALSE(wanted.isEmpty());
    for (const auto& [col, value] : wanted) {
        grid->SelectCell(col, 2);
        opened.clear();
        view->MenuShowCabrosyulatorClick(nullptr, "X");
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened[0].second.endsWith("Value=" + value))
            << col << " " << opened[0].second.toStdString();
    }
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(view->GetLayoutData()));
    rt::TStringList colours;
    colours.SetCommaText(pairs.Values("Colors"));
    for (const char* key : {"ColorScheme", "DataColor", "BidFontColor", "AskFontColor", "PBColor",
                            "SBColor", "HLColor"})
        EXPECT_GE(colours.IndexOfName(QLatin1String(key)), 0) << key;
    view.reset();
    TPriceSource::setLast(nullptr);
}

// The matrix's menu offers price depth, the intraday chart and the ticker chart each only to
// a user who may open it.
TEST_F(OptionsView, TheMatrixMenuFollowsTheEntitlements) {
    const struct {
        QStringList granted;
        bool depth, intraday, ticker;
    } cases[] = {
        {{}, false, false, false},
        {{"HKFEPrice", "IntraD_1", "TickByTick"}, true, false, false},
        {{"Vintrel", "IntraD_1"}, false, true, false},
        {{"Vintrel", "TickByTick", "PriceDepth"}, false, false, true},
    };
    for (const auto& c : cases) {
        FakeSessionModel session;
        session.grant(c.granted);
        TKx2BaseSessionModel::SetInstance(&session);
        open({});
        const QString what = c.granted.join(u',');
        EXPECT_EQ(view->Frame()->priceDepthAction->isVisible(), c.depth) << what.toStdString();
        EXPECT_EQ(view->Frame()->intradayChartAction->isVisible(), c.intraday) << what.toStdString();
        EXPECT_EQ(view->Frame()->tickerChartAction->isVisible(), c.ticker) << what.toStdString();
        view.reset();
        TKx2BaseSessionModel::SetInstance(static_cast<TKx2BaseSessionModel*>(nullptr));
    }
}

}  // namespace
