// A symbol typed into a ticket, as the user leaves the field: an unknown one is said at the
// field and reaches none of the views that follow the entry (the main quote would otherwise
// turn into an empty one); a known one does.
#include "AccountTestSupport.h"
#include "DialogAnswerer.h"
#include "EntrySymbolGate.h"
#include "GlobalSelection.h"
#include "Kx2FloatEntryView.h"
#include "Kx2FutureEntryView.h"
#include "Kx2GlobalOrderEntryFrm.h"
#include "Kx2GroupEntryFrm.h"
#include "Kx2OrderEntryView.h"
#include "Kx2OrderTicket.h"
#include "OrderActionControl.h"
#include "RegisteredFrames.h"
#include "SymbolHistoryEdit.h"
#include "UserProfile.h"

#include "FrozenClock.h"
#include "MdsSimulator.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "WaitUntil.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

class EntrySymbolFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        accounts.model->add(QStringLiteral("A1"));
        accounts.env.session->grant({"SEHKTrade", "HKFETrade", "OrderEntry"});
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        TOrderActionControl::SetInstance(&service);
        kx2test::connectSimulatedFeed(mds, client, mgr);
    }
    void TearDown() override {
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
    }
    ~EntrySymbolFixture() override {
        // The tick tables the tickets asked for belong to this test's feed.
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

// The symbol typed into the box and the field left with Tab, as a user leaves it.
void typeAndLeave(TSymbolHistoryEdit* box, const QString& symbol) {
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(box->lineEdit(), symbol);
    QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
    // Where Tab found nothing else to take the focus, the box is left all the same.
    if (box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()))
        box->clearFocus();
}

struct TicketCase {
    const char* frame;
    std::function<TSymbolHistoryEdit*(TFrameKx2Base*)> symbol;
    // The label beside the symbol, or null where the ticket tells its entry errors in a box.
    std::function<QLabel*(TFrameKx2Base*)> label;
    // The global-selection tag the ticket hands its symbol on by (-1: it hands it on by none).
    int tag;
};

template <class T>
T* as(TFrameKx2Base* f) {
    return dynamic_cast<T*>(f);
}

}  // namespace

TEST_F(EntrySymbolFixture, AnUnknownSymbolIsSaidAtTheFieldAndReachesNoOtherView) {
    const TicketCase cases[] = {
        {"Order Entry", [](TFrameKx2Base* f) { return as<TKx2OrderEntryFrm>(f)->eSymbol; },
         [](TFrameKx2Base* f) { return as<TKx2OrderEntryFrm>(f)->lSymbolName; }, 0},
        {"OrderTicket", [](TFrameKx2Base* f) { return as<TKx2OrderTicketFrm>(f)->eSymbol; },
         [](TFrameKx2Base* f) { return as<TKx2OrderTicketFrm>(f)->lSymbolName; }, 0},
        {"FutureEntry", [](TFrameKx2Base* f) { return as<TKx2FutureEntryFrm>(f)->cmbSymbol; },
         [](TFrameKx2Base* f) { return as<TKx2FutureEntryFrm>(f)->lSymbolName; }, -1},
        {"Global Order Entry",
         [](TFrameKx2Base* f) { return as<TKx2GlobalOrderEntryFrm>(f)->edtSymbol; },
         [](TFrameKx2Base* f) { return as<TKx2GlobalOrderEntryFrm>(f)->lblSymbolName; }, 0},
        {"GroupEntry", [](TFrameKx2Base* f) { return as<TKx2GroupEntryFrm>(f)->SymComboBox; },
         [](TFrameKx2Base* f) { return as<TKx2GroupEntryFrm>(f)->SymNamelbl; }, 0},
        {"FloatingEntry",
         [](TFrameKx2Base* f) { return f->findChild<TSymbolHistoryEdit*>("eBSymbol"); }, nullptr,
         4006},
    };
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    const QString invalid = TEntrySymbolGate::UnknownSymbolText();
    ASSERT_TRUE(invalid.contains("Invalid Symbol")) << invalid.toStdString();
    for (const TicketCase& c : cases) {
        SCOPED_TRACE(c.frame);
        TGlobalSelection& selection = TGlobalSelection::GetInstance();
        selection.setValue(0, QStringLiteral("00700"));
        selection.setValue(4006, QStringLiteral("00700"));
        auto ticket = kx2test::openRegistered<TFrameKx2Base>(c.frame, 420, 600);
        ASSERT_TRUE(ticket);
        TSymbolHistoryEdit* box = c.symbol(ticket.get());
        ASSERT_NE(box, nullptr);
        const int asked = dialogs.count();
        const auto said = [&] {
            return c.label ? c.label(ticket.get())->text()
                           : dialogs.texts().mid(asked).join(QLatin1String(" / "));
        };
        typeAndLeave(box, QStringLiteral("ZZZ99"));
        EXPECT_TRUE(kx2test::waitUntil([&] { return said().contains(invalid); }, 5000))
            << "said: " << said().toStdString();
        // The market's refusal has come, and still no view was handed the symbol.
        TsubItem* refused = mgr->findItem(QStringLiteral("ZZZ99"));
        ASSERT_NE(refused, nullptr);
        EXPECT_TRUE(TEntrySymbolGate::Refused(refused));
        QCoreApplication::processEvents();
        EXPECT_EQ(selection.getValue(0), "00700");
        EXPECT_EQ(selection.getValue(4006), "00700");
        EXPECT_TRUE(sent.isEmpty());

        // A symbol the market knows is handed on once its data comes, and named.
        typeAndLeave(box, QStringLiteral("00005"));
        if (c.tag >= 0)
            EXPECT_TRUE(kx2test::waitUntil(
                [&] { return selection.getValue(c.tag) == QLatin1String("00005"); }, 5000))
                << selection.getValue(c.tag).toStdString();
        if (c.label)
            EXPECT_TRUE(kx2test::waitUntil(
                [&] {
                    const QString name = c.label(ticket.get())->text();
                    return !name.isEmpty() && !name.contains(invalid);
                },
                5000))
                << c.label(ticket.get())->text().toStdString();
        if (const QString dir = qEnvironmentVariable("KX2_RENDER_DIR"); !dir.isEmpty()) {
            typeAndLeave(box, QStringLiteral("ZZZ99"));
            kx2test::waitUntil([&] { return said().contains(invalid); }, 5000);
            ticket->grab().save(dir + QStringLiteral("/unknown-symbol-") +
                                QString::fromLatin1(c.frame).remove(u' ') + QStringLiteral(".png"));
        }
    }
}
