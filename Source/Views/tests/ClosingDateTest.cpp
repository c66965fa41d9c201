// The closing-date notice is reachable by its function id, stays out of the menus, and lists
// each symbol with its expiry from the text the day's positions hand it.
#include "ClosingDateFrm.h"
#include "Kx2FunctionRegistry.h"
#include "rtStringGrid.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ClosingDateView, IsRegisteredUnderItsIdAndListsSymbolsWithTheirExpiry) {
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByName("Closing Date");
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(function->GetIsVisible());  // the main window opens only visible functions
    EXPECT_LT(function->GetFunctionMenuItemIndex(), 0);  // but offers it in no menu
    ASSERT_NE(function->GetFunctionFrame(), nullptr);
    std::unique_ptr<TFrameKx2Base> view(function->GetFunctionFrame()->Clone());
    auto* notice = dynamic_cast<TClosingDateFrm*>(view.get());
    ASSERT_NE(notice, nullptr);

    struct Case {
        QString parameter;
        QList<QStringList> rows;
    } cases[] = {
        {"HSIZ6,2026/12/30,00005,2026/12/31",
         {{"HSIZ6", "2026/12/30"}, {"00005", "2026/12/31"}}},
        {"HSIZ6,", {{"HSIZ6", ""}}},
        {"HSIZ6", {{"HSIZ6", ""}}},  // a symbol without its expiry still shows
        {"", {}},
    };
    for (const Case& c : cases) {
        notice->SetupParam({c.parameter});
        ASSERT_EQ(notice->grid->RowCount(), 1 + c.rows.size()) << c.parameter.toStdString();
        for (int r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(notice->grid->Cells(0, r + 1), c.rows[r][0]);
            EXPECT_EQ(notice->grid->Cells(1, r + 1), c.rows[r][1]);
        }
    }
}
