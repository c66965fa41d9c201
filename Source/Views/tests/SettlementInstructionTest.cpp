// The settlement wizard of the internet client: the kinds and methods the settings offer,
// the checks of each page, and the exact messages a confirmation sends.
#include "AccountTestSupport.h"

#include "HttpServer.h"
#include "Kx2SettlementInstructionFrm.h"
#include "LogCapture.h"
#include "WaitUntil.h"
#include "UserProfile.h"
#include "orderITS.h"
#include "rtClock.h"
#include "rtDialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs each test against a wizard that start() builds afresh from settings text. Dialog texts
// collect in messages, and what the wizard sends waits in the pending list of its, where
// lastSent() reads it. A test drives the form through real button clicks, and may call start()
// again halfway to continue under other settings with nothing left from the earlier wizard.
class SettlementWizard : public ::testing::Test {
protected:
    void SetUp() override {
        // Time stands still unless a test advances it, which lets the bank list test step to the
        // exact millisecond of the timeout.
        rt::Clock::freeze(QDateTime(QDate(2026, 12, 29), QTime(10, 0)));
        // Every dialog is recorded and answered with mrOk at once, so a refused page cannot block
        // the test on a modal box. The earlier hook is kept because the hook is shared by the
        // whole process and TearDown must put it back.
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages << r.text;
            return int(rt::mrOk);
        });
        start("CashDeposit=Y\nCashWithdraw=Y\nStockDeposit=Y\nStockWithdraw=Y\n");
    }
    void TearDown() override {
        // The form goes first while the objects it works with still exist. The shared order
        // instance is set to null before its is destroyed, as it is only a raw pointer to that
        // object.
        view.reset();
        orderITS::SetInstance(nullptr);
        its.reset();
        TUserProfile::setInstance(nullptr);
        accounts.reset();
        rt::setDialogHook(previousHook);
        rt::Clock::reset();
    }
    // Takes the settings as Key=Value lines. It first drops the old objects in the same order as
    // TearDown, which makes repeated calls within one test possible.
    void start(const QByteArray& clientApp) {
        view.reset();
        orderITS::SetInstance(nullptr);
        its.reset();
        TUserProfile::setInstance(nullptr);
        accounts.reset();
        accounts = std::make_unique<accounttest::AccountEnvironment>(clientApp);
        // The mode, the currencies and the user are in place before the form is built. U1 is the
        // user that the sent lines later carry in field 161.
        TKx2ApplicationProfile::GetInstance().Mode = 1;
        TCurrencyProcessor::GetInstance().AddCurrencies({"USD", "HKD", "JPY"});
        TUserProfile::setInstance(std::make_unique<TUserProfile>(QStringLiteral("U1"), QString()));
        its = std::make_unique<orderITS>();  // never verified: what it would send waits in its list
        orderITS::SetInstance(its.get());
        // The form is cloned from a temporary prototype and view owns the clone. The cast relies
        // on Clone() returning the same class.
        view.reset(static_cast<TKx2SettlementInstructionFrm*>(TKx2SettlementInstructionFrm().Clone()));
        view->resize(422, 570);
        view->show();
        // Cleared last, so a test sees only the dialogs raised after the form is up.
        messages.clear();
    }
    void next() { QTest::mouseClick(view->btnNext, Qt::LeftButton); }
    void back() { QTest::mouseClick(view->btnBack, Qt::LeftButton); }
    // Works only from the first page, where the kinds are offered. A test that has gone further
    // must go back first.
    void choose(QRadioButton* kind) {
        kind->setChecked(true);
        next();
    }
    // Gives an empty string when nothing was sent, so a comparison fails cleanly instead of
    // reading the last element of an empty list.
    QString lastSent() const { return its->pendingList().isEmpty() ? QString() : its->pendingList().last(); }

    std::unique_ptr<accounttest::AccountEnvironment> accounts;
    std::unique_ptr<orderITS> its;
    std::unique_ptr<TKx2SettlementInstructionFrm> view;
    QStringList messages;
    rt::DialogHook previousHook;
};

TEST_F(SettlementWizard, OfferedKindsFollowTheSettingsAndTheMode) {
    start("CashDeposit=N\nCashWithdraw=Y\nStockDeposit=N\nStockWithdraw=Y\n");
    EXPECT_TRUE(view->GetIsVisible());
    EXPECT_TRUE(view->rbtnCashDeposit->isHidden());
    EXPECT_TRUE(view->rbtnStockDeposit->isHidden());
    // With both deposits hidden, the selection falls on the first kind still offered.
    EXPECT_TRUE(view->rbtnCashWithdraw->isChecked());
    // No gap: the withdrawal rows sit where the first two rows are.
    EXPECT_LT(view->rbtnCashWithdraw->y(), view->rbtnStockWithdraw->y());
    EXPECT_LT(view->rbtnStockWithdraw->y(), view->rbtnCashWithdraw->y() + 2 * view->rbtnCashWithdraw->height() + 10);
    // The form is not rebuilt here: GetIsVisible() looks at the mode on each call.
    TKx2ApplicationProfile::GetInstance().Mode = 0;
    EXPECT_FALSE(view->GetIsVisible());
    // start() sets the mode back to 1, so this refusal comes from the settings alone. The three
    // kinds left out count as not offered.
    start("CashDeposit=N\n");
    EXPECT_FALSE(view->GetIsVisible());
    // Plain http is refused for an outside host but accepted for the loopback address, which the
    // bank list test depends on for its local server.
    EXPECT_FALSE(TKx2SettlementInstructionFrm::BankUrlAllowed("http://banks.example/list.txt"));
    EXPECT_TRUE(TKx2SettlementInstructionFrm::BankUrlAllowed("https://banks.example/list.txt"));
    EXPECT_TRUE(TKx2SettlementInstructionFrm::BankUrlAllowed("http://127.0.0.1:8080/banks.txt"));
}

TEST_F(SettlementWizard, WithdrawalMethodsOfTheSetting) {
    // SetUp names no SI_CWMethod, so this is the default set: cheque to bank, chosen first, and
    // telegraphic transfer.
    choose(view->rbtnCashWithdraw);
    EXPECT_EQ(view->lblHeader->text(), "Settlement - Cash Withdrawal");
    EXPECT_FALSE(view->cwRbtnTeleTransfer->isHidden());
    EXPECT_TRUE(view->cwRbtnChequeToOther->isHidden());
    EXPECT_TRUE(view->cwGboxOtherBankDetail->isHidden());
    EXPECT_TRUE(view->cwRbtnChequeToBank->isChecked());

    // The setting replaces the default set instead of adding to it. The cheque to bank disappears,
    // and the choice moves to a method that is still offered.
    start("CashWithdraw=Y\nSI_CWMethod=tt,ob\n");
    choose(view->rbtnCashWithdraw);
    EXPECT_TRUE(view->cwRbtnChequeToBank->isHidden());
    EXPECT_FALSE(view->cwRbtnChequeToOther->isHidden());
    EXPECT_EQ(view->cwGboxMeans->height(), 92);
    EXPECT_TRUE(view->cwRbtnTeleTransfer->isChecked());
    // Both methods are offered here, but only the details of the chosen one can be edited.
    EXPECT_TRUE(view->cwGboxTeleTransDetail->isEnabled());
    EXPECT_FALSE(view->cwGboxOtherBankDetail->isEnabled());
}

TEST_F(SettlementWizard, EachPageRefusesWhatIsMissingOrWrong) {
    choose(view->rbtnCashWithdraw);
    view->cwRbtnTeleTransfer->setChecked(true);
    next();
    // Amount and bank name are both empty at this point, and only the amount is reported: a page
    // stops at its first failing check.
    EXPECT_EQ(messages.value(0), "Empty amount");
    view->cwTbxAmount->setText("100");
    next();
    // The messages are not cleared in between, so index 1 also shows that the first click raised
    // just one dialog.
    EXPECT_EQ(messages.value(1), "Empty bank name");
    // A refused page stays where it is, which is why a single Back is enough to reach the kinds
    // again.
    EXPECT_FALSE(view->Reviewing());
    back();

    choose(view->rbtnCashDeposit);
    // The settings give no bank file, so the test supplies the one bank the page needs to get as
    // far as the amount check.
    view->cdCboxDepositBank->addItem("Bank A");
    view->cdCboxDepositBank->setCurrentIndex(0);
    view->cdTbxBankRefNum->setText("R1");
    // Zero is a valid number but no valid amount, and "abc" is not a number. Both end in the same
    // message.
    for (const char* amount : {"0", "abc"}) {
        messages.clear();
        view->cdTbxDepositAmount->setText(amount);
        next();
        EXPECT_EQ(messages.value(0), "Error amount") << amount;
    }
    back();

    choose(view->rbtnStockDeposit);
    view->sd.symbol->setText("5");
    // The exit handler is called directly instead of moving the focus. It pads a numeric symbol to
    // five digits, so 5 becomes 00005.
    view->sdTbxSymbolExit();
    EXPECT_EQ(view->sd.symbol->text(), "00005");
    view->sd.qty->setText("1.5");
    messages.clear();
    next();
    EXPECT_EQ(messages.value(0), "Error qty");
}

TEST_F(SettlementWizard, ConfirmedInstructionsSendTheirExactLines) {
    // Cash withdrawal by telegraphic transfer, a "|" in the remark kept inside its field.
    choose(view->rbtnCashWithdraw);
    view->cwRbtnTeleTransfer->setChecked(true);
    view->cwTbxTTBankName->setText(" Bank A ");
    view->cwTbxTTBankAddress->setText("1 Road");
    view->cwTbxTTHolderName->setText("Chan");
    view->cwTbxTTAccountNum->setText("123");
    // The bar separates fields in the sent line. Written raw, the b after it would be read as the
    // next tag, so it goes out as an entity.
    view->cwTbxTTRemark->setText("a|b");
    view->cwTbxAmount->setText("1500.5");
    next();
    ASSERT_TRUE(view->Reviewing());
    EXPECT_EQ(view->btnNext->text(), "Confirm");
    // Back keeps every typed value; Next again reviews.
    back();
    EXPECT_EQ(view->cwTbxTTBankName->text(), " Bank A ");
    // The first click returns to the review and the second one confirms and sends.
    next();
    next();
    // The text rows are numbered from 200 upwards in page order, here up to 207. The bank name
    // goes out trimmed although the edit keeps its spaces.
    EXPECT_EQ(lastSent(), "ITS|sendmessage|161|U1|158|CW|163|Settlement (CASH WITHDRAWAL)|"
                          "200|Means of Withdrawal: Telegraphic Transfer (service charge required)|"
                          "201|Amount: 1500.5|202|Currency: HKD|203|Bank Name: Bank A|204|Bank Address: 1 Road|"
                          "205|A/C Holder Name: Chan|206|A/C Number: 123|207|Remark: a&#124;b|");

    // This also creates a new order object with an empty list, so the earlier line cannot satisfy
    // the next check.
    start("CashDeposit=Y\nStockWithdraw=Y\n");
    choose(view->rbtnCashDeposit);
    view->cdRbtnMeansTransfer->setChecked(true);
    view->cdCboxTransfer->setCurrentIndex(1);
    view->cdCboxDepositBank->addItem("Bank B");
    view->cdCboxDepositBank->setCurrentIndex(0);
    // A day above 12 would expose swapped day and month in the dd/MM/yyyy text.
    view->cdDtpDepositDate->setDate(QDate(2026, 12, 28));
    view->cdTbxDepositAmount->setText("2000");
    view->cdTbxBankRefNum->setText(" REF9 ");
    next();
    next();
    EXPECT_EQ(lastSent(), "ITS|sendmessage|161|U1|158|CD|163|Settlement (CASH DEPOSIT)|"
                          "200|Means of Deposit: Transfer - Internet|201|Date(dd/MM/yyyy): 28/12/2026|"
                          "202|Amount: 2000|203|Currency: HKD|204|Reference no. :REF9|205|Deposit Bank: Bank B|");

    start("StockWithdraw=Y\n");
    choose(view->rbtnStockWithdraw);
    view->sw.ccass->setChecked(true);
    view->sw.symbol->setText("00700");
    view->sw.qty->setText("300");
    view->sw.hkscc->setText("B01");
    view->sw.fop->setChecked(true);
    next();
    next();
    EXPECT_EQ(lastSent(), "ITS|sendmessage|161|U1|158|SW|163|Settlement (STOCK WITHDRAWAL)|"
                          "200|Delivery through CCASS (Withdrawal)|201|Symbol: 00700|202|Amount: 300|"
                          "203|HKSCC ID of Counter Party: B01|204|Payment Instruction: FOP|");
}

TEST_F(SettlementWizard, BankNamesArriveWithoutWaitingAndASilentServerTimesOut) {
    testpeer::HttpServer http;
    http.setRoute("/banks.txt", [](const testpeer::Request&) {
        // The reply holds padding, a blank line and UTF-8 bytes. Two names must come out of it:
        // trimmed, without the blank and correctly decoded.
        return testpeer::Response::text(" Bank A \r\n\r\nBank \xe4\xb8\xad\r\n");
    });
    http.setRoute("/silent.txt", [](const testpeer::Request&) {
        testpeer::Response r = testpeer::Response::text("Late Bank\r\n");
        // Ten minutes of delay keep the reply from arriving during the test, so only the timeout
        // can end the download.
        r.delayMs = 600000;
        return r;
    });
    ASSERT_TRUE(http.listen());
    start("CashDeposit=Y\nBankNameFileURL=" + http.url("/banks.txt").toString().toLatin1() + "\n");
    EXPECT_FALSE(view->BankListDone());  // the form is up before the file is in
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->BankListDone(); }));
    ASSERT_EQ(view->cdCboxDepositBank->count(), 2);
    EXPECT_EQ(view->cdCboxDepositBank->itemText(0), "Bank A");
    EXPECT_EQ(view->cdCboxDepositBank->itemText(1), QString::fromUtf8("Bank \xe4\xb8\xad"));

    // Capturing starts before the form does, so the download error cannot be missed.
    kx2test::LogCapture log;
    start("CashDeposit=Y\nBankNameFileURL=" + http.url("/silent.txt").toString().toLatin1() + "\n");
    // Real event processing lets the request get under way before the frozen clock is moved.
    kx2test::processEventsFor(50);
    // The limit is 5000 ms: at 4999 the form still waits, and one more millisecond ends it.
    // BankListDone() also becomes true on failure, with an empty list.
    rt::Clock::advance(4999);
    EXPECT_FALSE(view->BankListDone());
    rt::Clock::advance(1);
    ASSERT_TRUE(kx2test::waitUntil([&] { return view->BankListDone(); }));
    EXPECT_EQ(view->cdCboxDepositBank->count(), 0);
    bool logged = false;
    for (const QString& line : log.texts())
        logged = logged || line.startsWith("Error while download bank from: ");
    EXPECT_TRUE(logged);
    // A cash deposit cannot pass without a bank.
    choose(view->rbtnCashDeposit);
    // Amount and reference are filled in, so the missing bank is all that is left to refuse.
    view->cdTbxDepositAmount->setText("10");
    view->cdTbxBankRefNum->setText("R");
    next();
    EXPECT_EQ(messages.value(0), "Please select bank");
}

TEST_F(SettlementWizard, StockMethodsOfTheSetting) {
    // Each setting leaves one method, which is then chosen without a click. For PD the whole CCASS
    // group disappears along with its button.
    start("StockDeposit=Y\nSI_SDMethod=TC\n");
    choose(view->rbtnStockDeposit);
    EXPECT_TRUE(view->sd.physical->isHidden());
    EXPECT_TRUE(view->sd.ccass->isChecked());
    EXPECT_TRUE(view->sd.counterGroup->isEnabled());
    start("StockDeposit=Y\nSI_SDMethod=PD\n");
    choose(view->rbtnStockDeposit);
    EXPECT_TRUE(view->sd.ccass->isHidden());
    EXPECT_TRUE(view->sd.ccassGroup->isHidden());
    EXPECT_TRUE(view->sd.physical->isChecked());
}

}  // namespace
