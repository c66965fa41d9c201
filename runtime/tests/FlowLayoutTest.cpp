#include "rtFlowLayout.h"

#include <gtest/gtest.h>

#include <QToolButton>
#include <QWidget>

namespace {

// Three buttons of 50 x 20 in a row 2 pixels apart: one line where the row has 154 pixels,
// a second line for what does not fit, each button whole and none over the edge.
TEST(FlowLayout, WrapsWhatPassesTheEdgeOntoTheNextLine) {
    QWidget row;
    auto* flow = new rt::TFlowLayout(&row, 2);
    QList<QToolButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(&row);
        b->setFixedSize(50, 20);
        flow->addWidget(b);
        buttons << b;
    }
    EXPECT_EQ(flow->sizeHint(), QSize(154, 20));
    EXPECT_EQ(flow->minimumSize(), QSize(50, 20));
    struct Case {
        int width, height;
        QList<QPoint> at;
    };
    const Case cases[] = {
        {154, 20, {{0, 0}, {52, 0}, {104, 0}}},
        {153, 42, {{0, 0}, {52, 0}, {0, 22}}},
        {60, 64, {{0, 0}, {0, 22}, {0, 44}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(flow->heightForWidth(c.width), c.height);
        flow->setGeometry(QRect(0, 0, c.width, c.height));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(buttons[i]->pos(), c.at[i]) << i;
            EXPECT_LE(buttons[i]->geometry().right(), c.width - 1) << i;
        }
    }
    // A hidden button takes no place.
    buttons[1]->hide();
    EXPECT_EQ(flow->sizeHint(), QSize(102, 20));
}

}  // namespace
