#include "AccountTestSupport.h"
#include "CommaDecimalLocale.h"
#include "DialogAnswerer.h"
#include "FrozenClock.h"
#include "Kx2Utils.h"
#include "rtClock.h"
#include "rtSysUtils.h"

#include <ctime>
#include "Kx2EventMgr.h"
#include "LogCapture.h"
#include "OrderActionControl.h"
#include "OrderEnvironment.h"
#include "OrderMessageDlg.h"
#include "RiskManModel.h"
#include "zubOrder.h"
#include "zubOrderModel.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>
#include <optional>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// One line handed to the command writer.
struct OrderActionSentLine {
    QString line;
    QString key;
    int kind = 0;
};

// A service in a mode, with its settings, its writer capturing the lines and dialogs that
// a test answers.
class OrderActionFixture : public ::testing::Test {
protected:
    void make(int mode = 0) {
        // The old environment goes first: it resets the process-wide stores as it goes.
        service.reset();
        env.reset();
        env = std::make_unique<ordertest::OrderEnvironment>(mode);
        for (auto it = clientApp.cbegin(); it != clientApp.cend(); ++it)
            env->services.clientApp.insert(it.key(), it.value());
        for (auto it = preference.cbegin(); it != preference.cend(); ++it)
            env->services.preference.insert(it.key(), it.value());
        env->session->grant({"SEHKTrade", "HKFETrade"});
        service = std::make_unique<TOrderActionControl>();
        service->OnSend = [this](const QByteArray& data, const QString& key, int kind, int) {
            sent.append({QString::fromLatin1(data), key, kind});
            return writerAccepts;
        };
        service->IsTradeWarning = [this](double, double) { return tradeWarning; };
    }
    void TearDown() override {
        service.reset();
        env.reset();
    }
    // An SEHK order of account A1: buy 1,000 of 00005 at 60.5.
    static std::unique_ptr<TzubOrder> order(const QString& exchange = "SEHK", int side = 0,
                                            double qty = 1000, double price = 60.5) {
        auto o = std::make_unique<TzubOrder>();
        o->symbol = exchange == "HKFE" ? "HSIZ6" : "00005";
        o->account = "A1";
        o->exchange = exchange;
        o->side = side;
        o->qty = qty;
        o->price = price;
        o->currency = "HKD";
        return o;
    }
    QStringList lines() const {
        QStringList out;
        for (const OrderActionSentLine& s : sent)
            out << s.line;
        return out;
    }
    static QString field(const QString& line, int tag) {
        const QStringList f = line.split('|');
        for (int i = 0; i + 1 < f.size(); ++i)
            if (f.at(i) == QString::number(tag))
                return f.at(i + 1);
        return QString();
    }

    QHash<QString, QString> clientApp, preference;
    std::unique_ptr<ordertest::OrderEnvironment> env;
    std::unique_ptr<TOrderActionControl> service;
    QList<OrderActionSentLine> sent;
    bool writerAccepts = true;
    bool tradeWarning = false;
    kx2test::LogCapture log;
};

}  // namespace

TEST_F(OrderActionFixture, AddLinesPerModeCarryTheirStamps) {
    struct Case {
        int mode;
        QString prefix, key, opflag;
        int kind;
    };
    for (const Case& c : {Case{0, "add|", "A1", "opflag=D", 1}, Case{1, "ORD|add|", "U1", "opflag=I", 3},
                          Case{2, "ORD|add|", "U1", "opflag=I", 3}}) {
        SCOPED_TRACE(c.mode);
        sent.clear();
        make(c.mode);
        // The profile sets the product code's kind from the connection mode as it reads it.
        TKx2ApplicationProfile::GetInstance().ProductCodeKind = c.mode == 0 ? 1 : c.mode == 1 ? 4 : 2;
        env->session->setShortSession("S123456789012345678901234");
        auto o = order();
        ASSERT_TRUE(service->SendAddOrder(nullptr, o.get()));
        ASSERT_EQ(sent.size(), 1);
        const QString line = sent.first().line;
        EXPECT_TRUE(line.startsWith(c.prefix)) << line.toStdString();
        EXPECT_EQ(sent.first().key, c.key);
        EXPECT_EQ(sent.first().kind, c.kind);
        EXPECT_EQ(field(line, 191), "S1234567890123456789");
        EXPECT_EQ(field(line, 13), "U1");
        const QStringList extra = field(line, 487).split(',');
        ASSERT_EQ(extra.size(), 3) << line.toStdString();
        EXPECT_EQ(extra.at(0), "ORDERREF=" + service->LastOrderRef);
        EXPECT_EQ(extra.at(1), QString("pCode=%1").arg(2000 + (c.mode == 0 ? 1 : c.mode == 1 ? 4 : 2)));
        EXPECT_EQ(extra.at(2), c.opflag);
        EXPECT_EQ(field(line, 510), c.mode == 0 ? QString() : QString("pw"));
        if (c.mode != 0) {
            EXPECT_TRUE(line.endsWith("|510|pw|")) << line.toStdString();
        }
    }
}

TEST_F(OrderActionFixture, AttributeFieldsTakeTheOriginsOpflagInEveryForm) {
    make(0);
    struct Case {
        QString attrs, sent;
    };
    for (const Case& c : {Case{"ORDERREF=R1,pCode=2001", "ORDERREF=R1,pCode=2001,opflag=D"},
                          Case{"a=1,opflag=X,b=2", "a=1,opflag=D,b=2"},
                          Case{"opflag=X,opflag=Y", "opflag=D,opflag=D"},
                          Case{"opflag=", "opflag=D"},
                          // Forms the items' join writes as they stand though a quick look
                          // cannot tell: a quoted item, an empty one.
                          Case{"\"x,y\",z", "\"x,y\",z,opflag=D"},
                          Case{"A=1,,B=2", "A=1,,B=2,opflag=D"}}) {
        SCOPED_TRACE(c.attrs.toStdString());
        sent.clear();
        ASSERT_TRUE(service->SendCommand("add|0|00005|10|A1|487|" + c.attrs + "|11|0|", 1));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().line, "add|0|00005|10|A1|487|" + c.sent + "|11|0|");
    }
}

// A new order's line is written once in the form it leaves in. It must leave exactly as the
// send step writes a line it is handed and rewrites itself: every field, the attribute field
// in each form (plain, with origins to replace, with items the comma text quotes or keeps
// empty), an order already numbered, in each mode, with the exchange tag stripped and with
// the CNY account mapped.
TEST_F(OrderActionFixture, NewOrderLinesLeaveAsTheSendStepWritesThemFromTheLine) {
    struct Setting {
        const char* name;
        int mode;
        QHash<QString, QString> clientApp, preference;
    };
    struct Case {
        QStringList attrs;
        QString zubOrderNo, userRef, exchange;
    };
    const QList<Case> cases = {
        {{}, {}, {}, "SEHK"},
        {{"BulkOrderGroupID=0123456789abcdef"}, {}, "R 1", "SEHK"},
        {{"a=1", "opflag=X", "b=2"}, {}, {}, "SEHK"},
        {{"opflag=X", "opflag=Y"}, {}, {}, "HKFE"},
        {{"orderref=Z", "ORDERREF=old"}, {}, {}, "SEHK"},
        {{"oRdErReF=Q", "\u00D6RDERREF=x"}, {}, {}, "SEHK"},
        {{"note=x y", "k=v"}, {}, {}, "SEHK"},
        {{"", "k=v"}, {}, {}, "SEHK"},
        {{"pair=a,b"}, {}, {}, "SEHK"},
        {{"q=\"x\""}, {}, {}, "SEHK"},
        {{"k=v"}, "ORD77", {}, "SEHK"},
    };
    const QList<Setting> settings = {
        {"mode 0", 0, {}, {}},
        {"exchange tag stripped", 0, {{"sendEXCH", "N"}}, {}},
        {"CNY accounts mapped", 0, {}, {{"CNYAcctMapExchList", "SEHK,HKFE"}}},
        {"mode 1", 1, {}, {}},
    };
    for (const Setting& setting : settings) {
        clientApp = setting.clientApp;
        preference = setting.preference;
        make(setting.mode);
        env->session->setShortSession("S123456789012345678901234");
        env->services.item("00005").setValue(20, "SEHK");
        env->services.item("HSIZ6").setValue(20, "HKFE");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(setting.name) + " / " + c.attrs.join(';').toStdString());
            auto o = order(c.exchange);
            o->extraAttrs = c.attrs;
            o->zubOrderNo = c.zubOrderNo;
            o->userRef = c.userRef;
            sent.clear();
            ASSERT_TRUE(service->SendAddOrder(nullptr, o.get()));
            // The origin is the line's only: the order's attributes are as it had them.
            const auto origins = [](const QStringList& attrs) {
                return attrs.filter(QRegularExpression("^opflag=")).join(',');
            };
            EXPECT_EQ(origins(o->extraAttrs), origins(c.attrs));
            // The same order's line as the send step is handed it and rewrites it.
            TzubOrder image;
            image.assign(*o);
            image.userRef = ZUBHttpEncode(image.userRef);
            ASSERT_TRUE(service->SendCommand("add|" + image.DDSImageMessage(), 1));
            ASSERT_EQ(sent.size(), 2);
            EXPECT_EQ(sent.at(0).line, sent.at(1).line);
            EXPECT_EQ(sent.at(0).key, sent.at(1).key);
            EXPECT_EQ(sent.at(0).kind, sent.at(1).kind);
            EXPECT_TRUE(sent.at(0).line.contains("opflag=")) << sent.at(0).line.toStdString();
        }
    }
    // A refused line is named by its reference in the log, as before.
    writerAccepts = false;
    auto o = order();
    EXPECT_FALSE(service->SendAddOrder(nullptr, o.get()));
    EXPECT_TRUE(log.contains("Order command ORDERREF " + service->LastOrderRef +
                                 " not sent: the sender refused it",
                             zubLogError));
}

// An attribute the line may not hold ("|", a C1 control) refuses the order, numbered or not,
// whichever road its line takes; nothing is sent.
TEST_F(OrderActionFixture, AttributesALineMayNotHoldRefuseTheOrder) {
    make(0);
    env->services.item("00005").setValue(20, "SEHK");
    for (const QString& bad : {QStringLiteral("k=a|b"), QStringLiteral("k=a") + QChar(0x85)})
        for (const QString& number : {QString(), QStringLiteral("ORD77")}) {
            SCOPED_TRACE(bad.toStdString() + " / " + number.toStdString());
            auto o = order("SEHK");
            o->extraAttrs = {QStringLiteral("a=1"), bad};
            o->zubOrderNo = number;
            sent.clear();
            EXPECT_FALSE(service->SendAddOrder(nullptr, o.get()));
            EXPECT_TRUE(sent.isEmpty());
        }
}

TEST_F(OrderActionFixture, ExchangeTagFollowsSendExchAndTheSpecialList) {
    struct Case {
        QString special, exchange;
        bool kept;
    };
    for (const Case& c : {Case{"", "SEHK", false}, Case{"", "MANU", true}, Case{"***", "MANU", false},
                          Case{"SEHK,HKFE", "HKFE", true}}) {
        SCOPED_TRACE((c.special + "/" + c.exchange).toStdString());
        sent.clear();
        clientApp = {{"sendEXCH", "N"}, {"SendExchSpecial", c.special}};
        make();
        auto o = order(c.exchange);
        ASSERT_TRUE(service->SendAddOrder(nullptr, o.get()));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().line.contains("|20|" + c.exchange + "|"), c.kept) << sent.first().line.toStdString();
        // The record writes the currency twice; both stay.
        EXPECT_EQ(sent.first().line.count("|23|HKD|"), 2);
    }
}

TEST_F(OrderActionFixture, StripAndRemapKeepRepeatedTagsAndLongVerbs) {
    clientApp = {{"sendEXCH", "N"}};
    make();
    QString command = "direct|SEHK|quoterequest|0|00005|20|SEHK|23|HKD|23|HKD|";
    service->StripExchangeTag(command);
    EXPECT_EQ(command, "direct|SEHK|quoterequest|0|00005|23|HKD|23|HKD|");

    env->services.preference["CNYAcctMapExchList"] = "SZSE";
    env->services.item("000001").setValue(20, "SZSE");
    TzubOrder o;
    o.symbol = "000001";
    for (const char* account : {"1001", "1001_CNY"}) {
        o.account = account;
        EXPECT_EQ(service->RemapCNYAccount(o, QString("add|10|%1|23|CNY|23|CNY|0|000001|").arg(account)),
                  "add|10|1001_CNY|23|CNY|23|CNY|0|000001|");
    }
    o.symbol = "00005";  // no data yet: main account
    o.account = "1001";
    EXPECT_EQ(service->RemapCNYAccount(o, "add|10|1001|"), "add|10|1001|");
    EXPECT_TRUE(log.contains("Symbol 00005 not ready when try to replace account 1001", zubLogInfo));
}

TEST_F(OrderActionFixture, CommandsAreNeverDroppedSilently) {
    make();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
    auto o = order();
    // Connection down.
    service->Connected = false;
    EXPECT_FALSE(service->SendAddOrder(nullptr, o.get()));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(dialogs.lastText().startsWith("Connection failure, place/amend/cancel"));
    EXPECT_TRUE(log.contains("ORDERREF " + service->LastOrderRef, zubLogError));
    // Supervisors still send.
    TKx2ApplicationProfile::GetInstance().SupervisorMode = true;
    EXPECT_TRUE(service->SendAddOrder(nullptr, o.get()));
    TKx2ApplicationProfile::GetInstance().SupervisorMode = false;
    service->Connected = true;
    // The writer refuses, or none is bound.
    writerAccepts = false;
    EXPECT_FALSE(service->SendAddOrder(nullptr, o.get()));
    EXPECT_TRUE(log.contains("Order command ORDERREF " + service->LastOrderRef +
                                 " not sent: the sender refused it",
                             zubLogError));
    service->OnSend = nullptr;
    EXPECT_FALSE(service->SendCommand("cancel|6|O1|", 1));
    EXPECT_TRUE(log.contains("Order command order O1 not sent: no sender bound", zubLogError));
}

// An account the user may not trade is refused before any line goes out, and the user is
// told which: a close from a list of holders must not look sent.
TEST_F(OrderActionFixture, AnAccountTheUserMayNotTradeIsRefusedAloud) {
    make();
    struct RefusingAccounts : accounttest::TestAccountModel {
        bool CanAccessAccount(const QString& id) const override { return id != "B2"; }
    } accounts;
    TAccountModel::SetInstance(&accounts);
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
    auto o = order();
    o->account = "B2";
    EXPECT_FALSE(service->SendAddOrder(nullptr, o.get()));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(dialogs.lastText(), "Account Invalid. (B2)");
    EXPECT_TRUE(log.contains("Order for account B2 refused: the user may not use it", zubLogError));
    o->account = "A1";
    EXPECT_TRUE(service->SendAddOrder(nullptr, o.get()));
    EXPECT_EQ(sent.size(), 1);
    TAccountModel::SetInstance(nullptr);
}

TEST_F(OrderActionFixture, TypedTextsTravelEscapedAndLineBreaksAreRefused) {
    make();
    auto o = order();
    o->userRef = "A|B";
    ASSERT_TRUE(service->SendAddOrder(nullptr, o.get()));
    EXPECT_EQ(field(sent.last().line, 74), "A&#124;B");
    EXPECT_EQ(o->userRef, "A|B");  // the ticket's order keeps its text
    o->userRef = "line\r\n20|XHKG";
    EXPECT_FALSE(service->SendAddOrder(nullptr, o.get()));
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(log.contains("Order command ORDERREF " + service->LastOrderRef + " not sent",
                             zubLogError));
}

TEST_F(OrderActionFixture, PricesUseAPointUnderAnyLocale) {
    kx2test::CommaDecimalLocale german;
    if (!german.available())
        GTEST_SKIP() << german.reason();
    make();
    auto o = order("SEHK", 0, 1500, 12.345);
    ASSERT_TRUE(service->SendAddOrder(nullptr, o.get()));
    EXPECT_EQ(field(sent.last().line, 3), "12.345");
    EXPECT_EQ(field(sent.last().line, 4), "1500");
}

TEST_F(OrderActionFixture, FuturesSplitIntoCloseAndOpen) {
    struct Case {
        double position;
        int answer;
        QStringList sentQtyOpenClose;  // "qty/openClose" per line
        bool asked;
    };
    const QList<Case> cases = {
        {3, rt::mrYes, {"3/2", "2/1"}, true},
        {3.5, rt::mrYes, {"3/2", "2/1"}, true},
        {3, rt::mrNo, {"5/"}, true},
        {3, rt::mrCancel, {}, true},
        {5, rt::mrYes, {"5/"}, false},
        {-3, rt::mrYes, {"5/"}, false},  // a short position and a sell: nothing to close
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        sent.clear();
        clientApp = {{"DisableSplitOpenCloseOrder", "N"}};
        preference = {{"ConfirmationPlaceOrd", "N"}};
        make();
        TRecordServices::PositionFigures position;
        position.qty = c.position;
        env->services.positions.insert("HSIZ6", position);
        kx2test::DialogAnswerer dialogs({c.answer});
        auto o = order("HKFE", 1, 5, 20000);
        EXPECT_EQ(service->DoPlaceOrder(nullptr, o.get()), c.answer != rt::mrCancel);
        EXPECT_EQ(dialogs.count(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(dialogs.lastText(), "Split order into 2 Open and 3 Close?");
        }
        QStringList got, refs;
        for (const QString& line : lines()) {
            got << field(line, 4) + "/" + field(line, 12);
            refs << field(line, 487).section(',', 0, 0);
        }
        EXPECT_EQ(got, c.sentQtyOpenClose);
        if (refs.size() == 2) {
            EXPECT_NE(refs.at(0), refs.at(1));
        }
    }
}

TEST_F(OrderActionFixture, PlacementStampsAndPrepareOnly) {
    clientApp = {{"DESK", "D7"}};
    preference = {{"ConfirmationPlaceOrd", "N"}};
    make();
    auto ao = order();
    ao->instruction = 0x200;
    ASSERT_TRUE(service->DoPlaceOrder(nullptr, ao.get()));
    EXPECT_EQ(field(sent.last().line, 3), "0");  // AO without OEALO goes at price 0
    EXPECT_EQ(field(sent.last().line, 488), "D7");
    EXPECT_EQ(service->LastOrder()->price, 0);

    sent.clear();
    service->LastOrderRef.clear();
    auto prepared = order();
    ASSERT_TRUE(service->PlaceOrder(nullptr, prepared.get(), true, true));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(prepared->ExtraAttr("ORDERREF").isEmpty());
    EXPECT_EQ(service->LastOrder()->qty, 1000);
}

TEST_F(OrderActionFixture, WhenTheNewOrderIsConfirmed) {
    struct Case {
        QString confirmPref;
        bool warning;
        int instruction, flags1;
        QString algo;
        bool asked;
    };
    const QList<Case> cases = {
        {"", true, 0, 0, "", true},     // no bands: every order
        {"", false, 0, 0, "", false},   // a plain order no band flags
        {"", false, 0x200, 0, "", true},  // AO
        {"", false, 3, 0, "", true},      // odd lot kind
        {"N", true, 0, 0, "", false},
        {"N", false, 0, 0x8000000, "TRAILING:1", true},
    };
    for (const Case& c : cases) {
        sent.clear();
        preference = {{"ConfirmationPlaceOrd", c.confirmPref}};
        make();
        tradeWarning = c.warning;
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
        auto o = order();
        o->instruction = c.instruction;
        o->flags1 = c.flags1;
        o->setAlgoCommand(c.algo);
        EXPECT_TRUE(service->DoPlaceOrder(nullptr, o.get()));
        EXPECT_EQ(dialogs.count(), c.asked ? 1 : 0) << c.instruction;
        EXPECT_EQ(sent.size(), 1);
    }
    // The question, and a refusal.
    kx2test::DialogAnswerer dialogs({rt::mrCancel});
    tradeWarning = true;
    service->PendingConfirmKey.clear();
    preference.clear();
    sent.clear();
    make();
    auto o = order();
    EXPECT_FALSE(service->DoPlaceOrder(nullptr, o.get()));
    EXPECT_TRUE(sent.isEmpty());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.lastText(),
              "Place this order?\r\nAccount : A1\r\nSymbol : 00005\r\nQty : 1,000\r\nPrice : 60.5\r\n"
              "Side : BUY\r\nOption : \r\nAmount : 60,500.00");
    ASSERT_TRUE(dialogs.requests().last().form);
    EXPECT_EQ(dialogs.requests().last().form->popupKey, "ConfirmationPlaceOrd");
    EXPECT_TRUE(log.contains("Add order warning,user chose not send out", zubLogInfo));
    // A fractional order by value: the question shows the amounts, and a reminder text the
    // resource table does not hold is left out rather than shown by its id.
    auto fractional = order();
    fractional->flags3 |= 0x2000000;
    fractional->extraAttrs << QStringLiteral("NOTIONALAMT=1000");
    kx2test::DialogAnswerer asked({rt::mrCancel});
    EXPECT_FALSE(service->DoPlaceOrder(nullptr, fractional.get()));
    ASSERT_EQ(asked.count(), 1);
    EXPECT_TRUE(asked.lastText().contains("Placed value: ")) << asked.lastText().toStdString();
    EXPECT_FALSE(asked.lastText().contains("Res_")) << asked.lastText().toStdString();
}

TEST_F(OrderActionFixture, ConfirmationBoxLooksByColourKind) {
    make();
    struct Case {
        int kind;
        QString caption;
        bool coloured;
    };
    env->services.preference.clear();
    for (const Case& c : {Case{0, "", false}, Case{1, "BUY", false}, Case{2, "SELL", false},
                          Case{-1, "CROSS", false}, Case{5, "", true}}) {
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
        EXPECT_EQ(service->OnConfirm("Go?", rt::mtConfirmation, rt::mbYesNo, c.kind, false), rt::mrYes);
        ASSERT_TRUE(dialogs.requests().last().form);
        EXPECT_EQ(dialogs.requests().last().form->bigCaption, c.caption) << c.kind;
        EXPECT_EQ(dialogs.requests().last().form->boxColour == 0xFFFFFF, c.coloured) << c.kind;
    }
    // A notice with OK alone is a plain message box answering OK.
    kx2test::DialogAnswerer dialogs({rt::mrCancel});
    EXPECT_EQ(service->OnConfirm("Note", rt::mtWarning, rt::mbOK, 0, false), rt::mrOk);
    EXPECT_FALSE(dialogs.requests().last().form);
}

TEST_F(OrderActionFixture, TradingPasswordIsChecked) {
    clientApp = {{"EnableTradingPwd", "Y"}};
    make(1);
    ASSERT_TRUE(service->HasTradingPasswordBox());
    for (const QString& typed : {QString("bad"), QString(), QString("pw")}) {
        kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest& r) {
            if (r.form)
                r.form->password = typed;
            return rt::mrOk;
        });
        const int result = service->OnConfirm("Go?", rt::mtConfirmation, rt::mbYesNo, 1, false);
        EXPECT_EQ(result == rt::mrOk, typed == "pw") << typed.toStdString();
        ASSERT_TRUE(dialogs.requests().first().form);
        EXPECT_TRUE(dialogs.requests().first().form->showPassword);
    }
}

// A submission that checks its orders one by one and then places them as one list: the user
// sees every question and refusal, and the same lines leave, as when the list checks all of its
// orders again. Of three orders one is quiet, one is above the warning quantity (asked by the
// check and by the list) and one spends its one-time entitlement pass in the check (the list
// then refuses it).
TEST_F(OrderActionFixture, ACheckedSubmissionAsksAndRefusesAsTheListsOwnChecks) {
    preference = {{"StockWarningLotSize", "5000"}};
    struct Run {
        QStringList shown, confirmed, lines;
        QList<bool> checked;
        bool placed = false;
    };
    Run runs[2];
    for (bool inSubmission : {false, true}) {
        SCOPED_TRACE(inSubmission);
        make();
        sent.clear();
        Run& run = runs[inSubmission];
        service->OnConfirm = [&](const QString& text, rt::TMsgDlgType, rt::TMsgDlgButtons, int,
                                 bool) {
            run.confirmed << text;
            return int(rt::mrYes);
        };
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
        std::vector<std::unique_ptr<TzubOrder>> owned;
        owned.push_back(order());
        owned.push_back(order("SEHK", 1, 8000, 60.5));
        owned.push_back(order());
        owned.back()->symbol = "X1";
        owned.back()->exchange = "NYSE";
        owned.back()->flags3 = 0x4;
        QList<TzubOrder*> orders;
        for (const auto& o : owned)
            orders << o.get();
        {
            std::optional<TOrderActionControl::TCheckedSubmission> submission;
            if (inSubmission)
                submission.emplace(*service);
            for (TzubOrder* o : orders)
                run.checked << service->CheckAddOrderValidation(o);
            run.placed = service->PlaceOrderList(orders, nullptr, false);
        }
        run.shown = dialogs.texts();
        for (const QString& line : lines())
            run.lines << QString(line).remove(QRegularExpression("ORDERREF=[0-9A-F-]+"));
    }
    EXPECT_EQ(runs[1].checked, QList<bool>({true, true, true}));
    EXPECT_EQ(runs[1].shown, runs[0].shown);
    EXPECT_EQ(runs[1].confirmed, runs[0].confirmed);
    EXPECT_EQ(runs[1].lines, runs[0].lines);
    EXPECT_EQ(runs[1].placed, runs[0].placed);
    ASSERT_EQ(runs[1].shown.size(), 3);
    EXPECT_TRUE(runs[1].shown[0].contains("is more than 5000,Press OK"));
    EXPECT_EQ(runs[1].shown[1], runs[1].shown[0]);
    EXPECT_TRUE(runs[1].shown[2].contains("You are not entitled to trade[X1]"));
    EXPECT_EQ(runs[1].lines.size(), 2);
}

TEST_F(OrderActionFixture, CheckOutcomes) {
    make();
    env->services.preference["LotSizePrice_Warning"] = "HSI,2,5,,100;HSI,,10,50,0";
    // The trader's own maximum above the row's: the row's governs.
    env->services.preference["MaxLotSize"] = "1000";
    for (const char* symbol : {"HSIZ6", "HSIF7"}) {
        TAttrObject& item = env->services.item(symbol);
        item.setValue(3, "20000");
        item.setValue(22, QString(symbol) == "HSIZ6" ? "2" : "3");
    }
    struct Case {
        QString symbol, exchange;
        double qty, price;
        int flags3;
        bool pass;
        QString message;
    };
    const QList<Case> cases = {
        {"00005", "MANU", 1, 1, 0, true, ""},
        {"X1", "NYSE", 1, 1, 0x4, true, ""},
        {"X1", "NYSE", 1, 1, 0, false, "You are not entitled to trade[X1] in this market"},
        {"HSIZ6", "HKFE", 1, 21100, 0, false,
         "Order price deviation rate for [HSIZ6] is more than 5 %. Order is rejected."},
        {"HSIF7", "HKFE", 1, 21100, 0, false,
         "Order price deviation for [HSIF7 ] is more than 50. Order is rejected."},
        {"HSIZ6", "HKFE", 101, 20000, 0, false,
         "Order size for [HSIZ6] is over the max quantity 100, order is rejected."},
        // Within the row's maximum, the warning quantity (5) still asks; answered OK.
        {"HSIZ6", "HKFE", 100, 20000, 0, true,
         "Order size for [HSIZ6] is more than 5,Press OK to confirm."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol.toStdString());
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
        service->LastCheckMessage.clear();
        sent.clear();
        TzubOrder o;
        o.symbol = c.symbol;
        o.exchange = c.exchange;
        o.account = "A1";
        o.side = 0;
        o.qty = c.qty;
        o.price = c.price;
        o.flags3 = c.flags3;
        preference = {};
        env->services.preference["ConfirmationPlaceOrd"] = "N";
        EXPECT_EQ(service->DoPlaceOrder(nullptr, &o), c.pass);
        EXPECT_EQ(service->LastCheckMessage, c.message);
        EXPECT_EQ(sent.size(), c.pass ? 1 : 0);
        if (c.flags3 & 0x4) {
            EXPECT_EQ(field(sent.last().line, 491), "");  // the one pass is used up
        }
    }
    // A rule that applied takes the place of the price band.
    EXPECT_TRUE(service->RuleApplied);
    // The trader's maximum under the row's still refuses: 60 under the row's 100.
    env->services.preference["MaxLotSize"] = "50";
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
    sent.clear();
    TzubOrder o;
    o.symbol = "HSIZ6";
    o.exchange = "HKFE";
    o.account = "A1";
    o.qty = 60;
    o.price = 20000;
    EXPECT_FALSE(service->DoPlaceOrder(nullptr, &o));
    EXPECT_EQ(service->LastCheckMessage,
              "Order size for [HSIZ6] is over the max quantity 50, order is rejected.");
    EXPECT_TRUE(sent.isEmpty());
}

// The user's limits judge the order's value with the contract size and ask or refuse as
// their texts say; a market order, which has no price, is judged by no price band.
TEST_F(OrderActionFixture, LimitsJudgeTheContractValueAndNoBandJudgesAMarketOrder) {
    make();
    env->services.preference["LotSizePrice_Warning"] = "HSI,2,5,0,20";
    TAttrObject& hsi = env->services.item("HSIZ4");
    hsi.setValue(3, "19000");
    hsi.setValue(20, "HKFE");
    hsi.setValue(22, "2");
    hsi.setValue(504, "50");
    TAttrObject& mhi = env->services.item("MHIZ4");
    mhi.setValue(3, "19000");
    mhi.setValue(20, "HKFE");
    mhi.setValue(22, "2");
    mhi.setValue(504, "10");
    QList<double> judged;
    service->IsTradeWarning = [&](double qty, double price) {
        judged << qty * price;
        return qty * price >= 1000000;
    };
    const QString ask8 = "Order size for [HSIZ4] is more than 5,Press OK to confirm.";
    struct Case {
        const char* symbol;
        double qty, price;
        int kind;
        int answer;  // to every question
        bool pass;
        const char* message;  // the first question or refusal
    };
    const Case cases[] = {
        // Under the row's maximum of 20 and the trader's of 10, the warning quantity of 5
        // still asks first.
        {"HSIZ4", 8, 19000, 0, rt::mrCancel, false, "is more than 5,Press OK"},
        {"HSIZ4", 8, 19000, 0, rt::mrOk, true, "is more than 5,Press OK"},
        // The trader's maximum of 10 holds under the row's 20; the row's over it.
        {"HSIZ4", 11, 19000, 0, rt::mrOk, false, "over the max quantity 10"},
        {"HSIZ4", 21, 19000, 0, rt::mrOk, false, "over the max quantity 10"},
        // Without a row the preference's maximum of 10 refuses 11.
        {"MHIZ4", 11, 19000, 0, rt::mrOk, false, "over the max quantity 10"},
        // 5 % off the last price refuses a limit order; a market order goes at price 0.
        {"HSIZ4", 1, 21000, 0, rt::mrOk, false, "deviation rate for [HSIZ4] is more than 5"},
        {"HSIZ4", 1, 0, 1, rt::mrOk, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.qty));
        kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest&) { return c.answer; });
        sent.clear();
        judged.clear();
        TzubOrder o;
        o.symbol = c.symbol;
        o.exchange = "HKFE";
        o.account = "A1";
        o.side = 0;
        o.qty = c.qty;
        o.price = c.price;
        o.instruction = c.kind;
        EXPECT_EQ(service->DoPlaceOrder(nullptr, &o), c.pass);
        EXPECT_EQ(sent.size(), c.pass ? 1 : 0);
        if (*c.message) {
            ASSERT_GE(dialogs.count(), 1);
            EXPECT_TRUE(dialogs.texts().first().contains(QLatin1String(c.message)))
                << dialogs.texts().join(" / ").toStdString();
        }
        if (c.pass && c.kind == 0) {
            // Both questions were asked: the quantity's, then "Place this order?" for an
            // order worth 8 x 50 x 19,000.
            EXPECT_EQ(dialogs.texts().first(), ask8);
            ASSERT_FALSE(judged.isEmpty());
            EXPECT_DOUBLE_EQ(judged.first(), 8 * 50 * 19000.0);
            EXPECT_EQ(dialogs.count(), 2) << dialogs.texts().join(" / ").toStdString();
        }
        if (c.pass && c.kind == 1)
            EXPECT_EQ(field(sent.first().line, 3), "0") << sent.first().line.toStdString();
    }
}

TEST_F(OrderActionFixture, StockPriceWarningBySpreadSteps) {
    make();
    env->services.preference["StockWarningPrice"] = "3";
    env->services.tickTables["T1"] = 0.05;
    TAttrObject& item = env->services.item("00005");
    item.setValue(3, "60");
    item.setValue(22, "1");
    for (double price : {60.15, 60.2}) {
        kx2test::DialogAnswerer dialogs({rt::mrCancel});
        TzubOrder o;
        o.symbol = "00005";
        o.side = 0;
        o.price = price;
        o.qty = 100;
        item.setValue(73, "T1");
        EXPECT_EQ(service->CheckWarningPrice(&o, true), price < 60.16);
        EXPECT_EQ(dialogs.count(), price < 60.16 ? 0 : 1);
    }
    item.setValue(73, "");  // without a table: the last price plus 3
    TzubOrder o;
    o.symbol = "00005";
    o.side = 0;
    o.price = 62.9;
    EXPECT_TRUE(service->CheckWarningPrice(&o, true));
}

TEST_F(OrderActionFixture, AfterHoursSessionTakesOnlyTPlusOneOrders) {
    clientApp = {{"AHFTDuration", "17:15:00 - 03:00:00"}};
    make();
    env->services.item("HSIZ6").setValue(20, "HKFE");
    TzubOrder o;
    o.symbol = "HSIZ6";
    for (const auto& [time, t1, pass] : {std::tuple{"01:00:00", 0, false}, std::tuple{"09:30:00", 0, true},
                                         std::tuple{"18:00:00", 0x200, true}}) {
        kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime::fromString(time)));
        o.flags2 = t1;
        EXPECT_EQ(service->CheckT1Session(&o, false), pass) << time;
    }
    // Shown, the refusal says what the trader can do about it.
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(18, 0)));
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    o.flags2 = 0;
    EXPECT_FALSE(service->CheckT1Session(&o, true));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith("T+1 session can only place T+1 order"));
    EXPECT_TRUE(dialogs.lastText().contains("Tick \"T+1\" in Enter Futures"))
        << dialogs.lastText().toStdString();
}

// The after-hours window is the exchange's: a desk in New York, London or Hong Kong refuses
// and takes the same orders at the same moment.
TEST_F(OrderActionFixture, TheAfterHoursWindowIsHongKongTimeInEveryMachineZone) {
    clientApp = {{"AHFTDuration", "17:15:00-03:00:00"}};
    make();
    env->services.item("HSIZ4").setValue(20, "HKFE");
    TzubOrder o;
    o.symbol = "HSIZ4";
    const QByteArray oldZone = qgetenv("TZ");
    for (const char* zone : {"UTC0", "EST5", "HKT-8"}) {
        qputenv("TZ", zone);
        tzset();
        // 09:33 and 17:30 in Hong Kong are 01:33 and 09:30 UTC.
        for (const auto& [utc, pass] :
             {std::pair{QTime(1, 33), true}, std::pair{QTime(9, 30), false}}) {
            const QDateTime instant(QDate(2026, 12, 17), utc, Qt::UTC);
            // The wall clock as the machine reads it: local time, in the zone set above.
            kx2test::FrozenClock clock;
            rt::Clock::setNow(QDateTime::fromMSecsSinceEpoch(instant.toMSecsSinceEpoch()));
            SCOPED_TRACE(std::string(zone) + " " + rt::Clock::now().toString().toStdString());
            EXPECT_EQ(rt::Clock::exchangeNow().time(), utc.addSecs(8 * 3600));
            EXPECT_EQ(service->CheckT1Session(&o, false), pass);
        }
    }
    if (oldZone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
}

// With the warning on, a stop more than the set number of ticks from its limit is refused with
// the warning; off, or with no distance set, any stop goes.
TEST_F(OrderActionFixture, TheStopLimitDistanceCheck) {
    make();
    env->services.tickTables["T1"] = 0.05;
    env->services.item("00005").setValue(73, "T1");
    struct Case {
        const char *warn, *ticks;
        double stop;
        bool passes;
    };
    for (const Case& c : {Case{"Y", "2", 10.2, true}, Case{"Y", "2", 10.25, false},
                          Case{"Y", "2", 10.0, true}, Case{"Y", "2", 9.95, false},
                          Case{"Y", "0", 11, true},
                          Case{"N", "2", 11, true}}) {
        env->services.preference["OrdEntryWarnStopAndLimitSpread"] = c.warn;
        env->services.preference["SpreadBeweenStopAndLimit"] = c.ticks;
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        TzubOrder o;
        o.symbol = "00005";
        o.instruction = 0x800;
        o.price1 = c.stop;
        o.price = 10.1;
        EXPECT_EQ(service->CheckStopLimitDistance(nullptr, &o), c.passes) << c.warn << c.stop;
        EXPECT_EQ(dialogs.texts(),
                  c.passes ? QStringList()
                           : QStringList{"The distance between stop price and limit price is over "
                                         "the max distance."})
            << c.stop;
    }
}

TEST_F(OrderActionFixture, StopPriceRemarks) {
    make();
    env->services.item("00005").setValue(3, "10.0");
    struct Case {
        double stop, limit;
        QString remark;
    };
    for (const Case& c : {Case{10.2, 10.1, " Stop price is over limit price."},
                          Case{9.9, 10.1, " Stop price is already at nominal."},
                          Case{10.05, 10.1, ""}}) {
        kx2test::DialogAnswerer dialogs({rt::mrNo});
        TzubOrder o;
        o.symbol = "00005";
        o.side = 0;
        o.instruction = 0x800;
        o.price1 = c.stop;
        o.price = c.limit;
        EXPECT_EQ(service->CheckStopPrice(nullptr, &o), c.remark.isEmpty());
        EXPECT_EQ(o.message, c.remark);
    }
}

// A contract's amount in the question is its price times the contracts times its contract
// size; one whose data gives no size shows none rather than the points alone.
TEST_F(OrderActionFixture, AFuturesQuestionShowsTheAmountOfItsContracts) {
    clientApp = {{"CommFeePopUpMarket", "SEHK,HKFE"}};
    const struct {
        const char* pairs;
        const char* amount;
    } cases[] = {{"50", "Amount : 1,981,000.00"}, {"", "Amount : N/A"}};
    for (const auto& c : cases) {
        make();
        tradeWarning = true;
        TAttrObject& item = env->services.item("HSIZ6");
        item.setValue(22, "2");
        item.setValue(504, c.pairs);
        kx2test::DialogAnswerer dialogs({rt::mrCancel});
        auto o = order("HKFE", 0, 2, 19810);
        EXPECT_FALSE(service->DoPlaceOrder(nullptr, o.get()));
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_TRUE(dialogs.lastText().contains(QLatin1String(c.amount))) << dialogs.lastText().toStdString();
    }
}

TEST_F(OrderActionFixture, CrossOrdersGoAfterOneQuestion) {
    make();
    kx2test::DialogAnswerer dialogs({rt::mrYes});
    auto buy = order("SEHK", 0, 1000, 12.5);
    auto sell = order("SEHK", 1, 1000, 12.5);
    sell->account = "B1";
    ASSERT_TRUE(service->PlaceCrossOrders(nullptr, buy.get(), sell.get()));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith("Place these cross orders?\r\nBuy Account : A1\r\n"
                                              "Sell Account : B1\r\nSymbol : 00005\r\nQty : 1,000\r\n"
                                              "Price : 12.5\r\nAmount : 12,500.00"));
    EXPECT_EQ(dialogs.requests().first().form->bigCaption, "CROSS");
    // A crossed contract's amount is in money: price x contracts x contract size, not known
    // without the size.
    for (const auto& [size, amount] :
         {std::pair{"50", "Amount : 1,981,000.00"}, std::pair{"", "Amount : N/A"}}) {
        TAttrObject& item = env->services.item("HSIZ6");
        item.setValue(22, "2");
        item.setValue(504, size);
        kx2test::DialogAnswerer asked({rt::mrNo});
        auto futureBuy = order("HKFE", 0, 2, 19810);
        auto futureSell = order("HKFE", 1, 2, 19810);
        futureSell->account = "B1";
        EXPECT_FALSE(service->PlaceCrossOrders(nullptr, futureBuy.get(), futureSell.get()));
        ASSERT_EQ(asked.count(), 1);
        EXPECT_TRUE(asked.lastText().contains(QLatin1String(amount)))
            << asked.lastText().toStdString();
    }
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(field(sent.at(0).line, 10), "A1");
    EXPECT_EQ(field(sent.at(1).line, 10), "B1");
    EXPECT_EQ(field(sent.at(1).line, 487).section(',', 0, 0), "ORDERREF=" + service->LastOrderRef);

    // A leg that cannot travel sends neither.
    sent.clear();
    kx2test::DialogAnswerer again({rt::mrYes});
    sell->message = "bad\r\n";
    EXPECT_FALSE(service->PlaceCrossOrders(nullptr, buy.get(), sell.get()));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(OrderActionFixture, QuoteAndDepthRequests) {
    // The exchange tag stays on quote and depth requests whatever sendEXCH says.
    clientApp = {{"DirectOrderExch", "XHKG"}, {"sendEXCH", "N"}};
    make();
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5)));
    auto o = order("SEHK", 1, 200);
    ASSERT_TRUE(service->RequestOrderDepth(nullptr, o.get()));
    EXPECT_EQ(sent.last().line, "direct|SEHK|orderdepth|0|00005|13|U1|33|09:30:05|400|D|20|XHKG|");
    ASSERT_TRUE(service->RequestQuote(nullptr, o.get()));
    EXPECT_EQ(sent.last().line,
              "direct|SEHK|quoterequest|0|00005|13|U1|33|09:30:05|4|200|11|1|400|D|20|XHKG|");
    sent.clear();
    EXPECT_FALSE(service->RequestQuoteForSymbol(nullptr, "00005"));  // no static data
    env->services.item("00005").setValue(20, "SEHK");
    ASSERT_TRUE(service->RequestQuoteForSymbol(nullptr, "00005"));
    EXPECT_EQ(field(sent.last().line, 4), "0");
    EXPECT_EQ(field(sent.last().line, 11), "-1");
}

TEST_F(OrderActionFixture, ClosePositionPriceByModeSideAndMarket) {
    make();
    env->services.tickTables["S1"] = 0.02;
    for (const char* symbol : {"SEHK1", "HKFE1", "OTHER1"}) {
        TAttrObject& item = env->services.item(symbol);
        item.setValue(20, QString(symbol).chopped(1));
        item.setValue(73, "S1");
        item.setValue(1, "10.00");
        item.setValue(2, "10.10");
        item.setValue(3, "10.05");
        for (int id = 81; id <= 84; ++id)
            item.setValue(id, QString("9.%1").arg(id));
        for (int id = 91; id <= 94; ++id)
            item.setValue(id, QString("11.%1").arg(id));
    }
    struct Case {
        const char* symbol;
        int side, mode;
        double price;
    };
    const QList<Case> cases = {
        {"SEHK1", 0, 1, 10.10},
        {"SEHK1", 0, 3, 10.14},
        {"SEHK1", 1, 3, 9.96},
        {"SEHK1", 0, 0, 10.05},
        {"SEHK1", 1, -1, 10.10},
        {"HKFE1", 1, -3, 11.92},
        {"HKFE1", 0, 2, 11.91},
        {"HKFE1", 1, 2, 9.81},
        {"HKFE1", 0, -3, 9.82},
        // A market in neither list reads the 91-94 levels whatever the side.
        {"OTHER1", 0, 2, 11.91},
        {"OTHER1", 1, 2, 11.91},
        {"OTHER1", 0, -3, 11.92},
        {"OTHER1", 1, -3, 11.92},
        {"SEHK1", 0, 7, 1.0},
        {"SEHK1", 2, 1, 1.0},
    };
    for (const Case& c : cases) {
        TzubOrder o;
        o.symbol = c.symbol;
        o.side = c.side;
        o.price = 1.0;
        service->SetClosePositionPrice(&o, c.mode);
        EXPECT_NEAR(o.price, c.price, 1e-9) << c.symbol << " side " << c.side << " mode " << c.mode;
    }
}

TEST_F(OrderActionFixture, CalculateFirstMatchesAnswersById) {
    clientApp = {{"CALCULATE", "Y"}};
    make();
    env->session->setShortSession("S1");
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5, 123)));
    QList<int> dispatched;
    service->OnAddAfterCalcResult = [&](TDispatchItem* item) { dispatched << item->value; };
    auto a = order();
    auto b = order();
    ASSERT_TRUE(service->CalculateAndPlaceOrder(nullptr, a.get()));
    ASSERT_TRUE(service->CalculateAndPlaceOrder(nullptr, b.get()));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.first().line.startsWith("calculate|"));
    EXPECT_TRUE(sent.first().line.endsWith("|191|S1|13|U1|")) << sent.first().line.toStdString();
    // The same millisecond: the second ID gets a suffix of its own.
    EXPECT_EQ(service->PendingCalculateIDs(),
              QStringList({"KX2TEST_U1_3005123", "KX2TEST_U1_3005123_2"}));

    // An answer: the charges come back with the order.
    const QString answerLine =
        "image|" + sent.at(1).line.mid(10).replace("|191|S1|13|U1|", "|191|S1|402|0|405|12.5|");
    auto answer = TzubOrder::CreateFromCommand(answerLine);
    kx2test::DialogAnswerer dialogs({rt::mrYes});
    tradeWarning = true;
    service->HandleCalcResult(answer.get());
    EXPECT_EQ(dispatched, QList<int>({1}));
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent.last().line.startsWith("add|"));
    EXPECT_FALSE(sent.last().line.contains("CalculateID"));
    EXPECT_TRUE(dialogs.lastText().contains("\r\nTotal Commission: N/A\r\nTransaction Cost: 12.50"))
        << dialogs.lastText().toStdString();
    EXPECT_EQ(service->PendingCalculateIDs(), QStringList({"KX2TEST_U1_3005123"}));
    // The same answer again matches nothing.
    service->HandleCalcResult(TzubOrder::CreateFromCommand(answerLine).get());
    EXPECT_TRUE(log.contains("Can not match the CalculateID in order image: ", zubLogInfo));

    // A request that does not leave leaves nothing pending; old ones expire.
    writerAccepts = false;
    {
        // The one still pending was told unanswered on the way.
        kx2test::DialogAnswerer told({rt::mrOk});
        clock.advance(TOrderActionControl::PendingCalculateLifeMs + 1);
        EXPECT_TRUE(told.lastText().startsWith("The order server has not answered"));
    }
    auto c = order();
    EXPECT_FALSE(service->CalculateAndPlaceOrder(nullptr, c.get()));
    EXPECT_TRUE(service->PendingCalculateIDs().isEmpty());
}

// A ticket that sends one order record again and again (the ladder's work order) is answered
// each time: each request carries its own ID alone, so the second answer is placed too.
TEST_F(OrderActionFixture, ARecordSentAgainForItsChargesCarriesOnlyItsNewId) {
    clientApp = {{"CALCULATE", "Y"}};
    make();
    env->session->setShortSession("S1");
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5, 123)));
    auto work = order();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    for (int round = 0; round < 2; ++round) {
        clock.advance(10);
        const qsizetype before = sent.size();
        ASSERT_TRUE(service->CalculateAndPlaceOrder(nullptr, work.get()));
        ASSERT_EQ(sent.size(), before + 1);
        const QString request = sent.last().line;
        EXPECT_EQ(request.count("CalculateID="), 1) << request.toStdString();
        const QString answerLine =
            "image|" + QString(request).mid(10).replace("|191|S1|13|U1|", "|191|S1|402|0|");
        service->HandleCalcResult(TzubOrder::CreateFromCommand(answerLine).get());
        ASSERT_EQ(sent.size(), before + 2) << round;
        EXPECT_TRUE(sent.last().line.startsWith("add|")) << round;
    }
}

TEST_F(OrderActionFixture, ForcedRejectKeepsTheAllowedActionsCheck) {
    make();
    TZUBOrderList list;
    list.LoadUserTable("U1", "U9");
    service->OrderList = &list;
    struct Case {
        QString user, crossOwner;
        int status;
        bool listed, sent;
    };
    const QList<Case> cases = {
        {"U1", "", 1, true, true},   {"U9", "U1", 2, true, true}, {"U9", "", 1, true, false},
        {"U1", "", 3, true, false},  {"U1", "", 1, false, false}, {"U1", "", 5, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        sent.clear();
        auto o = std::make_unique<TzubOrder>();
        o->zubOrderNo = QString("O%1").arg(++n);
        o->user = c.user;
        o->account = "A1";
        o->status = c.status;
        o->message = "Auto reject the failed cross order";
        if (!c.crossOwner.isEmpty())
            o->extraAttrs << "CrossOwner=" + c.crossOwner;
        TzubOrder* held = o.get();
        if (c.listed)
            held = list.loadOrder(std::move(o));
        EXPECT_EQ(service->RejectOrder(nullptr, held, true), c.sent) << n;
        EXPECT_EQ(sent.size(), c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_EQ(QString(sent.first().line).remove(QRegularExpression("33\\|[0-9:]{8}\\|")),
                      "reject|6|" + held->zubOrderNo +
                          "|13|U1|25|Auto reject the failed cross order|400|D|487|"
                          "ActOrg=KX2TEST,opflag=D|187|force|");
        } else {
            EXPECT_TRUE(log.contains("Reject of order " + held->zubOrderNo + " refused", zubLogInfo));
        }
    }
}

TEST(OrderActionSplit, RowsNeverExceedTheOrder) {
    struct Case {
        QList<int> pct;
        qint64 total, lot;
        QList<qint64> rows;
    };
    const QList<Case> cases = {
        {{50, 30, 20, 0, 0}, 10000, 1000, {5000, 3000, 2000, 0, 0}},
        {{60, 60, 0, 0, 0}, 1000, 100, {600, 400, 0, 0, 0}},
        {{33, 33, 34, 0, 0}, 1000, 100, {400, 400, 200, 0, 0}},
        {{100, 0, 0, 0, 0}, 1050, 100, {1050, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 0}, 1050, 100, {1050, 0, 0, 0, 0}},
        {{50, 30, 0, 0, 0}, 1000, 100, {500, 300, 0, 0, 200}},
        {{40, 40, 0, 0, 0}, 3000000000LL, 1000, {1200000000, 1200000000, 0, 0, 600000000}},
        {{50, 50, 0, 0, 0}, 1000, 0, {1000, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeSplit(c.pct, c.total, c.lot), c.rows) << c.total;
}

TEST_F(OrderActionFixture, SplitQuantityPlacementSendsTheRows) {
    preference = {{"EditSplitQtyByPercChecked", "Y"}};
    make();
    env->services.item("00005").setValue(24, "100");
    tradeWarning = true;
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest& r) {
        if (r.form)
            r.form->quantities = {100, 0, 50, 0, 0};
        return rt::mrOk;
    });
    auto o = order("SEHK", 0, 150);
    ASSERT_TRUE(service->PlaceSplitQtyOrder(nullptr, o.get(), true));
    ASSERT_EQ(dialogs.count(), 1);
    // The whole order in whole lots, never above the order.
    EXPECT_EQ(dialogs.requests().first().form->splitRows, QList<qint64>({150, 0, 0, 0, 0}));
    QStringList qtys;
    for (const QString& line : lines())
        qtys << field(line, 4);
    EXPECT_EQ(qtys, QStringList({"100", "50"}));
}

TEST_F(OrderActionFixture, OrderListsConfirmOnceAndSendInOrder) {
    make();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrYes; });
    auto a = order(), b = order(), c = order();
    b->exchange = "NYSE";
    b->symbol = "IBM";
    c->account = "A3";
    ASSERT_TRUE(service->PlaceOrderList({a.get(), b.get(), c.get()}, nullptr, false));
    ASSERT_EQ(dialogs.count(), 2);  // the entitlement error of the second, then the summary
    EXPECT_EQ(dialogs.texts().at(0), "You are not entitled to trade[IBM] in this market");
    EXPECT_EQ(dialogs.texts().at(1), "Place these orders:\r\nA1, BUY, 00005 x  1,000 @ 60.5\r\n"
                                     "A3, BUY, 00005 x  1,000 @ 60.5\r\n");
    QStringList accounts;
    for (const QString& line : lines())
        accounts << field(line, 10);
    EXPECT_EQ(accounts, QStringList({"A1", "A3"}));
}

// A list's lines are written from the line of the order before where the two share most
// fields: each leaves as the order's line would alone, whichever fields differ between
// neighbours (account, quantity, price, side, a text or a number only one of them has, the
// attributes), when the fields come back to the first order's, and after an order refused
// for an attribute its line may not hold.
TEST_F(OrderActionFixture, AListSendsTheLinesItsOrdersSendAlone) {
    make();
    env->services.item("00005").setValue(20, "SEHK");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrYes; });
    // Each line with its order's own reference in place of the reference's text.
    QStringList refs;
    service->OnSend = [&](const QByteArray& data, const QString& key, int kind, int) {
        sent.append({QString::fromLatin1(data), key, kind});
        refs << service->LastOrderRef;
        return true;
    };
    const auto sentLines = [&] {
        QStringList out;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            EXPECT_TRUE(sent.at(i).line.contains("ORDERREF=" + refs.at(i) + u','));
            out << QString(sent.at(i).line).replace(refs.at(i), "REF") + u' ' + sent.at(i).key;
        }
        return out;
    };
    const std::function<void(TzubOrder&)> changes[] = {
        [](TzubOrder&) {},
        [](TzubOrder& o) {
            o.account = "A3";
            o.qty = 2000;
        },
        [](TzubOrder&) {},
        [](TzubOrder& o) {
            o.price = 60.75;
            o.side = 1;
        },
        [](TzubOrder& o) { o.userRef = "my ref"; },
        [](TzubOrder& o) {
            o.extraAttrs = {"k=v", "BulkOrderGroupID=0123456789abcdef"};
        },
        [](TzubOrder& o) { o.extraAttrs = {"k=a|b"}; },
        [](TzubOrder& o) {
            o.instruction = 0x80;
            o.currency.clear();
        },
        [](TzubOrder& o) {
            o.price1 = 60;
            o.message = "a note";
        },
        [](TzubOrder&) {},
    };
    std::vector<std::unique_ptr<TzubOrder>> orders;
    QList<TzubOrder*> list;
    for (const auto& change : changes) {
        orders.push_back(order());
        change(*orders.back());
        list << orders.back().get();
    }
    service->PlaceOrderList(list, nullptr, false);
    const QStringList listed = sentLines();
    ASSERT_EQ(listed.size(), qsizetype(std::size(changes)) - 1) << listed.join('\n').toStdString();
    sent.clear();
    refs.clear();
    for (const auto& o : orders) {
        TzubOrder alone;
        alone.assign(*o);
        service->SendAddOrder(nullptr, &alone);
    }
    EXPECT_EQ(listed, sentLines());
}

// The list's question writes each quantity grouped and each price as the server keeps it,
// whichever road the text takes: whole quantities of every length, a fractional one, and
// prices with few, many and no decimals.
TEST_F(OrderActionFixture, ListQuestionsWriteQuantitiesAndPricesAsTheirMasks) {
    make();
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrNo; });
    const std::pair<double, double> cases[] = {
        {1, 60.5},          {100, 0.001},        {1000, 60},       {12000, 1234567.25},
        {123456, 0.1 + 0.2}, {1234567, 99999.995}, {400.5, 1.0 / 3}, {9999999, 7},
    };
    std::vector<std::unique_ptr<TzubOrder>> orders;
    QList<TzubOrder*> list;
    QString expected = QStringLiteral("Place these orders:\r\n");
    for (const auto& [qty, price] : cases) {
        orders.push_back(order("SEHK", 0, qty, price));
        list << orders.back().get();
        expected += QStringLiteral("A1, BUY, 00005 x  ") +
                    rt::FormatFloat(QStringLiteral("#,##0.####"), qty) + QStringLiteral(" @ ") +
                    rt::FormatFloat(QStringLiteral("0.#######"), price) + QStringLiteral("\r\n");
    }
    EXPECT_FALSE(service->PlaceOrderList(list, nullptr, false));
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_EQ(dialogs.texts().last(), expected) << dialogs.texts().join("/").toStdString();
    EXPECT_TRUE(lines().isEmpty());
}

// Who may act on an order by code, shown on the approve (10), the one code with an operation
// every desk has: the approval-in desk may always approve, everyone else only what the
// order's action set allows; junior dealers and sales users only their own orders.
TEST_F(OrderActionFixture, ActionsByCodeCheckTheUserAndTheOrdersActions) {
    struct Case {
        const char* name;
        int mode;
        QStringList grants;
        QString orderUser;
        TOrderActionSet allowed;
        int action;
        bool sent;
        QString refusal;  // the message or log line of a refusal
        int status = 8;   // waiting for approval of a change
    };
    const QString levelText =
        "You cannot access this level of order,Please contact your "
        "Dealer.\r\nOrder(s):O1";
    const Case cases[] = {
        {"approval-in desk", 0, {"ORDApprIn"}, "U2", {}, 10, true, ""},
        {"desk without approval-in",
         0,
         {},
         "U2",
         {},
         10,
         false,
         "Actions Checking failed,OnActionTake Exit"},
        {"approval-in outside the desk",
         1,
         {"ORDApprIn"},
         "U2",
         {},
         10,
         false,
         "Actions Checking failed,OnActionTake Exit"},
        {"in the order's set", 1, {}, "U2", {10}, 10, true, ""},
        {"code above 95",
         0,
         {},
         "U1",
         {96},
         96,
         false,
         "Actions Checking failed,OnActionTake Exit"},
        {"junior dealer, another's order",
         0,
         {"ORDApprIn", "ORDJuniorDealer"},
         "U2",
         {},
         10,
         false,
         "Can not change another user[U2] order[O1]!"},
        {"junior dealer, own order", 0, {"ORDApprIn", "ORDJuniorDealer"}, "U1", {}, 10, true, ""},
        {"sales, another's order", 0, {"ORDApprIn", "Sales"}, "U2", {}, 10, false, levelText},
        {"sales, own order", 0, {"ORDApprIn", "Sales"}, "U1", {}, 10, true, ""},
        // The desk's switch lets approval through whatever the order's state.
        {"approval-in, working order", 0, {"ORDApprIn"}, "U2", {}, 10, true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.mode);
        env->session->grant(c.grants);
        // Sales is a setting the service reads when it is made.
        auto send = service->OnSend;
        service = std::make_unique<TOrderActionControl>();
        service->OnSend = send;
        QStringList asked;
        service->OnConfirm = [&](const QString& text, rt::TMsgDlgType, rt::TMsgDlgButtons, int,
                                 bool) {
            asked << text;
            return int(rt::mrOk);
        };
        service->OnGetOrderActions = [&](void*, TzubOrder*) { return c.allowed; };
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return rt::mrOk; });
        sent.clear();
        auto o = order();
        o->zubOrderNo = "O1";
        o->user = c.orderUser;
        o->status = c.status;
        EXPECT_TRUE(service->ExecuteOrderAction(nullptr, o.get(), c.action));
        EXPECT_EQ(sent.size(), c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_TRUE(sent.last().line.contains("activate|6|O1|13|U1|"))
                << sent.last().line.toStdString();
        }
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(log.contains(c.refusal) || dialogs.texts().contains(c.refusal) ||
                        asked.contains(c.refusal));
        }
    }
}

TEST_F(OrderActionFixture, ApprovalLineForceQuestionAndRemark) {
    clientApp = {{"DESK", "D7"}, {"ApprovalRemarks", "Y"}};
    make();
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5)));
    auto o = order();
    o->zubOrderNo = "O1";
    o->status = 8;
    service->ApproveOrder(o.get());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.last().line, "activate|6|O1|13|U1|188||33|09:30:05|5|8|400|D|488|D7|");

    // Beyond the approve limit: Cancel keeps it, OK forces it.
    o->flags3 = 0x2;
    o->status = 1;
    {
        kx2test::DialogAnswerer dialogs({rt::mrCancel});
        service->ApproveOrder(o.get());
        EXPECT_EQ(dialogs.lastText(),
                  "The account A1 approve limit is not enough. Do you force to approve order?");
    }
    EXPECT_EQ(sent.size(), 1);
    {
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        service->ApproveOrder(o.get());
    }
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(field(sent.last().line, 5), "");

    // The remark follows the order's own, its "|" escaped; closing the dialog sends nothing.
    o->flags3 = 0;
    o->setAppReason("R1");
    bool remarkOk = true;
    service->OnApprovalRemark = [&](QString& remark) {
        remark = "ok|go";
        return remarkOk;
    };
    service->ApproveOrder(o.get());
    EXPECT_EQ(field(sent.last().line, 188), "R1;ok&#124;go");
    remarkOk = false;
    service->ApproveOrder(o.get());
    EXPECT_EQ(sent.size(), 3);
    // Approval records waiting: the approval dialog takes it over.
    service->OnApproveByApprovalId = [](TzubOrder*) { return true; };
    service->ApproveOrder(o.get());
    EXPECT_EQ(sent.size(), 3);
}

TEST_F(OrderActionFixture, RequestAnswersSendTheImageAsThisUser) {
    struct Case {
        int answer;
        QString request;
        int flagsIn;
        int flagsOut;  // -1: nothing sent
        QString text;
    };
    const Case cases[] = {
        {27, "add", 0x1000, 0x800, "T"},
        {28, "add", 0x800, 0x1000, "Request was rejected"},
        {29, "add", 0x1800, 0x1800, "T"},
        {27, "Change", 0x40000, 0x800, "T"},  // a worked change request is worked no more
        {27, "add", 0x40000, 0x40800, "T"},
        {30, "add", 0, -1, ""},
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        sent.clear();
        auto o = order();
        o->zubOrderNo = "R7";
        o->user = "TRADER";
        o->setRequestCommand(c.request);
        o->flags1 = c.flagsIn;
        o->message = "T";
        o->setSysRefName("N");
        o->setSysRefValue("V");
        service->UpdateRequest(o.get(), c.answer);
        if (c.flagsOut < 0) {
            EXPECT_TRUE(sent.isEmpty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1);
        const QString line = sent.last().line;
        EXPECT_TRUE(line.startsWith("REQupdate|")) << line.toStdString();
        EXPECT_EQ(field(line, 489), QString::number(c.flagsOut));
        EXPECT_EQ(field(line, 25), c.text);
        EXPECT_EQ(field(line, 13), "U1");
        EXPECT_EQ(field(line, 463), "TRADER");
        EXPECT_EQ(field(line, 485), "");
        // The order in the list stays as it was.
        EXPECT_EQ(o->user, "TRADER");
        EXPECT_EQ(o->flags1, c.flagsIn);
    }
    service->UpdateRequest(nullptr, 27);
}

// The approval marker (51) the alerter takes as an inactive alert: an order waiting for an
// approval this user may give, by its reason, the user's rights and lower approval bound.
TEST_F(OrderActionFixture, ApprovalMarkerFollowsTheReasonRightsAndLowerBound) {
    struct Case {
        const char* name;
        int status;
        int code;  // tag 464
        const char* text;
        const char* extra;  // tag 487
        double amount;      // tag 95
        double lowerBound;  // -1: none
        QStringList rights;
        int flags2;
        bool marked;
    };
    const QStringList appr{"ORDAppr"};
    for (const Case& c : {
             Case{"plain approval", 5, 0, "", "", 0, -1, appr, 0, true},
             Case{"plain, no right", 5, 0, "", "", 0, -1, {}, 0, false},
             Case{"pending change", 8, 0, "", "", 0, -1, appr, 0, true},
             Case{"working order", 1, 0, "", "", 0, -1, appr, 0, false},
             Case{"deposit instruction", 5, 0, "", "", 0, -1, appr, 1, false},
             Case{"price by 464 item", 5, 0, "", "464=-80001", 0, -1, {"ORDApprPrc"}, 0, true},
             Case{"balance under bound", 5, -60001, "", "", 500, 1000, {"ORDApprBal"}, 0, false},
             Case{"balance at bound", 5, -60001, "", "", -1000, 1000, {"ORDApprBal"}, 0, true},
             Case{"balance, no bound", 5, -60001, "", "", 500, -1, {"ORDApprBal"}, 0, true},
             Case{"position by text",
                  5,
                  0,
                  "Insufficient stock position",
                  "",
                  0,
                  -1,
                  {"ORDApprPos"},
                  0,
                  true},
             Case{"insufficient margin", 5, -60015, "", "", 0, -1, appr, 0, false},
         }) {
        SCOPED_TRACE(c.name);
        make();
        TRiskManModel risk;
        TRiskManModel::SetInstance(&risk);
        if (c.lowerBound >= 0) {
            TRiskManRecord bound;
            bound.TargetSystem = "ORD";
            bound.ReceiverType = "13";
            bound.ReceiverID = "U1";
            bound.Attribute = "APPRLMTDW";
            bound.Value = QString::number(c.lowerBound);
            risk.GetRiskmanRecord("ORD", "13", "U1", "APPRLMTDW");
            risk.ApplyRecordUpdate(bound);
        }
        env->session->grant(QStringList{"SEHKTrade"} + c.rights);
        // The rights are taken when the service is made.
        service = std::make_unique<TOrderActionControl>();
        auto o = order();
        o->status = c.status;
        o->rejectCode = c.code;
        o->message = c.text;
        if (*c.extra)
            o->extraAttrs << c.extra;
        o->setNetProceeds(c.amount);
        o->flags2 = c.flags2;
        TOrderActionSet actions;
        service->GetOrderActions(nullptr, o.get(), actions);
        EXPECT_EQ(actions.contains(51), c.marked);
        TRiskManModel::SetInstance(nullptr);
    }
}
