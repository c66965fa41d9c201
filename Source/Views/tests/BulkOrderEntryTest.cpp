/*
 * Checks bulk order entry on two levels. The plain tests call the price rules and the line parser
 * and writer directly, with no window; the BulkEntry tests open the real view over a simulated
 * feed and collect what the order service would send. Rows come in through add(), which fills the
 * Default Setting bar and clicks its button, and are changed through the grid's validate handler
 * or by real key, mouse and wheel events. Symbol images and spread tables arrive some time after
 * they are asked for, so a test waits for them before it relies on a lot size, a bid or a tick.
 */
#include "Account.h"
#include "AccountTestSupport.h"
#include "AttrObject.h"
#include "BulkOrderRecords.h"
#include "DialogAnswerer.h"
#include "FennickSet.h"
#include "Kx2BulkOrderEntry.h"
#include "Kx2EventMgr.h"
#include "Kx2Utils.h"
#include "MdsSimulator.h"
#include "OrderActionControl.h"
#include "PortfolioClass.h"
#include "PortfolioList.h"
#include "PositionDataClass.h"
#include "PriceEntryEdit.h"
#include "QuantityEdit.h"
#include "RegisteredFrames.h"
#include "SimulatedFeed.h"
#include "SpreadCollection.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "ZubButton.h"
#include "WaitUntil.h"
#include "AcctEdit.h"
#include "eButton.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubFormat.h"
#include "zubServiceClient.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads a sent line as tag and value pairs after its leading word. "add|10|A1|4|100|" gives 10=A1
// and 4=100; the empty piece after the last bar has no partner and is not taken for a tag. When a
// tag comes twice, the first value stays.
QMap<QString, QString> bulkPairs(const QString& line) {
    QMap<QString, QString> pairs;
    const QStringList fields = line.split(u'|');
    for (int i = 1; i + 1 < fields.size(); i += 2)
        if (!pairs.contains(fields[i]))
            pairs.insert(fields[i], fields[i + 1]);
    return pairs;
}

// Keeps the program-wide fraction form for one test.
struct BondStyle {
    // The old form is put back in the destructor, so it returns even when a failed assertion
    // leaves the block early.
    explicit BondStyle(int style) : saved(BondPriceStyle) { BondPriceStyle = style; }
    ~BondStyle() { BondPriceStyle = saved; }
    int saved;
};

}  // namespace

TEST(BulkOrderPrices, TextsBecomePricesByTheSymbolsForm) {
    TAttrObject stock;
    stock.setValue(22, "1");
    // "Bid" takes this value and scales it by attribute 1504: 61.45 times 2 gives the price 122.9,
    // while the text shown stays 61.45.
    stock.setValue(1, "61.45");
    stock.setValue(1504, "2");
    TAttrObject bond;
    // Attribute 1500 is the denominator of the fraction. With 32, "98-16" is 98 + 16/32 = 98.5,
    // and "-98-16 1/2" is -(98 + 16.5/32) = -98.515625, the sign covering the fraction too.
    bond.setValue(1500, "32");
    TAttrObject quarters;
    quarters.setValue(1500, "4");
    // The valid flag does not promise a number: with allowStyle off, "Bid" is accepted with the
    // price 0 and keeps its word, and an empty text is accepted as 0. A minus sign is refused for
    // the stock but accepted with no item.
    struct Case {
        int style;
        const TAttrObject* item;
        const char* text;
        bool allowStyle;
        double price;
        bool valid;
        const char* shown;
    } cases[] = {
        {0, nullptr, "1,234.5", true, 1234.5, true, "1,234.5"},
        {0, nullptr, ".", true, 0, false, "."},
        {0, nullptr, "", true, 0, true, "0"},
        {0, nullptr, "12a", true, 0, false, "12a"},
        {0, &stock, "Bid", true, 122.9, true, "61.45"},
        {0, &stock, "Bid", false, 0, true, "Bid"},
        {0, &stock, "-1", true, 0, false, "0"},
        {0, nullptr, "-1", true, -1, true, "-1"},
        // Beyond the rules' bound: refused as typed, not shown as the bound.
        {0, nullptr, "3000000000", true, 0, false, "3000000000"},
        {0, nullptr, "-2000000001", true, 0, false, "-2000000001"},
        {0, nullptr, "2000000000", true, 2000000000.0, true, "2,000,000,000"},
        {0, &bond, "98-16", true, 98.5, true, "98-16 "},
        {0, &bond, "-98-16 1/2", true, -98.515625, true, "-98-16 1/2"},
        {1, &quarters, "98 1/4", true, 98.25, true, "98 1/4"},
        {1, &quarters, "98 0/4", true, 0, false, "98 0/4"},
    };
    for (const Case& c : cases) {
        // The fraction form is read from a global, so it is set anew for each case; "98 1/4" is
        // read under style 1 and "98-16" under style 0.
        BondStyle style(c.style);
        BulkOrderPrice::TPriceRules rules;
        int warned = 0;
        rules.OnWarning = [&](const QString&) { ++warned; };
        const BulkOrderPrice::TPriceResult r =
            rules.ValidPriceByStr(c.text, c.item, true, c.allowStyle);
        EXPECT_DOUBLE_EQ(r.price, c.price) << c.text;
        EXPECT_EQ(r.valid, c.valid) << c.text;
        EXPECT_EQ(r.text, c.shown) << c.text;
    }
    // A stored negative price of a stock keeps its text and is not sendable.
    BulkOrderPrice::TPriceRules rules;
    // This differs from a typed "-1" on the same stock, which is shown as 0: here the stored
    // number stays readable although it may not be sent.
    const auto stored = rules.ValidPriceByDouble(&stock, -1.5);
    EXPECT_FALSE(stored.valid);
    EXPECT_EQ(stored.text, "-1.5");
    // The Send's verdict without the text is the same verdict.
    const std::pair<const TAttrObject*, double> sent[] = {
        {&stock, -1.5}, {&stock, 1.5}, {&bond, -98.5}, {nullptr, -1.0}};
    for (const auto& [item, price] : sent)
        EXPECT_EQ(rules.PriceAllowed(item, price), rules.ValidPriceByDouble(item, price).valid)
            << price;
    {
        BondStyle style(1);
        // The converter answers 0 for a zero numerator, the same price that the table expects next
        // to its refusal of this text.
        EXPECT_DOUBLE_EQ(BondPriceText::genBondValueByStr("98 0/4", 4), 0);
    }
    // A multiplier of 0 never divides.
    TAttrObject zero;
    zero.setValue(1504, "0");
    // With the multiplier 0 the price comes back as it went in, 12.5.
    EXPECT_DOUBLE_EQ(BulkOrderPrice::TPriceRules::ValidRatioPrice(&zero, 0, 12.5), 12.5);
}

TEST(BulkOrderLines, FileAndClipboardLinesRoundTrip) {
    BulkOrderPrice::TPriceRules prices;
    BulkOrderText::TParseContext context;
    // The context keeps a pointer, so the price rules are declared before it and live longer.
    context.Prices = &prices;
    context.T1Entitled = true;
    // The account is passed by reference, so a validator could also rewrite it; this one just
    // accepts C123.
    context.ValidateAccount = [](QString& account) { return account == "C123"; };
    QString error;
    // The loose spelling is brought to one form on reading: 5 becomes 00005, "buy" becomes Buy and
    // "day order" becomes Day Order. Writing the item then gives the short side B and a capital
    // True.
    auto item =
        BulkOrderText::ParseFileLine("C123, 5, buy, 400, 1.5, day order, true", context, error);
    ASSERT_TRUE(item) << error.toStdString();
    EXPECT_EQ(item->account, "C123");
    EXPECT_EQ(item->symbol, "00005");
    EXPECT_EQ(item->side, "Buy");
    EXPECT_EQ(item->qty, 400);
    EXPECT_DOUBLE_EQ(item->price, 1.5);
    EXPECT_EQ(item->orderType, "Day Order");
    EXPECT_TRUE(item->t1);
    EXPECT_EQ(BulkOrderText::FileLine(*item, prices, nullptr),
              "C123, 00005, B, 400, 1.5, Day Order, True");

    // Six fields are enough to get past the completeness check, as the closing T+1 field may be
    // missing; five are not. The quotes around 1,000 keep it in one field, and it is then refused
    // because a quantity in a file may not carry separators.
    struct Bad {
        const char* line;
        const char* error;
    } bad[] = {
        {"C123, 5, B, \"1,000\", 1.5, FAK",
         "Invalid Order Qty [1,000]! The Order Qty should be integer!"},
        {"C123, 5, B, 400, 1.5", "Incomplete record found!"},
        {"ZZ9, 5, B, 400, 1.5, FAK", "Invalid account!"},
        {"C123, 5, X, 400, 1.5, FAK", "Invalid order side!"},
        {"C123, 5, B, 400, 1.5, GTX", "Invalid order type!"},
        {"C123, 5, B, 400, 1..5, FAK",
         "Price \"1..5\" contains illegal character! Please check it again!"},
        {"C123, \"0|5\", B, 400, 1.5, FAK", "Invalid symbol!"},
        {"C123, \"0\x1b" "5\", B, 400, 1.5, FAK", "Invalid symbol!"},
        {"C123, 5, B, 400, 7.5e12, FAK", "Price \"7.5e12\" is out of range! Please check it again!"},
    };
    // A bar inside a symbol is refused, as the bar also divides the fields of a sent line, and so
    // is a control character. The error text is shared by the cases, so each refusal has to write
    // its own.
    for (const Bad& b : bad) {
        EXPECT_FALSE(BulkOrderText::ParseFileLine(b.line, context, error)) << b.line;
        EXPECT_EQ(error, b.error) << b.line;
    }

    // A saved line loads back as the same order: a field holding commas or quotes is quoted.
    auto quoted = BulkOrderText::ParseFileLine(
        "C123, \"00005, S, 9999, 1, FAK, False\", B, 400, 61.1, Day Order, False", context, error);
    // The symbol is made to look like the rest of an order. Saved without quotes, it would load
    // back as a sell of 9999 at 1 instead of a buy of 400 at 61.1. Reading also turns its letters
    // to capitals, hence FALSE.
    ASSERT_TRUE(quoted) << error.toStdString();
    EXPECT_EQ(quoted->symbol, "00005, S, 9999, 1, FAK, FALSE");
    const QString saved = BulkOrderText::FileLine(*quoted, prices, nullptr);
    EXPECT_EQ(saved, "C123, \"00005, S, 9999, 1, FAK, FALSE\", B, 400, 61.1, Day Order, False");
    quoted->symbol = "A\"B,C";
    // The second line carries a quote as well as a comma in the symbol. Comparing the line written
    // after the second reading with the first one shows that nothing is lost or added on the way.
    for (const QString& line : {saved, BulkOrderText::FileLine(*quoted, prices, nullptr)}) {
        auto back = BulkOrderText::ParseFileLine(line, context, error);
        ASSERT_TRUE(back) << line.toStdString();
        EXPECT_EQ(BulkOrderText::FileLine(*back, prices, nullptr), line);
        EXPECT_EQ(back->side, "Buy");
        EXPECT_EQ(back->qty, 400);
        EXPECT_DOUBLE_EQ(back->price, 61.1);
        EXPECT_EQ(back->orderType, "Day Order");
    }

    // The clipboard keeps the separators; a pasted X side becomes Buy and is reported.
    item->price = 1234.5;
    // Tabs divide the clipboard columns, so the price can keep its thousands comma, which a file
    // line leaves out.
    const QString copied = BulkOrderText::ClipboardLine(*item, prices, nullptr);
    EXPECT_EQ(copied, "C123\t00005\tB\t400\t1,234.5\tDay Order\tTrue");
    QString invalid;
    // The paste parser expects a backquote between the fields, so the tabs are exchanged first.
    // The price 1,234.5 must come back as 1234.5.
    auto pasted =
        BulkOrderText::ParsePasteLine(QString(copied).replace(u'\t', u'`'), context, invalid, 1);
    EXPECT_DOUBLE_EQ(pasted->price, 1234.5);
    EXPECT_TRUE(invalid.isEmpty());
    // The last argument is the line number that appears in the report, here Line[3]. A file line
    // with the same side is refused altogether.
    auto sideX = BulkOrderText::ParsePasteLine("C123`5`X`400`1.5`FAK", context, invalid, 3);
    EXPECT_EQ(sideX->side, "Buy");
    EXPECT_EQ(invalid, "Line[3]column[B/S],value:X\r\n");
    // Tells a header from a data line, so that column names are not taken for an order and an
    // order is not taken for a header.
    EXPECT_TRUE(BulkOrderText::isColumnNameValid("Account`Symbol`B/S`Qty`Price`Order Type`AHFT"));
    EXPECT_FALSE(BulkOrderText::isColumnNameValid(QString(copied).replace(u'\t', u'`')));
}

namespace {

// A bulk view of user U1 with its rows, the feed simulator and the real order service.
class BulkEntry : public ::testing::Test {
protected:
    // The feed, the accounts, the user and the rights stand before the view is opened, and the
    // service already carries its hooks when it becomes the program's instance.
    void SetUp() override {
        kx2test::connectSimulatedFeed(mds, client, mgr);
        accounts.model->add("A1");
        accounts.model->add("A2");
        auto profile = std::make_unique<TiUserProfile>("U1", "pw");
        profile->SetMemberList("U1");
        TUserProfile::setInstance(std::move(profile));
        accounts.env.session->grant(
            {"SEHKTrade", "HKFETrade", "BulkOrderEntry", "OEAO", "OEFAK", "OEAHFT"});
        service.OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            return true;
        };
        // Each question is answered with Yes and its text kept, so a test can count how often the
        // user would have been asked.
        service.OnConfirm = [this](const QString& text, rt::TMsgDlgType, rt::TMsgDlgButtons, int,
                                   bool) {
            confirmations << text;
            return int(rt::mrYes);
        };
        // The instance is a plain pointer to a member of this fixture, so TearDown has to clear it
        // before the fixture goes.
        TOrderActionControl::SetInstance(&service);
        view = kx2test::openRegistered<TBulkOrderEntryFrm>("Bulk Order Entry", 1025, 434);
        ASSERT_TRUE(view);
    }
    void TearDown() override {
        // The view goes first, while the service, the user and the feed it works with are still
        // there.
        view.reset();
        TOrderActionControl::SetInstance(nullptr);
        TUserProfile::setInstance(nullptr);
        TSpreadCollection::ResetInstance();
    }
    // Runs after TearDown, so no view is left when the subscription manager goes, then its client,
    // with the simulator still alive as a member.
    ~BulkEntry() override {
        mgr.reset();
        client.reset();
    }
    // A row from the Default Setting bar, the symbol's image in first.
    TBulkOrderItem* add(const QString& account, const QString& symbol, int lots,
                        const QString& price, const QString& type = "Day") {
        // Fills the bar as a user would and adds the row by a click, so that the view's own checks
        // and conversions apply.
        view->accountEdit->setText(account);
        view->FSymbolEdit->setSymbol(symbol);
        view->SymbolExit();
        // The image must be there before the click, because the row takes its lot size and a price
        // such as Bid from it.
        EXPECT_TRUE(kx2test::waitUntil([&] {
            TsubItem* item = view->LiveItem(symbol);
            return item && item->state != 0;
        }));
        // The bar counts in lots and the row in shares: 3 lots of 00388 give a row of 300.
        view->qtyEdit->setText(QString::number(lots));
        view->priceTypeComboBox->setEditText(price);
        // The type has to match an entry of the box exactly; findText gives -1 otherwise and the
        // box would be left without a selection.
        view->orderTypeComboBox->setCurrentIndex(view->orderTypeComboBox->findText(type));
        QTest::mouseClick(view->addRowBtn, Qt::LeftButton);
        // New rows go to the end, so the last one is the row just added. With an empty grid there
        // is nothing to return and the result is null.
        return view->RowCount() ? view->Item(view->RowCount() - 1) : nullptr;
    }
    // Goes through the grid's edit handler instead of the row's field, so that what depends on a
    // tick is brought up to date. ColOf finds the column wherever it has been moved.
    void tick(TBulkOrderItem* row) {
        view->BulkOrderEntryGridValidateNodeData(row, view->ColOf(TBulkOrderEntryFrm::fTick),
                                                 "True");
    }
    QList<QMap<QString, QString>> adds() const {
        QList<QMap<QString, QString>> lines;
        for (const QString& line : sent)
            if (line.startsWith("add|"))
                lines << bulkPairs(line);
        return lines;
    }

    // The tests of the T+1 cell and box rest on this list naming SEHK alone.
    accounttest::AccountEnvironment accounts{"T1ExchList=SEHK\n"};
    testpeer::MdsSimulator mds{
        QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/mds_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    TOrderActionControl service;
    std::unique_ptr<TBulkOrderEntryFrm> view;
    QStringList sent, confirmations;
};

}  // namespace

TEST_F(BulkEntry, RegistersAndStartsWithOneRowFromTheDefaults) {
    EXPECT_EQ(view->GetMenuCaption(), "Enter Bulk Order");
    EXPECT_FALSE(view->GetIsSingleInstance());
    EXPECT_TRUE(view->GetIsVisible());
    EXPECT_EQ(view->RowCount(), 1);
    // Lots become shares by the symbol's lot size; two rows of a symbol share one listener.
    TBulkOrderItem* row = add("a1", "388", 3, "300.2");
    // The account was typed as a1 and the symbol as 388; both are brought to their full form, and
    // 3 lots of 100 shares make 300.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->account, "A1");
    EXPECT_EQ(row->symbol, "00388");
    EXPECT_EQ(row->qty, 300);
    EXPECT_DOUBLE_EQ(row->price, 300.2);
    add("A2", "00388", 1, "Bid");
    // Item counts from 0 and the view opened with a row of its own, so the second added row is
    // number 2. Its price is the bid from the feed, while the word Bid stays as the style.
    EXPECT_DOUBLE_EQ(view->Item(2)->price, 302.4);
    EXPECT_EQ(view->Item(2)->priceStyle, "Bid");
    EXPECT_EQ(view->UseCount("00388"), 3);  // the default symbol and two rows
    EXPECT_EQ(view->LiveItem("00388")->listenerCount() >= 1, true);
    const QByteArray layout = view->GetLayoutData();
    EXPECT_TRUE(GetString(layout).contains("IsShownInput=1"));
}

TEST_F(BulkEntry, SendPlacesTheValidTickedRowsUnderOneGroupId) {
    // Takes away the row the view starts with, so that the counts below cover the added rows
    // alone.
    view->clearBtnClick();
    tick(add("A1", "00388", 1, "300.2"));
    tick(add("A2", "00388", 2, "300.4", "Auction"));
    // With no quantity this row is incomplete. It is ticked all the same, so it counts among the 3
    // in the question and is the 1 that stays behind.
    TBulkOrderItem* zero = add("A1", "00388", 0, "300.2");
    tick(zero);
    view->ClearOrd = true;
    view->EnhanceClear = false;
    kx2test::DialogAnswerer dialogs({int(rt::mrYes)});
    QTest::mouseClick(view->sendGroupBtn, Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(),
              QStringList{"3 orders to send, 1 orders are incomplete or invalid. Only to send the "
                          "valid orders?"});
    const auto lines = adds();
    ASSERT_EQ(lines.size(), 2);
    const QString group = "BulkOrderGroupID=" + view->LastGroupId();
    EXPECT_EQ(view->LastGroupId().size(), 32);
    // The lines are looked up by account, tag 10, because the test does not depend on the order in
    // which they go out.
    QMap<QString, QMap<QString, QString>> byAccount;
    for (const auto& line : lines) {
        EXPECT_TRUE(line.value("487").contains(group)) << line.value("487").toStdString();
        byAccount.insert(line.value("10"), line);
    }
    EXPECT_EQ(byAccount["A1"].value("4").toDouble(), 100);
    EXPECT_EQ(byAccount["A2"].value("4").toDouble(), 200);
    // An auction order carries no price of its own: 300.4 was typed for this row, yet 0 is sent.
    EXPECT_EQ(byAccount["A2"].value("3").toDouble(), 0);
    EXPECT_TRUE(byAccount["A2"].value("40").toInt() & 0x200);
    // The group is confirmed by one question for both orders, not by one for each.
    EXPECT_EQ(confirmations.filter("Place these orders").size(), 1);

    // Only the rows that went are removed.
    ASSERT_EQ(view->RowCount(), 1);
    EXPECT_EQ(view->Item(0), zero);

    // A second Send makes a new group; a single row takes the single-order path.
    const QString first = view->LastGroupId();
    // A quantity typed in the grid is in shares, so 100 here is one lot. The row is still ticked
    // from before and now becomes valid.
    view->BulkOrderEntryGridValidateNodeData(zero, view->ColOf(TBulkOrderEntryFrm::fQty), "100");
    view->BulkOrderEntryGridValidateNodeData(zero, view->ColOf(TBulkOrderEntryFrm::fAHFT), "True");
    EXPECT_TRUE(zero->t1);
    // Both lists are emptied so that the counts below belong to the second Send.
    sent.clear();
    confirmations.clear();
    QTest::mouseClick(view->sendGroupBtn, Qt::LeftButton);
    ASSERT_EQ(adds().size(), 1);
    EXPECT_NE(view->LastGroupId(), first);
    EXPECT_TRUE(adds()[0].value("490").toInt() & 0x200);
    EXPECT_EQ(confirmations.filter("Place these orders").size(), 0);
}

TEST_F(BulkEntry, CellsStepByTickAndTheAuctionTypeResetsThePrice) {
    view->clearBtnClick();
    TBulkOrderItem* row = add("A1", "00388", 1, "9.99");
    rt::TTreeGrid* grid = view->FBulkOrderEntryGrid;
    grid->setFocus();
    // Row 0 of the grid is the title, so the first order is row 1 here but Item(0) in the view.
    grid->SetRow(1);
    grid->SetCol(view->ColOf(TBulkOrderEntryFrm::fPrice));
    // Stepping needs the spread table, which is loaded on demand; the first price step that
    // succeeds shows it has arrived.
    ASSERT_TRUE(kx2test::waitUntil([&] {
        double next = 0;
        return TSpreadCollection::GetInstance().GetNextPrice("SPREAD_SEHK_1", 1, 9.99, next);
    }));
    // The tick changes at 10: from 9.99 a step of 0.01 leads to 10, and from there a step of 0.02
    // leads to 10.02.
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(row->price, 10);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(row->price, 10.02);
    EXPECT_EQ(grid->CellText(row, view->ColOf(TBulkOrderEntryFrm::fPrice)), "10.02");
    // The Qty column steps by the lot.
    grid->SetCol(view->ColOf(TBulkOrderEntryFrm::fQty));
    // One lot is 100 shares, so a step leads from 100 to 200.
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(row->qty, 200);
    // Inc on the price.
    const QRect inc = grid->CellRect(view->ColOf(TBulkOrderEntryFrm::fInc), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, inc.center());
    EXPECT_DOUBLE_EQ(row->price, 10.04);
    // The cell takes the name shown to the user and the row keeps the short code. The price of
    // 10.04 reached by the steps gives way to 0.
    view->BulkOrderEntryGridValidateNodeData(row, view->ColOf(TBulkOrderEntryFrm::fOrderType),
                                             "Auction");
    EXPECT_EQ(row->orderType, "AO");
    EXPECT_EQ(grid->CellText(row, view->ColOf(TBulkOrderEntryFrm::fPrice)), "0");
    // A row whose symbol trades no T+1 keeps a greyed cell that clicks do not change.
    view->BulkOrderEntryGridValidateNodeData(row, view->ColOf(TBulkOrderEntryFrm::fSymbol),
                                             "HSIZ4");
    // Whether the new symbol trades T+1 is known once its image is there, so the wait comes before
    // the attempt to tick the cell.
    ASSERT_TRUE(kx2test::waitUntil([&] {
        TsubItem* item = view->LiveItem("HSIZ4");
        return item && item->state != 0;
    }));
    view->BulkOrderEntryGridValidateNodeData(row, view->ColOf(TBulkOrderEntryFrm::fAHFT), "True");
    EXPECT_FALSE(row->t1);
    EXPECT_EQ(row->NodeText(TBulkOrderEntryFrm::fAHFT), "_FLYCBXDISABLE");
}

TEST_F(BulkEntry, FilesSaveLoadAndSeedFromBackups) {
    view->clearBtnClick();
    add("A1", "00388", 2, "1234.5");
    // Saving, clearing and loading may ask questions, and a callable answers them however many
    // there are.
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    QDir().mkpath(view->OrderFolder());
    view->orderFileComboBox->setEditText("Desk");
    view->saveBtnClick();
    QFile file(view->OrderFolder() + "Desk.csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The price has no thousands comma, since commas divide the columns, and the 2 lots are
    // written as 200 shares.
    EXPECT_EQ(file.readAll(), QByteArray("Account, Symbol, B/S, Qty, Price, Order Type, AHFT\r\n"
                                         "A1, 00388, B, 200, 1234.5, Day Order, False\r\n"));
    file.close();
    view->clearBtnClick();
    // The name Desk is still in the file box, so the saved file is the one that loads.
    view->loadBtnClick();
    ASSERT_EQ(view->RowCount(), 1);
    EXPECT_DOUBLE_EQ(view->Item(0)->price, 1234.5);
    // Copied and pasted back with a typed header, the row comes out the same.
    const QString copied = view->CopyBulkOrders();
    // The copied text ends with a line break, so it can be joined to itself and gives two orders.
    // The header adds no row, and the paste replaces the row that was there.
    view->pasteText("Account\tSymbol\tB/S\tQty\tPrice\tOrder Type\tAHFT\r\n" + copied + copied);
    ASSERT_EQ(view->RowCount(), 2);
    EXPECT_EQ(view->Item(1)->qty, 200);
    // A new view of an empty folder takes the seed copies.
    QFile::remove(view->OrderFolder() + "Desk.csv");
    QDir().mkpath(view->OrderFolder() + "BulkOrders");
    QFile seed(view->OrderFolder() + "BulkOrders/Basket.backup");
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    // A header without orders is enough, as the test looks at the name in the list and not at the
    // contents. The ending .backup is not part of that name.
    seed.write("Account, Symbol, B/S, Qty, Price, Order Type, AHFT\r\n");
    seed.close();
    auto second = kx2test::openRegistered<TBulkOrderEntryFrm>("Bulk Order Entry", 1025, 434);
    EXPECT_EQ(second->orderFileComboBox->count(), 1);
    EXPECT_EQ(second->orderFileComboBox->itemText(0), "Basket");
}

TEST_F(BulkEntry, AccountFiguresAndRefreshReadTheModels) {
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "defaultprecision", "0");
    // The view is opened again after the setting is stored, replacing the one from SetUp.
    view = kx2test::openRegistered<TBulkOrderEntryFrm>("Bulk Order Entry", 1025, 434);
    TRecordPortfolioList portfolios;
    // The list is a local of this test and the instance a plain pointer to it.
    TPortfolioList::SetInstance(&portfolios);
    TPositionDataClass bod;
    bod.Key = "00388";
    bod.SetSymbol("00388");
    bod.Qty = bod.BODQty = 1500;
    portfolios.AddPortfolio("A1")->SetBODPosition(bod);
    accounts.model->GetAccountInfo("A1")->TradeLimit = 250000;
    view->clearBtnClick();
    TBulkOrderItem* own = add("A1", "00388", 1, "300.2");
    TBulkOrderItem* other = add("A2", "00388", 1, "300.2");
    rt::TTreeGrid* grid = view->FBulkOrderEntryGrid;
    // Both columns start hidden and read only.
    EXPECT_FALSE(grid->Column(view->ColOf(TBulkOrderEntryFrm::fPosition)).Visible);
    EXPECT_FALSE(grid->Column(view->ColOf(TBulkOrderEntryFrm::fTradingLimit)).Visible);
    EXPECT_EQ(own->NodeText(TBulkOrderEntryFrm::fPosition), "1,500");
    EXPECT_EQ(own->NodeText(TBulkOrderEntryFrm::fTradingLimit), "250,000");
    // No position shows nothing; A2 has no limit set.
    EXPECT_EQ(other->NodeText(TBulkOrderEntryFrm::fPosition), "");
    EXPECT_EQ(other->NodeText(TBulkOrderEntryFrm::fTradingLimit), "0");
    // Refresh reads the models again.
    accounts.model->GetAccountInfo("A1")->TradeLimit = 300000;
    // Qty alone changes while BODQty stays at 1500, so the 500 shown after the refresh comes from
    // Qty.
    portfolios.GetPortfolio("A1")->GetPosition("00388")->Qty = 500;
    view->refreshBtnClick();
    EXPECT_EQ(own->NodeText(TBulkOrderEntryFrm::fPosition), "500");
    EXPECT_EQ(own->NodeText(TBulkOrderEntryFrm::fTradingLimit), "300,000");
    EXPECT_TRUE(view->lastUpdateTimeLabel->text().startsWith("The last refresh time: "));
    // The view is closed and the instance cleared here, not in TearDown, because the local
    // portfolio list is destroyed when the test body ends.
    view.reset();
    TPortfolioList::SetInstance(nullptr);
}

TEST_F(BulkEntry, TheTitleButtonAndTheLayoutKeepThePanelAndTheColumns) {
    QList<TZubButton*> buttons = view->GetZubButton();
    ASSERT_FALSE(buttons.isEmpty());
    TZubButton* button = buttons.last();
    EXPECT_EQ(button->Status, 1);
    // Status 1 means the input panel is shown. The click hides it, and the grid moves up to the
    // top edge to take its place.
    button->OnClick(button);
    EXPECT_EQ(button->Status, 0);
    EXPECT_FALSE(view->orderEntryPanel->isVisibleTo(view.get()));
    EXPECT_EQ(view->gridViewPanel->y(), 0);
    rt::TTreeGrid* grid = view->FBulkOrderEntryGrid;
    // Symbol is dropped on Account and so comes before it, which gives the layout an order that
    // differs from the default.
    grid->MoveColumn(view->ColOf(TBulkOrderEntryFrm::fSymbol),
                     view->ColOf(TBulkOrderEntryFrm::fAccount));
    ASSERT_LT(view->ColOf(TBulkOrderEntryFrm::fSymbol), view->ColOf(TBulkOrderEntryFrm::fAccount));
    const QByteArray layout = view->GetLayoutData();
    EXPECT_TRUE(GetString(layout).contains("IsShownInput=0"));
    auto second = kx2test::openRegistered<TBulkOrderEntryFrm>("Bulk Order Entry", 1025, 434);
    second->SetLayoutData(layout);
    EXPECT_EQ(second->ColKeys(), view->ColKeys());
    // The view's key list and the grid's own columns are separate records of the same order and
    // must agree after a layout is loaded.
    for (int i = 0; i < second->FBulkOrderEntryGrid->ColCount(); ++i)
        EXPECT_EQ(second->FBulkOrderEntryGrid->Column(i).Key, second->ColKeys()[i]);
    EXPECT_FALSE(second->orderEntryPanel->isVisibleTo(second.get()));
    EXPECT_EQ(second->GetZubButton().last()->Status, 0);
}

TEST_F(BulkEntry, ColumnMovesKeepTheIncPriceDecBlock) {
    rt::TTreeGrid* grid = view->FBulkOrderEntryGrid;
    using F = TBulkOrderEntryFrm;
    struct Move {
        F::Field field;
        F::Field onto;
        bool moves;
    } moves[] = {
        {F::fPrice, F::fAccount, false},  // the block's own columns stay
        {F::fInc, F::fNominal, false},
        {F::fDec, F::fSymbol, false},
        {F::fSymbol, F::fPrice, true},     // dropped inside the block going right: after it
        {F::fNominal, F::fPrice, true},    // going left: before it
        {F::fAccountName, F::fSide, true},  // away from the block: where it was dropped
    };
    // The moves build on one another, each starting from the order the last one left. After every
    // one, also a refused one, Inc must stand directly before Price and Dec directly after it.
    for (const Move& m : moves) {
        const QStringList before = view->ColKeys();
        grid->MoveColumn(view->ColOf(m.field), view->ColOf(m.onto));
        EXPECT_EQ(view->ColKeys() != before, m.moves) << view->ColKeys().join(',').toStdString();
        for (int i = 0; i < grid->ColCount(); ++i)
            EXPECT_EQ(grid->Column(i).Key, view->ColKeys()[i]);
        const int price = view->ColOf(F::fPrice);
        EXPECT_EQ(view->ColOf(F::fInc), price - 1) << view->ColKeys().join(',').toStdString();
        EXPECT_EQ(view->ColOf(F::fDec), price + 1) << view->ColKeys().join(',').toStdString();
    }
    // Checked at the end to show that the last move, away from the block, did not undo where the
    // two earlier columns had landed.
    EXPECT_GT(view->ColOf(F::fSymbol), view->ColOf(F::fDec));
    EXPECT_LT(view->ColOf(F::fNominal), view->ColOf(F::fInc));
}

TEST_F(BulkEntry, TheWheelStepsAndTheShortcutKeysCopyAndPaste) {
    view->clearBtnClick();
    TBulkOrderItem* row = add("A1", "00388", 1, "300.2");
    add("A2", "00388", 2, "300.4");
    // Without the spread table the wheel would have no tick to step by.
    ASSERT_TRUE(kx2test::waitUntil([&] {
        double next = 0;
        return TSpreadCollection::GetInstance().GetNextPrice("SPREAD_SEHK_1", 1, 300.2, next);
    }));
    rt::TTreeGrid* grid = view->FBulkOrderEntryGrid;
    grid->SetRow(1);
    grid->SetCol(view->ColOf(TBulkOrderEntryFrm::fPrice));
    const QPoint at = grid->CellRect(view->ColOf(TBulkOrderEntryFrm::fPrice), 1).center();
    const auto wheel = [&](int delta) {
        // The event is built by hand and sent to the viewport at the centre of the price cell; an
        // angle of 120 is one notch, and a positive one turns the wheel up.
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &event);
    };
    wheel(120);
    EXPECT_DOUBLE_EQ(row->price, 300.4);
    // Two notches down from 300.4 pass 300.2 and end at 300.0, so the tick of 0.2 holds in both
    // directions.
    wheel(-120);
    wheel(-120);
    EXPECT_DOUBLE_EQ(row->price, 300.0);
    grid->SetCol(view->ColOf(TBulkOrderEntryFrm::fQty));
    wheel(120);
    EXPECT_EQ(row->qty, 200);

    // Ctrl+C and Ctrl+V act only when the shortcut setting is on, with the buttons' questions.
    QApplication::clipboard()->setText("untouched");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
    view->IsBulkCPShortCut = true;
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrYes); });
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied, view->CopyBulkOrders());
    EXPECT_EQ(copied.count("\r\n"), 2);
    // Four lines are pasted over two rows. A count of 4, not 6, shows that the old rows were
    // cleared first, as the question says.
    QApplication::clipboard()->setText(copied + copied);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->RowCount(), 4);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"Do you want to copy the order(s) to clipboard?",
                           "Clear all the entry orders and paste orders from clipboard?"}));
}

TEST_F(BulkEntry, QuantitiesKeepTheLimitAndTheThousandKey) {
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "StockMaxLotSize", "1000");
    // The view is already open when the limit is stored, so the event is needed to make it take
    // the new value.
    TKx2EventMgr::GetInstance()->DispatchQtySizeUpdate();
    view->AutoRoundDownMaxQty = true;
    view->clearBtnClick();
    TBulkOrderItem* row = add("A1", "00388", 30, "300.2");
    EXPECT_EQ(row->qty, 1000);  // 30 lots of 100, rounded down to the limit
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    const int qty = view->ColOf(TBulkOrderEntryFrm::fQty);
    struct Typed {
        const char* text;
        int qty;
        const char* cell;
    } typed[] = {{"5,000", 1000, "1,000"}, {"900", 900, "900"}, {"", 0, "0"}, {"1.5", 0, "0"}};
    // 5,000 is cut to the limit of 1000 and shown with a comma. An empty text quietly becomes 0,
    // while 1.5 becomes 0 with a message, the one dialog expected from the four entries.
    for (const Typed& t : typed) {
        view->BulkOrderEntryGridValidateNodeData(row, qty, t.text);
        EXPECT_EQ(row->qty, t.qty) << t.text;
        EXPECT_EQ(row->NodeText(TBulkOrderEntryFrm::fQty), t.cell) << t.text;
    }
    EXPECT_EQ(dialogs.texts(),
              QStringList{"Invalid Order Qty [1.5]! The Order Qty should be integer!"});
    // The Qty cell's editor takes the characters of a number only.
    rt::TTreeGrid* grid = view->FBulkOrderEntryGrid;
    grid->setFocus();
    ASSERT_TRUE(grid->EditCell(qty, 1));
    // The editor is a child of the grid's viewport and is found by its object name, so a new name
    // would break this lookup.
    auto* editor = grid->viewport()->findChild<QLineEdit*>("BulkCellEdit");
    ASSERT_NE(editor, nullptr);
    editor->clear();
    // The letters are dropped one by one as they are typed and the digits around them stay, so 700
    // is left.
    QTest::keyClicks(editor, "7a0x0");
    EXPECT_EQ(editor->text(), "700");
    grid->EndEdit(true);
    EXPECT_EQ(row->qty, 700);
    EXPECT_TRUE(view->mycellpress(TBulkOrderEntryFrm::fPrice, u'5'));
    EXPECT_TRUE(view->mycellpress(TBulkOrderEntryFrm::fQty, u'/'));

    // The numeric-pad point: times a thousand while the result stays within the limit.
    view->QtyThousandPeriod = true;
    // With the limit of 1000 in force, 3 cannot become 3000 and stays. Without it 3 becomes 3,000,
    // but 2147484 stays because 2,147,484,000 is above the largest 32-bit int, 2,147,483,647.
    struct Key {
        bool limited;
        const char* before;
        const char* after;
    } keys[] = {{true, "3", "3"}, {false, "3", "3,000"}, {false, "2147484", "2147484"}};
    for (const Key& k : keys) {
        view->AutoRoundDownMaxQty = k.limited;
        // The maximum left by the previous case is dropped before the view works out the limit for
        // this one.
        view->qtyEdit->SetMaxValue(0);
        view->UpdateQuantityLimit();
        view->qtyEdit->setText(k.before);
        view->qtyEdit->setFocus();
        // The keypad modifier marks the point as coming from the numeric pad. The cursor must end
        // up behind the text, so that typing can go on.
        QTest::keyClick(view->qtyEdit, Qt::Key_Period, Qt::KeypadModifier);
        EXPECT_EQ(view->qtyEdit->text(), k.after) << k.before;
        EXPECT_EQ(view->qtyEdit->cursorPosition(), view->qtyEdit->text().size());
    }
}

TEST_F(BulkEntry, NominalCellsFollowThePrecisionAndTheFractionForm) {
    // The first row has no symbol: the precision event passes it by.
    ASSERT_EQ(view->RowCount(), 1);
    TBulkOrderItem* stock = add("A1", "00388", 1, "300.2");
    TBulkOrderItem* bond = add("A1", "101901", 1, "99-16");
    // The nominal comes from the feed and not from the typed price of 99-16.
    EXPECT_EQ(bond->NodeText(TBulkOrderEntryFrm::fNominal), "99-16 1/4");
    // A symbol without a denominator attribute shows no nominal.
    EXPECT_EQ(stock->NodeText(TBulkOrderEntryFrm::fNominal), "");
    // A denominator of 0 is not the same as none: the cell now shows a plain decimal number
    // instead of staying empty.
    view->LiveItem("00388")->setValue(1500, "0");
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "QuotedPricePrecision", "3");
    TKx2EventMgr::GetInstance()->DispatchDataPrecisionUpdate();
    // The precision of 3 gives 302.600 for the stock, while the bond keeps its fraction, which has
    // no decimals to set.
    EXPECT_EQ(stock->NodeText(TBulkOrderEntryFrm::fNominal), "302.600");
    EXPECT_EQ(bond->NodeText(TBulkOrderEntryFrm::fNominal), "99-16 1/4");
}

TEST_F(BulkEntry, APickedAccountPassesTheAccountCheck) {
    view->clearBtnClick();
    TBulkOrderItem* row = add("A1", "00388", 1, "300.2");
    rt::TTreeGrid* grid = view->FBulkOrderEntryGrid;
    grid->SetRow(1);
    // The picker is a static hook shared by the program. The replacement refers to a local of this
    // test, so the old one has to be put back before the test ends.
    const auto saved = TAccountEdit::BrowseAccount;
    QString offered;
    TAccountEdit::BrowseAccount = [&](QString& account) {
        account = offered;
        return true;
    };
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // Outside the Account column the picker does nothing.
    offered = "a2";
    grid->SetCol(view->ColOf(TBulkOrderEntryFrm::fSymbol));
    view->ShowChooseFormClick();
    EXPECT_EQ(row->account, "A1");
    grid->SetCol(view->ColOf(TBulkOrderEntryFrm::fAccount));
    view->ShowChooseFormClick();
    EXPECT_EQ(row->account, "A2");
    EXPECT_EQ(row->NodeText(TBulkOrderEntryFrm::fAccount), "A2");
    // An account the user may not trade is refused as a typed one is.
    offered = "ZZ9";
    view->ShowChooseFormClick();
    // A refused account empties the cell; the A2 picked before does not come back.
    EXPECT_EQ(row->account, "");
    EXPECT_EQ(dialogs.texts(), QStringList{"Account \"ZZ9\" Invalid."});
    TAccountEdit::BrowseAccount = saved;
}

TEST_F(BulkEntry, TheTitleTickFollowsTheRows) {
    view->clearBtnClick();
    TBulkOrderItem* first = add("A1", "00388", 1, "300.2");
    TBulkOrderItem* second = add("A2", "00388", 1, "300.2");
    rt::TTreeGrid* grid = view->FBulkOrderEntryGrid;
    const int tickCol = view->ColOf(TBulkOrderEntryFrm::fTick);
    tick(first);
    // One ticked row of two is not enough; the title's image turns to 1 with the last row and back
    // to 0 as soon as one is unticked.
    EXPECT_FALSE(view->AllTicked());
    tick(second);
    EXPECT_TRUE(view->AllTicked());
    EXPECT_EQ(grid->Column(tickCol).TitleImage, 1);
    view->BulkOrderEntryGridValidateNodeData(first, tickCol, "False");
    EXPECT_FALSE(view->AllTicked());
    EXPECT_EQ(grid->Column(tickCol).TitleImage, 0);
    // A click on the title ticks every row, a second unticks them.
    const QPoint title = grid->CellRect(tickCol, 0).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, title);
    EXPECT_TRUE(view->AllTicked());
    EXPECT_EQ(first->NodeText(TBulkOrderEntryFrm::fTick), "True");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(second->NodeText(TBulkOrderEntryFrm::fTick), "False");
    view->clearBtnClick();
    // With no rows left the answer is false, although there is no unticked row either.
    EXPECT_FALSE(view->AllTicked());
}

TEST_F(BulkEntry, TheDefaultBarMovesOnWithEnterAndRefusesStrayKeys) {
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    // Focus moves within an active window, and the checks below read the program's focus widget.
    QApplication::setActiveWindow(view.get());
    // An editable combo box takes its keys in the line edit inside it, so the key goes there. The
    // widget that holds the focus afterwards is returned for the check.
    const auto enter = [](QWidget* w) {
        QWidget* target = w;
        if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit())
            target = box->lineEdit();
        QTest::keyClick(target, Qt::Key_Return);
        return QApplication::focusWidget();
    };
    // The focus may sit on the line edit inside a field, so a child of the field counts as the
    // field itself.
    const auto holds = [](QWidget* focus, QWidget* field) {
        return focus == field || (focus && focus->parentWidget() == field);
    };
    view->accountEdit->setFocus();
    QTest::keyClicks(view->accountEdit, "A1");
    EXPECT_TRUE(holds(enter(view->accountEdit), view->FSymbolEdit));
    // The stray characters never reach the text, and leaving the field with Enter then fills 5 up
    // to 00005.
    QTest::keyClicks(view->FSymbolEdit->lineEdit(), "5!-");
    EXPECT_EQ(view->FSymbolEdit->currentText(), "5");
    EXPECT_TRUE(holds(enter(view->FSymbolEdit), view->buySellComboBox));
    EXPECT_EQ(view->FSymbolEdit->currentText(), "00005");
    EXPECT_TRUE(holds(enter(view->buySellComboBox), view->priceTypeComboBox));
    view->priceTypeComboBox->lineEdit()->clear();
    // The letters are dropped while the digits and the point stay, which leaves 61.5.
    QTest::keyClicks(view->priceTypeComboBox->lineEdit(), "6a1.5x");
    EXPECT_EQ(view->priceTypeComboBox->currentText(), "61.5");
    EXPECT_TRUE(holds(enter(view->priceTypeComboBox), view->qtyEdit));
    EXPECT_TRUE(holds(enter(view->qtyEdit), view->orderTypeComboBox));
    EXPECT_TRUE(holds(enter(view->orderTypeComboBox), view->resetAllBtn));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // A Price Style that is no price keeps the focus.
    view->priceTypeComboBox->setFocus();
    view->priceTypeComboBox->setEditText(".");
    EXPECT_TRUE(holds(enter(view->priceTypeComboBox), view->priceTypeComboBox));
    // Moving the focus by other means than Enter must not get past the check either: the focus
    // returns to the price.
    view->qtyEdit->setFocus();
    EXPECT_TRUE(holds(QApplication::focusWidget(), view->priceTypeComboBox));
    ASSERT_FALSE(dialogs.texts().isEmpty());
    // The first message alone is compared, since Enter and the attempt to leave can each raise
    // one.
    EXPECT_EQ(dialogs.texts().first(),
              "Price \".\" contains illegal character! Please check it again!");
}

TEST_F(BulkEntry, TheTPlusOneBoxFollowsTheDefaultSymbolsExchange) {
    struct Case {
        const char* symbol;
        bool shown;
    } cases[] = {{"388", true}, {"HSIZ4", false}, {"", false}};
    for (const Case& c : cases) {
        // The box is ticked before every case, so that a hidden box found unticked was cleared by
        // the view and not left over from before.
        view->cbAHFT->setChecked(true);
        view->FSymbolEdit->setSymbol(c.symbol);
        view->SymbolExit();
        // An empty symbol has no image to wait for, so the wait is skipped and the box is checked
        // at once.
        if (*c.symbol)
            ASSERT_TRUE(kx2test::waitUntil([&] {
                // The text is read back from the field because leaving it may have changed it, as
                // 388 becomes 00388.
                TsubItem* item = view->LiveItem(view->FSymbolEdit->currentText());
                return item && item->state != 0;
            })) << c.symbol;
        EXPECT_EQ(view->cbAHFT->isVisibleTo(view.get()), c.shown) << c.symbol;
        // A box that is not shown is not ticked either.
        if (!c.shown)
            EXPECT_FALSE(view->cbAHFT->isChecked()) << c.symbol;
    }
}
