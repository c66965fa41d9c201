/*
 * Drives the order dialogs of the TKx2OrderEntryControl singleton with real key and mouse events
 * and checks what comes out of them. A fixture publishes a service, an order list and a user
 * profile. Typed text passes through a dialog, the controller and the service to OnSend, which
 * keeps the written line in `sent`; questions put through OnConfirm are kept in `asked`. RunModal
 * is replaced, so a modal dialog is shown, handed to `drive` and read for its result without an
 * event loop of its own. Much of the state sits in process-wide singletons, so make() has to run
 * before the controller shows a dialog, and TearDown resets the controller for the next test.
 */
#include "AccountTestSupport.h"
#include "ChangeOrderForms.h"
#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "FrozenClock.h"
#include "GlobalSelection.h"
#include "Kx2OrderEntryControl.h"
#include "LogCapture.h"
#include "MultipleApprForm.h"
#include "OrderActionControl.h"
#include "OrderDialogs.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "RejectReason.h"
#include "AcctEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "WorkingForm.h"
#include "rtClock.h"
#include "rtColor.h"
#include "rtStringGrid.h"
#include "rtUrlOpener.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A portfolio list whose loading, filter and refresh calls do nothing, so positions added by a
// test are not fetched or replaced through them. The test owns the object and registers its
// address with SetInstance; TearDown takes the registration back.
class TestPortfolios : public TPortfolioList {
public:
    void LoadUnavailableStock(const QString&) override {}
    void LoadLoanContracts(const QString&) override {}
    void LoadUserBODPositions(const QString&) override {}
    void SetBODFilter(bool) override {}
    void Refresh() override {}
};

// Reads the value after a tag in a written line. A line starts with a verb, as in
// "change|6|O1|3|10.2", so tags do not sit at even offsets and the scan goes piece by piece
// instead of in pairs. There, tag 3 is found at index 3 and "10.2" is returned. The first equal
// piece wins.
QString field(const QString& line, int tag) {
    const QStringList f = line.split('|');
    // Stopping one short of the end keeps at(i + 1) in range: a tag in the last position has no
    // value and counts as absent.
    for (int i = 0; i + 1 < f.size(); ++i)
        if (f.at(i) == QString::number(tag))
            return f.at(i + 1);
    // A missing tag gives a null string, which compares equal to "". A check against "" therefore
    // passes both for an absent tag and for an empty value.
    return QString();
}

// A desk service published for the controller, over an account model that knows A1, B1 and
// D1 of user U1 (U2 a member user), an order list, every question answered Yes and every
// written line kept. Each modal dialog is shown and handed to `drive`.
class OrderDialogControl : public ::testing::Test {
protected:
    // Builds the desk in dependency order: client settings and rights first, then accounts,
    // profile, list and service, and the controller's settings last. A test may call it again to
    // get a new list and service under other settings; orders held by the earlier list go with it.
    void make(const QHash<QString, QString>& clientApp = {}, const QStringList& rights = {}) {
        for (auto it = clientApp.cbegin(); it != clientApp.cend(); ++it)
            accounts.env.services.clientApp.insert(it.key(), it.value());
        accounts.env.services.clientApp.insert("CalcORDQueQtyByUI", "N");
        // The rights shared by all fixture tests. A test names the extra ones it needs, so leaving
        // one out is how a refusal is provoked.
        accounts.env.session->grant(QStringList{"SEHKTrade", "HKFETrade", "ORDClosePosition"} + rights);
        for (const char* id : {"A1", "B1", "C1", "D1"})
            accounts.model->add(id);
        // U1 is also the owner that add() gives each order, and U2 is the colleague the pass test
        // picks as target.
        auto profile = std::make_unique<TUserProfile>("U1", "pw");
        profile->MemberText = "U2";
        TUserProfile::MemberListToHashList(profile->MemberList, "U2", "U1");
        TUserProfile::setInstance(std::move(profile));
        list = std::make_unique<TZUBOrderList>();
        list->LoadUserTable("U1", "");
        // The registration is a bare pointer and the fixture stays the owner, which is why
        // TearDown clears it before freeing the list. The same holds for the service below.
        TZUBOrderBaseList::SetInstance(list.get());
        service = std::make_unique<TOrderActionControl>();
        service->OrderList = list.get();
        // The line is recorded before the answer is given, so with writerAccepts false `sent`
        // still shows the attempt. It counts lines handed over, not lines accepted.
        service->OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return writerAccepts;
        };
        // Answers the questions the service itself asks. Message boxes raised by the dialogs do
        // not come through here; tests answer those with a DialogAnswerer.
        service->OnConfirm = [this](const QString& text, rt::TMsgDlgType, rt::TMsgDlgButtons, int,
                                    bool) {
            asked << text;
            return answer;
        };
        TOrderActionControl::SetInstance(service.get());
        // The controller outlives each test, so it must read the settings again after the
        // clientApp entries are in. Otherwise values such as ModalChange would still be those of
        // the test before.
        control().ReadSettings();
        // Stands in for running a dialog modally. All user input happens inside `drive`,
        // synchronously, while the dialog is visible. A dialog that `drive` leaves open, or that
        // has no `drive`, keeps its rejected result, so the controller sees the same outcome as
        // after a cancel.
        control().RunModal = [this](QDialog& d) {
            d.show();
            if (drive)
                drive(d);
            const int r = d.result();
            d.hide();
            return r;
        };
    }
    // Closes the dialogs while service and list still exist, then unregisters each object before
    // freeing it. Only the controller members named here are reset. OnMakeBookOddLotForm and
    // OnMakeCustomInfoForm are not among them, so a test that replaces one puts it back itself.
    void TearDown() override {
        TKx2OrderEntryControl& c = control();
        c.CloseAllChangeDialogs();
        c.RunModal = nullptr;
        c.OnOpenClosePositionForm = nullptr;
        c.ActiveTicketEntry = nullptr;
        // The remembered locks fill in the next work dialog, so one left on would change the
        // quantities another test finds.
        c.FixedPrice = c.FixedQty = c.FixedPercentage = false;
        c.PendingAccounts.clear();
        c.AwaitedSymbols.clear();
        TOrderActionControl::SetInstance(nullptr);
        service.reset();
        TZUBOrderBaseList::SetInstance(nullptr);
        list.reset();
        TPortfolioList::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    static TKx2OrderEntryControl& control() { return TKx2OrderEntryControl::GetInstance(); }
    // Loads an unfilled order of U1 on A1 for 10000 at 10 with status 2. `shape` runs before
    // loadOrder, so the list receives the final values. The list then owns the order and the
    // returned pointer is borrowed; tests that change a field afterwards change the list's own
    // object.
    TzubOrder* add(const QString& no, const std::function<void(TzubOrder&)>& shape = {}) {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = no;
        o->user = "U1";
        o->account = "A1";
        o->symbol = "00005";
        o->exchange = "SEHK";
        o->side = 0;
        o->qty = 10000;
        o->price = 10;
        o->status = 2;
        if (shape)
            shape(*o);
        return list->loadOrder(std::move(o));
    }
    // Looks a widget up by object name and type at any depth below `w`. The object names given in
    // the dialogs are thus something these tests depend on: a renamed widget is no longer found.
    template <class T>
    static T* child(QWidget& w, const char* name) {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    // Uses key events instead of setText, so that validators and edit signals act as they do for a
    // user. The old content is removed first, which makes typing "" a way to leave the field
    // empty.
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    static void click(QWidget& w, const char* name) {
        QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton);
    }

    // Declared first and so destroyed last, after the members that were set up on top of it.
    accounttest::AccountEnvironment accounts;
    std::unique_ptr<TZUBOrderList> list;
    std::unique_ptr<TOrderActionControl> service;
    // Usually a lambda that captures locals of the test by reference. It may run only while those
    // locals live, so a test that goes on with other dialogs assigns a new one.
    std::function<void(QDialog&)> drive;
    QStringList sent, asked;
    int answer = rt::mrYes;
    bool writerAccepts = true;
    kx2test::LogCapture log;
};

}  // namespace

// --- change dialogs ---

TEST_F(OrderDialogControl, ChangeDialogFollowsTheOriginAndTheAlgoBit) {
    make();
    using K = TKx2OrderEntryControl;
    // A named origin decides alone: SimpleEntryForm stays simple even with a TRAILING command.
    // Without an origin the bit and the command count together: the bit with TRAILING or MOS gives
    // the global dialog, the bit with OTHER falls back to the stock dialog, and so does an order
    // with neither.
    const struct {
        const char* origin;
        bool algoBit;
        const char* algo;
        K::TChangeKind kind;
    } cases[] = {
        {"SimpleEntryForm", false, "", K::ckSimple},  {"OrderTicket", false, "", K::ckStock},
        {"", false, "", K::ckStock},                  {"FutureForm", true, "TRAILING:1", K::ckFuture},
        {"GroupForm", true, "TRAILING:1", K::ckGroup}, {"", true, "TRAILING:1", K::ckGlobal},
        {"SimpleEntryForm", false, "TRAILING:1", K::ckSimple},
        {"GlobalOrderEntryForm", false, "", K::ckGlobal}, {"", true, "MOS:2", K::ckGlobal},
        {"", true, "OTHER", K::ckStock},
    };
    for (const auto& c : cases) {
        TzubOrder o;
        // An empty origin adds no "Original=" attribute, so those rows test its absence and not an
        // empty value.
        if (*c.origin)
            o.extraAttrs << QStringLiteral("Original=") + c.origin;
        // Bit and command are set independently, so that a row can have a command without the bit.
        o.flags1 = c.algoBit ? (1 << 27) : 0;
        o.setAlgoCommand(c.algo);
        EXPECT_EQ(control().ChooseChangeDialog(o), c.kind) << c.origin << " " << c.algo;
    }
}

// Non-modal dialogs are kept in OpenChangeDialogs under the order number. Actions 6 and 20 on O1
// lead to the same entry, so the second request must leave the first dialog in place, while O2
// gets one of its own.
TEST_F(OrderDialogControl, NonModalChangeDialogsAreOnePerOrderUntilClosed) {
    make({{"ChangeOrderShowModel", "No"}}, {"ORDChange", "ORDCancel"});
    ASSERT_FALSE(control().ModalChange);
    TzubOrder* o = add("O1", [](TzubOrder& o) { o.extraAttrs << "Original=SimpleEntryForm"; });
    TzubOrder* other = add("O2");
    ASSERT_TRUE(service->ExecuteOrderAction(nullptr, o, 6));
    // A QPointer turns null when its dialog is deleted, so it can still be compared after the
    // dialog has closed.
    QPointer<QDialog> first = control().OpenChangeDialogs.value("O1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Change Order - O1");
    service->ExecuteOrderAction(nullptr, o, 20);
    EXPECT_EQ(control().OpenChangeDialogs.size(), 1);
    EXPECT_EQ(control().OpenChangeDialogs.value("O1"), first);
    service->ExecuteOrderAction(nullptr, other, 6);
    EXPECT_EQ(control().OpenChangeDialogs.size(), 2);

    // The change goes to the service; then the dialog closes and leaves the map.
    auto* form = qobject_cast<TChangeOrderFormBase*>(first.data());
    // Price field and change button belong to the common base form, so this part works whichever
    // kind of dialog the origin selected.
    ASSERT_TRUE(form);
    type(form->ePrice, "10.2");
    QTest::mouseClick(form->btnChange, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().startsWith("change|6|O1|")) << sent.first().toStdString();
    EXPECT_EQ(field(sent.first(), 3), "10.2");
    EXPECT_FALSE(control().OpenChangeDialogs.contains("O1"));
    service->ExecuteOrderAction(nullptr, o, 6);
    // Checked against null before the comparison with `first`: the old pointer may be null by now,
    // and only both checks together show that a new dialog was opened.
    EXPECT_NE(control().OpenChangeDialogs.value("O1"), nullptr);
    EXPECT_NE(control().OpenChangeDialogs.value("O1"), first);

    // Clearing the orders closes every change dialog.
    list->FireClearOrder();
    EXPECT_TRUE(control().OpenChangeDialogs.isEmpty());
}

TEST_F(OrderDialogControl, ModalChangeWithYesOrEmptyAndARefusedChangeKeepsTheDialog) {
    // Both "Y" and an empty setting must mean modal. The list and service of the second make() are
    // the ones used below.
    for (const char* setting : {"Y", ""}) {
        make({{"ChangeOrderShowModel", setting}}, {"ORDChange"});
        EXPECT_TRUE(control().ModalChange) << setting;
    }
    TzubOrder* o = add("O1");
    // From here on OnSend returns false, so pressing the change button must not accept the dialog.
    writerAccepts = false;
    int shown = 0;
    bool stillOpen = false;
    drive = [&](QDialog& d) {
        ++shown;
        auto& form = static_cast<TChangeOrderFormBase&>(d);
        type(form.eQuantity, "2,000");
        QTest::mouseClick(form.btnChange, Qt::LeftButton);
        // Has to be read inside `drive`, because RunModal hides the dialog as soon as `drive`
        // returns.
        stillOpen = d.result() != QDialog::Accepted;
    };
    service->ExecuteOrderAction(nullptr, o, 20);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(stillOpen);
    // A modal change dialog is not entered in the map of open dialogs, even though its change was
    // refused.
    EXPECT_TRUE(control().OpenChangeDialogs.isEmpty());
}

// --- odd-lot booking ---

TEST_F(OrderDialogControl, ABookingPlacesTheBoardOrderForTheAccountChosenInTheDialog) {
    make();
    // The value stored here is the one the booking dialog must be offered as its preset account.
    TGlobalSelection::GetInstance().setValue(10, "B1");
    TzubOrder board;
    board.symbol = "00005";
    board.exchange = "SEHK";
    board.side = 0;
    board.qty = 300;
    board.price = 1.2;
    board.setRefNo("R2");
    board.setCounterParty("B02");
    // Starts as something other than "D", so the first round shows that the controller rewrites
    // it. That happens even though this round is left without confirming.
    board.orderSource = "X";
    struct Case {
        bool confirm;
        bool placed;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        sent.clear();
        QString caption, preset;
        int height = 0;
        // Takes the place of the real dialog. The controller calls this factory first and runs the
        // returned dialog later, so `drive` is set up here. `order` and `place` are captured by
        // value because they are parameters and gone by the time `drive` runs.
        control().OnMakeBookOddLotForm = [&](TzubOrder* order, const QString& title,
                                             const QString& account,
                                             std::function<bool(TzubOrder*)> place) {
            caption = title;
            preset = account;
            auto* dialog = new QDialog;
            drive = [&, order, place](QDialog& d) {
                // The bare QDialog is given no size by the test, so the 345 expected below has to
                // come from the controller.
                height = d.height();
                if (!c.confirm)
                    return;
                order->account = preset;  // what the dealer picked
                // `place` is the controller's way to send the order. The dialog is accepted only
                // when it reports success, and BookOddLot returns true for just that case.
                if (place(order))
                    d.accept();
            };
            return dialog;
        };
        EXPECT_EQ(control().BookOddLot(nullptr, &board), c.placed);
        EXPECT_EQ(caption, "Book OddLot, Ref No:R2, Broker:B02");
        EXPECT_EQ(preset, "B1");
        EXPECT_EQ(height, 345);
        EXPECT_EQ(board.orderSource, "D");  // the booking operator's
        ASSERT_EQ(sent.size(), c.placed ? 1 : 0);
        if (c.placed) {
            EXPECT_TRUE(sent[0].startsWith("add|")) << sent[0].toStdString();
            EXPECT_EQ(field(sent[0], 10), "B1");
            EXPECT_EQ(field(sent[0], 400), "D");
        }
    }
    // Both functions refer to locals of the loop, and TearDown does not clear this factory.
    control().OnMakeBookOddLotForm = nullptr;
    drive = nullptr;
}

// --- work ---

TEST_F(OrderDialogControl, WorkDialogShowsWhatIsLeftToWork) {
    // Each order is for 10000 with 2000 filled and 3000 queued, so 10000 - 2000 - 3000 = 5000 is
    // left. The percentage relates to the whole order: 5000 of 10000 is 50. A WorkOrderQtyOut of
    // "0" changes only the proposed quantity and not what is available.
    const struct {
        const char* qtyOut;
        bool parent;
        qint64 available, quantity;
        const char* percentage;
    } cases[] = {{"", false, 5000, 5000, "50"}, {"0", false, 5000, 0, "0"}, {"", true, 5000, 5000, "50"}};
    make();
    int n = 0;
    for (const auto& c : cases) {
        accounts.env.services.preference.insert("WorkOrderQtyOut", c.qtyOut);
        TzubOrder* o = add(QStringLiteral("W%1").arg(++n));
        // Set on the order after loading; the dialog must take the figures as they are when it
        // opens.
        o->fillQty = 2000;
        o->serverQueueQty = 3000;
        std::vector<std::unique_ptr<TzubOrder>> children;
        if (c.parent) {
            o->flags1 |= 0x10000000;
            // The second child has a createTime that is not a time. The parent must still come out
            // at 5000 available.
            for (auto [qty, fill, status, time] :
                 {std::tuple{4000.0, 3000.0, 4, "10:00:00"}, std::tuple{2000.0, 0.0, 2, "bad"}}) {
                auto ch = std::make_unique<TzubOrder>();
                ch->zubOrderNo = QStringLiteral("C%1").arg(children.size());
                ch->qty = qty;
                ch->fillQty = fill;
                ch->status = status;
                ch->createTime = time;
                ch->flags1 = 0x20000000;
                o->AddChildWorkOrder(ch.get());
                children.push_back(std::move(ch));
            }
        }
        TOrderWorking* frame = nullptr;
        drive = [&](QDialog& d) { frame = static_cast<TWorkingForm&>(d).Frame; };
        qint64 available = -1, quantity = -1;
        QString pct;
        drive = [&](QDialog& d) {
            frame = static_cast<TWorkingForm&>(d).Frame;
            // The label shows thousands separators, which have to go before the conversion. The
            // fallback of -1 keeps an unreadable label apart from a real 0.
            available = rt::StrToInt64Def(frame->AvailableQty->text().remove(','), -1);
            quantity = frame->QuantityValue();
            pct = frame->Percentage->text();
        };
        // Nothing is submitted in `drive`, so the call reports false although the dialog was
        // shown.
        EXPECT_FALSE(control().ShowWorkDialog(nullptr, o, false));
        EXPECT_EQ(available, c.available) << n;
        EXPECT_EQ(quantity, c.quantity) << n;
        // The percentage is compared only when a quantity is proposed; the "0" in the second row
        // is not checked.
        if (c.quantity) {
            EXPECT_EQ(pct, c.percentage) << n;
        }
    }
}

// Follows a typed quantity up to the submit hook. With lots of 1000 and 5000 of 10000 still open,
// 2500 becomes 2000 and 500 becomes 0, which is refused, while 6000 exceeds what is open. The lot
// check makes the dialog ask before rounding, and Cancel then submits nothing. Opened for odd
// lots, the dialog passes 2500 on unchanged.
TEST_F(OrderDialogControl, WorkSubmitRoundsToBoardLotsAndKeepsTheEntryOnARefusal) {
    struct Case {
        const char* name;
        bool lotCheck, oddLot;
        QString typed;
        QList<int> answers;
        qint64 submitted;  // -1: nothing submitted
        QString message;
    };
    const Case cases[] = {
        {"asks and rounds", true, false, "2500", {rt::mrOk}, 2000, ""},
        {"declined rounding", true, false, "2500", {rt::mrCancel}, -1, ""},
        {"silent rounding", false, false, "2500", {}, 2000, ""},
        {"odd lot keeps it", true, true, "2500", {}, 2500, ""},
        {"rounded to nothing", false, false, "500", {rt::mrOk}, -1, "Warning : Work Quantity is 0!"},
        {"too much", false, false, "6000", {rt::mrOk}, -1,
         "Warning : Work Quantity is larger than Available Quantity!"},
    };
    make();
    // Sets the lot size that the rounding works with.
    accounts.env.services.item("00005").setValue(24, "1000");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile is a singleton, so the flag is set in each round and does not depend on the
        // one before.
        TKx2ApplicationProfile::GetInstance().EnableWorkLotCheck = c.lotCheck;
        TzubOrder* o = add(QStringLiteral("W%1").arg(++n), [](TzubOrder& o) { o.fillQty = 5000; });
        qint64 submitted = -1;
        // Replaces the actual sending: it records the quantity that arrives and reports success,
        // which is what lets the dialog close.
        service->OnSubmitWorkOrder = [&](QObject*, TzubOrder* w) {
            submitted = qint64(w->qty);
            return true;
        };
        // One answerer per round, so that lastText() cannot return a message of an earlier row.
        // The answers are queued before the dialog runs, as the boxes appear during the click in
        // `drive`.
        kx2test::DialogAnswerer dialogs;
        for (int a : c.answers)
            dialogs.queue(a);
        bool accepted = false;
        drive = [&](QDialog& d) {
            TOrderWorking* f = static_cast<TWorkingForm&>(d).Frame;
            type(f->FQuantityEdit, c.typed);
            QTest::mouseClick(f->FSubmit, Qt::LeftButton);
            accepted = d.result() == QDialog::Accepted;
        };
        // Three views of one outcome must agree: the return value, the quantity that reached the
        // hook and the result of the dialog.
        EXPECT_EQ(control().ShowWorkDialog(nullptr, o, c.oddLot), c.submitted >= 0);
        EXPECT_EQ(submitted, c.submitted);
        EXPECT_EQ(accepted, c.submitted >= 0);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(dialogs.lastText(), c.message);
        }
    }
    // A send that did not go out keeps the dialog open.
    service->OnSubmitWorkOrder = [](QObject*, TzubOrder*) { return false; };
    bool open = false;
    drive = [&](QDialog& d) {
        QTest::mouseClick(static_cast<TWorkingForm&>(d).Frame->FSubmit, Qt::LeftButton);
        open = d.result() != QDialog::Accepted;
    };
    // Opened for odd lots, so lot rounding plays no part and the refusal by the hook is what keeps
    // the dialog open.
    EXPECT_FALSE(control().ShowWorkDialog(nullptr, add("W9"), true));
    EXPECT_TRUE(open);
}

TEST_F(OrderDialogControl, WorkPercentageModesAndRememberedLocks) {
    // SliceOutBy "QTY" makes the quantity the field to edit and disables the percentage. With
    // WorkEntryLock on, the lock boxes are offered.
    make({{"WorkEntryLock", "Y"}, {"SliceOutBy", "QTY"}});
    accounts.env.services.item("00005").setValue(24, "1000");
    TzubOrder* o = add("W1");
    drive = [&](QDialog& d) {
        TOrderWorking* f = static_cast<TWorkingForm&>(d).Frame;
        EXPECT_FALSE(f->Percentage->isEnabled());
        EXPECT_TRUE(f->FQuantityEdit->isEnabled());
        // setText works on a disabled field too. 33 percent of 10000 is 3300, which is cut to
        // whole lots of 1000 and gives 3000.
        f->Percentage->setText("33");
        EXPECT_EQ(f->QuantityValue(), 3000);
        // The reverse direction: 3000 of 10000 brings the percentage to 30, so each field follows
        // the other.
        type(f->FQuantityEdit, "3000");
        EXPECT_EQ(f->Percentage->text(), "30");
        EXPECT_TRUE(f->cFixedQty->isVisible());
        // Ticking the lock stores the quantity in the controller and not in the dialog. That is
        // how the next dialog, a new object, can open with the box ticked, the field disabled and
        // 3000 filled in.
        QTest::mouseClick(f->cFixedQty, Qt::LeftButton);
    };
    control().ShowWorkDialog(nullptr, o, false);
    EXPECT_TRUE(control().FixedQty);
    EXPECT_EQ(control().FixedQtyValue, 3000);
    drive = [&](QDialog& d) {
        TOrderWorking* f = static_cast<TWorkingForm&>(d).Frame;
        EXPECT_TRUE(f->cFixedQty->isChecked());
        EXPECT_FALSE(f->FQuantityEdit->isEnabled());
        EXPECT_EQ(f->QuantityValue(), 3000);
    };
    control().ShowWorkDialog(nullptr, o, false);
}

// --- reject ---

TEST_F(OrderDialogControl, RejectAppendsTheEscapedReasonToTheRemark) {
    make({}, {"ORDReject"});
    // The reason is joined to the existing remark with one ";", so a remark that already ends in
    // ";" gets no second one, and an empty remark gives the reason alone. A "|" in the reason is
    // escaped because it separates the fields of a line; unescaped, "a|b" would be read back as
    // "a".
    const struct {
        const char* remark;
        const char* reason;
        const char* sent;
    } cases[] = {{"Manual", "Price", "Manual;Price"},
                 {"Manual;", "Price", "Manual;Price"},
                 {"", "Price", "Price"},
                 {"", "a|b", "a&#124;b"}};
    int n = 0;
    for (const auto& c : cases) {
        sent.clear();
        TzubOrder* o = add(QStringLiteral("R%1").arg(++n), [&](TzubOrder& o) {
            // The remark that the dialog extends is the order's message.
            o.message = c.remark;
            o.status = 5;
        });
        drive = [&](QDialog& d) {
            type(child<QLineEdit>(d, "eReasons"), c.reason);
            click(d, "bReject");
        };
        EXPECT_TRUE(control().ShowRejectDialog(nullptr, o)) << c.reason;
        ASSERT_EQ(sent.size(), 1) << c.reason;
        EXPECT_EQ(field(sent.first(), 25), c.sent);
    }
    // At most 50 characters are taken.
    TRejectOrder form;
    QTest::keyClicks(form.eReasons, QString(60, 'x'));
    EXPECT_EQ(form.eReasons->text().size(), 50);
}

TEST_F(OrderDialogControl, RejectReasonsInBothLanguagesAndLateAnswersAfterClose) {
    make();
    TRejectReason& reasons = TRejectReason::GetInstance();
    // Both lists run in parallel: an index means the same reason in either language. They are
    // filled before the form is built, so that it finds them on construction.
    reasons.RejectChinese = QStringList{"價格", "數量"};
    reasons.RejectEnglish = QStringList{"Price", "Quantity"};
    {
        TRejectOrder form;
        EXPECT_EQ(form.lbReasons->count(), 2);
        EXPECT_EQ(form.lbReasons->item(0)->text(), "Price");
        // Switching the language must refill the list in the open form.
        QTest::mouseClick(form.rbChinese, Qt::LeftButton);
        EXPECT_EQ(form.lbReasons->item(1)->text(), "數量");
        // A list widget receives its mouse events on the viewport, so the click goes there, at the
        // middle of the first item. No check follows; the click only has to be handled.
        QTest::mouseClick(form.lbReasons->viewport(), Qt::LeftButton, {},
                          form.lbReasons->visualItemRect(form.lbReasons->item(0)).center());
    }
    // `reasons` refers to the instance dropped here, so the code below asks GetInstance() again.
    TRejectReason::ResetInstance();
    // Outside DB-Mode the list fills as the order server answers; a dialog closed meanwhile
    // hears nothing.
    TKx2ApplicationProfile::GetInstance().Mode = 2;
    // Held by pointer so that it can be destroyed between two answers. The first row arrives while
    // the form lives and the second after it is gone; if the form were still subscribed, the
    // second would reach a destroyed object.
    auto form = std::make_unique<TRejectOrder>();
    TRejectReason::GetInstance().OnReasonData("R|1|價格|Price", false);
    form.reset();
    TRejectReason::GetInstance().OnReasonData("R|2|數量|Quantity", true);
    SUCCEED();
    TRejectReason::ResetInstance();
}

// --- pass ---

TEST_F(OrderDialogControl, PassHandsThreeCopiesToTheChosenUser) {
    make({}, {"ORDPass"});
    QStringList numbers;
    // The pass dialog is given order numbers and not pointers, so the orders have to be in the
    // list.
    for (const char* no : {"P1", "P2", "P3"})
        numbers << add(no)->zubOrderNo;
    int rows = 0;
    drive = [&](QDialog& d) {
        auto& form = static_cast<TOrderPassRunnerForm&>(d);
        // The grid counts its heading as a row: three orders make 4 rows, and the single order
        // further down makes 2.
        rows = form.gridOrders->RowCount();
        // The entry is looked up by its text, so the test does not rely on the order of the users
        // in the box.
        form.cbTargetUser->setCurrentIndex(form.cbTargetUser->findText("U2"));
        QTest::mouseClick(form.bOK, Qt::LeftButton);
    };
    EXPECT_TRUE(control().ShowPassDialog(nullptr, numbers));
    EXPECT_EQ(rows, 4);
    // Only the "schange" lines are counted, one for each order passed. The target user travels in
    // them as the value that belongs to PASS.
    const QStringList passes = sent.filter(QRegularExpression("^schange\\|"));
    ASSERT_EQ(passes.size(), 3);
    for (const QString& line : passes)
        EXPECT_TRUE(line.contains("|485|PASS|486|U2|")) << line.toStdString();
    // Cancel passes nothing; one order still shows one data row.
    sent.clear();
    drive = [&](QDialog& d) {
        rows = static_cast<TOrderPassRunnerForm&>(d).gridOrders->RowCount();
        click(d, "bCancel");
    };
    EXPECT_FALSE(control().ShowPassDialog(nullptr, {"P1"}));
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(sent.isEmpty());
}

// --- allocation ---

TEST_F(OrderDialogControl, AllocationExtendsThePTAChainOfAKnownAccount) {
    make();
    // Extending a chain drops its first link and appends the new account: "A->B" with C1 gives
    // "B->C1", and "A->B->C" with D1 gives "B->C->D1". Without a chain the new account stands
    // alone.
    const struct {
        const char* pta;
        const char* account;
        const char* chain;
    } cases[] = {{"", "B1", "B1"}, {"A->B", "C1", "B->C1"}, {"A->B->C", "D1", "B->C->D1"}};
    for (const auto& c : cases) {
        TzubOrder o;
        o.zubOrderNo = "L1";
        if (*c.pta)
            o.extraAttrs << QStringLiteral("PTA=") + c.pta;
        TOrderAllocationForm form;
        form.LoadOrder(&o);
        const auto built = form.BuildAllocationOrder(c.account);
        EXPECT_EQ(built->sysRefName(), "PTA");
        EXPECT_EQ(built->sysRefValue(), c.chain);
        EXPECT_EQ(built->account, c.account);
    }
    // An empty or unknown account is refused and the dialog stays open.
    TzubOrder* o = add("L2");
    // ZZ9 is not among the accounts that make() adds. An empty field and an unknown account get
    // different messages.
    for (const char* account : {"", "ZZ9"}) {
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        bool open = false;
        drive = [&](QDialog& d) {
            type(child<QLineEdit>(d, "eNewAccount"), account);
            click(d, "butAdjust");
            open = d.result() != QDialog::Accepted;
        };
        EXPECT_FALSE(control().ShowAllocationDialog(nullptr, o)) << account;
        EXPECT_TRUE(open);
        EXPECT_EQ(dialogs.lastText(), *account ? "Account Invalid" : "Please provide account!");
    }
    EXPECT_TRUE(sent.isEmpty());
}

// The bulk edit of custom information: its dialog hands the service what to write, which then
// goes to every listed order; a dialog left without OK sends nothing.
TEST_F(OrderDialogControl, BulkCustomInformationGoesToEveryListedOrderAfterOk) {
    make({}, {"OECustomInfo"});
    TzubOrder* first = add("L5");
    add("L6");
    // The factory receives the controller's confirm callback but runs before the dialog is shown,
    // so callback and order are kept here for `drive` to use.
    TKx2OrderEntryControl::TOrderAction confirmOf;
    TzubOrder* shown = nullptr;
    // The controller outlives the test, so the factory in place before is kept and put back at the
    // end.
    const auto saved = control().OnMakeCustomInfoForm;
    control().OnMakeCustomInfoForm = [&](TzubOrder* order,
                                         TKx2OrderEntryControl::TOrderAction confirm, bool) {
        shown = order;
        confirmOf = confirm;
        return new QDialog;
    };
    for (bool ok : {true, false}) {
        sent.clear();
        drive = [&](QDialog& d) {
            // Leaves without calling the callback. The service must then write nothing, although
            // the action was started for two orders.
            if (!ok) {
                d.reject();
                return;
            }
            TzubOrder typed;
            // The edits are made on a copy, so the listed order itself is not changed by the
            // typing. The copy goes to the callback before the dialog is accepted.
            typed.assign(*shown);
            typed.setSysRefName("CI");
            typed.setSysRefValue("X1");
            typed.userRef = "R1";
            confirmOf(nullptr, &typed);
            d.accept();
        };
        // The dialog is shown for L5 only, while the number list names both orders that must
        // receive the entry.
        service->ExecuteOrderAction(nullptr, first, 42, {"L5", "L6"});
        QStringList written;
        // Cuts each line down to "order:name=value,reference", for instance "L5:CI=X1,R1".
        // Comparing the whole list then also checks the sequence and that no further line was
        // written.
        for (const QString& line : sent)
            written << field(line, 6) + ":" + field(line, 485) + "=" + field(line, 486) + "," +
                           field(line, 74);
        EXPECT_EQ(written, ok ? QStringList({"L5:CI=X1,R1", "L6:CI=X1,R1"}) : QStringList()) << ok;
    }
    control().OnMakeCustomInfoForm = saved;
}

// The pre-allocation is offered only with its own right; through the service's dispatch it
// opens the allocation dialog, and the order goes out marked with the extended PTA chain.
TEST_F(OrderDialogControl, PreAllocationNeedsItsRightAndSendsTheChainOfTheNewAccount) {
    make();
    TzubOrder* o = add("L3", [](TzubOrder& order) {
        // A completely filled order that already has a chain, so that the missing right is what
        // stands between it and the action.
        order.status = 3;
        order.fillQty = order.qty;
        order.extraAttrs << QStringLiteral("PTA=A->B");
    });
    EXPECT_FALSE(service->GetOrderActions(nullptr, o).contains(67));
    // A refused action still returns true. The refusal shows only in LastActionRefusal, so a
    // caller cannot tell it from the return value.
    EXPECT_TRUE(service->ExecuteOrderAction(nullptr, o, 67));
    EXPECT_EQ(service->LastActionRefusal, "Actions Checking failed,OnActionTake Exit");

    accounts.env.session->grant({"ORDPreAdjAcc"});
    // A second service, made after the right was granted. It borrows the list and both hooks of
    // the fixture's service, so its lines and questions still arrive in `sent` and `asked`.
    // BindService connects the controller to it, which is needed for the action to open the
    // dialog.
    TOrderActionControl entitled;
    entitled.OrderList = list.get();
    entitled.OnSend = service->OnSend;
    entitled.OnConfirm = service->OnConfirm;
    control().BindService(entitled);
    ASSERT_TRUE(entitled.GetOrderActions(nullptr, o).contains(67));
    bool opened = false;
    drive = [&](QDialog& d) {
        opened = d.windowTitle() == "Order Allocation";
        type(child<QLineEdit>(d, "eNewAccount"), "D1");
        click(d, "butAdjust");
    };
    EXPECT_TRUE(entitled.ExecuteOrderAction(nullptr, o, 67));
    EXPECT_TRUE(opened);
    ASSERT_EQ(sent.size(), 1);
    const QString line = sent.first();
    EXPECT_TRUE(line.contains("schange|")) << line.toStdString();
    EXPECT_EQ(field(line, 485), "PTA");
    // "A->B" loses its first link and gains D1.
    EXPECT_EQ(field(line, 486), "B->D1");
    EXPECT_EQ(field(line, 6), "L3");
    // Tested as a mask, so that other bits in the field do not matter.
    EXPECT_TRUE(field(line, 489).toUInt() & 0x8) << line.toStdString();
    EXPECT_TRUE(asked.last().contains("New Account : D1")) << asked.last().toStdString();
}

TEST_F(OrderDialogControl, VoidAndTransferSendsNothingWhenDeclinedAndTheTransferAfterTheVoid) {
    make({{"TransferExch", ""}}, {"ORDVoid", "ORVOTrade"});
    TzubOrder* o = add("V1");
    // The same order serves for both replies: declined first, then confirmed.
    for (int reply : {int(rt::mrCancel), int(rt::mrOk)}) {
        sent.clear();
        drive = [&](QDialog& d) {
            auto& form = static_cast<TVoidOrderAllocationForm&>(d);
            // The form asks through its own Confirm hook, so neither the service's OnConfirm nor a
            // DialogAnswerer sees this question.
            form.Confirm = [&](const QString& text) {
                EXPECT_EQ(text, "Transfer order V1 from Account A1 to B1");
                return reply;
            };
            type(form.eNewAccount, "B1");
            QTest::mouseClick(form.butAdjust, Qt::LeftButton);
        };
        EXPECT_EQ(control().ShowVoidAllocationDialog(nullptr, o), reply == rt::mrOk);
    }
    // `sent` is emptied at the start of each round, so both lines belong to the confirmed one. The
    // void has to come first and the new order second.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.at(0).startsWith("schange|6|V1|")) << sent.at(0).toStdString();
    EXPECT_TRUE(sent.at(1).startsWith("add|")) << sent.at(1).toStdString();
    EXPECT_EQ(field(sent.at(1), 10), "B1");
    // The transfer is a new order on B1 and carries no order number of its own; its link to the
    // voided one is the MSEQ entry with V1.
    EXPECT_EQ(field(sent.at(1), 6), "");
    EXPECT_TRUE(sent.at(1).contains("|485|MSEQ|486|V1|")) << sent.at(1).toStdString();
}

// --- change exchange order ---

TEST_F(OrderDialogControl, ChangeExchangeOrderOnlyLowersByWholeLots) {
    make();
    accounts.env.services.item("00005").setValue(24, "500");
    TexchOrder e;
    e.orderNo = "E1";
    e.zubOrderNo = "O1";
    e.symbol = "00005";
    e.qty = 4000;
    e.price = 10;
    // Against 4000 at present, the same quantity and a higher one are turned down. 1750 is cut to
    // three lots of 500, which is 1500. A quantity of 0 is a valid result and is passed on, hence
    // -1 and not 0 for "nothing".
    const struct {
        const char* typed;
        qint64 handed;  // -1: nothing
    } cases[] = {{"4,000", -1}, {"9000", -1}, {"2,000", 2000}, {"1750", 1500}, {"0", 0}};
    for (const auto& c : cases) {
        TChangeExchOrder form;
        form.LoadOrder(&e);
        EXPECT_EQ(form.LotSize(), 500);
        qint64 handed = -1;
        // Gets the order to be sent. Number and price must be those of the loaded order, so that
        // only the quantity differs.
        form.OnChangeExch = [&](void*, TexchOrder* x) {
            handed = qint64(x->qty);
            EXPECT_EQ(x->orderNo, "E1");
            EXPECT_EQ(x->price, 10);
            return true;
        };
        // Covers the message box of the rows that are turned down; in the other rows its answer is
        // not needed.
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        type(form.FReduceQty, c.typed);
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        EXPECT_EQ(handed, c.handed) << c.typed;
        if (c.handed < 0) {
            EXPECT_EQ(dialogs.lastText(), "No change in order detail, please input again.");
        }
    }
}

// The dialog wears the user's scheme and the ground of the order's side, as the other change
// dialogs do; a side neither buy nor sell keeps the scheme's ground.
TEST(ChangeExchangeOrderColours, SchemeAndSideGround) {
    // A plain TEST without the fixture: the form needs only the configuration store here. The
    // store is a singleton, so the name of the active scheme is saved first and written back at
    // the end.
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString before = store.GetStrValue("Preference", "Color");
    store.StoreIniValue("Preference", "Color", "ExchScheme");
    store.StoreIniColorValue("ExchScheme", "BackColor", 0x00C0C0C0);
    store.StoreIniColorValue("ExchScheme", "coBuyColorBground", 0x00FFE0C0);
    store.StoreIniColorValue("ExchScheme", "coSellColorBground", 0x00C0C0FF);
    store.StoreIniColorValue("ExchScheme", "DataColor", 0x00000080);
    // Side 0 takes the buy ground and side 1 the sell ground; 5 is neither and gets the scheme's
    // BackColor. Expected values go through rt::toQColor, so the comparison does not depend on how
    // TColor orders its bytes.
    const struct {
        int side;
        rt::TColor ground;
    } cases[] = {{0, 0x00FFE0C0}, {1, 0x00C0C0FF}, {5, 0x00C0C0C0}};
    for (const auto& c : cases) {
        TexchOrder e;
        e.orderNo = "E1";
        e.side = c.side;
        e.qty = 1000;
        TChangeExchOrder form;
        form.LoadOrder(&e);
        EXPECT_EQ(form.palette().color(QPalette::Window), rt::toQColor(c.ground)) << c.side;
        EXPECT_EQ(form.FReduceQty->palette().color(QPalette::Text), rt::toQColor(0x00000080));
    }
    store.StoreIniValue("Preference", "Color", before);
}

// --- Orvo amend ---

TEST_F(OrderDialogControl, OrvoAmendQuantitiesAreCheckedBeforeAnythingIsRequested) {
    make({}, {"ORVO.AMENDTRD"});
    auto& decimal = accounts.env.services.item("D.X");
    // With this value D.X accepts a fraction such as 0.25, while 00005, which is given none, takes
    // whole numbers only and refuses 10.5.
    decimal.setValue(3605, QString::number(0x40000));
    const struct {
        const char* symbol;
        const char* typed;
        const char* message;  // empty: accepted
        double qty;
    } cases[] = {{"00005", "1,000", "", 1000},
                 {"00005", "10.5", "Numeric Only and Numeric should not over integer!", 0},
                 {"00005", "0", "Positive Only", 0},
                 {"D.X", "0.25", "", 0.25}};
    for (const auto& c : cases) {
        TzubTrade t;
        t.tradeNo = "T1";
        t.symbol = c.symbol;
        t.fillQty = 1000;
        t.fillPrice = 5.2;
        TorvoTradeAmendForm form;
        form.show();
        ASSERT_TRUE(form.LoadTrade("Trade", &t));
        QTest::mouseClick(form.TradeAmendRbtn, Qt::LeftButton);
        // setText puts the text in without keystrokes, so what is tested is the check made when OK
        // is pressed. "1,000" must be read as 1000, separator included.
        form.QtyEdt->setText(c.typed);
        form.PriceEdt->setText("5.1");
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        QTest::mouseClick(form.okbtn, Qt::LeftButton);
        // The form only records its outcome: a flag says what was asked for and AmendTrade holds
        // the new figures. A refused entry leaves the flag off.
        EXPECT_EQ(form.AmendRequested, !*c.message) << c.typed;
        EXPECT_EQ(dialogs.lastText(), c.message) << c.typed;
        if (!*c.message) {
            EXPECT_EQ(form.AmendTrade->fillQty, c.qty);
            EXPECT_EQ(form.AmendTrade->fillPrice, 5.1);
        }
    }
    // A sixth decimal typed at the end is dropped.
    TORVOOrderAmendForm order;
    TexchOrder e;
    e.orderNo = "E1";
    e.symbol = "D.X";
    e.qty = 3000;
    e.fillQty = 1000;
    ASSERT_TRUE(order.LoadExchOrder("ExchOrder", &e));
    // Filled in with what is still open: 3000 less 1000 already filled.
    EXPECT_EQ(order.QtyEdt->text(), "2000");
    order.QtyEdt->setText("0.12345");
    // The text is 7 characters long, so the key press would append a sixth decimal.
    order.QtyEdt->setCursorPosition(7);
    QTest::keyClick(order.QtyEdt, Qt::Key_6);
    EXPECT_EQ(order.QtyEdt->text(), "0.12345");
    // A trade of status 4 shows only its number.
    TzubTrade done;
    done.tradeNo = "T4";
    done.status = 4;
    TorvoTradeAmendForm form;
    form.LoadTrade("Trade", &done);
    // isVisibleTo is used because the form is never shown here, and isVisible would be false for
    // any row in it.
    EXPECT_FALSE(form.TypeRow->isVisibleTo(&form));
    QTest::mouseClick(form.okbtn, Qt::LeftButton);
    EXPECT_FALSE(form.AmendRequested || form.CancelRequested);
}

TEST_F(OrderDialogControl, OrvoTradeAmendThroughTheControllerAndAMissingTrade) {
    make({}, {"ORVO.AMENDTRD"});
    // Answers the message about the unknown number. No `drive` is set, as the search for the trade
    // fails before there is anything to operate.
    kx2test::DialogAnswerer dialogs({rt::mrOk});
    EXPECT_FALSE(control().ShowOrvoTradeAmendDialog(nullptr, "NOPE"));
    EXPECT_EQ(dialogs.lastText(), "Can not find the trade by trade no NOPE!");
}

// --- close positions ---

TEST_F(OrderDialogControl, ClosePositionsSellWhatIsNotPendingAndBuyBackFutures) {
    make();
    TestPortfolios portfolios;
    TPortfolioList::SetInstance(&portfolios);
    TPortfolioClass* p = portfolios.AddPortfolio("A1");
    ASSERT_TRUE(p);
    // Registers a symbol's type and exchange together with its position, because closing depends
    // on both. The portfolio takes over the row.
    const auto position = [&](const char* symbol, double qty, double pending, int type) {
        accounts.env.services.item(symbol).setValue(22, QString::number(type));
        accounts.env.services.item(symbol).setValue(20, type == 2 ? "HKFE" : "SEHK");
        auto row = std::make_unique<TPositionDataClass>();
        row->Symbol = symbol;
        row->Key = symbol;
        row->Qty = qty;
        row->PendingSellQty = pending;
        p->Positions.Add(symbol, std::move(row));
    };
    // Of 1000 held with 300 already waiting to be sold, 700 remain to sell. The next has 1000
    // waiting, so nothing remains. The short position of type 2 is bought back, -5 becoming side 0
    // with quantity 5, while the short one of type 1 is left alone.
    position("00005", 1000, 300, 1);
    position("00700", 1000, 1000, 1);
    position("HSIZ6", -5, 0, 2);
    position("00001", -200, 0, 1);
    QStringList placed;
    // Takes the finished order in place of the ticket, written as "symbol side quantity".
    control().OnOpenClosePositionForm = [&](TzubOrder* o) {
        placed << QStringLiteral("%1 %2 %3").arg(o->symbol).arg(o->side).arg(o->qty);
        return true;
    };
    const struct {
        const char* symbol;
        const char* placed;  // empty: nothing
    } cases[] = {{"00005", "00005 1 700"}, {"00700", ""}, {"HSIZ6", "HSIZ6 0 5"}, {"00001", ""}};
    for (const auto& c : cases) {
        placed.clear();
        log.clear();
        // Plays the open ticket, from which the controller takes account and symbol through the
        // two references.
        control().ActiveTicketEntry = [&](QString& a, QString& s) {
            a = "A1";
            s = c.symbol;
            return true;
        };
        control().CloseOnePosition(nullptr);
        EXPECT_EQ(placed.join(";"), c.placed) << c.symbol;
        // The log must name a closing exactly when an order was placed, so the log is cleared for
        // each row.
        EXPECT_EQ(log.contains("keyCloseOnePosition: close position"), *c.placed != 0) << c.symbol;
    }
}

TEST_F(OrderDialogControl, CloseAllOfAnAccountWaitsForStaticDataThenSendsOneBatch) {
    make({{"ConfirmationAddOrd", "n"}});
    // With the clock frozen, the waiting time below passes only through Clock::advance and does
    // not depend on how fast the test runs.
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    TestPortfolios portfolios;
    TPortfolioList::SetInstance(&portfolios);
    for (const char* account : {"A1", "B1"}) {
        TPortfolioClass* p = portfolios.AddPortfolio(account);
        for (const char* symbol : {"00005", "00011"}) {
            auto row = std::make_unique<TPositionDataClass>();
            row->Symbol = symbol;
            row->Key = symbol;
            row->Qty = 1000;
            p->Positions.Add(symbol, std::move(row));
        }
    }
    // 00005 has its data (state 1) and 00011 does not (state 0). One symbol without data holds
    // back the whole batch, the ready one included.
    for (auto [symbol, state] : {std::pair{"00005", 1}, std::pair{"00011", 0}}) {
        accounts.env.services.item(symbol, state).setValue(22, "1");
        accounts.env.services.item(symbol, state).setValue(20, "SEHK");
        // A closing order goes at the market's price: one of 0 would not go at all.
        accounts.env.services.item(symbol, state).setValue(3, "61.5");
    }
    control().ClosePositionsOfAccount("A1");
    control().ClosePositionsOfAccount("B1");
    EXPECT_TRUE(sent.isEmpty());
    // Both accounts hold 00011, but it is awaited only once.
    EXPECT_EQ(control().AwaitedSymbols, QStringList{"00011"});
    accounts.env.services.items["00011"].state = 1;
    // The state is raised first, since the listener makes the controller look again. The function
    // is copied out of the container, so the call stays valid even if the controller removes its
    // listener meanwhile.
    const auto onData = accounts.env.services.dataListeners.at("00011");
    onData();
    // Two accounts with two symbols each: the requests made separately go out together as one
    // batch of 4 orders.
    EXPECT_EQ(sent.size(), 4) << sent.join("\n").toStdString();
    EXPECT_TRUE(log.contains("close position [A1:00005,A1:00011,B1:00005,B1:00011]."));
    EXPECT_TRUE(control().PendingAccounts.isEmpty());

    // A symbol whose data never come holds the batch only until the limit.
    sent.clear();
    accounts.env.services.items["00011"].state = 0;
    control().ClosePositionsOfAccount("A1");
    EXPECT_TRUE(sent.isEmpty());
    // One order left goes through the futures ticket's Close Position dialog.
    QStringList closeForms;
    control().OnOpenClosePositionForm = [&](TzubOrder* o) {
        closeForms << o->symbol;
        return true;
    };
    // One millisecond past the limit. 00005 goes ahead, and 00011 is given up with a warning in
    // the log.
    rt::Clock::advance(control().AwaitLimitMs + 1);
    EXPECT_EQ(closeForms, QStringList{"00005"});
    EXPECT_TRUE(log.contains("00011", zubLogWarning));
}

// --- statements ---

TEST_F(OrderDialogControl, StatementAddressEncodesTheUserAsText) {
    // The user is percent-encoded and put in for every %s. The "%" in "b&%d" becomes "%25", so a
    // name that looks like a format code stays plain text, and "&" cannot begin a new parameter.
    EXPECT_EQ(TKx2OrderEntryControl::StatementAddress("https://s/%s?u=%s", "a b&%d"),
              "https://s/a%20b%26%25d?u=a%20b%26%25d");
    make();
    QString opened;
    // Catches the address instead of opening a browser. The opener refers to a local, so it is
    // taken out right after the call.
    rt::SetUrlOpener([&](const QString& a) {
        opened = a;
        return true;
    });
    control().OpenStatementUrl(nullptr, "https://s/st?user=%s");
    rt::SetUrlOpener(nullptr);
    EXPECT_EQ(opened, "https://s/st?user=U1");
}

// --- approval rows ---

TEST_F(OrderDialogControl, ApprovalRowsFollowTheRightsAndTheReasonLists) {
    make();
    TzubOrder* o = add("M1", [](TzubOrder& o) { o.message = "Over the limit"; });
    bool allowed = true;
    // A static predicate shared by all rows. The replacement refers to `allowed`, so the former
    // one must be put back before this test returns.
    const auto saved = TMultipleApproveErrorView::ActionAllowed;
    TMultipleApproveErrorView::ActionAllowed = [&](TzubOrder*, int) { return allowed; };
    // With this setting the rows take their reasons from the Chinese list.
    accounts.env.services.preference.insert("Language", "2");
    TReasonHandler::GetInstance();  // loads the lists once, before the test fills them
    TRejectReason& reasons = TRejectReason::GetInstance();
    reasons.RejectChinese = QStringList{"價格"};
    reasons.RejectEnglish = QStringList{"Price"};
    {
        TMultipleApproveErrorView row;
        row.SetOrder(o, 2);
        EXPECT_EQ(row.height(), 30);
        EXPECT_EQ(row.cbSelect->text(), "Over the limit");
        ASSERT_EQ(row.cbReason->count(), 1);
        EXPECT_EQ(row.cbReason->itemText(0), "價格");
        row.show();
        QTest::mouseClick(row.cbSelect, Qt::LeftButton);
        ASSERT_TRUE(row.cbSelect->isChecked());
        // Handled by another dealer meanwhile: the row turns off.
        allowed = false;
        // A row does not notice the changed permission by itself; this notice makes it ask
        // ActionAllowed again, and it then drops its tick as well.
        list->FireMultipleApproveOrderUpdate(o);
        EXPECT_FALSE(row.cbSelect->isEnabled());
        EXPECT_FALSE(row.cbSelect->isChecked());
        // The reason lists refill rows that are open when the reply ends.
        reasons.RejectChinese << "數量";
        // Adding to the list changes no open row. The refill comes with this call.
        TReasonHandler::GetInstance().OnRejectReasons(true);
        EXPECT_EQ(row.cbReason->count(), 2);
    }
    // A closed row hears nothing more.
    TReasonHandler::GetInstance().OnRejectReasons(true);
    list->FireMultipleApproveOrderUpdate(o);
    TMultipleApproveErrorView::ActionAllowed = saved;
    TRejectReason::ResetInstance();
}

TEST_F(OrderDialogControl, WorkPriceStaysWithinTheOrdersLimitAndTheCCOGSellRule) {
    make();
    accounts.env.services.preference.insert("ConfirmationWorkOrdPri", "Y");
    accounts.env.services.item("00005").setValue(24, "1000");
    double submittedPrice = -1;
    service->OnSubmitWorkOrder = [&](QObject*, TzubOrder* w) {
        submittedPrice = w->price;
        return true;
    };
    // The limit is 10, so 10.5 is out of range and the dialog offers to go on at the limit. No
    // submits nothing and Yes submits at 10; the field goes back to 10 either way.
    for (int reply : {int(rt::mrNo), int(rt::mrYes)}) {
        submittedPrice = -1;
        kx2test::DialogAnswerer dialogs({reply});
        drive = [&](QDialog& d) {
            TOrderWorking* f = static_cast<TWorkingForm&>(d).Frame;
            type(f->FPriceEdit, "10.5");
            // Takes the focus off the price field before the click, as happens when a user moves
            // on to the button.
            f->FSubmit->setFocus();
            QTest::mouseClick(f->FSubmit, Qt::LeftButton);
            EXPECT_EQ(f->FPriceEdit->text(), "10");
        };
        control().ShowWorkDialog(nullptr, add(QStringLiteral("WP%1").arg(reply)), false);
        EXPECT_TRUE(dialogs.lastText().startsWith("Work order cannot change up price"));
        EXPECT_EQ(submittedPrice, reply == rt::mrYes ? 10 : -1);
    }
    // A sell order carrying an investor id needs one; one without must have none.
    TzubOrder* ccog = add("WS1", [](TzubOrder& o) {
        o.side = 1;
        o.extraAttrs << "CCOGInvestorID=CN0001";
    });
    kx2test::DialogAnswerer dialogs({rt::mrOk});
    bool offered = false;
    drive = [&](QDialog& d) {
        TOrderWorking* f = static_cast<TWorkingForm&>(d).Frame;
        offered = f->cmbCCOGInvestorID->findText("CN0001") >= 0;
        // Index -1 leaves no id chosen although CN0001 was offered, so the submission has to stop
        // with the message.
        f->cmbCCOGInvestorID->setCurrentIndex(-1);
        QTest::mouseClick(f->FSubmit, Qt::LeftButton);
    };
    submittedPrice = -1;
    EXPECT_FALSE(control().ShowWorkDialog(nullptr, ccog, false));
    EXPECT_TRUE(offered);
    EXPECT_EQ(dialogs.lastText(), "CCOG InvestorID cannot be empty!");
    EXPECT_EQ(submittedPrice, -1);
}

TEST_F(OrderDialogControl, OrvoAmendShowsTheUsersDecimalSeparatorAndReadsLocaleFree) {
    make();
    accounts.env.services.item("D.X").setValue(3605, QString::number(0x40000));
    // A default-constructed QLocale is a copy of the current default, so this keeps the one to
    // restore.
    const QLocale saved;
    // Must come before the form is built and loaded, so that its fields are written with a decimal
    // comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TexchOrder e;
    e.orderNo = "E1";
    e.symbol = "D.X";
    e.qty = 3.5;
    e.price = 10.25;
    TORVOOrderAmendForm form;
    form.show();
    ASSERT_TRUE(form.LoadExchOrder("ExchOrder", &e));
    EXPECT_EQ(form.QtyEdt->text(), "3,5");
    EXPECT_EQ(form.PriceEdt->text(), "10,25");
    form.QtyEdt->clear();
    // The typed point has to show as the comma of the locale.
    QTest::keyClicks(form.QtyEdt, "0.25");
    EXPECT_EQ(form.QtyEdt->text(), "0,25");
    // On OK, "0,25" must be read as 0.25, not as 25 with a grouping comma.
    QTest::mouseClick(form.okbtn, Qt::LeftButton);
    // Restored before the ASSERT below, which would leave the test on failure and keep the German
    // default for later tests.
    QLocale::setDefault(saved);
    ASSERT_TRUE(form.ManualTradeRequested);
    EXPECT_EQ(form.AmendOrder->qty, 0.25);
    EXPECT_EQ(form.AmendOrder->price, 10.25);
}
