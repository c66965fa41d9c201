// The stock order ticket as the user meets it: opened from the registry, typed into and
// clicked, with the order action service writing its lines to a recording handler.
#include "AccountTestSupport.h"
#include "AcctEdit.h"
#include "DialogAnswerer.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2OrderEntryView.h"
#include "OrderActionControl.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "SymbolHistoryEdit.h"
#include "UserProfile.h"
#include "eButton.h"
#include "zubOrder.h"

#include "FennickSet.h"
#include "FrozenClock.h"
#include "MdsSimulator.h"
#include "SpreadCollection.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace {

class OrderEntryViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"))->DisplayAcctName = QStringLiteral("Chan Tai Man");
        accounts.env.session->grant({"SEHKTrade", "OrderEntry"});
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        TOrderActionControl::SetInstance(&service);
    }
    void TearDown() override {
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    // A ticket opened as the Order menu opens it.
    std::unique_ptr<TKx2OrderEntryFrm> open() {
        TKx2FunctionBase* function =
            TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName("Order Entry");
        TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
        EXPECT_NE(prototype, nullptr);
        auto* ticket = prototype ? dynamic_cast<TKx2OrderEntryFrm*>(prototype->Clone()) : nullptr;
        EXPECT_NE(ticket, nullptr);
        if (ticket) {
            ticket->resize(400, 400);
            ticket->show();
            QApplication::setActiveWindow(ticket);
        }
        return std::unique_ptr<TKx2OrderEntryFrm>(ticket);
    }
    static void type(QWidget* edit, const QString& text) {
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->clear();
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    static void typeEntry(TKx2OrderEntryFrm& t, const QString& account, const QString& symbol,
                          const QString& price, const QString& qty, const QString& ref = {}) {
        type(t.eAccount, account);
        type(t.eSymbol->lineEdit(), symbol);
        type(t.ePrice, price);
        type(t.eQty, qty);
        type(t.eRefID, ref);
    }
    static QString field(const QString& line, int tag) {
        const QStringList f = line.split(u'|');
        for (int i = 0; i + 1 < f.size(); ++i)
            if (f.at(i) == QString::number(tag))
                return f.at(i + 1);
        return {};
    }

    // The instruments' static data (exchange, lot size) come from the market-data simulator.
    void connectFeed() {
        mds.setUpdateInterval(0);
        ASSERT_TRUE(mds.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        client->Connect();
        ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        ASSERT_TRUE(mds.server().waitForClients(1));
    }
    ~OrderEntryViewFixture() override {
        TSpreadCollection::ResetInstance();
        mgr.reset();
        client.reset();
    }

    accounttest::AccountEnvironment accounts;
    kx2test::FrozenClock clock;
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/mds_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TOrderActionControl service;
    QStringList sent;
};

}  // namespace

TEST_F(OrderEntryViewFixture, TypedBuyReachesTheOrderServerAsAnAddLine) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->GetMenuCaption(), "Enter Order");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    typeEntry(*ticket, "A1", "00005", "61.50", "2000");
    EXPECT_EQ(ticket->lbAccount->text(), "Chan Tai Man");
    TsubItem* item = mgr->findItem("00005");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }))
        << QByteArrayList(mds.requests()).join(" / ").toStdString() << item->key.toStdString();
    if (const QByteArray shot = qgetenv("KX2_TICKET_SHOT"); !shot.isEmpty())
        ticket->grab().save(QString::fromLocal8Bit(shot));
    QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1) << dialogs.texts().join(" / ").toStdString();
    const QString line = sent.first();
    EXPECT_TRUE(line.startsWith("add|")) << line.toStdString();
    EXPECT_EQ(field(line, 10), "A1");
    EXPECT_EQ(field(line, 0), "00005");
    EXPECT_EQ(field(line, 11), "0");
    EXPECT_EQ(field(line, 4), "2000");
    EXPECT_EQ(field(line, 3).toDouble(), 61.5);
}

TEST_F(OrderEntryViewFixture, EntryErrorsStopTheSubmission) {
    const struct {
        const char *account, *symbol, *ref, *message;
    } cases[] = {
        {"", "00005", "", "11 Account not specified"},
        {"ZZ9", "00005", "", "11 Account not specified"},
        {"A1", "", "", "9 Please specify symbol of security"},
        {"A1", "00005", "a|b", "Ref. Invalid."},
        {"A1", "00005", "k=v", "Ref. Invalid."},
        {"A1", "00005", "a,b", "Ref. Invalid."},
    };
    auto ticket = open();
    ASSERT_TRUE(ticket);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
        typeEntry(*ticket, c.account, c.symbol, "61.5", "2000", c.ref);
        QTest::mouseClick(ticket->bSell, Qt::LeftButton);
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_TRUE(dialogs.texts().join(" / ").contains(c.message))
            << dialogs.texts().join(" / ").toStdString();
    }
}

TEST_F(OrderEntryViewFixture, AClickOnTheAskFillsSymbolAndPriceAndTheBuyGoesOut) {
    connectFeed();
    auto ticket = open();
    ASSERT_TRUE(ticket);
    // The quote frame the user clicks in follows the symbol.
    TsubItem* item = mgr->symbolOf("00005");
    const int frame = 0;
    item->AddOnData("quote", &frame, [](void*) {});
    ASSERT_TRUE(kx2test::waitUntil([&] { return item->state == 1; }));
    // What a price frame's click on the ask hands to the hub.
    TKx2EventMgr::GetInstance()->HandleLibCopyPrice(item, 2, false);
    EXPECT_EQ(ticket->eSymbol->currentText(), "00005");
    EXPECT_DOUBLE_EQ(ticket->ePrice->GetValueWithoutWarn(), 61.5);
    EXPECT_EQ(ticket->lSymbolName->text(), "HARBOUR BANK HLDGS");
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    type(ticket->eAccount, "A1");
    type(ticket->eQty, "2000");
    QTest::mouseClick(ticket->bBuy, Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1) << dialogs.texts().join(" / ").toStdString();
    EXPECT_EQ(field(sent.first(), 0), "00005");
    EXPECT_EQ(field(sent.first(), 3).toDouble(), 61.5);
    EXPECT_EQ(field(sent.first(), 20), "SEHK");
    item->DeleteOnData("quote", &frame);
}

TEST_F(OrderEntryViewFixture, AnInternetClientsTicketKeepsItsOwnAccount) {
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    TGlobalSelection::GetInstance().setValue(10, "DEMO");
    auto ticket = open();
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->eAccount->text(), "DEMO");
    EXPECT_FALSE(ticket->eAccount->isEnabled());
    type(ticket->eSymbol->lineEdit(), "00005");
    QTest::mouseClick(ticket->bClear, Qt::LeftButton);
    EXPECT_EQ(ticket->eAccount->text(), "DEMO");
    EXPECT_EQ(ticket->eSymbol->currentText(), "");
    TGlobalSelection::GetInstance().setValue(10, QString());
}

TEST_F(OrderEntryViewFixture, OnlyTheTicketWhoseCalculatedOrderWasPlacedClears) {
    accounts.configure("CALCULATE=Y\n");
    for (const char* key : {"ClearOrd", "ConfirmationPlaceOrd"})
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), key, "Y");
    auto first = open();
    auto second = open();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->IdentifyID.isEmpty());
    EXPECT_NE(first->IdentifyID, second->IdentifyID);
    type(first->eSymbol->lineEdit(), "00005");
    type(second->eSymbol->lineEdit(), "00005");
    TDispatchItem placed{second->IdentifyID, 0, 1, {}};
    TKx2EventMgr::GetInstance()->DispatchAddOrderAfterCalcResult(&placed);
    EXPECT_EQ(first->eSymbol->currentText(), "00005");
    EXPECT_EQ(second->eSymbol->currentText(), "");
}
