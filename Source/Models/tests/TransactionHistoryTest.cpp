// The back office's transaction history replies: each data line one record, the last of a
// reply told apart, error lines shown and ending the reply.
#include "TransactionHistoryControl.h"

#include "rtClock.h"
#include "rtDialogs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Feeds raw reply lines to the control and gathers what comes out on three paths: records from the
// data listener, sequence numbers from the last-record listener, and dialog texts from the hook.
class TransactionHistory : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook answers OK itself and keeps the text. It captures this fixture, so TearDown has
        // to put the previous hook back before the fixture is gone.
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            shown << r.text;
            return int(rt::mrOk);
        });
        dataHandle = model.RegisterDataListener(this, [this](TObjectRef event, TObjectRef) {
            if (const auto* r = event.as<TTransHistoryRecord>())
                records.push_back(*r);
        });
        lastHandle = model.RegisterLastDataListener(this, [this](TObjectRef event, TObjectRef) {
            const auto* r = event.as<TTransHistoryRecord>();
            lasts << (r ? r->Sequence : QStringLiteral("<none>"));
        });
    }
    void TearDown() override { rt::setDialogHook(previousHook); }

    TransactionHistoryControl model{nullptr};
    TNotifyHandle dataHandle, lastHandle;
    std::vector<TTransHistoryRecord> records;
    QStringList lasts, shown;
    rt::DialogHook previousHook;
};

TEST_F(TransactionHistory, DataLinesBecomeRecordsAndTheLastIsTold) {
    // The second field is position/total: 2/3 is a plain record, 3/3 also reaches the last-record
    // listener. Tag and value pairs follow, with side 0 under tag 11 giving "Trade Buy".
    model.OnReply("gettrade|2/3|10|A1|11|0|134|2024/01/04|3005|2024/01/08|0|00005|4|400|3|61.5|46|24600|402|12.3|405|1.2|");
    model.OnReply("gettrade|3/3|10|A1|11|1|134|2024/01/05|");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Action, "Trade Buy");
    EXPECT_EQ(records[0].TransDate, "2024-01-04");
    EXPECT_EQ(records[0].SettleDate, "2024-01-08");
    // Charges adds the values of tags 402 and 405, here 12.3 + 1.2 = 13.5.
    EXPECT_DOUBLE_EQ(records[0].Charges(), 12.3 + 1.2);
    EXPECT_EQ(records[1].Action, "Trade Sell");
    EXPECT_EQ(records[1].Sequence, "3");
    EXPECT_EQ(records[1].TransDate, "2024-01-05");
    // No settlement date: today.
    EXPECT_EQ(records[1].SettleDate, rt::Clock::now().date().toString("yyyy-MM-dd"));
    EXPECT_EQ(lasts, QStringList{"3"});

    struct {
        const char* command;
        int side;
        const char* action;
    } actions[] = {{"getmoneyvoucher", 0, "Money Withdraw"}, {"getmoneyvoucher", 1, "Money Deposit"},
                   {"getstockvoucher", 0, "Stock Withdraw"}, {"getstockvoucher", 1, "Stock Deposit"},
                   {"gettrade", 2, ""},                      {"other", 1, ""}};
    // A side other than 0 or 1, or an unknown command, gives an empty text rather than a guess.
    for (const auto& c : actions)
        EXPECT_EQ(TransactionHistoryControl::ActionText(c.command, c.side), c.action) << c.command;

    // Lines that cannot be read give nothing: no second "|", no tag 11, a tag 11 not a number.
    records.clear();
    for (const char* bad : {"gettrade|1/1", "gettrade", "gettrade|1/1|10|A1|", "gettrade|1/1|11|x|"})
        model.OnReply(bad);
    // Three of these lines say 1/1, yet neither listener hears of them: an unreadable line is
    // dropped before the check for the last one.
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(lasts, QStringList{"3"});
}

TEST_F(TransactionHistory, ErrorLinesAreShownAndEndTheReply) {
    struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"ERROR|9|getmoneyvoucher|25|Record not found|", "Money Voucher Record not found!"},
        {"error|9|gettrade|25|Server busy|", "Trade !"},
        {"ERROR|9|getstockvoucher|25|Date Invalid|", "Stock Voucher Date Invalid!"},
    };
    // The command field picks the name in front and the word ERROR is matched in either case. The
    // lists are cleared first, so each line must produce exactly one dialog and one ending.
    for (const auto& c : cases) {
        shown.clear();
        lasts.clear();
        model.OnReply(c.line);
        EXPECT_EQ(shown, QStringList{c.shown}) << c.line;
        EXPECT_EQ(lasts, QStringList{"<none>"}) << c.line;
        EXPECT_TRUE(model.LastRecord());
    }
    EXPECT_TRUE(records.empty());
}

TEST(TransactionHistoryRequest, ValuesCannotAddFields) {
    EXPECT_EQ(TransactionHistoryControl::RequestLine("gettrade", "A1", "2024/01/01", "2024/01/31", "U1"),
              "gettrade|10|A1|1|2024/01/01|2|2024/01/31|74|U1|");
    // Let through, the account value "A1|74|X" would read as an extra tag 74 ahead of the real
    // one, so the whole line comes back empty.
    EXPECT_EQ(TransactionHistoryControl::RequestLine("gettrade", "A1|74|X", "2024/01/01", "2024/01/31", "U1"), "");
    EXPECT_FALSE(TransactionHistoryControl(nullptr).SendRequest("gettrade|10|A1|"));
}

}  // namespace
