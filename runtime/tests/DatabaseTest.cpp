#include "TempDir.h"
#include "rtDatabase.h"
#include "rtSysUtils.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using rt::EDatabaseError;
using rt::TDatabase;
using rt::TQuery;
using rt::TSession;

namespace {

// An alias file in a temporary folder naming a SQLite file beside it by a relative path,
// and a small table of mixed values.
struct DatabaseFixture : ::testing::Test {
    kx2test::TempDir dir;
    TDatabase db;

    void SetUp() override {
        TSession::Default().setConfigFile(
            dir.write("dbalias.ini", "[TESTDATA]\nDRIVER=QSQLITE\nDATABASE NAME=data/t.db\n"));
        QDir().mkpath(dir.filePath("data"));
        db.AliasName = "testdata";
        exec(
            "CREATE TABLE Riskman_File (attribute VARCHAR(20), value VARCHAR(20), n INTEGER,"
            " f REAL, receiverID VARCHAR(20))");
        exec("INSERT INTO Riskman_File VALUES ('A', '1', 7, 2.5, 'C1')");
        exec("INSERT INTO Riskman_File VALUES ('B', NULL, NULL, NULL, 'C1')");
        exec("INSERT INTO Riskman_File VALUES ('C', '12a', 9, 0.1, 'C2')");
    }
    void TearDown() override { TSession::Default().setConfigFile(QString()); }

    void exec(const QString& sql) {
        TQuery q(&db);
        q.setSQL(sql);
        q.ExecSQL();
    }

    QStringList attributesOf(TQuery& q) {
        QStringList result;
        for (q.Open(), q.First(); !q.Eof(); q.Next())
            result << q.FieldByName("attribute").AsString();
        return result;
    }
};

}  // namespace

TEST_F(DatabaseFixture, AliasOpensTheFileBesideTheAliasFileAndRowsReadAsADataset) {
    TQuery q(&db);
    q.setSQL("select attribute, value, n, f from RiskMan_File where receiverID=:mid order by 1");
    q.ParamByName("MID").setAsString("C1");
    q.Open();
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(QFile::exists(dir.filePath("data/t.db")));

    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("ATTRIBUTE").AsString(), "A");
    EXPECT_EQ(q.FieldByName("value").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 7);
    EXPECT_DOUBLE_EQ(q.FieldByName("f").AsFloat(), 2.5);
    EXPECT_EQ(q.FieldByName("f").AsString(), "2.5");
    EXPECT_FALSE(q.FieldByName("value").IsNull());

    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_TRUE(q.FieldByName("value").IsNull());
    EXPECT_EQ(q.FieldByName("value").AsString(), "");
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("f").AsFloat(), 0.0);

    q.Next();
    EXPECT_TRUE(q.Eof());
    q.Next();  // past the end stays at the end
    EXPECT_TRUE(q.Eof());
    q.First();
    EXPECT_EQ(q.FieldByName("attribute").AsString(), "A");

    // Reopening after Close runs the statement again with the parameter's new value.
    q.Close();
    q.ParamByName("mid").setAsString("C2");
    q.Open();
    EXPECT_EQ(q.FieldByName("attribute").AsString(), "C");
    EXPECT_THROW(q.FieldByName("value").AsInteger(), rt::EConvertError);
    q.Close();
    q.ParamByName("mid").setAsString("none");
    q.Open();
    EXPECT_TRUE(q.Eof());
}

TEST_F(DatabaseFixture, ValuesAreBoundNeverWrittenIntoTheStatement) {
    TQuery q(&db);
    // A colon inside a literal is text, and one name used twice binds both places.
    q.setSQL(
        "select attribute from Riskman_File where (receiverID=:id or attribute=:id)"
        " and ':x' <> attribute order by 1");
    EXPECT_EQ(q.ParamCount(), 1);
    EXPECT_THROW(q.ParamByName("x"), EDatabaseError);

    q.ParamByName("id").setAsString("C1' or '1'='1");
    EXPECT_EQ(attributesOf(q), QStringList());
    q.Close();
    q.ParamByName("id").setAsString("C");
    EXPECT_EQ(attributesOf(q), QStringList({"C"}));
    q.Close();
    q.ParamByName("id").Clear();  // NULL matches nothing
    EXPECT_EQ(attributesOf(q), QStringList());
}

TEST_F(DatabaseFixture, ErrorsReachTheCaller) {
    TQuery q(&db);
    q.setSQL("select attribute from NoSuchTable");
    try {
        q.Open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().contains("NoSuchTable")) << e.message().toStdString();
    }
    EXPECT_FALSE(q.Active());

    q.setSQL("select attribute from Riskman_File");
    EXPECT_THROW(q.FieldByName("attribute"), EDatabaseError);  // closed
    q.Open();
    try {
        q.FieldByName("missing");
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "Field 'missing' not found");
    }

    TDatabase unknown;
    unknown.AliasName = "NOALIAS";
    try {
        unknown.Open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "Unknown database: NOALIAS");
    }
    TQuery orphan;
    orphan.setSQL("select 1");
    EXPECT_THROW(orphan.Open(), EDatabaseError);
}

TEST_F(DatabaseFixture, ClosingOrFreeingTheDatabaseClosesItsQueries) {
    TQuery q(&db);
    q.setSQL("select attribute from Riskman_File");
    q.Open();
    db.Close();
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(db.Connected());
    q.Open();  // opens the connection again
    EXPECT_TRUE(db.Connected());
    EXPECT_FALSE(q.Eof());

    TQuery survivor;
    {
        TDatabase shortLived;
        shortLived.AliasName = "TESTDATA";
        survivor.setDatabase(&shortLived);
        survivor.setSQL("select attribute from Riskman_File");
        survivor.Open();
    }
    EXPECT_FALSE(survivor.Active());
    EXPECT_EQ(survivor.Database(), nullptr);
    EXPECT_THROW(survivor.Open(), EDatabaseError);
}
