/*
 * Checks a registry kept in text files, one per root key, through writes, reads, key moves,
 * deletions and the errors that reads and writes raise. The fixture sets KX2_REGISTRY_DIR before
 * each test body, so registry objects made there work in a temporary folder. Values are checked
 * both through a second registry object and in the stored file itself, and one test goes the other
 * way, from a file written by hand to the values read.
 */
#include "rtRegistry.h"

#include "TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Points the registry at a temporary folder for the test and restores the variable after.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept apart from the value because qgetenv gives an empty array both for an unset
        // variable and for an empty one, and TearDown has to tell them apart.
        m_hadDir = qEnvironmentVariableIsSet("KX2_REGISTRY_DIR");
        m_savedDir = qgetenv("KX2_REGISTRY_DIR");
        qputenv("KX2_REGISTRY_DIR", dir.filePath("reg").toUtf8());  // not created yet
    }
    void TearDown() override {
        if (m_hadDir) {
            qputenv("KX2_REGISTRY_DIR", m_savedDir);
        } else {
            qunsetenv("KX2_REGISTRY_DIR");
        }
    }

    // Gives an empty array for a file that does not exist as well as for an empty one.
    QByteArray storedFile(const char* name) const {
        QFile f(dir.filePath(QStringLiteral("reg/") + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    kx2test::TempDir dir;

private:
    bool m_hadDir = false;
    QByteArray m_savedDir;
};

TEST_F(RegistryTest, ValuesRoundTripThroughTheRootFile) {
    {
        // This object ends with the scope, so the values read further down come through a new one.
        rt::TRegistry reg;
        reg.setRootKey(rt::RootKey::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Valdrin", true));
        reg.WriteString("iniServer", "cfg.example");
        // Outer blanks, quotes and non-ASCII letters must all survive being written as a line of
        // text.
        reg.WriteString("Padded", QString::fromUtf8("  \"買入\"  "));
        reg.WriteString("", "default");
        reg.WriteInteger("Count", -2);
    }
    // A negative number is stored as its 32-bit two's complement in hex: -2 becomes 0x100000000 -
    // 2 = fffffffe.
    EXPECT_TRUE(storedFile("HKEY_LOCAL_MACHINE.ini").contains("Count=dword:fffffffe"));
    EXPECT_TRUE(storedFile("HKEY_CURRENT_USER.ini").isEmpty());

    rt::TRegistry reg;
    reg.setRootKey(rt::RootKey::HKEY_LOCAL_MACHINE);
    // Key names match in any letter case, and a trailing backslash makes no difference.
    ASSERT_TRUE(reg.OpenKeyReadOnly("software\\VALDRIN\\"));
    EXPECT_EQ(reg.ReadString("INISERVER"), "cfg.example");
    EXPECT_EQ(reg.ReadString("Padded"), QString::fromUtf8("  \"買入\"  "));
    EXPECT_EQ(reg.ReadString(""), "default");
    EXPECT_EQ(reg.ReadInteger("count"), -2);
    EXPECT_EQ(reg.ReadString("iniFirm"), "");  // missing string reads as empty
    // Names come back in the order and letter case they were written in, with the default value
    // under its empty name.
    EXPECT_EQ(reg.GetValueNames(), QStringList({"iniServer", "Padded", "", "Count"}));
    // The key was opened read-only, so the write has to raise.
    EXPECT_THROW(reg.WriteString("iniFirm", "x"), rt::ERegistryException);

    reg.setRootKey(rt::RootKey::HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.OpenKey("Software\\Valdrin", false));
}

TEST_F(RegistryTest, WrongTypeAndMissingValuesRaise) {
    rt::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Valdrin", true));
    reg.WriteString("Name", "text");
    reg.WriteInteger("Number", 7);
    const struct {
        bool readInteger;
        const char* name;
        const char* message;
    } cases[] = {
        {true, "Name", "Invalid data type for 'Name'"},
        {true, "Missing", "Failed to get data for 'Missing'"},
        {false, "Number", "Invalid data type for 'Number'"},
    };
    for (const auto& c : cases) {
        try {
            // The comma expression gives both branches the type int, which the conditional
            // operator needs; the result is not used.
            c.readInteger ? reg.ReadInteger(c.name) : (reg.ReadString(c.name), 0);
            ADD_FAILURE() << "no exception for " << c.name;
        } catch (const rt::Exception& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(RegistryTest, KeysOpenRelativeToTheOpenKeyAndDeleteWithSubkeys) {
    rt::TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("Software", false));
    ASSERT_TRUE(reg.OpenKey("Software", true));
    ASSERT_TRUE(reg.OpenKey("Valdrin\\Client", true));  // relative to Software
    EXPECT_EQ(reg.CurrentPath(), "Software\\Valdrin\\Client");
    reg.WriteInteger("Layout", 1);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Other", true));  // absolute
    EXPECT_EQ(reg.CurrentPath(), "Software\\Other");

    ASSERT_TRUE(reg.OpenKey("\\Software", false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Valdrin", "Other"}));
    EXPECT_TRUE(reg.KeyExists("valdrin"));  // exists through its subkey only
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\Valdrin\\Client"));

    // Deleting takes the subkeys along, and a second delete returns false because nothing is left.
    EXPECT_TRUE(reg.DeleteKey("Valdrin"));
    EXPECT_FALSE(reg.KeyExists("Valdrin\\Client"));
    EXPECT_FALSE(reg.DeleteKey("Valdrin"));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Other"}));

    ASSERT_TRUE(reg.OpenKey("Other", false));
    reg.WriteString("A", "1");
    EXPECT_TRUE(reg.ValueExists("a"));
    EXPECT_TRUE(reg.DeleteValue("A"));
    EXPECT_FALSE(reg.ValueExists("A"));
    EXPECT_FALSE(reg.DeleteValue("A"));
}

TEST_F(RegistryTest, HandWrittenFileIsRead) {
    // Windows line ends must not become part of a value, and dword digits are hex, so 10 reads as
    // 16.
    dir.write("reg/HKEY_LOCAL_MACHINE.ini",
              "[Software\\Valdrin]\r\niniServer=plain.host\r\niniRole=dword:10\r\n");
    rt::TRegistry reg;
    reg.setRootKey(rt::RootKey::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Valdrin"));
    EXPECT_EQ(reg.ReadString("iniServer"), "plain.host");
    EXPECT_EQ(reg.ReadInteger("iniRole"), 16);
}

}  // namespace
