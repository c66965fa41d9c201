#include "FlyNodes.h"
#include "TestNodes.h"

#include <gtest/gtest.h>

namespace {

class TDerivedFlyNode : public TFlyNodes {
public:
    using TFlyNodes::TFlyNodes;
};

}  // namespace

// GetNode knows a plain node by its type at once; a node of a derived class is still a
// TFlyNodes and one of another collection class is none, as the grids must see them.
TEST(FlyNodes, GetNodeFindsDerivedNodesAndRefusesOtherClasses) {
    TFlyNodes root;
    TFlyNodes* plain = root.AddNode("plain");
    auto* derived = new TDerivedFlyNode(&root);
    auto* other = new TSampleNode(&root);
    ASSERT_EQ(root.GetCount(), 3);
    EXPECT_EQ(root.GetNode(0), plain);
    EXPECT_EQ(root.GetNode(1), derived);
    EXPECT_EQ(root.GetNode(2), nullptr);
    EXPECT_EQ(root.GetNode(3), nullptr);
    EXPECT_EQ(root.NodeChild(1), static_cast<rt::TTreeGridNode*>(derived));
    EXPECT_EQ(plain->GetParentNode(), &root);
    EXPECT_EQ(derived->GetParentNode(), &root);
    Q_UNUSED(other);

    plain->SetNodeText(2, "b");
    EXPECT_EQ(plain->NodeTextRef(0), "plain");
    EXPECT_EQ(plain->NodeTextRef(2), "b");
    EXPECT_TRUE(plain->NodeTextRef(1).isEmpty());
    EXPECT_TRUE(plain->NodeTextRef(5).isEmpty());
}
