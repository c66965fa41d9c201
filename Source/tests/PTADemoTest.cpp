// Post-trade allocation in the running dealing desk: the PTA menu offers both views, the
// block account's fills of the demo day are listed, two of them are split over three client
// accounts by the demo's ratio file and booked.

#include "DemoStartUpTest.h"
#include "AcctEdit.h"
#include "DialogAnswerer.h"
#include "FlyNodes.h"
#include "Kx2MainForm.h"
#include "Kx2StartUp.h"
#include "LogCapture.h"
#include "OrderActionControl.h"
#include "PTAAllocEditorFrame.h"
#include "PTASourceFrame.h"
#include "PTAViews.h"
#include "RegisteredFrames.h"
#include "ZUBPTAModel.h"

#include <QDialog>
#include <QFile>
#include <QMenu>

namespace {

class PTADemoTest : public kx2startup::DemoStartUpTest {
protected:
    void TearDown() override {
        PTAViews::RunDialog = [](QDialog& dialog) { return dialog.exec(); };
        DemoStartUpTest::TearDown();
    }
    kx2test::LogCapture log;
    kx2test::DialogAnswerer dialogs{[](const rt::DialogRequest& request) {
        return int(request.buttons & rt::mbYes ? rt::mrYes : rt::mrOk);
    }};
};

TEST_F(PTADemoTest, BlockFillsAreSplitByTheRatioFileAndBooked) {
    prepare("");
    ASSERT_TRUE(addDeskDatabase());
    {
        QFile alias(day.dir.filePath("dbalias.ini"));
        ASSERT_TRUE(alias.open(QIODevice::Append));
        alias.write(
            "[PTADEMO]\nDRIVER=QSQLITE\nDATABASE NAME=pta.db\n"
            "[BOIDEMO]\nDRIVER=QSQLITE\nDATABASE NAME=boi.db\n");
    }
    kx2startup::answerLogin();
    // The account selection takes the demo's ratio file.
    PTAViews::RunDialog = [](QDialog& dialog) {
        auto* view = dialog.findChild<TPTAAccountView*>();
        if (!view)
            return int(QDialog::Rejected);
        view->ImportFrom(QStringLiteral(KX2_REPO_DIR "/demo/pta/ratios.csv"));
        return view->ValidateChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    QStringList failures;
    kx2startup::onceOrderListed("O1", failures, [&](TOrderActionControl*, TZUBOrderBaseList*) {
        QStringList offered;
        if (TFormMain* form = kx2startup::visibleMainForm())
            if (QMenu* menu = form->TopMenu(QStringLiteral("menuPTA")))
                for (QAction* item : menu->actions())
                    offered << item->text();
        EXPECT_TRUE(offered.contains("PTA Allocation")) << offered.join(",").toStdString();
        EXPECT_TRUE(offered.contains("PTA Book")) << offered.join(",").toStdString();
        ASSERT_NE(TZUBPTAModel::GetInstance(), nullptr);

        auto allocation =
            kx2test::openRegistered<TPTAAllocationFrame>("PTAAllocationView", 980, 400);
        ASSERT_TRUE(allocation);
        TPTASourceFrame& trades = *allocation->Source;
        trades.edtAccount->setText("BLK01");
        trades.ReloadRows();
        EXPECT_EQ(trades.RowCount(), 8);
        TFlyNodes* first = trades.Row("PTB01");
        TFlyNodes* second = trades.Row("PTB02");
        ASSERT_TRUE(first && second);
        EXPECT_EQ(trades.CellText(first, 455), "BSK001");
        EXPECT_EQ(trades.CellText(first, 33), "09:31:05");
        trades.ToggleRowCheck(first);
        trades.ToggleRowCheck(second);
        trades.MainActionClick();
        ASSERT_NE(allocation->Editor, nullptr);
        TPTAAllocEditorFrame& editor = *allocation->Editor;
        // 2,400 at 61.20 and 1,600 at 61.30: 4,000 at 61.24.
        EXPECT_DOUBLE_EQ(editor.TotalQuantity, 4000);
        EXPECT_NEAR(editor.InitialAveragePrice, 61.24, 1e-9);
        editor.SelectAccountClick();
        // A1 half, A2 three tenths, M1-1 a fifth (whole lots of 400), in trade order.
        const struct {
            const char* account;
            const char* trade;
            double quantity;
        } ledger[] = {{"A1", "PTB01", 2000},
                      {"A2", "PTB01", 400},
                      {"A2", "PTB02", 800},
                      {"M1-1", "PTB02", 800}};
        ASSERT_EQ(editor.SplitRows.size(), 4u) << dialogs.texts().join(";").toStdString();
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(editor.SplitRows[i]->Account, ledger[i].account);
            EXPECT_EQ(editor.SplitRows[i]->TradeNo, ledger[i].trade);
            EXPECT_DOUBLE_EQ(editor.SplitRows[i]->Quantity, ledger[i].quantity);
        }
        editor.SubmitClick();
        EXPECT_EQ(dialogs.lastText(), "Trade(s) allocated successfully!")
            << log.texts(zubLogError).join(";").toStdString();
        EXPECT_EQ(trades.Row("PTB01"), nullptr);

        auto book = kx2test::openRegistered<TPTABookFrame>("PTABookView", 890, 400);
        ASSERT_TRUE(book);
        ASSERT_EQ(book->Source->RowCount(), 1);
        TFlyNodes* master = book->Source->RowAt(0);
        EXPECT_EQ(book->Source->CellText(master, 5), "Alloc");
        EXPECT_EQ(book->Source->CellText(master, 4), "4,000");
        book->Source->ToggleRowCheck(master);
        book->Source->MainActionClick();
        EXPECT_EQ(dialogs.lastText(), "Book trade(s) successfully!");
        EXPECT_EQ(book->Source->CellText(book->Source->RowAt(0), 5), "Book");
    });
    EXPECT_EQ(Kx2StartUp(), 0);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(", ").toStdString();
}

}  // namespace
