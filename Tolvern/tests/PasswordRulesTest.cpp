#include "EnvVar.h"
#include "LogCapture.h"
#include "PWDErrorConst.h"
#include "PWDProcessor.h"
#include "TempDir.h"
#include "rtLibrary.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

int check(const char16_t* password, int minimum = 6, bool mixed = false) {
    return CheckPassword(password, TPasswordRules{minimum, mixed});
}

struct RuleCase {
    const char16_t* password;
    int minimum;
    bool mixed;
    int expected;
};

}  // namespace

TEST(PasswordRules, EachRuleGivesItsCodeInTheOrderTheRulesAreChecked) {
    const RuleCase cases[] = {
        {u"abc123", 6, false, 0},
        {u"ab123", 6, false, 9},
        {u"", 6, false, 9},
        {u"", 0, false, 6},  // with no minimum an empty text reaches the digit rule
        {u"abcdef", 6, false, 6},
        {u"abcdef", 6, true, 10},
        {u"123456", 6, false, 6},
        {u"123456", 6, true, 10},
        {u"abc 123", 6, false, 8},  // a blank is another character
        {u"abc!123", 6, true, 8},
        {u"abc\u00e9123", 6, false, 8},  // a letter outside ASCII counts as other
        {u"abc123", 6, true, 10},        // lower case and digits only
        {u"ABC123", 6, true, 10},
        {u"aBc123", 6, true, 0},
        {u"aaab12", 6, false, 7},
        {u"ab1112", 6, false, 7},
        {u"aAaA12", 6, false, 0},  // case differs, so no run
        {u"aabb1122", 6, false, 0},
        {u"abcdefghijklmnopqrstuvwxyz1", 6, false, 0},  // there is no upper bound here
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(check(c.password, c.minimum, c.mixed), c.expected)
            << QString::fromUtf16(c.password).toStdString() << " min " << c.minimum << " mixed "
            << c.mixed;
    }
    EXPECT_EQ(check(nullptr), 1);
}

TEST(PasswordRules, TextsOfTheCodes) {
    EXPECT_EQ(PWDErrorText(0), "Success.");
    EXPECT_EQ(PWDErrorText(9), "The length of new password should not less than %d");
    EXPECT_EQ(PWDErrorText(10),
              "The new password should include numbers, uppercase letters and lowercase "
              "letters at the same time.");
    EXPECT_EQ(PWDErrorText(11), "");
}

// The library as the main program uses it: loaded by name, rules from the system's INI file.
struct LoadedLibrary : ::testing::Test {
    kx2test::TempDir system;
    kx2test::EnvVar systemDir{"KX2_SYSTEM_DIR", system.path().toUtf8()};
    kx2test::EnvVar iniHost{"KX2_INI_HOST", "127.0.0.1:9"};  // a missing file is fetched nowhere

    QString oldCurrent = QDir::currentPath();

    void SetUp() override {
        QDir::setCurrent(system.path());  // nothing of the build folder is read
        zubIniReset();
        zubIniSetDefaultFileName("tolvern_rules_test.ini");
    }
    void TearDown() override {
        zubIniReset();
        QDir::setCurrent(oldCurrent);
    }
    void writeRules(const QByteArray& section) {
        system.write("tolvern_rules_test.ini", "[ZUB_Password]\n" + section);
        zubIniReset();
        zubIniSetDefaultFileName("tolvern_rules_test.ini");
    }
};

TEST_F(LoadedLibrary, ExportValidatesWithTheRulesOfTheIniFile) {
    QString error;
    auto library = rt::TLibrary::Load("Tolvern.dll", &error);
    ASSERT_TRUE(library) << error.toStdString();
    auto validate = library->proc<int (*)(const char16_t*)>("ValidatePassword");
    ASSERT_NE(validate, nullptr);

    writeRules("LowerBoundLength=8\nUpperNLowercaseLetter=yes\n");
    {
        kx2test::LogCapture log;
        LoadPasswordRules();
        EXPECT_EQ(log.texts(zubLogInfo),
                  QStringList({"LowerBoundLength: 8", "UpperNLowercaseLetter is true. "}));
    }
    EXPECT_EQ(validate(u"aBc1234"), 9);
    EXPECT_EQ(validate(u"abcd1234"), 10);
    EXPECT_EQ(validate(u"aBcd1234"), 0);
    EXPECT_EQ(validate(nullptr), 1);

    // A length that is no number falls back to 6; anything but Y leaves mixed case off.
    writeRules("LowerBoundLength=eight\nUpperNLowercaseLetter=N\n");
    LoadPasswordRules();
    EXPECT_EQ(PasswordRules().minimumLength, 6);
    EXPECT_FALSE(PasswordRules().mixedCaseRequired);
    EXPECT_EQ(validate(u"abc123"), 0);

    // No file at all: the defaults, without log lines.
    QFile::remove(system.filePath("tolvern_rules_test.ini"));
    zubIniReset();
    zubIniSetDefaultFileName("tolvern_rules_test.ini");
    kx2test::LogCapture log;
    LoadPasswordRules();
    EXPECT_TRUE(log.texts(zubLogInfo).isEmpty());
    EXPECT_EQ(PasswordRules().minimumLength, 6);
    EXPECT_EQ(validate(u"ab123"), 9);
}
