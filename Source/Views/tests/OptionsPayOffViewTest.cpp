/*
 * Runs the pay-off view against a local market data simulator and checks what its boxes, leg grid,
 * result table, chart lines, orders and saved layout hold. The fixture writes a small instrument
 * file, connects a client to the simulator and selects exchange and symbol, waiting for the lists
 * that arrive in between. Tests then normally pick the month first, since legs are checked against
 * the chosen symbol and month. They reach into the view's own fields and cells, so expected values
 * depend on the prices and strikes written by chain().
 */
#include "Kx2OptionsPayOff.h"

#include "AcctEdit.h"
#include "Formatter.h"
#include "DialogAnswerer.h"
#include "MdsSimulator.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "rtStringGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "Kx2EventMgr.h"
#include "UserConfigMgr.h"
#include "ZubButton.h"
#include "zubOrder.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QTest>

#include <memory>

namespace payoffviewtest {

// A small HHI December chain: four strikes 40 apart, a call and a put each, and one future.
QByteArray chain() {
    QByteArray text = "group HKFE HHI\n";
    QByteArray options = "group HHI*";
    for (int strike = 6700; strike <= 6820; strike += 40)
        for (bool call : {true, false}) {
            const QByteArray sym = "HHI" + QByteArray::number(strike) + (call ? "L6" : "X6");
            options += ' ' + sym;
            // Field 3 is the price a typed leg picks up, 100 for calls and 80 for puts. Field 22
            // is the product type, 27 the strike, 28 the call or put code and 504 the contract
            // size; the expected ledgers rest on these.
            text += "image " + sym + " 0|" + sym + "|3|" + QByteArray::number(call ? 100 : 80) +
                    "|20|HKFE|22|3|23|HKD|27|" + QByteArray::number(strike) + "|28|" + (call ? "1" : "2") +
                    "|29|2026/12/28|141|HHI|504|50|\n";
        }
    text += options + "\n";
    text += "group HHI HHIZ6\n";
    // The future carries the same expiry date as the options, so the month box must merge them
    // into one entry. Its price of 6790 must not affect the proposed range, which comes from the
    // strikes.
    text += "image HHIZ6 0|HHIZ6|3|6790|20|HKFE|22|2|23|HKD|29|2026/12/28|141|HHI|504|50|\n";
    // Another underlying, same month: refused by the HHI legs.
    text += "image HSI27000L6 0|HSI27000L6|3|300|20|HKFE|22|3|27|27000|28|1|29|2026/12/30|141|HSI|504|50|\n";
    return text;
}

class PayOffViewFixture : public ::testing::Test {
protected:
    // Each stage needs the one before it, so the fatal assertions stop the setup at the first
    // stage that fails and the test body is not run.
    void SetUp() override {
        QFile f(dir.filePath("instruments.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(chain());
        f.close();
        mds = std::make_unique<testpeer::MdsSimulator>(dir.filePath("instruments.txt"));
        mds->setUpdateInterval(0);
        ASSERT_TRUE(mds->listen());
        // The port is read only after listen() has succeeded.
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds->port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        // Clone is called on a temporary that dies at the end of the statement; the fixture owns
        // the clone.
        view.reset(static_cast<TKx2OptionsPayOff*>(TKx2OptionsPayOff().Clone()));
        // The exchange box is reduced to one known entry, so the symbol list that follows can only
        // be for HKFE.
        view->cmbExch->clear();
        view->cmbExch->addItem(QStringLiteral("HKFE"));
        view->cmbExch->setCurrentIndex(0);
        // Symbols and months arrive asynchronously, and each must be present before it can be
        // selected by its text.
        ASSERT_TRUE(kx2test::waitUntil([&] { return view->cmbSymbol->findText("HHI") >= 0; }));
        view->cmbSymbol->setCurrentIndex(view->cmbSymbol->findText("HHI"));
        ASSERT_TRUE(kx2test::waitUntil([&] { return view->cmbMonth->findText("2026-12-28") >= 0; }));
    }
    // Users go before what they use: the view first, then the manager, which was given a raw
    // pointer to the client, then the client and last the simulator.
    void TearDown() override {
        view.reset();
        mgr.reset();
        client.reset();
        mds.reset();
    }
    void selectMonth() {
        view->cmbMonth->setCurrentIndex(view->cmbMonth->findText("2026-12-28"));
        ASSERT_EQ(view->FMonth, QStringLiteral("2026-12-28"));
    }
    // Types into a leg cell through the grid's own editor.
    void type(int col, int row, const QString& text) {
        view->FLegGrid->setFocus();
        // Columns used by the tests: 0 symbol, 1 side, 2 call or put, 4 strike, 5 price, 6
        // quantity, 7 open or close, 8 origin. Row 0 is the header, so legs start at row 1.
        view->ApplyCellText(col, row, text);
    }
    QStringList results() const {
        QStringList out;
        // Starts at 1 to skip the header; each entry reads as price=result, in the grid's own
        // formatting.
        for (int r = 1; r < view->FResultGrid->RowCount(); ++r)
            out << view->FResultGrid->Cells(0, r) + '=' + view->FResultGrid->Cells(1, r);
        return out;
    }

    kx2test::TempDir dir;
    std::unique_ptr<testpeer::MdsSimulator> mds;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    std::unique_ptr<TKx2OptionsPayOff> view;
};

TEST_F(PayOffViewFixture, MonthProposesTheStrikeRangeOnceAndTheBoxesTakeOnlyNumbers) {
    EXPECT_EQ(view->cmbMonth->count(), 1);  // the futures and the options share the month
    selectMonth();
    // The lowest and highest strikes are 6700 and 6820, and neighbours lie 40 apart.
    EXPECT_EQ(view->eDown->text(), QStringLiteral("6,700"));
    EXPECT_EQ(view->eUp->text(), QStringLiteral("6,820"));
    EXPECT_EQ(view->eInterval->text(), QStringLiteral("40"));
    // The same month again proposes nothing new.
    view->eDown->setText(QStringLiteral("6,600"));
    view->cmbMonth->setCurrentIndex(0);
    EXPECT_EQ(view->eDown->text(), QStringLiteral("6,600"));

    view->eUp->clear();
    view->eUp->setFocus();
    // Filtering is by character: the letter and the comma are dropped, while digits, minus and
    // point pass even in the middle of the text.
    QTest::keyClicks(view->eUp, QStringLiteral("7a,0-1.5"));
    EXPECT_EQ(view->eUp->text(), QStringLiteral("70-1.5"));
}

TEST_F(PayOffViewFixture, RangeErrorsAreReported) {
    selectMonth();
    // Each case breaks one rule only, so the message shows which check fired. Equal limits are
    // refused as well as reversed ones would be.
    struct Case {
        const char *down, *up, *interval, *message;
    } cases[] = {{"10", "10", "1", "Up limit must be large than Down limit"},
                 {"10", "20", "0", "Interval must be large than 0"},
                 {"", "20", "1", "Please fill Down, Up and Int before calculate"}};
    for (const Case& c : cases) {
        kx2test::DialogAnswerer dialogs{rt::mrOk};
        view->eDown->setText(c.down);
        view->eUp->setText(c.up);
        view->eInterval->setText(c.interval);
        view->BtnCalc->click();
        // Fatal, because the next line takes the first text and needs the list not to be empty.
        ASSERT_EQ(dialogs.count(), 1) << c.message;
        EXPECT_TRUE(dialogs.texts().first().contains(QString::fromLatin1(c.message))) << dialogs.texts().first().toStdString();
    }
}

TEST_F(PayOffViewFixture, TypedLegsAreCheckedAndTheTableFollowsTheirLedger) {
    selectMonth();
    // Lower case is accepted and stored in upper case. The symbol alone fills side, type, strike
    // and price, with buy as the default side.
    type(0, 1, QStringLiteral("hhi6740l6"));
    EXPECT_EQ(view->FLegGrid->Cells(0, 1), QStringLiteral("HHI6740L6"));
    EXPECT_EQ(view->FLegGrid->Cells(1, 1), QStringLiteral("B"));
    EXPECT_EQ(view->FLegGrid->Cells(2, 1), QStringLiteral("C"));
    EXPECT_EQ(view->FLegGrid->Cells(4, 1), QStringLiteral("6,740"));
    EXPECT_EQ(view->FLegGrid->Cells(5, 1), QStringLiteral("100"));
    EXPECT_EQ(view->FLegGrid->RowCount(), 3);  // a new entry row
    EXPECT_EQ(view->FLegGrid->CellFontColor(0, 1), rt::clRed);  // no scheme colour: red
    type(1, 1, QStringLiteral("sell"));
    EXPECT_EQ(view->FLegGrid->Cells(1, 1), QStringLiteral("S"));
    // A word starting with s is not enough: "short" is not recognised and empties the cell, so the
    // side is typed again below.
    type(1, 1, QStringLiteral("short"));
    EXPECT_EQ(view->FLegGrid->Cells(1, 1), QString());
    type(1, 1, QStringLiteral("b"));
    type(6, 1, QStringLiteral("2"));

    // Another underlying is refused.
    type(0, 2, QStringLiteral("HSI27000L6"));
    EXPECT_EQ(view->FLegGrid->Cells(0, 2), QString());

    // A sold put: 6780, premium 80, one contract.
    type(0, 2, QStringLiteral("HHI6780X6"));
    type(1, 2, QStringLiteral("S"));

    view->eDown->setText(QStringLiteral("6,700"));
    view->eUp->setText(QStringLiteral("6,820"));
    // Steps of 50 from 6700 give 6750 and 6800; the next would be 6850, so the last row is clamped
    // to 6820.
    view->eInterval->setText(QStringLiteral("50"));
    view->BtnCalc->click();
    // The ledger: call bought 2 x 50 at 100 of strike 6740, put sold 1 x 50 at 80 of 6780.
    auto ledger = [](double x) {
        // At 6700 the call loses 100 x 100 = 10000 and the put gives 50 x (80 - 80) = 0, so the
        // total is -10000. At 6820 the call gives 100 x (80 - 100) = -2000 and the put keeps 4000,
        // so the total is 2000.
        const double call = 2 * 50 * (std::max(x - 6740, 0.0) - 100);
        const double put = 1 * 50 * (80 - std::max(6780 - x, 0.0));
        return call + put;
    };
    QStringList expected;
    for (double x : {6700.0, 6750.0, 6800.0, 6820.0})
        expected << QString::number(x, 'f', 0).insert(1, ',') + '=' +
                        TFormatter::FormatFloatAligned(ledger(x)).trimmed();
    EXPECT_EQ(results(), expected);
    EXPECT_EQ(view->FResultGrid->CellFontColor(1, 1), rt::clRed);  // a loss at 6,700

    // The line passes through every row of the table and bends at both strikes.
    QStringList drawn;
    for (const QPointF& p : view->FPayOffSeries->points())
        drawn << QString::number(p.x()) + '=' + QString::number(p.y());
    QStringList ledgerPoints;
    // 6740 and 6780 are strikes, not table rows. Without them the line would cut the corners, for
    // instance missing the -8000 at 6740.
    for (double x : {6700.0, 6740.0, 6750.0, 6780.0, 6800.0, 6820.0})
        ledgerPoints << QString::number(x) + '=' + QString::number(ledger(x));
    EXPECT_EQ(drawn, ledgerPoints);
    // Losses and profits both: the zero line is drawn over the range.
    EXPECT_TRUE(view->FZeroSeries->isVisible());
    EXPECT_EQ(view->FZeroSeries->points(), (QList<QPointF>{{6700, 0}, {6820, 0}}));
}

TEST_F(PayOffViewFixture, SubmitSendsTheTypedLegsAsOneBatchOrNothing) {
    selectMonth();
    QList<QStringList> sent;
    // Stands in for the order sender and records each call as one batch of text, so the test can
    // count batches as well as compare orders. Returning true reports success to the view.
    view->OnPlaceOrderList = [&](const QList<TzubOrder*>& orders, void*, bool) {
        QStringList batch;
        for (const TzubOrder* o : orders)
            batch << QStringLiteral("%1 %2 %3@%4 %5 oc%6 pr%7 %8")
                         .arg(o->symbol, o->exchange)
                         .arg(o->side)
                         .arg(o->price)
                         .arg(o->qty)
                         .arg(o->openClose)
                         .arg(o->origin)
                         .arg(o->account);
        sent << batch;
        return true;
    };
    {
        kx2test::DialogAnswerer dialogs{rt::mrOk};
        // No leg has been typed yet, so nothing may be sent and one dialog must explain it.
        view->BtnAddOrder->click();
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_TRUE(dialogs.texts().first().contains("No order can be sent out"));
    }
    view->FAccountEdit->setText(QStringLiteral("A1"));
    // A single configured principal market chooses principal types (its first entry counts);
    // close-today is only for the markets of that list.
    view->FPrincipalMarkets = {QStringLiteral("HKFE")};
    // HKFE is not in this list, so "ct" falls back to Not Specify for the first leg. It is added
    // before the second leg, where close today is then accepted.
    view->FCloseTodayMarkets = {QStringLiteral("SHFE")};
    type(0, 1, QStringLiteral("HHI6740L6"));
    type(1, 1, QStringLiteral("sell"));
    type(6, 1, QStringLiteral("1,000"));
    type(7, 1, QStringLiteral("ct"));
    EXPECT_EQ(view->FLegGrid->Cells(7, 1), QStringLiteral("Not Specify"));
    type(8, 1, QStringLiteral("a"));
    EXPECT_EQ(view->FLegGrid->Cells(8, 1), QStringLiteral("Arbitrage"));
    view->FCloseTodayMarkets = {QStringLiteral("SHFE"), QStringLiteral("HKFE")};
    type(0, 2, QStringLiteral("HHI6780X6"));
    type(7, 2, QStringLiteral("close today"));
    EXPECT_EQ(view->FLegGrid->Cells(7, 2), QStringLiteral("Close Today"));
    // The market lists matter when a cell is typed: the first leg keeps its Arbitrage after this
    // change and still goes out as pr2.
    view->FPrincipalMarkets = {QStringLiteral("CFFE")};
    type(8, 2, QStringLiteral("h"));
    EXPECT_EQ(view->FLegGrid->Cells(8, 2), QStringLiteral("House"));

    view->BtnAddOrder->click();
    ASSERT_EQ(sent.size(), 1);
    // Side 1 is sell and 0 is buy. The second leg was given no side, price or quantity, so it
    // shows the defaults: buy, the market price of 80 and one contract.
    EXPECT_EQ(sent.first(), (QStringList{"HHI6740L6 HKFE 1@100 1000 oc0 pr2 A1", "HHI6780X6 HKFE 0@80 1 oc4 pr12 A1"}));

    // A leg without a price stops the whole strategy, naming its row.
    view->FLegGrid->setCells(5, 2, QString());
    kx2test::DialogAnswerer dialogs{rt::mrOk};
    view->BtnAddOrder->click();
    // The count stays at one: the valid first leg is not sent without the second.
    EXPECT_EQ(sent.size(), 1);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains("Invalid price of symbol HHI6780X6 (row 2)"))
        << dialogs.texts().first().toStdString();
}

TEST_F(PayOffViewFixture, LayoutRestoresTheSelectionsAsTheListsArriveKeepingItsRange) {
    selectMonth();
    // These values differ from the proposed 6,700, 6,820 and 40, so a proposal overwriting the
    // restored range would show up below.
    view->eDown->setText(QStringLiteral("6,000"));
    view->eUp->setText(QStringLiteral("7,000"));
    view->eInterval->setText(QStringLiteral("100"));
    const QByteArray layout = view->GetLayoutData();

    std::unique_ptr<TKx2OptionsPayOff> restored(static_cast<TKx2OptionsPayOff*>(TKx2OptionsPayOff().Clone()));
    restored->cmbExch->clear();
    restored->cmbExch->addItem(QStringLiteral("HKFE"));
    // Nothing is selected beforehand, so the exchange, symbol and month must all come from the
    // layout.
    restored->cmbExch->setCurrentIndex(-1);
    restored->SetLayoutData(layout);
    // The month is the last selection to be restored, as it needs the symbol's list to arrive
    // first.
    ASSERT_TRUE(kx2test::waitUntil([&] { return restored->FMonth == QStringLiteral("2026-12-28"); }));
    EXPECT_EQ(restored->FSymbol, QStringLiteral("HHI"));
    EXPECT_EQ(restored->eDown->text(), QStringLiteral("6,000"));
    EXPECT_EQ(restored->eUp->text(), QStringLiteral("7,000"));
    EXPECT_EQ(restored->eInterval->text(), QStringLiteral("100"));
}

TEST_F(PayOffViewFixture, TitleButtonsToggleThePanelsAndTheLayoutKeepsThem) {
    view->resize(1080, 400);
    // The view has to be shown, since a child widget counts as visible only when its parents are.
    view->show();
    const QList<TZubButton*> buttons = view->GetZubButton();
    ASSERT_TRUE(view->FInfoGridBtn && view->FDetailGridBtn && view->FChartHintBtn);
    EXPECT_TRUE(buttons.contains(view->FInfoGridBtn.data()));
    EXPECT_TRUE(view->pInfo->isVisible());
    EXPECT_TRUE(view->FResultGrid->isVisible());
    EXPECT_EQ(view->FChartHintBtn->FixedHint, QStringLiteral("Show Chart Hint"));
    view->FInfoGridBtn->OnClick(view->FInfoGridBtn);
    view->FDetailGridBtn->OnClick(view->FDetailGridBtn);
    view->FChartHintBtn->OnClick(view->FChartHintBtn);
    EXPECT_FALSE(view->pInfo->isVisible());
    EXPECT_EQ(view->FInfoGridBtn->FixedHint, QStringLiteral("Show"));
    EXPECT_FALSE(view->FResultGrid->isVisible());
    EXPECT_EQ(view->FChartHintBtn->FixedHint, QStringLiteral("Hide Chart Hint"));
    const QByteArray layout = view->GetLayoutData();
    // The layout bytes are UTF-16 text, so the number of characters is half the byte count.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(layout.constData()), layout.size() / 2);
    // The flags have different senses: 1 for ShowHideBtn means the info panel is hidden, while 0
    // for ShowHideDetailGridBtn means the detail grid is hidden.
    EXPECT_TRUE(text.contains("ShowHideBtn=1,ShowHideDetailGridBtn=0,ShowHintBtn=1")) << text.toStdString();

    std::unique_ptr<TKx2OptionsPayOff> restored(static_cast<TKx2OptionsPayOff*>(TKx2OptionsPayOff().Clone()));
    restored->SetLayoutData(layout);
    // This view is never shown, so its state flags are checked instead of widget visibility.
    EXPECT_TRUE(restored->FInfoHidden);
    EXPECT_FALSE(restored->FDetailShown);
    EXPECT_TRUE(restored->FChartHintOn);
}

TEST_F(PayOffViewFixture, TheSchemesInputColourRepaintsTheTypedRows) {
    selectMonth();
    type(0, 1, QStringLiteral("HHI6740L6"));
    ASSERT_EQ(view->FLegGrid->CellFontColor(0, 1), rt::clRed);
    TUserConfigMgr& cfg = TUserConfigMgr::GetInstance();
    // The configuration is a shared singleton, so the chosen scheme is saved here and put back at
    // the end. The checks in between are non-fatal, so a mismatch does not skip the restore.
    const QString before = cfg.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), QStringLiteral("PayOffScheme"));
    cfg.StoreIniValue(QStringLiteral("PayOffScheme"), QStringLiteral("coInputRowColor"), QStringLiteral("$0000FF00"));
    cfg.StoreIniValue(QStringLiteral("PayOffScheme"), QStringLiteral("coChartAlertLineColor"), QStringLiteral("$00FF0000"));
    // With an event hub the colours must arrive through its event; without one the view is told
    // directly.
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance())
        hub->FireChannelizedEvent(kx2cid::COLORUPDATE, nullptr);
    else
        view->ApplySchemeColors();
    // The row was typed before the scheme changed, so existing rows must be recoloured, not just
    // new ones.
    EXPECT_EQ(view->FLegGrid->CellFontColor(0, 1), rt::TColor(0x0000FF00));
    EXPECT_EQ(view->FZeroLineColor, rt::TColor(0x00FF0000));
    cfg.StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Color"), before);
}

TEST_F(PayOffViewFixture, LoadWithoutAnAccountSaysWhatIsMissing) {
    selectMonth();
    // Symbol and month are already chosen, leaving the account as the only missing entry; the
    // message names all three regardless.
    view->FAccountEdit->clear();
    kx2test::DialogAnswerer dialogs{rt::mrOk};
    view->btnLoad->click();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.texts().first().contains("Please fill symbol,month and account before load information"));
}

}  // namespace payoffviewtest
