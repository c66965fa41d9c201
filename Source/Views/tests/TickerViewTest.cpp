// The trade ticker over a price source whose lists and items the test fills.

#include "AttrObject.h"
#include "Kx2TickerView.h"
#include "OrderEnvironment.h"
#include "PriceSource.h"
#include "UserConfigMgr.h"
#include "exchOrder.h"
#include "zubOrderModel.h"

#include <QComboBox>
#include <QImage>
#include <QSet>
#include <QListWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Feeds hand-written trade texts to the ticker and compares the lines it then shows. TestSource
// stands in for the price feed: it registers itself as the last source while it lives, and trade()
// updates a contract's item, marks it live and calls the listener registered through AddOnData.
// The fixture stores the exchange and its lists before a test calls open(), because listOf()
// answers at once from what is there. Preferences a test needs are likewise stored before it opens
// the view.
class TestSource : public TPriceSource {
public:
    TestSource() { setLast(this); }
    ~TestSource() override { setLast(nullptr); }
    // An item is made on first request and stays until the source is destroyed, so the raw
    // pointers used as keys in listeners and live remain valid.
    TAttrObject* symbolOf(const QString& code) override {
        auto& item = items[code];
        if (!item)
            item = std::make_unique<TAttrObject>();
        return item.get();
    }
    // A contract that was merely asked for reports 0; its first trade() turns that into 1.
    int stateOf(const TAttrObject* item) const override { return live.contains(item) ? 1 : 0; }
    // The owner argument is ignored: an item has one listener, and a second registration replaces
    // the first.
    void AddOnData(TAttrObject* item, const void*, DataEvent event) override { listeners[item] = event; }
    void DeleteOnData(TAttrObject* item, const void*) override { listeners.erase(item); }
    // Completes before returning, which leaves cancelList() nothing to do. An unknown key yields
    // an empty list.
    bool listOf(const QString& key, const void*, ListEvent onComplete) override {
        if (onComplete)
            onComplete(lists.value(key));
        return true;
    }
    void cancelList(const QString&, const void*) override {}
    void listDataOf(const QString&, const void*, RowEvent) override {}
    void cancelListData(const QString&, const void*) override {}

    // One update of a contract: its trade text, flag and exchange orders.
    void trade(const QString& symbol, const QByteArray& text, const QByteArray& flag = "0",
               const QByteArray& orders = "") {
        TAttrObject* item = symbolOf(symbol);
        // With the defaults, trade("HSIZ4", "10:00:03 3 21002") sends "update|HSIZ4|110|10:00:03 3
        // 21002|545|0|546||".
        item->processCommand("update|" + symbol.toLatin1() + "|110|" + text + "|545|" + flag + "|546|" +
                             orders + "|");
        // Marked live before the listener runs, so that a listener asking stateOf() already gets
        // 1.
        live.insert(item);
        // Checked first because operator[] would add an empty listener for an item nobody listens
        // to.
        if (listeners.count(item))
            listeners[item](item);
    }

    std::map<QString, std::unique_ptr<TAttrObject>> items;
    std::map<TAttrObject*, DataEvent> listeners;
    QSet<const TAttrObject*> live;
    QHash<QString, QStringList> lists;
};

class Ticker : public ::testing::Test {
protected:
    Ticker() {
        TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                    QStringLiteral("exchangeList"), "HKFE");
        // HSI is listed second on purpose: finding it selected shows that the view does not just
        // take the first series.
        source.lists.insert("HKFE", {"MHI", "HSI"});
        source.lists.insert("HSI", {"HSIZ4", "HSIH5"});
    }
    std::unique_ptr<TKx2TickerViewFrm> open() {
        // The clone outlives the temporary it is made from, and the caller owns it.
        return std::unique_ptr<TKx2TickerViewFrm>(
            static_cast<TKx2TickerViewFrm*>(TKx2TickerViewFrm().Clone()));
    }

    ordertest::OrderEnvironment env{0};
    TestSource source;
};

TEST_F(Ticker, LinesPerContractNewestFirstWithoutRepeats) {
    // Maps the last field of a trade: 20 is shown as AU, while the unmapped 0 stays 0.
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("TickerMap"), QStringLiteral("20"), "AU");
    auto view = open();
    // The futures exchange's main series and its first contract come first.
    EXPECT_EQ(view->cmbSeries->currentText(), "HSI");
    EXPECT_EQ(view->CurrentSymbol(), "HSIZ4");
    EXPECT_EQ(view->Caption(), "HSIZ4 - Ticker(Time and Trade)");
    source.trade("HSIZ4", "10:00:01  1   21000  T1  0");
    source.trade("HSIZ4", "10:00:01  1   21000  T1  0");  // the same trade again
    source.trade("HSIZ4", "10:00:02 2 21001 T2 20");
    source.trade("HSIZ4", "10:00:03 3 21002");             // too few fields
    source.trade("HSIZ4", "10:00:04 1 21000 T1 0");        // an earlier key after another
    // Five updates leave three lines: the repeat and the short text are dropped, and T1 gets a
    // second line when it returns after T2.
    EXPECT_EQ(view->ShownLines(), QStringList({"  10:00:04    1   21,000   0",
                                               "  10:00:02    2   21,001  AU",
                                               "  10:00:01    1   21,000   0"}));

    // Away to another contract and back: what came meanwhile is there.
    view->SetSymbol("HSIH5");
    source.trade("HSIZ4", "10:00:05 4 21003 T5 0");
    source.trade("HSIH5", "10:00:05 1 21100 T9 0");
    EXPECT_EQ(view->ShownLines(), QStringList({"  10:00:05    1   21,100   0"}));
    view->SetSymbol("HSIZ4");
    EXPECT_EQ(view->ShownLines().size(), 4);
    EXPECT_EQ(view->ShownLines().first(), "  10:00:05    4   21,003   0");
    EXPECT_EQ(view->FMyView->currentRow(), 0);
}

TEST_F(Ticker, OwnTradesOverFlaggedOnesAndTheAscendingOrder) {
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"),
                                                QStringLiteral("AscendInTicker"), "yes");
    // The list holds E77 alone, so "E77,E78" counts as own through one match, while E99 has just
    // its flag to earn a star.
    TZUBOrderList orders;
    TZUBOrderList::setInstance(&orders);
    auto exch = std::make_unique<TexchOrder>();
    exch->orderNo = "E77";
    ASSERT_NE(orders.AddExchOrder(std::move(exch)), nullptr);
    auto view = open();
    EXPECT_TRUE(view->Ascending());
    source.trade("HSIZ4", "10:00:01 1 21000 T1 0", "1", "E77,E78");  // own and flagged
    source.trade("HSIZ4", "10:00:02 1 21000 T2 0", "1", "E99");
    source.trade("HSIZ4", "10:00:03 1 21000 T3 0");
    EXPECT_EQ(view->ShownLines(), QStringList({"*a 10:00:01    1   21,000   0",
                                               "* 10:00:02    1   21,000   0",
                                               "  10:00:03    1   21,000   0"}));
    // The current row follows the newest line, which is the last of three here and row 0 in the
    // descending order.
    EXPECT_EQ(view->FMyView->currentRow(), 2);
    // Only the own trade's star is drawn red.
    view->resize(312, 300);
    view->show();
    // Collects the rows that have a red pixel within the first 30 columns, where the star is
    // drawn. The thresholds leave room for blended glyph edges.
    const auto redRows = [&] {
        const QImage shot = view->FMyView->viewport()->grab().toImage();
        QSet<int> rows;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < 30; ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    rows.insert(view->FMyView->indexAt(QPoint(x, y)).row());
            }
        return rows;
    };
    // A selected row may be painted in highlight colours, which would hide the colour of its star.
    view->FMyView->clearSelection();
    view->FMyView->setCurrentRow(-1);
    EXPECT_EQ(redRows(), QSet<int>({0}));
    // The view goes before the list it may consult, and the instance pointer is cleared before the
    // local list ends.
    view.reset();
    TZUBOrderList::setInstance(nullptr);
}

TEST_F(Ticker, LinesOfAContractAreCapped) {
    auto view = open();
    // Runs kMaxLines + 1 times, one trade over the cap; the changing K key keeps the trades from
    // being dropped as repeats.
    for (int i = 0; i <= TKx2TickerViewFrm::kMaxLines; ++i)
        source.trade("HSIZ4", "10:00:00 1 21000 K" + QByteArray::number(i) + " 0");
    EXPECT_EQ(view->ShownLines().size(), TKx2TickerViewFrm::kMaxLines);
    // Going away and back rebuilds the display, so the cap is checked on what is kept for the
    // contract as well.
    view->SetSymbol("HSIH5");
    view->SetSymbol("HSIZ4");
    EXPECT_EQ(view->ShownLines().size(), TKx2TickerViewFrm::kMaxLines);
}

}  // namespace
