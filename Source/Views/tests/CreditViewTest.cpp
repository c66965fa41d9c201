/*
 * Drives the credit frame against an account model held in memory and checks what leaves it. Limit
 * resets are caught as command strings through OnRiskCommand, whereas a cut loss travels over HTTP
 * to a simulated administration service. start() builds the desk with its mode, entitlements and
 * accounts, and open() then selects an account and clones the frame, so start() has to come first.
 * Messages to the user are caught by a dialog hook that answers OK.
 */
#include "AccountTestSupport.h"

#include "GlobalSelection.h"
#include "Kx2CreditView.h"
#include "Kx2FunctionRegistry.h"
#include "UserProfile.h"

#include "HttpServer.h"
#include "SysAdminService.h"
#include "UserConfigMgr.h"

#include "rtDialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QApplication>
#include <QGroupBox>

#include <tuple>

#include <gtest/gtest.h>

namespace {

class CreditView : public ::testing::Test {
protected:
    void SetUp() override {
        // The selection is shared by the whole process, so each test begins and ends with a fresh
        // one and inherits no account.
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages << r.text;
            return int(rt::mrOk);
        });
        start(0, {"CCM.ITL", "CCM.ICB", "CCM.WTL"});
    }
    void TearDown() override {
        view.reset();
        rt::setDialogHook(previousHook);
        TUserProfile::setInstance(nullptr);
        accounts.reset();
        TGlobalSelection::SetInstance(std::make_unique<TGlobalSelection>());
    }
    // A desk of the mode whose user holds the entitlements, with account C001 of DEALER1.
    void start(int mode, const QStringList& entitlements) {
        view.reset();
        TUserProfile::setInstance(nullptr);
        // The old environment is destroyed before the new one is built. Assigning the new one
        // directly would construct it while the old was still alive, and the old one's destruction
        // would then come last.
        accounts.reset();
        accounts = std::make_unique<accounttest::AccountEnvironment>();
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        accounts->env.session->setLogin("DEALER1", "pw");
        accounts->env.session->grant(entitlements);
        auto profile = std::make_unique<TUserProfile>("DEALER1", "pw");
        TUserProfile::setInstance(std::move(profile));
        // c001 points into the model made above, so every start() replaces it. A pointer saved
        // from before the call must not be used afterwards.
        c001 = accounts->model->add(QStringLiteral("C001"), QStringLiteral("DEALER1"));
        c001->DisplayAcctName = QStringLiteral("Lee Siu Lung");
        c001->BodTradeLimit = 1000000;
        c001->BodCashBalance = 900;
        c001->BodWebTradeLimit = 250000.5;
        // X9 is in the model but belongs to another dealer, which lets tests tell a foreign
        // account from an unknown one.
        TAccount* other = accounts->model->add(QStringLiteral("X9"), QStringLiteral("ELSEWHERE"));
        other->DisplayAcctName = QStringLiteral("Someone Else");
    }
    TKx2CreditFrame* open(const QString& account = QStringLiteral("C001")) {
        // The account is selected before the frame is cloned, so the new view starts out on it.
        TGlobalSelection::GetInstance().setValue(10, account);
        view.reset(static_cast<TKx2CreditFrame*>(TKx2CreditFrame().Clone()));
        view->OnRiskCommand = [this](const QString& command) { sent << command; };
        return view.get();
    }
    // Sends real key presses, which pass through the box's validator. setText() does not, so the
    // tests use it to put in text that typing might not let through.
    void type(QLineEdit* box, const QString& keys) {
        box->setFocus();
        QTest::keyClicks(box, keys);
    }

    // Declared before the view, so the view is destroyed first even without TearDown.
    std::unique_ptr<accounttest::AccountEnvironment> accounts;
    std::unique_ptr<TKx2CreditFrame> view;
    TAccount* c001 = nullptr;
    QStringList sent, messages;
    rt::DialogHook previousHook;
};

TEST_F(CreditView, RegistersUnderTheAccountMenuForRiskOfficers) {
    TKx2FunctionBase* function = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Credit View");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->GetFunctionCategory(), 7);
    TFrameKx2Base* prototype = function->GetFunctionFrame();
    EXPECT_EQ(prototype->GetMenuCaption(), "Credit Tool");
    EXPECT_TRUE(prototype->GetIsVisible());
    // The desk is rebuilt without any of the CCM rights while the prototype stays the same object,
    // so its visibility must follow the current session.
    start(0, {"ORDER"});
    EXPECT_FALSE(prototype->GetIsVisible());
}

// A reset is sent only if the typed text differs from the label beside it. Each button sends its
// own key: TL for the trading limit, CB for the cash balance and WTL for the internet limit.
TEST_F(CreditView, ResetsGoOutAsRiskCommandsWhenTheValueChanged) {
    open();
    view->show();
    EXPECT_EQ(view->eITL->text(), "1,000,000");
    EXPECT_EQ(view->eICB->text(), "900");
    EXPECT_EQ(view->eWTL->text(), "250,000.5");
    EXPECT_EQ(view->LbAcctName->text(), "Lee Siu Lung");
    struct {
        const char* name;
        QLineEdit* box;
        QPushButton* button;
        const char* typed;
        // The commands that should go out; an empty list means that the click must send nothing.
        // Field 10 carries the account and field 13 the user.
        QStringList expected;
    } cases[] = {
        {"the value shown, without separators", view->eResetICB, view->bResetICB, "900", {}},
        // The same number as the label, but compared as text: 1000000 is not "1,000,000".
        {"a limit typed bare", view->eResetITL, view->bResetITL, "1000000", {"set|ACBAL|TL=1000000|ORD|10|C001|13|DEALER1|"}},
        {"letters are not taken", view->eResetITL, view->bResetITL, "5x00", {"set|ACBAL|TL=500|ORD|10|C001|13|DEALER1|"}},
        {"a negative cash balance", view->eResetICB, view->bResetICB, "-20", {"set|ACBAL|CB=-20|ORD|10|C001|13|DEALER1|"}},
        {"the internet limit", view->eResetWTL, view->bResetWTL, "300000", {"set|ACBAL|WTL=300000|ORD|10|C001|13|DEALER1|"}},
    };
    for (const auto& c : cases) {
        sent.clear();
        c.box->clear();
        type(c.box, QString::fromLatin1(c.typed));
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(sent, c.expected) << c.name;
    }
    // Leaving a box shows its number with separators; a text that is no number is refused.
    view->eResetITL->clear();
    type(view->eResetITL, "1234567");
    // Return ends the editing, which is when 1234567 is rewritten as 1,234,567.
    QTest::keyClick(view->eResetITL, Qt::Key_Return);
    EXPECT_EQ(view->eResetITL->text(), "1,234,567");
    view->eResetICB->setText("1.2.3");
    sent.clear();
    QTest::mouseClick(view->bResetICB, Qt::LeftButton);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(messages.last(), "You must enter a valid number.");
    // A refused text is also removed from the box, so it cannot be sent by the next click.
    EXPECT_EQ(view->eResetICB->text(), QString());
}

TEST_F(CreditView, ModeCurrencyAndEntitlementsShapeTheCommands) {
    // i-Mode: no user pair; several currencies: the chosen one rides along.
    start(1, {"CCM.ITL", "CCM.ICB"});
    TUserConfigMgr::GetInstance().SetMultiCurrencyList(QStringLiteral("HKD,USD"));
    TCurrencyProcessor::GetInstance().CurrencyList = {QStringLiteral("HKD"), QStringLiteral("USD")};
    // Only a USD record is made for C001. The view opens on HKD, the first currency, and therefore
    // shows no limit until USD is chosen.
    TMultiCurrencyData* usd = accounts->model->row(c001, QStringLiteral("USD"));
    usd->BodTradeLimit = 7000;
    open();
    EXPECT_TRUE(view->eResetWTL->isHidden());  // no internet limit without CCM.WTL
    EXPECT_FALSE(view->bResetWTL->isEnabled());
    ASSERT_FALSE(view->cbCurrency->isHidden());
    EXPECT_EQ(view->cbCurrency->itemText(0), "HKD");
    EXPECT_EQ(view->eITL->text(), QString());  // no HKD record for the account
    view->cbCurrency->setCurrentIndex(view->cbCurrency->findText("USD"));
    view->cbCurrencyChange();
    EXPECT_EQ(view->eITL->text(), "7,000");
    view->eResetITL->setText("8000");
    view->eResetICB->setText("5");
    view->bApplyAllClick();
    // Apply All sends the cash balance before the trading limit and skips the internet limit,
    // which this desk lacks. Field 23 with the currency stands where mode 0 has field 13 with the
    // user.
    EXPECT_EQ(sent, (QStringList{"set|ACBAL|CB=5|ORD|10|C001|23|USD|", "set|ACBAL|TL=8000|ORD|10|C001|23|USD|"}));

    // Without CCM.ITL the trading limit cannot be reset.
    start(0, {"CCM.ICB"});
    open();
    EXPECT_FALSE(view->eResetITL->isEnabled());
    EXPECT_FALSE(view->bResetITL->isEnabled());
}

TEST_F(CreditView, AccountFromParamsSelectionAndClear) {
    open(QStringLiteral("X9"));
    // The account id is taken over even though the account is not the user's. Only its name and
    // limits are withheld.
    EXPECT_EQ(view->AccountId(), "X9");
    EXPECT_EQ(view->LbAcctName->text(), QString());  // not one of the user's accounts
    view->SetupParam({QStringLiteral("ACCOUNT=C001")});
    EXPECT_EQ(view->AccountId(), "C001");
    // An open view follows the shared selection, also to C002, an account that the model does not
    // hold.
    TGlobalSelection::GetInstance().setValue(10, QStringLiteral("C002"));
    EXPECT_EQ(view->AccountId(), "C002");
    // Writing the field alone tells the view nothing. The new balance is read when the account is
    // set again, and the next change, to 1600, is picked up through the model's event.
    c001->BodCashBalance = 1500;
    view->SetAccount(QStringLiteral("C001"));
    EXPECT_EQ(view->eICB->text(), "1,500");
    c001->BodCashBalance = 1600;
    accounts->model->FireEvent(c001);
    EXPECT_EQ(view->eICB->text(), "1,600");
    // An account that is not the user's gets no limits.
    view->SetAccount(QStringLiteral("X9"));
    view->eResetICB->setText("10");
    view->bResetICBClick();
    // For X9 the reset is dropped although a valid number was typed.
    EXPECT_TRUE(sent.isEmpty());
    view->SetAccount(QStringLiteral("C001"));
    view->bClearClick();
    EXPECT_EQ(view->AccountId(), QString());
    EXPECT_EQ(view->eICB->text(), QString());
    view->eResetICB->setText("10");
    view->bResetICBClick();
    EXPECT_TRUE(sent.isEmpty());  // no account, nothing sent
}

// The cut loss is set at the administration service: offered only with its address and the
// right to set it, sent without separators (also empty from Apply All), and a refusal or a
// service that cannot be reached is told to the user.
TEST_F(CreditView, CutLossGoesToTheAdministrationService) {
    testpeer::HttpServer http;
    testpeer::SysAdminService service;
    ASSERT_TRUE(http.listen());
    service.bind(http);
    // The desk's environment makes its settings anew: they are reached afresh each time.
    const auto setAddress = [](const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("WebServerWSDL"), value);
    };
    const QString address = http.url(QStringLiteral("/SysAdminWS.asmx?WSDL")).toString();
    // The last case is the one that offers the cut loss, and its view is used for the rest of the
    // test. It also holds CCM.ICB, which the cash balance sent by Apply All needs.
    struct {
        const char* name;
        QStringList entitlements;
        QString address;
        bool offered;
    } offers[] = {
        {"no address", {"CCM.ITL", "OECutLossAmount"}, QString(), false},
        {"no right", {"CCM.ITL"}, address, false},
        {"both", {"CCM.ICB", "OECutLossAmount"}, address, true},
    };
    for (const auto& o : offers) {
        start(0, o.entitlements);
        // The address has to be stored between the two calls: start() renews the settings and
        // would lose it, and open() builds the view that reads it.
        setAddress(o.address);
        open();
        EXPECT_EQ(!view->gbCutLoss->isHidden(), o.offered) << o.name;
    }
    view->show();
    c001->CutLoss = 20000;
    // The cut loss was changed after the view had loaded the account. Leaving the account and
    // coming back makes the view read it again.
    view->SetAccount(QString());
    view->SetAccount(QStringLiteral("C001"));
    EXPECT_EQ(view->eCutLoss->text(), "20,000");
    type(view->eResetCutLoss, "1,000,000");
    EXPECT_EQ(view->eResetCutLoss->text(), "1000000");  // the separator is not taken
    // Put in with setText(), the separators do reach the box, so this checks that they are removed
    // again before the request goes out.
    view->eResetCutLoss->setText(QStringLiteral("1,000,000"));
    QTest::mouseClick(view->bResetCutLoss, Qt::LeftButton);
    // Ends the test if no request arrived, since first() needs an entry.
    ASSERT_EQ(service.calls.size(), 1);
    const QMap<QString, QString> fields = service.calls.first().fields;
    EXPECT_EQ(fields.value("attributeValue"), "1000000");
    EXPECT_EQ(fields.value("attributeID"), "CUTLOSS");
    EXPECT_EQ(fields.value("attributeType"), "MAM");
    EXPECT_EQ(fields.value("groupType"), "ACCT");
    EXPECT_EQ(fields.value("groupID"), "C001");
    EXPECT_EQ(fields.value("loginID"), "DEALER1");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('/').toStdString();

    // Apply All with only the cash balance typed: the CB command and no empty cut loss.
    view->eResetCutLoss->clear();
    view->eResetICB->setText(QStringLiteral("5"));
    view->bApplyAllClick();
    EXPECT_EQ(sent, QStringList{"set|ACBAL|CB=5|ORD|10|C001|13|DEALER1|"});
    // The count is still the one from the earlier reset, so the empty cut loss caused no request.
    EXPECT_EQ(service.calls.size(), 1);
    // A cut loss that is no number is refused before it leaves.
    view->eResetCutLoss->setText(QStringLiteral("1.2.3"));
    view->bResetCutLossClick();
    EXPECT_EQ(service.calls.size(), 1);
    EXPECT_EQ(messages, QStringList{"You must enter a valid number."});
    messages.clear();
    view->eResetCutLoss->setText(QStringLiteral("500"));

    const QString failed = QStringLiteral("Set account C001 cut loss amount failed!");
    // Three ways to fail follow, each expected to give the same message: a result other than 0, a
    // reply without its response part, and a server that has stopped listening.
    service.result = 5;
    view->bResetCutLossClick();
    EXPECT_EQ(messages, QStringList{failed});
    service.result = 0;
    service.withResponse = false;
    view->bResetCutLossClick();
    EXPECT_EQ(messages.size(), 2);
    http.close();
    view->bResetCutLossClick();
    EXPECT_EQ(messages, (QStringList{failed, failed, failed}));
    // Leaves no address behind in the settings, as the server it named is gone.
    setAddress(QString());
}

}  // namespace

namespace {

// Without the internet limit its row is gone: the groups and buttons below it sit higher by
// the row, all by the same amount.
TEST_F(CreditView, WithoutTheInternetLimitTheGroupsBelowMoveUp) {
    // Opens a fresh view and measures it. The fixed size and the processed events let the layout
    // settle first, and mapTo() gives both positions in the view's own coordinates, whatever the
    // widgets are nested in.
    auto tops = [this] {
        open();
        view->show();
        view->resize(325, 400);
        QApplication::processEvents();
        return std::make_tuple(view->gbTL->height(), view->gbBalance->mapTo(view.get(), QPoint()).y(),
                               view->bApplyAll->mapTo(view.get(), QPoint()).y());
    };
    // Measured with the entitlements from SetUp, which include CCM.WTL. The desk is then rebuilt
    // without it.
    const auto [tlWith, balanceWith, applyWith] = tops();
    start(0, {"CCM.ITL", "CCM.ICB"});
    const auto [tlWithout, balanceWithout, applyWithout] = tops();
    EXPECT_GT(tlWith - tlWithout, 10);
    // What the first group loses in height, the widgets below must gain in position. A different
    // shift would mean that a gap was left or that the spacing had changed as well.
    EXPECT_EQ(balanceWith - balanceWithout, tlWith - tlWithout);
    EXPECT_EQ(applyWith - applyWithout, tlWith - tlWithout);
}

}  // namespace
