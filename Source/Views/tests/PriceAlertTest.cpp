// Price alerts: the record's text form and file, the engine on prices the market-data
// simulator sends over loopback, the editor driven by keys and clicks, and the list view.

#include "DialogAnswerer.h"
#include "DrawnText.h"
#include "FrozenClock.h"
#include "KX2PrcAlertSettingFrm.h"
#include "KX2PriceAlertControl.h"
#include "KX2PriceAlertFrm.h"
#include "KX2PriceAlertModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MdsSimulator.h"
#include "PriceEntryEditM.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "FennickSet.h"
#include "Formatter.h"
#include "KX2ComboBox.h"
#include "eButton.h"
#include "rtDateUtils.h"
#include "rtStringGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// After the symbol come pairs of attribute number and value: 1 is the bid, 2 the ask and 3 the
// last price, the same numbers an alert uses for its Side. 00388 has none of the three, so it
// starts without prices.
const QByteArray kInstruments =
    "image 00700 0|00700|1|299.8|2|300.2|3|300|20|SEHK|22|1|\n"
    "image 00005 0|00005|1|10.00|2|10.10|3|10.05|20|SEHK|22|1|\n"
    "image 00388 0|00388|20|SEHK|22|1|\n";

// The simulator on loopback with the program-wide subscription manager over it, a model of
// its own writing its file into a temporary folder, and its control.
struct AlertFeed {
    // Time stands still during a test, so an alert's time can be compared with rt::Now() exactly.
    kx2test::FrozenClock clock;
    testpeer::MdsSimulator mds;
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    kx2test::TempDir dir;
    QList<TsubItem*> kept;

    AlertFeed() {
        mds.setUpdateInterval(0);
        EXPECT_TRUE(mds.loadInstrumentsText(kInstruments));
        EXPECT_TRUE(mds.listen());
        // The port is read after listen(), when the simulator has one to give.
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        client->Connect();
        // Both ends are awaited: the client must see the connection and the server must have its
        // client before a price is pushed.
        EXPECT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
        EXPECT_TRUE(mds.server().waitForClients(1));
        // Control and model are singletons that outlive a test, so alerts, Ids and handlers of an
        // earlier test are thrown away first.
        TKX2PriceAlertControl::ResetInstance();
        TKX2PriceAlertModel::ResetInstance();
        // Must be set before the first alert is added, because adding reads and writes this file.
        model()->FileName = file();
        // The model fetches the manager through this function, which captures the feed; the model
        // therefore has to be reset before the feed's manager goes.
        model()->Subscriptions = [this] { return mgr.get(); };
    }
    // Tears down from the users to the used: the views, then the control and the model, then the
    // listeners on the items, then the manager, and last the client that the manager was given as
    // a plain pointer.
    ~AlertFeed() {
        if (TKX2PrcAlertSettingFrm* editor = TKX2PrcAlertSettingFrm::Existing())
            delete editor;
        if (TKX2PriceAlertFrm* list = TKX2PriceAlertFrm::Existing())
            delete list;
        TKX2PriceAlertControl::ResetInstance();
        TKX2PriceAlertModel::ResetInstance();
        TSpreadCollection::ResetInstance();
        // Takes off the listener that live() added, under the same name and owner, while the
        // manager that handed out the items still exists.
        for (TsubItem* item : kept)
            item->DeleteOnData(QByteArrayLiteral("shown"), this);
        mgr.reset();
        client.reset();
    }
    static TKX2PriceAlertModel* model() { return TKX2PriceAlertModel::GetInstance(); }
    QString file() const { return dir.filePath(QStringLiteral("KX2Alert.alt")); }
    // Returns the symbol's item once it has reached state 1. Calling it twice for a symbol adds
    // one listener only, which matters to tests that count listeners.
    TsubItem* live(const char* symbol) {
        TsubItem* item = mgr->symbolOf(QString::fromLatin1(symbol));
        // A window that shows the symbol keeps its subscription open.
        if (!kept.contains(item)) {
            item->AddOnData(QByteArrayLiteral("shown"), this, [](void*) {});
            kept << item;
        }
        EXPECT_TRUE(kx2test::waitUntil([&] { return item->state == 1; })) << symbol;
        return item;
    }
    // A price the market sends, handled once the item has it.
    void push(const char* symbol, int attribute, const QByteArray& value) {
        // For example push("00700", 3, "301") sends "3|301|" and returns when the item holds
        // "301". A value the item already has would end the wait at once, so pass a changed one.
        TsubItem* item = mgr->symbolOf(QString::fromLatin1(symbol));
        mds.pushUpdate(QString::fromLatin1(symbol),
                       QByteArray::number(attribute) + '|' + value + '|');
        EXPECT_TRUE(kx2test::waitUntil([&] { return item->getValue(attribute) == value; }));
    }
    // Gives one entry per non-empty line, so the size is the number of alerts written; a file that
    // cannot be opened gives an empty list.
    QStringList fileLines() const {
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        return lines;
    }
};

// Builds an alert without an Id. A threshold given as nullopt is unchecked with price 0, so a
// checked 0 stays different from none. Action 0 shows a message, 1 activates the order, 2 does
// both and 3 does neither.
TPriceAlertObj alert(const char* symbol, int side, std::optional<double> above,
                     std::optional<double> below, bool running = true, int action = 0) {
    TPriceAlertObj r;
    r.Symbol = QString::fromLatin1(symbol);
    r.Side = side;
    r.IsCheckAbvPrc = above.has_value();
    r.AbovePrice = above.value_or(0);
    r.IsCheckBlwPrc = below.has_value();
    r.BelowPrice = below.value_or(0);
    r.IsMonitor = running;
    r.Action = action;
    return r;
}

// Counts a model channel's events per Id.
struct Events {
    // The callbacks write into this object's own lists, so it must stay where it is while the
    // handles are held.
    explicit Events(TKX2PriceAlertModel* model) {
        added = model->AddAlertListener(this, [this](TObjectRef e, TObjectRef) {
            adds << e.as<TPriceAlertObj>()->Id;
        });
        updated = model->AddUpdateListener(this, [this](TObjectRef e, TObjectRef) {
            updates << e.as<TPriceAlertObj>()->Id;
        });
    }
    QStringList adds, updates;
    // Declared after the lists, so the handles are destroyed before the lists their callbacks
    // fill.
    TNotifyHandle added, updated;
};

// --- the record ---

TEST(PriceAlertRecord, EncodesTheStoppedLastPriceAlertAsItsFileLine) {
    TPriceAlertObj r = alert("00700", 3, 10.5, std::nullopt, false, 0);
    // A set flag is written as -1 and a cleared one as 0. The empty order number and remark get no
    // item at all.
    EXPECT_EQ(r.Encode(),
              "Symbol=00700,PrcDspRatio=1,AbovePrice=10.5,BelowPrice=0,Side=3,Action=PopUpMsg,"
              "IsMonitor=0,TriggerPrice=0,AlertedTime=0,IsAlerted=0,IsCheckAbvPrc=-1,"
              "IsCheckBlwPrc=0,IsBondFormat=0,Denominator=0");
}

TEST(PriceAlertRecord, DecodesEachFieldByItsRule) {
    kx2test::FrozenClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 15, 0))};
    const QString base = QStringLiteral("Symbol=00700,AbovePrice=11,");
    TPriceAlertObj r;
    // Starts from 1, so an action left alone can be told from one decoded as 0.
    r.Action = 1;
    // Each item tests one rule: a zero ratio becomes 1, an unreadable time becomes now, an empty
    // side becomes -1 and an unreadable denominator becomes 0. "True", "1" and "-1" all set a
    // flag, "no" clears it. AbovePrice without BelowPrice is enough for the text to count as an
    // alert.
    r.Decode(base + "PrcDspRatio=0,AlertedTime=x,Side=,Action=popupmsg,IsMonitor=True,"
                    "IsAlerted=1,IsCheckAbvPrc=-1,IsCheckBlwPrc=no,Denominator=z");
    EXPECT_EQ(r.Symbol, "00700");
    EXPECT_EQ(r.AbovePrice, 11);
    EXPECT_EQ(r.PrcDspRatio, 1.0);
    EXPECT_DOUBLE_EQ(r.AlertedTime, rt::Now());
    EXPECT_EQ(r.Side, -1);
    EXPECT_EQ(r.Action, 1);  // another letter case is no action code
    EXPECT_TRUE(r.IsMonitor);
    EXPECT_TRUE(r.IsAlerted);
    EXPECT_TRUE(r.IsCheckAbvPrc);
    EXPECT_FALSE(r.IsCheckBlwPrc);
    EXPECT_EQ(r.Denominator, 0);

    // Without the symbol or without both thresholds the text is not an alert.
    for (const char* text : {"AbovePrice=5,Action=PopUpMsg", "Symbol=00700,Action=PopUpMsg", ""}) {
        TPriceAlertObj untouched;
        // A marker value: it is still 2 afterwards only if Decode left the record untouched when
        // it rejected the text.
        untouched.Side = 2;
        untouched.Decode(QString::fromLatin1(text));
        EXPECT_EQ(untouched.Side, 2) << text;
        EXPECT_TRUE(untouched.Symbol.isEmpty()) << text;
    }
}

TEST(PriceAlertRecord, RoundTripsRemarksAndAnAlertThatDoesNothing) {
    // Commas and equals signs also separate items and values in the format, and outer spaces could
    // be trimmed away, so these remarks show that the text is kept exactly.
    for (const char* remark : {"buy more, later", "a=b", "  spaced  "}) {
        TPriceAlertObj r = alert("00005", 1, std::nullopt, 9.5, false, 2);
        r.Remark = QString::fromLatin1(remark);
        r.OrderNumber = QStringLiteral("O60");
        TPriceAlertObj back;
        back.Decode(r.Encode());
        EXPECT_EQ(back.Remark, r.Remark) << remark;
        EXPECT_EQ(back.OrderNumber, "O60");
        EXPECT_EQ(back.Action, 2);
        EXPECT_EQ(back.BelowPrice, 9.5);
    }
    // Action 3 is written without an "Action" item; the thresholds still come back.
    TPriceAlertObj nothing = alert("00005", 2, 12.25, std::nullopt, false, 3);
    ASSERT_FALSE(nothing.Encode().contains(QStringLiteral("Action")));
    TPriceAlertObj back;
    back.Decode(nothing.Encode());
    EXPECT_EQ(back.Action, 3);
    EXPECT_EQ(back.Side, 2);
    EXPECT_EQ(back.AbovePrice, 12.25);
    EXPECT_TRUE(back.IsCheckAbvPrc);
    // An alert without its symbol yet keeps its thresholds through the file's text.
    TPriceAlertObj unnamed = alert("", 1, 20.5, 18.25, false, 0);
    TPriceAlertObj read;
    // An item "Symbol=" with nothing after it is accepted, unlike a text that has no symbol item
    // at all.
    read.Decode(unnamed.Encode());
    EXPECT_EQ(read.Symbol, "");
    EXPECT_EQ(read.AbovePrice, 20.5);
    EXPECT_EQ(read.BelowPrice, 18.25);
    EXPECT_TRUE(read.IsCheckAbvPrc && read.IsCheckBlwPrc);
    EXPECT_EQ(read.Encode(), unnamed.Encode());
}

// --- the engine ---

TEST(PriceAlertEngine, FiresAtTheThresholdItselfAndMovesTheAlert) {
    AlertFeed feed;
    TKX2PriceAlertModel* model = feed.model();
    TsubItem* item = feed.live("00700");
    // The count already includes the listener added by live(), so the test compares with this
    // number and not with zero.
    const int listenersBefore = item->listenerCount();
    Events events(model);
    TPriceAlertObj r = alert("00700", 3, 301, std::nullopt);
    const QString id = model->AddAlert(&r)->Id;
    EXPECT_EQ(model->WatchedSymbols(), QStringList{"00700=1"});
    // Adding to a live item can itself report updates; they are dropped so that only the firing is
    // counted.
    events.updates.clear();

    // The price goes from 300 to exactly 301, so the comparison has to include equality.
    feed.push("00700", 3, "301");
    // Looked up again by Id, which the alert keeps when it moves from the active to the alerted
    // ones.
    const TPriceAlertObj* fired = model->FindAlert(id);
    ASSERT_NE(fired, nullptr);
    EXPECT_TRUE(fired->IsAlerted);
    EXPECT_FALSE(fired->IsMonitor);
    EXPECT_EQ(fired->TriggerPrice, 301);
    EXPECT_DOUBLE_EQ(fired->AlertedTime, rt::Now());
    EXPECT_FALSE(model->IsActive(id));
    EXPECT_EQ(model->AlertedAlerts().size(), 1);
    EXPECT_EQ(events.updates, QStringList{id});
    // No running alert is left on the symbol: its listener goes.
    EXPECT_TRUE(model->WatchedSymbols().isEmpty());
    EXPECT_EQ(item->listenerCount(), listenersBefore);
}

TEST(PriceAlertEngine, AnAlertWithoutThresholdsFollowsTheLastPriceOnly) {
    AlertFeed feed;
    feed.live("00700");
    TPriceAlertObj r = alert("00700", 3, std::nullopt, std::nullopt);
    TPriceAlertObj* kept = feed.model()->AddAlert(&r);
    // The price comes from the item's present value during AddAlert, before anything is pushed.
    EXPECT_EQ(kept->LastPrice, 300);
    // Both unchecked thresholds are stored as 0. If they were compared anyway, 1000 would count as
    // at or above 0 and fire.
    for (const QByteArray& last : {QByteArray("1000"), QByteArray("0.5")}) {
        feed.push("00700", 3, last);
        EXPECT_EQ(kept->LastPrice, last.toDouble());
        EXPECT_FALSE(kept->IsAlerted);
    }
}

TEST(PriceAlertEngine, EmptyOrForeignPricesNeverFire) {
    AlertFeed feed;
    feed.live("00388");  // no bid, no ask, no last yet
    QStringList activated;
    TKX2PriceAlertControl::GetInstance()->OnActivate = [&](void*, const QString& n, int) {
        activated << n;
    };
    TPriceAlertObj below = alert("00388", 1, std::nullopt, 5, true, 1);
    below.OrderNumber = QStringLiteral("O60");
    TPriceAlertObj* kept = feed.model()->AddAlert(&below);
    // 4.5 would satisfy "5 or below", but this alert compares the bid. An empty bid must not be
    // read as 0 either, since 0 is below 5 too.
    feed.push("00388", 2, "4.5");  // the ask moves, the bid stays empty
    feed.push("00388", 1, "n/a");
    // Actions run later from the event loop, so pending events must be handled before the test can
    // say that nothing was activated.
    QCoreApplication::processEvents();
    EXPECT_FALSE(kept->IsAlerted);
    EXPECT_TRUE(activated.isEmpty());
    // 4.9 is a real bid below 5. Firing now shows the alert was running all along and only the
    // earlier values were passed over.
    feed.push("00388", 1, "4.9");
    EXPECT_TRUE(kx2test::waitUntil([&] { return activated == QStringList{"O60"}; }));
}

TEST(PriceAlertEngine, TwoAlertsOnASymbolKeepOneListenerUntilNoneRuns) {
    AlertFeed feed;
    TKX2PriceAlertModel* model = feed.model();
    TsubItem* item = feed.live("00700");
    const int listenersBefore = item->listenerCount();
    TPriceAlertObj high = alert("00700", 3, 305, std::nullopt);
    TPriceAlertObj low = alert("00700", 3, std::nullopt, 290);
    model->AddAlert(&high);
    TPriceAlertObj* other = model->AddAlert(&low);
    EXPECT_EQ(item->listenerCount(), listenersBefore + 1);
    // 306 reaches the 305 alert and fires it, while the 290 alert keeps running and so keeps the
    // symbol watched.
    feed.push("00700", 3, "306");
    EXPECT_EQ(model->WatchedSymbols(), QStringList{"00700=1"});
    // Stopping does not take the listener off by itself. The next update finds no running alert on
    // the symbol and removes it.
    model->StopAlert(other);
    EXPECT_EQ(model->WatchedSymbols(), QStringList{"00700=1"});  // until the next update
    feed.push("00700", 3, "304");
    EXPECT_TRUE(model->WatchedSymbols().isEmpty());
    EXPECT_EQ(item->listenerCount(), listenersBefore);

    // Run All starts both stopped alerts of a symbol with one listener.
    TPriceAlertObj a = alert("00005", 2, 20, std::nullopt, false);
    TPriceAlertObj b = alert("00005", 1, std::nullopt, 1, false);
    // Both are added stopped, so neither puts a listener on the item and the count taken below is
    // a clean baseline.
    const QString idA = model->AddAlert(&a)->Id, idB = model->AddAlert(&b)->Id;
    TsubItem* five = feed.live("00005");
    const int fiveBefore = five->listenerCount();
    Events events(model);
    // Starts three alerts on two symbols: the stopped 290 one on 00700 as well as the two on
    // 00005. None can fire, with the last price at 304, the ask at 10.10 against 20 and the bid at
    // 10.00 against 1.
    model->RunAll();
    // Each started alert once, in list order (the first update may follow with its price).
    EXPECT_EQ(events.updates.mid(0, 3).join(u' ').toStdString(),
              QStringList({other->Id, idA, idB}).join(u' ').toStdString());
    EXPECT_EQ(five->listenerCount(), fiveBefore + 1);
}

TEST(PriceAlertEngine, AddOnALiveItemTestsAtOnceAndFiredAlertsStayFired) {
    AlertFeed feed;
    TKX2PriceAlertModel* model = feed.model();
    feed.live("00700");
    // The ask in the loaded data is already 300.2, equal to the threshold, so no push is needed.
    TPriceAlertObj r = alert("00700", 2, 300.2, std::nullopt);
    TPriceAlertObj* kept = model->AddAlert(&r);
    EXPECT_TRUE(kept->IsAlerted);  // fired inside AddAlert
    EXPECT_EQ(kept->TriggerPrice, 300.2);

    // The copy carries the same Id, so UpdateAlert is aimed at the fired record. It must ignore
    // the change: the threshold stays 300.2 instead of 999, and the alert does not start again.
    TPriceAlertObj change = *kept;
    change.AbovePrice = 999;
    change.IsMonitor = true;
    model->UpdateAlert(&change);
    EXPECT_EQ(model->FindAlert(kept->Id)->AbovePrice, 300.2);
    EXPECT_TRUE(model->FindAlert(kept->Id)->IsAlerted);
}

TEST(PriceAlertEngine, FiresOnceAndActsAfterTheUpdateActivatingBeforeTheMessage) {
    AlertFeed feed;
    feed.live("00700");
    QStringList steps;
    // Records the message in the same list as the activation, which makes their order testable,
    // and answers OK so that the box does not block.
    kx2test::DialogAnswerer dialogs([&](const rt::DialogRequest& request) {
        steps << QStringLiteral("message: ") + request.text;
        return int(rt::mrOk);
    });
    TKX2PriceAlertControl* control = TKX2PriceAlertControl::GetInstance();
    TsubItem* item = feed.mgr->symbolOf(QStringLiteral("00700"));
    control->OnActivate = [&](void* sender, const QString& number, int action) {
        EXPECT_EQ(sender, nullptr);
        // The handler must run after the item has finished passing the update to its listeners,
        // since a message box opened in the middle would start a nested event loop there.
        EXPECT_FALSE(item->dispatching);  // nothing modal inside the update
        steps << QStringLiteral("activate %1 %2").arg(number).arg(action);
    };
    TPriceAlertObj r = alert("00700", 1, std::nullopt, 299.5, true, 2);
    r.OrderNumber = QStringLiteral("O60");
    r.Remark = QStringLiteral("cut, now");
    feed.model()->AddAlert(&r);
    // The same crossing twice before anything runs: one alert, one action.
    feed.mds.pushUpdate(QStringLiteral("00700"), "1|299.4|");
    // Waits for the second price only, so both updates have arrived before the actions are
    // checked.
    feed.push("00700", 1, "299.3");
    ASSERT_TRUE(kx2test::waitUntil([&] { return steps.size() >= 2; }));
    // Gives a wrongly queued second action the chance to show up before the steps are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(steps.size(), 2);
    // The handler receives 8 here, not the record's own Action of 2.
    EXPECT_EQ(steps[0].toStdString(), "activate O60 8");
    // The message quotes 299.4, the price that fired the alert, although the bid had moved on to
    // 299.3 before the message was checked.
    EXPECT_EQ(steps[1].toStdString(),
              "message: Symbol: 00700\r\nBid: 299.4\r\nBelow or Equal: 299.5\r\n"
              "Remark: cut, now\r\n");
}

// --- the file ---

TEST(PriceAlertFile, EveryChangeIsSavedAndEarlierAlertsAreKept) {
    AlertFeed feed;
    {
        // The inner block closes the file, so its text is on disk before the model reads it.
        QFile f(feed.file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The number before the first equals sign is the Id. The blank line and the "x=" line must
        // not turn into alerts.
        f.write("7=Symbol=00005,AbovePrice=20,Side=2,Action=PopUpMsg,IsMonitor=-1,"
                "IsCheckAbvPrc=-1\r\n"
                "9=Symbol=00700,BelowPrice=1,Side=3,Action=ActiveOrd,IsAlerted=-1,"
                "IsCheckBlwPrc=-1,TriggerPrice=0.9\r\n"
                "\r\n"
                "x=\r\n");
    }
    TKX2PriceAlertModel* model = feed.model();
    // An alert set before anyone read the file joins those of the earlier session.
    TPriceAlertObj r = alert("00388", 3, 50, std::nullopt, false);
    // The file holds one alert per line, so a line break in a remark would split the record.
    // Carriage return and line feed each become a space, which gives the two spaces expected
    // below.
    r.Remark = QStringLiteral("two\r\nlines");
    model->AddAlert(&r);
    QStringList lines = feed.fileLines();
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    SCOPED_TRACE(lines.join(u'|').toStdString());
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1=Symbol=00005,")));  // renumbered
    EXPECT_TRUE(lines[0].contains(QStringLiteral("IsMonitor=0")));        // loaded stopped
    // The loaded alerts took 1 and 2 in file order, so the new one gets 3. It is still written
    // before the fired alert 2.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("3=Symbol=00388,")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\"Remark=two  lines\"")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2=Symbol=00700,")));  // fired ones last
    EXPECT_EQ(model->FindAlert("2")->TriggerPrice, 0.9);

    // Run, stop, firing and delete each leave the file as the model stands.
    TPriceAlertObj* kept = model->FindAlert("3");
    model->RunAlert(kept);
    EXPECT_TRUE(feed.fileLines()[1].contains(QStringLiteral("IsMonitor=-1")));
    model->StopAlert(kept);
    EXPECT_TRUE(feed.fileLines()[1].contains(QStringLiteral("IsMonitor=0")));
    // Takes Ids of active and fired alerts alike and passes over the empty one; only alert 3 is
    // left.
    model->DeleteAlerts(QStringList{"1", "", "2"});
    EXPECT_EQ(feed.fileLines().size(), 1);
    feed.live("00700");
    TPriceAlertObj now = alert("00700", 3, 300, std::nullopt, true, 3);
    // The last price is 300, so this fires inside AddAlert, and action 3 keeps a message box from
    // opening. The saved file already has it as alerted.
    model->AddAlert(&now);
    EXPECT_TRUE(feed.fileLines().last().contains(QStringLiteral("IsAlerted=-1")));

    // A new session finds them again, numbered afresh.
    TKX2PriceAlertModel::ResetInstance();
    TKX2PriceAlertModel* next = TKX2PriceAlertModel::GetInstance();
    // Only the file links the two sessions: the new model knows nothing until it has a file name
    // and LoadFromFile is called.
    next->FileName = feed.file();
    next->LoadFromFile();
    ASSERT_EQ(next->ActiveAlerts().size(), 1);
    ASSERT_EQ(next->AlertedAlerts().size(), 1);
    // This was alert 3 before. Ids are valid within one session only, so they must not be kept
    // across a load.
    EXPECT_EQ(next->ActiveAlerts()[0]->Id, "1");
    EXPECT_EQ(next->ActiveAlerts()[0]->Remark.toStdString(), "two  lines");
    EXPECT_EQ(next->AlertedAlerts()[0]->Action, 3);
    EXPECT_EQ(next->AlertedAlerts()[0]->AbovePrice, 300);
}

// --- the editor ---

struct Editor : ::testing::Test {
    AlertFeed feed;
    // Not deleted by the fixture: the feed's destructor deletes the editor that exists at that
    // point.
    TKX2PrcAlertSettingFrm* view = nullptr;
    // Declared after the feed, so it is destroyed before the feed takes the views and models down.
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest&) { return int(rt::mrOk); }};

    void open(const QString& params) {
        view = TKX2PrcAlertSettingFrm::CreateView();
        view->resize(view->GetDefaultSize().size());
        view->show();
        view->SetParams(params);
    }
    void type(QWidget* box, const QString& text) {
        // Key events go to the widget directly, but the focus change also lets the previously
        // focused edit finish its input. Only a line edit is cleared first; other widgets get the
        // keys on top of what they hold.
        box->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->clear();
        QTest::keyClicks(box, text);
    }
    void typePrice(TPriceEntryEditM* edit, const QString& text) { type(edit->Edit(), text); }
    // Clicks Add; the message it gave, empty when it took the alert.
    QString add() {
        // Comparing the count keeps an older message from being taken for the answer to this
        // click.
        const int before = dialogs.count();
        QTest::mouseClick(view->btnAdd, Qt::LeftButton);
        return dialogs.count() > before ? dialogs.lastText() : QString();
    }
};

TEST_F(Editor, AnOrderNumberOffersTheOrderActionsOnlyWithTheBoxTicked) {
    feed.live("00005");
    open(QStringLiteral("OrderNum=O60,Symbol=00005"));
    EXPECT_EQ(view->cbbAction->count(), 3);
    EXPECT_TRUE(view->chkOrderNo->isEnabled());
    EXPECT_FALSE(view->chkOrderNo->isChecked());
    EXPECT_FALSE(view->cbbOrderNo->isEnabled());
    EXPECT_FALSE(view->edtSymbol->isEnabled());
    view->rbBid->click();
    typePrice(view->edtBelow, QStringLiteral("9.5"));
    // Index 1 acts on an order, so it needs the box ticked and a number chosen. The two refusals
    // below check these one at a time.
    view->cbbAction->setCurrentIndex(1);
    EXPECT_EQ(add(), "Choose the incorrect action!");
    QTest::mouseClick(view->chkOrderNo, Qt::LeftButton);
    EXPECT_TRUE(view->cbbOrderNo->isEnabled());
    EXPECT_EQ(add(), "Choose the incorrect action!");  // no number chosen yet
    // The order number from the parameters is the list's first entry, but it is not chosen until
    // the user picks it.
    view->cbbOrderNo->setCurrentIndex(0);
    EXPECT_EQ(add(), QString());
    ASSERT_EQ(feed.model()->ActiveAlerts().size(), 1);
    const TPriceAlertObj& r = *feed.model()->ActiveAlerts()[0];
    EXPECT_EQ(r.OrderNumber, "O60");
    EXPECT_EQ(r.Action, 1);
    EXPECT_EQ(r.Side, 1);
    EXPECT_TRUE(r.IsCheckBlwPrc);
    EXPECT_FALSE(r.IsCheckAbvPrc);
}

TEST_F(Editor, ChecksThresholdsAgainstTheComparedPrice) {
    feed.live("00005");
    feed.live("00388");
    open(QString());
    const struct {
        const char* symbol;
        // A pointer to member, because the editor is opened again for each case and the button
        // must be taken from the current view.
        QRadioButton* TKX2PrcAlertSettingFrm::*side;
        const char *above, *below, *message;
    } cases[] = {
        {"", &TKX2PrcAlertSettingFrm::rbBid, "11", "", "Symbol cannot be null!"},
        {"00005", nullptr, "11", "", "Should choose compare price!"},
        {"00005", &TKX2PrcAlertSettingFrm::rbBid, "10.00", "", "Above price not right!"},
        {"00005", &TKX2PrcAlertSettingFrm::rbBid, "", "10", "Below price not right!"},
        {"00005", &TKX2PrcAlertSettingFrm::rbAsk, "10.1", "", "Above price not right!"},
        {"00005", &TKX2PrcAlertSettingFrm::rbBid, "", "", "Both of Above & Below price are null!"},
        {"00388", &TKX2PrcAlertSettingFrm::rbLast, "", "1", "Below price not right!"},
        {"00005", &TKX2PrcAlertSettingFrm::rbBid, "10.01", "", "Choose the incorrect action!"},
    };
    // Each case expects the first check that fails. Equal prices are refused: 10.00 is not above
    // the bid of 10.00, nor is 10 below it. 00388 has no last price, so its threshold is refused
    // as well. The last case passes the price checks, 10.01 being above 10.00, and stops at the
    // action, which nobody has chosen.
    for (const auto& c : cases) {
        open(QString());
        type(view->edtSymbol->lineEdit(), QString::fromLatin1(c.symbol));
        QTest::keyClick(view->edtSymbol, Qt::Key_Tab);
        if (c.side)
            (view->*c.side)->click();
        typePrice(view->edtAbove, QString::fromLatin1(c.above));
        typePrice(view->edtBelow, QString::fromLatin1(c.below));
        // Moves the focus out of the price edit before the click, so its input is finished when
        // the checks read it.
        view->btnAdd->setFocus();
        EXPECT_EQ(add().toStdString(), c.message) << c.symbol << " " << c.above;
    }
    // The last case lacked only its action, so choosing one is enough. The single alert afterwards
    // also shows that none of the refused cases was added.
    view->cbbAction->setCurrentIndex(0);
    EXPECT_EQ(add(), QString());
    EXPECT_EQ(feed.model()->ActiveAlerts().size(), 1);
}

TEST_F(Editor, StepsAnEmptyEditFromTheBidOrTheAskAndKeepsAnEmptyEditEmpty) {
    feed.live("00005");
    open(QStringLiteral("Symbol=00005"));
    const TFormatter& formatter = TFormatter::GetInstance();
    EXPECT_EQ(view->lblBidPrc->text(),
              formatter.FormatSymbolPriceText("00005", "10.00", 6, 0, true));
    EXPECT_EQ(view->lblAskPrc->text(),
              formatter.FormatSymbolPriceText("00005", "10.10", 6, 0, true));
    // Guards the comparison above, which would also hold if the formatter and the label both gave
    // nothing.
    EXPECT_FALSE(view->lblAskPrc->text().isEmpty());
    // An empty edit has nothing to step from, so the market price is the start and the step is 1:
    // the bid 10.00 gives 11, and below the ask 10.10 gives 9.1.
    QTest::mouseClick(view->edtAbove->UpButton(), Qt::LeftButton);
    EXPECT_EQ(view->edtAbove->GetValueWithoutWarn(), 11);  // the bid, one step up
    QTest::mouseClick(view->edtBelow->DownButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view->edtBelow->GetValueWithoutWarn(), 9.1);  // the ask, one step down
    typePrice(view->edtBelow, QString());
    // Moving the focus away must not fill the cleared edit with 0 or a market price, because an
    // empty edit means the threshold is not checked.
    view->rbAsk->setFocus();
    EXPECT_TRUE(view->edtBelow->Text().isEmpty());
    view->rbAsk->click();
    view->cbbAction->setCurrentIndex(0);
    // Aims at the left end, where the tick box is. A check box reacts only on its box and caption,
    // so the centre of a wide one may miss both.
    QTest::mouseClick(view->chkAutoStart, Qt::LeftButton,  // off: added stopped
                      {}, QPoint(8, view->chkAutoStart->height() / 2));
    type(view->edtRemark, QStringLiteral("take profit"));
    EXPECT_EQ(add(), QString());
    ASSERT_EQ(feed.model()->ActiveAlerts().size(), 1);
    const TPriceAlertObj& r = *feed.model()->ActiveAlerts()[0];
    EXPECT_FALSE(r.IsCheckBlwPrc);
    EXPECT_TRUE(r.IsCheckAbvPrc);
    EXPECT_EQ(r.AbovePrice, 11);
    EXPECT_FALSE(r.IsMonitor);
    EXPECT_EQ(r.Remark, "take profit");
    // The symbol is live, yet a stopped alert must not put a listener on it.
    EXPECT_TRUE(feed.model()->WatchedSymbols().isEmpty());
}

TEST_F(Editor, ChangesAStoppedAlertUnderItsOwnNumber) {
    feed.live("00700");
    TPriceAlertObj r = alert("00700", 3, 310, std::nullopt, false);
    r.Remark = QStringLiteral("first");
    const QString id = feed.model()->AddAlert(&r)->Id;
    // A second alert on the same symbol and side, so a change that went by symbol instead of by Id
    // could hit the wrong one.
    TPriceAlertObj other = alert("00700", 3, 320, std::nullopt, false);
    feed.model()->AddAlert(&other);
    // SeqNo carries the Id of the alert to change, and IsChgPrcAlert turns Add into CHANGE. The
    // lower-case action name is accepted here, although the record's Decode does not take it.
    open(QStringLiteral("Symbol=00700,FixSymbol=1,AbovePrc=310,TargetSide=3,ActionType=popupmsg,"
                        "IsChgPrcAlert=1,SeqNo=%1,Remark=first")
             .arg(id));
    EXPECT_FALSE(view->edtSymbol->isEnabled());
    EXPECT_EQ(view->btnAdd->text(), "CHANGE");
    EXPECT_TRUE(view->rbLast->isChecked());
    EXPECT_EQ(view->cbbAction->currentIndex(), 0);
    typePrice(view->edtAbove, QStringLiteral("315"));
    EXPECT_EQ(add(), QString());
    // Still two alerts: the change replaced the record in place and did not add a third.
    ASSERT_EQ(feed.model()->ActiveAlerts().size(), 2);
    EXPECT_EQ(feed.model()->FindAlert(id)->AbovePrice, 315);
    EXPECT_EQ(feed.model()->FindAlert(id)->Remark, "first");
}

TEST_F(Editor, CaptionsAndActionsFitTheirControls) {
    feed.live("00005");
    open(QStringLiteral("OrderNum=O60,Symbol=00005"));
    // Lets pending layout and paint events run, so the captions are measured at their final sizes.
    QCoreApplication::processEvents();
    EXPECT_EQ(kx2test::captionFaults(view, true, {}, {view->lblLastPrc, view->lblBidPrc,
                                                      view->lblAskPrc}).join(u'|').toStdString(),
              "");
    EXPECT_EQ(kx2test::comboFaults(view->cbbAction).join(u'|').toStdString(), "");
    if (!qEnvironmentVariableIsEmpty("KX2_KEEP_RENDERS"))
        view->grab().save(QDir::temp().filePath(QStringLiteral("PriceAlertSettings.png")));
}

// --- the list view ---

struct AlertList : ::testing::Test {
    AlertFeed feed;
    TKX2PriceAlertFrm* view = nullptr;
    void open() {
        view = TKX2PriceAlertFrm::CreateView();
        view->resize(705, 305);
        view->show();
    }
    // Returns the row's cells trimmed, so a placeholder row of blanks compares equal to empty
    // text.
    static QStringList row(rt::TStringGrid* grid, int r) {
        QStringList cells;
        for (int c = 0; c < grid->ColCount(); ++c)
            cells << grid->Cells(c, r).trimmed();
        return cells;
    }
};

TEST_F(AlertList, PlaceholderRowsTakeTheFirstAlertAndAFiredOneMovesDown) {
    open();
    for (rt::TStringGrid* grid : {view->strnglgngrdPriceMonitor, view->strnglgngrdPriceAlert}) {
        // One row of captions and one blank row; an empty list keeps that blank row in both grids.
        EXPECT_EQ(grid->RowCount(), 2);
        EXPECT_EQ(row(grid, 1).join(QString()), QString());
    }
    feed.live("00700");
    TPriceAlertObj r = alert("00700", 3, 301, std::nullopt, true, 0);
    r.Remark = QStringLiteral("watch");
    const QString id = feed.model()->AddAlert(&r)->Id;
    rt::TStringGrid* monitor = view->strnglgngrdPriceMonitor;
    // Still 2: the alert fills the placeholder row and is not added beneath it.
    EXPECT_EQ(monitor->RowCount(), 2);
    EXPECT_EQ(row(monitor, 1).join(u'|').toStdString(),
              QStringList({id, "00700", "301", "N/A", "Last Price", "300", "Popup Message",
                           "", "Running", "watch"})
                  .join(u'|')
                  .toStdString());
    // Has to exist before the price is pushed, because action 0 opens a message box as soon as
    // events are handled.
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest&) { return int(rt::mrOk); }};
    feed.push("00700", 3, "301.5");
    EXPECT_EQ(row(monitor, 1).join(QString()), QString());
    EXPECT_EQ(monitor->RowCount(), 2);
    rt::TStringGrid* fired = view->strnglgngrdPriceAlert;
    // The same alert in the other grid: the price is the one that fired it, and the time takes the
    // place of "Running". The exact time can be expected because the clock is frozen.
    EXPECT_EQ(row(fired, 1).join(u'|').toStdString(),
              QStringList({id, "00700", "301", "N/A", "Last Price", "301.5", "Popup Message",
                           "", feed.clock.now().toString("yyyy/MM/dd hh:mm:ss"), "watch"})
                  .join(u'|')
                  .toStdString());

    if (!qEnvironmentVariableIsEmpty("KX2_KEEP_RENDERS"))
        view->grab().save(QDir::temp().filePath(QStringLiteral("PriceAlertList.png")));
    // Run acts on the monitor's rows only: the fired alert's Id is not there.
    monitor->SelectCell(0, 1);
    view->actRunSymbolExecute();
    EXPECT_TRUE(feed.model()->FindAlert(id)->IsAlerted);
    EXPECT_FALSE(feed.model()->FindAlert(id)->IsMonitor);
    // Bulk Delete takes the fired rows; on the placeholder alone it does nothing.
    view->actBulkDelAlertInfoExecute();
    EXPECT_EQ(feed.model()->FindAlert(id), nullptr);
    EXPECT_EQ(fired->RowCount(), 2);
    // With automatic saving off and the file gone, the file could come back only if the bulk
    // delete wrote it.
    feed.model()->AutoSave = false;
    QFile::remove(feed.file());
    view->actBulkDelAlertInfoExecute();
    EXPECT_FALSE(QFile::exists(feed.file()));
    // Closing the view writes the file, changed or not.
    view->ProcessCloseEvent(nullptr);
    EXPECT_TRUE(QFile::exists(feed.file()));
}

TEST_F(AlertList, DeletesOnlyStoppedAlertsAndRecoloursBothGridsWithTheScheme) {
    TPriceAlertObj a = alert("00700", 3, 301, std::nullopt, true);
    TPriceAlertObj b = alert("00005", 1, std::nullopt, 5, false);
    // Added before the view exists, so the view has to fill its grids from the model when it is
    // created and not only from later events.
    feed.model()->AddAlert(&a);
    feed.model()->AddAlert(&b);
    open();
    rt::TStringGrid* monitor = view->strnglgngrdPriceMonitor;
    EXPECT_EQ(monitor->RowCount(), 3);
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest&) { return int(rt::mrOk); }};
    // Row 1 is the running 00700 alert. Both deleting and editing it are refused, each with its
    // own message, and the row stays.
    monitor->SelectCell(0, 1);
    view->actDeleteSymbolExecute();
    EXPECT_EQ(dialogs.lastText(), "When delete the record,it should be stoped first!");
    EXPECT_EQ(monitor->RowCount(), 3);
    view->strnglgngrdPriceMonitorDblClick();
    EXPECT_EQ(dialogs.lastText(), "It should be stoped first before edit the record!");
    // Row 2 is the stopped alert, which can be deleted without stopping it first.
    monitor->SelectCell(0, 2);
    view->actDeleteSymbolExecute();
    EXPECT_EQ(monitor->RowCount(), 2);
    EXPECT_EQ(feed.model()->ActiveAlerts().size(), 1);

    // Colours are stored in a section named after the current scheme, so the scheme's name has to
    // be read first.
    const QString scheme =
        TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"));
    TUserConfigMgr::GetInstance().StoreIniValue(scheme, QStringLiteral("SBColor"),
                                                QStringLiteral("$00123456"));
    // Tells the open view to read the colours again; without it the view would not be told about
    // the stored change.
    TKx2EventMgr::GetInstance()->DispatchColorUpdate();
    EXPECT_EQ(view->OddRowColor, rt::TColor(0x123456));
    EXPECT_EQ(monitor->CellColor(1, 1), rt::TColor(0x123456));
    // This grid has only its placeholder row, yet row 1 is odd and must be recoloured too.
    EXPECT_EQ(view->strnglgngrdPriceAlert->CellColor(1, 1), rt::TColor(0x123456));
}

TEST(PriceAlertRegistration, TheListIsOnTheToolsMenuWhileTheNewModelIsOn) {
    TKx2FunctionBase* list =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QStringLiteral("Price Alert"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFunctionCategory(), 9);
    EXPECT_EQ(list->GetFunctionGroupIndex(), 0);
    EXPECT_EQ(list->GetFunctionMenuItemIndex(), 2);
    // The program's CLIENT APP settings are read from the store's Preference section.
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString section = QStringLiteral("Preference"), key = QStringLiteral("NewPriceAlertModel");
    // The store is shared by the whole program, so the old value is kept and put back after the
    // checks.
    const QString was = store.GetStrValue(section, key);
    store.StoreIniValue(section, key, QStringLiteral("y"));
    // The setting is read at each call, and a lower-case "y" counts as on, so visibility follows
    // the store without registering the function again.
    EXPECT_TRUE(list->GetIsVisible());
    store.StoreIniValue(section, key, QStringLiteral("N"));
    EXPECT_FALSE(list->GetIsVisible());
    store.StoreIniValue(section, key, was);
    TKx2FunctionBase* editor = TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(
        QStringLiteral("Price Alert Settings"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetFunctionCategory(), 0);
    // The settings editor is registered, so it can be found by its frame name, but its frame is
    // kept off the menu.
    EXPECT_FALSE(editor->GetFunctionFrame()->GetIsMenuOffered());
}

}  // namespace
