/*
 * Runs the option calculator against an offline feed and a local rate server, and compares its
 * figures with a Black-Scholes formula written out here. Tests deliver option and underlying
 * images, work the frame through its widgets and read the edit boxes, the lamps and the messages
 * sent to messageSink. The frame's date is fixed at 1 December 2026, and the expected terms depend
 * on it. An item is listened to before its image is delivered, by the test or by the frame itself.
 * The second fixture opens the same calculator inside its registered view, for the menu entry, the
 * layouts, copied orders and colours.
 */
#include "HttpServer.h"
#include "Kx2CabrosyulatorView.h"
#include "DrawnText.h"
#include "Kx2FunctionRegistry.h"
#include "MarketTestSupport.h"
#include "optionFr.h"
#include "UserConfigMgr.h"
#include "rtColor.h"
#include "rtDateUtils.h"
#include "subItem.h"
#include "zubOrder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Ostwel::ToptionFr;

namespace {

// The normal distribution from the error function: at x = 0 erfc gives 1 and the result is 0.5.
double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The Black-Scholes call at no interest or dividend: the figure a trader checks by hand.
double callAtNoRate(double s, double k, double vol, double t) {
    // Volatility is a fraction here, 0.2 for 20 %, and the term is in years. Both must be above
    // zero, as their product divides.
    const double d1 = (std::log(s / k) + 0.5 * vol * vol * t) / (vol * std::sqrt(t));
    return s * normalCdf(d1) - k * normalCdf(d1 - vol * std::sqrt(t));
}

// Takes out the thousands separators first, so "6,812" reads as 6812. An empty box or one without
// a number reads as 0.
double number(QLineEdit* box) {
    QString text = box->text();
    return text.remove(u',').toDouble();
}

// The lamp as drawn: red with the hint "error", lime with "normal operation".
bool lampRed(QLineEdit* lamp) {
    // The centre pixel is compared without its alpha part. The hint decides which colour is
    // expected, so a lamp whose paint and hint disagree fails here, whatever the caller expected.
    const QRgb drawn = lamp->grab().toImage().pixel(lamp->width() / 2, lamp->height() / 2) & 0xFFFFFF;
    const bool red = lamp->toolTip() == QLatin1String("error");
    EXPECT_EQ(drawn, red ? 0xFF0000u : 0x00FF00u) << lamp->objectName().toStdString();
    return red;
}

class OptionCalculator : public ::testing::Test {
protected:
    void SetUp() override {
        feed = std::make_unique<OfflineMarketFeed>();
        // The sink is shared by all frames and is set before the frame is made, so messages from
        // its construction are caught too. The lambda captures this fixture, so TearDown swaps in
        // one that does nothing.
        ToptionFr::messageSink() = [this](const QString& m) { messages << m; };
        frame = std::make_unique<ToptionFr>();
        frame->setToday(rt::EncodeDate(2026, 12, 1));
    }
    void TearDown() override {
        frame.reset();
        ToptionFr::messageSink() = [](const QString&) {};
        feed.reset();
    }
    // The callback is empty; the point of listening is to keep the item in the feed, so that an
    // image delivered afterwards has an item to fill.
    TsubItem* heard(const QString& symbol) {
        TsubItem* item = feed->manager.symbolOf(symbol);
        item->AddOnData(QByteArray("test"), this, [](void*) {});
        return item;
    }
    // Supplies the fields the option tests share, among them underlying 26 and strike 27. The
    // test's own pairs come last, so a code given again, such as 22 for the yield note, replaces
    // the one given here.
    void optionImage(const QByteArray& pairs) {
        heard("HHI6020L6");
        feed->image("HHI6020L6", "26|HHIZ6|27|6020|22|3|23|HKD|" + pairs);
    }
    // Sends key presses after clearing, so the box reacts as it does to a user, which setText
    // would not fully do.
    void type(QLineEdit* box, const QString& text) {
        box->clear();
        QTest::keyClicks(box, text);
    }

    std::unique_ptr<OfflineMarketFeed> feed;
    std::unique_ptr<ToptionFr> frame;
    QStringList messages;
};

TEST_F(OptionCalculator, PriceFloorStopsTheCalculationAndClearsTheResult) {
    // The floor is 0.0001 and belongs to the accepted side: 0.00009 is refused. A thousands
    // separator is accepted as well.
    struct Case {
        const char* price;
        bool accepted;
    } cases[] = {{"0.00009", false}, {"0.0001", true}, {"x", false}, {"6,812", true}};
    for (const Case& c : cases) {
        messages.clear();
        type(frame->strikeEdit, "6020");
        type(frame->volEdit, "20");
        type(frame->priceEdit, c.price);
        // A value no calculation here yields, so a result left standing can be told from a new one
        // in both branches.
        frame->valueEdit->setText("999");  // a previous result
        QTest::mouseClick(frame->Button1, Qt::LeftButton);
        if (c.accepted) {
            EXPECT_TRUE(messages.isEmpty()) << c.price;
            EXPECT_FALSE(lampRed(frame->OptPriceOK)) << c.price;
            EXPECT_NE(frame->valueEdit->text(), "999") << c.price;
        } else {
            EXPECT_EQ(messages, QStringList{"Invalid price"}) << c.price;
            EXPECT_TRUE(frame->valueEdit->text().isEmpty()) << c.price;
            EXPECT_TRUE(lampRed(frame->OptPriceOK) && lampRed(frame->OptDeltaOK)) << c.price;
        }
    }
}

// A volatility at or below nothing is refused; a volatility that no value solves shows empty,
// not a figure; the lamps are drawn in their colours under the main window's style sheet.
TEST_F(OptionCalculator, NoOptionOfANegativeVolatilityAndNoFigureForAFailure) {
    QWidget window;
    window.setStyleSheet(QStringLiteral("QMainWindow::separator { background: #808080; }"));
    // The window becomes the frame's parent, so the frame has to be taken back at the end of the
    // test.
    frame->setParent(&window);
    window.show();
    type(frame->strikeEdit, "100");
    type(frame->priceEdit, "100");
    frame->SetStyleIndex(0);
    frame->SetTypeIndex(0);
    for (const char* vol : {"-20", "0"}) {
        messages.clear();
        type(frame->volEdit, vol);
        QTest::mouseClick(frame->Button1, Qt::LeftButton);
        EXPECT_EQ(messages, QStringList{"Invalid volatility"}) << vol;
        EXPECT_TRUE(frame->valueEdit->text().isEmpty()) << vol;
        EXPECT_TRUE(lampRed(frame->OptPriceOK)) << vol;
    }
    messages.clear();
    type(frame->volEdit, "20");
    QTest::mouseClick(frame->Button1, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(lampRed(frame->OptPriceOK));
    EXPECT_FALSE(frame->valueEdit->text().isEmpty());
    // A call worth more than its underlying has no volatility.
    frame->rbImpVol->setChecked(true);
    // Whatever its volatility, a call on an underlying at 100 is worth less than 100, so 150 has
    // no solution. The box still holds the 20 typed above and must be emptied.
    type(frame->valueEdit, "150");
    QTest::mouseClick(frame->Button1, Qt::LeftButton);
    EXPECT_TRUE(frame->volEdit->text().isEmpty()) << frame->volEdit->text().toStdString();
    EXPECT_TRUE(lampRed(frame->ImpVolOK));
    // A parent deletes its children. Without this the window would delete the frame, and the
    // fixture's unique_ptr would then delete it again.
    frame->setParent(nullptr);
}

TEST_F(OptionCalculator, ListedOptionFollowsTheUnderlyingAndSolvesItsVolatility) {
    optionImage("28|1|29|2026/12/30|141|HHI|");
    frame->setOptionSymbol("HHI6020L6");
    EXPECT_EQ(frame->symbolEdit->text(), "HHIZ6");
    EXPECT_EQ(number(frame->strikeEdit), 6020);
    EXPECT_TRUE(frame->rbCall->isChecked());
    EXPECT_EQ(frame->expDatePicker->date(), QDate(2026, 12, 30));

    TsubItem* und = heard("HHIZ6");
    // Bid, ask and last differ, so the price box shows which of them was taken: entry 3 is the
    // last price, 6812.
    feed->image("HHIZ6", "1|6810|2|6814|3|6812|");
    frame->priceCombo->setCurrentIndex(3);
    // The handler is called directly after the index is set, so the test does not rely on a signal
    // that a change made in code might not send.
    frame->howPricedChange(frame->priceCombo);
    EXPECT_EQ(number(frame->priceEdit), 6812);
    type(frame->volEdit, "20");
    QTest::mouseClick(frame->Button1, Qt::LeftButton);
    ASSERT_TRUE(messages.isEmpty()) << messages.join(';').toStdString();
    // From 1 to 30 December are 29 days, and the term counts a year as 365.
    const double t = 29.0 / 365;
    EXPECT_NEAR(number(frame->valueEdit), callAtNoRate(6812, 6020, 0.2, t), 0.01);
    // The option is deep in the money, with a delta of about 0.99. Above 50 means that the box
    // shows it as a percentage.
    EXPECT_GT(number(frame->deltaEdit), 50);

    // The live underlying recalculates without a click.
    feed->deliver("update|HHIZ6|3|6900|");
    EXPECT_EQ(number(frame->priceEdit), 6900);
    EXPECT_NEAR(number(frame->valueEdit), callAtNoRate(6900, 6020, 0.2, t), 0.01);

    // Solving the volatility of that value gives 20 % back.
    frame->rbImpVol->setChecked(true);
    QTest::mouseClick(frame->Button1, Qt::LeftButton);
    // The solver starts from the value as shown in the box, which is rounded, so the answer is
    // close to 20 but not exact.
    EXPECT_NEAR(number(frame->volEdit), 20, 0.02);
    EXPECT_FALSE(lampRed(frame->ImpVolOK));
    // The test's own listener is one of them; the frame must hold at least one more.
    EXPECT_GE(und->listenerCount(), 2);
}

TEST_F(OptionCalculator, OptionAttributesTable) {
    // Field 28 gives the type: 1 or C is a call with index 0, 2 is a put with index 1, and an
    // unknown 9 gives -1. Dates are read with slashes, year first or month first; the form with
    // dashes is refused.
    struct Case {
        QByteArray pairs;
        int typeIndex;
        QDate expiry;  // invalid: refused with a message
    } cases[] = {
        {"28|2|29|2027/01/28|", 1, QDate(2027, 1, 28)},
        {"28|C|29|01/28/2027|", 0, QDate(2027, 1, 28)},
        // A yield note listed as a call is priced as a put.
        {"28|6|29|2027/01/28|22|4|25|EQUITY YIELD NOTE|", 1, QDate(2027, 1, 28)},
        {"28|9|29|2027-01-28|", -1, QDate()},
    };
    for (const Case& c : cases) {
        messages.clear();
        optionImage(c.pairs);
        // The symbol is the same in every pass, so setting it again must read the new image and
        // not keep the earlier one.
        frame->setOptionSymbol("HHI6020L6");
        EXPECT_EQ(frame->GetTypeIndex(), c.typeIndex) << c.pairs.constData();
        if (c.expiry.isValid())
            EXPECT_EQ(frame->expDatePicker->date(), c.expiry) << c.pairs.constData();
        else
            EXPECT_TRUE(messages.contains("Invalid expiry date")) << c.pairs.constData();
    }
    // Neither type: the calculation says so and shows no result.
    messages.clear();
    // This goes on from the last row of the table, which left the frame without an option type.
    // Price and volatility are filled in properly, so the type is what the message has to name.
    type(frame->priceEdit, "6812");
    type(frame->volEdit, "20");
    QTest::mouseClick(frame->Button1, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"Please specify option type"});
    EXPECT_TRUE(frame->valueEdit->text().isEmpty());

    // A stock option names its stock by number; the underlying is the stock's five-digit code.
    heard("TCH300A7");
    feed->image("TCH300A7", "22|3|26|700|27|300|28|6|29|2027/01/28|");
    frame->setOptionSymbol("TCH300A7");
    // Field 26 holds 700, which is filled up with zeros to five digits.
    EXPECT_EQ(frame->symbolEdit->text(), "00700");
}

TEST_F(OptionCalculator, PriceSourcesLeaveOneListenerAndNoneAtOverride) {
    TsubItem* und = heard("HHIZ6");
    feed->image("HHIZ6", "1|6810|2|6814|3|6812|");
    type(frame->symbolEdit, "HHIZ6");
    // The count includes the test's own listener, so the checks below compare with this figure and
    // not with fixed numbers.
    const int before = und->listenerCount();
    for (int source : {1, 2}) {
        frame->priceCombo->setCurrentIndex(source);
        frame->howPricedChange(frame->priceCombo);
        // Going from source 1 to source 2 must replace the frame's listener, not add a second. The
        // price box is locked as long as the feed fills it.
        EXPECT_EQ(und->listenerCount(), before + 1);
        EXPECT_FALSE(frame->priceEdit->isEnabled());
    }
    EXPECT_EQ(number(frame->priceEdit), 6814);
    // Entry 0 is the override: the price is typed by hand, so the frame must let go of the
    // underlying.
    frame->priceCombo->setCurrentIndex(0);
    frame->howPricedChange(frame->priceCombo);
    EXPECT_EQ(und->listenerCount(), before);
    EXPECT_EQ(frame->underlyingItem(), nullptr);
}

TEST_F(OptionCalculator, HugeValueInExponentForm) {
    type(frame->strikeEdit, "1");
    type(frame->priceEdit, "12345679");
    type(frame->volEdit, "20");
    QTest::mouseClick(frame->Button1, Qt::LeftButton);
    // With a strike of 1 the call is worth nearly the whole price, about 12,345,678, which is
    // shown with five significant digits.
    EXPECT_EQ(frame->valueEdit->text(), "1.2346e+07");
}

TEST_F(OptionCalculator, RateOfTheExpiryAndNoRateForAFuturesUnderlying) {
    testpeer::HttpServer http;
    // Counts the requests for the rate table, to show below that one was sent for the stock option
    // and none for the futures option.
    int asked = 0;
    http.setRoute(QStringLiteral("/ratedata"), [&](const testpeer::Request&) {
        ++asked;
        // Market data keeps arriving while the frame waits for the table.
        feed->deliver("update|00700|3|401|");
        // Each line is a term in years and a rate as a fraction, both padded with blanks: 0.02 at
        // 0.25 years is 2 %.
        return testpeer::Response::text("0.25        |0.02        |\n1           |0.04        |\n");
    });
    ASSERT_TRUE(http.listen());
    // Only %1 is filled in here, with the server's port; the %s stays in the text for the frame.
    frame->setRateAddresses(
        {QStringLiteral("1=127.0.0.1:%1/ratedata?ccy=%s").arg(http.port())});
    heard("00700");
    feed->image("00700", "22|0|3|400|");
    type(frame->strikeEdit, "380");
    type(frame->volEdit, "30");
    type(frame->priceEdit, "400");
    QTest::mouseClick(frame->Button1, Qt::LeftButton);  // valuesReady from here on
    frame->priceCombo->setCurrentIndex(3);
    heard("TCH380A7");
    feed->image("TCH380A7", "22|3|26|00700|27|380|28|6|29|2027/06/01|23|HKD|");
    messages.clear();
    frame->setOptionSymbol("TCH380A7");
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(messages.isEmpty());
    // 182 days: 0.4986 of a year, between the rows at 0.25 (2 %) and 1 (4 %).
    const double term = 182.0 / 365;
    // Straight-line interpolation: 2 + 2 * (0.4986 - 0.25) / 0.75 gives about 2.66. The tolerance
    // leaves room for a box that shows two decimals.
    EXPECT_NEAR(frame->rateEdit->text().toDouble(), 2 + 2 * (term - 0.25) / 0.75, 0.005);

    optionImage("28|1|29|2026/12/30|");
    heard("HHIZ6");
    // Type 2 in field 22 marks the underlying as a future, where the stock above had 0. The rate
    // becomes 0 and the counter stays at 1.
    feed->image("HHIZ6", "22|2|3|6812|");
    frame->setOptionSymbol("HHI6020L6");
    EXPECT_EQ(frame->rateEdit->text(), "0");
    EXPECT_EQ(asked, 1);
}

// The desk's order of events: the source is chosen, the option typed, and only then do the
// option's and its underlying's images arrive.
TEST_F(OptionCalculator, TypedOptionKeepsLastAndFollowsAnUnderlyingSeenLater) {
    testpeer::HttpServer http;
    http.setRoute(QStringLiteral("/ratedata"), [](const testpeer::Request&) {
        return testpeer::Response::text("1           |0.03        |\n");
    });
    ASSERT_TRUE(http.listen());
    frame->setRateAddresses(
        {QStringLiteral("1=127.0.0.1:%1/ratedata?ccy=%s").arg(http.port())});
    frame->priceCombo->setCurrentIndex(3);
    // The source is chosen while no underlying is known, so the frame has to remember it until one
    // arrives.
    frame->howPricedChange(frame->priceCombo);
    type(frame->optionEdit, "HHI6860L6");
    QTest::keyClick(frame->optionEdit, Qt::Key_Return);
    EXPECT_EQ(frame->priceCombo->currentText(), "Last");
    // No listener of the test is needed here, as the frame itself has asked for the option and
    // then for its underlying.
    feed->image("HHI6860L6", "22|3|26|HHIZ6|27|6860|28|1|29|2026/12/30|23|HKD|");
    EXPECT_EQ(frame->symbolEdit->text(), "HHIZ6");
    feed->image("HHIZ6", "22|2|1|6810|2|6814|3|6812|");
    // The underlying's image came after the option's, yet the last price is taken, because the
    // source chosen at the start still holds.
    EXPECT_EQ(number(frame->priceEdit), 6812);
    // A futures underlying is priced at rate 0, also when its type comes after the table.
    EXPECT_EQ(frame->rateEdit->text(), "0");
    feed->deliver("update|HHIZ6|3|6830|");
    EXPECT_EQ(number(frame->priceEdit), 6830);
    type(frame->volEdit, "20");
    messages.clear();
    QTest::mouseClick(frame->Button1, Qt::LeftButton);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(';').toStdString();
    EXPECT_NEAR(number(frame->valueEdit), callAtNoRate(6830, 6860, 0.2, 29.0 / 365), 0.01);
}

// Adds the registered view on top of the plain calculator fixture. The view has an option frame of
// its own, separate from the inherited one, and both report to the same sink.
class OptionCalculatorView : public OptionCalculator {
protected:
    TKx2CabrosyulatorFrm* open() {
        auto* fn = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Option Calculator");
        if (!fn)
            return nullptr;
        // The registry keeps its frame as the prototype; the tests work on a clone that this
        // fixture owns. A second call would replace it.
        view.reset(static_cast<TKx2CabrosyulatorFrm*>(fn->GetFunctionFrame()->Clone()));
        return view.get();
    }
    // The view has to go before the base class takes down the sink and the feed that it still
    // uses.
    void TearDown() override {
        view.reset();
        OptionCalculator::TearDown();
    }
    std::unique_ptr<TKx2CabrosyulatorFrm> view;
};

TEST_F(OptionCalculatorView, RegisteredInTheMarketMenu) {
    auto* fn = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Option Calculator");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->GetFunctionCategory(), 4);
    EXPECT_EQ(fn->GetFunctionGroupIndex(), 2);
    EXPECT_EQ(fn->GetFunctionMenuItemIndex(), 18);
    EXPECT_EQ(fn->GetMenuCaption(), "Options Calculator");
    EXPECT_EQ(fn->GetRequireEntitlement(), "Cabrosy");
    // More than one calculator may be open at a time.
    EXPECT_FALSE(fn->GetFunctionFrame()->GetIsSingleInstance());
}

TEST_F(OptionCalculatorView, LayoutRoundTripsAndCopiedOrdersLoadOnlyOptions) {
    ASSERT_NE(open(), nullptr);
    ToptionFr* f = view->FOptionFrame;
    optionImage("28|1|29|2026/12/30|");
    heard("00005");
    feed->image("00005", "22|0|3|61.4|");

    TzubOrder stock;
    stock.symbol = "00005";
    // The image of 00005 marks it as a stock, so the copied order is ignored and the option box
    // stays empty.
    view->CopyOrder(&stock);
    EXPECT_TRUE(f->optionSymbol().isEmpty());

    f->SetTargetIndex(1);
    TzubOrder option;
    option.symbol = "HHI6020L6";
    option.price = 181.5;
    view->CopyOrder(&option);
    EXPECT_EQ(f->optionSymbol(), "HHI6020L6");
    // The order's price goes into the value box, so a traded option can be solved for its
    // volatility straight away.
    EXPECT_EQ(f->valueEdit->text(), "181.5");

    // Unfixed: only target and source come back.
    f->priceCombo->setCurrentIndex(2);
    QByteArray saved = view->GetLayoutData();
    TKx2CabrosyulatorFrm* copy = static_cast<TKx2CabrosyulatorFrm*>(view->Clone());
    // Takes ownership of the clone at once, so it is deleted even if a check fails; the reset
    // further down then deletes it in favour of the next clone.
    std::unique_ptr<TKx2CabrosyulatorFrm> keep(copy);
    copy->SetLayoutData(saved);
    EXPECT_TRUE(copy->FOptionFrame->optionSymbol().isEmpty());
    EXPECT_EQ(copy->FOptionFrame->GetTargetIndex(), 1);
    EXPECT_EQ(copy->FOptionFrame->priceCombo->currentText(), "Ask");

    // Fixed: the option comes back fixed, and another option's order leaves it.
    f->cbOptionEditFixed->setChecked(true);
    saved = view->GetLayoutData();
    keep.reset(static_cast<TKx2CabrosyulatorFrm*>(view->Clone()));
    keep->SetLayoutData(saved);
    EXPECT_EQ(keep->FOptionFrame->optionSymbol(), "HHI6020L6");
    // A locked option box is how a fixed option shows.
    EXPECT_FALSE(keep->FOptionFrame->optionEdit->isEnabled());
    heard("HHI6060L6");
    feed->image("HHI6060L6", "22|3|26|HHIZ6|27|6060|28|1|");
    option.symbol = "HHI6060L6";
    // The same order object is used again with another symbol. Its image is already in the feed,
    // so the order is refused because the option is fixed and not for lack of data.
    keep->CopyOrder(&option);
    EXPECT_EQ(keep->FOptionFrame->optionSymbol(), "HHI6020L6");
}

}  // namespace

// A dark scheme's label colour reaches every caption of the calculator, the groups' titles
// ("Target") and their choices among them: in the frame's own palette they stayed black on the
// scheme's dark ground, and a new scheme repaints them.
TEST_F(OptionCalculatorView, TheSchemesLabelColourPaintsTheGroupCaptions) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // The test changes the shared configuration, so the scheme in use is kept here and put back at
    // the end.
    const QString oldScheme = config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    const struct {
        const char* scheme;
        const char* back;
        const char* label;
    } schemes[] = {{"OptionCalcDark", "$00202020", "$00F0F0F0"}, {"OptionCalcLight", "$00FFFFFF", "$00800000"}};
    ASSERT_NE(open(), nullptr);
    view->resize(view->GetDefaultSize().size());
    view->show();
    // Both schemes are applied to the same open view, so the second pass shows that captions
    // already painted take on a new colour.
    for (const auto& s : schemes) {
        SCOPED_TRACE(s.scheme);
        config.StoreIniValue(QString::fromLatin1(s.scheme), QStringLiteral("BackColor"), s.back);
        config.StoreIniValue(QString::fromLatin1(s.scheme), QStringLiteral("LabelFontColor"), s.label);
        config.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), s.scheme);
        view->InitializeColor();
        // The expected colour is read back from the configuration, so the scheme's text is
        // converted by the library and not a second time by hand.
        const QColor label = rt::toQColor(config.GetColorValue(QString::fromLatin1(s.scheme), QStringLiteral("LabelFontColor")));
        QGroupBox* target = view->FOptionFrame->gbTarget;
        ASSERT_TRUE(target->isVisible());
        // The group title is checked in the drawn pixels; for the radio buttons below, the palette
        // is enough.
        EXPECT_TRUE(kx2test::drawsColour(target, label)) << target->title().toStdString();
        for (QRadioButton* choice : {view->FOptionFrame->rbValue, view->FOptionFrame->rbImpVol,
                                     view->FOptionFrame->rbCall, view->FOptionFrame->rbEuropean})
            EXPECT_EQ(choice->palette().color(QPalette::WindowText), label) << choice->text().toStdString();
    }
    config.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), oldScheme);
}
