/*
 * Pins down the behaviour of the tree collection classes: IDs, paths, walking order, change
 * reports, sorting, copying, class lookup and the per-depth lists of TLevels. Most tests build a
 * small tree on the stack, change it and compare captions or node pointers. Change reports are
 * observed through a callback set on the root, so a test clears its record between steps.
 */
#include <gtest/gtest.h>

#include "TestNodes.h"
#include "treecoll.h"

namespace {

// Lists direct children only, in index order, so a comparison shows both membership and order at
// one level.
QStringList captions(const TTreeCollection& node) {
    QStringList out;
    for (int i = 0; i < node.GetCount(); ++i)
        out << node.GetItem(i)->Caption();
    return out;
}

}  // namespace

TEST(TreeCollection, IdsComeFromTheParentsCounterAndAreNeverReused) {
    TTreeCollection root;
    TTreeCollection* a = root.Add("A", "");
    TTreeCollection* b = root.Add("B", "");
    EXPECT_EQ(a->ID(), 0);
    EXPECT_EQ(b->ID(), 1);
    root.DeleteItem(a);
    TTreeCollection* c = root.Add("C", "");
    // A held ID 0 and is gone, yet C gets 2 and not the freed number.
    EXPECT_EQ(c->ID(), 2);
    EXPECT_EQ(root.FindItemID(2), c);
    EXPECT_EQ(root.FindItemID(0), nullptr);
    // Moving C from index 1 to 0 changes its position only; the ID is independent of the index.
    root.Move(1, 0);
    EXPECT_EQ(c->ID(), 2);
}

TEST(TreeCollection, PathsAndNavigation) {
    TTreeCollection root;
    root.SetCaption("R");
    TTreeCollection* a = root.Add("A", "");
    TTreeCollection* x = a->Add("X", "");
    TTreeCollection* y = a->Add("Y", "");
    TTreeCollection* b = root.Add("B", "");

    // A path leaves out the root's caption, except when the root itself is asked, as the check for
    // "R" below shows.
    EXPECT_EQ(x->GetPath("\\"), "A\\X");
    EXPECT_EQ(x->GetIndexPath("."), "0.0");
    EXPECT_EQ(y->GetIndexPath("."), "0.1");
    EXPECT_EQ(root.GetPath("\\"), "R");
    EXPECT_EQ(root.GetIndexPath("."), "");
    // The root counts as level 0, so A is at 1 and X at 2.
    EXPECT_EQ(x->GetLevel(), 2);
    EXPECT_EQ(root.GetItemOnPath("A\\X", "\\"), x);
    // Lookup follows the same form as GetPath: a leading root caption does not match, and the next
    // check shows that case matters.
    EXPECT_EQ(root.GetItemOnPath("R\\A\\X", "\\"), nullptr);
    EXPECT_EQ(root.GetItemOnPath("a\\x", "\\"), nullptr);
    EXPECT_EQ(root.GetItemOnIndexPath("1", "."), b);
    // The walk runs to the end of the whole tree, past the subtree it started in.
    EXPECT_EQ(a->GetItemOnPath("B", "\\"), b);

    // An ID path is made of node addresses in decimal, not of the ID() counters, and it too starts
    // below the root.
    const QStringList ids = y->GetIDPath("/").split('/');
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids[1].toLongLong(), qint64(reinterpret_cast<qintptr>(y)));
    EXPECT_NE(ids[0], ids[1]);

    // GetNext walks depth first, parent before children: A, X, Y, then up and across to B. GetPrev
    // runs the same order backwards but ends on the root itself.
    QList<TTreeCollection*> order;
    for (TTreeCollection* n = root.GetFirstChild(); n; n = n->GetNext())
        order << n;
    EXPECT_EQ(order, (QList<TTreeCollection*>{a, x, y, b}));
    QList<TTreeCollection*> back;
    for (TTreeCollection* n = b; n; n = n->GetPrev())
        back << n;
    EXPECT_EQ(back, (QList<TTreeCollection*>{b, y, x, a, &root}));
    // Sibling steps stay within one parent, so Y has no next sibling although GetNext leads from
    // it to B.
    EXPECT_EQ(y->GetNextSibling(), nullptr);
    EXPECT_EQ(x->getPrevSibling(), nullptr);
    EXPECT_EQ(root.GetItem(5), nullptr);
}

TEST(TreeCollection, ChangeReportsFollowTheParentAndTheUpdateBrackets) {
    TTreeCollection root;
    TTreeCollection* a = root.Add("A", "");
    TTreeCollection* c = a->Add("C", "");
    TTreeCollection* b = root.Add("B", "");
    QList<TTreeCollection*> reports;
    root.SetonChange([&](TTreeCollection* item) { reports << item; });

    // Constructing a node with a parent attaches it at once, and the report names that parent, not
    // the new node.
    new TTreeCollection(a);
    EXPECT_EQ(reports, QList<TTreeCollection*>{a});
    reports.clear();
    new TTreeCollection(&root);
    EXPECT_EQ(reports, QList<TTreeCollection*>{&root});
    reports.clear();
    // A removal is reported one level higher than an addition: taking C out of A names the root.
    // The root has no parent, so removing B from it below reports nothing.
    a->RemoveItem(c);
    EXPECT_EQ(reports, QList<TTreeCollection*>{&root});
    // RemoveItem only detaches the node; the test then owns it and has to delete it.
    delete c;
    reports.clear();
    root.RemoveItem(b);
    EXPECT_TRUE(reports.isEmpty());
    delete b;

    reports.clear();
    // Two additions inside the bracket collapse into a single report, sent when EndUpdate closes
    // it.
    root.BeginUpdate();
    root.Add("1", "");
    root.Add("2", "");
    EXPECT_TRUE(reports.isEmpty());
    root.EndUpdate();
    EXPECT_EQ(reports, QList<TTreeCollection*>{&root});

    // A bracket on a child does not silence its additions: the parent reports them.
    reports.clear();
    a->BeginUpdate();
    new TTreeCollection(a);
    EXPECT_EQ(reports, QList<TTreeCollection*>{a});
    a->EndUpdate();
    reports.clear();
    // With the root's bracket open as well, the same addition stays silent.
    root.BeginUpdate();
    a->BeginUpdate();
    new TTreeCollection(a);
    EXPECT_TRUE(reports.isEmpty());
    a->EndUpdate();
    root.EndUpdate();

    // A listener on the new node's subtree is inherited from the node that adds it.
    TTreeCollection* added = a->Add("new", "");
    EXPECT_TRUE(bool(added->onChange()));
}

TEST(TreeCollection, SortingMovingAndCounting) {
    TTreeCollection root;
    for (const char* c : {"b", "B", "a"})
        root.Add(c, "");
    TTreeCollection* first = root.GetItem(0);
    for (const char* c : {"z", "y"})
        first->Add(c, "");
    // Order is by character code, so "B" comes before "a" and "b". The false argument limits the
    // sort to direct children; z and y stay unsorted until the call with true.
    root.AlphaSort(false);
    EXPECT_EQ(captions(root), (QStringList{"B", "a", "b"}));
    EXPECT_EQ(captions(*first), (QStringList{"z", "y"}));
    root.AlphaSort(true);
    EXPECT_EQ(captions(*first), (QStringList{"y", "z"}));

    // The arguments are compared in swapped order, which turns the ascending sort into a
    // descending one.
    root.CustomSort([](TTreeCollection* a,
                       TTreeCollection* b) { return QString::compare(b->Caption(), a->Caption()); },
                    false);
    EXPECT_EQ(captions(root), (QStringList{"b", "a", "B"}));

    // The stable routine keeps equal items in order.
    root.SortProc = &TTreeCollection::InsertionSort;
    // A comparison that returns 0 for every pair makes any change of order visible as a loss of
    // stability.
    root.CustomSort([](TTreeCollection*, TTreeCollection*) { return 0; }, false);
    EXPECT_EQ(captions(root), (QStringList{"b", "a", "B"}));

    // Index 5 is out of range for three children, so the exchange changes nothing. SetIndex(9)
    // below is ignored in the same way.
    root.Exchange(0, 5);
    EXPECT_EQ(captions(root), (QStringList{"b", "a", "B"}));
    // Move takes the item out and puts it back at the target index: b, a, B becomes a, B, b.
    root.Move(0, 2);
    EXPECT_EQ(captions(root), (QStringList{"a", "B", "b"}));
    root.GetItem(2)->SetIndex(0);
    EXPECT_EQ(captions(root), (QStringList{"b", "a", "B"}));
    root.GetItem(0)->SetIndex(9);
    EXPECT_EQ(captions(root), (QStringList{"b", "a", "B"}));
    root.Exchange(0, 2);
    EXPECT_EQ(captions(root), (QStringList{"B", "a", "b"}));

    TTreeCollection node;
    node.Add("only", "");
    // Growing from 1 to 3 keeps the existing child and names each new one after its index.
    // Shrinking drops children from the end.
    node.SetCount(3);
    EXPECT_EQ(captions(node), (QStringList{"only", "Item#1", "Item#2"}));
    node.SetCount(1);
    EXPECT_EQ(captions(node), QStringList{"only"});
    // The callback receives the index of the added node, here 1, and the caption it sets replaces
    // the default name. The child already present keeps its own.
    node.SetCount(2, [](int index, TTreeCollection* n) { n->SetCaption(QString::number(index)); });
    EXPECT_EQ(captions(node), (QStringList{"only", "1"}));
    node.SetCount(0);
    EXPECT_EQ(node.GetCount(), 0);
}

TEST(TreeCollection, QuickSortOrdersLargerLists) {
    TTreeCollection root;
    // 7919 leaves 119 modulo 200, which shares no factor with 200, so i runs through each value
    // from 0 to 199 once in scattered order: 000, 119, 038, 157. The zero padding makes text order
    // equal numeric order.
    for (int i = 0; i < 200; ++i)
        root.Add(QString::number((i * 7919) % 200).rightJustified(3, '0'), "");
    root.AlphaSort(false);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(root.GetItem(i)->Caption().toInt(), i);
}

TEST(TreeCollection, AddCreatesTheClassTheNodeNamesAndRejectsUnknownOnes) {
    TSampleNode root;
    EXPECT_STREQ(root.Add("s", "TSampleNode")->metaObject()->className(), "TSampleNode");
    // This root answers an unknown name with the plain base class instead of an error.
    EXPECT_STREQ(root.Add("p", "Other")->metaObject()->className(), "TTreeCollection");
    EXPECT_EQ(root.GetItem(0)->GetDisplayName(), "TSampleNode");

    class TStrict : public TTreeCollection {
    public:
        // Returning null is how a node type refuses a class name; Add turns it into an
        // ETreeCollectionError carrying that name.
        const QMetaObject* InternalGetClass(const QString&) override { return nullptr; }
    } strict;
    try {
        strict.Add("x", "TNoSuch");
        FAIL() << "expected an error";
    } catch (const ETreeCollectionError& e) {
        EXPECT_EQ(e.message(), "Class TNoSuch not found");
    }

    TTreeCollection* inserted = root.Insert(0, "TSampleNode");
    EXPECT_EQ(root.GetItem(0), inserted);
}

TEST(TreeCollection, FailingInsertionLeavesNoHalfBuiltChild) {
    TTreeCollection root;
    // The listener throws while the new child is being attached. The constructor's caller sees an
    // ETreeCollectionError instead of the runtime_error, and the root's count must be back at 0.
    root.SetonChange([](TTreeCollection*) { throw std::runtime_error("listener"); });
    try {
        new TTreeCollection(&root);
        FAIL() << "expected an error";
    } catch (const ETreeCollectionError& e) {
        EXPECT_EQ(e.message(), "Unable Set Collection");
    }
    EXPECT_EQ(root.GetCount(), 0);
    root.SetonChange(nullptr);
}

TEST(TreeCollection, PropNameIsTheOwnersPropertyHoldingTheNode) {
    THolder holder;
    TTreeCollection tree;
    tree.SetOwner(&holder);
    holder.tree = &tree;
    EXPECT_EQ(tree.GetPropName(), "Tree");
    TTreeCollection* child = tree.Add("c", "");
    EXPECT_EQ(child->GetOwner(), &tree);
    // The child is owned by tree, which has no property holding it, so the name is empty. The tree
    // itself is found through the holder's Tree property.
    EXPECT_EQ(child->GetPropName(), "");
}

TEST(TreeCollection, RegistryKeepsEachClassOnce) {
    // The list repeats one class and contains a null; the registry must keep the class once and
    // drop the null.
    RegisterTreeCollectionClasses({&TSampleNode::staticMetaObject, &TSampleNode::staticMetaObject,
                                   nullptr, &TLeafNode::staticMetaObject});
    const auto registered = RegisteredTreeCollectionClasses();
    EXPECT_EQ(registered.count(&TSampleNode::staticMetaObject), 1);
    EXPECT_FALSE(registered.contains(nullptr));
    UnRegisterTreeCollectionClasses({&TSampleNode::staticMetaObject, &TLeafNode::staticMetaObject});
    EXPECT_FALSE(RegisteredTreeCollectionClasses().contains(&TSampleNode::staticMetaObject));
}

TEST(Levels, ListsNodesPerDepthAndLeavesAndFollowsChanges) {
    TTreeCollection root;
    TTreeCollection* a = root.Add("A", "");
    TTreeCollection* x = a->Add("X", "");
    TTreeCollection* y = a->Add("Y", "");
    TTreeCollection* b = root.Add("B", "");
    int before = 0;
    // Installed before TLevels attaches, so the test can tell whether this callback is set aside
    // and later restored.
    root.SetonChange([&](TTreeCollection*) { ++before; });

    // Level and leaf lists hold entries that refer to the real nodes through LinkedItem, so those
    // are compared. A null list yields an empty result.
    const auto linked = [](TTreeCollection* entries) {
        QList<TTreeCollection*> out;
        for (int i = 0; entries && i < entries->GetCount(); ++i)
            out << entries->GetItem(i)->LinkedItem();
        return out;
    };
    {
        // The inner scope ends the life of levels before the last addition, which checks the
        // restored callback.
        TLevels levels(&root);
        // Depth counts levels below the root: level 0 is A and B, level 1 is X and Y, and level 2
        // does not exist.
        EXPECT_EQ(levels.GetDepth(), 2);
        EXPECT_EQ(linked(levels.GetLevel(0)), (QList<TTreeCollection*>{a, b}));
        EXPECT_EQ(linked(levels.GetLevel(1)), (QList<TTreeCollection*>{x, y}));
        EXPECT_EQ(levels.GetLevel(2), nullptr);
        EXPECT_EQ(linked(levels.Leaves()), (QList<TTreeCollection*>{x, y, b}));

        // Z gives B its first child, so the lists must change without a call from the test: level
        // 1 gains Z, and in the leaves Z takes the place of B.
        TTreeCollection* z = b->Add("Z", "");
        EXPECT_EQ(linked(levels.GetLevel(1)), (QList<TTreeCollection*>{x, y, z}));
        EXPECT_EQ(linked(levels.Leaves()), (QList<TTreeCollection*>{x, y, z}));
        EXPECT_EQ(before, 0);  // the saved callback is not called while attached
    }
    new TTreeCollection(&root);
    EXPECT_EQ(before, 1);  // given back on destruction
}

TEST(TreeCollection, AssignCopiesByValueAndSurvivesSelfAndDescendantSources) {
    TSampleNode source;
    TSampleNode* child = static_cast<TSampleNode*>(source.Add("one", "TSampleNode"));
    child->number = 42;
    child->Add("deep", "TSampleNode");

    TSampleNode copy;
    copy.Add("old", "");
    // The old child is replaced, not merged with, and the copy goes down through grandchildren,
    // keeping class-specific data such as number.
    copy.Assign(&source);
    ASSERT_EQ(copy.GetCount(), 1);
    auto* copied = static_cast<TSampleNode*>(copy.GetItem(0));
    EXPECT_EQ(copied->Caption(), "one");
    EXPECT_EQ(copied->number, 42);
    EXPECT_EQ(copied->GetItem(0)->Caption(), "deep");

    copy.Assign(&copy);
    EXPECT_EQ(copy.GetCount(), 1);
    // Afterwards copy holds what its former child held, the node "deep". The variable copied must
    // not be used from here on.
    copy.Assign(copied);  // a descendant: written before the clearing frees it
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy.GetItem(0)->Caption(), "deep");

    TCollection notATree;
    EXPECT_THROW(copy.Assign(&notATree), EAssignError);
}
