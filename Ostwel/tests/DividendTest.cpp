/*
 * Drives the calculator through its own widgets against a local HTTP server, and checks which
 * dividends reach the option's schedule, which rate lands in the rate box and what the dividend
 * editor commits. The fixture serves both tables, collects the input error messages and fixes
 * today's date, so results don't depend on the clock. Entering a symbol loads the data; the checks
 * follow at once, so they rely on the fetches being finished when the key press returns.
 */
#include "EditSheet.h"
#include "HttpServer.h"
#include "optionFr.h"
#include "rtDateUtils.h"
#include "rtStringGrid.h"

#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QPointer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

using Ostwel::TEditSheet;
using Ostwel::ToptionFr;
using testpeer::HttpServer;
using testpeer::Request;
using testpeer::Response;

namespace {

// Today is 2026/12/01 and the option expires 2027/06/01.
class Dividends : public ::testing::Test {
protected:
    // The port is known only after listen(), so the addresses are built after it. If listen()
    // fails, the ASSERT leaves frame null and the test body is skipped, but TearDown still runs.
    void SetUp() override {
        http.setRoute(QStringLiteral("/div"), [this](const Request& r) {
            const QString symbol = QUrlQuery(r.query).queryItemValue(QStringLiteral("symbolID"));
            return Response::text(symbol == QLatin1String("00700") ? table.toUtf8()
                                                                   : QByteArray("NoRowFetched\n"));
        });
        // Each row pairs a term in years with a rate as a fraction; 0.02 shows as 2.00 in the rate
        // box.
        http.setRoute(QStringLiteral("/rate"), [](const Request&) {
            return Response::text("0.25  |0.02  |\n1     |0.04  |\n");
        });
        ASSERT_TRUE(http.listen());
        ToptionFr::messageSink() = [this](const QString& m) { messages << m; };
        frame = std::make_unique<ToptionFr>();
        frame->setToday(rt::EncodeDate(2026, 12, 1));
        frame->setDivAddresses({QStringLiteral("1=127.0.0.1:%1/div?").arg(http.port())});
        frame->setRateAddresses({QStringLiteral("1=127.0.0.1:%1/rate").arg(http.port())});
    }
    // The frame goes first, while messages still exists: it is declared after frame and would
    // otherwise be destroyed before it. The sink is static and holds this fixture's pointer, so it
    // must be replaced before the fixture dies.
    void TearDown() override {
        frame.reset();
        ToptionFr::messageSink() = [](const QString&) {};
    }
    // Typing inserts at the cursor, so the box is cleared first or a second symbol would join the
    // one before.
    void underlying(const QString& symbol) {
        frame->symbolEdit->clear();
        QTest::keyClicks(frame->symbolEdit, symbol);
        QTest::keyClick(frame->symbolEdit, Qt::Key_Return);
        frame->expDatePicker->setDate(QDate(2027, 6, 1));
    }
    // The inputs are the same on every call, so two results in one test differ only through the
    // dividends.
    void calculate() {
        frame->strikeEdit->setText("380");
        frame->priceEdit->setText("400");
        frame->volEdit->setText("30");
        QTest::mouseClick(frame->Button1, Qt::LeftButton);
    }
    QList<bool> ticks() const {
        QList<bool> out;
        for (int i = 0; i < frame->ChkBoxDiv->count(); ++i)
            out << (frame->ChkBoxDiv->item(i)->checkState() == Qt::Checked);
        return out;
    }

    // One row before today, two before expiry and one after it, so both ends of the date filter
    // are exercised.
    QString table = QStringLiteral("00700 |2026/11/20 |HKD |1.00 |1 |\n"
                                   "00700 |2027/01/15 |HKD |2.40 |1 |\n"
                                   "00700 |2027/03/01 |HKD |1.60 |1 |\n"
                                   "00700 |2027/09/01 |HKD |3.00 |1 |\n");
    HttpServer http;
    std::unique_ptr<ToptionFr> frame;
    QStringList messages;
};

TEST_F(Dividends, OnlyTickedDividendsBetweenTodayAndExpiryAreUsed) {
    underlying("00700");
    ASSERT_EQ(frame->ChkBoxDiv->count(), 4);
    EXPECT_EQ(frame->ChkBoxDiv->item(1)->text(), " 2027/01/15 [HKD] 2.40 1");
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true, true}));
    QStringList lines;
    // -2 is neither a row nor the -1 for "none", so it shows whether the call wrote a result.
    int top = -2;
    frame->getDivList(lines, top);
    EXPECT_EQ(top, 1);  // the first dividend after today

    calculate();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(';').toStdString();
    // The price's lamp is drawn lime after a calculation that worked.
    const QImage lamp = frame->OptPriceOK->grab().toImage();
    EXPECT_EQ(lamp.pixelColor(lamp.width() / 2, lamp.height() / 2), QColor(Qt::green));
    // The past one and the one after expiry are unticked; the two between are used.
    EXPECT_EQ(ticks(), (QList<bool>{false, true, true, false}));
    const Ostwel::TDivRate& schedule = frame->option().dividendRate;
    ASSERT_EQ(schedule.getDivElements(), 2);
    EXPECT_EQ(schedule.list.items[0].exDate, rt::EncodeDate(2027, 1, 15));
    EXPECT_DOUBLE_EQ(schedule.list.items[0].amount, 2.40);
    EXPECT_DOUBLE_EQ(schedule.list.items[1].amount, 1.60);
    const QString withBoth = frame->valueEdit->text();

    // A dividend the user unticks is left out of the next calculation: a call is worth more.
    frame->ChkBoxDiv->item(1)->setCheckState(Qt::Unchecked);
    // Only the 1.60 of 2027/03/01 is left, which also shows that calculating does not tick the
    // user's line again.
    calculate();
    EXPECT_EQ(frame->option().dividendRate.getDivElements(), 1);
    EXPECT_GT(frame->valueEdit->text().toDouble(), withBoth.toDouble());
    // Every line is ticked again and the schedule is rebuilt without a calculation: the two
    // outside the dates drop out, leaving 2.
    frame->RefreshDiv();
    EXPECT_EQ(frame->option().dividendRate.getDivElements(), 2);

    // No table for another stock: an empty list and nothing priced in.
    underlying("00005");
    EXPECT_EQ(frame->ChkBoxDiv->count(), 0);
    calculate();
    EXPECT_EQ(frame->option().dividendRate.getDivElements(), 0);
}

TEST_F(Dividends, ClosedDuringTheRateFetchIsNotCalledAgain) {
    QPointer<ToptionFr> watched(frame.get());
    int divAsked = 0;
    // release() empties the fixture's pointer, so TearDown does not delete the frame a second
    // time; deleteLater() lets this handler still send its answer.
    http.setRoute(QStringLiteral("/rate"), [this](const Request&) {
        // The user closes the calculator while it waits for the table.
        frame.release()->deleteLater();
        return Response::text("1     |0.03  |\n");
    });
    http.setRoute(QStringLiteral("/div"), [&](const Request&) {
        ++divAsked;
        return Response::text("NoRowFetched\n");
    });
    // Typed here rather than through underlying(), which would use the emptied frame pointer after
    // the key press.
    QTest::keyClicks(watched->symbolEdit, QStringLiteral("00700"));
    QTest::keyClick(watched->symbolEdit, Qt::Key_Return);
    EXPECT_TRUE(watched.isNull());
    // The dividends would be requested after the rate, so a count of 0 shows that the load stopped
    // once the frame was gone.
    EXPECT_EQ(divAsked, 0);
}

TEST_F(Dividends, ExpiryTodayTakesTheFirstRowsRate) {
    underlying("00700");
    // Zero years to expiry lies below the first term, 0.25, and still takes that row's 0.02. The
    // later date is 365 days away and matches the row for 1 year.
    frame->expDatePicker->setDate(QDate(2026, 12, 1));
    frame->expDatePickerExit();
    EXPECT_EQ(frame->rateEdit->text(), "2.00");
    frame->expDatePicker->setDate(QDate(2027, 12, 1));
    frame->expDatePickerExit();
    EXPECT_EQ(frame->rateEdit->text(), "4.00");
}

TEST_F(Dividends, EditorRowsTypesAndItsSignal) {
    // No underlying: a beep and nothing opens.
    frame->BtnDivMoreClick();
    EXPECT_EQ(frame->editSheet(), nullptr);

    underlying("00700");
    frame->BtnDivMoreClick();
    TEditSheet* sheet = frame->editSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->EditGrid->RowCount(), 5);  // the header and four dividends
    EXPECT_EQ(sheet->EditGrid->Cells(0, 0), "ex date");
    EXPECT_EQ(sheet->EditGrid->Cells(2, 2).trimmed(), "2.40");

    // A null message means that the text is accepted. The cases share one grid row and build on
    // each other, so their order matters.
    struct Case {
        int col;
        const char* text;
        const char* message;
    } cases[] = {{0, "2027/13/01", "wrong date format error yyyy/mm/dd"},
                 {0, "", "wrong date format error yyyy/mm/dd"},
                 {2, "2,4x", "wrong decimal number format error (eg. 99.99)"},
                 {1, "", nullptr},  // text of any kind, an empty one too
                 {3, "anything", nullptr}};
    for (const Case& c : cases) {
        messages.clear();
        sheet->EditGrid->setCells(c.col, 1, QString::fromLatin1(c.text));
        const QString before = frame->RespOK->text();
        sheet->BtnDivOKClick();
        if (c.message) {
            EXPECT_EQ(messages, QStringList{c.message}) << c.text;
            EXPECT_EQ(frame->RespOK->text(), before) << c.text;  // nothing committed
            // Grid row 1 is index 0 here, because the header takes row 0. The served values are
            // still there after each refusal.
            EXPECT_EQ(frame->divColumns()[c.col][0].trimmed(),
                      QStringList({"2026/11/20", "HKD", "1.00", "1"})[c.col]);
            // A valid value replaces the bad one, so the next case can fail only on its own cell.
            // It stays uncommitted until the first accepted case.
            sheet->EditGrid->setCells(c.col, 1, QStringList({"2026/12/20", "", "1.25", "1"})[c.col]);
        } else {
            EXPECT_TRUE(messages.isEmpty()) << c.text;
            EXPECT_EQ(frame->divColumns()[c.col][0], QString::fromLatin1(c.text));
        }
    }
    // The commits toggled A to X, then Y; the frame listed the edited table again.
    EXPECT_EQ(frame->RespOK->text(), "Y");
    // The mark changes even when the data does not, so each commit alters the box's text.
    sheet->BtnDivOKClick();
    EXPECT_EQ(frame->RespOK->text(), "X");
    // The date and 1.25 come from the repairs after the refused cases, the empty currency and
    // "anything" from the accepted ones.
    EXPECT_EQ(frame->ChkBoxDiv->item(0)->text(), " 2026/12/20 [] 1.25 anything");

    // "Del" on the header changes nothing; on the only data row it clears but keeps it.
    sheet->EditGrid->SelectCell(0, 0);
    sheet->BtnDivDelClick();
    EXPECT_EQ(sheet->EditGrid->RowCount(), 5);
    EXPECT_EQ(sheet->StatusBar->text(), "Remove current row");
    // Rows below move up, so deleting row 1 three times goes from 5 rows to 2 and leaves the last
    // dividend.
    for (int i = 0; i < 3; ++i) {
        sheet->EditGrid->SelectCell(0, 1);
        sheet->BtnDivDelClick();
    }
    EXPECT_EQ(sheet->EditGrid->RowCount(), 2);
    EXPECT_EQ(sheet->EditGrid->Cells(0, 1).trimmed(), "2027/09/01");
    sheet->EditGrid->SelectCell(0, 1);
    sheet->BtnDivDelClick();
    EXPECT_EQ(sheet->EditGrid->RowCount(), 2);
    EXPECT_TRUE(sheet->EditGrid->Cells(0, 1).isEmpty());
    sheet->BtnDivCancelClick();
    // No event loop runs here, so the deferred deletion is delivered by hand; sheet must not be
    // used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame->editSheet(), nullptr);

    // An underlying without dividends opens one empty row.
    underlying("00005");
    frame->BtnDivMoreClick();
    ASSERT_NE(frame->editSheet(), nullptr);
    EXPECT_EQ(frame->editSheet()->EditGrid->RowCount(), 2);
}

}  // namespace
