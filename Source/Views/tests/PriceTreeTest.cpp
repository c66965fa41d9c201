// The product tree over the price server on loopback, its picker window and the product
// id dialog.

#include "DrawnText.h"
#include "FennickSet.h"
#include "PriceTreeFeed.h"
#include "FrozenClock.h"
#include "InputProductIdForm.h"
#include "Kx2EventMgr.h"
#include "MdsSimulator.h"
#include "PriceTreeForm.h"
#include "PriceTreeFrame.h"
#include "UserConfigMgr.h"
#include "WaitUntil.h"
#include "derivativeSymbol.h"
#include "rtDialogs.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using kx2test::waitUntil;

namespace {

// A symbol counts as answered only when the manager holds an item for it and that item's state has
// left 0, so a symbol without an item gives false. An empty list gives true.
bool allAnswered(TsubMgr& mgr, const QStringList& symbols) {
    for (const QString& s : symbols)
        if (!mgr.findItem(s) || mgr.findItem(s)->state == 0)
            return false;
    return true;
}

}  // namespace

TEST_F(TreeFeed, LoadsAnUnderlyingOnceWithItsFuturesAndOptionSeries) {
    TPriceTreeFrm tree;
    tree.SetExchangeList(QStringLiteral("HKFE,LME"));
    // Feed answers arrive through the event loop, so loaded content is polled with waitUntil; a
    // plain check here could run before the description has been added to the exchange code.
    ASSERT_TRUE(
        waitUntil([&] { return tree.cmbExchList->itemText(0) == "HKFE(FUTURES EXCHANGE)"; }));
    ASSERT_TRUE(tree.SetExchange(QStringLiteral("HKFE")));
    // The futures exchange keeps the server's order of its classes.
    ASSERT_TRUE(waitUntil([&] { return tree.Root()->Count() == 2; }));
    EXPECT_EQ(tree.Root()->Child(1)->Text, "HHI");
    ASSERT_TRUE(waitUntil([&] { return tree.Root()->Child(0)->Text == "HSI(HANG SENG INDEX)"; }));
    TPriceTreeNode* hsi = tree.Root()->Child(0);
    EXPECT_EQ(captions(hsi), QStringList{"Underlying"});

    int expanding = 0;
    tree.OnExpanding = [&](QObject*) { ++expanding; };
    tree.ExpandNode(hsi);
    // Futures and options come from two separate requests, HSI_GROUP and HSI*_GROUP, so one branch
    // being present does not prove that the other has arrived.
    ASSERT_TRUE(
        waitUntil([&] { return tree.NodeOfKey("HSI_Option") && tree.NodeOfKey("HSI_Spread"); }));
    // The suspended month goes once its status arrives.
    ASSERT_TRUE(waitUntil([&] {
        // captions accepts a null node and returns an empty list, so this poll simply stays false
        // while the futures node does not exist.
        return captions(tree.NodeOfKey("HSI_Future")) == QStringList({"HSIZ6", "HSIH7"});
    }));
    EXPECT_EQ(captions(tree.NodeOfKey("HSI_Spread")), QStringList{"HSIZ6/F7"});
    EXPECT_EQ(tree.NodeOfKey("HSI_Underlying"), nullptr);
    EXPECT_EQ(captions(hsi),
              QStringList({"Futures", "Futures Spread", "Options", "Options Spread"}));

    // Weekly options make a series of their own; the unreadable symbol is left out; puts
    // and calls keep strike order.
    const QString year = ExpandYearDigit(QStringLiteral("6"));
    // The year comes from the digit in the symbols, as the tree's captions need it: if 6 expands
    // to 2026, the L6 options belong under 2026-12 and the weekly ones under 2026-12-W12.
    const QString month = year + "-12";
    EXPECT_EQ(captions(tree.NodeOfKey("HSI_Option")), QStringList({month, month + "-W12"}));
    TPriceTreeNode* series = tree.NodeOfKey("HSI_Option_" + month);
    EXPECT_EQ(captions(series), QStringList({"Call", "Put"}));
    const QStringList calls = captions(tree.NodeOfKey("HSI_Option_" + month + "_C"));
    // The size must be asserted before first() and last(), which may not be called on an empty
    // list.
    ASSERT_EQ(calls.size(), 9);
    EXPECT_EQ(calls.first(), "HSI20000L6");
    EXPECT_EQ(calls.last(), "HSI21600L6");
    EXPECT_EQ(captions(tree.NodeOfKey("HSI_OptionSpread")), QStringList{"HSI20000L6/20200L6"});
    for (TPriceTreeNode* side : {tree.NodeOfKey("HSI_Option_" + month + "_C"),
                                 tree.NodeOfKey("HSI_Option_" + month + "_P")})
        EXPECT_FALSE(captions(side).contains("HSIXX"));

    // A second expansion asks for nothing more.
    tree.tvPriceTree->Expand(hsi, false);
    tree.ExpandNode(hsi);
    // The expanding event fires for the repeated expansion too, so it cannot serve as a sign of
    // loading; the request counts below show that each list was asked for once.
    EXPECT_EQ(expanding, 2);
    EXPECT_EQ(requestsFor("HSI_GROUP"), 1);
    EXPECT_EQ(requestsFor("HSI*_GROUP"), 1);

    // Choosing the same exchange again keeps the loaded tree.
    EXPECT_TRUE(tree.SetExchange(QStringLiteral("HKFE")));
    // Read without waiting on purpose: a tree that had been rebuilt would not have its futures
    // back at this point.
    EXPECT_EQ(tree.NodeOfKey("HSI_Future")->Count(), 2);
    EXPECT_EQ(requestsFor("HKFE_GROUP"), 1);
}

TEST_F(TreeFeed, MetalsKeepTheThreeMonthContractAndThoseDatedLikeIt) {
    TPriceTreeFrm tree;
    tree.SetExchangeList(QStringLiteral("LME"));
    ASSERT_TRUE(tree.SetExchange(QStringLiteral("LME")));
    ASSERT_TRUE(waitUntil([&] { return tree.Root()->Count() == 1; }));
    tree.ExpandNode(tree.Root()->Child(0));
    // Waiting for the three answers first means CADZ6 is missing below because of what its answer
    // says, not because it is still pending.
    ASSERT_TRUE(waitUntil([&] { return allAnswered(*mgr, {"CAD3M", "CADZ6", "CADF7"}); }));
    ASSERT_TRUE(waitUntil([&] {
        return captions(tree.NodeOfKey("CAD_Future")) == QStringList({"CAD3M", "CADF7"});
    }));
}

TEST_F(TreeFeed, ARuleUpdateRebuildsTheExchangeByCategories) {
    TPriceTreeFrm tree;
    ASSERT_TRUE(tree.SetExchange(QStringLiteral("LME")));
    ASSERT_TRUE(waitUntil([&] { return captions(tree.Root()) == QStringList{"CAD"}; }));
    EXPECT_FALSE(tree.GetIsCATExch());

    // A rule has the form exchange=list, here sending LME to the list LME_CAT. The category flag
    // must change during the dispatch itself, while the new nodes arrive later and are awaited.
    QStringList rules{QStringLiteral("LME=LME_CAT")};
    TKx2EventMgr::GetInstance()->DispatchExchangeRuleUpdate(&rules);
    EXPECT_TRUE(tree.GetIsCATExch());
    ASSERT_TRUE(waitUntil(
        [&] { return tree.Root()->Count() == 1 && tree.Root()->Child(0)->Count() == 1; }));
    // The node is fetched again only after the update, because pointers into the tree from before
    // a rebuild must not be reused.
    TPriceTreeNode* cad = tree.Root()->Child(0);
    EXPECT_EQ(cad->Child(0)->Data, "Dummy");

    tree.ExpandNode(cad);
    // The count is 1 both before and after loading, first for the Dummy child and then for the
    // category, so only the caption tells the two apart.
    ASSERT_TRUE(waitUntil([&] { return cad->Count() == 1 && cad->Child(0)->Text == "Forwards"; }));
    TPriceTreeNode* category = cad->Child(0);
    EXPECT_EQ(category->Data, "CAD_F_CAT");
    tree.ExpandNode(category);
    // The three-month contract leads its category.
    ASSERT_TRUE(waitUntil([&] { return captions(category) == QStringList({"CAD3M", "CADF7"}); }));
}

TEST_F(TreeFeed, PickerTakesOnlyContractLeaves) {
    TPriceTree picker;
    // Without exchanges configured the drop-down waits for the program's list.
    EXPECT_EQ(picker.Tree()->cmbExchList->count(), 0);
    QStringList exchanges{QStringLiteral("HKFE")};
    TKx2EventMgr::GetInstance()->DispatchExchangeListUpdate(&exchanges);
    ASSERT_EQ(picker.Tree()->cmbExchList->count(), 1);

    QStringList picked;
    picker.OnSelectSymbol = [&](const QString& s) { picked << s; };
    // No exchange is chosen by the test: the picker has to take HKFE from the dispatched list and
    // load its two classes itself.
    picker.show();
    TPriceTreeFrm* tree = picker.Tree();
    ASSERT_TRUE(waitUntil([&] { return tree->Root()->Count() == 2; }));
    TPriceTreeNode* hsi = tree->Root()->Child(0);
    tree->ExpandNode(hsi);
    ASSERT_TRUE(waitUntil([&] {
        // The node is tested before its count because it does not exist until the group has
        // loaded.
        return tree->NodeOfKey("HSI_Future") && tree->NodeOfKey("HSI_Future")->Count() == 2;
    }));

    // Double-clicking a group, a root or OK on a group leave the picker open.
    for (TPriceTreeNode* node : {tree->NodeOfKey("HSI_Future"), hsi}) {
        tree->tvPriceTree->SetSelection(node);
        const QRect cell = tree->tvPriceTree->CellRect(0, tree->tvPriceTree->GetRow(node));
        QTest::mouseDClick(tree->tvPriceTree->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseClick(picker.btnOK, Qt::LeftButton);
    }
    EXPECT_TRUE(picked.isEmpty());
    // The result is still the initial 0, so neither the double clicks nor OK on a group finished
    // the dialog.
    EXPECT_EQ(picker.result(), 0);

    TPriceTreeNode* leaf = tree->NodeOfKey("HSI_Future")->Child(0);
    // The leaf has to be brought into view first, since its row and cell rectangle give the point
    // that is clicked.
    tree->tvPriceTree->MakeVisible(leaf);
    tree->tvPriceTree->SetSelection(leaf);
    const QRect cell = tree->tvPriceTree->CellRect(0, tree->tvPriceTree->GetRow(leaf));
    QTest::mouseDClick(tree->tvPriceTree->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(picked, QStringList{"HSIZ6"});
    EXPECT_EQ(picker.result(), int(rt::mrOk));
}

TEST_F(TreeFeed, ProductIdDialogFillsFromThePickerAndCancelKeepsTheId) {
    // Stored before any dialog is created, so that the picker opened by the button finds its
    // exchange in the configuration.
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "ExchangeList", "HKFE");
    struct Case {
        bool pickLeaf;
        QString expected;
    };
    for (const Case& c : {Case{true, "HSIZ6"}, Case{false, "typed"}}) {
        TInputProductId dialog;
        dialog.eId->setText("typed");
        // The click on btnId blocks in the picker's modal loop, so the steps that operate the
        // picker are queued beforehand and run inside that loop.
        QTimer::singleShot(0, [&] {
            auto* picker = qobject_cast<TPriceTree*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            // Whatever fails below, the picker must not stay open over the test.
            std::unique_ptr<QObject, void (*)(QObject*)> closer(picker, [](QObject* p) {
                // Runs on each way out of the lambda, including a failed ASSERT, which returns
                // from the lambda only. The visibility check keeps a picker already closed by OK
                // from having its result overwritten with mrCancel.
                if (auto* d = qobject_cast<QDialog*>(p); d && d->isVisible())
                    d->done(rt::mrCancel);
            });
            TPriceTreeFrm* tree = picker->Tree();
            ASSERT_TRUE(waitUntil([&] { return tree->Root()->Count() == 2; }));
            if (!c.pickLeaf) {
                QTest::mouseClick(picker->btnCancel, Qt::LeftButton);
                return;
            }
            tree->ExpandNode(tree->Root()->Child(0));
            ASSERT_TRUE(waitUntil([&] {
                return tree->NodeOfKey("HSI_Future") && tree->NodeOfKey("HSI_Future")->Count() == 2;
            }));
            tree->tvPriceTree->MakeVisible(tree->NodeOfKey("HSI_Future")->Child(0));
            tree->tvPriceTree->SetSelection(tree->NodeOfKey("HSI_Future")->Child(0));
            QTest::mouseClick(picker->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(dialog.btnId, Qt::LeftButton);
        // The click returns only once the picker has closed, so the field is final here: HSIZ6
        // after OK on the leaf, and the earlier text after Cancel.
        EXPECT_EQ(dialog.eId->text(), c.expected);
    }

    // Both forms draw their buttons' captions whole.
    {
        TInputProductId dialog;
        dialog.show();
        TPriceTree picker;
        picker.show();
        QApplication::processEvents();
        // Comparing the joined faults with an empty text makes a failure print the captions
        // concerned.
        EXPECT_EQ(kx2test::captionFaults(&dialog, true).join("; ").toStdString(), "");
        EXPECT_EQ(kx2test::captionFaults(&picker, true).join("; ").toStdString(), "");
        picker.done(rt::mrCancel);
    }

    // OK hands over the field as it stands, even empty; Cancel hands over nothing.
    for (int button : {0, 1}) {
        TInputProductId dialog;
        QStringList got;
        dialog.OnSelectSymbol = [&](const QString& id) { got << id; };
        QTest::mouseClick(button == 0 ? dialog.btnOK : dialog.btnCancel, Qt::LeftButton);
        // A list holding one empty string differs from an empty list, which separates OK on an
        // empty field (one call) from Cancel (no call).
        EXPECT_EQ(got, button == 0 ? QStringList{QString()} : QStringList{});
        EXPECT_EQ(dialog.result(), button == 0 ? int(rt::mrOk) : int(rt::mrCancel));
    }
}
