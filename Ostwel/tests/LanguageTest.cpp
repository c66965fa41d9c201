#include "optionForm.h"
#include "optionFr.h"
#include "rtLanguageModule.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void write(const QString& path, const char* text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(OstwelLanguage, SwitchesThroughTheTwoLetterFallbackAndBack) {
    QTemporaryDir dir;
    Ostwel::setOstwelPackageFileName(dir.filePath("Ostwel.bpl"));
    // Only the two-letter Chinese module is there.
    write(dir.filePath("Ostwel.ZH"), "[OstwelStrings]\nCalculate=計算\nLast=現價\n"
                                     "Invalid price=價格無效\nOption Calculator=期權計算機\n");
    write(dir.filePath("Ostwel.ENG"), "[OstwelStrings]\nCalculate=Calculate\n");
    Ostwel::ToptionForm form;
    Ostwel::ToptionFr* frame = form.optionFr1;
    QStringList messages;
    Ostwel::ToptionFr::messageSink() = [&](const QString& m) { messages << m; };

    for (int language : {0, 4}) {
        Ostwel::ChangeLanguage(language);
        EXPECT_EQ(Ostwel::CurrentLangID, language);
        EXPECT_EQ(Ostwel::OstwelResourceModule(), nullptr);
    }
    Ostwel::ChangeLanguage(2);
    ASSERT_NE(Ostwel::OstwelResourceModule(), nullptr);
    EXPECT_TRUE(Ostwel::OstwelResourceModule()->FileName().endsWith("Ostwel.ZH"));
    EXPECT_EQ(frame->Button1->text(), "計算");
    EXPECT_EQ(frame->priceCombo->itemText(3), "現價");
    EXPECT_EQ(form.windowTitle(), "期權計算機");
    frame->strikeEdit->setText("100");
    frame->volEdit->setText("20");
    QTest::mouseClick(frame->Button1, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{"價格無效"});

    // English replaces the Chinese module; texts it lacks fall back to the built-in ones.
    Ostwel::ChangeLanguage(1);
    EXPECT_TRUE(Ostwel::OstwelResourceModule()->FileName().endsWith("Ostwel.ENG"));
    EXPECT_EQ(frame->Button1->text(), "Calculate");
    EXPECT_EQ(frame->priceCombo->itemText(3), "Last");
    // A language with no module keeps the current one.
    Ostwel::ChangeLanguage(3);
    EXPECT_EQ(Ostwel::CurrentLangID, 3);
    EXPECT_TRUE(Ostwel::OstwelResourceModule()->FileName().endsWith("Ostwel.ENG"));

    Ostwel::resetOstwelResourceModule();
    Ostwel::setOstwelPackageFileName(QString());
    Ostwel::ToptionFr::messageSink() = [](const QString&) {};
}

}  // namespace
