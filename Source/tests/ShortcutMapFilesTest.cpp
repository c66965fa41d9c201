#include "Kx2MainControl.h"
#include "Kx2ShortcutShares.h"
#include "Kx2Utils.h"
#include "UserConfigMgr.h"

#include "DialogAnswerer.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "rtFileDialog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <atomic>
#include <thread>

namespace {

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The map tests run with a user folder of their own, so the user's map and the save locks
// land in a temporary folder.
class ShortcutMapFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldFolder = TUserConfigMgr::GetInstance().GetUserDocumentPath();
        TUserConfigMgr::GetInstance().SetUserDocumentPath(dir.filePath("user"));
    }
    void TearDown() override {
        LoadKeyboardMapFile(QString());
        LoadJoystickMapFile(QString());
        TUserConfigMgr::GetInstance().SetUserDocumentPath(m_oldFolder);
    }
    kx2test::TempDir dir;
    QString m_oldFolder;
};

TEST_F(ShortcutMapFiles, SaveWritesTagToKeyAndTruncatesFirst) {
    TKx2MainControl& registry = TKx2MainControl::GetInstance();
    LoadKeyboardMapFile(dir.write("in.dkbd", "[KEYBOARD_MAP]\n901=F2\n902=Ctrl+F5\n"));
    ASSERT_EQ(KeyboardMapLines, (QStringList{"F2=901", "Ctrl+F5=902"}));
    const QString out = dir.write("out.dkbd", "[OTHER]\nleft=over\n[KEYBOARD_MAP]\n7=F9\n");
    kx2test::LogCapture log;
    ASSERT_TRUE(SaveKeyboardMapSynchronized(out));
    const QByteArray written = fileText(out);
    EXPECT_TRUE(written.contains("901=F2")) << written.constData();
    EXPECT_TRUE(written.contains("902=Ctrl+F5"));
    EXPECT_FALSE(written.contains("left=over"));  // what was there before is gone
    EXPECT_FALSE(written.contains("7=F9"));
    EXPECT_TRUE(log.contains("Keyboard mapping " + out + " save: "));

    // A section of another name binds nothing and clears what was bound.
    LoadKeyboardMapFile(dir.write("nosection.dkbd", "[JOYSTICK_MAP]\n901=F2\n"));
    EXPECT_TRUE(KeyboardMapLines.isEmpty());
    EXPECT_EQ(registry.GetShortCut("901"), 0);
    // Saving the empty map leaves the file without a binding.
    ASSERT_TRUE(SaveKeyboardMapSynchronized(out));
    EXPECT_FALSE(fileText(out).contains('='));

    JoystickMapLines = {"BUTTON1=902"};
    ASSERT_TRUE(SaveJoystickMapSynchronized(dir.filePath("out.djsd")));
    EXPECT_TRUE(fileText(dir.filePath("out.djsd")).contains("[JOYSTICK_MAP]"));
    EXPECT_TRUE(fileText(dir.filePath("out.djsd")).contains("902=BUTTON1"));

    // A key text holding "=" ("Ctrl+=") is written whole under its tag and loads back so.
    LoadKeyboardMapFile(dir.write("equals.dkbd", "[KEYBOARD_MAP]\n903=Ctrl+=\n904=a=b\n"));
    ASSERT_EQ(KeyboardMapLines, (QStringList{"Ctrl+==903", "a=b=904"}));
    ASSERT_TRUE(SaveKeyboardMapSynchronized(out));
    EXPECT_TRUE(fileText(out).contains("903=Ctrl+=")) << fileText(out).constData();
    EXPECT_TRUE(fileText(out).contains("904=a=b"));
    LoadKeyboardMapFile(out);
    EXPECT_EQ(KeyboardMapLines, (QStringList{"Ctrl+==903", "a=b=904"}));
}

// A load after a save binds what the load before it bound, for each way the reader takes
// quotes off a value: the writer quotes back what the reader would strip.
TEST_F(ShortcutMapFiles, ASavedMapLoadsBackAsItWasLoaded) {
    TKx2MainControl& registry = TKx2MainControl::GetInstance();
    struct Case {
        const char* fileValue;
        const char* keyText;  // what the load hands the registry
    };
    const Case cases[] = {
        {"Ctrl+F2", "Ctrl+F2"},
        {R"("Ctrl+F3")", "Ctrl+F3"},  // one pair of quotes comes off
        {"'Ctrl+F4'", "Ctrl+F4"},
        {R"('"Ctrl+F5"')", R"("Ctrl+F5")"},  // only one pair: no binding
        {"''''''", "''''"},
        {R"("'Ctrl+F6'")", "'Ctrl+F6'"},
        {R"(" Ctrl+F7 ")", "Ctrl+F7"},     // and the key text is trimmed
        {R"(")", R"(")"},                  // a lone quote is kept
        {R"('Ctrl+F8")", R"('Ctrl+F8")"},  // quotes that do not pair are kept
        {"Ctrl+=", "Ctrl+="},
    };
    const int first = 950;
    QByteArray text = "[KEYBOARD_MAP]\n";
    QStringList expected;
    int tag = first;
    for (const Case& c : cases) {
        text += QByteArray::number(tag) + '=' + c.fileValue + '\n';
        expected << QString::fromUtf8(c.keyText) + u'=' + QString::number(tag);
        ++tag;
    }
    LoadKeyboardMapFile(dir.write("quotes.dkbd", text));
    ASSERT_EQ(KeyboardMapLines, expected);
    std::vector<int> bound;
    for (int t = first; t < tag; ++t)
        bound.push_back(registry.GetShortCut(QString::number(t)));
    EXPECT_NE(bound[1], 0);  // "Ctrl+F3" binds Ctrl+F3
    EXPECT_EQ(bound[3], 0);  // '"Ctrl+F5"' binds nothing, before a save and after it

    const QString out = dir.filePath("saved.dkbd");
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(SaveKeyboardMapSynchronized(out));
        LoadKeyboardMapFile(out);
        EXPECT_EQ(KeyboardMapLines, expected) << "save " << round << ":\n"
                                              << fileText(out).constData();
        for (int t = first; t < tag; ++t)
            EXPECT_EQ(registry.GetShortCut(QString::number(t)), bound[t - first]) << t;
    }

    // The joystick map goes through the same writer.
    LoadJoystickMapFile(
        dir.write("quotes.djsd", "[JOYSTICK_MAP]\n960='\"BUTTON1\"'\n961=''''''\n"));
    const QStringList joystick = JoystickMapLines;
    ASSERT_EQ(joystick, (QStringList{R"("BUTTON1"=960)", "''''=961"}));
    ASSERT_TRUE(SaveJoystickMapSynchronized(dir.filePath("saved.djsd")));
    LoadJoystickMapFile(dir.filePath("saved.djsd"));
    EXPECT_EQ(JoystickMapLines, joystick);
}

TEST_F(ShortcutMapFiles, TheUsersOwnMapWinsOnceSaved) {
    const QString user = UserKeyboardMapPath();
    ASSERT_FALSE(QFileInfo::exists(user));
    LoadUserKeyboardMap();  // nothing saved yet: the shipped default
    EXPECT_FALSE(KeyboardMapLines.isEmpty());
    KeyboardMapLines = {"Ctrl+F11=902"};
    ASSERT_TRUE(SaveUserKeyboardMap());
    ASSERT_TRUE(QFileInfo::exists(user));
    LoadDefaultKeyboardMap();
    LoadUserKeyboardMap();
    EXPECT_EQ(KeyboardMapLines, (QStringList{"Ctrl+F11=902"}));
    EXPECT_EQ(TKx2MainControl::GetInstance().GetShortCut("902"), TextToShortCutEx("Ctrl+F11"));
}

TEST_F(ShortcutMapFiles, ASaveWaitsForTheOtherCopysSaveAndGivesUpInTime) {
    const QString path = dir.write("shared.dkbd", "[KEYBOARD_MAP]\n1=F2\n");
    KeyboardMapLines = {"F3=2"};
    const QString lockPath = MapLockFilePath("TKx2CustomKeyBoardFrm.Synchronize", path);
    // Another file's lock is another name.
    EXPECT_NE(lockPath, MapLockFilePath("TKx2CustomKeyBoardFrm.Synchronize", path + "x"));
    EXPECT_NE(lockPath, MapLockFilePath("TKx2CustomJoystickFrm.Synchronize", path));
    {
        // Held by the other copy for longer than the wait: nothing written, the user told.
        QLockFile other(lockPath);
        ASSERT_TRUE(other.tryLock(0));
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        kx2test::LogCapture log;
        EXPECT_FALSE(SaveKeyboardMapSynchronized(path, 100));
        EXPECT_EQ(fileText(path), "[KEYBOARD_MAP]\n1=F2\n");
        EXPECT_TRUE(dialogs.lastText().contains("not saved")) << dialogs.lastText().toStdString();
        EXPECT_TRUE(log.contains(path + " Mutex Timeout[TKx2CustomKeyBoardFrm.Synchronize]"));
    }
    // The other copy writes its map under the lock and lets go; this save comes after it.
    std::atomic<bool> held{false};
    std::thread otherCopy([&] {
        QLockFile other(lockPath);
        if (!other.tryLock(1000))
            return;
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("[KEYBOARD_MAP]\n3=F4\n");
    });
    while (!held)
        std::this_thread::yield();
    EXPECT_TRUE(SaveKeyboardMapSynchronized(path));
    otherCopy.join();
    const QByteArray written = fileText(path);
    EXPECT_TRUE(written.contains("2=F3")) << written.constData();
    EXPECT_FALSE(written.contains("3=F4"));
}

TEST_F(ShortcutMapFiles, ImportKeepsOnlyRealBindingsAndExportWritesTheChosenFile) {
    const QString in = dir.write("in.kbd",
                                 "[KEYBOARD_MAP]\n901=F2\nabc=F3\n902=NoSuchKey\n903=Ctrl+F6\n");
    rt::OpenDialogRequest asked;
    auto oldOpen = rt::setOpenDialogHook([&](const rt::OpenDialogRequest& r) {
        asked = r;
        return in;
    });
    kx2test::LogCapture log;
    EXPECT_EQ(ImportKeyboardMap(), in);
    EXPECT_EQ(asked.title, "Load ShortCut Map File");
    EXPECT_EQ(asked.filter, "Keyboard map files(*.kbd)|*.kbd");
    EXPECT_EQ(asked.fileName, "Tessaline.kbd");
    EXPECT_EQ(KeyboardMapLines, (QStringList{"F2=901", "Ctrl+F6=903"}));
    EXPECT_EQ(log.texts(zubLogWarning).size(), 2);

    rt::SaveDialogRequest saved;
    const QString out = dir.filePath("out.jsd");
    auto oldSave = rt::setSaveDialogHook([&](const rt::SaveDialogRequest& r) {
        saved = r;
        return out;
    });
    JoystickMapLines = {"BUTTON2=901"};
    EXPECT_EQ(ExportJoystickMap(), out);
    EXPECT_EQ(saved.title, "Save JoyStick Map File");
    EXPECT_TRUE(saved.overwritePrompt);
    EXPECT_TRUE(fileText(out).contains("901=BUTTON2"));
    // Cancelled: nothing chosen, nothing loaded.
    rt::setOpenDialogHook([](const rt::OpenDialogRequest&) { return QString(); });
    EXPECT_EQ(ImportJoystickMap(), QString());
    EXPECT_EQ(JoystickMapLines, (QStringList{"BUTTON2=901"}));
    rt::setOpenDialogHook(oldOpen);
    rt::setSaveDialogHook(oldSave);
}

}  // namespace
