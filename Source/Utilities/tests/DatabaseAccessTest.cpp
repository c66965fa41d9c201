/*
 * Tests how TZubDM finds, opens and caches databases by alias, and the helpers that read INI
 * sections, alias folders and stored procedure parameters. The fixture gives each test a temporary
 * working folder, an alias file and a SQLite database; a test that needs settings calls
 * configure() before it asks the module for a connection. The module, session, profile and user
 * settings are shared by the whole process, so TearDown puts them back. The exit test does without
 * the fixture and runs in a process of its own.
 */
#include "DatabaseAccess.h"

#include "EnvVar.h"
#include "FrozenClock.h"
#include "Kx2ApplicationProfile.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "UserConfigMgr.h"
#include "rtDatabase.h"
#include "rtIniFile.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// A working folder with the system's INI file, an alias file and the broker's database as a
// SQLite file behind alias ZUBDATA.
class DatabaseAccessTest : public ::testing::Test {
protected:
    // The old working folder is remembered before the change, so that TearDown can go back to it.
    // The alias file must be named before the database writes its alias there.
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        aliasFile = dir.filePath("dbalias.ini");
        rt::TSession::Default().setConfigFile(aliasFile);
        database = std::make_unique<testpeer::TestDatabase>(dir.filePath("broker.db"));
        database->writeAlias(aliasFile, "ZUBDATA");
    }
    // The module goes first, since its connections lead to the test database, which goes next. The
    // working folder is restored before the fixture's own folder is destroyed along with its
    // members.
    void TearDown() override {
        TZubDM::ResetInstance();
        database.reset();
        rt::TSession::Default().setConfigFile(QString());
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    // The files are written before the new settings objects are made, so that these find them.
    // zubProfile.ini is created only when its content is given.
    void configure(const QByteArray& zubIni, const QByteArray& zubProfile = QByteArray()) {
        dir.write("zub.ini", zubIni);
        if (!zubProfile.isEmpty())
            dir.write("zubProfile.ini", zubProfile);
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
    }

    // Declared first and therefore destroyed last, after the members that use files in it.
    kx2test::TempDir dir;
    kx2test::EnvVar iniHost{"KX2_INI_HOST", "127.0.0.1:9"};
    QString aliasFile;
    std::unique_ptr<testpeer::TestDatabase> database;
    QString m_oldCurrent;
};

}  // namespace

// No user is configured, so the connection is expected with user sa and an empty password. The
// alias is asked for in three spellings and has to give the same object each time.
TEST_F(DatabaseAccessTest, OneConnectionPerAliasWhateverItsCaseWithTheDefaultUser) {
    configure("[CLIENT APP]\nConnectionMode=\n");
    TZubDM& dm = TZubDM::GetInstance();
    EXPECT_EQ(&dm, &TZubDM::GetInstance());
    rt::TDatabase* db = dm.GetDatabase("zubdata");
    // ASSERT ends the test on null, because the lines below use the pointer.
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(dm.GetDatabase("ZUBDATA"), db);
    EXPECT_EQ(dm.GetDatabase("ZubData"), db);
    EXPECT_TRUE(db->Connected());
    EXPECT_EQ(db->AliasName, "ZUBDATA");
    // The name is the alias in upper case with "DB" added.
    EXPECT_EQ(db->DatabaseName, "ZUBDATADB");
    EXPECT_EQ(db->Params, QStringList({"USER NAME=sa", "PASSWORD="}));
    EXPECT_FALSE(db->LoginPrompt);
    EXPECT_EQ(db->parent(), &dm);

    // The cached object is handed out as it is, connected or not.
    db->Close();
    EXPECT_EQ(dm.GetDatabase("zubdata"), db);
}

// A process that made the module first, connected through it and ends without
// CloseDatabases() (a benchmark, a fuzz target) ends cleanly: run as a fresh process, where
// nothing has touched a database before.
TEST(DatabaseAccessExit, AProcessEndsCleanlyWithoutClosingTheDatabases) {
    // This style runs the test program afresh for the child, so the child starts without the
    // objects that earlier tests have made.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports 0 when it has connected and 3 when it has not, so a failed connection
    // cannot pass for a clean end. std::exit destroys static objects but not the locals of the
    // block, so the database object is still there while the module goes.
    EXPECT_EXIT(
        {
            TZubDM& dm = TZubDM::GetInstance();
            qputenv("KX2_INI_HOST", "127.0.0.1:9");
            static kx2test::TempDir dir;  // goes at exit, before the module
            QDir::setCurrent(dir.path());
            const QString aliasFile = dir.filePath("dbalias.ini");
            rt::TSession::Default().setConfigFile(aliasFile);
            testpeer::TestDatabase database(dir.filePath("broker.db"));
            database.writeAlias(aliasFile, "ZUBDATA");
            dir.write("zub.ini", "[CLIENT APP]\nConnectionMode=\n");
            TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
            TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
            rt::TDatabase* db = dm.GetDatabase("zubdata");
            std::exit(db && db->Connected() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// Both registrations name the same alias in different case, and the first section stays. An alias
// that was never registered gives an empty section.
TEST_F(DatabaseAccessTest, FirstSectionOfAnAliasWins) {
    TZubDM::AddDataMap("zubdata", "ZUB_DATABASE");
    TZubDM::AddDataMap("ZUBDATA", "OTHER_DATABASE");
    EXPECT_EQ(TZubDM::DataMapSection("ZubData"), "ZUB_DATABASE");
    // An empty registration holds no place.
    TZubDM::AddDataMap("pta", "");
    TZubDM::AddDataMap("PTA", "PTA_DATABASE");
    EXPECT_EQ(TZubDM::DataMapSection("pta"), "PTA_DATABASE");
    EXPECT_EQ(TZubDM::DataMapSection("BOI"), "");
}

// Where the data source, user and password come from, in order: the secure setting of the
// section (plain DSN keys of the system's INI file here), the profile's DSN keys of the section
// (found also in zubProfile.ini), else the alias itself; the section comes from the alias map
// or from ZUB_DATAMAP.
TEST_F(DatabaseAccessTest, DataSourceUserAndPasswordFollowTheSectionOfTheAlias) {
    // The history alias gets its section from ZUB_DATAMAP in the INI file, the others from
    // AddDataMap below. DefaultDBUser takes the place of the sa seen in the first test wherever a
    // section names no user.
    configure(
        "[CLIENT APP]\nDefaultDBUser=reader\n"
        "[ZUB_DATAMAP]\nzubhistory=ZUBHISTORY_DATABASE\n"
        "[ZUB_DATABASE]\nDSN_source=BROKERSQL\nDSN_user=trader\nDSN_password=pw1\n"
        "[ZUBHISTORY_DATABASE]\nDSN_source=HISTSQL\n",
        "[PTA_DATABASE]\nDSN_Source=PTASQL\nDSN_user=pta\nDSN_password=pw2\n");
    // Each data source name needs an alias of its own to connect; all of them lead to the one test
    // database.
    for (const char* alias : {"BROKERSQL", "HISTSQL", "PTASQL", "BOI"})
        database->writeAlias(aliasFile, alias);
    TZubDM::AddDataMap("ZUBDATA", "ZUB_DATABASE");
    TZubDM::AddDataMap("PTA", "PTA_DATABASE");
    TZubDM::AddDataMap("BOI", "BOI_DATABASE");  // a section with nothing in it

    // In order: zubdata takes source, user and password from its section. zubhistory finds only a
    // source there, so the user is reader and the password empty. pta is served by zubProfile.ini.
    // boi has an empty section and so uses its own alias.
    struct Case {
        const char* alias;
        const char* aliasName;
        QStringList params;
    } cases[] = {
        {"zubdata", "BROKERSQL", {"USER NAME=trader", "PASSWORD=pw1"}},
        {"zubhistory", "HISTSQL", {"USER NAME=reader", "PASSWORD="}},
        {"pta", "PTASQL", {"USER NAME=pta", "PASSWORD=pw2"}},
        {"boi", "BOI", {"USER NAME=reader", "PASSWORD="}},
    };
    for (const Case& c : cases) {
        // Names the alias in the failure message, as the checks below are the same for each case.
        SCOPED_TRACE(c.alias);
        rt::TDatabase* db = TZubDM::GetInstance().GetDatabase(c.alias);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->AliasName, c.aliasName);
        // The name follows the alias that was asked for, not the data source behind it: zubdata is
        // ZUBDATADB although it connects to BROKERSQL.
        EXPECT_EQ(db->DatabaseName, QString(c.alias).toUpper() + "DB");
        EXPECT_EQ(db->Params, c.params);
        EXPECT_TRUE(db->Connected());
    }
    // A data source found through a section is itself registered with that section.
    EXPECT_EQ(TZubDM::DataMapSection("brokersql"), "ZUB_DATABASE");
    EXPECT_EQ(TZubDM::DataMapSection("PTASQL"), "PTA_DATABASE");
}

// The section names a data source that has no alias yet, so the first attempt must fail with null
// and a single error in the log.
TEST_F(DatabaseAccessTest, FailedConnectionIsLoggedWithoutThePasswordAndRetriedLater) {
    configure("[CLIENT APP]\n[NOWHERE_DATABASE]\nDSN_source=NOWHERE\nDSN_password=s3cret\n");
    TZubDM::AddDataMap("nowhere", "NOWHERE_DATABASE");
    {
        kx2test::LogCapture log;
        EXPECT_EQ(TZubDM::GetInstance().GetDatabase("nowhere"), nullptr);
        ASSERT_EQ(log.texts(zubLogError),
                  QStringList({"Connect DB Error:Unknown database: NOWHERE"}));
        // Goes through the captured texts without naming a level, so the password would also be
        // noticed in a message that is not an error.
        for (const QString& text : log.texts())
            EXPECT_FALSE(text.contains("s3cret")) << text.toStdString();
    }
    // Once the alias exists the same module must connect, which shows that the failed attempt was
    // not cached.
    database->writeAlias(aliasFile, "NOWHERE");
    rt::TDatabase* db = TZubDM::GetInstance().GetDatabase("NOWHERE");
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->Connected());
}

TEST_F(DatabaseAccessTest, IniSectionValuesAndTheFolderOfAnAlias) {
    const QString ini = dir.write("values.ini", "[S]\na=1\nb=x=y\nc=\n[T]\nd=2\n");
    // Starts with an old value to show that the list is replaced and not added to.
    QStringList values{"old"};
    EXPECT_TRUE(INISectionValue(ini, "s", values));
    // The value begins after the first "=", so b=x=y gives "x=y", and a key without a value still
    // gives an empty entry. The section is found whatever its case.
    EXPECT_EQ(values, QStringList({"1", "x=y", ""}));
    // A missing file counts as success and empties the list.
    EXPECT_TRUE(INISectionValue(dir.filePath("missing.ini"), "S", values));
    EXPECT_TRUE(values.isEmpty());

    testpeer::TestDatabase::writeFolderAlias(aliasFile, "ZUBINI", "/opt/zub/ini");
    // A known alias gives its folder, and other text is taken as a path. A slash is added unless
    // the text already ends in a slash or backslash, so an empty text becomes "/".
    struct Case {
        const char* text;
        const char* dir;
    } cases[] = {
        {"ZUBINI", "/opt/zub/ini/"},
        {"zubini", "/opt/zub/ini/"},
        {"data/ini", "data/ini/"},
        {"data\\ini\\", "data\\ini\\"},
        {"", "/"},
    };
    for (const Case& c : cases) {
        QString result;
        DirStr(c.text, result);
        EXPECT_EQ(result, c.dir) << c.text;
    }
}

TEST_F(DatabaseAccessTest, StoredProcedureParametersFromStorprocIniAndACall) {
    configure("[CLIENT APP]\n");
    const QString iniFolder = dir.filePath("ini");
    testpeer::TestDatabase::writeFolderAlias(aliasFile, "ZUBINI", iniFolder);
    const QString storproc = database->writeStoredProcIni(iniFolder);
    {
        // The three entries differ on purpose: one is regular, one has an unrelated key and blanks
        // around its parts, and one has type words that are not known.
        rt::TIniFile ini(storproc);
        ini.WriteString("sp_lines", "p1", "@m_account,ptInput,ftString");
        ini.WriteString("sp_lines", "x", " @m_count , ptOutput , ftInteger ");
        ini.WriteString("sp_lines", "p3", "@m_odd,inout,ftNothing");
    }

    rt::TStoredProc lines;
    PrepareStoredProc("sp_lines", lines);
    // The checks below index the parameters, so the test stops here if the count is wrong.
    ASSERT_EQ(lines.ParamCount(), 3);
    EXPECT_EQ(lines.Params(0).Name(), "@m_account");
    EXPECT_EQ(lines.Params(0).ParamType(), rt::ptInput);
    EXPECT_EQ(lines.Params(0).DataType(), rt::ftString);
    EXPECT_EQ(lines.Params(1).Name(), "@m_count");
    EXPECT_EQ(lines.Params(1).ParamType(), rt::ptOutput);
    EXPECT_EQ(lines.Params(1).DataType(), rt::ftInteger);
    // Unknown words do not drop the parameter; it stays in the list with both types set to
    // unknown.
    EXPECT_EQ(lines.Params(2).ParamType(), rt::ptUnknown);
    EXPECT_EQ(lines.Params(2).DataType(), rt::ftUnknown);

    rt::TStoredProc none;
    // A procedure that the INI file does not list gets no parameters and raises no error.
    PrepareStoredProc("sp_not_listed", none);
    EXPECT_EQ(none.ParamCount(), 0);

    // A new order stored through the procedure gets the next number and the creation time.
    kx2test::FrozenClock clock(QDateTime(QDate(2026, 12, 16), QTime(9, 15, 3)));
    rt::TStoredProc proc(TZubDM::GetInstance().GetDatabase("zubdata"));
    proc.StoredProcName = "sp_insert_new_order";
    // Must come before the values are set, as it creates the parameters that ParamByName looks
    // for.
    PrepareStoredProc(proc.StoredProcName, proc);
    proc.ParamByName("@m_account").setAsString("C001");
    proc.ParamByName("@m_symbol").setAsString("700");
    proc.ParamByName("@m_quantity").setAsInteger(1000);
    proc.ParamByName("@m_limit_price").setAsFloat(350.2);
    proc.ParamByName("@m_user_no").setAsString("dealer1");
    proc.ExecProc();
    // The table starts out empty, so the first order gets number 1.
    EXPECT_EQ(proc.ParamByName("@m_order_no").AsString(), "1");
    EXPECT_EQ(proc.ParamByName("@m_createtime").Value().toDateTime(), clock.now());

    // Reads the row back through a query of its own; the output parameters alone would not prove
    // that the order was stored.
    rt::TQuery check(TZubDM::GetInstance().GetDatabase("zubdata"));
    check.setSQL(
        "select Order_No, Account, Quantity, Limit_Price, DateTime_Created"
        " from ZUBTrade_File");
    check.Open();
    ASSERT_FALSE(check.Eof());
    EXPECT_EQ(check.FieldByName("Order_No").AsString(), "1");
    EXPECT_EQ(check.FieldByName("Account").AsString(), "C001");
    EXPECT_EQ(check.FieldByName("Quantity").AsInteger(), 1000);
    // Compared as doubles with a tiny tolerance, because 350.2 has no exact binary form.
    EXPECT_DOUBLE_EQ(check.FieldByName("Limit_Price").AsFloat(), 350.2);
    EXPECT_EQ(check.FieldByName("DateTime_Created").AsString(), "2026-12-16 09:15:03");
}
