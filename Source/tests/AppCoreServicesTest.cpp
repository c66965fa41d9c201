// Captions, language switching, sound alerts, the joystick names and the global selection.
#include "GlobalSelection.h"
#include "KX2AppInfoSettings.h"
#include "Kx2AppContext.h"
#include "Kx2ModelManager.h"
#include "Kx2TestingSessionModel.h"
#include "LanguageControl.h"
#include "OrderEnvironment.h"
#include "ProgramRecordServices.h"
#include "PropertySetting.h"
#include "SoundAlert.h"
#include "UserConfigMgr.h"

#include "EnvVar.h"
#include "TempDir.h"
#include "rtCodePage.h"
#include "rtLanguageModule.h"
#include "rtSound.h"
#include "zubBroker.h"
#include "zubIni.h"
#include "zubOrder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {

// A preference store on a temporary folder whose Preference "Language" can be set.
class StoreFixture : public ::testing::Test {
protected:
    // The working directory moves to the folder before zub.ini is written and the store is made
    // there, so relative paths resolve inside the folder. The reset drops settings left from an
    // earlier test.
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        dir.write("zub.ini", "[CLIENT APP]\nLanguage=1\n");
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
    }
    void TearDown() override {
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    // The language is looked up in the store when a caption is asked for, so a test can switch it
    // on a settings object that already exists.
    void setLanguage(int index) {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "Language", index);
    }

    kx2test::TempDir dir;
    kx2test::EnvVar locale{"KX2_LOCALE_ID", "2057"};
    QString m_oldCurrent;
};

using AppInfoSettingsTest = StoreFixture;

TEST_F(AppInfoSettingsTest, ReadsGb18030AndPicksTheLanguageKey) {
    // The text packs the reader's edge cases: a key before the first header, a comment, a repeated
    // header, blanks around key and value, a second equals sign, a zero and an empty value.
    const QByteArray text = rt::encodeCodePage(
        QString::fromUtf8("Forgotten=1\n[AppInfo]\nAppCaption=Kx2 Trader\n; comment\n"
                          "CompanyName=Old\n[AppInfo]\nAppCaption = Kx2 \n"
                          "AppCaption_CHS=  交易  \nURL=a=b\nLoginInfoPnlTop=0\n"
                          "LoginInfoPnlLeft=30\nLoginFormWidth=0\nEmpty=\n"
                          "LoadingPicPath=/opt/pics\n"),
        54936);
    TKX2AppInfoSettings settings(dir.write("ApplicationInfo.txt", text));

    // The second section's caption wins, and the blanks around it are trimmed.
    EXPECT_EQ(settings.GetAppCaption(), "Kx2");
    // The key stands before the first section header and is not kept.
    EXPECT_EQ(settings.Value("Forgotten"), "");
    EXPECT_EQ(settings.GetCompanyName(), "");  // forgotten by the second header
    // Keys are found whatever their case, and the value runs from the first equals sign to the
    // end, so "URL=a=b" gives "a=b".
    EXPECT_EQ(settings.Value("url"), "a=b");
    setLanguage(3);
    EXPECT_EQ(settings.GetAppCaption(), QString::fromUtf8("交易"));
    setLanguage(2);
    EXPECT_EQ(settings.GetAppCaption(), "Kx2");  // no _ZHH key: the plain one

    int top = 0, left = 0;
    // A position of 0 in the file counts as not set: the top comes back as 250, while the left
    // keeps its 30.
    EXPECT_TRUE(settings.GetLoginInfoPosition(top, left));
    EXPECT_EQ(top, 250);
    EXPECT_EQ(left, 30);
    // The file gives a width of 0 and no height. The call must still report true; the numbers it
    // leaves are not checked.
    int width = 400, height = 300;
    EXPECT_TRUE(settings.GetFormSize(width, height));
    EXPECT_EQ(settings.GetLoadingGifPath(), "/opt/pics/Loading.gif");
    EXPECT_EQ(settings.GetLoadingLoginJpgPath(), "./picture/LoginPicture.jpg");
}

// A stand-alone form for the language module to act on. The module text addresses it by the
// section [LoginForm], its class name, and the button by its object name, so renaming either
// breaks the lookup.
class LoginForm : public QWidget {
    Q_OBJECT
public:
    LoginForm() {
        setObjectName("FormLogin");
        button = new QPushButton("Login", this);
        button->setObjectName("btnLogin");
    }
    QPushButton* button;
};

class MainForm : public QWidget {
    Q_OBJECT
public:
    MainForm() {
        setObjectName("FormMain");
        setWindowTitle("kx2");
    }
};

class LanguageControlTest : public ::testing::Test {
protected:
    // The control is shared by the whole program. ProgramFile points into the empty temporary
    // folder, so a language module exists only if the test writes one there.
    void SetUp() override {
        control.ProgramFile = dir.filePath("kx2");
        control.OnPriceFramesChangeLanguage = [this](int i) { packages << i; };
        control.OnLanguageChanged = [this](int i) { changed << i; };
    }
    // Both hooks capture this fixture object, and the control outlives it. They must be cleared
    // before the fixture goes, or the next language switch would call into a dead object.
    void TearDown() override {
        control.OnPriceFramesChangeLanguage = nullptr;
        control.OnLanguageChanged = nullptr;
        BrokerCodePage = 0;
        rt::resetResourceModule();
    }
    kx2test::TempDir dir;
    TLanguageControl& control = TLanguageControl::GetInstance();
    QList<int> packages, changed;
};

TEST_F(LanguageControlTest, TwoLetterModuleIsFoundAndFormsReread) {
    // The module is the program's path with a two-letter ending, here kx2.ZH beside kx2, and it is
    // what index 2 loads.
    dir.write("kx2.ZH", "[LoginForm]\nbtnLogin.text=登入\n[MainForm]\nwindowTitle=主視窗\n");
    LoginForm login;
    MainForm main;

    control.ChangeLanguage(2, false);  // from the main window: only it is reread
    EXPECT_EQ(main.windowTitle(), QString::fromUtf8("主視窗"));
    EXPECT_EQ(login.button->text(), "Login");
    EXPECT_EQ(BrokerCodePage, 950);

    // With true the login form is reread as well, so its button changes now and did not in the
    // first call.
    control.ChangeLanguage(2, true);
    EXPECT_EQ(login.button->text(), QString::fromUtf8("登入"));
    EXPECT_EQ(packages, QList<int>({2, 2}));
    EXPECT_EQ(changed, QList<int>({2, 2}));
}

// Without a module file the captions stay as they are and OnLanguageChanged is not called, yet the
// price frames are told and the broker code page still moves to 936.
TEST_F(LanguageControlTest, MissingModuleStillSwitchesPackagesAndCodePage) {
    MainForm main;
    control.ChangeLanguage(3, true);
    EXPECT_EQ(main.windowTitle(), "kx2");
    EXPECT_EQ(BrokerCodePage, 936);
    EXPECT_EQ(packages, QList<int>({3}));
    EXPECT_TRUE(changed.isEmpty());

    // The code page stays at the 936 of the previous switch, which shows that index 0 leaves it
    // alone and does not clear it.
    control.ChangeLanguage(0, true);  // index 0: only the packages hear of it
    EXPECT_EQ(BrokerCodePage, 936);
    EXPECT_EQ(packages, QList<int>({3, 0}));
}

TEST(LanguageBinding, TheProgramsSwitchReachesThePriceFramesAndTheirBrokerCodePage) {
    kx2test::TempDir dir;
    TLanguageControl& control = TLanguageControl::GetInstance();
    // The binding below overwrites the hook of the shared control, so the earlier hook and file
    // name are kept and put back at the end.
    const auto previousHook = control.OnPriceFramesChangeLanguage;
    const QString previousFile = control.ProgramFile;
    control.ProgramFile = dir.filePath("kx2");
    TAppContext::BindLanguageSwitching();  // what the start-up binds before the login
    struct Step {
        int index, language, codePage;
    };
    // The switch runs 3, 2, 1 within one program run, so each step must replace the code page of
    // the one before. The last step has to bring it down from 950 to 0.
    for (const Step& step : {Step{3, 3, 936}, Step{2, 2, 950}, Step{1, 1, 0}}) {
        control.ChangeLanguage(step.index, true);
        EXPECT_EQ(CurrentLangID, step.language) << step.index;
        EXPECT_EQ(BrokerCodePage, step.codePage) << step.index;
        // The next broker file is decoded in the code page of the language.
        zubBroker::setupBrokerMap();
        // ASSERT is needed, since the next line reads through the pointer.
        ASSERT_TRUE(brokerHttp) << step.index;
        EXPECT_EQ(brokerHttp->codePage, step.codePage) << step.index;
    }
    control.OnPriceFramesChangeLanguage = previousHook;
    control.ProgramFile = previousFile;
    CurrentLangID = 0;
    BrokerCodePage = 0;
    resetDrennetResourceModule();
}

TEST(SoundAlertTest, PlaysExistingFilesOnlyAndNamesJoystickInputs) {
    kx2test::TempDir dir;
    QStringList played;
    // The hook records file names in place of playing them. It captures a local list, so the
    // earlier hook has to be back before the test ends.
    rt::SoundPlayer previous = rt::setSoundHook([&](const QString& f) { played << f; });
    TSoundAlert player;
    TSoundAlert::SetInstance(&player);
    const QString wave = dir.write("ding.wav", "RIFF");
    TSoundAlert::GetInstance()->PlayAlert(wave);
    TSoundAlert::GetInstance()->PlayAlert(dir.filePath("missing.wav"));
    rt::setSoundHook(previous);
    EXPECT_EQ(played, QStringList({wave}));

    const char* names[] = {"BUTTON1", "BUTTON2",  "BUTTON3",  "BUTTON4",
                           "MOVEUP",  "MOVEDOWN", "MOVELEFT", "MOVERIGHT"};
    // The characters '1' to '8' map to the names in this order and back: i = 4 gives '5', which is
    // MOVEUP.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(JoyStickToText(QChar('1' + i)), names[i]);
        EXPECT_EQ(TextToJoyStick(names[i]), QChar('1' + i));
    }
    // Outside the table both directions answer with an empty value, and names are matched by exact
    // case.
    EXPECT_EQ(JoyStickToText('9'), "");
    EXPECT_EQ(TextToJoyStick("moveup"), QChar(0));
}

TEST(GlobalSelectionTest, ValuesFireOnChangeAndFilterTagsAlways) {
    TGlobalSelection selection;
    int general = 0;
    QStringList channel;
    selection.RegisterCallback([&](TObjectRef, TObjectRef) { ++general; }, nullptr);
    for (const char* name : {"10", "4001"}) {
        // The name is captured by value because the loop variable changes while the callbacks live
        // on until the values are set.
        selection.RegisterChannelizedCallback(
            name,
            [&, name](TObjectRef event, TObjectRef) {
                channel << QString(name) + "=" +
                               event.as<TAttrObject>()->getValue(QString(name).toInt());
            },
            nullptr);
    }
    // Tag 10 fires on the first call and stays silent on the second, as the value is equal. Tag
    // 4001 fires both times. That makes 1 + 0 + 1 + 1 = 3 general calls.
    selection.setValue(10, "ACC1");
    selection.setValue(10, "ACC1");
    selection.setValue(4001, "ACC1");
    selection.setValue(4001, "ACC1");
    EXPECT_EQ(general, 3);
    EXPECT_EQ(channel, QStringList({"10=ACC1", "4001=ACC1", "4001=ACC1"}));
}

TEST(GlobalSelectionTest, InUseCountsAndActiveObjects) {
    TGlobalSelection selection;
    QList<int> states;
    selection.RegisterChannelizedCallback(
        "10", [&](TObjectRef e, TObjectRef) { states << e.as<TListObject>()->state; }, nullptr);
    // "A" is counted per use. The first add reports 0, the second 2, the first removal 3 as one
    // use is left, and the last removal 1. Removing it once more and adding an empty value report
    // nothing, so six calls give four states.
    selection.AddListValue(10, "A");
    selection.AddListValue(10, "A");
    selection.RemoveListValue(10, "A");
    EXPECT_TRUE(selection.IsInDataList(10, "A"));
    selection.RemoveListValue(10, "A");
    EXPECT_FALSE(selection.IsInDataList(10, "A"));
    selection.RemoveListValue(10, "A");
    selection.AddListValue(10, "");
    EXPECT_EQ(states, QList<int>({0, 2, 3, 1}));

    int fired = 0;
    selection.RegisterChannelizedCallback(
        "11000", [&](TObjectRef, TObjectRef) { ++fired; }, nullptr);
    QWidget form;
    // Setting the same pointer again does not fire, and neither does removing it, so the count
    // stays at 1 although the entry is gone at the end.
    selection.SetPointerValue(11000, &form);
    selection.SetPointerValue(11000, &form);
    selection.RemovePointerValue(11000);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(selection.GetPointerValue(11000).isNull());
}

TEST(ModelRegistryTest, OnlyTypeZeroMakesAModelAndLocalesClassify) {
    struct Session : TKx2BaseModel {};
    TKx2ModelManager::SetSessionModelFactory([] { return std::make_unique<Session>(); });
    EXPECT_NE(TKx2ModelManager::GetInstance().GetModel(0), nullptr);
    EXPECT_EQ(TKx2ModelManager::GetInstance().GetModel(1), nullptr);
    // The factory set above makes a type local to this test, and the manager is shared;
    // registering the real model again leaves later tests with the usual one.
    TKx2TestingSessionModel::RegisterWithModelManager();  // the program's own, as at load

    const int table[][2] = {{2052, 2}, {1028, 3}, {3076, 4}, {2057, 1}, {1033, 0}};
    for (const auto& row : table)
        EXPECT_EQ(TWorkStationInfo::LanguageOfLocale(row[0]), row[1]);
}

}  // namespace

namespace {

// The records' queue quantity in the program follows the profile's switch, also when the
// profile is made again from other settings: the server's figure with CalcORDQueQtyByUI=N, the
// exchange orders' sum otherwise.
TEST(ProgramRecordServicesTest, TheQueueQuantityFollowsTheProfileInPlace) {
    // The environment brings its own record services. Install() puts the program's in their place,
    // and the last line of the test makes the environment's current again while it still exists.
    ordertest::OrderEnvironment env;
    TProgramRecordServices::Install();
    TzubOrder order;
    order.status = 1;
    order.serverQueueQty = 300;  // no exchange orders: their sum is 0
    // Only N, in either case, turns the switch off; an empty value counts as on. The order of the
    // values flips the result from off to on, back to off and on again.
    for (const char* value : {"N", "Y", "n", ""}) {
        env.dir.write("zub.ini", QByteArray("[CLIENT APP]\nApplicationID=KX2TEST\n"
                                            "CalcORDQueQtyByUI=") +
                                     value + "\n");
        // The settings have to be dropped and both instances made again after each write, in this
        // order, for the profile to see the new value.
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(env.dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        const bool byUI = *value != 'N' && *value != 'n';
        EXPECT_EQ(TRecordServices::Instance().CalcQueueQtyByUI(), byUI) << value;
        // The same order object is used throughout, so a figure kept from an earlier round would
        // show: 300 for N, 0 for Y, then 300 again.
        EXPECT_EQ(order.CalculateQueuQty(), byUI ? 0 : 300) << value;
    }
    TRecordServices::SetInstance(&env.services);
}

}  // namespace

#include "AppCoreServicesTest.moc"
