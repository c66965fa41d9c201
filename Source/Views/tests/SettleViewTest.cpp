/*
 * Drives the cash and securities settlement views much as a user would and compares the command
 * text that reaches the order action service. Each start() builds a fresh environment of settings,
 * rights, accounts and service; openCash() or openStock() then makes a view for the selected
 * account, and the test fills its fields and clicks send. A failed check ends in a dialog text, a
 * question goes to the service's confirm callback and a finished line lands in its send callback,
 * all three recorded in string lists.
 */
#include "AccountTestSupport.h"

#include "AcctEdit.h"
#include "DatabaseAccess.h"
#include "FennickSet.h"
#include "GlobalSelection.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2SettleCash.h"
#include "Kx2SettleStock.h"
#include "OpenCloseSelect.h"
#include "OrderActionControl.h"
#include "RecordCodec.h"
#include "TestDatabase.h"
#include "UserProfile.h"

#include "rtDatabase.h"
#include "rtDialogs.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString and not in the unnamed one below; failed comparisons then print readable text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// A dealer U1 (member user U2) with accounts A1 (its own), B2 (U2's) and X9 (another
// dealer's); the order action service writes what the views send into `sent`.
class SettleViews : public ::testing::Test {
protected:
    void SetUp() override {
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        // Every dialog is answered with OK at once, so no test waits for a user, and its text is
        // kept for the checks. The hook holds this fixture's address, which is why TearDown puts
        // the earlier hook back.
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages << r.text;
            return int(rt::mrOk);
        });
        start();
    }
    // The views go first, while the service and accounts they work with still exist. The service
    // is then unregistered before it is freed, so the global pointer never outlives its object.
    void TearDown() override {
        cash.reset();
        stock.reset();
        TOrderActionControl::SetInstance(nullptr);
        service.reset();
        rt::setDialogHook(previousHook);
        TUserProfile::setInstance(nullptr);
        accounts.reset();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
    }
    // May be called again in the middle of a test: it first releases what an earlier call built,
    // in the same order as TearDown, then builds all of it anew. It leaves the global selection
    // and `answer` as they were, so a test that changed those must set them itself.
    void start(const QByteArray& clientApp = {}, int mode = 0,
               const QStringList& rights = {"SIMAKER", "CD", "CW", "SD", "SW"}) {
        cash.reset();
        stock.reset();
        TOrderActionControl::SetInstance(nullptr);
        service.reset();
        TUserProfile::setInstance(nullptr);
        accounts.reset();
        accounts = std::make_unique<accounttest::AccountEnvironment>(clientApp);
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        accounts->env.session->setLogin("U1", "pw");
        accounts->env.session->grant(rights);
        auto profile = std::make_unique<TiUserProfile>("U1", "pw");
        // The member list holds U1 and U2, which lets this user act for A1 and B2; X9 belongs to
        // U9, who is not in it.
        profile->SetMemberList("U1\nU2");
        TUserProfile::setInstance(std::move(profile));
        accounts->model->add("A1", "U1")->DisplayAcctName = "Chan Tai Man";
        accounts->model->add("B2", "U2")->DisplayAcctName = "Wong Mei";
        accounts->model->add("X9", "U9")->DisplayAcctName = "Someone Else";
        TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
        currencies.AddCurrencies({"HKD", "USD", "JPY"});
        service = std::make_unique<TOrderActionControl>();
        service->OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        // The question is answered with whatever `answer` holds when it comes, so a test can
        // switch to No after start().
        service->OnConfirm = [this](const QString& text, rt::TMsgDlgType, rt::TMsgDlgButtons, int,
                                    bool) {
            asked << text;
            return answer;
        };
        TOrderActionControl::SetInstance(service.get());
        sent.clear();
        messages.clear();
        asked.clear();
    }
    TKx2SettleCashView* openCash(const QString& account = "A1") {
        TGlobalSelection::GetInstance().setValue(10, account);
        // The argument is evaluated before reset() drops the old view, so for a moment both exist.
        // The selection is set first because the new view takes its account from it.
        cash.reset(static_cast<TKx2SettleCashView*>(TKx2SettleCashView().Clone()));
        return cash.get();
    }
    TKx2SettleStockView* openStock(const QString& account = "A1") {
        TGlobalSelection::GetInstance().setValue(10, account);
        stock.reset(static_cast<TKx2SettleStockView*>(TKx2SettleStockView().Clone()));
        return stock.get();
    }
    // A cash instruction as the user types it.
    void fillCash(bool deposit, const QString& currency, const QString& amount,
                  const QString& reference = "REF1") {
        (deposit ? cash->rDeposit : cash->rWithdraw)->setChecked(true);
        // findText gives -1 for a currency that is not listed, and index -1 leaves the box without
        // a choice.
        cash->cbCurrency->setCurrentIndex(cash->cbCurrency->findText(currency));
        cash->eAmount->setText(amount);
        cash->cbReference->setEditText(reference);
    }
    // The line with its generated reference replaced by "<guid>".
    static QString guidless(const QString& line) {
        // Matches exactly 32 upper-case hex digits closed by a bar. A reference of another shape
        // stays in the line and makes the comparison fail.
        return QString(line).replace(QRegularExpression("ORDERREF=[0-9A-F]{32}\\|"),
                                     "ORDERREF=<guid>|");
    }

    std::unique_ptr<accounttest::AccountEnvironment> accounts;
    std::unique_ptr<TOrderActionControl> service;
    std::unique_ptr<TKx2SettleCashView> cash;
    std::unique_ptr<TKx2SettleStockView> stock;
    QStringList sent, messages, asked;
    int answer = rt::mrYes;
    rt::DialogHook previousHook;
};

TEST_F(SettleViews, OfferedByTheSettlementRightsWithTheirMenuPlaces) {
    // Cash needs SIMAKER and one of CD and CW, securities SIMAKER and one of SD and SW. The last
    // two flags concern the cash view's buttons, which follow CD and CW alone: in the last row
    // they are enabled though neither view is offered.
    struct {
        QStringList rights;
        bool cashOffered, stockOffered, depositOn, withdrawOn;
    } cases[] = {
        {{"SIMAKER", "CD", "CW", "SD", "SW"}, true, true, true, true},
        {{"SIMAKER", "CD"}, true, false, true, false},
        {{"SIMAKER", "CW", "SW"}, true, true, false, true},
        {{"SIMAKER"}, false, false, false, false},
        {{"CD", "CW", "SD", "SW"}, false, false, true, true},
    };
    for (const auto& c : cases) {
        start({}, 0, c.rights);
        const QString name = c.rights.join(',');
        EXPECT_EQ(TKx2SettleCashView().GetIsVisible(), c.cashOffered) << name.toStdString();
        EXPECT_EQ(TKx2SettleStockView().GetIsVisible(), c.stockOffered) << name.toStdString();
        openCash();
        EXPECT_EQ(cash->rDeposit->isEnabled(), c.depositOn) << name.toStdString();
        EXPECT_EQ(cash->rWithdraw->isEnabled(), c.withdrawOn) << name.toStdString();
    }
    auto* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Settle Cash");
    ASSERT_NE(function, nullptr);
    TKx2SettleCashView view;
    EXPECT_EQ(view.GetMenuCaption(), "Cash Settlement");
    EXPECT_EQ(view.GetFrameCategory(), 7);
    EXPECT_EQ(view.GetFrameGroupIndex(), 1);
    EXPECT_EQ(view.GetFrameMenuItemIndex(), 18);
    EXPECT_EQ(view.GetRequireEntitlement(), "SIMAKER");
    TKx2SettleStockView stockView;
    EXPECT_EQ(stockView.GetMenuCaption(), "Securities Settlement");
    EXPECT_EQ(stockView.GetFrameMenuItemIndex(), 19);
    ASSERT_NE(TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Settle Stock"), nullptr);

    // Without SIMAKER an open view sends nothing and says nothing.
    start({}, 0, {"CD", "CW"});
    openCash();
    // CD allows the deposit and the fields are filled in properly, so the missing SIMAKER alone
    // can stop the line.
    fillCash(true, "HKD", "100");
    cash->bSendClick();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettleViews, CashInputsAreCheckedInOrderAndNothingGoesOnAnError) {
    // Each row spoils at most one field of a good instruction, so its message shows which check
    // stopped it. The limits lie side by side: a reference of 10 characters goes out and one of 11
    // does not; abc and an empty amount count as no number, while 0 and -5 are numbers but too
    // small.
    struct {
        const char* name;
        QString account, reference;
        int direction;  // 0 none, 1 deposit, 2 withdraw
        QString currency, amount, dvp;
        QString message;  // empty: sent
    } cases[] = {
        {"no account", "", "REF", 1, "HKD", "100", "", "Account cannot be null!"},
        {"another dealer's account", "X9", "REF", 1, "HKD", "100", "", "Account Invalid."},
        {"an unknown account", "ZZ1", "REF", 1, "HKD", "100", "", "Account Invalid."},
        {"a member user's account", "B2", "REF", 1, "HKD", "100", "", ""},
        {"reference of 10", "A1", "ABCDEFGHIJ", 1, "HKD", "100", "", ""},
        {"reference of 11", "A1", "ABCDEFGHIJK", 1, "HKD", "100", "",
         "Please shorten the reference!"},
        {"no direction", "A1", "REF", 0, "HKD", "100", "", "Please select Deposit/Withdraw"},
        {"no currency", "A1", "REF", 1, "", "100", "", "please select a currency!"},
        {"letters", "A1", "REF", 2, "HKD", "abc", "", "please input numerical for amount!"},
        {"empty amount", "A1", "REF", 2, "HKD", "", "", "please input numerical for amount!"},
        {"zero", "A1", "REF", 2, "HKD", "0", "", "please input an amount greater than zero!"},
        {"negative", "A1", "REF", 1, "HKD", "-5", "", "please input an amount greater than zero!"},
        {"DVP amount of letters", "A1", "REF", 1, "HKD", "5", "x",
         "please input numerical for DVP amount!"},
        {"a bar in the reference", "A1", "A|490|2", 1, "HKD", "5", "",
         "The text may not contain a vertical bar, a line break or another control character."},
    };
    for (const auto& c : cases) {
        openCash(c.account);
        // Typed as well as selected, so the check meets exactly this text whatever the view took
        // from the selection.
        cash->AccountEdit->setText(c.account);
        // Direction 0 leaves both buttons as a new view has them, which must be unchosen for its
        // message to appear.
        if (c.direction)
            (c.direction == 1 ? cash->rDeposit : cash->rWithdraw)->setChecked(true);
        cash->cbCurrency->setCurrentIndex(cash->cbCurrency->findText(c.currency));
        cash->eAmount->setText(c.amount);
        cash->cbReference->setEditText(c.reference);
        if (!c.dvp.isEmpty()) {
            cash->cbDVP->setChecked(true);
            cash->eDVP->setText(c.dvp);
        }
        sent.clear();
        messages.clear();
        cash->bSendClick();
        if (QString(c.message).isEmpty()) {
            EXPECT_EQ(sent.size(), 1) << c.name;
            EXPECT_TRUE(messages.isEmpty()) << c.name << messages.join('|').toStdString();
        } else {
            EXPECT_TRUE(sent.isEmpty()) << c.name;
            EXPECT_EQ(messages, QStringList{c.message}) << c.name;
            // The fields keep what was typed.
            EXPECT_EQ(cash->eAmount->text(), c.amount) << c.name;
            EXPECT_EQ(cash->cbReference->currentText(), c.reference) << c.name;
        }
    }
    // Declining the service's question sends nothing and keeps the fields.
    openCash();
    fillCash(true, "HKD", "100");
    answer = rt::mrNo;
    sent.clear();
    asked.clear();
    cash->bSendClick();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(cash->eAmount->text(), "100");
}

TEST_F(SettleViews, CashLinesPerModeAndSetting) {
    // Lines are tag and value pairs between bars. The amount 1,000.5 becomes 3|1000.5, but the DVP
    // amount 1,500 keeps its comma in 41|1,500. Tag 11 is 1 for a deposit and 0 for a withdrawal.
    // Tag 23 has the chosen currency, while tag 0 follows it only with ST_Symbol. Tag 40 is
    // 2105344 by default, 128 more for condition 1 and 256 more for condition 2. Modes 1 and 2 put
    // ORD in front and add 510 with the login password at the end.
    struct {
        const char* name;
        QByteArray clientApp;
        int mode;
        bool deposit, dvp, creditTransfer;
        QString currency, amount, expected;
    } cases[] = {
        {"desk withdrawal of dollars: the symbol stays HKD", "", 0, false, false, false, "USD",
         "1,000.5",
         "depositcash|0|HKD|3|1000.5|4|1|10|A1|11|0|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|"
         "23|USD|74|P:REF1|487|ORDERREF=<guid>|"},
        {"ST_Symbol, the exchange and condition 2", "ST_Symbol=Y\nSettleCashExch=CASH\nConditionType=2\n",
         0, true, false, false, "USD", "20",
         "depositcash|0|USD|3|20|4|1|10|A1|11|1|13|U1|20|CASH|40|2105600|490|1|400|S|5|5|"
         "23|USD|74|P:REF1|487|ORDERREF=<guid>|"},
        {"status 0 leaves tag 5 out; condition 1", "SettleCashSendOutStatus=0\nConditionType=1\n",
         0, true, false, false, "HKD", "20",
         "depositcash|0|HKD|3|20|4|1|10|A1|11|1|13|U1|20|MANU|40|2105472|490|1|400|S|23|HKD|"
         "74|P:REF1|487|ORDERREF=<guid>|"},
        {"DVP and a credit transfer", "SettlementCT=Y\n", 0, true, true, true, "HKD", "20",
         "depositcash|0|HKD|3|20|4|1|10|A1|11|1|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|"
         "23|HKD|74|P:DVP:REF1|41|1,500|485|SIO|486|CT|487|ORDERREF=<guid>|"},
        {"a credit transfer box never shown is not sent", "", 0, true, false, true, "HKD", "20",
         "depositcash|0|HKD|3|20|4|1|10|A1|11|1|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|"
         "23|HKD|74|P:REF1|487|ORDERREF=<guid>|"},
        {"i-Mode: through the order-server client with the password", "", 1, false, false, false,
         "HKD", "300",
         "ORD|depositcash|0|HKD|3|300|4|1|10|A1|11|0|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|"
         "23|HKD|74|P:REF1|487|ORDERREF=<guid>|510|pw|"},
        {"AE-Mode likewise", "", 2, true, false, false, "JPY", "300",
         "ORD|depositcash|0|HKD|3|300|4|1|10|A1|11|1|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|"
         "23|JPY|74|P:REF1|487|ORDERREF=<guid>|510|pw|"},
    };
    for (const auto& c : cases) {
        start(c.clientApp, c.mode);
        openCash();
        EXPECT_EQ(cash->LbAcctName->text(), "Chan Tai Man") << c.name;
        fillCash(c.deposit, c.currency, c.amount);
        cash->cbDVP->setChecked(c.dvp);
        if (c.dvp)
            cash->eDVP->setText("1,500");
        // Ticked by code even when the view does not offer the box; only the row with
        // SettlementCT=Y may then carry tags 485 and 486.
        cash->cbCreditTransfer->setChecked(c.creditTransfer);
        cash->bSendClick();
        ASSERT_EQ(sent.size(), 1) << c.name << messages.join('|').toStdString();
        EXPECT_EQ(guidless(sent[0]), c.expected) << c.name;
    }
    // Each instruction carries a reference of its own.
    cash->bSendClick();
    // The second click came on the last row's view without refilling it, so sending keeps the
    // fields; the parts compared next can differ only in the reference.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_NE(sent[0].section("ORDERREF=", 1), sent[1].section("ORDERREF=", 1));
}

TEST_F(SettleViews, CashAmountFollowsTheAccountAndClears) {
    openCash();
    EXPECT_EQ(cash->cbCurrency->itemText(0), "HKD");
    EXPECT_EQ(cash->cbCurrency->currentText(), "HKD");
    // Letters never reach the amount; leaving it groups the thousands.
    cash->eAmount->setFocus();
    QTest::keyClicks(cash->eAmount, "12a34.5x");
    EXPECT_EQ(cash->eAmount->text(), "1234.5");
    cash->eAmountExit();
    EXPECT_EQ(cash->eAmount->text(), "1,234.5");
    // The selected account follows, with the name of an account the user may see only.
    TGlobalSelection::GetInstance().setValue(10, "B2");
    EXPECT_EQ(cash->AccountEdit->text(), "B2");
    EXPECT_EQ(cash->LbAcctName->text(), "Wong Mei");
    TGlobalSelection::GetInstance().setValue(10, "X9");
    EXPECT_EQ(cash->LbAcctName->text(), "");
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "AcctIndependent", "Y");
    // With AcctIndependent set to Y the view stops following: the selection moves to A1 and the
    // field keeps X9.
    TGlobalSelection::GetInstance().setValue(10, "A1");
    EXPECT_EQ(cash->AccountEdit->text(), "X9");
    fillCash(true, "USD", "5");
    cash->cbDVP->setChecked(true);
    cash->eDVP->setText("2");
    cash->bClearClick();
    EXPECT_FALSE(cash->rDeposit->isChecked() || cash->rWithdraw->isChecked());
    // Index -1 and not HKD, the choice a new view starts with, so the currency must be picked
    // again before the next send.
    EXPECT_EQ(cash->cbCurrency->currentIndex(), -1);
    EXPECT_EQ(cash->eAmount->text(), "");
    EXPECT_EQ(cash->cbReference->currentText(), "");
    EXPECT_FALSE(cash->cbDVP->isChecked());
    EXPECT_EQ(cash->eDVP->text(), "");
}

TEST_F(SettleViews, StockCodesQuantitiesAndLines) {
    // Blanks are trimmed, a number is padded with zeros to five digits and letters go to upper
    // case; six digits are already longer and stay whole.
    EXPECT_EQ(TKx2SettleStockView::NormalisedCode(" 5 "), "00005");
    EXPECT_EQ(TKx2SettleStockView::NormalisedCode("abc"), "ABC");
    EXPECT_EQ(TKx2SettleStockView::NormalisedCode("123456"), "123456");
    struct {
        const char* name;
        bool fractional;
        QString code, quantity;
        bool passes;
    } cases[] = {
        {"whole quantity", false, "5", "1,000", true},
        {"zero", false, "5", "0", false},
        {"a fraction of a plain product", false, "5", "1.5", false},
        {"no code", false, "", "100", false},
        {"a fraction of a fractional product", true, "ORCH", "0.5", true},
        {"below the smallest fraction", true, "ORCH", "0.00000001", false},
    };
    for (const auto& c : cases) {
        openStock();
        // Supplies the product flags for the row: 0x40000 allows a fractional quantity and 0 does
        // not. It holds the row by reference, so the function must not be used beyond this pass of
        // the loop.
        stock->ProductFlagsOf = [&c](const QString&) { return c.fractional ? 0x40000 : 0; };
        stock->rDeposit->setChecked(true);
        stock->eCode->setText(c.code);
        stock->eCodeExit();
        stock->eQty->setText(c.quantity);
        sent.clear();
        messages.clear();
        stock->bSendClick();
        EXPECT_EQ(sent.size(), c.passes ? 1 : 0) << c.name;
        EXPECT_EQ(messages.isEmpty(), c.passes) << c.name;
        if (!c.passes) {
            EXPECT_EQ(messages.value(0), "Please verify your input for security/quantity!")
                << c.name;
        }
    }
    // A fractional quantity is cut, not rounded, at five decimals when the field is left.
    openStock();
    stock->ProductFlagsOf = [](const QString&) { return 0x40000; };
    // This input tells cutting and rounding apart: cutting gives 0.12345, rounding would give
    // 0.12346.
    stock->eQty->setText("0.123456789");
    stock->eQtyExit();
    EXPECT_EQ(stock->eQty->text(), "0.12345");

    // The line: deposit is side 0 here, the exchange and status fixed, tag 12 with the
    // open/close right.
    start("ConditionType=2\nSettleCashExch=CASH\nSettleCashSendOutStatus=0\n", 0,
          {"SIMAKER", "SD", "SW", "OEOpenC"});
    openStock();
    stock->ProductFlagsOf = [](const QString&) { return 0; };
    // isHidden() asks whether the control itself was hidden; isVisible() would be false here
    // anyway, as the test does not show the view on screen.
    ASSERT_FALSE(stock->OpenClose->isHidden());
    stock->rWithdraw->setChecked(true);
    stock->eCode->setText("5");
    stock->eCodeExit();
    stock->eQty->setText("2,000");
    stock->cbReference->setEditText("PG001");
    stock->cbDVP->setChecked(true);
    stock->eDVP->setText("120000");
    stock->OpenClose->SetValue(2);
    stock->bSendClick();
    ASSERT_EQ(sent.size(), 1) << messages.join('|').toStdString();
    // The settings ask for exchange CASH and status 0, yet the line keeps 20|MANU and 5|5; of the
    // three only ConditionType acts, giving 2105600. The quantity 2,000 goes out as 4|2000, a
    // withdrawal is 11|1, and 12|2 is the value set on the open/close box.
    EXPECT_EQ(guidless(sent[0]),
              "depositsecurity|0|00005|3|0|4|2000|10|A1|11|1|13|U1|20|MANU|40|2105600|490|2|"
              "400|S|5|5|74|P:DVP:PG001|41|120000|12|2|487|ORDERREF=<guid>|");
    stock->bClearClick();
    EXPECT_EQ(stock->eCode->text(), "");
    EXPECT_EQ(stock->OpenClose->currentIndex(), 0);
}

TEST_F(SettleViews, ReferencesComeFromTheTableWhenItExists) {
    // No table: no list, and the view opens all the same.
    const QString file = accounts->env.dir.filePath("zubdata.db");
    {
        // Scoped so that the test's own database object is gone before the view opens. The alias
        // written here is what ties the name ZUBDATA to this file.
        testpeer::TestDatabase database(file);
        rt::TSession::Default().setConfigFile(accounts->env.dir.filePath("dbalias.ini"));
        database.writeAlias(accounts->env.dir.filePath("dbalias.ini"), "ZUBDATA");
        database.dropTable("pg_reflist");
    }
    // Dropping the shared data module makes the next view look at the database afresh; without it,
    // state from before the table changed could be kept.
    TZubDM::ResetInstance();
    openCash();
    EXPECT_EQ(cash->cbReference->count(), 0);
    {
        testpeer::TestDatabase database(file);
        database.exec("CREATE TABLE IF NOT EXISTS pg_reflist (REFID VARCHAR(10))");
        database.exec("INSERT INTO pg_reflist VALUES ('PG001')");
        database.exec("INSERT INTO pg_reflist VALUES ('PG002')");
    }
    TZubDM::ResetInstance();
    openCash();
    ASSERT_EQ(cash->cbReference->count(), 2);
    EXPECT_EQ(cash->cbReference->itemText(0), "PG001");
    EXPECT_EQ(cash->cbReference->itemText(1), "PG002");
    // The list is filled but nothing is chosen, so a reference enters an instruction only when the
    // user picks or types one.
    EXPECT_EQ(cash->cbReference->currentIndex(), -1);
    EXPECT_EQ(cash->cbReference->currentText(), "");
}

}  // namespace
