/*
 * Drives the collection editor the way a user would, with mouse clicks and selection changes, and
 * compares the edited tree, the tree widget and the calls a recording designer receives. The
 * dialog is reached through the property editor in one test and directly through
 * EditTreeCollection in the other. Both pass a designer, so the form comes back open and the test
 * can go on using it.
 */
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "TestNodes.h"
#include "WaitUntil.h"
#include "trColled.h"

namespace {

struct RecordingDesigner : IDesigner {
    int modified = 0;
    QObject* selected = nullptr;
    void Modified() override { ++modified; }
    void SelectComponent(QObject* object) override { selected = object; }
};

// Matches on the node address stored under Qt::UserRole + 1, which must stay equal to kNodeRole in
// the editor's source. An item found here lasts only until the editor rebuilds its tree, so
// callers look it up again each time.
QTreeWidgetItem* itemOf(QTreeWidget* tree, TTreeCollection* node) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole + 1).value<quintptr>() == reinterpret_cast<quintptr>(node))
            return *it;
    }
    return nullptr;
}

}  // namespace

TEST(TreeCollEdit, AddsSiblingsAndChildrenOfTheSelectionAndDeletes) {
    THolder holder;
    TSampleNode tree;
    tree.SetOwner(&holder);
    holder.tree = &tree;
    TTreeCollection* a = tree.Add("a", "TSampleNode");
    tree.Add("b", "");
    RecordingDesigner designer;

    TTreeCollectionPropEdit prop(&designer, &holder, "Tree");
    EXPECT_EQ(prop.GetValue(), "(TTreeCollection)");
    QPointer<TTreeCollEdit> form = prop.Edit();
    ASSERT_TRUE(form);
    EXPECT_EQ(TreeCollEdit, form);
    EXPECT_EQ(form->windowTitle(), "Editing Tree");
    EXPECT_EQ(form->findChild<QPushButton*>("Button2")->text(), "Add as Child");
    EXPECT_TRUE(form->Button2->isEnabled());
    // The class list has one row for each direct child, showing its display name. Node b was added
    // with an empty class name and appears as TTreeCollection.
    ASSERT_EQ(form->DeptList->count(), 2);
    EXPECT_EQ(form->DeptList->item(0)->text(), "TSampleNode");
    EXPECT_EQ(form->DeptList->item(1)->text(), "TTreeCollection");
    EXPECT_EQ(form->DeptsTree->topLevelItemCount(), 2);

    // Nothing chosen in the class list: no change, but the designer still hears of it.
    form->DeptList->setCurrentRow(-1);
    QTest::mouseClick(form->Add, Qt::LeftButton);
    EXPECT_EQ(tree.GetCount(), 2);
    EXPECT_EQ(designer.modified, 1);

    // Selecting a tree item selects its node in the designer.
    form->DeptsTree->setCurrentItem(itemOf(form->DeptsTree, a));
    EXPECT_EQ(designer.selected, a);
    form->DeptList->setCurrentRow(0);
    QTest::mouseClick(form->Add, Qt::LeftButton);
    ASSERT_EQ(tree.GetCount(), 3);
    EXPECT_EQ(tree.GetItem(2)->Caption(), "TSampleNode");
    EXPECT_STREQ(tree.GetItem(2)->metaObject()->className(), "TSampleNode");
    EXPECT_EQ(designer.modified, 2);

    // The previous Add rebuilt the tree widget and destroyed its items, so node a has to be
    // selected again.
    form->DeptsTree->setCurrentItem(itemOf(form->DeptsTree, a));
    form->DeptList->setCurrentRow(1);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_EQ(a->GetCount(), 1);
    EXPECT_EQ(a->GetItem(0)->Caption(), "TTreeCollection");
    ASSERT_NE(itemOf(form->DeptsTree, a->GetItem(0)), nullptr);
    EXPECT_EQ(itemOf(form->DeptsTree, a->GetItem(0))->parent(), itemOf(form->DeptsTree, a));

    form->DeptsTree->setCurrentItem(itemOf(form->DeptsTree, a));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(tree.GetCount(), 2);
    EXPECT_EQ(form->DeptsTree->topLevelItemCount(), 2);
    // Four reports so far: the click with no class chosen, the sibling, the child and the
    // deletion.
    EXPECT_EQ(designer.modified, 4);

    form->Header1->resizeSection(0, 150);
    EXPECT_EQ(form->DeptsTree->width(), 150);

    QTest::mouseClick(form->Closebtn, Qt::LeftButton);
    // Closing a delete-on-close form frees it through the event loop, so the pointer turns null
    // only after events have run.
    EXPECT_TRUE(kx2test::waitUntil([&] { return form.isNull(); }, 5000));

    holder.tree = nullptr;
    EXPECT_EQ(prop.GetValue(), "(None)");
}

TEST(TreeCollEdit, ListNodesCannotTakeChildrenButStillGetSiblings) {
    TLeafNode leaf;
    TTreeCollection* first = leaf.Add("x", "");
    RecordingDesigner designer;
    QPointer<TTreeCollEdit> form = EditTreeCollection(&leaf, &designer);
    EXPECT_FALSE(form->Button2->isEnabled());
    form->DeptsTree->setCurrentItem(itemOf(form->DeptsTree, first));
    form->DeptList->setCurrentRow(0);
    // The double click takes the same route as the Add button: the new node goes to the parent of
    // the selected one, here leaf, and first stays empty.
    form->DeptListDblClick();
    EXPECT_EQ(leaf.GetCount(), 2);
    EXPECT_EQ(first->GetCount(), 0);
    // The form was never closed, so delete-on-close has not run and the test frees it itself.
    delete form;
}
