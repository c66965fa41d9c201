// The cross-trading device: the lines it sends for broker 1234, which answers it shows, and
// when its cancel buttons are offered.

#include "CTDControl.h"
#include "ExchangeEnquiry.h"
#include "FennickSet.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2CTDView.h"
#include "Kx2Utils.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "rtDialogs.h"
#include "rtStringGrid.h"
#include "zubTrade.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes the place of the enquiry service: a text the device sends is appended to the fixture's
// list and reported as sent. The list is held by reference, so it must outlive the installed
// instance.
class CtdLines : public TExchangeEnquiry {
public:
    explicit CtdLines(QStringList& sent) : TExchangeEnquiry(nullptr), m_sent(sent) {}
    bool SendMessage(const QString& text) override {
        m_sent << text;
        return true;
    }

private:
    QStringList& m_sent;
};

class CrossTradeDevice : public ::testing::Test {
protected:
    // The profile, the enquiry and the dialog hook go in before the view is created, so that
    // nothing it does while starting meets an earlier test's state. The hook answers OK at once
    // and keeps the text, so a message box cannot block the run.
    CrossTradeDevice() {
        TKx2ApplicationProfile::GetInstance().Mode = 0;
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        TExchangeEnquiry::SetInstance(std::make_unique<CtdLines>(sent));
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages << r.text;
            return int(rt::mrOk);
        });
        // The view is a clone of a temporary frame; the unique_ptr owns the clone, and the
        // temporary is gone after this statement.
        view.reset(static_cast<TKx2CTDFrm*>(TKx2CTDFrm().Clone()));
        view->show();
    }
    // The view goes first, while the singletons still exist. The hook and the enquiry both refer
    // to this fixture, so they must be taken out before its members are destroyed.
    ~CrossTradeDevice() override {
        view.reset();
        rt::setDialogHook(previousHook);
        TExchangeEnquiry::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    // An exchange order as the order list announces it.
    void order(const char* no, const char* user, int status, int side = 1,
               const char* symbol = "00700") {
        // The event is a local, so its address is good only for the duration of the call below.
        TexchOrder e;
        e.orderNo = QString::fromLatin1(no);
        e.user = QString::fromLatin1(user);
        e.symbol = QString::fromLatin1(symbol);
        e.status = status;
        e.side = side;
        e.qty = 1000;
        e.price = 300.2;
        view->Control()->ExchOrderUpdated(&e, nullptr);
    }
    // Finds the column by its English caption, so the tests do not depend on the column order. Row
    // 0 is the header; records start at row 1.
    QString cell(const char* caption, int row) const {
        return view->CTDGrid->Cells(view->FindColumn(QString::fromLatin1(caption)), row);
    }
    void typeBroker(const char* id) {
        view->edtBrokerID->setText(QString::fromLatin1(id));
    }

    QStringList sent, messages;
    rt::DialogHook previousHook;
    std::unique_ptr<TKx2CTDFrm> view;
};

}  // namespace

TEST_F(CrossTradeDevice, QueriesShowTheBrokersRecordsOneRowPerNumber) {
    QTest::mouseClick(view->ButQueryOrder, Qt::LeftButton);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(messages, QStringList{"Please enter the broker ID."});

    typeBroker("1234");
    QTest::mouseClick(view->ButQueryOrder, Qt::LeftButton);
    EXPECT_EQ(sent, QStringList{"direct|SEHK|crossorders|1234|"});
    order("88", "C1234", 1);
    // A record belongs to broker 1234 when its user is C1234, so this one adds no row. The
    // repeated 88 below updates its existing row, whose status then reads Part.
    order("89", "C9999", 1);  // another broker's
    order("88", "C1234", 2);  // the same order again
    order("90", "C1234", 1);
    EXPECT_EQ(view->CTDGrid->RowCount(), 4);  // header, two orders, the empty last row
    EXPECT_EQ(cell("Reference No.", 3), "");
    QStringList numbers;
    // The order of the rows is not part of the check, so the numbers are collected and sorted, and
    // the row of 88 is looked up before its cells are read.
    for (int row = 1; row < 3; ++row)
        numbers << cell("Reference No.", row);
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"88", "90"}));
    const int row88 = cell("Reference No.", 1) == "88" ? 1 : 2;
    EXPECT_EQ(cell("Status", row88), "Part");
    EXPECT_EQ(cell("Order Type", row88), "S");

    // A trade query clears the grid; a trade the exchange sent without a status reads as
    // completed there, while the list's record keeps what came.
    QTest::mouseClick(view->ButQueryTrade, Qt::LeftButton);
    EXPECT_EQ(sent.last(), "direct|SEHK|crosstrades|1234|");
    // Two rows are an empty grid: the header and the blank last row.
    EXPECT_EQ(view->CTDGrid->RowCount(), 2);
    TzubTrade trade;
    trade.tradeNo = QStringLiteral("T1");
    trade.user = QStringLiteral("C1234");
    trade.symbol = QStringLiteral("00005");
    trade.status = 0;
    trade.side = 0;
    view->Control()->TradeUpdated(&trade, nullptr);
    EXPECT_EQ(cell("Status", 1), "Comp");
    EXPECT_EQ(cell("Order Type", 1), "B");
    // The completed status exists in the grid alone; the caller's record still holds 0.
    EXPECT_EQ(trade.status, 0);
    // Focusing the view goes back to orders: trades are ignored until asked again.
    view->FrameEnter();
    trade.tradeNo = QStringLiteral("T2");
    view->Control()->TradeUpdated(&trade, nullptr);
    // Three rows are the header, T1 and the blank last row, so T2 was not added.
    EXPECT_EQ(view->CTDGrid->RowCount(), 3);
}

TEST_F(CrossTradeDevice, CancelsAreOfferedForLiveOrdersAndSendWhatTheRowNames) {
    typeBroker("1234");
    QTest::mouseClick(view->ButQueryOrder, Qt::LeftButton);
    order("88", "C1234", 1);
    order("87", "C1234", 4);
    // Order 88 has status 1 and can be cancelled; 87 has status 4 and cannot. They fill rows 1 and
    // 2 in either order, so 3 - live is always the other row.
    const int live = cell("Reference No.", 1) == "88" ? 1 : 2;
    const struct {
        int row;
        bool offered;
    } rows[] = {{live, true}, {3 - live, false}};
    for (const auto& r : rows) {
        view->CTDGrid->SelectCell(1, r.row);
        EXPECT_EQ(view->ButCancel->isEnabled(), r.offered) << r.row;
        EXPECT_EQ(view->Butbulkcancel->isEnabled(), r.offered) << r.row;
    }
    view->CTDGrid->SelectCell(1, live);
    QTest::mouseClick(view->ButCancel, Qt::LeftButton);
    // After the broker the line is made of tag and value pairs: 88 is the order number, U1 the
    // user, 00700 the symbol and the last 1 the side.
    EXPECT_EQ(sent.last(), "direct|SEHK|crosscancel|1234|7|88|13|U1|0|00700|11|1|");
    QTest::mouseClick(view->Butbulkcancel, Qt::LeftButton);
    // The bulk cancel names the symbol of the selected row but no order number and no side.
    EXPECT_EQ(sent.last(), "direct|SEHK|crosscancel|1234|0|00700|13|U1|");

    // By market: the typed market upper-cased; none chosen is said.
    view->cmbBulkCXLMkt->setEditable(true);
    view->cmbBulkCXLMkt->setEditText(QStringLiteral("main"));
    EXPECT_TRUE(view->btnBulkCXLByMarket->isEnabled());
    QTest::mouseClick(view->btnBulkCXLByMarket, Qt::LeftButton);
    EXPECT_EQ(sent.last(), "direct|SEHK|crosscancel|1234|75|MAIN|13|U1|");
    const qsizetype before = sent.size();
    // The handler is called directly, so its own check for an empty market is reached whatever
    // state the button is in after the text is cleared.
    view->btnBulkCXLByMarket->setEnabled(true);
    view->cmbBulkCXLMkt->setEditText(QString());
    view->btnBulkCXLByMarketClick();
    EXPECT_EQ(messages.last(), "Please select the market ");

    // In trade mode no order is cancelled; a broker id that would break the line is refused.
    QTest::mouseClick(view->ButQueryTrade, Qt::LeftButton);
    view->CTDGrid->SelectCell(1, 1);
    EXPECT_FALSE(view->ButCancel->isEnabled());
    typeBroker("12|34");
    QTest::mouseClick(view->ButQueryOrder, Qt::LeftButton);
    // Neither the empty market nor the refused broker id added a line. A bar separates the fields
    // of a line, so 12|34 would have become two fields.
    EXPECT_EQ(sent.size(), before + 1);  // only the trade query
    EXPECT_TRUE(messages.last().contains("\"|\""));
}

TEST_F(CrossTradeDevice, LayoutKeepsBrokerAndColumnsByEnglishCaption) {
    typeBroker("1234");
    const QByteArray layout = view->GetLayoutData();
    TKx2CTDFrm other;
    std::unique_ptr<TKx2CTDFrm> restored(static_cast<TKx2CTDFrm*>(other.Clone()));
    // A layout of another grid changes no header.
    restored->CTDGrid->setCells(0, 0, QStringLiteral("X"));
    // The X serves as a marker: had this layout been applied to the grid, the header would have
    // been rewritten. The view's own layout, loaded next, does replace it, and puts 1234 over the
    // broker 77 given here.
    restored->SetLayoutData(GetBytes(QStringLiteral("edtBrokerID=77,CTDGrid=Symbol`63~e~")));
    EXPECT_EQ(restored->CTDGrid->Cells(0, 0), "X");
    restored->SetLayoutData(layout);
    EXPECT_EQ(restored->edtBrokerID->text(), "1234");
    EXPECT_EQ(restored->CTDGrid->Cells(0, 0), "Reference No.");
    EXPECT_EQ(restored->CTDGrid->Cells(8, 0), "Time");
}
