// The preference dialog's Order Entries, Market and Others pages offscreen: the input rules of
// their edits with the messages users see, what Confirm writes and announces, the panels the
// broker may not offer, the trade-notification opt-out on a simulated order server, and the
// open views that follow a confirmed page.
#include "UserPreferenceFixture.h"

#include "DialogAnswerer.h"
#include "Kx2AMSPriceView.h"
#include "Kx2DetailSpecialColor.h"
#include "Kx2EventMgr.h"
#include "Kx2FutureEntryView.h"
#include "KX2SimpleEntryView.h"
#include "QuantityEdit.h"
#include "Kx2LotSizePriceWarningFr.h"
#include "AMSPriceFr.h"
#include "BtnGroupBox.h"
#include "eButton.h"
#include "LoopbackOrderServer.h"
#include "RegisteredFrames.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QPointer>
#include <QTimer>

namespace userpreftest {

namespace {

// The user leaves the edit for the next one, as a Tab would.
void leave(TKx2UserPreferenceFrm& view, QLineEdit* edit) {
    edit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    if (!edit->hasFocus()) {
        view.EditExit(edit);  // the platform gave no focus: run the exit check as leaving would
        return;
    }
    view.btnConfirm->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

void typeInto(QLineEdit* edit, const QString& text) {
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

}  // namespace

class UserPreferencePages : public UserPreference {
protected:
    void showPage(int index) {
        view->pcSetting->setCurrentIndex(index);
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        QApplication::processEvents();
    }
};

// --- input rules ---

// Each edit's exit check: the message it gives and what is left in the edit.
TEST_F(UserPreferencePages, EditsAreCheckedWhenTheFocusLeaves) {
    configure("MaxGTDDatesLimit=30\n",
              "[Preference]\nGTDDateAmountLimitChecked=Y\nAutoLockUI=Y\n"
              "AmountPrecisionCheck=Y\nInsufficientMarginCheck=Y\n");
    open();
    const struct {
        QLineEdit* TKx2UserPreferenceFrm::*edit;
        int page;
        const char* typed;
        const char* message;  // empty: none
        const char* left;
    } cases[] = {
        {&TKx2UserPreferenceFrm::editMax, 1, "12a", "Invalid Integer, Reset to 0!", "0"},
        {&TKx2UserPreferenceFrm::editMax, 1, " 15 ", "", " 15 "},
        {&TKx2UserPreferenceFrm::editStockWarning, 1, "9x", "Invalid Integer, Reset to 0!", "0"},
        {&TKx2UserPreferenceFrm::editStockWarnOrdAmt, 1, "1.2.3", "Invalid Float, Reset to 0!",
         "0"},
        {&TKx2UserPreferenceFrm::editPrice, 1, "-0.5", "Deviation price should not be negative!",
         "-0.5"},
        {&TKx2UserPreferenceFrm::editPrice, 1, "ab", "Invalid checking price ab!", "ab"},
        {&TKx2UserPreferenceFrm::eGTDDateAmoutLimit, 1, "45",
         "Input value out of max date limit [30], set max as value", "30"},
        {&TKx2UserPreferenceFrm::eGTDDateAmoutLimit, 1, "4x", "Input value should be integer",
         "4x"},
        {&TKx2UserPreferenceFrm::eAutoLockInterval, 7, "0",
         "Invalid lock interval [0], should be positive integer!", "0"},
        {&TKx2UserPreferenceFrm::eAutoLockInterval, 7, "5 ",
         "Invalid lock interval [5 ], should be integer!", "5 "},
        {&TKx2UserPreferenceFrm::eAmountPrecision, 5, "10", "The Precision cannot more than 9!",
         "10"},
        {&TKx2UserPreferenceFrm::eAmountPrecision, 5, "-1", "", "-1"},
        {&TKx2UserPreferenceFrm::edtInsufficientMargin, 4, "1.5.2", "Invalid Value, Reset to 1.2!",
         "1.2"},
    };
    for (const auto& c : cases) {
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
        showPage(c.page);
        QLineEdit* edit = view.get()->*c.edit;
        edit->setText(QString::fromLatin1(c.typed));
        leave(*view, edit);
        EXPECT_EQ(dialogs.lastText(), QString::fromLatin1(c.message)) << c.typed;
        EXPECT_LE(dialogs.count(), 1) << c.typed;
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.left)) << c.typed;
        // Leaving it again for the next case passes quietly.
        edit->setText(QStringLiteral("1"));
    }
    // Leaving by the focus, as a user does: the check runs and the focus comes back.
    {
        showPage(1);
        view->editMax->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(view->editMax->hasFocus());
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        view->editMax->setText("12a");
        view->editWarning->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(dialogs.lastText(), "Invalid Integer, Reset to 0!");
        EXPECT_EQ(view->editMax->text(), "0");
        EXPECT_TRUE(view->editMax->hasFocus());
        EXPECT_EQ(view->editMax->selectedText(), "0");
    }
    // Letters cannot be typed into the margin ratio.
    typeInto(view->edtInsufficientMargin, "a1.b2");
    EXPECT_EQ(view->edtInsufficientMargin->text(), "1.2");

    // Without the broker's limit any whole number of days passes.
    configure({}, "[Preference]\nGTDDateAmountLimitChecked=Y\n");
    open();
    kx2test::DialogAnswerer none;
    view->eGTDDateAmoutLimit->setText("45");
    view->EditExit(view->eGTDDateAmoutLimit);
    EXPECT_EQ(none.count(), 0);
}

// A letter multiplies digits once: "10k" reads "10K", a second letter or a leading one is
// refused; the exit check of the ticket buttons clears what is no quantity; the AO quantities
// take whole numbers only and bring the stored one back.
TEST_F(UserPreferencePages, QuantityButtonsTakeDigitsAndOneMultiplier) {
    configure("EnableAOBuySellQty=Y\n",
              "[Preference]\nEditQtyGrpBtnInOEChecked=Y\nEditAOBuyQtyChecked=Y\n"
              "[EditAOBuySellQtyConfig]\nAOBuyQty=300\n");
    open();
    showPage(1);
    QLineEdit* button = view->edtQtyBtnInOE[0];
    typeInto(button, "10k");
    EXPECT_EQ(button->text(), "10K");
    QTest::keyClicks(button, "M");
    EXPECT_EQ(button->text(), "10K");
    typeInto(button, "K5x");
    EXPECT_EQ(button->text(), "5");

    const struct {
        const char* text;
        bool kept;
    } exits[] = {{"5K", true}, {"K5", false}, {"", true}, {"2M", true}, {"5KK", false}};
    for (const auto& c : exits) {
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        button->setText(QString::fromLatin1(c.text));
        view->EditExit(button);
        EXPECT_EQ(button->text(), c.kept ? QString::fromLatin1(c.text) : QString()) << c.text;
        EXPECT_EQ(dialogs.lastText(),
                  c.kept ? QString() : QStringLiteral("Input value should be integer"))
            << c.text;
    }

    kx2test::DialogAnswerer dialogs({rt::mrOk});
    view->edtBuyQty->setText("10K");
    view->EditExit(view->edtBuyQty);
    EXPECT_EQ(dialogs.lastText(), "Invalid quantity.");
    EXPECT_EQ(view->edtBuyQty->text(), "300");
}

// Nothing stored: the split opens ticked for editing, with its warning. 50, 30, 20 and two
// empty make the whole order and untick; 50 and 40 bring the message, tick again and put the
// stored percentages back.
TEST_F(UserPreferencePages, SplitPercentagesMustMakeTheWholeOrder) {
    configure("EnableSplitOrder=Y\n");
    open();
    showPage(1);
    EXPECT_TRUE(view->cbSplitQtyByPerc->isChecked());
    EXPECT_FALSE(view->lblSplitQtyByPercWarning->isHidden());
    EXPECT_EQ(view->lblSplitQtyByPercWarning->text(), "*Untick the box for activate.");
    const char* const parts[] = {"50", "30", "20", "", ""};
    for (int i = 0; i < 5; ++i)
        view->edtSplitQtyByPerc[i]->setText(QString::fromLatin1(parts[i]));
    click(view->cbSplitQtyByPerc);
    EXPECT_FALSE(view->cbSplitQtyByPerc->isChecked());
    EXPECT_TRUE(view->lblSplitQtyByPercWarning->isHidden());
    EXPECT_TRUE(view->gbSplitQtyByPerc->isHidden());
    confirm();
    EXPECT_EQ(fileValue("SplitQtyByPercBtnCaption", "Btn3"), "20");
    EXPECT_EQ(fileValue("Preference", "EditSplitQtyByPercChecked"), "N");
    EXPECT_TRUE(recorder.fired.contains("OrderEntryPref"));

    open();
    showPage(1);
    EXPECT_FALSE(view->cbSplitQtyByPerc->isChecked());
    click(view->cbSplitQtyByPerc);
    view->edtSplitQtyByPerc[0]->setText("50");
    view->edtSplitQtyByPerc[1]->setText("40");
    view->edtSplitQtyByPerc[2]->setText("");
    kx2test::DialogAnswerer dialogs({rt::mrOk});
    click(view->cbSplitQtyByPerc);
    EXPECT_EQ(dialogs.lastText(), "The percentage is not equal to 100%, please check.");
    EXPECT_TRUE(view->cbSplitQtyByPerc->isChecked());
    QStringList shown;
    for (QLineEdit* e : view->edtSplitQtyByPerc)
        shown << e->text();
    EXPECT_EQ(shown, (QStringList{"50", "30", "20", "", ""}));
}

// The two clearing boxes exclude each other; unticking either never ticks the other.
TEST_F(UserPreferencePages, ClearingBoxesExcludeEachOther) {
    configure({}, "[Preference]\nClearOrd=Y\nEnhanceClear=Y\n");
    open();
    showPage(1);
    EXPECT_TRUE(view->cbEnhanceClearOrder->isChecked());
    EXPECT_FALSE(view->cbClearOrder->isChecked());
    click(view->cbClearOrder);
    EXPECT_TRUE(view->cbClearOrder->isChecked());
    EXPECT_FALSE(view->cbEnhanceClearOrder->isChecked());
    click(view->cbClearOrder);
    EXPECT_FALSE(view->cbClearOrder->isChecked());
    EXPECT_FALSE(view->cbEnhanceClearOrder->isChecked());
    confirm();
    EXPECT_EQ(fileValue("Preference", "ClearOrd"), "N");
    EXPECT_EQ(fileValue("Preference", "EnhanceClear"), "N");
}

// --- Order Entries: what Confirm writes ---

// The broker's 20 days cap a stored 30 and Confirm writes the cap; unticking a stored focus
// pair writes its reset value and announces; a limit that is no number keeps the stored one;
// the limit order default and the work order quantity are written without an announcement;
// the lot-size warnings announce the quantity change.
TEST_F(UserPreferencePages, OrderEntriesSaveAsTheyShould) {
    configure("MaxGTDDatesLimit=20\n",
              "[Preference]\nGTDDateAmountLimitChecked=Y\nGTDDateAmountLimit=30\n"
              "OrderEntryFocusChecked=Y\nOrderEntryFocus=3\n");
    open();
    EXPECT_EQ(view->eGTDDateAmoutLimit->text(), "20");
    EXPECT_EQ(view->cmbFocusMode->currentText(), "Price");
    click(view->cbSubmitFocus);
    EXPECT_FALSE(view->cmbFocusMode->isEnabled());
    confirm();
    EXPECT_EQ(fileValue("Preference", "GTDDateAmountLimit"), "20");
    EXPECT_EQ(fileValue("Preference", "OrderEntryFocusChecked"), "N");
    EXPECT_EQ(fileValue("Preference", "OrderEntryFocus"), "0");
    EXPECT_EQ(recorder.fired.count("OrderEntryPref"), 1);
    EXPECT_FALSE(recorder.fired.contains("QtySize"));

    open();
    view->eGTDDateAmoutLimit->setText("abc");
    view->cbDefOrdFixPrice->setChecked(!view->cbDefOrdFixPrice->isChecked());
    confirm();
    EXPECT_EQ(fileValue("Preference", "GTDDateAmountLimit"), "20");
    EXPECT_EQ(fileValue("Preference", "DefaultOrdFixPrice"), "Y");
    EXPECT_FALSE(recorder.fired.contains("OrderEntryPref"));

    open();
    view->editWarning->setText("7");
    confirm();
    EXPECT_EQ(fileValue("Preference", "WarningLotSize"), "7");
    EXPECT_EQ(recorder.fired, (QStringList{"Flash", "QtySize"}));
}

// A panel the broker does not offer keeps what is stored; offered, its typed values are saved.
TEST_F(UserPreferencePages, PanelsTheBrokerDoesNotOfferKeepTheirValues) {
    const QByteArray stored =
        "[SplitQtyByPercBtnCaption]\nBtn1=60\nBtn2=40\n"
        "[EditAOBuySellQtyConfig]\nAOBuyQty=300\nAOSellQty=200\n";
    configure({}, stored);
    open();
    EXPECT_TRUE(view->pnlSplitQtyByPerc->isHidden());
    EXPECT_TRUE(view->pnlEditBuySellQty->isHidden());
    confirm();
    EXPECT_EQ(fileValue("SplitQtyByPercBtnCaption", "Btn1"), "60");
    EXPECT_EQ(fileValue("EditAOBuySellQtyConfig", "AOBuyQty"), "300");
    EXPECT_EQ(fileValue("Preference", "EditAOBuyQtyChecked"), "<none>");

    configure("EnableSplitOrder=Y\nEnableAOBuySellQty=Y\n", stored);
    open();
    EXPECT_EQ(view->edtSellQty->text(), "200");
    view->edtSellQty->setText("250");
    confirm();
    EXPECT_EQ(fileValue("EditAOBuySellQtyConfig", "AOSellQty"), "250");
    EXPECT_EQ(fileValue("Preference", "EditAOSellQtyChecked"), "N");
    EXPECT_TRUE(recorder.fired.contains("OrderEntryPref"));
}

// The "..." of the warnings opens the lot-size rules modally, read-only when the entries are.
TEST_F(UserPreferencePages, MoreSettingsOpenTheLotSizeRules) {
    configure("ViewOnlyPreference=entries\n");
    open();
    bool readOnly = false, shown = false;
    QPointer<QWidget> opened;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TKx2LotSizePriceWarningFr*>(view->LotSizeRuleEditor());
        shown = editor != nullptr;
        opened = editor;
        if (!editor)
            return;
        readOnly = !editor->gbTop->isEnabled();
        editor->btnCancelClick();
    });
    view->btnMoreSettingClick();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(view->LotSizeRuleEditor(), nullptr);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(opened.isNull());
}

// Confirmed ticket buttons reach an open futures ticket, and a confirmed stock maximum an
// open simple ticket, through the hub.
TEST_F(UserPreferencePages, ConfirmedEntriesReachOpenTickets) {
    configure({}, "[Preference]\nEditQtyGrpBtnInOEChecked=Y\n");
    TKx2EventMgr::ResetInstance();
    auto ticket = kx2test::openRegistered<TKx2FutureEntryFrm>("FutureEntry", 400, 600);
    auto simple = kx2test::openRegistered<TKx2SimpleEntryFrm>("SimpleFutureEntry", 400, 400);
    ASSERT_TRUE(ticket && simple);
    EXPECT_EQ(simple->edQty->CheckValue(60000000), 50000000);
    open();
    view->BindEventsToHub();
    view->edtQtyBtnInOE[0]->setText("7");
    view->editStockMax->setText("1000");
    confirm();
    EXPECT_EQ(ticket->QtyButtons->Buttons().first()->text(), "7");
    EXPECT_EQ(simple->edQty->CheckValue(5000), 1000);
    ticket.reset();
    simple.reset();
    view.reset();
    TKx2EventMgr::ResetInstance();
}

// --- Market ---

// Unticking a stored highlight empties the brokers and announces it; unticking it while off
// writes nothing; ticked, a new broker row is written and announced. A changed caption of the
// quote's quantity buttons and a copy-price style announce themselves.
TEST_F(UserPreferencePages, MarketPageSavesAndAnnounces) {
    configure({},
              "[Preference]\nSpecBrokerChecked=Y\nDetailSpecialBroker=1230\n"
              "DetailSpecialBrokerColor=$000000ff\nEditQtyGroupBtnChecked=Y\n");
    open();
    showPage(3);
    ASSERT_NE(view->SpecialBrokerEditor(), nullptr);
    EXPECT_FALSE(view->SpecialBrokerEditor()->isHidden());
    EXPECT_EQ(view->gbSpecialBroker->height(), 155);
    click(view->cbSpecialBrokerID);
    EXPECT_TRUE(view->SpecialBrokerEditor()->isHidden());
    EXPECT_EQ(view->gbSpecialBroker->height(), 51);
    confirm();
    EXPECT_EQ(fileValue("Preference", "SpecBrokerChecked"), "N");
    EXPECT_EQ(fileValue("Preference", "DetailSpecialBroker"), "");
    EXPECT_TRUE(recorder.fired.contains("SpecialBrokerId"));

    open();
    confirm();
    EXPECT_FALSE(recorder.fired.contains("SpecialBrokerId"));

    open();
    showPage(3);
    click(view->cbSpecialBrokerID);
    view->SpecialBrokerEditor()->m_edits.first()->setText("4455");
    view->edtQtyBtn[0]->setText("7K");
    view->cbCopyPricestyle->setChecked(true);
    view->cmbCopyPriceStyle->setCurrentIndex(2);
    confirm();
    EXPECT_EQ(fileValue("Preference", "DetailSpecialBroker"), "4455");
    EXPECT_EQ(fileValue("AMSPrcBtnCaption", "Btn1"), "7K");
    EXPECT_EQ(fileValue("Preference", "CopyPriceStyle"), "S");
    EXPECT_EQ(recorder.fired,
              (QStringList{"Flash", "SpecialBrokerId", "CopyPriceStyleChange", "MktQtyGrpBtn"}));
}

// An open quote takes the confirmed brokers and quantity captions through the hub.
TEST_F(UserPreferencePages, AnOpenQuoteFollowsTheMarketPage) {
    configure({}, "[Preference]\nEditQtyGroupBtnChecked=Y\n");
    TKx2EventMgr::ResetInstance();
    TKx2AMSPriceFrm prototype;
    std::unique_ptr<TKx2AMSPriceFrm> quote(static_cast<TKx2AMSPriceFrm*>(prototype.Clone()));
    open();
    view->BindEventsToHub();
    click(view->cbSpecialBrokerID);
    view->SpecialBrokerEditor()->m_edits.first()->setText("6677");
    for (int i = 0; i < 10; ++i)
        view->edtQtyBtn[i]->setText(QString::number(i + 1) + "K");
    confirm();
    EXPECT_EQ(quote->QuoteFrame()->SpecialBroker(), "6677");
    EXPECT_EQ(quote->QtyButtons()->Buttons().first()->text(), "1K");
    quote.reset();
    view.reset();
    TKx2EventMgr::ResetInstance();
}

// --- Others ---

// A ticked auto lock that is no number saves 15; unticking it writes "N" and 15; the three
// update and disclosure keys are written on every save; decoding off writes it empty; the
// language is written and announced; every Confirm runs the main window's auto-lock hook.
TEST_F(UserPreferencePages, OthersPageWritesItsKeys) {
    configure({}, "[Preference]\nAutoLockUI=Y\nAutoLockInterval=5\nLanguage=1\n");
    int hookRuns = 0;
    TKx2UserPreferenceFrm::ApplyAutoLockSettings = [&] { ++hookRuns; };
    open();
    EXPECT_FALSE(view->cbDefaultDeCoding->isVisibleTo(view.get()));
    EXPECT_FALSE(view->rgLanguage->isVisibleTo(view.get()));  // chosen at login
    view->eAutoLockInterval->setText("abc");
    view->rbLanguage[1]->setChecked(true);
    confirm();
    EXPECT_EQ(fileValue("Preference", "AutoLockInterval"), "15");
    EXPECT_EQ(fileValue("Preference", "Language"), "2");
    EXPECT_TRUE(recorder.fired.contains("Lang"));
    for (const char* key : {"NotPopupAnnouncement", "AutoCheckUpdate", "NeverShowUpdateAlert"})
        EXPECT_NE(fileValue("Preference", key), "<none>") << key;
    EXPECT_EQ(fileValue("Preference", "DefaultDeCoding"), "");

    open();
    EXPECT_TRUE(view->rbLanguage[1]->isChecked());
    view->eAutoLockInterval->setText("20");
    click(view->cbAutoLock);
    confirm();
    EXPECT_EQ(fileValue("Preference", "AutoLockUI"), "N");
    EXPECT_EQ(fileValue("Preference", "AutoLockInterval"), "15");
    EXPECT_FALSE(recorder.fired.contains("Lang"));
    EXPECT_EQ(hookRuns, 2);
    TKx2UserPreferenceFrm::ApplyAutoLockSettings = nullptr;

    // A user file of its own: the one above holds the empty decoding, which would win.
    configure("SupportMultiLang=Y\nDefaultDeCoding=big5\n", "[Preference]\nLanguage=1\n");
    open();
    EXPECT_TRUE(view->cbDefaultDeCoding->isChecked());
    EXPECT_EQ(view->cmbDefaultDeCoding->currentText(), "BIG5");
    confirm();
    EXPECT_EQ(fileValue("Preference", "DefaultDeCoding"), "BIG5");
}

// The opt-out of an internet client on a simulated order server: ticking asks first; the
// choice leaves on Confirm once, not again while unchanged, and opting back in sends "0". A
// refused question unticks the box without asking again.
TEST_F(UserPreferencePages, OptOutReachesTheOrderServerOnce) {
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    configure({});
    env.session->setLogin("C100", "pw");
    kx2test::LoopbackOrderServer loopback("user      C100 C100\n");
    ASSERT_TRUE(loopback.ready());
    testpeer::OrderServerSimulator& server = *loopback.server;

    open();
    showPage(7);
    ASSERT_FALSE(view->cbOptOutOfTradeNotification->isHidden());
    {
        kx2test::DialogAnswerer dialogs({rt::mrCancel});
        click(view->cbOptOutOfTradeNotification);
        EXPECT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.requests().first().type, rt::mtConfirmation);
        EXPECT_FALSE(view->cbOptOutOfTradeNotification->isChecked());
    }
    {
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        click(view->cbOptOutOfTradeNotification);
        EXPECT_TRUE(
            dialogs.lastText().startsWith("If you choose to opt out of trade notification"));
    }
    confirm();
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.attributeLines().size() == 1; }));
    const QList<QByteArray> fields = server.attributeLines().first().split('|');
    EXPECT_EQ(
        fields.mid(0, 16),
        (QList<QByteArray>{"ITS", "attribute", "10", "C100", "0", "AccountAttribute", "1", "NT",
                           "11", "ACCT", "200", "OptOutTradeNotify", "5", "1", "25", ""}));
    EXPECT_EQ(fields.value(16), "33");
    EXPECT_EQ(fields.value(17).size(), 8);
    EXPECT_EQ(server.attributeEntitlements("C100"), QStringList{"OptOutTradeNotify"});

    open();
    EXPECT_TRUE(view->cbOptOutOfTradeNotification->isChecked());
    confirm();
    {
        kx2test::DialogAnswerer dialogs;
        open();
        click(view->cbOptOutOfTradeNotification);
        EXPECT_EQ(dialogs.count(), 0);
        confirm();
    }
    ASSERT_TRUE(kx2test::waitUntil([&] { return server.attributeLines().size() == 2; }));
    EXPECT_EQ(server.attributeLines().last().split('|').value(13), "0");
    EXPECT_TRUE(server.attributeEntitlements("C100").isEmpty());
    view.reset();
}

// Without an order server the choice stays as it was and the user is told; outside i-Mode the
// box is hidden, asks nothing and sends nothing.
TEST_F(UserPreferencePages, OptOutThatCannotLeaveIsNotTakenAndOthersHaveNone) {
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    configure({});
    env.session->grant({"OptOutTradeNotify"});
    orderITS::SetInstance(nullptr);
    open();
    EXPECT_TRUE(view->cbOptOutOfTradeNotification->isChecked());
    click(view->cbOptOutOfTradeNotification);
    {
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        confirm();
        EXPECT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.requests().first().type, rt::mtWarning);
    }
    EXPECT_TRUE(TKx2UserPreferenceFrm::OptOutState());
    EXPECT_TRUE(view->cbOptOutOfTradeNotification->isChecked());

    for (int mode : {0, 2}) {
        TKx2UserPreferenceFrm::ResetRunValues();
        TKx2ApplicationProfile::GetInstance().Mode = mode;
        open();
        EXPECT_TRUE(view->cbOptOutOfTradeNotification->isHidden()) << mode;
        kx2test::DialogAnswerer dialogs;
        view->cbOptOutOfTradeNotification->setChecked(false);
        view->cbOptOutOfTradeNotificationClick();
        view->cbOptOutOfTradeNotification->setChecked(true);
        view->cbOptOutOfTradeNotificationClick();
        confirm();
        EXPECT_EQ(dialogs.count(), 0) << mode;
    }
}

}  // namespace userpreftest
