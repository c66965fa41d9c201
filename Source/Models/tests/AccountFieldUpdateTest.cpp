/*
 * Checks how the account model turns pairs of tag and value text, and risk records, into fields of
 * accounts and their currency rows, and how those rows add up to totals. Tables pair a tag with a
 * getter for the field it must reach; further tests cover the switches that choose between tags
 * and the values that cannot be read. The last group works on derived rows: GROUP and TOTAL of one
 * account, and the aggregate of a master with its sub-accounts. The model is called directly, so
 * the effect of a call is read as soon as it returns.
 */
#include "AccountTestSupport.h"
#include "CommaDecimalLocale.h"
#include "LogCapture.h"
#include "RiskManModel.h"

#include <gtest/gtest.h>

#include <functional>

using accounttest::AccountEnvironment;

namespace {

using AccountGetter = std::function<double(const TAccount&)>;
using RowGetter = std::function<double(const TMultiCurrencyData&)>;

// Makes a lambda that reads one field by name. The cast to double lets fields of different numeric
// types share a single getter type and a single comparison.
#define ACC(field) [](const TAccount& a) { return double(a.field); }
#define ROW(field) [](const TMultiCurrencyData& r) { return double(r.field); }

// Ties a tag to a field it must fill. A tag may have more than one entry: 449 is listed twice
// because one update has to reach both Attr449 and Attr449Sum. The name serves for failure
// messages and for making account ids.
struct PlainTag {
    int tag;
    AccountGetter get;
    const char* name;
};

// Tags that store the number as given whatever the switches (limit codes off).
const PlainTag kPlainAccountTags[] = {
    {155, ACC(TradeLimit), "TradeLimit"},
    {156, ACC(CashBalance), "CashBalance"},
    {185, ACC(BodTradeLimit), "BodTradeLimit"},
    {186, ACC(BodCashBalance), "BodCashBalance"},
    {194, ACC(LotLimit), "LotLimit"},
    {195, ACC(BodLotLimit), "BodLotLimit"},
    {196, ACC(ForthComeLimit), "ForthComeLimit"},
    {211, ACC(Attr211), "Attr211"},
    {431, ACC(DailyTradeLimit), "DailyTradeLimit"},
    {432, ACC(BodDailyTradeLimit), "BodDailyTradeLimit"},
    {443, ACC(Attr443), "Attr443"},
    {444, ACC(Attr444), "Attr444"},
    {445, ACC(CutLoss), "CutLoss"},
    {446, ACC(Attr446), "Attr446"},
    {449, ACC(Attr449), "Attr449"},
    {449, ACC(Attr449Sum), "Attr449Sum"},
    {450, ACC(Attr450), "Attr450"},
    {467, ACC(BodWebTradeLimit), "BodWebTradeLimit"},
    {468, ACC(WebTradeLimit), "WebTradeLimit"},
    {469, ACC(Attr469), "Attr469"},
    {498, ACC(Attr498), "Attr498"},
    {503, ACC(Attr503), "Attr503"},
    {604, ACC(RequiredMargin), "RequiredMargin"},
    {606, ACC(MaintenanceMargin), "MaintenanceMargin"},
    {607, ACC(PL), "PL"},
    {613, ACC(Attr613), "Attr613"},
    {615, ACC(Attr615), "Attr615"},
    {616, ACC(Attr616), "Attr616"},
    {626, ACC(Attr626), "Attr626"},
    {700, ACC(WithdrawableCashBal), "WithdrawableCashBal"},
    {894, ACC(Attr894), "Attr894"},
    {895, ACC(Attr895), "Attr895"},
    {899, ACC(Attr899), "Attr899"},
    {980, ACC(Attr980), "Attr980"},
    {981, ACC(Attr981), "Attr981"},
    {990, ACC(Attr990), "Attr990"},
    {991, ACC(Attr991), "Attr991"},
    {996, ACC(MarginCall), "MarginCall"},
    {997, ACC(Attr997), "Attr997"},
    {998, ACC(MarketValue), "MarketValue"},
    {999, ACC(Attr999), "Attr999"},
    {1106, ACC(Attr1106), "Attr1106"},
    {1120, ACC(InterestAccrual), "InterestAccrual"},
    {1202, ACC(Attr1202), "Attr1202"},
    {1204, ACC(Attr1204), "Attr1204"},
    {1205, ACC(Attr1205), "Attr1205"},
    {1502, ACC(TotalCharges), "TotalCharges"},
    {1503, ACC(NetEquity), "NetEquity"},
};

// The same pairing for a currency row. Its getter takes TMultiCurrencyData, so an entry cannot be
// put into the account table by mistake.
struct PlainRowTag {
    int tag;
    RowGetter get;
    const char* name;
};

// Shorter than the account table: 211, 498, 615, 616, 1106, 1202 and 1204 are listed for accounts
// only. A tag added to one table is not covered for the other target until it is listed there as
// well.
const PlainRowTag kRowTags[] = {
    {155, ROW(TradeLimit), "TradeLimit"},
    {156, ROW(CashBalance), "CashBalance"},
    {185, ROW(BodTradeLimit), "BodTradeLimit"},
    {186, ROW(BodCashBalance), "BodCashBalance"},
    {194, ROW(LotLimit), "LotLimit"},
    {195, ROW(BodLotLimit), "BodLotLimit"},
    {196, ROW(ForthComeLimit), "ForthComeLimit"},
    {431, ROW(DailyTradeLimit), "DailyTradeLimit"},
    {432, ROW(BodDailyTradeLimit), "BodDailyTradeLimit"},
    {443, ROW(Attr443), "Attr443"},
    {444, ROW(Attr444), "Attr444"},
    {445, ROW(CutLoss), "CutLoss"},
    {446, ROW(Attr446), "Attr446"},
    {449, ROW(Attr449), "Attr449"},
    {449, ROW(Attr449Sum), "Attr449Sum"},
    {450, ROW(Attr450), "Attr450"},
    {467, ROW(BodWebTradeLimit), "BodWebTradeLimit"},
    {468, ROW(WebTradeLimit), "WebTradeLimit"},
    {469, ROW(Attr469), "Attr469"},
    {503, ROW(Attr503), "Attr503"},
    {604, ROW(RequiredMargin), "RequiredMargin"},
    {606, ROW(MaintenanceMargin), "MaintenanceMargin"},
    {607, ROW(PL), "PL"},
    {613, ROW(Attr613), "Attr613"},
    {626, ROW(Attr626), "Attr626"},
    {700, ROW(WithdrawableCashBal), "WithdrawableCashBal"},
    {894, ROW(Attr894), "Attr894"},
    {895, ROW(Attr895), "Attr895"},
    {899, ROW(Attr899), "Attr899"},
    {980, ROW(Attr980), "Attr980"},
    {981, ROW(Attr981), "Attr981"},
    {990, ROW(Attr990), "Attr990"},
    {991, ROW(Attr991), "Attr991"},
    {996, ROW(MarginCall), "MarginCall"},
    {997, ROW(Attr997), "Attr997"},
    {998, ROW(MarketValue), "MarketValue"},
    {999, ROW(Attr999), "Attr999"},
    {1120, ROW(InterestAccrual), "InterestAccrual"},
    {1205, ROW(Attr1205), "Attr1205"},
    {1502, ROW(TotalCharges), "TotalCharges"},
    {1503, ROW(NetEquity), "NetEquity"},
};

class AccountFieldUpdate : public ::testing::Test {
protected:
    // Turns the numeric tag into the text that UpdateField expects, so a malformed tag such as 6x7
    // has to be passed to UpdateField directly. No result comes back; the tests look at the field
    // or at the captured log.
    void update(TAccount* account, int tag, const QString& value) {
        model().UpdateField(QString::number(tag), value, account);
    }
    accounttest::TestAccountModel& model() { return *env.model; }
    AccountEnvironment env;
    // Holds the messages written during a test, which tells a refused value from an ignored tag:
    // the first leaves a line and the second none.
    kx2test::LogCapture log;
};

}  // namespace

TEST_F(AccountFieldUpdate, EveryTagOfBothTablesLandsInItsField) {
    for (const PlainTag& t : kPlainAccountTags) {
        // The id joins tag and field name, so the two 449 entries become P449Attr449 and
        // P449Attr449Sum. With an account for each entry, a value left by an earlier one cannot
        // make a later one pass.
        TAccount* account = model().add(QStringLiteral("P%1").arg(t.tag) + t.name);
        // A negative number with a fraction reveals a lost sign, a rounding or a field that was
        // never written.
        update(account, t.tag, QStringLiteral("-12.5"));
        EXPECT_DOUBLE_EQ(t.get(*account), -12.5) << t.tag << " " << t.name;
    }
    TAccount* owner = model().add(QStringLiteral("R1"));
    for (const PlainRowTag& t : kRowTags) {
        // The row is a local object outside the owner's list, so this exercises the overload that
        // takes a row directly.
        TMultiCurrencyData row(QStringLiteral("USD"));
        row.AccountID = owner->AccountID;
        model().UpdateField(QString::number(t.tag), QStringLiteral("-12.5"), &row);
        EXPECT_DOUBLE_EQ(t.get(row), -12.5) << "row " << t.tag << " " << t.name;
    }
    // Text attributes.
    TAccount* a = model().add(QStringLiteral("T1"));
    // Of the comma-separated parts only the value after SSL= is kept. It is stored as text, so the
    // leading zeros of 0005 survive.
    update(a, 200, QStringLiteral("X=1,SSL=0005,Y=2"));
    EXPECT_EQ(a->SuspStock, "0005");
    update(a, 1005, QStringLiteral("09:00"));
    // An empty value does not clear the text: 09:00 from the line before must still be there. Tag
    // 1121 behaves the same way.
    update(a, 1005, QString());
    EXPECT_EQ(a->BodUpdateTime, "09:00");
    update(a, 1121, QStringLiteral("note"));
    update(a, 1121, QString());
    EXPECT_EQ(a->Attr1121, "note");
    TMultiCurrencyData row(QStringLiteral("HKD"));
    model().UpdateField(QStringLiteral("200"), QStringLiteral("SSL=0700"), &row);
    EXPECT_EQ(row.SuspStock, "0700");
}

TEST_F(AccountFieldUpdate, LimitCodesAndDatabaseSourcesChooseTheTagsThatCount) {
    // One setting of the two switches with one incoming tag. Where applies is false the tag must
    // be ignored, and the field stays at the 0 of a new account.
    struct Case {
        int tag;
        bool newLimitCode;
        int cbtl;
        bool applies;
        AccountGetter get;
    };
    // NewLimitCode picks the tag: 155, 156, 185 and 186 count with it off, 472, 474, 471 and 473
    // with it on. In these rows CBTLSource 2 and 4 shut out the trade limit while 0 and 1 let it
    // through, and 1 and 4 shut out the cash balance while 0 and 2 let it through. The two Bod
    // fields are still written with 4, so that source blocks the current figures but not those.
    const Case cases[] = {
        {155, false, 0, true, ACC(TradeLimit)},     {155, true, 0, false, ACC(TradeLimit)},
        {155, false, 2, false, ACC(TradeLimit)},    {155, false, 4, false, ACC(TradeLimit)},
        {155, false, 1, true, ACC(TradeLimit)},     {472, true, 0, true, ACC(TradeLimit)},
        {472, false, 0, false, ACC(TradeLimit)},    {472, true, 2, false, ACC(TradeLimit)},
        {472, true, 4, false, ACC(TradeLimit)},     {472, true, 1, true, ACC(TradeLimit)},
        {156, false, 0, true, ACC(CashBalance)},    {156, true, 0, false, ACC(CashBalance)},
        {156, false, 1, false, ACC(CashBalance)},   {156, false, 4, false, ACC(CashBalance)},
        {156, false, 2, true, ACC(CashBalance)},    {474, true, 0, true, ACC(CashBalance)},
        {474, false, 0, false, ACC(CashBalance)},   {474, true, 1, false, ACC(CashBalance)},
        {474, true, 4, false, ACC(CashBalance)},    {474, true, 2, true, ACC(CashBalance)},
        {185, false, 4, true, ACC(BodTradeLimit)},  {185, true, 0, false, ACC(BodTradeLimit)},
        {471, true, 4, true, ACC(BodTradeLimit)},   {471, false, 0, false, ACC(BodTradeLimit)},
        {186, false, 4, true, ACC(BodCashBalance)}, {186, true, 0, false, ACC(BodCashBalance)},
        {473, true, 4, true, ACC(BodCashBalance)},  {473, false, 0, false, ACC(BodCashBalance)},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Both switches are set before the update they must govern, and a new account per case
        // keeps a 77 from an earlier case out of the result.
        model().NewLimitCode = c.newLimitCode;
        model().CBTLSource = c.cbtl;
        TAccount* account = model().add(QStringLiteral("L%1").arg(++n));
        update(account, c.tag, QStringLiteral("77"));
        EXPECT_DOUBLE_EQ(c.get(*account), c.applies ? 77 : 0)
            << c.tag << " N=" << c.newLimitCode << " CBTL=" << c.cbtl;
    }
}

TEST_F(AccountFieldUpdate, RulesOfSingleTagsAndUnreadablePairs) {
    TAccount* a = model().add(QStringLiteral("A1"));

    // The Loaded flag goes up only with a readable number. After abc it is still false and the
    // text is logged; after 30 it is true and the getter returns 30.
    update(a, 195, QStringLiteral("abc"));
    EXPECT_FALSE(a->BodLotLimitLoaded);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Account Update Info: Invalid value[abc] in attribute [195]"), zubLogInfo));
    update(a, 195, QStringLiteral("30"));
    EXPECT_TRUE(a->BodLotLimitLoaded);
    EXPECT_DOUBLE_EQ(a->GetBodLotLimit(), 30);
    update(a, 196, QStringLiteral("5"));
    EXPECT_TRUE(a->ForthComeLimitLoaded);

    // The sign decides: 1 turns the flag on, 0 leaves it as it is and -2 turns it off. Zero is
    // therefore no way to clear it.
    update(a, 410, QStringLiteral("1"));
    EXPECT_TRUE(a->Attr410);
    update(a, 410, QStringLiteral("0"));
    EXPECT_TRUE(a->Attr410);
    update(a, 410, QStringLiteral("-2"));
    EXPECT_FALSE(a->Attr410);

    // Unlike 410, zero clears this flag. 7 turns it on and 1.5 leaves it on.
    update(a, 1203, QStringLiteral("7"));
    EXPECT_TRUE(a->Attr1203);
    update(a, 1203, QStringLiteral("1.5"));
    EXPECT_TRUE(a->Attr1203);
    update(a, 1203, QStringLiteral("0"));
    EXPECT_FALSE(a->Attr1203);

    // A number that cannot be read leaves the field as it was.
    update(a, 607, QStringLiteral("12"));
    // The comma makes this unreadable; it is taken neither as 1.5 nor as 15, and PL keeps the 12.
    update(a, 607, QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(a->PL, 12);
    // An unreadable tag changes nothing and is logged with its value.
    model().UpdateField(QStringLiteral("6x7"), QStringLiteral("3"), a);
    EXPECT_TRUE(
        log.contains(QStringLiteral("Account Update Info: Invalid value[3] in attribute [6x7]")));
    // Tags outside the tables are ignored without a word.
    const int lines = log.texts().size();
    // The value is unreadable as well, so a tag from the tables would have added a line and the
    // count taken before would no longer match.
    update(a, 12345, QStringLiteral("bad"));
    EXPECT_EQ(log.texts().size(), lines);

    TMultiCurrencyData row(QStringLiteral("USD"));
    // Rows report under their own heading, so a message tells whether the account or one of its
    // currency rows refused the value.
    model().UpdateField(QStringLiteral("607"), QStringLiteral("x"), &row);
    EXPECT_TRUE(log.contains(
        QStringLiteral("Account Currency Update Info: Invalid value[x] in attribute [607]")));
    // A bare nullptr would fit both the account and the row overload, so the casts choose one
    // each. Both calls have nothing to write to and must simply return.
    model().UpdateField(QStringLiteral("607"), QStringLiteral("1"),
                        static_cast<TMultiCurrencyData*>(nullptr));
    model().UpdateField(QStringLiteral("607"), QStringLiteral("1"),
                        static_cast<TAccount*>(nullptr));
}

TEST_F(AccountFieldUpdate, WithdrawableCashIsNeverNegativeInTheQuxMode) {
    // The floor at zero depends on the exact spelling: Qux turns -5 into 0, while qux keeps -5
    // even though both switch the limit codes.
    for (const char* mode : {"Qux", "qux", "Other"}) {
        env.configure(QByteArray("AcctMode=") + mode + "\n");
        TAccount* a = model().add(QStringLiteral("W1"));
        update(a, 700, QStringLiteral("-5"));
        EXPECT_DOUBLE_EQ(a->WithdrawableCashBal, QByteArray(mode) == "Qux" ? 0 : -5) << mode;
        // Any letter case of the mode turns the alternate limit codes on.
        EXPECT_EQ(model().NewLimitCode, QByteArray(mode) != "Other") << mode;
    }
}

TEST_F(AccountFieldUpdate, ValuesReadWithAPointWhateverTheLocale) {
    // Under a locale with a decimal comma, a reader that follows the locale would not take 1234.75
    // as written. The test is skipped where no such locale is available.
    kx2test::CommaDecimalLocale comma;
    if (!comma.available())
        GTEST_SKIP() << comma.reason();
    TAccount* a = model().add(QStringLiteral("A1"));
    update(a, 998, QStringLiteral("1234.75"));
    EXPECT_DOUBLE_EQ(a->MarketValue, 1234.75);
}

TEST_F(AccountFieldUpdate, RiskRecordsByNameActionAndReceiver) {
    TAccount* a = model().add(QStringLiteral("A1"));
    int fired = 0;
    TNotifyHandle handle = model().Listen([&](TObjectRef, TObjectRef) { ++fired; }, this);
    struct Case {
        const char* name;
        int action;
        const char* value;
        const char* receiverType;
        const char* receiver;
        bool fires;
        std::function<bool(TAccount&)> check;
    };
    // The rows run in order on one account. Action 1 sets and 2 clears, and the letter case of the
    // name does not matter. The status combines two marks, 1 for suspended and 2 for sell: it goes
    // from 0 to 1, to 3 with both, to 2 when the suspension is lifted, and back to 0. Clearing one
    // mark must leave the other.
    const Case cases[] = {
        {"SUSPEND", 2, "", "10", "A1", true, [](TAccount& x) { return x.GetAcctStatus() == 0; }},
        {"suspend", 1, "", "10", "A1", true, [](TAccount& x) { return x.GetAcctStatus() == 1; }},
        {"SELL", 1, "", "10", "A1", true, [](TAccount& x) { return x.GetAcctStatus() == 3; }},
        {"SUSPEND", 2, "", "10", "A1", true, [](TAccount& x) { return x.GetAcctStatus() == 2; }},
        {"Sell", 2, "", "10", "A1", true, [](TAccount& x) { return x.GetAcctStatus() == 0; }},
        {"CutLossTrigger", 1, "", "10", "A1", true, [](TAccount& x) { return x.IsCutLossTrigger; }},
        {"CUTLOSSTRIGGER", 2, "", "10", "A1", true,
         [](TAccount& x) { return !x.IsCutLossTrigger; }},
        {"MarginFreeze", 1, "", "10", "A1", true, [](TAccount& x) { return x.IsMarginFreezeAcct; }},
        {"MarginFreeze", 2, "", "10", "A1", true,
         [](TAccount& x) { return !x.IsMarginFreezeAcct; }},
        {"CreditLimit", 1, "5000.5", "10", "A1", true,
         [](TAccount& x) { return x.CreditLimit2Loaded && x.CreditLimit2 == 5000.5; }},
        {"CreditLimit", 1, "lots", "10", "A1", false,
         [](TAccount& x) { return x.CreditLimit2 == 5000.5; }},
        {"CreditLimit", 2, "", "10", "A1", true, [](TAccount& x) { return x.CreditLimit2 == 0; }},
        {"MaxMargin", 1, "0.3", "10", "A1", true,
         [](TAccount& x) { return x.MaxMarginLoaded && x.MaxMargin == 0.3; }},
        {"MaxMargin", 2, "", "10", "A1", true, [](TAccount& x) { return x.MaxMargin == 0; }},
        {"SUSPEND", 1, "", "20", "A1", false, [](TAccount& x) { return x.GetAcctStatus() == 0; }},
        {"SUSPEND", 1, "", "10", "ZZ", false, [](TAccount& x) { return x.GetAcctStatus() == 0; }},
        {"LOTLIMIT", 1, "3", "10", "A1", false, [](TAccount&) { return true; }},
    };
    for (const Case& c : cases) {
        TRiskManRecord record;
        record.Attribute = QString::fromLatin1(c.name);
        record.Action = c.action;
        record.Value = QString::fromLatin1(c.value);
        record.ReceiverType = QString::fromLatin1(c.receiverType);
        record.ReceiverID = QString::fromLatin1(c.receiver);
        // An unreadable limit, a receiver type of 20, an unknown account and the name LOTLIMIT
        // must not notify. The difference in the counter shows this even for LOTLIMIT, whose own
        // check accepts anything.
        const int before = fired;
        model().HandleAttributeUpdate(&record);
        EXPECT_EQ(fired - before, c.fires ? 1 : 0) << c.name << " " << c.action;
        EXPECT_TRUE(c.check(*a)) << c.name << " " << c.action << " " << c.receiverType;
    }
    // A null record is accepted; the call has only to return.
    model().HandleAttributeUpdate(nullptr);
}

TEST_F(AccountFieldUpdate, RiskRecordsReachTheModelThroughTheRiskModel) {
    TAccount* a = model().add(QStringLiteral("A1"));
    TRiskManModel risk;
    // Here the record takes the whole route: ApplyRecordUpdate on the risk model runs the
    // registered callback, which passes it to HandleAttributeUpdate. Nothing else in this test
    // connects the two models.
    TNotifyHandle handle = risk.RegisterAttributeCallback(
        &model(), [this](const TRiskManRecord* r) { model().HandleAttributeUpdate(r); });
    TRiskManRecord record;
    record.TargetSystem = QStringLiteral("ORD");
    record.ReceiverType = QStringLiteral("10");
    record.ReceiverID = QStringLiteral("A1");
    record.Attribute = QStringLiteral("MarginFreeze");
    record.Action = 1;
    risk.ApplyRecordUpdate(record);
    EXPECT_TRUE(a->IsMarginFreezeAcct);
}

TEST_F(AccountFieldUpdate, GroupAndTotalRowsWithAnOrdinaryAndAnUnconvertedCurrency) {
    env.multiCurrency(QStringLiteral("HKD,USD"), QStringLiteral("USD"));
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("HKD"), 1);
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.8);
    TAccount* a = model().add(QStringLiteral("A1"));
    a->SetCashBalance(1000);
    a->SetMarketValue(200);
    a->BankBalance = 55;
    a->SuspStock = QStringLiteral("0005");
    TMultiCurrencyData* hkd = model().row(a, QStringLiteral("HKD"));
    // The last argument marks the dollar row as Unconverted, which decides where it is counted: it
    // stays out of GROUP and enters TOTAL at the rate.
    TMultiCurrencyData* usd = model().row(a, QStringLiteral("USD"), true);
    // The HKD row holds 900 while the account itself holds 1000. TOTAL comes to 1000 + 78 = 1078,
    // so the account's own cash is the base and the 900 is not used.
    hkd->SetCashBalance(900);
    hkd->AvailableBalance = 400;
    hkd->CreditLimit = 10;
    usd->SetCashBalance(10);
    usd->AvailableBalance = 20;
    usd->PL = 2;
    usd->CreditLimit = 1;

    model().UpdateAccountTotalInfo(QStringLiteral("A1"));
    const TMultiCurrencyData* group = a->CurrencyList.Get(QStringLiteral("GROUP"));
    const TMultiCurrencyData* total = a->CurrencyList.Get(QStringLiteral("TOTAL"));
    ASSERT_TRUE(group && total);
    EXPECT_EQ(group->AccountID, "A1");
    EXPECT_DOUBLE_EQ(group->CashBalance, 1000);
    EXPECT_DOUBLE_EQ(group->MarketValue, 200);
    // The names differ between the two types: the account's BankBalance lands in the row's
    // Attr469.
    EXPECT_DOUBLE_EQ(group->Attr469, 55);
    EXPECT_EQ(group->SuspStock, "0005");
    // This figure is summed from the currency rows and not taken from the account. GROUP has the
    // 400 of HKD alone; TOTAL adds 7.8 * 20 = 156 and reaches 556.
    EXPECT_DOUBLE_EQ(group->AvailableBalance, 400);
    EXPECT_DOUBLE_EQ(total->CashBalance, 1000 + 7.8 * 10);
    EXPECT_DOUBLE_EQ(total->PL, 7.8 * 2);
    EXPECT_DOUBLE_EQ(total->AvailableBalance, 400 + 7.8 * 20);
    EXPECT_DOUBLE_EQ(total->CreditLimit, 10 + 7.8 * 1);
    // Credit limits go to TOTAL only: 10 + 7.8 = 17.8 there and 0 here.
    EXPECT_DOUBLE_EQ(group->CreditLimit, 0);

    // Rebuilding again gives the same rows, not doubled ones.
    model().UpdateAccountTotalInfo(QStringLiteral("A1"));
    // The pointers taken before the rebuild are read again, so a rebuild has to refill the
    // existing rows and must not replace them. The four rows are HKD, USD, GROUP and TOTAL.
    EXPECT_DOUBLE_EQ(total->AvailableBalance, 400 + 7.8 * 20);
    EXPECT_DOUBLE_EQ(group->AvailableBalance, 400);
    EXPECT_EQ(a->CurrencyList.Count(), 4);

    // The dollar moves to 7.81 with nothing else told: the TOTAL row is converted at the new
    // rate at once, as every view converting at the rate reads it.
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.81);
    // UpdateAccountTotalInfo is not called in between. Cash goes from 1078 to 1078.1 and the
    // available balance from 556 to 556.2.
    EXPECT_DOUBLE_EQ(total->CashBalance, 1000 + 7.81 * 10);
    EXPECT_DOUBLE_EQ(total->AvailableBalance, 400 + 7.81 * 20);
}

TEST_F(AccountFieldUpdate, AnUnknownRateCountsAsOneAndOutsideMultiCurrencyNothingIsBuilt) {
    TAccount* a = model().add(QStringLiteral("A1"));
    model().row(a, QStringLiteral("JPY"))->AvailableBalance = 300;
    model().UpdateAccountTotalInfo(QStringLiteral("A1"));
    // Without multi-currency the call adds neither GROUP nor TOTAL, so JPY remains the single row.
    EXPECT_EQ(a->CurrencyList.Count(), 1);

    env.multiCurrency(QStringLiteral("HKD,JPY"));
    int asked = 0;
    TCurrencyProcessor::GetInstance().OnSubscribe = [&](const QString&) { ++asked; };
    model().UpdateAccountTotalInfo(QStringLiteral("A1"));
    model().UpdateAccountTotalInfo(QStringLiteral("Nobody"));
    EXPECT_DOUBLE_EQ(a->CurrencyList.Get(QStringLiteral("TOTAL"))->AvailableBalance, 300);
    // The callback runs once over both calls: A1 has a JPY row without a rate, and the unknown
    // account Nobody is passed over. Until a rate comes the 300 counts as 300.
    EXPECT_EQ(asked, 1);
}

// A rate stored as it came (the database's) may be none: the money it would convert counts
// at one, as before any rate came, rather than vanishing from the total.
TEST_F(AccountFieldUpdate, ARateOfNothingConvertsAsOne) {
    env.multiCurrency(QStringLiteral("HKD,JPY"));
    TAccount* a = model().add(QStringLiteral("A1"));
    model().row(a, QStringLiteral("JPY"))->AvailableBalance = 300;
    const struct {
        double stored, converted;
    } cases[] = {{0.0535, 300 * 0.0535}, {0, 300}, {qQNaN(), 300}, {1e-12, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("JPY"), c.stored);
        // RateOf and the TOTAL row are held to the same number, so the two cannot drift apart. A
        // rate of 0.0535 gives 16.05, while 0, not-a-number and 1e-12 give 300; a positive rate
        // this close to zero thus counts as none.
        EXPECT_DOUBLE_EQ(TCurrencyProcessor::RateOf(QStringLiteral("JPY")) * 300, c.converted);
        model().UpdateAccountTotalInfo(QStringLiteral("A1"));
        EXPECT_DOUBLE_EQ(a->CurrencyList.Get(QStringLiteral("TOTAL"))->AvailableBalance, c.converted);
    }
}

TEST_F(AccountFieldUpdate, RowSumsKeepToTheirCurrency) {
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.8);
    TMultiCurrencyData hkd(QStringLiteral("HKD")), usd(QStringLiteral("USD")),
        other(QStringLiteral("HKD"));
    hkd.PL = 1;
    hkd.Attr980 = 4;
    usd.PL = 10;
    usd.SetCashBalance(2);
    usd.Attr980 = 9;
    // A row of another currency is ignored, so PL stays 1 and does not become 11.
    hkd.AddValue(usd);
    EXPECT_DOUBLE_EQ(hkd.PL, 1);
    other.PL = 3;
    other.Attr980 = 100;
    // With the same currency PL becomes 1 + 3 = 4. Attr980 is not among the summed fields and
    // stays 4, not 104.
    hkd.AddValue(other);
    EXPECT_DOUBLE_EQ(hkd.PL, 4);
    EXPECT_DOUBLE_EQ(hkd.Attr980, 4);
    // This variant converts instead of refusing: 10 * 7.8 = 78 is added to 4, making 82, and 2
    // dollars of cash become 15.6. Attr980 is left out here too.
    hkd.AddValueToBaseCurrency(usd);
    EXPECT_DOUBLE_EQ(hkd.PL, 4 + 78);
    EXPECT_DOUBLE_EQ(hkd.CashBalance, 7.8 * 2);
    EXPECT_DOUBLE_EQ(hkd.Attr980, 4);
}

TEST_F(AccountFieldUpdate, MasterAggregateSumsTheMasterAndTwoSubAccounts) {
    env.multiCurrency(QStringLiteral("HKD,USD"), QStringLiteral("USD"));
    TCurrencyProcessor::GetInstance().SetRate(QStringLiteral("USD"), 7.8);
    TAccount* master = model().add(QStringLiteral("M1"));
    master->RoleType = 9;
    master->ClientClass = QStringLiteral("F");
    master->SetCashBalance(100);
    master->PL = 1;
    model().row(master, QStringLiteral("HKD"))->SetCashBalance(100);
    for (const char* id : {"S1", "S2"}) {
        // The sub-account is filled in before it is handed over, so its master and role are
        // already set when the model receives it.
        auto sub = std::make_unique<TAccount>();
        sub->AccountID = QString::fromLatin1(id);
        sub->UserID = QStringLiteral("U1");
        sub->MasterAccount = QStringLiteral("M1");
        sub->RoleType = 1;
        sub->SetCashBalance(10);
        sub->PL = 2;
        sub->SetCreditLimit2(5);
        sub->SetMaxMargin(1);
        // The model takes ownership and sub is empty after the move, so the returned pointer is
        // the one to use for adding rows.
        TAccount* kept = model().AddAccount(std::move(sub));
        model().row(kept, QStringLiteral("HKD"))->SetCashBalance(10);
        model().row(kept, QStringLiteral("USD"), true)->SetCashBalance(1);
    }
    // The aggregate is an account of its own, whose id is the master's with Master_ in front. It
    // has to be in the model beforehand; F2 below has none and gets null.
    TAccount* aggregate = model().add(QStringLiteral("Master_M1"));
    aggregate->RoleType = 9;

    // A futures-class master is answered by its aggregate, rebuilt on request.
    TAccount* shown = model().GetMasterAcctInfo(QStringLiteral("M1"), true);
    ASSERT_EQ(shown, aggregate);
    // Master plus both sub-accounts: cash is 100 + 10 + 10 = 120 and PL is 1 + 2 + 2 = 5. The
    // credit limit of 10 comes from the two sub-accounts, 5 each.
    EXPECT_DOUBLE_EQ(aggregate->CashBalance, 120);
    EXPECT_DOUBLE_EQ(aggregate->PL, 5);
    EXPECT_DOUBLE_EQ(aggregate->CreditLimit2, 10);
    EXPECT_DOUBLE_EQ(aggregate->CurrencyList.Get(QStringLiteral("HKD"))->CashBalance, 120);
    // The dollar row exists only in the sub-accounts, with 1 in each. The aggregate has to create
    // it and take over the Unconverted mark as well.
    EXPECT_DOUBLE_EQ(aggregate->CurrencyList.Get(QStringLiteral("USD"))->CashBalance, 2);
    EXPECT_TRUE(aggregate->CurrencyList.Get(QStringLiteral("USD"))->Unconverted);
    EXPECT_DOUBLE_EQ(aggregate->CurrencyList.Get(QStringLiteral("TOTAL"))->CashBalance, 7.8 * 2);

    // Rebuilding starts the rows again rather than adding onto the last result.
    model().CalcNCOMAcctTotalInfo(QStringLiteral("M1"));
    // Adding onto the old result would give 240 here.
    EXPECT_DOUBLE_EQ(aggregate->CurrencyList.Get(QStringLiteral("HKD"))->CashBalance, 120);
    EXPECT_DOUBLE_EQ(aggregate->CashBalance, 120);

    // Without its aggregate a futures-class account has none to show.
    model().add(QStringLiteral("F2"))->ClientClass = QStringLiteral("F");
    EXPECT_EQ(model().GetMasterAcctInfo(QStringLiteral("F2"), true), nullptr);
    // S1 was given no class F, so it is returned as itself. An unknown id gives null just as F2
    // does, so a caller has to check the result in both cases.
    EXPECT_EQ(model().GetMasterAcctInfo(QStringLiteral("S1"), true)->AccountID, "S1");
    EXPECT_EQ(model().GetMasterAcctInfo(QStringLiteral("none"), true), nullptr);
}
