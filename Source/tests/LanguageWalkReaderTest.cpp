// The reader the walks of the Chinese desk judge a window's texts with: a caption the program
// built from its own texts is English left standing, though the servers send the same word;
// what the servers sent, shown as it came, is not.
#include "LanguageWalkChecks.h"
#include "rtLanguageModule.h"


#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(LanguageWalkReaderTest, AProgramCaptionIsJudgedByItsTextsNotByTheServersWords) {
    kx2lang::ServerWords servers;
    kx2lang::ProgramTexts own;
    // A line of the servers that holds both words: a field name and an instrument's name.
    kx2lang::addSourceTexts({QStringLiteral("Code|00700|Name|TENCENT HLDGS|")});

    struct Case {
        const char* text;
        bool programs;  // set from the program's texts, rather than from what came in
        bool left;      // the reader tells it as English left
    };
    const Case cases[] = {
        {"Code", true, true},
        {"TENCENT HLDGS", false, false},
        {"Name", false, false},
        {"HKD", true, false},  // a term the desk writes in English
    };
    for (const Case& c : cases) {
        QWidget view;
        auto* layout = new QVBoxLayout(&view);
        const QString text = QString::fromLatin1(c.text);
        auto* label = new QLabel(c.programs ? rt::moduleText(text) : text, &view);
        label->setObjectName(QStringLiteral("lblCase"));
        layout->addWidget(label);
        view.show();
        const QStringList found = kx2lang::englishLeft(kx2lang::shownTexts(&view));
        EXPECT_EQ(found.size(), c.left ? 1 : 0) << c.text << ": " << found.join(u'\n').toStdString();
        if (c.left && !found.isEmpty()) {
            EXPECT_EQ(found.first(), QStringLiteral("English lblCase: \"%1\"").arg(text));
        }
    }
}

}  // namespace
