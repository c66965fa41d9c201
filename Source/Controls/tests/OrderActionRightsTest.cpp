/*
 * Drives TOrderActionControl against a test desk and checks two results: the set of action codes
 * it offers for an order, and the text line it sends or the refusal it keeps. The fixture builds
 * the environment, profile, order list and service in make, then captures lines through OnSend and
 * questions through OnConfirm. A test fills the settings first, calls make, adds orders to the
 * list and then calls the service. Lines are compared as pipe-separated text, often in full, so a
 * changed field order fails here. The profile and the risk model are process-wide instances, which
 * is why make writes the profile anew and TearDown detaches the model.
 */
#include "BookOrders.h"
#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "Kx2ApplicationProfile.h"
#include "LogCapture.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "RiskManModel.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "zubTrade.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <memory>

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TOrderActionSet and outside the anonymous one below. Failed comparisons then print the codes.
inline void PrintTo(const TOrderActionSet& set, std::ostream* os) {
    *os << '{' << set.toText().toStdString() << '}';
}

namespace {

// A desk service with the rights and settings of a case, an order list of user U1, every
// question answered Yes and every line it writes kept.
class OrderRights : public ::testing::Test {
protected:
    // May run several times in one test, as the table tests do. It reads clientApp, preference and
    // the profile fields only here, so a test sets them before the call. Pointers returned by add
    // belong to the list of that call and must not be used after the next one.
    void make(const QStringList& rights, int mode = 0) {
        // The service goes first because it holds a raw pointer to the list and was built on the
        // old environment.
        service.reset();
        env.reset();
        sent.clear();
        kinds.clear();
        asked.clear();
        env = std::make_unique<ordertest::OrderEnvironment>(mode);
        for (auto it = clientApp.cbegin(); it != clientApp.cend(); ++it)
            env->services.clientApp.insert(it.key(), it.value());
        for (auto it = preference.cbegin(); it != preference.cend(); ++it)
            env->services.preference.insert(it.key(), it.value());
        // SEHKTrade is granted in every case, so an empty rights list still means this one right.
        env->session->grant(QStringList{"SEHKTrade"} + rights);
        // The profile is a singleton that outlives the test. Writing all three fields each time,
        // defaults included, keeps the values of an earlier test from leaking in.
        TKx2ApplicationProfile::GetInstance().ReceiveOrdReq = receiveOrdReq;
        TKx2ApplicationProfile::GetInstance().UserType = userType;
        TKx2ApplicationProfile::GetInstance().ConnectionModeText = connectionModeText;
        list = std::make_unique<TZUBOrderList>();
        list->LoadUserTable("U1", "");
        service = std::make_unique<TOrderActionControl>();
        service->OrderList = list.get();
        // Returning true reports the line as sent. Each line and its kind are appended together,
        // so sent and kinds match by index until a test clears just one of them.
        service->OnSend = [this](const QByteArray& data, const QString&, int kind, int) {
            sent << QString::fromLatin1(data);
            kinds << kind;
            return true;
        };
        // The answer is read when the question comes, not when the handler is bound, so a test can
        // switch it between two actions without calling make again.
        service->OnConfirm = [this](const QString& text, rt::TMsgDlgType, rt::TMsgDlgButtons,
                                    int, bool) {
            asked << text;
            return answer;
        };
    }
    // The service is released before the list it points to. The global risk pointer is cleared
    // here because the model itself lives on until the fixture is destroyed, and the pointer would
    // otherwise dangle into the next test.
    void TearDown() override {
        service.reset();
        list.reset();
        TRiskManModel::SetInstance(nullptr);
        env.reset();
    }
    // The shape runs before loading, so the list receives the order with its final flags, user and
    // quantities. The returned pointer is the row itself, and tests change it in place.
    TzubOrder* add(const QString& no, int status, const std::function<void(TzubOrder&)>& shape = {}) {
        auto o = kx2test::deskOrder(no, status);
        if (shape)
            shape(*o);
        return list->loadOrder(std::move(o));
    }
    // Sets a limit for user U1. The model is created on first use and survives a later make, so a
    // second call updates the same instance.
    void approvalLimit(const char* name, double value) {
        if (!risk) {
            risk = std::make_unique<TRiskManModel>();
            TRiskManModel::SetInstance(risk.get());
        }
        TRiskManRecord r;
        r.TargetSystem = "ORD";
        r.ReceiverType = "13";
        r.ReceiverID = "U1";
        r.Attribute = name;
        // QString::number keeps six significant digits by default: 1000 becomes "1000", but
        // 1234567 would become "1.23457e+06". Use short values for exact limits.
        r.Value = QString::number(value);
        risk->GetRiskmanRecord("ORD", "13", "U1", name);
        risk->ApplyRecordUpdate(r);
    }
    // The line without its clock field.
    static QString timeless(QString line) {
        return line.remove(QRegularExpression("33\\|[0-9:]{8}\\|"));
    }

    QMap<QString, QString> clientApp, preference;
    bool receiveOrdReq = false;
    int userType = 0;
    QString connectionModeText;
    int answer = rt::mrYes;
    std::unique_ptr<ordertest::OrderEnvironment> env;
    std::unique_ptr<TZUBOrderList> list;
    std::unique_ptr<TRiskManModel> risk;
    std::unique_ptr<TOrderActionControl> service;
    QStringList sent, asked;
    QList<int> kinds;
    kx2test::LogCapture log;
};

// The codes a booked order is still expected to offer. The first case below compares the whole set
// with these plus 72 and 79, so a newly offered code shows up there.
const TOrderActionSet kEveryone{38, 47, 30, 31, 42, 43, 44, 55, 56};

// Takes the set by value, so the shared constant stays unchanged.
TOrderActionSet with(TOrderActionSet s, std::initializer_list<int> codes) {
    return s.insert(codes);
}

TEST(OrderActionSet, HoldsCodesUpTo95Only) {
    // 96 and -1 lie outside the range and are dropped without an error, while both ends, 0 and 95,
    // are kept. The text lists the codes in ascending order.
    TOrderActionSet s{0, 63, 64, 95, 96, -1};
    EXPECT_EQ(s.toText(), "0,63,64,95");
    EXPECT_FALSE(s.contains(96));
    s.remove(64);
    EXPECT_TRUE(s.containsAny({1, 95}));
    // Both ends of a range count, and the part above 95 is cut off: 89 to 100 leaves the seven
    // codes 89 to 95.
    EXPECT_EQ(TOrderActionSet::Range(89, 100).toText(), "89,90,91,92,93,94,95");
    EXPECT_EQ(TOrderActionSet({1, 2}).intersect({2, 3}), TOrderActionSet{2});
}

TEST_F(OrderRights, TheSetFollowsStateFlagsAndRights) {
    // Nearly all cases start from these rights, so a missing code is due to the order's state or
    // flags and not to a right the user lacks.
    const QStringList desk{"ORDAppr",   "ORDApprBal", "ORDApprPos", "ORDReject", "ORDReset",
                           "ORDInac",   "ORDActive",  "ORDChange",  "ORDCancel", "ORDConfirm",
                           "ORDBook",   "ORDPass",    "ORDVoid",    "ORDAdjAcc", "ORDBlxCanc",
                           "AIOEntry"};
    struct Case {
        const char* name;
        int status;
        std::function<void(TzubOrder&)> shape;
        std::function<void(const TOrderActionSet&)> check;
        // Added to the desk rights. The single entry "-" is a marker for no rights at all and is
        // never granted.
        QStringList rights;
    };
    const Case cases[] = {
        {"booked and not allocated: only unbook and what the later steps add", 1,
         [](TzubOrder& o) { o.statusFlags = 0x1; },
         [](const TOrderActionSet& s) { EXPECT_EQ(s, with(kEveryone, {72, 79})); }, {}},
        {"done with fills offers confirm", 3,
         [](TzubOrder& o) {
             o.fillQty = 1000;
             o.statusFlags = 0x8;
         },
         [](const TOrderActionSet& s) {
             EXPECT_TRUE(s.contains(9));
             // 7 and 49 both send a cancel line, as the dispatch test shows, so a finished order
             // must offer neither.
             EXPECT_FALSE(s.containsAny({7, 25, 49}));
         }, {}},
        {"pending manual trade: neither activate nor inactivate", 1,
         [](TzubOrder& o) { o.instruction = 0xA0020; },
         [](const TOrderActionSet& s) {
             // 0xA0020 contains the 0x20 bit that alone makes the next case offer 8. The remaining
             // bits, 0xA0000, must outrank it, or a pending manual trade could be activated.
             EXPECT_FALSE(s.containsAny({1, 8}));
             EXPECT_TRUE(s.contains(6));
         }, {}},
        {"inactive working order offers activate", 1,
         [](TzubOrder& o) { o.instruction = 0x20; },
         [](const TOrderActionSet& s) {
             // 1 and 8 exclude each other: the 0x20 bit replaces inactivate with activate.
             EXPECT_TRUE(s.contains(8));
             EXPECT_FALSE(s.contains(1));
         }, {}},
        {"status 0: bulk cancel, no single cancel", 0, {},
         [](const TOrderActionSet& s) {
             EXPECT_TRUE(s.contains(15) && s.contains(16));
             EXPECT_FALSE(s.contains(7));
         }, {}},
        {"a status the desk cannot name (6) is cancelled alone or in bulk", 6, {},
         [](const TOrderActionSet& s) {
             EXPECT_TRUE(s.contains(7) && s.contains(15) && s.contains(16));
             EXPECT_FALSE(s.containsAny({6, 20}));
         }, {}},
        {"a status the desk cannot name (99) is cancelled alone or in bulk", 99, {},
         [](const TOrderActionSet& s) { EXPECT_TRUE(s.contains(7) && s.contains(15)); }, {}},
        {"a confirmed order (7) offers no cancel", 7, {},
         [](const TOrderActionSet& s) { EXPECT_FALSE(s.containsAny({7, 15, 16})); }, {}},
        {"another user's FMS order offers nothing", 1,
         [](TzubOrder& o) {
             o.flags3 = 0x200;
             // The list is loaded for U1, so U2 makes this a foreign order. Even the codes that
             // need no right disappear.
             o.user = "U2";
         },
         [](const TOrderActionSet& s) { EXPECT_TRUE(s.isEmpty()); }, {}},
        {"own FMS order: combine and allocate, never change", 1,
         [](TzubOrder& o) { o.flags3 = 0x200; },
         [](const TOrderActionSet& s) {
             EXPECT_TRUE(s.contains(86) && s.contains(87));
             // The desk rights include ORDChange, so it is the 0x200 flag that takes change away.
             EXPECT_FALSE(s.containsAny({6, 20}));
         },
         {"CombineOrder", "AllocateOrder"}},
        {"APPRSEQ: a position and a balance shortfall offer both", 5,
         [](TzubOrder& o) {
             o.message = "Insufficient stock position; Insufficient balance";
             // The message names both shortfalls. This attribute lets both be reported, 12 for the
             // position and 11 for the balance; the next case has the same message without it and
             // gets 12 alone.
             o.extraAttrs << "APPRSEQ=1";
         },
         [](const TOrderActionSet& s) {
             EXPECT_TRUE(s.contains(11) && s.contains(12));
             EXPECT_TRUE(s.contains(10) && s.contains(51));
         }, {}},
        {"without APPRSEQ the position finder ends the search", 5,
         [](TzubOrder& o) { o.message = "Insufficient stock position; Insufficient balance"; },
         [](const TOrderActionSet& s) {
             EXPECT_TRUE(s.contains(12));
             EXPECT_FALSE(s.contains(11));
         }, {}},
        {"rights missing: the codes go, the ones for everyone stay", 1, {},
         [](const TOrderActionSet& s) {
             // 7 needs a right but 49 does not, although both lead to a cancel line. A change to
             // the rights of one must not be copied to the other blindly.
             EXPECT_FALSE(s.containsAny({5, 6, 7, 1, 20, 52, 68}));
             EXPECT_TRUE(s.contains(49) && s.contains(38) && s.contains(79));
         },
         {"-"}},
        {"fractional order without the right: no change", 1,
         [](TzubOrder& o) { o.flags3 = 0x2000000; },
         [](const TOrderActionSet& s) { EXPECT_FALSE(s.containsAny({6, 36, 37})); }, {}},
        {"deposit instruction keeps its cancel only with 83", 1,
         [](TzubOrder& o) { o.flags2 = 0x1; },
         [](const TOrderActionSet& s) {
             // An ordinary order of status 1 offers 49 even to a user without rights, as a case
             // above shows, so its absence here comes from the flag.
             EXPECT_FALSE(s.contains(49));
             EXPECT_FALSE(s.contains(6));
         }, {}},
        {"cross leg: no change, activate or inactivate", 1,
         [](TzubOrder& o) { o.extraAttrs << "CrossRef=X1"; },
         [](const TOrderActionSet& s) { EXPECT_FALSE(s.containsAny({1, 6, 8})); }, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new environment and list, so flags and rights of one case cannot affect
        // the next.
        make(c.rights == QStringList{"-"} ? QStringList{} : desk + c.rights);
        TzubOrder* o = add(QString("O%1").arg(++n), c.status, c.shape);
        c.check(service->GetOrderActions(nullptr, o));
    }
}

TEST_F(OrderRights, ApprovalBeyondTheUpperBoundGetsOnlyTheStepFourteenApproval) {
    make({"ORDAppr", "ORDApprBal", "ORDReject"});
    approvalLimit("APPRLMTUP", 1000);
    TzubOrder* o = add("O1", 5, [](TzubOrder& o) {
        // Net proceeds of 2000 exceed the limit of 1000, so the ordinary approvals 2 and 11 go
        // although the user holds their rights. Only 10 is left.
        o.rejectCode = -60001;
        o.setNetProceeds(2000);
    });
    TOrderActionSet s = service->GetOrderActions(nullptr, o);
    EXPECT_FALSE(s.containsAny({2, 11}));
    EXPECT_TRUE(s.contains(10));
    // Without ApprCWLOrder and SingleApprove nothing approves it.
    clientApp["ApprCWLOrder"] = "N";
    // The setting takes effect only through make, so the order and the limit are set up again. The
    // old row is gone with its list, hence the new assignment to o.
    make({"ORDAppr", "ORDApprBal", "ORDReject"});
    approvalLimit("APPRLMTUP", 1000);
    o = add("O1", 5, [](TzubOrder& o) {
        o.rejectCode = -60001;
        o.setNetProceeds(2000);
    });
    EXPECT_FALSE(service->GetOrderActions(nullptr, o).contains(10));
}

TEST_F(OrderRights, ADoneParentWithAConfirmedChildOffersNoConfirm) {
    make({"ORDConfirm"});
    TzubOrder child;
    child.zubOrderNo = "C1";
    // 0x20000000 marks the child and 0x10000000 the parent. Both sides are flagged before they are
    // linked.
    child.flags1 = 0x20000000;
    child.status = 7;
    TzubOrder* parent = add("P1", 2, [](TzubOrder& o) {
        o.flags1 = 0x10000000;
        o.fillQty = 500;
        o.statusFlags = 0x8;
    });
    parent->AddChildWorkOrder(&child);
    EXPECT_FALSE(service->GetOrderActions(nullptr, parent).contains(9));
    // The row is not reloaded in between, so the second result shows that the child's status is
    // read on each call. Caching the set would break this.
    child.status = 3;
    EXPECT_TRUE(service->GetOrderActions(nullptr, parent).contains(9));
}

// --- dispatch ---

TEST_F(OrderRights, DispatchSendsTheCodesLineOrKeepsTheRefusal) {
    // Dispatch is tested apart from the offered set: some cases pass a code the order's set would
    // not contain, to see whether the dispatch itself lets it through.
    const QStringList desk{"ORDCancel", "ORDConfirm", "ORDAppr", "ORDChange", "ORDInac"};
    const QString level =
        "You cannot access this level of order,Please contact your Dealer.\r\nOrder(s):O1";
    struct Case {
        const char* name;
        QStringList rights;
        bool receiveOrdReq;
        int status;
        std::function<void(TzubOrder&)> shape;
        int code;
        QString lineStart;  // empty: nothing sent
        // Empty for an action that goes through. It is compared in every case, so a successful
        // action must leave no refusal text behind.
        QString refusal;
    };
    const Case cases[] = {
        {"own cancel", desk, false, 1, {}, 7, "cancel|6|O1|13|U1|", ""},
        {"junior dealer, another's order", desk + QStringList{"ORDJuniorDealer"}, false, 1,
         [](TzubOrder& o) { o.user = "U2"; }, 7, "", "Can not change another user[U2] order[O1]!"},
        {"sales, another's order", desk + QStringList{"Sales"}, false, 1,
         [](TzubOrder& o) { o.user = "U2"; }, 7, "", level},
        {"sales may confirm anyone's", desk + QStringList{"Sales"}, false, 3,
         [](TzubOrder& o) { o.user = "U2"; }, 9, "confirm|6|O1|13|U1|", ""},
        {"parent without a dealer", desk + QStringList{"Sales"}, true, 1,
         [](TzubOrder& o) { o.flags1 = 0x10000000; }, 7, "",
         "You cannot operate on order [O1] before dealer assigned."},
        {"parent with a dealer, sales", desk + QStringList{"Sales"}, true, 1,
         [](TzubOrder& o) {
             o.flags1 = 0x10000000;
             // The only difference from the case before: with a dealer named here, the same sales
             // user may cancel the same parent order.
             o.extraAttrs << "DLR=D1";
         },
         7, "cancel|6|O1|", ""},
        {"code above 95", desk, false, 1, {}, 96, "", "Actions Checking failed,OnActionTake Exit"},
        {"approval-in on a waiting order", desk + QStringList{"ORDApprIn"}, false, 8,
         [](TzubOrder& o) { o.user = "U2"; }, 10, "activate|6|O1|13|U1|", ""},
        {"approval-in approves outside the order's set", QStringList{"ORDApprIn"}, false, 1,
         [](TzubOrder& o) { o.user = "U2"; }, 10, "activate|6|O1|13|U1|", ""},
        {"worked flag needs ORDWorking", desk, false, 1, {}, 30, "", "Action 30 needs ORDWorking"},
        {"inactivate", desk, false, 1, {}, 1, "change|6|O1|13|U1|", ""},
        {"cancel without question", desk, false, 1, {}, 49, "cancel|6|O1|", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiveOrdReq = c.receiveOrdReq;
        make(c.rights);
        // Answers any message box with OK for the rest of the case. Questions go through OnConfirm
        // instead and are answered by the fixture.
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
        TzubOrder* o = add("O1", c.status, c.shape);
        // The result is true for refused actions too, code 96 included. It says nothing about
        // success, so the sent line and LastActionRefusal are what tell the cases apart.
        EXPECT_TRUE(service->ExecuteOrderAction(nullptr, o, c.code));
        if (c.lineStart.isEmpty()) {
            EXPECT_TRUE(sent.isEmpty()) << sent.value(0).toStdString();
        } else {
            ASSERT_EQ(sent.size(), 1);
            EXPECT_TRUE(sent.first().startsWith(c.lineStart)) << sent.first().toStdString();
        }
        EXPECT_EQ(service->LastActionRefusal, c.refusal);
    }
}

TEST_F(OrderRights, ByNumberActsOnTheRowNamedAndExchangeOrdersByStatus) {
    make({"ORDCancel"});
    add("O1", 1);
    add("O2", 1);
    // Both rows are passed along, yet only the order named as the second argument is cancelled.
    // One line, not two, proves it.
    service->ExecuteOrderActionByNumber(nullptr, "O2", 7, {"O1", "O2"});
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().startsWith("cancel|6|O2|"));
    {
        // The message box shows the text of the message id, not the id.
        env->services.resources.insert("that a row is not selected",
                                       "Please note that a row is not selected.");
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        service->ExecuteOrderActionByNumber(nullptr, "O9", 7);
        EXPECT_EQ(dialogs.lastText(), "Please note that a row is not selected.");
    }

    // Exchange order E1 of order 77 on SEHK.
    TzubOrder* parent = add("77", 1);
    // This exchange order is never loaded into the list. Its zubOrderNo alone ties it to row 77,
    // whose flags decide below whether it may be cancelled.
    TexchOrder e;
    e.zubOrderNo = "77";
    e.orderNo = "E1";
    e.exchange = "SEHK";
    e.user = "U1";
    e.status = 1;
    sent.clear();
    service->ExecuteOrderAction(nullptr, &e, 7);
    service->ExecuteOrderAction(nullptr, &e, 21);
    ASSERT_EQ(sent.size(), 2);
    // 7 goes straight to the exchange and names only E1, while 21 sends cancelExch with the parent
    // number 77 as well.
    EXPECT_TRUE(sent.at(0).startsWith("direct|SEHK|cancel|7|E1|13|U1|")) << sent.at(0).toStdString();
    EXPECT_TRUE(sent.at(1).startsWith("cancelExch|6|77|7|E1|13|U1|")) << sent.at(1).toStdString();
    // A work order's exchange orders are not cancelled one by one; a declined question sends
    // nothing.
    parent->flags1 = 0x1;
    service->ExecuteOrderAction(nullptr, &e, 21);
    parent->flags1 = 0;
    answer = rt::mrNo;
    service->ExecuteOrderAction(nullptr, &e, 7);
    // Covers both attempts above: the one blocked by the parent's flag and the one answered No.
    EXPECT_EQ(sent.size(), 2);
    // Finished: only the amend dialog still opens.
    answer = rt::mrYes;
    e.status = 3;
    int amended = 0;
    // The comma operator counts the call and then returns true as the handler's result.
    service->OnAmendExchOrder = [&](void*, TexchOrder*) { return ++amended, true; };
    service->ExecuteOrderAction(nullptr, &e, 7);
    service->ExecuteOrderAction(nullptr, &e, 45);
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(amended, 1);
}

TEST_F(OrderRights, UnboundDialogsLogOneLineAndCopiesCarryTheirQuantity) {
    make({"ORDChange", "ORDCancel"});
    // 400 of the order's 1000 are filled. The copies below get their quantities from these two
    // numbers.
    TzubOrder* o = add("O1", 2, [](TzubOrder& o) { o.fillQty = 400; });
    service->OnChangeOrderAtPrice = nullptr;  // the dialog controller binds it by default
    service->ExecuteOrderAction(nullptr, o, 6);
    EXPECT_TRUE(log.contains("Change of order O1: no dialog bound", zubLogInfo));
    QList<std::pair<double, int>> copies;
    QString source;
    service->OnCopyOrder = [&](void*, TzubOrder* c) {
        copies.append({c->qty, c->side});
        source = c->ExtraAttr("CopySource");
        return true;
    };
    // Both events share one handler, so all three copies land in one list in call order and source
    // keeps the value of the last.
    service->OnReverseFilled = service->OnCopyOrder;
    service->ExecuteOrderAction(nullptr, o, 52);
    service->ExecuteOrderAction(nullptr, o, 56);
    service->ExecuteOrderAction(nullptr, o, 47);
    // 52 copies what is still open, 1000 - 400 = 600. 56 copies the full 1000, and 47 takes the
    // filled 400 and turns side 0 into 1.
    EXPECT_EQ(copies, (QList<std::pair<double, int>>{{600, 0}, {1000, 0}, {400, 1}}));
    EXPECT_EQ(source, "");  // the reverse copy is not marked as the book's
    EXPECT_EQ(o->zubOrderNo, "O1");
}

// --- lines ---

TEST_F(OrderRights, ChangeLinesKeepEveryRepeatedTagInOrder) {
    // Ends up as the last field of the change line, 488 with D7.
    clientApp = {{"DESK", "D7"}};
    preference = {{"ConfirmationChangeOrd", "n"}};
    // No change right is granted, and ChangeOrder still sends. Rights are checked where actions
    // are offered and dispatched, so a caller that uses it directly has to check them itself.
    make({});
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5)));
    TzubOrder* listed = add("O1", 1);
    // Changes are made on a copy and the listed row stays as it was. The copy's number must match
    // a row, as the O9 check below shows.
    TzubOrder c;
    c.assign(*listed);
    c.price = 61;
    // The three bits add up to 1048576 + 2048 + 4 = 1050628, the number sent after tag 40.
    c.instruction = 0x100000 | 0x800 | 4;
    c.price1 = 59.5;
    c.setExpiryDate("20261231");
    c.gtcOriginal = QStringList{"A", "B"};
    // The bar separates fields, so one inside free text has to be escaped. Sent raw, it would
    // shift every field after it.
    c.userRef = "R|1";
    ASSERT_TRUE(service->ChangeOrder(nullptr, &c));
    ASSERT_EQ(sent.size(), 1);
    // The pair 40 and 41 stands in the line twice. Comparing the whole text pins both the
    // repetition and its place, so gathering the tags in a map would fail here.
    EXPECT_EQ(sent.first(),
              "change|6|O1|13|U1|33|09:30:05|3|61|4|1000|495|20261231|1304|A,B|400|D|"
              "40|1050628|41|59.5|40|1050628|41|59.5|74|R&#124;1|488|D7|");

    // With the flags: the change, then the flag word alone.
    sent.clear();
    c.instruction = 0;
    c.flags3 = 0x40;
    ASSERT_TRUE(service->ChangeOrderAndFlags(nullptr, &c));
    ASSERT_EQ(sent.size(), 2);
    // 0x40 goes out as decimal 64, in a second line that follows the change.
    EXPECT_EQ(sent.at(1), "schange|6|O1|13|U1|491|64|");

    // Unlisted or nil: nothing, and no question read it.
    sent.clear();
    c.zubOrderNo = "O9";
    EXPECT_FALSE(service->ChangeOrder(nullptr, &c));
    EXPECT_FALSE(service->ChangeOrder(nullptr, nullptr));
    EXPECT_FALSE(service->ChangeOrderReference(nullptr, &c));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(OrderRights, AMasterUserMarksTheChangesOfOtherAccounts) {
    preference = {{"ConfirmationChangeOrd", "n"}};
    userType = 9;
    connectionModeText = "M";
    make({}, 1);
    // Account 1001 differs from the user U1, so the line names LastMaster and U1 in 485 and 486.
    // Once the account is U1, the same two tags carry the order's own reference name and value.
    TzubOrder* listed = add("O1", 1, [](TzubOrder& o) { o.account = "1001"; });
    TzubOrder c;
    c.assign(*listed);
    ASSERT_TRUE(service->ChangeOrder(nullptr, &c));
    EXPECT_TRUE(sent.last().contains("|485|LastMaster|486|U1|")) << sent.last().toStdString();
    listed->account = c.account = "U1";
    c.setSysRefName("N");
    c.setSysRefValue("V");
    ASSERT_TRUE(service->ChangeOrder(nullptr, &c));
    EXPECT_TRUE(sent.last().contains("|485|N|486|V|")) << sent.last().toStdString();
}

TEST_F(OrderRights, AOGuardAndParentMinimumQuantity) {
    preference = {{"ConfirmationChangeOrd", "n"}};
    clientApp = {{"ChangeDownCheck", "Y"}};
    make({});
    // Bit 0x200 with price 0 makes this an AO order without a price. Giving it 10.5 is refused,
    // while a change that keeps the price at 0 passes.
    TzubOrder* listed = add("O1", 1, [](TzubOrder& o) {
        o.instruction = 0x200;
        o.price = 0;
    });
    TzubOrder c;
    c.assign(*listed);
    c.price = 10.5;
    {
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        EXPECT_FALSE(service->ChangeOrder(nullptr, &c));
        EXPECT_EQ(dialogs.lastText(), "Change price not allowed for AO order.");
    }
    EXPECT_TRUE(log.contains("AO order without price info,change order failed", zubLogInfo));
    c.price = 0;
    EXPECT_TRUE(service->ChangeOrder(nullptr, &c));

    // A desk parent work order with 3000 committed: 2000 refused, told even with the
    // change confirmation off; 3000 passes.
    TzubOrder childA, childB;
    for (TzubOrder* child : {&childA, &childB}) {
        child->flags1 = 0x20000000;
        child->status = 1;
        // Two children of 1500 commit 3000, the least the parent may be reduced to.
        child->qty = 1500;
    }
    childA.zubOrderNo = "C1";
    childB.zubOrderNo = "C2";
    TzubOrder* parent = add("P1", 1, [](TzubOrder& o) {
        o.flags1 = 0x10000000;
        o.qty = 5000;
    });
    parent->AddChildWorkOrder(&childA);
    parent->AddChildWorkOrder(&childB);
    TzubOrder p;
    p.assign(*parent);
    p.qty = 2000;
    {
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        EXPECT_FALSE(service->ChangeOrder(nullptr, &p));
        EXPECT_EQ(dialogs.lastText(), "Change failed,minimum quantity:3000");
    }
    p.qty = 3000;
    // The bound is inclusive: exactly 3000 is accepted, 2000 is not.
    EXPECT_TRUE(service->CheckParentMinimumQty(p));
}

TEST_F(OrderRights, StateActionLines) {
    // With this setting CancelOrder refuses the work order O3 at the end of the test, before any
    // line is sent.
    clientApp = {{"CancelParent", "N"}};
    make({"ORDPendRej", "ORDReject"});
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5)));
    TzubOrder* inactive = add("O1", 1, [](TzubOrder& o) { o.instruction = 0x20; });
    TzubOrder* cpnd = add("O2", 8, [](TzubOrder& o) { o.message = "why|not"; });
    TzubOrder* work = add("O3", 1, [](TzubOrder& o) { o.flags1 = 0x1; });
    preference["ConfirmationActOrd"] = "n";
    EXPECT_TRUE(service->ActivateOrder(inactive));
    // Activation travels as a change line. The value after tag 40 is the lowest signed 32-bit
    // number, so only the top bit is set and the order's own 0x20 is not repeated.
    EXPECT_EQ(sent.last(), "change|6|O1|13|U1|33|09:30:05|40|-2147483648|400|D|");
    EXPECT_TRUE(service->RejectOrder(nullptr, cpnd, false));
    EXPECT_EQ(sent.last(), "reject|6|O2|13|U1|33|09:30:05|25|why&#124;not|5|8|400|D|487|"
                           "ActOrg=KX2TEST,opflag=D|187|force|");
    service->ApproveOrder(cpnd);
    // Approval sends the verb activate, which ActivateOrder does not use. Matching a line to its
    // method by the verb's name would mix up the two.
    EXPECT_EQ(sent.last(), "activate|6|O2|13|U1|188||33|09:30:05|5|8|400|D|");
    EXPECT_TRUE(service->ResetOrder(cpnd));
    EXPECT_EQ(sent.last(), "reset|6|O2|13|U1|33|09:30:05|");
    const int before = sent.size();
    EXPECT_FALSE(service->CancelOrder(nullptr, work));
    EXPECT_EQ(sent.size(), before);
}

TEST_F(OrderRights, ExchangeTradeAndAttributeLines) {
    make({});
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5)));
    TexchOrder e;
    e.zubOrderNo = "77";
    e.orderNo = "E1";
    e.qty = 2000;
    e.price = 10;
    EXPECT_TRUE(service->ChangeExchOrder(nullptr, &e));
    // Only the quantity 2000 is in the line. The price set above is not sent.
    EXPECT_EQ(sent.last(), "changeExch|6|77|7|E1|4|2000|13|U1|33|09:30:05|400|D|");

    // The exchange of a trade without one comes from its exchange order.
    add("77", 2);
    auto sub = std::make_unique<TexchOrder>();
    sub->zubOrderNo = "77";
    sub->orderNo = "E1";
    sub->exchange = "SEHK";
    // Loaded so that the trade's exchange can be found: T1 names E1, and E1 supplies SEHK for the
    // direct line.
    list->loadExchOrder(std::move(sub));
    TzubTrade t;
    t.status = 3;
    t.tradeNo = "T1";
    t.exchNo = "E1";
    t.orderNo = "77";
    t.principal = 11;
    t.fillQty = 100;
    t.fillPrice = 10;
    service->ModifyTrade(nullptr, &t);
    ASSERT_FALSE(sent.isEmpty());
    const QString modify = sent.last();
    EXPECT_TRUE(modify.startsWith("direct|SEHK|modifytrade|7|E1|8|T1|")) << modify.toStdString();
    EXPECT_TRUE(modify.contains("|46|11|"));
    EXPECT_TRUE(modify.endsWith("|400|D|101|0|47|0|")) << modify.toStdString();
    // A trade in status 2 cannot be rejected. Counting the lines shows it, since the last line
    // would look the same either way.
    t.status = 2;
    const int before = sent.size();
    service->RejectTrade(nullptr, &t);
    EXPECT_EQ(sent.size(), before);

    // Neither 11 nor 12 is in the list, so these two calls work from the number alone, unlike
    // ChangeOrderReference, which returns false for an unlisted order.
    EXPECT_TRUE(service->ChangeOrderRefFlags("11", "BK", 5));
    EXPECT_EQ(sent.last(), "schange|6|11|40|5|13|U1|74|BK|");
    TzubOrder plain;
    plain.zubOrderNo = "12";
    EXPECT_TRUE(service->SyncOrderRef(nullptr, &plain));
    EXPECT_EQ(sent.last(), "schange|6|12|13|U1|");
}

TEST_F(OrderRights, PassingOrdersSetsUpTheListsOfTheirOwner) {
    make({});
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5)));
    add("11", 1, [](TzubOrder& o) { o.user = "A"; });
    add("12", 1, [](TzubOrder& o) { o.user = "A"; });
    // Owns the copies, while orders holds plain pointers to them, so it has to outlive both
    // PassOrders calls.
    std::vector<std::unique_ptr<TzubOrder>> copies;
    QList<TzubOrder*> orders;
    for (const char* no : {"11", "12"}) {
        auto c = std::make_unique<TzubOrder>();
        c->zubOrderNo = no;
        c->user = "B";  // the dialog's copy names the receiver
        c->account = "A1";
        c->setSysRefName("PASS");
        c->setSysRefValue("B");
        orders << c.get();
        copies.push_back(std::move(c));
    }
    EXPECT_TRUE(service->PassOrders(orders, nullptr));
    // Each order gives two lines, the list setup before the change. The setup names A, the owner
    // of the listed row, although the copy already says B; taking the user from the copy would
    // address the wrong list.
    EXPECT_EQ(sent, QStringList({"listsetup|ORD_A|ORD_11|",
                                 "schange|6|11|13|U1|485|PASS|486|B|33|09:30:05|400|D|",
                                 "listsetup|ORD_A|ORD_12|",
                                 "schange|6|12|13|U1|485|PASS|486|B|33|09:30:05|400|D|"}));
    // The setup lines go out as kind 0 and the changes as kind 1, alternating with the lines
    // above.
    EXPECT_EQ(kinds, QList<int>({0, 1, 0, 1}));
    // Disconnected: nothing at all.
    sent.clear();
    service->Connected = false;
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
    EXPECT_FALSE(service->PassOrders(orders, nullptr));
    EXPECT_TRUE(sent.isEmpty());
}

}  // namespace
