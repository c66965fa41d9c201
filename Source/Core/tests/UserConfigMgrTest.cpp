/*
 * Runs the configuration store against real INI files in a temporary folder. A test writes its
 * zub.ini, and where it matters zubProfile.ini or the user's GlobalProfile.ini, before it calls
 * load(), because the store takes its values from the files as it is built. It then compares what
 * the typed getters return, or reopens a written file with a separate reader to see what reached
 * the disk. The working folder and the zubIni state belong to the whole process, so the fixture
 * sets both before a test and puts them back after it.
 */
#include "UserConfigMgr.h"

#include "AttrObject.h"

#include "EnvVar.h"
#include "DialogAnswerer.h"
#include "TempDir.h"
#include "rtIniFile.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// A working folder with the configuration INI and zubProfile.ini, and a user folder with
// GlobalProfile.ini; the process runs in the working folder while the fixture lives.
class UserConfigMgrTest : public ::testing::Test {
protected:
    // The old folder is noted before the change, since TearDown has nothing else to return to. The
    // zubIni reset follows the change, so that nothing held from an earlier folder serves this
    // test.
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
    }
    // Runs before the members are destroyed, so the process has already left the temporary folder
    // when dir goes away.
    void TearDown() override {
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    void writeConfig(const QByteArray& text) { dir.write("zub.ini", text); }
    void writeUser(const QByteArray& text) { dir.write("user/GlobalProfile.ini", text); }
    // Builds a new store from the files as they stand now. A test that wrote no zub.ini gets one
    // with an empty CLIENT APP section, and an existing one is left alone. Calling it again in the
    // same test stands for another start of the program with the same folders.
    std::unique_ptr<TUserConfigMgr> load() {
        if (!QFile::exists(dir.filePath("zub.ini")))
            writeConfig("[CLIENT APP]\n");
        return std::make_unique<TUserConfigMgr>(dir.filePath("user"));
    }

    kx2test::TempDir dir;
    // Pins the locale, so that a default language does not depend on the machine; 2057 leads to
    // language 1.
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    QString m_oldCurrent;
};

TEST_F(UserConfigMgrTest, UserPreferenceOverridesClientAppKeyByKey) {
    writeConfig(
        "[CLIENT APP]\nLanguage=1\nConnectionMode=A\nMaxLotSize=99\nKeep=cfg\n"
        "[CLIENT APP]\nLanguage=2\n"  // a second section of the name is ignored
        "[DefaultColor]\nDataColor=$000000FF\n");
    dir.write("zubProfile.ini", "[MISC]\nSymbolCharacters=0123456789\n[Preference]\nX=1\n");
    writeUser(
        "[Preference]\nLanguage=3\nMaxLotSize=\nNew=u\n[MyScheme]\nSBColor=clRed\n"
        "[DefaultColor]\nDataColor=$0000FF00\n");
    auto store = load();

    // CLIENT APP and Preference read as one merged section: the user's 3 replaces the configured 1
    // under either name, and Keep, which the user's file lacks, still comes from the
    // configuration.
    EXPECT_EQ(store->GetStrValue("CLIENT APP", "Language"), "3");
    EXPECT_EQ(store->GetStrValue("Preference", "Language"), "3");
    EXPECT_EQ(store->GetStrValue("Preference", "Keep"), "cfg");
    EXPECT_EQ(store->GetStrValue("Preference", "New"), "u");
    EXPECT_EQ(store->GetStrValue("Preference", "X"), "");  // zubProfile's section came second
    // The user's empty text hides the configured 99 as well, so the result is the built-in 10 and
    // not the administrator's figure.
    EXPECT_EQ(store->GetIntValue("Preference", "MaxLotSize"), 10);  // emptied: default again
    EXPECT_EQ(store->GetStrValue("MyScheme", "SBColor"), "clRed");  // a user section whole
    EXPECT_EQ(store->GetColorValue("DefaultColor", "DataColor"), 0x0000FF00);
    // The permitted characters come from the MISC section of zubProfile.ini, here the ten digits,
    // so a letter is refused.
    EXPECT_TRUE(store->IsValidSymbolChar('5', false));
    EXPECT_FALSE(store->IsValidSymbolChar('A', true));
}

TEST_F(UserConfigMgrTest, TypedReadsFallBackOnBadText) {
    writeConfig(
        "[S]\nYes=yes\nTrue=True\nNum=12\nBadNum=12x\nF=1.5\nColor=clBtnFace\n"
        "BadColor=notacolour\nBigNum=54322222\n"
        "[Preference]\ndefaultprecision=54322222\nQtyPrecision=-1\nAmountPrecision=4\n");
    auto store = load();
    // The word yes counts as true but the word True does not, so a flag has to be written in the y
    // form; the store itself writes Y and N.
    EXPECT_TRUE(store->GetBooleanValue("S", "Yes"));
    EXPECT_FALSE(store->GetBooleanValue("S", "True"));
    EXPECT_EQ(store->GetIntValue("S", "Num"), 12);
    // The whole text must be a number: 12x is not cut down to 12 but gives the caller's default,
    // which is 0 when none is passed.
    EXPECT_EQ(store->GetIntValue("S", "BadNum"), 0);
    EXPECT_EQ(store->GetIntValue("S", "BadNum", 7), 7);
    // A precision is bounded to the places a double shows; other numbers are not.
    EXPECT_EQ(store->GetIntValue("Preference", "defaultprecision"), 15);
    // The bound works from above only: 54322222 comes down to 15, while -1 passes through
    // unchanged.
    EXPECT_EQ(store->GetIntValue("Preference", "QtyPrecision"), -1);
    EXPECT_EQ(store->GetIntValue("Preference", "AmountPrecision"), 4);
    EXPECT_EQ(store->GetIntValue("S", "BigNum"), 54322222);
    EXPECT_EQ(BoundedPrecision(54322222), 15);
    EXPECT_DOUBLE_EQ(store->GetFloatValue("S", "F"), 1.5);
    EXPECT_EQ(store->GetColorValue("S", "Color"), rt::clBtnFace);
    // Text that names no colour gives black, whereas a missing key gives the default handed to
    // GetColorValueDef.
    EXPECT_EQ(store->GetColorValue("S", "BadColor"), rt::clBlack);
    EXPECT_EQ(store->GetColorValueDef("S", "Missing", rt::clRed), rt::clRed);
}

TEST_F(UserConfigMgrTest, FontValueTakesTheLanguageKeyFirst) {
    writeConfig(
        "[CLIENT APP]\nLanguage=1\n[F]\nDataFont=\"Courier New\",3,12\n"
        "ZHHDataFont=MingLiU,0,14\n");
    auto store = load();
    // The value holds family, style and size. Style is a sum of 1 for bold and 2 for italic, so 3
    // sets both; the quotes keep the space in the family name.
    QFont font = store->GetFontValue("F", "DataFont");
    EXPECT_EQ(font.family(), "Courier New");
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(font.pointSize(), 12);

    // The language is looked up on each read: after this store, the same key finds its ZHH variant
    // without a reload. A key with neither form falls back to Lucida Console.
    store->StoreIniValue("Preference", "Language", 2);
    EXPECT_EQ(store->GetFontValue("F", "DataFont").family(), "MingLiU");
    EXPECT_EQ(store->GetFontValue("F", "Missing").family(), "Lucida Console");
}

TEST_F(UserConfigMgrTest, WritesReachGlobalProfileAtOnce) {
    auto store = load();
    EXPECT_TRUE(store->StoreIniValue("Preference", "QuitConfirm", true));
    EXPECT_TRUE(store->GetBooleanValue("Preference", "QuitConfirm"));
    // Colours are written as eight hex digits with red in the lowest byte, so red becomes
    // $000000FF.
    EXPECT_TRUE(store->StoreIniColorValue("MyColors", "Back", rt::clRed));
    QFont font("Arial");
    font.setPointSize(9);
    font.setBold(true);
    // The two size limits go in as largest, then smallest, but are written the other way round:
    // "14", "8" ends up as 8,14 after the point size 9.
    EXPECT_TRUE(store->StoreIniValue("F", "TitleFont", "14", "8", font));

    // Reads the file through its own reader while the store is still alive, which shows that the
    // write did not wait for the store to close.
    rt::TIniFile file(store->UserProfileFileName());
    EXPECT_EQ(file.ReadString("Preference", "QuitConfirm", ""), "Y");
    EXPECT_EQ(file.ReadString("MyColors", "Back", ""), "$000000FF");
    EXPECT_EQ(store->GetStrValue("F", "TitleFont"), "\"Arial\",1,9,8,14");

    store->StoreIniValue("Preference", "QuitConfirm", "");
    EXPECT_EQ(store->GetStrValue("Preference", "QuitConfirm"), "");
}

TEST_F(UserConfigMgrTest, MaxOrderQuantityPicksTheRuleOfTheProductType) {
    // The rule text has empty entries between its semicolons and blanks around one type; the
    // former are skipped and the latter trimmed. HSI with O has no rule of its own and takes the
    // one with the empty type, 20, while XYZ has none at all and gets the section's MaxLotSize,
    // 50.
    writeConfig(
        "[Futures]\nMaxLotSize=50\n"
        "LotSizePrice_Warning=;HSI,,0,0,20;;HSI, F ,0,0,5;MHI,O,0,0,7\n");
    auto store = load();
    struct Case {
        const char* underlying;
        const char* type;
        int expected;
    } cases[] = {{"HSI", "F", 5}, {"HSI", "O", 20}, {"MHI", "O", 7}, {"XYZ", "F", 50}};
    for (const Case& c : cases)
        EXPECT_EQ(store->GetMaxOrderQuantity("Futures", c.underlying, c.type), c.expected)
            << c.underlying << "/" << c.type;
    EXPECT_EQ(store->GetMaxOrderQuantity("Other", "HSI", "F"), 0);  // no rules, no MaxLotSize
}

TEST_F(UserConfigMgrTest, MaxOrderQuantityFindsTheItemsOwnUnderlying) {
    // An MHI future once got the HSI limit: its underlying came out empty, and the empty
    // text is contained in every rule.
    writeConfig(
        "[Futures]\nMaxLotSize=50\n"
        "LotSizePrice_Warning=HSI,F,0,0,20;MHI,F,0,0,7\n");
    auto store = load();
    // With a key of MHIZ6 the underlying is cut to MHI, which gives 7. With an empty key the code
    // comes from field 0 instead, and a filled field 141 goes before both, so HSIZ6 with MHI there
    // gives 7 and not 20.
    const struct {
        const char* key;
        const char* pairs;
        int expected;
    } cases[] = {
        {"MHIZ6", "22|F|", 7},  // the first three characters of its code
        {"", "0|MHIZ6|22|F|", 7},
        {"HSIZ6", "0|HSIZ6|22|F|141|MHI|", 7},  // the feed's underlying wins
        {"HSIZ6", "22|F|", 20},
        {"XYZZ6", "22|F|", 50},
        {"", "22|F|", 50},  // no code at all: no rule can be meant
    };
    for (const auto& c : cases) {
        TAttrObject item;
        item.key = QString::fromLatin1(c.key);
        // Builds the message the item is filled from; the first case becomes image|MHIZ6|22|F|.
        item.processCommand(QByteArray("image|") + c.key + "|" + c.pairs);
        EXPECT_EQ(store->GetMaxOrderQuantity("Futures", item), c.expected) << c.key << c.pairs;
    }
    // The overload that takes the underlying as text keeps the same rule: empty text matches no
    // entry, so the plain 50 applies.
    EXPECT_EQ(store->GetMaxOrderQuantity("Futures", "", "F"), 50);
}

TEST_F(UserConfigMgrTest, RunTimeLayoutsShareAliasesAndStayInTheUserFolder) {
    auto store = load();
    store->LoadRuntimeLayoutConfig("../../evil/name");
    const QString layoutFile = store->UserLayoutFileName();
    EXPECT_TRUE(layoutFile.startsWith(dir.filePath("user") + "/"));
    // What follows the user folder and its slash must be a bare file name, so the separators in
    // the layout name do not lead into another folder.
    EXPECT_FALSE(layoutFile.mid(dir.filePath("user").size() + 1).contains('/'));

    // The name with the SA suffix and the one without share one entry. The bytes are kept as
    // upper-case hex, two characters each, and the size counts bytes: 01 AB is stored as 01AB with
    // size 2.
    EXPECT_TRUE(store->SaveRuntimeLayout("Quick Pad SA", QByteArray("\x01\xAB", 2)));
    EXPECT_EQ(store->GetLayoutValue("Quick Pad"), "01AB");
    EXPECT_EQ(store->GetLayoutSize("Quick Pad"), 2);
    EXPECT_EQ(rt::TIniFile(layoutFile).ReadString("Quick Pad", "RunTimeLayoutData", ""), "01AB");

    // A fresh store after the next login reads the user's layout back.
    auto again = load();
    // The file name depends on the layout name, so the same name must be loaded again to find the
    // saved entry.
    again->LoadRuntimeLayoutConfig("../../evil/name");
    EXPECT_EQ(again->GetLayoutValue("Quick Pad SA"), "01AB");
}

TEST_F(UserConfigMgrTest, ExportsMaskPasswordsAndImportMerges) {
    writeConfig(
        "[CLIENT APP]\nA=1\n[ZUB_DB]\nDSN_user=sa\nDSN_password=secret\n"
        "[SECURE]\nPassword=p1\nProxyPassword=p2\n");
    auto store = load();
    const QString all = dir.filePath("all.ini");
    EXPECT_TRUE(store->ExportAllIniSettings(all));
    rt::TIniFile exported(all);
    EXPECT_EQ(exported.ReadString("ZUB_DB", "DSN_user", ""), "sa");
    // The mask is the same eight asterisks whatever the length of the value, and the user name
    // beside it is exported as it is.
    EXPECT_EQ(exported.ReadString("ZUB_DB", "DSN_password", ""), "********");
    EXPECT_EQ(exported.ReadString("SECURE", "Password", ""), "********");
    EXPECT_EQ(exported.ReadString("SECURE", "ProxyPassword", ""), "********");
    // The key was configured under CLIENT APP but is exported under Preference, the merged
    // section.
    EXPECT_EQ(exported.ReadString("Preference", "A", ""), "1");

    {
        // Answers the message box that the failed export raises, which would otherwise wait for a
        // user. The block ends the answerer before the imports below.
        kx2test::DialogAnswerer dialogs({rt::mrOk});
        EXPECT_FALSE(store->ExportPreference(dir.filePath("pref.ini")));  // nothing written yet
        EXPECT_EQ(dialogs.lastText(), "Preference setting file not exist, export failed.");
    }
    EXPECT_FALSE(store->ImportPreference(dir.filePath("missing.ini")));
    // The import changes the running store at once and also creates the user's file, which is why
    // the export that failed above now succeeds.
    EXPECT_TRUE(store->ImportPreference(dir.write("in.ini", "[Preference]\nA=2\n")));
    EXPECT_EQ(store->GetStrValue("CLIENT APP", "A"), "2");
    EXPECT_TRUE(store->ExportPreference(dir.filePath("pref.ini")));
}

TEST_F(UserConfigMgrTest, ConnectionModeDecidesModeDependentDefaults) {
    struct Case {
        const char* mode;
        const char* showName;
        const char* copyTessaline;
        const char* clearOrd;
    } cases[] = {{"A", "n", "y", "n"}, {"", "y", "n", "y"}, {"m", "n", "y", "n"}};
    for (const Case& c : cases) {
        // The mode is taken while the store loads, so every round rewrites zub.ini and builds a
        // new store. Modes A and m share their defaults; only m also sets IsIMode.
        writeConfig(QByteArray("[CLIENT APP]\nConnectionMode=") + c.mode + "\n");
        auto store = load();
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(store->GetStrValue("Preference", "PLTVShowName"), c.showName);
        EXPECT_EQ(store->GetStrValue("Preference", "CopyPriceTessaline"), c.copyTessaline);
        EXPECT_EQ(store->GetStrValue("Preference", "ClearOrd"), c.clearOrd);
        EXPECT_EQ(store->IsIMode, QByteArray(c.mode) == "m");
    }
}

TEST_F(UserConfigMgrTest, AutoFilterDefaultsAndDisallowedUserValues) {
    writeConfig("[CLIENT APP]\nAutoFilterOrder=2\n");
    auto store = load();
    EXPECT_EQ(store->GetStrValue("Preference", "AutoFilterByAcct"), "n");
    EXPECT_EQ(store->GetStrValue("Preference", "AutoFilterBySymbol"), "y");

    // The order x permits no filter by symbol, so the user's own y is overruled and reads as n.
    writeConfig("[CLIENT APP]\nAutoFilterOrder=x\n");
    writeUser("[Preference]\nAutoFilterBySymbol=y\n");
    store = load();
    EXPECT_EQ(store->GetStrValue("Preference", "AutoFilterBySymbol"), "n");
}

TEST_F(UserConfigMgrTest, ColourFontAndSessionDefaults) {
    writeConfig(
        "[CLIENT APP]\nBaseCurrency=\n[DefaultFont]\nTitleFont=Fixedsys,0,12,9,16\n"
        "LabelFont=Arial,0,9\n");
    writeUser("[Preference]\nColor=Mine\n");
    auto store = load();
    // The user's Color names the scheme Mine, which no file defines; its section is filled with
    // defaults, and a colour without one, such as coUpColor, stays empty.
    EXPECT_EQ(store->GetStrValue("Mine", "SBColor"), "$00FFFFFF");
    EXPECT_EQ(store->GetStrValue("Mine", "coUpColor"), "");
    EXPECT_EQ(store->GetStrValue("Mine", "coEqualColor"), "$00000000");
    // The limits are split off from the fourth and fifth fields of the font: Fixedsys,0,12,9,16
    // gives 9 and 16. LabelFont has only three fields, so its limit is empty.
    EXPECT_EQ(store->GetStrValue("DefaultFont", "MinTitleFontSize"), "9");
    EXPECT_EQ(store->GetStrValue("DefaultFont", "MaxTitleFontSize"), "16");
    EXPECT_EQ(store->GetStrValue("DefaultFont", "MinLabelFontSize"), "");
    EXPECT_EQ(store->GetStrValue("DefaultFont", "DataFont"), "\"Lucida Console\",0,10");
    EXPECT_EQ(store->GetStrValue("OEBtnCaption", "Btn10"), "300");
    EXPECT_EQ(store->BaseCurrency, "HKD");
    EXPECT_EQ(store->NetworkType, "D");
    EXPECT_EQ(store->GetORDDDSSection(), "ZUB_SVR");
    EXPECT_EQ(store->GetStrValue("Preference", "AccountDispCur"), "");  // first run: none yet
    store->ResetToDefaultConfig();
    EXPECT_EQ(store->GetStrValue("Preference", "AccountDispCur"), "HKD");
}

TEST_F(UserConfigMgrTest, FirstStartLanguageFollowsTheLocale) {
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {{"3076", "2"}, {"1028", "2"}, {"2052", "3"}, {"1033", "1"}, {"2057", "1"}};
    for (const Case& c : cases) {
        // Replaces the fixture's locale for this round only. Neither file sets a language, so the
        // store has to choose one from the locale.
        kx2test::EnvVar id("KX2_LOCALE_ID", c.locale);
        EXPECT_EQ(load()->GetStrValue("Preference", "Language"), c.language) << c.locale;
    }
}

}  // namespace

// The administrator's switches are the configuration's own, whatever the user's file says; a
// write of the value the user's file already holds leaves the file as it is, a new value and a
// value the file lost (deleted) are written.
TEST_F(UserConfigMgrTest, AdminSwitchesAndUnchangedWrites) {
    writeConfig("[CLIENT APP]\nViewOnlyPreference=DATA\n");
    writeUser("[Preference]\nViewOnlyPreference=\nNeedFlashCell=Y\n");
    auto store = load();
    // The user's empty entry wins in the merged section, so an ordinary read gives nothing; only
    // GetAdminSwitch still returns the configured DATA.
    EXPECT_EQ(store->GetAdminSwitch("ViewOnlyPreference"), "DATA");
    EXPECT_EQ(store->GetStrValue("CLIENT APP", "ViewOnlyPreference"), "");

    const QString file = dir.filePath("user/GlobalProfile.ini");
    // Reads the raw bytes afresh on each call, so that even a rewrite from y to Y would show; a
    // file that cannot be opened gives empty bytes.
    auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The file is not touched for the value it held when read (an edit behind the store's
    // back shows it).
    dir.write("user/GlobalProfile.ini", "[Preference]\nNeedFlashCell=y\n");
    // The store read Y when it loaded, and true is written as Y, so nothing is saved and the
    // lower-case y put there since survives.
    store->StoreIniValue("Preference", "NeedFlashCell", true);
    EXPECT_EQ(bytes(), "[Preference]\nNeedFlashCell=y\n");
    store->StoreIniValue("Preference", "NeedFlashCell", false);
    EXPECT_EQ(rt::TIniFile(file).ReadString("Preference", "NeedFlashCell", ""), "N");
    QFile::remove(file);
    // The store's own value is already N, but the file that held it is gone, so the same value is
    // written again.
    store->StoreIniValue("Preference", "NeedFlashCell", false);
    EXPECT_EQ(rt::TIniFile(file).ReadString("Preference", "NeedFlashCell", ""), "N");
}

// What an import refuses: files that are not INI files, and any spelling of the
// administrator's section, the one the fuzzer found among them.
TEST_F(UserConfigMgrTest, PreferenceFileFaults) {
    const struct {
        const char* text;
        bool refused;
    } cases[] = {
        {"[Preference]\nColor=BlackStyleColor\n", false},
        {"; exported\n\n[Preference]\nsound=ChimeSound\n[DefaultFont]\nDataFont=\"A\",0,9\n", false},
        {"[client app]\nViewOnlyPreference=\n", true},
        {"[ CLIENT APP ]\nA=1\n", true},
        {"[Preference]\n[client app]iewOnlyPreference=\n", true},
        {"Color=BlackStyleColor\n", true},            // a key before any section
        {"[Preference]\njust some words\n", true},  // not a key line
        {"[Preference\nA=1\n", true},
        {"", true},
    };
    for (const auto& c : cases) {
        const QString file = dir.write("import.ini", c.text);
        // The check returns a text describing the fault, and an empty text means the file is
        // accepted. It is static, so a file can be judged without a store.
        EXPECT_EQ(!TUserConfigMgr::PreferenceFileFault(file).isEmpty(), c.refused) << c.text;
    }
}
