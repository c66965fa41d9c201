// The order-entry fields: entry error texts, the bond price texts, the price and quantity
// edits, the symbol field with its shared history, the selectors and the button group, and
// the layout and margin-method helpers, all offscreen with real key and mouse events.
#include "BtnGroupBox.h"
#include "ErrorStr.h"
#include "GlobeProfile.h"
#include "DataProcessor.h"
#include "Kx2EventMgr.h"
#include "Kx2MainControl.h"
#include "MarketTestSupport.h"
#include "OpenCloseSelect.h"
#include "PosMarginMethodMaster.h"
#include "PriceEntryEdit.h"
#include "PriceEntryEditM.h"
#include "PrincipalSelect.h"
#include "QuantityEdit.h"
#include "SpreadTable.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "FennickSet.h"
#include "colList.h"
#include "eButton.h"
#include "zubFormat.h"
#include "zubIni.h"

#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "rtClock.h"
#include "rtStringGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace entrytest {

// A user's configuration on a temporary folder: the CLIENT APP lines of zub.ini and the
// Preference keys a test sets.
class EntryFieldFixture : public ::testing::Test {
protected:
    // Each test begins with an empty CLIENT APP section. A test that needs settings calls
    // configure() again, which writes a new zub.ini and puts a new configuration manager in place
    // of this one.
    void SetUp() override { configure({}); }
    // Undoes the process-wide state that the tests change: the configuration manager, the current
    // folder, the cached zub.ini and the bond style. It runs before the members are destroyed, so
    // the process has left the temporary folder by the time dir goes, while host and its fields
    // still exist here and go later.
    void TearDown() override {
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
        BondPriceStyle = m_oldStyle;
    }
    // May run several times in one test. The file is written before zubIniReset() and before the
    // new manager is made, so whatever reads the settings next finds the new lines. Fields that
    // exist already are not told; a test does that itself, as the mouse wheel test does through
    // the event hub.
    void configure(const QByteArray& clientApp) {
        // Only the first call notes the folder to return to. A later call would note the temporary
        // folder itself, and TearDown() would then stay in it.
        if (m_oldCurrent.isEmpty())
            m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        dir.write("zub.ini", "[CLIENT APP]\n" + clientApp);
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
    }
    // Writes into the manager that is in place at the time of the call, so it belongs after
    // configure(), which installs another one.
    void pref(const QString& key, const QString& value) {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, value);
    }
    // The host window gives the fields a focus to lose.
    template <class T>
    T* field() {
        // The host owns the field, which therefore lives until the fixture is destroyed, after the
        // locals of the test body. Each field gets the same place, so a test with two of them
        // moves the second. The explicit show() is needed because Qt does not show a child added
        // to a parent that is already visible.
        auto* w = new T(&host);
        w->setGeometry(10, 10, 120, 24);
        w->show();
        return w;
    }
    // Called before a test relies on focus: Qt gives the keyboard focus only to a widget in the
    // active window, so without setActiveWindow() the setFocus() calls and the enter and exit
    // events that follow from them would not happen.
    void show() {
        host.resize(300, 200);
        host.show();
        QApplication::setActiveWindow(&host);
    }

    kx2test::TempDir dir;
    // Empty until the first configure(); that emptiness is what marks the folder as not yet noted.
    QString m_oldCurrent;
    // Read when the fixture is constructed, before a test body can change the global style.
    int m_oldStyle = BondPriceStyle;
    // Declared last and so destroyed first: the fields go before the temporary folder they were
    // configured from.
    QWidget host;
};

// --- entry error texts ---

TEST(EntryErrorTexts, CodeBlankAndText) {
    // The last three rows are codes without a text: they still give the number and the space after
    // it, not an empty string.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {9, "9 Please specify symbol of security"},
        {20, "20 Please specify Open/Close!"},
        {8, "8 Please specify Quantity"},
        {1, "1 Change order failed.  Trying to cancel order.  Please inactivate order if it fails"},
        {16, "16 Lotsize of is zero"},
        {0, "0 "},
        {21, "21 "},
        {-3, "-3 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TErrorStr::getErrorString(c.code), QString::fromUtf8(c.text)) << c.code;
}

// --- bond texts ---

TEST_F(EntryFieldFixture, BondTextsInBothStyles) {
    // Style 0 writes the fraction after a hyphen, in parts of the denominator: with 32, "99-16
    // 1/2" is 99 + 16.5/32 = 99.515625. A leading minus applies to the whole price, so "-99-16" is
    // -(99 + 16/32) = -99.5. Style 1 takes an ordinary fraction after a blank and allows grouping
    // commas, but refuses a zero numerator. A text that is not valid reads as 0.
    const struct {
        int style;
        const char* text;
        bool valid;
        double value;
    } cases[] = {
        {0, "99-16 1/2", true, 99.515625}, {0, "99-16", true, 99.5}, {0, "-99-16", true, -99.5},
        {0, "99.5", true, 99.5},           {0, "99-x", false, 0},    {0, "-", false, 0},
        {1, "99 1/2", true, 99.5},         {1, "99 0/2", false, 0},  {1, "99-16", false, 0},
        {1, "1,099 1/4", true, 1099.25},
    };
    for (const auto& c : cases) {
        // The style is a global, so it is set for each row before either the check or the read;
        // TearDown() puts the old one back.
        BondPriceStyle = c.style;
        EXPECT_EQ(BondPriceText::isBondValueValid(c.text), c.valid) << c.text;
        // A new edit for each row keeps the text and rules of the row before out of the reading.
        TPriceEntryEdit edit;
        edit.Rules().isBondFormatPrice = true;
        edit.Rules().Denominator = 32;
        edit.setText(c.text);
        EXPECT_DOUBLE_EQ(edit.GetValue(), c.value) << c.text;
    }
    // Formatting goes the other way: 0.515625 x 32 = 16.5 gives "16 1/2", and 0.75 x 32 = 24 gives
    // "24 ". The blank before the half stays even when there is no half, so the expected texts end
    // in a space.
    BondPriceStyle = 0;
    EXPECT_EQ(BondPriceText::BondFormatFloat(32, 99.515625), "99-16 1/2");
    EXPECT_EQ(BondPriceText::BondFormatFloat(32, 99.75), "99-24 ");
    EXPECT_EQ(BondPriceText::BondFormatFloat(32, -99.5), "-99-16 ");

    // Writing over an invalid text refuses and keeps it.
    kx2test::DialogAnswerer dialogs{rt::mrOk};
    TPriceEntryEdit edit;
    edit.Rules().isBondFormatPrice = true;
    edit.Rules().Denominator = 32;
    edit.setText("99-x");
    edit.SetValue(99.5);
    EXPECT_EQ(edit.text(), "99-x");
    // Stops the test here if no alert came, since the next line reads the first request.
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.requests()[0].caption, "System Alert");
    EXPECT_EQ(dialogs.lastText(), "Input price value invalid!");
    // The refusal depends on the text present, not on the edit: once a valid text is there, the
    // same call writes.
    edit.setText("99-16");
    edit.SetValue(99.75);
    EXPECT_EQ(edit.text(), "99-24 ");
}

// --- price edit ---

TEST_F(EntryFieldFixture, PriceTextsAndClamping) {
    TPriceEntryEdit edit;
    // Thousands are grouped, and a very small price is written out in full instead of with an
    // exponent.
    const struct {
        double value;
        const char* text;
    } shown[] = {{1234567, "1,234,567"}, {0.000001234, "0.000001234"}, {12.5, "12.5"}};
    for (const auto& s : shown) {
        edit.SetValue(s.value);
        EXPECT_EQ(edit.text(), s.text);
    }
    edit.Rules().MinValue = edit.Rules().MaxValue = 0;
    // The value lies beyond the 32-bit integer range, so it also shows that the grouping works on
    // the floating-point value.
    edit.SetValue(-3e9);
    EXPECT_EQ(edit.text(), "-3,000,000,000");  // equal bounds: no clamping
    edit.Rules().MinValue = 1;
    edit.Rules().MaxValue = 10;
    edit.SetValue(20);
    EXPECT_EQ(edit.text(), "10");
    // The bounds 1 to 10 are still set, yet the unreadable text gives 0: the lower bound is not
    // applied to this read.
    edit.setText("abc");
    EXPECT_EQ(edit.GetValue(), 0);
}

// Covers the three ways a key can step: by the tick of a table, by the tick on an offset from a
// base price, and by the fixed increment when the buttons are free of the table. The parts share
// one edit, so each resets what the part before it left.
TEST_F(EntryFieldFixture, PriceKeysStepByTickOrIncrement) {
    show();
    auto* edit = field<TPriceEntryEdit>();
    edit->setFocus();
    EXPECT_FALSE(edit->UpButton()->isVisibleTo(&host));  // no table yet
    // The text lists pairs of an upper limit and a tick: 0.01 up to 10, then 0.05 up to 9995. At
    // the limit itself the direction decides: up from 10 uses 0.05 and gives 10.05, down from 10
    // uses 0.01 and gives 9.99.
    TSpreadTable table = TSpreadTable::CreateWithTable("T", "10,0.01,9995,0.05");
    edit->SetSpread(&table);
    EXPECT_TRUE(edit->UpButton()->isVisibleTo(&host));
    edit->setText("9.99");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "10");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "10.05");
    // The first press goes from 10.05 to 10 in the upper band, the second from 10 to 9.99 in the
    // lower one.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "9.99");

    // Offset from a base price, subtracted: up makes the offset larger.
    TSpreadTable tenth = TSpreadTable::CreateWithTable("T1", "9995,0.1");
    edit->SetSpread(&tenth);
    // With the offset subtracted, a text of 2 stands for 100 - 2 = 98, and 2.1 for 97.9. Once
    // DirectAdd is true, 2.1 stands for 102.1 and a tick down leaves 102, which is the offset 2
    // again.
    edit->Rules().BaseValue = 100;
    edit->Rules().DirectAdd = false;
    edit->setText("2");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "2.1");
    edit->Rules().DirectAdd = true;
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "2");
    // Back to plain prices, so that the steps below work on the text itself.
    edit->Rules().BaseValue = 0;

    // No table: the buttons hide and the keys do nothing, unless the buttons are free of the
    // table; then the increment steps.
    edit->SetSpread(nullptr);
    EXPECT_FALSE(edit->UpButton()->isVisibleTo(&host));
    edit->setText("5");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "5");
    edit->SpreadButtonVisible = false;
    edit->Rules().Increment = 0.5;
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "5.5");
    // A step of 0.5 down from 0 would give -0.5; the text stays as it was.
    edit->setText("0");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "0");  // no negatives
    // The tables are locals and end before the field, which the host keeps alive; the field must
    // not go on pointing at one of them.
    edit->SetSpread(nullptr);
}

// Typing is filtered key by key, while a paste and the act of leaving the field follow rules of
// their own. The second box exists only to take the focus away, since the fill with 0 happens on
// leaving.
TEST_F(EntryFieldFixture, PriceTypingPasteAndLeaving) {
    show();
    auto* edit = field<TPriceEntryEdit>();
    auto* other = field<QLineEdit>();
    other->move(10, 60);
    edit->setFocus();
    edit->clear();
    // Letters and commas are refused where typed, and so is a key that would leave no
    // price ("-" inside a number, a second point); a bond's "99 1/2" stays as typed.
    QTest::keyClicks(edit, "1a,2.5-.");
    EXPECT_EQ(edit->text(), "12.5");
    edit->clear();
    QTest::keyClicks(edit, "99 1/2");
    EXPECT_EQ(edit->text(), "99 1/2");
    edit->clear();
    // A paste may bring the commas that typing refuses: the text keeps them after the field is
    // left, and the read skips them.
    QApplication::clipboard()->setText("1,234.5");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    other->setFocus();
    EXPECT_DOUBLE_EQ(edit->GetValue(), 1234.5);
    EXPECT_EQ(edit->text(), "1,234.5");
    // An emptied field fills with 0 on leaving unless told not to.
    edit->setFocus();
    edit->clear();
    other->setFocus();
    EXPECT_EQ(edit->text(), "0");
    edit->AutoFillNullToZero = false;
    edit->setFocus();
    edit->clear();
    other->setFocus();
    EXPECT_EQ(edit->text(), "");
}

// GetValue() can open a question, so a plain read may have a side effect. The answer belongs to
// the text: a second read of "-5" does not ask, but the new text "-7" does. Each answerer lives in
// its own block, so its count covers only that part.
TEST_F(EntryFieldFixture, NegativeQuestionOncePerTextAndProductTypeRule) {
    OfflineMarketFeed feed;
    TPriceEntryEdit edit;
    edit.Rules().Negative = true;
    edit.setText("-5");
    {
        // No keeps the negative value; Yes, in the block below, turns it into 0.
        kx2test::DialogAnswerer dialogs{rt::mrNo};
        EXPECT_DOUBLE_EQ(edit.GetValue(), -5);
        EXPECT_DOUBLE_EQ(edit.GetValue(), -5);  // answered for this text already
        EXPECT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.lastText(), "Negative value found, reset to ZERO?");
        EXPECT_EQ(dialogs.requests()[0].buttons, rt::mbYesNo);
    }
    {
        // While the question is open, reads from inside it do not ask again.
        int nested = -1;
        kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest&) {
            // Runs while the outer GetValue() still waits for its answer. The inner read gets the
            // raw -7, and without the guard against asking again it would open question after
            // question.
            nested = int(edit.GetValue());
            return int(rt::mrYes);
        });
        edit.setText("-7");
        EXPECT_DOUBLE_EQ(edit.GetValue(), 0);
        EXPECT_EQ(dialogs.count(), 1);
        EXPECT_EQ(nested, -7);
    }
    // A stock (product type 1) turns a negative into 0 without asking.
    feed.staticImage("00005", "22|1|");
    edit.Rules().Symbol = "00005";
    // Takes the place of the real dialogs, so that its count of 0 proves the product type decided
    // without a question.
    kx2test::DialogAnswerer none;
    edit.setText("-5");
    EXPECT_DOUBLE_EQ(edit.GetValue(), 0);
    EXPECT_EQ(none.count(), 0);
    // With this rule off the symbol's product type no longer counts, and the same text reads as
    // -5.
    edit.Rules().NeedToCheckProdType = false;
    EXPECT_DOUBLE_EQ(edit.GetValue(), -5);
}

// The settings are in place before the fields are made. Time comes from the frozen clock and moves
// only by advance(), so the number of repeats follows from the interval and not from how fast the
// test runs.
TEST_F(EntryFieldFixture, PressAndHoldStepsOnTheClock) {
    configure("PrcEdtAutoInc=Y\nPrcEdtAutoIncInterval=400\nQtyEdtAutoInc=Y\n");
    kx2test::FrozenClock clock;
    show();
    auto* price = field<TPriceEntryEdit>();
    TSpreadTable table = TSpreadTable::CreateWithTable("T", "9995,0.1");
    price->SetSpread(&table);
    price->setText("1");
    // Checked with ASSERT because the next line goes through the pointer.
    ASSERT_TRUE(price->RepeatTimer());
    EXPECT_EQ(price->RepeatTimer()->interval(), 400);
    QTest::mousePress(price->UpButton(), Qt::LeftButton);
    // At an interval of 400 ms, 1000 ms hold the repeats at 400 and 800: 1 becomes 1.2. The click
    // that comes with the release adds the last tick, giving 1.3.
    clock.advance(1000);  // two repeats
    QTest::mouseRelease(price->UpButton(), Qt::LeftButton);
    EXPECT_EQ(price->text(), "1.3");  // and the release's own click

    auto* qty = field<TQuantityEdit>();
    qty->move(10, 60);
    qty->SetLotSize(100);
    ASSERT_TRUE(qty->RepeatTimer());
    QTest::mousePress(qty->UpButton(), Qt::LeftButton);
    // No interval is configured for the quantity, so the repeats fall at 500 and 1000 ms: two lots
    // of 100, and the release's click makes it 300.
    clock.advance(1200);  // 500 ms by default: two repeats
    QTest::mouseRelease(qty->UpButton(), Qt::LeftButton);
    EXPECT_EQ(qty->Value(), 300);
    price->SetSpread(nullptr);

    // The composite steps while held without the click event; without a table only the
    // release's own click steps, by the increment.
    auto* composite = field<TPriceEntryEditM>();
    composite->setGeometry(10, 100, 100, 45);
    int clicks = 0;
    composite->OnButtonClick = [&](QObject*) { ++clicks; };
    // With the table, two repeats and the release step by 0.1 each, from 1 to 1.3. Without it the
    // one step goes from 1 to 2, which is the increment of 1 the field starts with, as the test
    // sets none. In both cases the event comes once.
    const struct {
        bool table;
        const char* text;
    } holds[] = {{true, "1.3"}, {false, "2"}};
    for (const auto& h : holds) {
        // False frees the buttons from the table; with no table and true they would hide and there
        // would be nothing to press.
        composite->SpreadButtonVisible = h.table;
        composite->SetSpread(h.table ? &table : nullptr);
        composite->SetText("1");
        // Reset after the setup, so that the count covers only the press, the hold and the
        // release.
        clicks = 0;
        QTest::mousePress(composite->UpButton(), Qt::LeftButton);
        clock.advance(1000);
        QTest::mouseRelease(composite->UpButton(), Qt::LeftButton);
        EXPECT_EQ(composite->Text(), h.text) << h.table;
        EXPECT_EQ(clicks, 1) << h.table;
    }
    // The field outlives the local table and must let go of it; the price field above has already
    // done so.
    composite->SetSpread(nullptr);
}

// --- composite price edit ---

TEST_F(EntryFieldFixture, CompositePriceStepsByKeysWheelAndButtons) {
    configure("EnableMouseWheel=Y\n");
    show();
    auto* edit = field<TPriceEntryEditM>();
    edit->resize(100, 45);
    TSpreadTable table = TSpreadTable::CreateWithTable("T", "10,0.01,9995,0.05");
    edit->Rules().Increment = 0.5;
    QObject* sender = nullptr;
    int clicks = 0;
    edit->OnButtonClick = [&](QObject* s) {
        sender = s;
        ++clicks;
    };
    // This helper and the two below return the action instead of doing it, so a row can hold it
    // and run it after its own setup. The inner closures copy what they need, because the helper's
    // parameters are gone by then.
    auto key = [edit](Qt::Key k) { return [edit, k] { QTest::keyClick(edit->Edit(), k); }; };
    // Turned over the inner edit.
    auto wheel = [edit](int delta) {
        return [edit, delta] {
            // 120 is one notch of an ordinary wheel in Qt's units. The event goes to the inner
            // edit, where the pointer would be, and still has to step the composite.
            QWheelEvent event(QPointF(5, 5), QPointF(15, 15), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(edit->Edit(), &event);
        };
    };
    auto click = [](Fennick::TeButton* button) {
        return [button] { QTest::mouseClick(button, Qt::LeftButton); };
    };
    // The text and the click count are separate results. A step that is refused because the field
    // is read-only, or because the price would fall below 0, leaves the text but still raises the
    // event; a key without a table does neither.
    const struct {
        const char* what;
        bool table, buttonsFree, readOnly;
        const char* start;
        std::function<void()> act;
        const char* text;
        int clicks;
    } cases[] = {
        {"up key by tick", true, false, false, "9.99", key(Qt::Key_Up), "10", 1},
        {"down key by tick", true, false, false, "10", key(Qt::Key_Down), "9.99", 1},
        {"wheel up", true, false, false, "10", wheel(120), "10.05", 1},
        {"wheel down", true, false, false, "10.05", wheel(-120), "10", 1},
        {"up button", true, false, false, "10", click(edit->UpButton()), "10.05", 1},
        {"down button", true, false, false, "10", click(edit->DownButton()), "9.99", 1},
        {"read-only beeps", true, false, true, "10", click(edit->UpButton()), "10", 1},
        {"no table: keys wait for one", false, false, false, "5", key(Qt::Key_Up), "5", 0},
        {"buttons free of the table", false, true, false, "5", key(Qt::Key_Up), "5.5", 1},
        {"no negatives", false, true, false, "0", key(Qt::Key_Down), "0", 1},
    };
    for (const auto& c : cases) {
        edit->SpreadButtonVisible = !c.buttonsFree;
        edit->SetSpread(c.table ? &table : nullptr);
        // Only buttons that follow the table show and hide with it, so the rows with free buttons
        // leave the visibility unchecked.
        if (!c.buttonsFree) {
            EXPECT_EQ(edit->UpButton()->isVisibleTo(&host), c.table) << c.what;
        }
        edit->SetReadOnly(c.readOnly);
        edit->SetText(c.start);
        clicks = 0;
        sender = nullptr;
        c.act();
        EXPECT_EQ(edit->Text(), c.text) << c.what;
        EXPECT_EQ(clicks, c.clicks) << c.what;
        // Without an event there was no step, so there is no sender to compare and no promise
        // about focus or selection. After a step, even a refused one, the inner edit has the focus
        // and its whole text is selected, ready to be typed over.
        if (c.clicks == 0)
            continue;
        EXPECT_EQ(sender, edit) << c.what;
        EXPECT_TRUE(edit->Edit()->hasFocus()) << c.what;
        EXPECT_EQ(edit->Edit()->selectedText(), c.text) << c.what;
    }
    // The wheel steps only while the user's settings allow it.
    configure("EnableMouseWheel=N\n");
    TKx2EventMgr::GetInstance()->DispatchOrderEntryPrefUpdate();
    // The state is set so that a step would be possible: the same notch took 10 to 10.05 in the
    // table of cases, so only the setting can hold the text at 10.
    edit->SetReadOnly(false);
    edit->SetSpread(&table);
    edit->SetText("10");
    wheel(120)();
    EXPECT_EQ(edit->Text(), "10");
    edit->SetSpread(nullptr);
}

// The composite has to report the events of its inner edit as its own. The shared log keeps their
// order, and an event that carries the inner edit as sender shows up in it as "wrong sender".
TEST_F(EntryFieldFixture, CompositePriceTypingLeavingAndItsEvents) {
    // The color line names the section the colours are read from, so both values are stored under
    // that name, and before the field is made.
    configure("color=TestScheme\n");
    TUserConfigMgr::GetInstance().StoreIniValue("TestScheme", "coEntryActiveBground",
                                                QString("clYellow"));
    TUserConfigMgr::GetInstance().StoreIniValue("TestScheme", "coEntryInactiveBground",
                                                QString("clAqua"));
    show();
    auto* edit = field<TPriceEntryEditM>();
    edit->resize(100, 45);
    auto* other = field<QLineEdit>();
    other->move(10, 100);
    QStringList seen;
    auto from = [&](QObject* s, const QString& what) {
        seen << (s == edit ? what : QStringLiteral("wrong sender"));
    };
    edit->OnEnter = [&](QObject* s) { from(s, "enter"); };
    edit->OnExit = [&](QObject* s) { from(s, "exit"); };
    edit->OnKeyDown = [&](QObject* s, int key, Qt::KeyboardModifiers) {
        from(s, "down " + QKeySequence(key).toString());
    };
    edit->OnKeyPress = [&](QObject* s, QChar ch) { from(s, QStringLiteral("press ") + ch); };
    edit->OnKeyUp = [&](QObject* s, int, Qt::KeyboardModifiers) { from(s, "up"); };

    edit->SetFocus();
    EXPECT_EQ(edit->Color(), rt::clYellow);
    edit->Edit()->clear();
    QTest::keyClicks(edit->Edit(), "1a,");
    EXPECT_EQ(edit->Text(), "1");  // neither letters nor the comma can be typed
    // A refused character raises key down and key up but no key press in between, so a handler of
    // OnKeyPress sees only what reaches the text.
    EXPECT_EQ(seen,
              (QStringList{"enter", "down 1", "press 1", "up", "down A", "up", "down ,", "up"}));
    seen.clear();
    edit->Edit()->clear();
    QApplication::clipboard()->setText("1,234.5");
    QTest::keyClick(edit->Edit(), Qt::Key_V, Qt::ControlModifier);
    other->setFocus();
    EXPECT_EQ(seen.last(), "exit");
    EXPECT_EQ(edit->Color(), rt::clAqua);
    EXPECT_DOUBLE_EQ(edit->GetValue(), 1234.5);
    EXPECT_EQ(edit->Text(), "1,234.5");

    // An emptied field fills with 0 on leaving unless told not to; a locked editor takes
    // neither typing nor paste.
    const struct {
        bool autoFill, editorEnabled;
        const char* typed;
        const char* left;
    } leaving[] = {{true, true, "", "0"},
                   {false, true, "", ""},
                   {true, true, "7", "7"},
                   {true, false, "7", "7"}};
    for (const auto& c : leaving) {
        edit->IsAutoFillZero = c.autoFill;
        edit->EditorEnabled = c.editorEnabled;
        edit->SetFocus();
        edit->Edit()->clear();
        QTest::keyClicks(edit->Edit(), c.typed);
        QTest::keyClick(edit->Edit(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->Text(), c.editorEnabled ? QString(c.typed) + "1,234.5" : "") << c.typed;
        // Replaces the typed and pasted text with the row's own before the field is left. The
        // program may set a text even when the editor is locked, which is how the last row comes
        // to hold "7".
        edit->Edit()->setText(c.typed);
        other->setFocus();
        EXPECT_EQ(edit->Text(), c.left) << c.autoFill << c.editorEnabled << c.typed;
    }
}

// A price field made lower than its font needs is raised: four borders, a quarter of the
// smaller font height, the font height and two pixels.
TEST_F(EntryFieldFixture, PriceFieldsKeepTheirLeastHeight) {
    show();
    auto* single = field<TPriceEntryEdit>();
    auto* composite = field<TPriceEntryEditM>();
    for (QWidget* w : {static_cast<QWidget*>(single), static_cast<QWidget*>(composite)}) {
        // 40 pixels is far more than the height of 10 asked for below, so the field has to raise
        // itself.
        QFont big = w->font();
        big.setPixelSize(40);
        w->setFont(big);
        const int fontHeight = QFontMetrics(big).height();
        const int systemHeight = QFontMetrics(QApplication::font()).height();
        // The quarter is a whole-number division of the smaller height. If the system font were 16
        // high and this one 48, the least height would be 4 + 4 + 48 + 2 = 58.
        const int least = 4 + qMin(systemHeight, fontHeight) / 4 + fontHeight + 2;
        w->resize(100, 10);
        // Lets events that the font change and the resize have queued run before the height is
        // read.
        QApplication::processEvents();
        EXPECT_EQ(w->height(), least) << w->metaObject()->className();
    }
    // The composite's inner edit keeps its place within the first 40 pixels.
    EXPECT_EQ(composite->Edit()->geometry(), QRect(1, 7, 80, 22));
}

// --- quantity edits ---

TEST_F(EntryFieldFixture, CompositeQuantityRaisesItsEditsEventsAndForwards) {
    show();
    auto* edit = field<TQuantityEditM>();
    edit->resize(100, 45);
    auto* other = field<QLineEdit>();
    other->move(10, 100);
    // As in the composite price test, the log keeps the order of the events and shows a wrong
    // sender by name.
    QStringList seen;
    auto from = [&](QObject* s, const QString& what) {
        seen << (s == edit ? what : QStringLiteral("wrong sender"));
    };
    edit->OnEnter = [&](QObject* s) { from(s, "enter"); };
    edit->OnExit = [&](QObject* s) { from(s, "exit"); };
    edit->OnKeyDown = [&](QObject* s, int key, Qt::KeyboardModifiers) {
        from(s, "down " + QKeySequence(key).toString());
    };
    edit->OnKeyPress = [&](QObject* s, QChar ch) { from(s, QStringLiteral("press ") + ch); };
    edit->OnKeyUp = [&](QObject* s, int, Qt::KeyboardModifiers) { from(s, "up"); };

    edit->SetText("1,000");
    edit->EditSetFocus();
    // The focus may arrive only after the call has returned, so the test waits for it, for at most
    // two seconds, instead of checking at once.
    ASSERT_TRUE(kx2test::waitUntil([&] { return edit->Edit()->hasFocus(); }, 2000));
    // Taking the focus selects the whole text, so typing replaces it.
    EXPECT_EQ(edit->Edit()->selectedText(), "1,000");
    QTest::keyClicks(edit->Edit(), "2x");
    EXPECT_EQ(edit->Value(), 2);  // the letter cannot be typed
    other->setFocus();
    EXPECT_EQ(seen, (QStringList{"enter", "down 2", "press 2", "up", "down X", "up", "exit"}));

    // The font, the selection start and the caption font are set on the composite and have to
    // arrive at the widgets inside it, so the checks read those widgets.
    QFont font = edit->EditFont();
    font.setPointSize(17);
    edit->SetEditFont(font);
    EXPECT_EQ(edit->Edit()->font().pointSize(), 17);
    edit->SetText("12345");
    edit->SetSelStart(2);
    EXPECT_EQ(edit->Edit()->cursorPosition(), 2);
    EXPECT_EQ(edit->SelStart(), 2);
    edit->UpdateCustomLabelFont(font);
    EXPECT_EQ(edit->CaptionLabel()->font().pointSize(), 17);
}

TEST_F(EntryFieldFixture, QuantityReadingStepsAndBounds) {
    TQuantityEdit edit;
    TQuantityEditM composite;
    // The columns are the whole quantity and the fractional reading of the single edit, then the
    // whole quantity of the composite. For "12.7" the single edit cuts to 12, while the composite
    // drops the point and reads 127. For "12abc" both give -1, though the fractional reading still
    // takes the leading 12.
    const struct {
        const char* text;
        int value;
        double doubleValue;
        int compositeValue;
    } reads[] = {
        {"12.7", 12, 12.7, 127},
        {"1,500", 1500, 1500, 1500},
        {"", 0, 0, 0},
        // More digits than a quantity holds, or two points: no quantity (-1), which every
        // ticket refuses; never 0 or the digits alone.
        {"99999999999", -1, 99999999999.0, -1},
        {"1.2.3", -1, 0, 123},
        {"12abc", -1, 12, -1},
    };
    for (const auto& r : reads) {
        edit.setText(r.text);
        composite.SetText(r.text);
        EXPECT_EQ(edit.Value(), r.value) << r.text;
        EXPECT_DOUBLE_EQ(edit.doubleValue(), r.doubleValue) << r.text;
        EXPECT_EQ(composite.Value(), r.compositeValue) << r.text;
    }
    // Written before bounds are set, so it passes as it is; with the bounds 100 to 1000 the same
    // value becomes 1,000.
    edit.SetValue(5000000);
    EXPECT_EQ(edit.text(), "5,000,000");
    edit.SetMinValue(100);
    edit.SetMaxValue(1000);
    edit.SetValue(5000000);
    EXPECT_EQ(edit.text(), "1,000");
    // Equal bounds switch the clamping off again, which the steps below need: they go up to 3000.
    edit.SetMinValue(0);
    edit.SetMaxValue(0);

    // A step goes to the next multiple of the lot size and does not simply add a lot: with 1000,
    // 1500 goes up to 2000 or down to 1000, not to 2500 or 500. From a multiple it moves a full
    // lot, and 0 does not go below 0.
    const struct {
        int from;
        bool up;
        int to;
    } steps[] = {{1500, true, 2000}, {1500, false, 1000}, {500, false, 0},
                 {2000, true, 3000}, {0, false, 0},       {2000, false, 1000}};
    edit.SetLotSize(1000);
    for (const auto& s : steps) {
        edit.SetValue(s.from);
        s.up ? edit.UpClick() : edit.DownClick();
        EXPECT_EQ(edit.Value(), s.to) << s.from << (s.up ? " up" : " down");
    }
    edit.SetSupportFraction(true);
    edit.SetFractionDecimal(2);
    // The decimals beyond the second are cut, not rounded: rounding would give 1,234.57.
    edit.SetValue(1234.5678);
    EXPECT_EQ(edit.text(), "1,234.56");
    // With equal bounds a fractional step may pass below 0: 0.05 - 0.1 = -0.05. With the bounds 0
    // to 10 set below, the same step stops at 0.
    edit.SetFractionIncrement(0.1);
    edit.SetValue(0.05);
    edit.DownClick();
    EXPECT_EQ(edit.text(), "-0.05");
    edit.SetMinValue(0);
    edit.SetMaxValue(10);
    edit.SetValue(0.05);
    edit.DownClick();
    EXPECT_DOUBLE_EQ(edit.doubleValue(), 0);
}

TEST_F(EntryFieldFixture, QuantityMultipliersPresetsAndFilter) {
    configure("EnableQtyShortCut=Y\n");
    // The captions are the presets behind the tags: Btn1 answers to 1501, Btn2 to 1502 and so on.
    // Blanks around the text, a small k and a grouping comma are all accepted.
    TUserConfigMgr::GetInstance().StoreIniValue("OEBtnCaption", "Btn1", QString(" 5k "));
    TUserConfigMgr::GetInstance().StoreIniValue("OEBtnCaption", "Btn2", QString("1,500"));
    TUserConfigMgr::GetInstance().StoreIniValue("OEBtnCaption", "Btn3", QString("1.5K"));
    TUserConfigMgr::GetInstance().StoreIniValue("OEBtnCaption", "Btn4", QString(""));
    pref("PerSizeChecked", "N");
    show();
    auto* edit = field<TQuantityEdit>();
    edit->setFocus();
    // K and the space bar multiply by a thousand. 2147483 becomes 2147483000, which still fits a
    // 32-bit integer; 2147484000 would not, so that text keeps its value. M makes 5 into
    // 5,000,000, but 5000 gains only one factor of a thousand, since 5,000,000,000 would not fit.
    const struct {
        const char* start;
        Qt::Key key;
        int value;
    } keys[] = {{"2147483", Qt::Key_K, 2147483000},
                {"2147484", Qt::Key_K, 2147484},
                {"5", Qt::Key_M, 5000000},
                {"5000", Qt::Key_M, 5000000},
                {"7", Qt::Key_Space, 7000}};
    for (const auto& k : keys) {
        edit->setText(k.start);
        QTest::keyClick(edit, k.key);
        EXPECT_EQ(edit->Value(), k.value) << k.start;
    }
    edit->clear();
    // Without fraction support the point is refused like a letter, so the digits on both sides of
    // it run together.
    QTest::keyClicks(edit, "1a2.3");
    EXPECT_EQ(edit->text(), "123");

    // A value that no preset has, so that the two lookups which fall back to the current quantity
    // can be recognised.
    edit->SetValue(42);
    EXPECT_EQ(edit->GetQtyMapValue("1501"), 5000);
    EXPECT_EQ(edit->GetQtyMapValue("1502"), 1500);
    EXPECT_EQ(edit->GetQtyMapValue("1503"), 42);  // 1.5K is no quantity
    EXPECT_EQ(edit->GetQtyMapValue("1504"), 42);  // empty preset
    // With this preference on, the preset of 5000 counts a thousand times as much.
    // UpdateQtyEditor() makes the existing field take up the change.
    pref("PerSizeChecked", "Y");
    edit->UpdateQtyEditor();
    EXPECT_EQ(edit->GetQtyMapValue("1501"), 5000000);

    // A preset key: F5 bound to 1502 sets its quantity.
    const rt::TShortCut f5 = rt::TextToShortCut("F5"), f6 = rt::TextToShortCut("F6");
    pref("PerSizeChecked", "N");
    edit->UpdateQtyEditor();
    edit->SetShortcutMap("1502", f5, true);
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(edit->Value(), 1500);
    // A second shortcut for a tag moves it; binding a used shortcut moves it to the new tag.
    edit->SetShortcutMap("1502", f6, true);
    // A marker that no preset gives: if F5 still worked, the value would become 1500.
    edit->SetValue(1);
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(edit->Value(), 1);
    // F6 belonged to 1502 until here. Afterwards the map holds the one entry F6=1501, and 1502 has
    // no key left.
    edit->SetShortcutMap("1501", f6, true);
    QTest::keyClick(edit, Qt::Key_F6);
    EXPECT_EQ(edit->Value(), 5000);
    EXPECT_EQ(*edit->Rules().ShortcutMap, QStringList{"F6=1501"});
    edit->SetShortcutMap("1511", f5, true);  // not a preset tag
    EXPECT_EQ(edit->Rules().ShortcutMap->size(), 1);

    // The shortcut tables of the program bind them: a changed key arrives on the hub.
    TDispatchItem item;
    item.text = "1503";
    item.value = f5;
    item.shortValue = 1;
    TKx2EventMgr::GetInstance()->DispatchUpdateShortCutKey(&item);
    EXPECT_TRUE(edit->Rules().ShortcutMap->contains("F5=1503"));
}

// With the lock on, a bound key does nothing until the program has once handed the shortcut to
// SetQtyByShortcut(). From then on the key itself works too.
TEST_F(EntryFieldFixture, PresetKeysLockedUntilPlayedIn) {
    configure("GlobalEntryLockShortCut=Y\n");
    TUserConfigMgr::GetInstance().StoreIniValue("OEBtnCaption", "Btn1", QString("300"));
    pref("PerSizeChecked", "N");
    show();
    auto* edit = field<TQuantityEdit>();
    edit->setFocus();
    edit->SetShortcutMap("1501", rt::TextToShortCut("F7"), true);
    QTest::keyClick(edit, Qt::Key_F7);
    EXPECT_EQ(edit->Value(), 0);
    edit->SetQtyByShortcut(rt::TextToShortCut("F7"));
    EXPECT_EQ(edit->Value(), 300);
    // Moves the value away from 300, so that the next check can pass only if the key has set it
    // again.
    edit->SetValue(1);
    QTest::keyClick(edit, Qt::Key_F7);
    EXPECT_EQ(edit->Value(), 300);
}

TEST_F(EntryFieldFixture, QuantityFractionFilterAndLockedEditor) {
    show();
    auto* edit = field<TQuantityEdit>();
    edit->SetSupportFraction(true);
    edit->SetFractionDecimal(2);
    edit->setFocus();
    edit->setText("1.25");
    // The place of the cursor matters to the filter. At the end a 7 would make a third decimal,
    // and the point would be the second one, so both are refused; at the start a 3 only lengthens
    // the whole part and is taken.
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_7);
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(edit->text(), "1.25");
    edit->home(false);
    QTest::keyClick(edit, Qt::Key_3);
    EXPECT_EQ(edit->text(), "31.25");
    edit->EditorEnabled = false;
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_4);
    EXPECT_EQ(edit->text(), "31.25");
    // The lock covers typing and deleting, not the steps: Up still works, and with a lot of 10 the
    // whole part 31 goes to the next multiple, 40.
    edit->SetSupportFraction(false);
    edit->SetLotSize(10);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->Value(), 40);
}

// Enter is not typed into the price and quantity boxes, but goes on to the form around them
// (a change dialog moves from the quantity to its send button on it); neither takes a letter.
TEST_F(EntryFieldFixture, EnterInAnEntryBoxReachesTheFormAroundIt) {
    show();
    // Qt hands a key that the focused widget ignores on to its parent, so a filter on the host
    // sees what the field let through. It returns false and so only watches, without stopping the
    // event.
    struct Keys : QObject {
        QList<int> seen;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress)
                seen << static_cast<QKeyEvent*>(event)->key();
            return false;
        }
    } keys;
    host.installEventFilter(&keys);
    // The list creates both fields before the loop starts. The common base class is enough, as the
    // test uses only the text and the focus.
    for (QLineEdit* edit : std::initializer_list<QLineEdit*>{field<TQuantityEdit>(), field<TPriceEntryEdit>()}) {
        keys.seen.clear();
        edit->setFocus();
        edit->setText("12");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_X})
            QTest::keyClick(edit, key);
        EXPECT_EQ(edit->text(), "12") << edit->metaObject()->className();
        // Only the first two keys are compared: both kinds of Enter must arrive, in that order,
        // while the test leaves open whether the refused X also reaches the host.
        EXPECT_EQ(keys.seen.mid(0, 2), (QList<int>{Qt::Key_Return, Qt::Key_Enter}))
            << edit->metaObject()->className();
    }
}

TEST_F(EntryFieldFixture, CompositeQuantityWheelAndCaption) {
    // Here the wheel is switched on by a user preference instead of a CLIENT APP line.
    pref("EnableMouseWheel", "Y");
    show();
    auto* edit = field<TQuantityEditM>();
    edit->resize(100, 45);
    edit->SetLotSize(10);
    edit->UpdateQtyEditor();
    // Sent to the composite itself and not to its inner edit, unlike in the price test. One notch
    // adds one lot, so the empty field goes to 10.
    QWheelEvent up(QPointF(5, 5), QPointF(15, 15), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit, &up);
    EXPECT_EQ(edit->Value(), 10);
    edit->UpdateCustomLabelValue("Rem 5", true);
    EXPECT_TRUE(edit->CaptionLabel()->isVisibleTo(&host));
    EXPECT_EQ(edit->CaptionLabel()->text(), "Rem 5");
}

// --- the button group ---

TEST_F(EntryFieldFixture, ButtonGroupCaptionsAndQuantities) {
    show();
    auto* group = field<TBtnGroupBox>();
    EXPECT_EQ(group->Buttons().size(), 10);
    // Button 5 is back at the left margin of 8, so a row holds five of the ten. Button 1 stands
    // one width of 65 and one gap of 3 further along, at 76.
    EXPECT_EQ(group->Buttons()[5]->geometry().left(), 8);
    EXPECT_EQ(group->Buttons()[1]->geometry().left(), 8 + 65 + 3);
    group->setBtnCaption("1,2,3,4,5,6,7,8,9");  // nine: ignored
    EXPECT_EQ(group->Buttons()[0]->text(), "");
    // The quotes keep the comma of "1,500" from splitting it, so the list has exactly the ten
    // captions that are required.
    group->setBtnCaption("100,\"1,500\",20K,5M,1.5K,x,7,8,9,10");
    EXPECT_EQ(group->Buttons()[1]->text(), "1,500");
    QList<int> clicked;
    group->OnQuantityClick = [&](QObject*, int q) { clicked << q; };
    // Six clicks give four quantities: "1.5K" and "x" are no quantities and raise no event.
    for (int i : {0, 1, 2, 3, 4, 5})
        QTest::mouseClick(group->Buttons()[i], Qt::LeftButton);
    EXPECT_EQ(clicked, (QList<int>{100, 1500, 20000, 5000000}));
}

// --- symbol field ---

TEST_F(EntryFieldFixture, SymbolPaddingSuffixAndSharedHistory) {
    // The history is shared by the whole process, so entries left by an earlier test would spoil
    // the counts and the order below.
    SymbolHistoryList().clear();
    show();
    auto* first = field<TSymbolHistoryEdit>();
    auto* second = field<TSymbolHistoryEdit>();
    second->move(10, 60);
    QStringList exits;
    first->OnSymbolExit = [&](QObject*, const QString& s) { exits << s; };
    const struct {
        const char* typed;
        const char* shown;
    } pads[] = {{"5", "00005"}, {"700", "00700"}, {"12345", "12345"}, {"abc", "ABC"}};
    // Moving the focus to the second field is what finishes an entry: the text is padded to five
    // digits or put in capitals, goes into the history and is reported to OnSymbolExit.
    for (const auto& p : pads) {
        first->setFocus();
        first->lineEdit()->clear();
        QTest::keyClicks(first->lineEdit(), p.typed);
        second->setFocus();
        EXPECT_EQ(first->currentText(), p.shown) << p.typed;
    }
    EXPECT_EQ(exits.last(), "ABC");
    EXPECT_EQ(SymbolHistoryList(), (QStringList{"ABC", "12345", "00700", "00005"}));
    EXPECT_EQ(second->count(), 4);  // the other field shows the new entries at once
    // DoExit() finishes the entry without a change of focus. A symbol that is already listed moves
    // to the front and is not added twice, so the count stays at 4.
    first->setSymbol("00700");
    first->DoExit();
    EXPECT_EQ(SymbolHistoryList().first(), "00700");
    EXPECT_EQ(SymbolHistoryList().size(), 4);
    // Twelve new symbols go into a list that holds ten: the newest stands first, and the oldest
    // entries drop off the end.
    for (int i = 0; i < 12; ++i) {
        first->setSymbol(QStringLiteral("S%1").arg(i));
        first->DoExit();
    }
    EXPECT_EQ(SymbolHistoryList().size(), 10);
    EXPECT_EQ(SymbolHistoryList().first(), "S11");

    // In this mode the digits are not padded, and the suffix of the exchange follows a point. That
    // holds for SEHK as well, where the result is "5.HK" and not a padded "00005".
    first->GlobalMarketMode = true;
    first->setExchagne("NYSE");
    first->setExchagneSuffix("N");
    first->setSymbol("5");
    first->DoExit();
    EXPECT_EQ(first->currentText(), "5.N");
    EXPECT_EQ(exits.last(), "5.N");
    first->setExchagne("SEHK");
    first->setExchagneSuffix("HK");
    first->setSymbol("5");
    first->DoExit();
    EXPECT_EQ(first->currentText(), "5.HK");
    // The free function pads a text of digits only; the point in "5.5" keeps it as it is.
    EXPECT_EQ(GetValidSymbol("5"), "00005");
    EXPECT_EQ(GetValidSymbol("5.5"), "5.5");
}

// --- selectors ---

TEST_F(EntryFieldFixture, PrincipalAndOpenCloseCodes) {
    show();
    auto* principal = field<TPrincipalSelect>();
    EXPECT_EQ(principal->count(), 4);
    principal->SetValue(13);
    EXPECT_EQ(principal->Value(), 13);
    // This work type leaves three entries, and 13 is no longer one of them, so setting it ends on
    // the first entry.
    principal->SetWorkType(1);
    EXPECT_EQ(principal->count(), 3);
    principal->SetValue(13);
    EXPECT_EQ(principal->currentIndex(), 0);
    principal->SetLabelMode(1);
    EXPECT_EQ(principal->itemText(0), "Select Principal");
    auto* hedge = field<TPrincipalSelectCFFE>();
    EXPECT_EQ(hedge->itemText(3), "Hedge");
    hedge->SetValue(2);
    EXPECT_EQ(hedge->Value(), 2);
    // An unknown code takes the selector from 2 back to 0; the open/close selector below keeps its
    // selection in the same case.
    hedge->SetValue(9);
    EXPECT_EQ(hedge->Value(), 0);

    auto* openClose = field<TOpenCloseSelect>();
    EXPECT_TRUE(openClose->CloseTodayMarkets().contains("SHFE"));
    openClose->SetLabelMode(1);
    // SHFE is one of the markets that list Close Today, with the value 4. A change to HKFE takes
    // that entry away, and the selection returns to the first one.
    openClose->SetExchange("SHFE");
    EXPECT_EQ(openClose->count(), 3);
    openClose->SetValue(4);
    EXPECT_EQ(openClose->currentText(), "Close Today");
    EXPECT_EQ(openClose->Value(), 4);
    openClose->SetExchange("HKFE");
    EXPECT_EQ(openClose->currentIndex(), 0);
    openClose->SetValue(4);  // not listed: unchanged
    EXPECT_EQ(openClose->Value(), 1);
    // "Not Specify" is an order's own choice too: it goes out without a position effect.
    openClose->SetLabelMode(0);
    openClose->SetValue(0);
    EXPECT_TRUE(openClose->IsValidSelection());
}

TEST_F(EntryFieldFixture, FocusColoursTakeSchemeNames) {
    configure("color=TestScheme\n");
    // A colour may be given by name or as a hexadecimal number; the test uses one form for each
    // state.
    TUserConfigMgr::GetInstance().StoreIniValue("TestScheme", "coEntryActiveBground",
                                                QString("clYellow"));
    TUserConfigMgr::GetInstance().StoreIniValue("TestScheme", "coEntryInactiveBground",
                                                QString("$00FFFFFF"));
    show();
    auto* edit = field<TQuantityEdit>();
    auto* other = field<QLineEdit>();
    other->move(10, 60);
    edit->setFocus();
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
    other->setFocus();
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
}

// --- helpers ---

TEST(EntryHelpers, ColumnLayoutTexts) {
    TcolList list;
    list.AddColumn(4, "Qty", 1, 60, 2, csNormal);
    const QString text = colListToStr(list);
    // Character 96 separates the parts and "~e~" closes a column, so two texts can simply be
    // joined, as is done below. The precision of 2 is not written, which is why it reads back as
    // -1.
    EXPECT_EQ(text, QString("Qty") + QChar(96) + "4" + QChar(96) + "1" + QChar(96) + "60~e~");
    std::unique_ptr<TcolList> back =
        colListFromStr(text + "Px" + QChar(96) + "3" + QChar(96) + "7" + QChar(96) + "80~e~");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->getCount(), 2);
    EXPECT_EQ(back->getColInfo(0)->showLabel, "Qty");
    EXPECT_EQ(back->getColInfo(0)->attr, 4);
    EXPECT_EQ(back->getColInfo(0)->alignment, 1);
    EXPECT_EQ(back->getColInfo(0)->width, 60);
    EXPECT_EQ(back->getColInfo(0)->precision, -1);
    EXPECT_EQ(back->getColInfo(1)->alignment, Tcolinfo().alignment);  // 7: the default
    // The second part must be a number. One column that cannot be read makes the whole result null
    // instead of a shorter list.
    EXPECT_FALSE(colListFromStr(QString("Qty") + QChar(96) + "x" + QChar(96) + "1~e~"));

    rt::TStringGrid grid;
    grid.setColCount(3);
    grid.setColWidths(1, 55);
    QString error;
    // A width of 0 means "leave this column alone", so column 1 keeps its 55. When the count of
    // widths differs from the count of columns, the call fails and gives the reason in error.
    EXPECT_TRUE(colWidthFromString(grid, "80,0,120", error));
    EXPECT_EQ(grid.ColWidths(0), 80);
    EXPECT_EQ(grid.ColWidths(1), 55);
    EXPECT_FALSE(colWidthFromString(grid, "1,2", error));
    EXPECT_EQ(error, "The count of columns is not the same.");
    QString widths;
    colWidthToString(grid, widths);
    EXPECT_EQ(widths, "80,55,120");
    EXPECT_EQ(ColToStr(0xFF), "$000000ff");
    EXPECT_TRUE(strToBool("yes"));
    EXPECT_FALSE(strToBool(""));
    EXPECT_EQ(boolToStr(false), "n");

    TFieldStore store;
    // Reading before a head list is set gives an empty text, not a failure. Names match without
    // regard to case, and a name whose value is missing from a shorter value list also reads as
    // empty.
    EXPECT_EQ(store.getFieldValue("A"), "");
    store.iniHeadList("Account,Symbol,Qty");
    store.iniValList("A1,00005");
    EXPECT_EQ(store.getFieldValue("symbol"), "00005");
    EXPECT_EQ(store.getFieldValue("Qty"), "");
}

TEST(EntryHelpers, PositionAndMarginMethodTexts) {
    TPosMarginMethodMaster master;
    // The third argument decides the margin method, 1 for gross and 0 for net, and the fourth does
    // the same for the position. A record under "***" covers the whole account; one under a
    // product makes the account read "By Product".
    EXPECT_TRUE(master.AddPosMarginMtdRcd("A1", "HSI", 0, 1));
    EXPECT_TRUE(master.AddPosMarginMtdRcd("A1", "MHI", 1, 0));
    EXPECT_FALSE(master.AddPosMarginMtdRcd("A1", "HSI", 1, 0));  // the first record stays
    EXPECT_TRUE(master.AddPosMarginMtdRcd("B1", "***", 1, 1));
    // The -1 is neither of the two position methods, so the position text of C1 is "N/A" while its
    // margin text is still "Net".
    EXPECT_TRUE(master.AddPosMarginMtdRcd("C1", "***", 0, -1));
    EXPECT_EQ(master.GetMarginMethoedTypByAcct("A1"), "By Product");
    EXPECT_EQ(master.GetMarginMethoedTypByAcct("B1"), "Gross");
    EXPECT_EQ(master.GetMarginMethoedTypByAcct("C1"), "Net");
    EXPECT_EQ(master.GetPosMethodTypeByAcct("C1"), "N/A");
    EXPECT_EQ(master.GetPosMethodTypeByAcct("B1"), "Yes");
    EXPECT_EQ(master.GetMarginMethoedTypByAcct("Z9"), "N/A");
    // Also proves that the refused duplicate changed nothing: had its 0 replaced the 1 of the
    // first record, this would be false.
    EXPECT_TRUE(master.IsPosGross("A1", "HSI"));
    EXPECT_FALSE(master.IsPosGross("A1", "MHI"));
    EXPECT_TRUE(master.IsPosGross("B1", "HHI"));  // the "***" record decides
    // An empty or unknown account counts as not gross.
    EXPECT_FALSE(master.IsPosGross("", "HSI"));
    EXPECT_FALSE(master.IsPosGross("Z9", "HSI"));
}

}  // namespace entrytest
