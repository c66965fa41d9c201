#include "AlertForm.h"

#include "AttrObject.h"
#include "DialogAnswerer.h"
#include "FakePriceSource.h"
#include "InFolder.h"
#include "multiPriceFr.h"
#include "rtStringGrid.h"
#include "zubIni.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// The file's record of an alert on 00700 above 100: signature, class, empty name, symbol,
// high as a ten-byte extended number, the two ends.
QByteArray alertRecord700() {
    QByteArray b("TPF0\x06TAlert\x00", 12);
    b += QByteArray("\x06symbol\x06\x05" "00700", 14);
    b += QByteArray("\x04high\x05", 6);
    b += QByteArray("\x00\x00\x00\x00\x00\x00\x00\xC8\x05\x40", 10);
    b += QByteArray("\x00\x00", 2);
    return b;
}

std::unique_ptr<TAttrObject> alertQuote(const QByteArray& last) {
    auto item = std::make_unique<TAttrObject>();
    item->processCommand("image|00700|0|00700|3|" + last + "|");
    return item;
}

}  // namespace

TEST(AlertForm, FileRecordsMatchTheComponentStreamAndSurviveARestart) {
    InFolder folder("[priceAlert]\nalert=prompt\n");
    FakePriceSource source;
    {
        TAlert_Form form;
        form.editSymbol("00700");
        form.alertOf("00700")->high = 100;
        form.editSymbol("00005");
        form.FormClose();
    }
    QFile file(folder.dir.path() + "/alert.alt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Sorted by symbol: 00005 (symbol only, both limits 0), then 00700.
    const QByteArray first = QByteArray("TPF0\x06TAlert\x00\x06symbol\x06\x05" "00005\x00\x00", 28);
    EXPECT_EQ(bytes, first + alertRecord700());
    QFile ini(folder.dir.filePath("zub.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("alert=prompt"));

    TAlert_Form again;
    ASSERT_EQ(again.count(), 2);
    EXPECT_EQ(again.alertOf("00700")->high, 100);
    EXPECT_EQ(again.AlertGrid->Cells(3, 2), "100");
    EXPECT_EQ(again.AlertGrid->Cells(4, 2), "");
}

TEST(AlertForm, DamagedRecordEndsLoadingAndKeepsWhatCameBefore) {
    InFolder folder("[priceAlert]\nalert=prompt\n");
    FakePriceSource source;
    folder.dir.write("alert.alt", alertRecord700() + QByteArray("TPF0\x06TAl", 9));
    TAlert_Form form;
    EXPECT_EQ(form.count(), 1);
    EXPECT_NE(form.alertOf("00700"), nullptr);
    EXPECT_FALSE(form.load());
}

TEST(AlertForm, PromptsOnceAtALimitUntilTheLimitIsEdited) {
    InFolder folder("[priceAlert]\nalert=prompt\n");
    FakePriceSource source;
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    TAlert_Form form;
    form.editSymbol("00700");
    form.alertOf("00700")->high = 100;
    EXPECT_EQ(form.checkRow("00700", alertQuote("99.5").get()), alNone);
    EXPECT_EQ(dialogs.count(), 0);
    form.checkRow("00700", alertQuote("100").get());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.lastText(), "00700 is up to 100");
    form.checkRow("00700", alertQuote("101").get());
    EXPECT_EQ(dialogs.count(), 1);
    // Editing the limit re-arms it; a typed limit may carry thousands separators.
    form.AlertGrid->setCells(3, 1, "1,000");
    form.AlertEdited(3, 1);
    EXPECT_EQ(form.alertOf("00700")->high, 1000);
    form.AlertGrid->setCells(4, 1, "abc");
    form.AlertEdited(4, 1);
    EXPECT_EQ(dialogs.lastText(), "Invalid alert limit");
    EXPECT_EQ(form.alertOf("00700")->low, 0);
    form.alertOf("00700")->low = 90;
    form.checkRow("00700", alertQuote("89").get());
    EXPECT_EQ(dialogs.lastText(), "00700 is down to 89");
    form.Button2Click();
    EXPECT_EQ(form.count(), 1);
    EXPECT_EQ(form.alertOf("00700")->high, 0);
}

TEST(AlertForm, EditingFromAHiddenFormShowsTheWholeRowUncut) {
    InFolder folder;
    FakePriceSource source;
    TAlert_Form form;
    QFont title = form.AlertGrid->font();
    title.setPointSize(title.pointSize() * 2);
    form.AlertGrid->setRowFont(0, title);  // the program's title font
    form.editSymbol("00700");
    EXPECT_EQ(form.AlertGrid->LeftCol(), 0);
    EXPECT_FALSE(form.AlertGrid->CellRect(1, 1).isEmpty());
    EXPECT_EQ(form.AlertGrid->Row(), 1);
    for (int c = 0; c < form.AlertGrid->ColCount(); ++c)
        EXPECT_GE(form.AlertGrid->ColWidths(c), form.AlertGrid->ContentWidth(c)) << c;
}

TEST(AlertForm, ColourModeColoursTheWatchListRow) {
    InFolder folder("[priceAlert]\nalert=color\n");
    FakePriceSource source;
    Alert_Form = new TAlert_Form();
    Alert_Form->editSymbol("00700");
    Alert_Form->alertOf("00700")->high = 100;
    Alert_Form->alertOf("00700")->low = 90;
    {
        TmultiPriceFr fr;
        fr.setSymbol(0, "700");
        source.feed("00700", "image|00700|0|00700|3|100.5|");
        EXPECT_EQ(fr.MultiPricing->CellColor(3, 1), fr.BuyColor);
        source.feed("00700", "update|00700|3|89|");
        EXPECT_EQ(fr.MultiPricing->CellColor(3, 1), fr.SellColor);
    }
    delete Alert_Form;
    EXPECT_EQ(Alert_Form, nullptr);
}
