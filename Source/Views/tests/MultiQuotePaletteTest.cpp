// The multi quote palette over the price server on loopback: contracts from the product
// tree into its lists, the tree's menu, user tabs, depth levels and the saved layout.

#include "FakeSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MultiPriceFrame.h"
#include "Kx2Utils.h"
#include "MultiPriceOptionsFrame.h"
#include "OptionsPriceFr.h"
#include "colList.h"
#include "futureFr.h"
#include "PriceTreeFeed.h"
#include "PriceTreeFrame.h"
#include "ZubButton.h"
#include "multiPriceFr.h"
#include "rtColor.h"
#include "rtDialogs.h"
#include "rtStringGrid.h"
#include "rtStringList.h"
#include "rtTabBar.h"
#include "subPriceSource.h"

#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

using kx2test::waitUntil;

// Fixture that adds a palette to the price tree's feed and records the dialogs it raises. Tests
// call open() first, then reach the tree and the lists through the helpers below.
struct Palette : TreeFeed {
    std::unique_ptr<TKx2MultiPriceFrm> view;
    QList<rt::DialogRequest> dialogs;
    rt::DialogHook previousHook;

    void SetUp() override {
        TreeFeed::SetUp();
        // The hook answers each dialog with OK at once, so no box waits for a user, and keeps the
        // request for the test to check. It captures this fixture, so TearDown must put the
        // previous hook back.
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            dialogs << r;
            return int(rt::mrOk);
        });
    }
    void TearDown() override {
        // The view is destroyed while the dialog hook and the feed are still in place.
        view.reset();
        rt::setDialogHook(previousHook);
        TreeFeed::TearDown();
    }
    // Clones a palette from a prototype and shows its tree. Calling it again destroys the earlier
    // view, which is how the layout tests act out a restart.
    void open() {
        TKx2MultiPriceFrm prototype;
        view.reset(static_cast<TKx2MultiPriceFrm*>(prototype.Clone()));
        view->resize(950, 330);
        view->SetTreeviewVisible(true);
        // The tree starts hidden and this action toggles it, so it is triggered once for each new
        // view.
        view->futureFr1->TreeViewAction->trigger();
        view->show();
    }
    // Expands an underlying and returns its futures group, whose key is the name plus "_Future":
    // "HSI" gives "HSI_Future". The contracts arrive from the feed after the expansion, so it
    // waits until the group holds more than one, and callers can use Child(0) at once.
    TPriceTreeNode* expandedFutures(const char* und) {
        TPriceTreeFrm* tree = view->TreeView;
        EXPECT_TRUE(waitUntil([&] { return tree->NodeOfKey(und) != nullptr; }));
        tree->ExpandNode(tree->NodeOfKey(und));
        const QString key = QLatin1String(und) + QStringLiteral("_Future");
        EXPECT_TRUE(
            waitUntil([&] { return tree->NodeOfKey(key) && tree->NodeOfKey(key)->Count() > 1; }));
        TPriceTreeNode* group = tree->NodeOfKey(key);
        tree->tvPriceTree->MakeVisible(group);
        return group;
    }
    void doubleClick(TPriceTreeNode* node) {
        rt::TTreeGrid* grid = view->TreeView->tvPriceTree;
        // The node must be scrolled into view before its cell is measured, as the click is aimed
        // at the centre of that cell in the viewport.
        grid->MakeVisible(node);
        grid->SetSelection(node);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                           grid->CellRect(0, grid->GetRow(node)).center());
    }
    // Plays a drag from the tree by sending the list its enter and drop events directly. The data
    // is the node's text in UTF-8 under the tree's own type. sendEvent returns after handling, so
    // callers can check the list straight away.
    void drop(TmultiPriceFr* list, TPriceTreeNode* node) {
        view->TreeView->tvPriceTree->MakeVisible(node);
        view->TreeView->tvPriceTree->SetSelection(node);
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-kx2-pricetree"), node->Text.toUtf8());
        const QPoint at = list->MultiPricing->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(list->MultiPricing, &enter);
        // An enter event that is refused means the list does not know the data type, and a real
        // drag would then bring no drop.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(list->MultiPricing, &dropped);
    }
    // Collects the symbols from top to bottom. Symbol rows count from 0 and are one fewer than the
    // grid's rows; blank rows are skipped, so the result compares by content and order.
    static QStringList symbols(TmultiPriceFr* list) {
        QStringList out;
        for (int row = 0; row < list->MultiPricing->RowCount() - 1; ++row)
            if (!list->getSymbol(row).isEmpty())
                out << list->getSymbol(row);
        return out;
    }
};

TEST_F(Palette, OneFuturesExchangeUntilTheProgramNamesItsMarkets) {
    open();
    EXPECT_EQ(view->TreeView->GetExchangeList(), "HKFE");
    ASSERT_TRUE(waitUntil([&] { return view->TreeView->Root()->Count() == 2; }));
    // The futures exchange stays chosen while it is listed.
    QStringList markets{QStringLiteral("LME"), QStringLiteral("HKFE")};
    TKx2EventMgr::GetInstance()->DispatchExchangeListUpdate(&markets);
    // The list keeps the order in which it was sent, yet the choice stays on HKFE although LME now
    // comes first.
    EXPECT_EQ(view->TreeView->GetExchangeList(), "LME,HKFE");
    EXPECT_EQ(view->TreeView->Exchange(), "HKFE");
    markets = QStringList{QStringLiteral("LME")};
    TKx2EventMgr::GetInstance()->DispatchExchangeListUpdate(&markets);
    // With HKFE gone the tree moves to the exchange that is left and loads its single underlying.
    ASSERT_TRUE(waitUntil([&] { return captions(view->TreeView->Root()) == QStringList{"CAD"}; }));
}

TEST_F(Palette, AGroupAddsWhatTheListLacksAndNamesTheRestTenToALine) {
    QStringList hhi;
    for (const char* m : {"F", "G", "H", "J", "K", "M", "N", "Q", "U", "V", "X", "Z"})
        hhi << QStringLiteral("HHI%17").arg(QLatin1String(m));
    mds.setGroup("HHI", hhi);
    open();
    TPriceTreeNode* group = expandedFutures("HHI");
    ASSERT_EQ(group->Count(), 12);
    const QStringList shown = captions(group);
    view->PageControl1->setCurrentIndex(1);
    TmultiPriceFr* list = view->multiQuote[0];
    // Eleven of the twelve contracts are already in the list, so the group has one to add and
    // eleven to report.
    list->setCommaSymbols(shown.mid(0, 11).join(','));
    // A double click acts on the list of the current tab, here tab 1, which holds multiQuote[0].
    doubleClick(group);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].type, rt::mtWarning);
    // The eleven duplicates break after the tenth name: ten joined by commas, a comma and a line
    // break, then the eleventh.
    EXPECT_EQ(dialogs[0].text,
              "Duplicate symbol \r\n" + shown.mid(0, 10).join(',') + ",\r\n" + shown[10]);
    // The missing twelfth contract was added at the end, so the list now matches the tree's order,
    // and the duplicates did not stop it.
    EXPECT_EQ(symbols(list), shown);

    // A contract goes in by double click; on the chain's tab it adds nothing.
    view->PageControl1->setCurrentIndex(0);
    doubleClick(group->Child(0));
    EXPECT_EQ(symbols(list), shown);
}

TEST_F(Palette, ADroppedContractComesOnceThenWarns) {
    open();
    TPriceTreeNode* group = expandedFutures("HSI");
    // Tab 4 holds multiQuote[1]; a list's index is not its tab's index.
    view->PageControl1->setCurrentIndex(4);
    TmultiPriceFr* list = view->multiQuote[1];
    drop(list, group->Child(0));
    EXPECT_EQ(symbols(list), QStringList{group->Child(0)->Text});
    EXPECT_TRUE(dialogs.isEmpty());
    drop(list, group->Child(0));
    EXPECT_EQ(symbols(list), QStringList{group->Child(0)->Text});
    ASSERT_EQ(dialogs.size(), 1);
    // A single duplicate is named on the same line as the message, unlike the group's warning,
    // which starts a new line for its names.
    EXPECT_EQ(dialogs[0].text, "Duplicate symbol " + group->Child(0)->Text);
    EXPECT_EQ(dialogs[0].buttons, rt::TMsgDlgButtons(rt::mbYes));
}

TEST_F(Palette, TheTreeMenuOffersWhatANodeAllows) {
    open();
    TPriceTreeNode* futures = expandedFutures("HSI");
    TPriceTreeFrm* tree = view->TreeView;
    // The options category may arrive later than the futures, so it has its own wait. Below it the
    // tree nests expiry month, side and contract, which the next lines walk down by first child.
    ASSERT_TRUE(waitUntil([&] { return tree->NodeOfKey("HSI_Option") != nullptr; }));
    TPriceTreeNode* options = tree->NodeOfKey("HSI_Option");
    TPriceTreeNode* series = options->Child(0);
    TPriceTreeNode* call = series->Child(0);
    using L = QList<bool>;
    // One row for each kind of node, with seven flags in the order of the menu entries. L(7,
    // false) in parentheses means seven times false, whereas the braces list the flags one by one.
    // A future, for example, allows five entries: add, new futures, show futures, depth and tick.
    struct Case {
        const char* what;
        TPriceTreeNode* node;
        L on;  // add, new futures, new options, show futures, show options, depth, tick
    };
    const Case cases[] = {
        {"underlying", tree->NodeOfKey("HSI"), L(7, false)},
        {"options category", options, L(7, false)},
        {"futures category", futures, L{true, true, false, true, false, false, false}},
        {"future", futures->Child(0), L{true, true, false, true, false, true, true}},
        {"month", series, L{false, false, true, false, true, false, false}},
        {"side", call, L{true, false, false, false, false, false, false}},
        {"option", call->Child(0), L{true, false, false, false, false, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->MenuItemsFor(c.node), c.on) << c.what;

    // "Show Tick" opens the ticker of the contract.
    QList<std::pair<QString, QString>> opened;
    // The registry is shared and this function captures a local list by reference, so it is
    // cleared again before the test ends.
    TKx2FunctionRegistry::GetInstance().OnExecuteFunction = [&](QObject*, const QString& id,
                                                                const QStringList& p) {
        opened.append({id, p.value(0)});
    };
    tree->tvPriceTree->MakeVisible(futures->Child(0));
    tree->tvPriceTree->SetSelection(futures->Child(0));
    // The ticker takes its contract from the tree's selection made above, while the order depth is
    // given the symbol as an argument.
    view->ShowTick1Click();
    view->MenuOrderDepthClick(view.get(), futures->Child(0)->Text);
    TKx2FunctionRegistry::GetInstance().OnExecuteFunction = nullptr;
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], std::make_pair(QString("Ticker"), "Symbol=" + futures->Child(0)->Text));
    EXPECT_EQ(opened[1].first, "Order Depth");
    // The order depth also gets the exchange and the underlying, which the ticker's first
    // parameter does not carry.
    EXPECT_EQ(opened[1].second,
              "IsNormalShow=0,Symbol=" + futures->Child(0)->Text + ",Exch=HKFE,Underlyer=HSI");
}

TEST_F(Palette, TabsArePaintedInTheSchemesTabColours) {
    open();
    // The colours are stored with blue in the high byte and red in the low one. Three pure colours
    // keep the sampled pixels from being mistaken for each other.
    view->coActiveTabColor = 0x0000FF;  // red
    view->coTabColor = 0x00FF00;        // green
    view->TitleFontColor = 0xFF0000;    // blue
    view->PageControl1->setCurrentIndex(1);
    auto* bar = static_cast<rt::TOwnerDrawTabBar*>(view->PageControl1->tabBar());
    // The picture is taken after the colours and the current tab are set; later changes would not
    // show in it.
    const QImage image = bar->grab().toImage();
    // Reads a pixel counted inwards from the bottom right corner of a tab's button, a spot where
    // the caption is not expected to cover the background.
    const auto at = [&](int tab, int dx, int dy) {
        const QRect r = bar->buttonRect(tab);
        return QColor(image.pixel(r.right() - dx, r.bottom() - dy));
    };
    EXPECT_EQ(at(1, 1, 1), rt::toQColor(view->coActiveTabColor));
    EXPECT_EQ(at(0, 1, 1), rt::toQColor(view->coTabColor));
    // The caption is written inside the tab in the title colour.
    bool written = false;
    // Any pixel in the title colour will do, so the search does not depend on the shape of the
    // letters, and it stops at the first hit.
    const QRect caption = bar->tabRect(0).adjusted(4, 4, 0, 0);
    for (int x = caption.left(); x < caption.right() && !written; ++x)
        for (int y = caption.top(); y < caption.bottom() && !written; ++y)
            written = QColor(image.pixel(x, y)) == rt::toQColor(view->TitleFontColor);
    EXPECT_TRUE(written);

    // The tabs are buttons of the style's own size, set apart by a gap left unpainted.
    const QColor base =
        QColor(image.pixel(bar->tabRect(0).right() - 1, bar->tabRect(0).center().y()));
    // The base pixel is taken near the right edge of the whole tab, outside the painted button, so
    // it must show neither tab colour.
    EXPECT_NE(base, rt::toQColor(view->coTabColor));
    EXPECT_NE(base, rt::toQColor(view->coActiveTabColor));
    // An ordinary tab bar with the same font and caption serves as the measure, because the size
    // depends on the running style and a fixed number would not hold everywhere. Without
    // expanding, its tab keeps its natural size.
    QTabBar plain;
    plain.setDocumentMode(true);
    plain.setExpanding(false);
    plain.setFont(bar->font());
    plain.addTab(view->PageControl1->tabText(0));
    plain.adjustSize();
    EXPECT_EQ(bar->buttonRect(0).size(), plain.tabRect(0).size());
}

TEST_F(Palette, UserTabsTakeTheLowestFreeNumberAndComeBackWithTheLayout) {
    open();
    TPriceTreeNode* group = expandedFutures("HSI");
    view->TreeView->tvPriceTree->MakeVisible(group);
    // The new tab is filled from the selected node, here the whole group.
    view->TreeView->tvPriceTree->SetSelection(group);
    TmultiPriceFr* first = view->AddToNewFuturesClick();
    view->AddToNewFuturesClick();
    EXPECT_EQ(symbols(first), captions(group));
    QTabBar* bar = view->PageControl1->tabBar();
    // Eight design tabs at indexes 0 to 7, then the two user tabs.
    ASSERT_EQ(bar->count(), 10);
    EXPECT_EQ(bar->tabText(8), "MyFuture0");
    EXPECT_EQ(bar->tabText(9), "MyFuture1");
    // Closing the first frees its number; a design tab does not close.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(8).center());
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(7).center());
    // Only the user tab went: 10 less 1 is 9, and MyFuture1 has moved from index 8 to 8 + 1 - 1,
    // the place its neighbour left.
    ASSERT_EQ(bar->count(), 9);
    view->AddToNewFuturesClick();
    // The freed number 0 is used again, but the tab goes to the end, so the order is now
    // MyFuture1, MyFuture0.
    EXPECT_EQ(bar->tabText(9), "MyFuture0");

    // Ten depth levels, then a restart.
    TZubButton* tenPrice = view->GetZubButton().last();
    view->handleZubBtnClick(tenPrice);
    EXPECT_EQ(view->DepthLevels(), 10);
    const QByteArray saved = view->GetLayoutData();
    // A fresh view stands in for the restarted program, so what is found below can only come from
    // the saved layout.
    open();
    view->SetLayoutData(saved);
    ASSERT_EQ(view->UserFutureTabs().size(), 2);
    // Tabs return in their order on the bar, not sorted by number.
    EXPECT_EQ(view->UserFutureTabs()[0].first, "MyFuture1");
    EXPECT_EQ(view->UserFutureTabs()[1].first, "MyFuture0");
    EXPECT_EQ(view->DepthLevels(), 10);
    // The ten-level set has 42 columns, so the restored level count has reached the depth list as
    // well.
    EXPECT_EQ(view->multiPriceDepth->getColList()->getCount(), 42);

    // A key left without its caption gives the tab the key's number.
    open();
    rt::TStringList layout;
    // The count announces two tabs but only MYFUTURE1 has an entry, so one tab is made and number
    // 0 is left out.
    layout.Add("CountTabNewFuture=2");
    layout.Add("MYFUTURE1=Symbol=HSIZ6");
    view->SetLayoutData(GetBytes(layout.CommaText()));
    ASSERT_EQ(view->UserFutureTabs().size(), 1);
    EXPECT_EQ(view->UserFutureTabs()[0].first, "MyFuture1");
    EXPECT_EQ(symbols(view->UserFutureTabs()[0].second), QStringList{"HSIZ6"});
}

// A depth part saved without its five-level columns (the palette writes none when that set
// is empty) still restores the user tabs, the quote lists and the tree, and tab counts far
// beyond the keys the layout holds restore only those keys, at once.
TEST_F(Palette, ALayoutWithoutDepthColumnsRestoresTheRestAndCountsStopAtItsKeys) {
    open();
    TPriceTreeNode* group = expandedFutures("HSI");
    view->TreeView->tvPriceTree->SetSelection(group);
    TmultiPriceFr* mine = view->AddToNewFuturesClick();
    view->AddToNewOptionsClick();
    view->multiQuote[2]->setCommaSymbols("HSIZ6,HSIH7");
    const QStringList tabSymbols = symbols(mine);
    ASSERT_FALSE(tabSymbols.isEmpty());
    // isHidden tells whether the tree itself was hidden, whatever the state of the windows around
    // it.
    const bool treeShown = !view->TreeView->isHidden();
    rt::TStringList pairs;
    // The layout is a list of name=value pairs in comma text, and some values are such lists
    // themselves. The depth part is therefore unpacked, edited and packed again before it goes
    // back.
    pairs.SetCommaText(GetString(view->GetLayoutData()));
    rt::TStringList depth;
    depth.SetCommaText(pairs.Values("TabMultiPriceDepth"));
    depth.Delete(depth.IndexOfName("ColList"));
    depth.Delete(depth.IndexOfName("ColList10"));
    pairs.SetValue("TabMultiPriceDepth", depth.CommaText());
    // This is the largest 32-bit signed number. Walking up to it key by key would take very long,
    // so the restore has to be bounded by the keys that exist.
    pairs.SetValue("CountTabNewFuture", "2147483647");
    pairs.SetValue("CountTabNewOption", "50000000");
    // The depth list's own column count is noted before the restore; with no columns in the layout
    // it must stay as it is.
    const int depthColumns = view->multiPriceDepth->getColList()->getCount();

    // The first pass restores the edited layout, the second restores what the first one saved, so
    // a damaged save would show up.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        open();
        view->SetLayoutData(GetBytes(pairs.CommaText()));
        ASSERT_EQ(view->UserFutureTabs().size(), 1);
        EXPECT_EQ(view->UserFutureTabs()[0].first, "MyFuture0");
        EXPECT_EQ(symbols(view->UserFutureTabs()[0].second), tabSymbols);
        EXPECT_EQ(view->UserOptionTabs().size(), 1);
        EXPECT_EQ(symbols(view->multiQuote[2]), QStringList({"HSIZ6", "HSIH7"}));
        EXPECT_EQ(!view->TreeView->isHidden(), treeShown);
        EXPECT_EQ(view->DepthLevels(), 5);
        EXPECT_EQ(view->multiPriceDepth->getColList()->getCount(), depthColumns);
        // What the restored palette saves comes back the same way.
        pairs.SetCommaText(GetString(view->GetLayoutData()));
        // The saved count is the number of tabs really there, not the huge one that was read.
        EXPECT_EQ(pairs.Values("CountTabNewFuture"), "1");
    }
}

// Every tab's font and columns come back with the layout, a saved font in the colour the
// list has now; the colour summary is written; the Greeks join every quote list.
TEST_F(Palette, TabsKeepFontsAndColumnsAndTheGreeksJoinTheQuoteLists) {
    // The preference is set before the palette opens, because the lists get their columns when
    // they are built.
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "OptionsExtraColumn", "Y");
    open();
    const int columns = view->multiQuote[0]->getColList()->getCount();
    for (TmultiPriceFr* list : view->multiQuote) {
        ASSERT_EQ(list->getColList()->getCount(), columns);
        // The added columns are the last four of each list, starting with 511 and ending with 515.
        EXPECT_EQ(list->getColList()->getColInfo(columns - 4)->attr, 511);
        EXPECT_EQ(list->getColList()->getColInfo(columns - 1)->attr, 515);
    }
    // Each list owns its set of columns, so changing one leaves the others alone.
    EXPECT_NE(view->multiQuote[0]->getColList(), view->multiQuote[1]->getColList());
    QFont serif("Serif");
    serif.setPointSize(13);
    view->futureFr1->prices->setTextFont(serif);
    view->MultiPriceOptionsFrame1->setTextFont(serif);
    view->multiQuote[3]->setTextFont(serif);
    // One column fewer than a new chain has, so the count found after the restart must come from
    // the layout.
    view->futureFr1->prices->getColList()->deleteColInfo(1);
    const int chainColumns = view->futureFr1->prices->getColList()->getCount();
    view->AddToNewOptionsClick();
    const QByteArray saved = view->GetLayoutData();
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(saved));
    EXPECT_GE(pairs.IndexOfName("Colors"), 0);
    rt::TStringList chain;
    chain.SetCommaText(pairs.Values("TabFuture"));
    for (const char* key : {"Exch", "Underlyer", "Font", "ColList", "FormData"})
        EXPECT_GE(chain.IndexOfName(QLatin1String(key)), 0) << key;
    rt::TStringList depth;
    depth.SetCommaText(pairs.Values("TabMultiPriceDepth"));
    // The ten-level columns are saved too, although this view was never switched to ten levels.
    EXPECT_GE(depth.IndexOfName("ColList10"), 0);

    open();
    view->SetLayoutData(saved);
    EXPECT_EQ(view->futureFr1->prices->getTextFont().family(), "Serif");
    EXPECT_EQ(view->futureFr1->prices->getColList()->getCount(), chainColumns);
    EXPECT_EQ(view->MultiPriceOptionsFrame1->getTextFont().family(), "Serif");
    EXPECT_EQ(view->multiQuote[3]->getTextFont().family(), "Serif");
    ASSERT_EQ(view->UserOptionTabs().size(), 1);
}

// A tab opened from the menu after start-up draws its rows as tall as the design tabs',
// futures list and options matrix alike, and follows a font change with them.
TEST_F(Palette, UserTabsDrawTheirRowsInTheDesignTabsFonts) {
    TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    // "FontStyle" names the section the fonts are read from, here "PaletteFonts". In an entry the
    // family comes first and the size last: "Serif,0,13" is Serif at 13 points.
    config.StoreIniValue("Preference", "FontStyle", "PaletteFonts");
    config.StoreIniValue("PaletteFonts", "TitleFont", "Sans,1,14");
    config.StoreIniValue("PaletteFonts", "DataFont", "Serif,0,13");
    open();
    TmultiPriceFr* design = view->multiQuote[1];
    TmultiPriceFr* user = view->AddToNewFuturesClick();
    TMultiPriceOptionsFrame* matrix = view->AddToNewOptionsClick();
    ASSERT_TRUE(user && matrix);
    // Compares the tabs added by the user with design tabs instead of fixed heights, which depend
    // on the fonts installed. Row 0 is checked apart from the default height. It runs once after
    // opening and once after the font change.
    const auto expectSameRows = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(user->MultiPricing->DefaultRowHeight(), design->MultiPricing->DefaultRowHeight());
        EXPECT_EQ(user->MultiPricing->RowHeights(0), design->MultiPricing->RowHeights(0));
        EXPECT_EQ(user->getTextFont().family(), design->getTextFont().family());
        rt::TStringGrid* own = view->MultiPriceOptionsFrame1->OptionsPriceFr->MultiPricing;
        rt::TStringGrid* added = matrix->OptionsPriceFr->MultiPricing;
        EXPECT_EQ(added->DefaultRowHeight(), own->DefaultRowHeight());
        EXPECT_EQ(added->RowHeights(0), own->RowHeights(0));
    };
    expectSameRows("opened");
    config.StoreIniValue("PaletteFonts", "TitleFont", "Sans,1,20");
    config.StoreIniValue("PaletteFonts", "DataFont", "Serif,0,18");
    // Storing the values alone is not announced to the view; this event makes the open tabs take
    // the new fonts.
    TKx2EventMgr::GetInstance()->DispatchFontUpdate(nullptr);
    expectSameRows("after a font change");
    // Equal rows would also be found if no tab had changed at all; the new size of 18 shows that
    // the change arrived.
    EXPECT_EQ(matrix->getTextFont().pointSize(), 18);
}

}  // namespace

namespace {

// Gives the attributes of the columns in display order; a null set counts as empty.
QList<int> attrs(const TcolList* set) {
    QList<int> out;
    for (int i = 0; set && i < set->getCount(); ++i)
        out << set->getColInfo(i)->attr;
    return out;
}

}  // namespace

// The quote lists, the user's lists and both depth sets show their own columns; each list's
// menu offers the links its place allows, the chart only to a user holding a chart period.
TEST_F(Palette, EachListShowsItsColumnsAndTheLinksItsPlaceAllows) {
    // The session lives on the stack and the program keeps only a pointer to it, so the instance
    // is set to null at the end of the test.
    FakeSessionModel session;
    session.grant({QStringLiteral("Vintrel"), QStringLiteral("IntraD_Day")});
    TKx2BaseSessionModel::SetInstance(&session);
    open();
    // The expected columns from left to right. Column 50 is there only while DefaultShowUpDownTick
    // is on, and a user's list goes without it either way.
    QList<int> quote{-1, 16, 1, 2, 19, 3, 50, 17, 48, 133, 37, 32, 18};
    if (!DefaultShowUpDownTick)
        quote.removeAll(50);
    QList<int> user = quote;
    user.removeAll(50);
    for (TmultiPriceFr* list : view->multiQuote)
        EXPECT_EQ(attrs(list->getColList()), quote);
    TmultiPriceFr* mine = view->AddToNewFuturesClick();
    EXPECT_EQ(attrs(mine->getColList()), user);

    // One leading column, ten for the bid side from the fifth level in to the first, one separator
    // (140), then ten for the ask side going out: 1 + 10 + 1 + 10 = 22. With ten levels the same
    // pattern gives 1 + 20 + 1 + 20 = 42.
    const QList<int> five{-1, 84, 54, 83, 53, 82, 52, 81, 51, 1, 16,
                          140, 2, 19, 91, 61, 92, 62, 93, 63, 94, 64};
    EXPECT_EQ(attrs(view->DepthColumns(5)), five);
    EXPECT_EQ(attrs(view->multiPriceDepth->getColList()), five);
    const TcolList* ten = view->DepthColumns(10);
    ASSERT_EQ(ten->getCount(), 42);
    // Samples at the ends and around the middle. Bids fill indexes 1 to 20 from level 10 down to
    // 1, the separator is 21 and asks run from 22 to 41, so index 25 is the quantity of level 2.
    const struct {
        int index;
        int attr;
        const char* label;
        int width;
    } cells[] = {{1, 3184, "B10", 0}, {2, 3159, "Q10", 3}, {19, 1, "B1", 0}, {20, 16, "Q1", 3},
                 {21, 140, "  ", 1},  {22, 2, "A1", 0},    {23, 19, "Q1", 1}, {25, 61, "Q2", 3},
                 {41, 3169, "Q10", 3}};
    for (const auto& c : cells) {
        const auto info = ten->getColInfo(c.index);
        EXPECT_EQ(info->attr, c.attr) << c.index;
        EXPECT_EQ(info->showLabel, QLatin1String(c.label)) << c.index;
        EXPECT_EQ(info->width, c.width) << c.index;
    }

    const auto shown = [](TmultiPriceFr* list, const char* action) {
        return list->action(QLatin1String(action))->isVisible();
    };
    // What each place offers: the depth list has no link to price depth, a user's list none to
    // order depth, the chain only the ticker and the matrix none of the three.
    const struct {
        const char* name;
        TmultiPriceFr* list;
        bool priceDepth, orderDepth, ticker;
    } lists[] = {{"quote", view->multiQuote[2], true, true, true},
                 {"depth", view->multiPriceDepth, false, true, true},
                 {"user", mine, true, false, true},
                 {"chain", view->futureFr1->prices, false, false, true},
                 {"matrix", view->MultiPriceOptionsFrame1->OptionsPriceFr, false, false, false}};
    for (const auto& l : lists) {
        EXPECT_EQ(shown(l.list, "ShowPriceDepthAction"), l.priceDepth) << l.name;
        EXPECT_EQ(shown(l.list, "ShowOrderDepthAction"), l.orderDepth) << l.name;
        EXPECT_EQ(shown(l.list, "ShowTickAction"), l.ticker) << l.name;
        EXPECT_TRUE(shown(l.list, "ShowVintrelAction")) << l.name;
    }
    // Even with a chart period held, the matrix frame's own chart action stays hidden.
    EXPECT_FALSE(view->MultiPriceOptionsFrame1->intradayChartAction->isVisible());

    // The chart alone, without a period, offers no chart entry.
    FakeSessionModel chartOnly;
    chartOnly.grant({QStringLiteral("Vintrel")});
    TKx2BaseSessionModel::SetInstance(&chartOnly);
    // A new view is opened under the second session, and both its design lists and a tab added
    // afterwards must follow that session's rights.
    open();
    EXPECT_FALSE(shown(view->multiQuote[0], "ShowVintrelAction"));
    EXPECT_FALSE(shown(view->AddToNewFuturesClick(), "ShowVintrelAction"));
    TKx2BaseSessionModel::SetInstance(static_cast<TKx2BaseSessionModel*>(nullptr));
}

// The chain's and the matrix's depth actions open the program's depth views for what they
// show, not depth windows of their own.
TEST_F(Palette, TheChainAndTheMatrixOpenThePriceDepthView) {
    QList<QStringList> opened;
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    // Keeps the function's name and its first parameter, or an empty text if it was called without
    // any.
    registry.OnExecuteFunction = [&](QObject*, const QString& id, const QStringList& params) {
        opened << QStringList{id, params.value(0)};
    };
    open();
    view->futureFr1->priceDepthAction->trigger();
    view->futureFr1->orderDepthAction->trigger();
    view->MultiPriceOptionsFrame1->priceDepthAction->trigger();
    // Cleared before the local list it writes to goes out of scope.
    registry.OnExecuteFunction = nullptr;
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0][0], "PriceDepth");
    EXPECT_TRUE(opened[0][1].startsWith("IsNormalShow=0,Symbol=")) << opened[0][1].toStdString();
    EXPECT_TRUE(opened[0][1].contains("Exch=HKFE")) << opened[0][1].toStdString();
    EXPECT_EQ(opened[1][0], "Order Depth");
    // The matrix opens the same price depth view as the chain.
    EXPECT_EQ(opened[2][0], "PriceDepth");
    // No option chosen: the symbol is left out.
    EXPECT_FALSE(opened[2][1].contains("Symbol=")) << opened[2][1].toStdString();
}

// With "By Underlyer" shown, a double click on a node shows its underlying in the chain as
// the kind of contract the node belongs to.
TEST_F(Palette, ADoubleClickShowsTheNodesKindInTheChain) {
    // The chain subscribes through the price frames' source.
    TsubPriceSource source(nullptr);
    // The source is a local object that the chain reaches through this shared pointer, so it must
    // be set before the palette opens.
    TPriceSource::setLast(&source);
    open();
    expandedFutures("HSI");
    TPriceTreeFrm* tree = view->TreeView;
    ASSERT_TRUE(waitUntil([&] { return tree->NodeOfKey("HSI_Option") != nullptr; }));
    // With the chain's tab in front, a double click shows the node there instead of adding to a
    // list.
    view->PageControl1->setCurrentIndex(0);
    // The type index is 0 for futures, 1 for options and 2 for spreads. The cases run from 2 down
    // to 0, so each has to change what the one before it left.
    const struct {
        const char* key;
        int type;
    } cases[] = {{"HSI_Spread", 2}, {"HSI_Option", 1}, {"HSI_Future", 0}};
    for (const auto& c : cases) {
        TPriceTreeNode* node = tree->NodeOfKey(QLatin1String(c.key));
        ASSERT_NE(node, nullptr) << c.key;
        doubleClick(node);
        EXPECT_EQ(view->futureFr1->GetTypeIndex(), c.type) << c.key;
        // The type is set at once, but the underlying may follow only when the feed has answered,
        // hence the wait.
        EXPECT_TRUE(waitUntil([&] { return view->futureFr1->underlyer().startsWith("HSI"); }))
            << c.key << " " << view->futureFr1->underlyer().toStdString();
    }
    // A contract shows the chain of its own group too.
    doubleClick(tree->NodeOfKey("HSI_Spread")->Child(0));
    // The loop ended on futures, type 0, so the 2 can only come from the click on the spread
    // contract.
    EXPECT_EQ(view->futureFr1->GetTypeIndex(), 2);
    // The view is closed here and not left to TearDown, which runs after the local source is
    // destroyed. The shared pointer is cleared once nothing uses the source.
    view.reset();
    TPriceSource::setLast(nullptr);
}

// The tree starts hidden; the chain's menu shows and hides it (when the desk offers it), the
// chain's own selectors giving way to the tree, and a shown tree comes back with the layout.
TEST_F(Palette, TheChainsMenuShowsTheTreeAndTheLayoutKeepsIt) {
    TKx2MultiPriceFrm prototype;
    // The clones are made by hand because open() would already show the tree. The loop ends with
    // the offered case, so the view it leaves has a visible menu entry for the steps below.
    for (const bool offered : {false, true}) {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "ShowMultiPriceTreeView",
                                                    offered ? "Y" : "N");
        view.reset(static_cast<TKx2MultiPriceFrm*>(prototype.Clone()));
        view->show();
        EXPECT_TRUE(view->TreeView->isHidden());
        EXPECT_TRUE(view->btnToggle->isHidden());
        EXPECT_EQ(view->futureFr1->TreeViewAction->isVisible(), offered);
    }
    // This action belongs to the current view; after the next clone it must be fetched again, as
    // the last line does.
    QAction* toggle = view->futureFr1->TreeViewAction;
    toggle->trigger();
    EXPECT_FALSE(view->TreeView->isHidden());
    EXPECT_EQ(toggle->text(), "Hide TreeView");
    EXPECT_TRUE(view->futureFr1->PanelInput->isHidden());
    // Saved while the tree is shown and before it is hidden again, so the restored view must
    // follow the layout and not the last state on screen.
    const QByteArray saved = view->GetLayoutData();
    toggle->trigger();
    EXPECT_TRUE(view->TreeView->isHidden());
    EXPECT_EQ(toggle->text(), "Show TreeView");
    EXPECT_FALSE(view->futureFr1->PanelInput->isHidden());

    view.reset(static_cast<TKx2MultiPriceFrm*>(prototype.Clone()));
    view->show();
    view->SetLayoutData(saved);
    EXPECT_FALSE(view->TreeView->isHidden());
    EXPECT_EQ(view->futureFr1->TreeViewAction->text(), "Hide TreeView");
}

// An expiry series from the tree opens the option matrix on its underlying and month, in a
// new options tab or in the Options tab.
TEST_F(Palette, ASeriesOpensTheMatrixOnItsMonth) {
    open();
    expandedFutures("HSI");
    TPriceTreeFrm* tree = view->TreeView;
    // Waits for the category and for its first series, since the category can be there before it
    // has children.
    ASSERT_TRUE(waitUntil([&] {
        return tree->NodeOfKey("HSI_Option") && tree->NodeOfKey("HSI_Option")->Count() > 0;
    }));
    TPriceTreeNode* series = tree->NodeOfKey("HSI_Option")->Child(0);
    tree->tvPriceTree->MakeVisible(series);
    tree->tvPriceTree->SetSelection(series);
    TMultiPriceOptionsFrame* mine = view->AddToNewOptionsClick();
    // The filter takes the text of the selected series as it stands in the tree.
    EXPECT_EQ(mine->monthFilter(), series->Text);
    view->ShowOptions1Click();
    EXPECT_EQ(view->MultiPriceOptionsFrame1->monthFilter(), series->Text);
    // Showing the series in the Options tab also brings that tab to the front; the page is the
    // widget that holds the matrix frame.
    EXPECT_EQ(view->PageControl1->currentWidget(), view->MultiPriceOptionsFrame1->parentWidget());
}

// A right click on an underlying shows the tree's menu with every entry disabled; on a
// contract the entries it allows are enabled.
TEST_F(Palette, TheMenuOfAnUnderlyingShowsNothingToChoose) {
    open();
    TPriceTreeNode* futures = expandedFutures("HSI");
    rt::TTreeGrid* grid = view->TreeView->tvPriceTree;
    // The future's five enabled entries are the same five that MenuItemsFor allows for it; the
    // underlying allows none.
    const struct {
        TPriceTreeNode* node;
        int enabled;
    } cases[] = {{view->TreeView->NodeOfKey("HSI"), 0}, {futures->Child(0), 5}};
    for (const auto& c : cases) {
        grid->MakeVisible(c.node);
        const QPoint at = grid->CellRect(0, grid->GetRow(c.node)).center();
        // The signal is sent directly with a point in the node's cell, as a right click there
        // would do. The menu must open without blocking, or the checks after it would not run.
        emit grid->customContextMenuRequested(at);
        EXPECT_TRUE(view->PM_TreeView->isVisible()) << c.node->Text.toStdString();
        // Separators are left out, and each enabled entry adds 1 to the sum.
        int enabled = 0;
        for (QAction* action : view->PM_TreeView->actions())
            enabled += !action->isSeparator() && action->isEnabled();
        EXPECT_EQ(enabled, c.enabled) << c.node->Text.toStdString();
        // Hidden again so that the next case sees a menu opened by its own click, not one left
        // from this one.
        view->PM_TreeView->hide();
    }
}
