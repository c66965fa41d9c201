#include "rtRadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// One item chosen at most: the program may choose none, a click chooses one and says so,
// and the items fill the columns top to bottom.
TEST(RadioGroup, ChoosesOneOrNoneAndFillsItsColumnsDownwards) {
    rt::TRadioGroup group;
    for (const char* caption : {"Normal", "Auction", "FAK", "FOK", "Odd Lot"})
        group.addItem(QString::fromLatin1(caption));
    group.setColumns(3);
    group.resize(300, 80);
    group.show();
    QSignalSpy changed(&group, &rt::TRadioGroup::currentIndexChanged);
    QSignalSpy activated(&group, &rt::TRadioGroup::activated);
    group.setCurrentIndex(3);
    EXPECT_EQ(group.currentText(), "FOK");
    group.setCurrentIndex(-1);
    EXPECT_EQ(group.currentIndex(), -1);
    for (int i = 0; i < group.count(); ++i)
        EXPECT_FALSE(group.button(i)->isChecked()) << i;
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(activated.count(), 0);
    QTest::mouseClick(group.button(2), Qt::LeftButton, {}, QPoint(5, group.button(2)->height() / 2));
    EXPECT_EQ(group.currentIndex(), 2);
    EXPECT_EQ(activated.count(), 1);
    group.setCurrentIndex(7);
    EXPECT_EQ(group.currentIndex(), -1);
    // Five items in three columns: two rows, column by column.
    auto* layout = static_cast<QGridLayout*>(group.layout());
    const int expected[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}};
    for (int i = 0; i < group.count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        layout->getItemPosition(layout->indexOf(group.button(i)), &row, &column, &rows, &columns);
        EXPECT_EQ(row, expected[i][0]) << i;
        EXPECT_EQ(column, expected[i][1]) << i;
    }
}
