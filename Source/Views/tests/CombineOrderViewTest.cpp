// The combine-order view over an order list and an account model: which orders it lists,
// which picks it refuses, the combined order it builds and what "Combine" sends.

#include "Account.h"
#include "AccountTestSupport.h"
#include "FlyNodes.h"
#include "FmsOrderModel.h"
#include "GlobalSelection.h"
#include "AcctEdit.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseFlyGridView.h"
#include "Kx2CombineOrderView.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "UserProfile.h"
#include "rtDialogs.h"
#include "rtTreeGrid.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <QCheckBox>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kMasterText = "The order can't combine, bescause the master account isn't the same";
const QString kTypeText = "The order can't combine, bescause the account type isn't the same";

// The fixture runs the view without a server: the singletons it reads are pointed at members of
// this class, the order control's outgoing lines land in sent, dialog texts land in shown, and
// confirmations are answered with confirm. Anything that happens to an order later has to be fed
// in through update().
class CombineOrderView : public ::testing::Test {
protected:
    CombineOrderView() {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        // This and the other singletons below hold plain addresses of members, so the destructor
        // has to clear them before the members go.
        TAccountModel::SetInstance(&accounts);
        // M1 is a master with the sub-accounts M1-1 and M1-2; M2-1 is under another master.
        account("M1", 10, "", "");
        account("M1-1", 1, "M1", "");
        account("M1-2", 1, "M1", "");
        // M2 itself is never added. M2-1 merely names it as its master, which is enough for the
        // master comparison.
        account("M2-1", 1, "M2", "");
        // The four T accounts have no master, so pairs of them show what is compared when the
        // master is empty on both sides.
        account("TA", 0, "", "A");
        account("TS", 0, "", "S");
        account("TH", 0, "", "H");
        account("TX", 0, "", "X");
        // M1-A and M1-S share the master M1 and differ only in customer type. A pair of them
        // passes the master check and is stopped by the type check.
        account("M1-A", 1, "M1", "A");
        account("M1-S", 1, "M1", "S");
        list.LoadUserTable("U1", "");
        list.loaded = true;
        TZUBOrderList::setInstance(&list);
        fms = std::make_unique<TFmsOrderModel>(&list);
        TFmsOrderModel::SetInstance(fms.get());
        service.OrderList = &list;
        // Returning true reports each line as sent, so the order control carries on as after a
        // successful send.
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        // The answer is read from confirm at the moment of asking, so a test can still change it
        // after the fixture is built.
        service.OnConfirm = [this](const QString&, rt::TMsgDlgType, rt::TMsgDlgButtons, int,
                                   bool) { return int(confirm); };
        TOrderActionControl::SetInstance(&service);
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            shown << r.text;
            return int(rt::mrOk);
        });
        env.session->grant({"SEHKTrade", "ORDCancel", "ORDChange", "CombineOrder"});
        // The queued quantity as the server reports it (122).
        env.services.clientApp["CalcORDQueQtyByUI"] = "N";
    }
    // The view goes first, while the models it shows are still installed, and fms goes before the
    // list it was built over. The account selection outlives the fixture, so it is emptied here to
    // keep one test's choice from filtering the next one's list.
    ~CombineOrderView() override {
        delete view;
        rt::setDialogHook(previousHook);
        TOrderActionControl::SetInstance(nullptr);
        TFmsOrderModel::SetInstance(nullptr);
        fms.reset();
        TZUBOrderList::setInstance(nullptr);
        TAccountModel::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TGlobalSelection::GetInstance().setValue(10, "");
    }
    void account(const QString& id, int role, const QString& master, const QString& type) {
        TAccount* a = accounts.add(id);
        a->RoleType = role;
        a->MasterAccount = master;
        a->CustomerType = type;
    }
    // The defaults describe an order that the view lists and lets the user pick: flag word 491 is
    // 0x200, 489 is 1, and the user is U1. Tests change a single argument to see what that one
    // property does.
    TzubOrder* order(const QString& no, const QString& acct, double qty, double price = 10.5,
                     int side = 0, const QString& symbol = "00005", int status = 1,
                     int f491 = 0x200, int f489 = 1, const QString& user = "U1") {
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = no;
        o->account = acct;
        o->user = user;
        o->symbol = symbol;
        o->side = side;
        o->status = status;
        o->qty = qty;
        o->price = price;
        o->exchange = "SEHK";
        o->currency = "HKD";
        o->flags3 = f491;
        o->flags1 = f489;
        list.loadOrder(std::move(o));
        // The list owns the order after the move and o is empty, so the pointer handed back is
        // looked up again by its number.
        return list.getOrderByOrderNum(no);
    }
    // An update of a listed order as the server would send it.
    void update(const QString& no, const std::function<void(TzubOrder&)>& change) {
        // The copy starts from the listed order, so only what the callback touches differs. The
        // list takes it in as a whole order, and a field left out would look like a change.
        auto u = std::make_unique<TzubOrder>();
        u->assign(*list.getOrderByOrderNum(no));
        change(*u);
        list.ProcessZUBOrderReceived(std::move(u));
    }
    // No test has an order numbered X. The default parameter therefore selects nothing, but still
    // turns on the display of every account, so orders can be picked whatever account is selected.
    void open(const QString& params = "OrderNum=X") {
        view = TKx2CombineOrderFrm::CreateView();
        view->SetParams({params});
    }
    // The combined order is expected as the single top node of its grid. With no node, or more
    // than one, the row passed on is null.
    QString combinedCell(int attr) {
        TFlyNodes* row = view->CombineGrid->Nodes()->GetCount() == 1
                             ? view->CombineGrid->Nodes()->GetNode(0)
                             : nullptr;
        return view->CellText(view->CombineGrid, row, attr);
    }
    // Column 6000 shows the pick. The tests tell three states apart: "True" while picked, "False"
    // once a pick has been taken back, and empty for an order that was never accepted.
    QString pickCell(const QString& no) {
        return view->CellText(view->OrderGrid, view->OrderRow(no), 6000);
    }

    ordertest::OrderEnvironment env;
    accounttest::TestAccountModel accounts;
    TZUBOrderList list;
    std::unique_ptr<TFmsOrderModel> fms;
    TOrderActionControl service;
    // A plain pointer that the destructor deletes. A test that opens several views has to delete
    // the old one and either null or replace the pointer before the fixture ends.
    TKx2CombineOrderFrm* view = nullptr;
    rt::DialogHook previousHook;
    rt::TModalResult confirm = rt::mrYes;
    QStringList sent, shown;
};

}  // namespace

// Follows one combination from pick to send: 100 + 200 + 300 gives 600 on the master M1, and the
// first picked order lends its price and its number, which becomes the id O1.comb.
TEST_F(CombineOrderView, ThreeOrdersOfOneMasterBecomeOneOrderAndCarryItsId) {
    order("O1", "M1-1", 100);
    order("O2", "M1-2", 200);
    order("O3", "M1-1", 300);
    open();
    for (const QString& no : {"O1", "O2", "O3"})
        view->TogglePick(no);
    // The pick keeps the order of picking. That matters because the first entry supplies the
    // price, the flags and the id of the combined order.
    ASSERT_EQ(view->Pick(), QStringList({"O1", "O2", "O3"}));
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
    EXPECT_EQ(pickCell("O2"), "True");
    // The combined order: the sum on the master, at the first order's price.
    EXPECT_EQ(combinedCell(10), "M1");
    EXPECT_EQ(combinedCell(16), "600");
    EXPECT_EQ(combinedCell(0), "00005");

    view->btnCombineClick();
    // One line adds the combined order and one line per child refers to it, 1 + 3 = 4. The
    // assertion stops the test here if lines are short, as sent[0] to sent[3] are read below.
    ASSERT_EQ(sent.size(), 4) << sent.join('\n').toStdString();
    const QString add = sent[0];
    EXPECT_TRUE(add.startsWith("add|")) << add.toStdString();
    // Each text is a field number with its value, closed by bars on both sides. Thus "|4|600|"
    // matches neither "|14|600|" nor "|4|6000|".
    for (const char* field : {"|10|M1|", "|4|600|", "|3|10.5|", "|485|combineKey|",
                              "|486|O1.comb|", "|13|U1|"})
        EXPECT_TRUE(add.contains(field)) << field << " in " << add.toStdString();
    // The flag word 491 of the first order with the combined bit: 0x210.
    EXPECT_TRUE(add.contains("|491|528|")) << add.toStdString();
    // The count starts at 1 because sent[0] is the add. The children follow in pick order, so
    // sent[2] belongs to O2.
    for (int i = 1; i <= 3; ++i) {
        const QString no = QStringLiteral("O%1").arg(i);
        EXPECT_TRUE(sent[i].startsWith("schange|")) << sent[i].toStdString();
        EXPECT_TRUE(sent[i].contains("|6|" + no + "|")) << sent[i].toStdString();
        EXPECT_TRUE(sent[i].contains("|485|combineRef|486|O1.comb|")) << sent[i].toStdString();
    }
    // The combined-order model knows the children before the server tags them.
    TFmsChildOrders* children = fms->ChildOrdersOf("O1.comb");
    ASSERT_EQ(children->Count(), 3);
    // A successful send empties the pick and the preview, so another click on Combine starts from
    // nothing instead of repeating the orders.
    EXPECT_TRUE(view->Pick().isEmpty());
    EXPECT_EQ(pickCell("O1"), "False");
    EXPECT_EQ(view->CombineGrid->Nodes()->GetCount(), 0);
}

// Each case picks F and then tries S against it, expecting the first check that fails to name the
// reason. TA with TS differs in type as well, yet the master text is expected, so the master is
// compared before the type.
TEST_F(CombineOrderView, PicksThatCannotGoTogetherAreRefused) {
    struct Case {
        const char* firstAccount;
        const char* secondAccount;
        double secondPrice;
        int secondSide;
        const char* secondSymbol;
        // Empty when the two orders may go together.
        QString refusal;
    } cases[] = {
        {"M1-1", "M2-1", 10.5, 0, "00005", kMasterText},
        {"M1-1", "M1-2", 10.5, 0, "00005", ""},
        // Neither has a master: the same account passes, another does not.
        {"TH", "TH", 10.5, 0, "00005", ""},
        {"TA", "TS", 10.5, 0, "00005", kMasterText},
        {"M1-A", "M1-S", 10.5, 0, "00005", kTypeText},
        {"M1-1", "M1-A", 10.5, 0, "00005", kTypeText},
        {"M1-1", "M1-1", 10.50000001, 1, "00005",
         "The order can't combine, bescause the B/S isn't the same"},
        {"M1-1", "M1-1", 10.6, 0, "00005",
         "The order can't combine, bescause the price isn't the same"},
        {"M1-1", "M1-1", 10.5, 0, "00011",
         "The order can't combine, bescause the symbol isn't the same"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.firstAccount) + " " + c.secondAccount);
        // F and S are reused by every case and only the first message is read, so both the orders
        // and the messages of the previous case have to go.
        list.clearOrders();
        shown.clear();
        order("F", c.firstAccount, 100);
        order("S", c.secondAccount, 100, c.secondPrice, c.secondSide, c.secondSymbol);
        open("OrderNum=F");
        view->TogglePick("F");
        view->TogglePick("S");
        // value(0) yields an empty string when no message was shown, which equals the empty
        // refusal of an accepted pair.
        EXPECT_EQ(shown.value(0), c.refusal);
        EXPECT_EQ(view->Pick().size(), c.refusal.isEmpty() ? 2 : 1);
        EXPECT_EQ(pickCell("S"), c.refusal.isEmpty() ? "True" : "");
        // The comma expression deletes the view and then stores null, so neither the next open()
        // loses a live view nor the destructor deletes this one again.
        view = (delete view, nullptr);
    }
}

// Pairs are tried in both directions because the result must not depend on which order was picked
// first. TH with TX passes although H and X differ: types outside the special ones mix freely.
TEST_F(CombineOrderView, CustomerTypesAShAndGOnlyGoWithTheirOwnType) {
    // The type test on its own, whichever account comes first.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {{"TA", "TS", false}, {"TS", "TA", false}, {"TA", "TH", false},
                 {"TH", "TA", false}, {"TH", "TX", true},  {"TA", "TA", true}};
    for (const Case& c : cases)
        EXPECT_EQ(TKx2CombineOrderFrm::SameAccountType(c.a, c.b), c.same) << c.a << c.b;
    // A master belongs to its own group: M1 has no master of its own, but it is the master that
    // M1-2 names.
    EXPECT_TRUE(TKx2CombineOrderFrm::SameMasterAccount("M1", "M1-2"));
    EXPECT_FALSE(TKx2CombineOrderFrm::SameMasterAccount("M1-1", "M2-1"));
}

TEST_F(CombineOrderView, FuturesAreRefusedOnceTheirImageIsKnown) {
    order("F1", "M1-1", 1, 20000, 0, "HSIZ6");
    order("F2", "M1-1", 1, 20000, 0, "HSIZ6");
    // Field 22 is filled in while the item still has no image. The first pick below passes all the
    // same, so it is the image and not the value that brings the check into force.
    env.services.item("HSIZ6", 0).setValue(22, "2");
    open("OrderNum=F1");
    view->TogglePick("F1");  // no image yet: it passes
    EXPECT_EQ(view->Pick(), QStringList{"F1"});
    env.services.item("HSIZ6", 1);
    view->TogglePick("F2");
    EXPECT_EQ(shown.value(0), "Not support futures or options order combine!");
    // The refusal concerns F2 alone. F1, accepted before the image was there, is not thrown out
    // afterwards.
    EXPECT_EQ(view->Pick(), QStringList{"F1"});
}

// Covers orders that change while they are picked. The preview has to follow the remaining pick,
// from 600 to 400 without O2 and to 100 without O3.
TEST_F(CombineOrderView, AnOrderThatCannotBeCombinedAnyMoreLeavesThePick) {
    order("O1", "M1-1", 100);
    order("O2", "M1-1", 200);
    order("O3", "M1-1", 300);
    open();
    for (const QString& no : {"O1", "O2", "O3"})
        view->TogglePick(no);
    ASSERT_EQ(combinedCell(16), "600");
    // O2 gets queued at the exchange: it drops out and the combined order shrinks.
    update("O2", [](TzubOrder& o) { o.serverQueueQty = 200; });
    EXPECT_EQ(view->Pick(), QStringList({"O1", "O3"}));
    // O2 keeps its row and only loses its mark, unlike O3 below, which disappears from the list.
    EXPECT_EQ(pickCell("O2"), "False");
    EXPECT_EQ(combinedCell(16), "400");
    // O3 is combined elsewhere: it loses its row and leaves the pick as well.
    update("O3", [](TzubOrder& o) { o.flags3 |= 0x20; });
    EXPECT_EQ(view->OrderRow("O3"), nullptr);
    EXPECT_EQ(view->Pick(), QStringList{"O1"});
    EXPECT_EQ(combinedCell(16), "100");
    // Picking a queued order is refused with its status.
    shown.clear();
    view->TogglePick("O2");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("The order can't combine, bescause the order's status is "))
        << shown[0].toStdString();
    // A leftover placeholder would mean that the status text was never put into the message.
    EXPECT_FALSE(shown[0].contains("%s"));
    // One order is not enough to combine.
    shown.clear();
    view->btnCombineClick();
    EXPECT_EQ(shown, QStringList{"You must select two or more orders to combine!"});
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(CombineOrderView, AnOrderNotConfirmedSendsNoReferenceAndKeepsThePick) {
    order("O1", "M1-1", 100);
    order("O2", "M1-2", 200);
    open();
    view->TogglePick("O1");
    view->TogglePick("O2");
    // Set after the picks, as the question is asked only when Combine is clicked.
    confirm = rt::mrNo;
    view->btnCombineClick();
    // Other lines are tolerated here. What must not go out is a reference from a child to a
    // combined order that the user declined.
    for (const QString& line : sent)
        EXPECT_FALSE(line.contains("combineRef")) << line.toStdString();
    EXPECT_EQ(view->Pick(), QStringList({"O1", "O2"}));
    // The local model must not tie O1 to a parent either, or it would count as a child of an order
    // that does not exist.
    EXPECT_EQ(fms->GetParentOrder(list.getOrderByOrderNum("O1")), nullptr);
}

TEST_F(CombineOrderView, ListsOnlyTheUsersOpenFmsOrdersOfTheAccount) {
    order("O1", "M1-1", 100);
    order("O2", "M2-1", 100);
    // N1 to N4 each depart from a listed order in one respect only, so a row that turns up points
    // straight at the filter that let it through.
    order("N1", "M1-1", 100, 10.5, 0, "00005", 1, 0);           // not an FMS order
    order("N2", "M1-1", 100, 10.5, 0, "00005", 1, 0x200, 0);    // 489 bit 0 clear
    order("N3", "M1-1", 100, 10.5, 0, "00005", 1, 0x210);       // a combined order
    order("N4", "M1-1", 100, 10.5, 0, "00005", 1, 0x200, 1, "U2");  // another dealer's
    // The account is chosen before the view is created, and open() is avoided because its OrderNum
    // parameter would lift the account filter under test.
    TGlobalSelection::GetInstance().setValue(10, "M1");
    view = TKx2CombineOrderFrm::CreateView();
    EXPECT_NE(view->OrderRow("O1"), nullptr);  // a sub-account of the chosen master
    EXPECT_EQ(view->OrderRow("O2"), nullptr);
    for (const char* no : {"N1", "N2", "N3", "N4"})
        EXPECT_EQ(view->OrderRow(no), nullptr) << no;
    // The OrderNum parameter shows every account and selects the order without picking it.
    view->SetParams({"OrderNum=O2"});
    EXPECT_TRUE(view->cbShowAll->isChecked());
    ASSERT_NE(view->OrderRow("O2"), nullptr);
    EXPECT_TRUE(view->OrderGrid->DataGrid->IsNodeSelected(view->OrderRow("O2")));
    EXPECT_TRUE(view->Pick().isEmpty());
    // Show All is kept in the layout and comes back with it.
    const QByteArray layout = view->GetLayoutData();
    EXPECT_TRUE(GetString(layout).contains("ShowAllCheckBox=1"));
    delete view;
    view = TKx2CombineOrderFrm::CreateView();
    // The selection is still M1 and a new view starts without Show All, so O2 is hidden again.
    // This proves that its return below comes from the layout.
    EXPECT_EQ(view->OrderRow("O2"), nullptr);
    view->SetLayoutData(layout);
    EXPECT_TRUE(view->ShowAll());
    EXPECT_NE(view->OrderRow("O2"), nullptr);
}

// Type 10 appears with both connections: it may choose with "M" and may not with "I", so the type
// alone does not decide. The lower-case "m" shows that the connection is compared without regard
// to case.
TEST_F(CombineOrderView, InIModeOnlyAMasterUserMayChooseTheAccount) {
    TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    profile.Mode = 1;
    struct Case {
        int userType;
        const char* connection;
        bool enabled;
    } cases[] = {{10, "M", true}, {9, "m", true}, {1, "I", false}, {10, "I", false}};
    for (const Case& c : cases) {
        profile.UserType = c.userType;
        profile.ConnectionModeText = c.connection;
        // Each case gets a view of its own, created after the profile has been set up for it.
        view = TKx2CombineOrderFrm::CreateView();
        EXPECT_EQ(view->edtAccount->isEnabled(), c.enabled) << c.userType << c.connection;
        EXPECT_EQ(view->cbShowAll->isEnabled(), c.enabled) << c.userType << c.connection;
        view = (delete view, nullptr);
    }
}
