#include "LanguageControl.h"

#include "rtLanguageModule.h"
#include "rtStringGrid.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// A view opened after the switch to Chinese: a caption its code sets before it is shown and a
// grid title it sets once it shows (its columns come with its data) both read in Chinese by
// the time they are drawn; a caption the program's texts do not hold stays English.
TEST(LanguageControlTest, CaptionsAViewBuildsInCodeReadInTheChosenLanguageWhenDrawn) {
    QTemporaryDir dir;
    QFile module(dir.filePath("prog.ZHH"));
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
    module.write("[Texts]\nUser=\xe7\x94\xa8\xe6\x88\xb6\nSymbol=\xe8\x82\xa1\xe7\xa5\xa8\xe4\xbb\xa3\xe8\x99\x9f\n"
                 "P/L=\xe7\x9b\x88\xe8\x99\xa7\n");
    module.close();
    TLanguageControl& control = TLanguageControl::GetInstance();
    const QString program = control.ProgramFile;
    control.ProgramFile = dir.filePath("prog.bin");
    control.ChangeLanguage(2, true);
    ASSERT_NE(rt::resourceModule(), nullptr);

    QWidget view;
    auto* user = new QLabel(QStringLiteral("User"), &view);
    auto* grid = new rt::TStringGrid(&view);
    grid->setColCount(3);
    grid->setRowCount(2);
    grid->setFixedRows(1);
    view.resize(300, 200);
    grid->resize(280, 100);
    view.show();
    grid->setCells(0, 0, QStringLiteral("Symbol"));
    grid->setCells(1, 0, QStringLiteral("P/L"));
    grid->setCells(2, 0, QStringLiteral("Lot"));
    grid->setCells(0, 1, QStringLiteral("Symbol"));
    view.grab();
    const struct {
        const char* what;
        QString shown;
        const char* expected;
    } cases[] = {
        {"label set before shown", user->text(), "\xe7\x94\xa8\xe6\x88\xb6"},
        {"grid title set after shown", grid->Cells(0, 0), "\xe8\x82\xa1\xe7\xa5\xa8\xe4\xbb\xa3\xe8\x99\x9f"},
        {"grid title P/L", grid->Cells(1, 0), "\xe7\x9b\x88\xe8\x99\xa7"},
        {"grid title without a text", grid->Cells(2, 0), "Lot"},
        {"grid value", grid->Cells(0, 1), "Symbol"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, QString::fromUtf8(c.expected)) << c.what;
    rt::resetResourceModule();
    control.ProgramFile = program;
}

}  // namespace
