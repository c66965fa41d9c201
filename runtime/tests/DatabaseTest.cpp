/*
 * Runs the dataset classes against a real SQLite file that an alias points to, so the whole path
 * is covered: alias lookup, connection, statement with bound parameters, cursor and field
 * conversion. Queries open their database on demand and are closed with it. Stored procedures are
 * reached through TStoredProc or an exec statement in a TQuery, and are either routines registered
 * by name or statements kept in a table. The session and the registry of local procedures belong
 * to no single test, so what a test puts there it takes out again.
 */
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
    // Declared before db so that it is destroyed after it: the connection object goes first, then
    // the folder its file lies in.
    kx2test::TempDir dir;
    TDatabase db;

    void SetUp() override {
        // The alias file must be set before the first exec, which opens the connection by looking
        // up the alias. The section is TESTDATA and the alias testdata, as names match without
        // letter case.
        TSession::Default().setConfigFile(
            dir.write("dbalias.ini", "[TESTDATA]\nDRIVER=QSQLITE\nDATABASE NAME=data/t.db\n"));
        // SQLite creates a missing database file but not a missing folder.
        QDir().mkpath(dir.filePath("data"));
        db.AliasName = "testdata";
        exec(
            "CREATE TABLE Riskman_File (attribute VARCHAR(20), value VARCHAR(20), n INTEGER,"
            " f REAL, receiverID VARCHAR(20))");
        exec("INSERT INTO Riskman_File VALUES ('A', '1', 7, 2.5, 'C1')");
        exec("INSERT INTO Riskman_File VALUES ('B', NULL, NULL, NULL, 'C1')");
        exec("INSERT INTO Riskman_File VALUES ('C', '12a', 9, 0.1, 'C2')");
    }
    // The default session outlives the fixture, so it must not keep a path into this test's
    // folder.
    void TearDown() override { TSession::Default().setConfigFile(QString()); }

    void exec(const QString& sql) {
        TQuery q(&db);
        q.setSQL(sql);
        q.ExecSQL();
    }

    // Leaves the query open; a caller that wants a run with other values calls Close first.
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
    // data/t.db is relative and is resolved against the alias file's folder, not the working
    // directory.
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
    // NULL converts without an error, to empty text or zero, so IsNull is the way to tell it from
    // a stored 0.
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
    // The stored text 12a is neither cut to 12 nor read as 0: a value that is no integer throws,
    // unlike NULL.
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
    // The two :id count once and the :x inside the quotes not at all.
    EXPECT_EQ(q.ParamCount(), 1);
    EXPECT_THROW(q.ParamByName("x"), EDatabaseError);

    // Spliced into the text, this value would end the literal and make the condition true for
    // every row; bound, it equals no stored receiverID or attribute.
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
    // Written as try and catch because the message is checked too. The full wording is left open
    // here, and only the table name is looked for.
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
    // Setting an unknown alias is accepted; the error comes with Open.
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

    // Declared outside the block so that it outlives the database. The database's destructor must
    // close the query and clear its pointer, or the later Open would go through a dead object.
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

TEST(DatabaseTypeNames, ReadAsConfigurationFilesWriteThem) {
    EXPECT_EQ(rt::ParamTypeFromName("ptInput"), rt::ptInput);
    EXPECT_EQ(rt::ParamTypeFromName(" PTINPUTOUTPUT "), rt::ptInputOutput);
    EXPECT_EQ(rt::ParamTypeFromName("ptResult"), rt::ptResult);
    // The two-letter prefix is required, while letter case and outer blanks are ignored; an
    // unknown name gives the Unknown value and not an error.
    EXPECT_EQ(rt::ParamTypeFromName("input"), rt::ptUnknown);
    EXPECT_EQ(rt::FieldTypeFromName("ftString"), rt::ftString);
    EXPECT_EQ(rt::FieldTypeFromName("ftdatetime"), rt::ftDateTime);
    EXPECT_EQ(rt::FieldTypeFromName("ftLargeint"), rt::ftLargeint);
    EXPECT_EQ(rt::FieldTypeFromName("ftNothing"), rt::ftUnknown);
    EXPECT_EQ(rt::FieldTypeName(rt::ftFloat), "ftFloat");
    EXPECT_EQ(rt::ParamTypeName(rt::ptOutput), "ptOutput");
}

// On SQLite a stored procedure is a local routine registered by name: it sees the caller's
// parameters, sets the outputs and may leave a result set.
TEST_F(DatabaseFixture, LocalStoredProcedureTakesInputsSetsOutputsAndGivesRows) {
    QStringList seen;
    rt::TStoredProc::RegisterLocalProcedure("sp_Attributes", [&](rt::TStoredProcCall& call) {
        seen << call.Name() << call.Value("@receiver").toString();
        // Parameter names ignore letter case. For a name that was not passed, Value gives null,
        // whereas ParamByName on the procedure object throws.
        EXPECT_TRUE(call.HasParam("@COUNT"));
        EXPECT_FALSE(call.HasParam("@other"));
        EXPECT_TRUE(call.Value("@other").isNull());
        TQuery count(&call.Database());
        count.setSQL("select count(*) as n from Riskman_File where receiverID=:r");
        count.ParamByName("r").setValue(call.Value("@receiver"));
        count.Open();
        call.ParamByName("@count").setValue(count.FieldByName("n").AsInteger());
        // The routine returns no rows itself: it leaves a statement and its values, which supply
        // the rows when the caller uses Open.
        call.ResultSQL = "select attribute from Riskman_File where receiverID=:r order by 1";
        call.ResultValues.insert("r", call.Value("@receiver"));
    });
    rt::TStoredProc proc(&db);
    proc.StoredProcName = "SP_ATTRIBUTES";  // names compare without letter case
    proc.CreateParam(rt::ftString, "@receiver", rt::ptInput).setAsString("C1' or '1'='1");
    // The reference is kept across both runs and shows the output each time: 0 after ExecProc, 2
    // after Open.
    rt::TParam& count = proc.CreateParam(rt::ftInteger, "@count", rt::ptOutput);
    EXPECT_EQ(count.ParamType(), rt::ptOutput);
    EXPECT_EQ(count.DataType(), rt::ftInteger);

    proc.ExecProc();
    EXPECT_EQ(count.Value().toInt(), 0);  // the value was bound, not spliced into a statement
    EXPECT_FALSE(proc.Active());

    proc.ParamByName("@receiver").setAsString("C1");
    proc.Open();
    EXPECT_EQ(count.Value().toInt(), 2);
    QStringList rows;
    for (; !proc.Eof(); proc.Next())
        rows << proc.FieldByName("attribute").AsString();
    EXPECT_EQ(rows, QStringList({"A", "B"}));
    // The routine sees the name as the caller spelt it, not as it was registered.
    EXPECT_EQ(seen, QStringList({"SP_ATTRIBUTES", "C1' or '1'='1", "SP_ATTRIBUTES", "C1"}));

    db.Close();  // closes the procedure's rows too
    EXPECT_FALSE(proc.Active());
    // The routine holds a reference to the local list seen, so it is unregistered before that list
    // goes out of scope.
    rt::TStoredProc::UnregisterLocalProcedure("sp_attributes");
}

TEST_F(DatabaseFixture, StoredProcedureErrorsReachTheCaller) {
    rt::TStoredProc proc(&db);
    proc.StoredProcName = "sp_missing";
    try {
        proc.ExecProc();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "Stored procedure not found: sp_missing");
    }
    EXPECT_THROW(proc.ParamByName("@x"), EDatabaseError);

    // The routine itself succeeds; its result statement fails afterwards, and Open has to report
    // that and leave the procedure closed.
    rt::TStoredProc::RegisterLocalProcedure("sp_broken", [](rt::TStoredProcCall& call) {
        call.ResultSQL = "select nothing from NoSuchTable";
    });
    proc.StoredProcName = "sp_broken";
    EXPECT_THROW(proc.Open(), EDatabaseError);
    EXPECT_FALSE(proc.Active());
    rt::TStoredProc::UnregisterLocalProcedure("sp_broken");

    rt::TStoredProc unnamed(&db);
    EXPECT_THROW(unnamed.ExecProc(), EDatabaseError);
}

// A procedure call written as a statement runs the local procedure on SQLite: bound
// arguments arrive by name and by position, literal ones by position.
TEST_F(DatabaseFixture, ExecStatementRunsTheLocalProcedure) {
    QList<QVariantList> calls;
    rt::TStoredProc::RegisterLocalProcedure("sp_rows", [&](rt::TStoredProcCall& call) {
        calls << QVariantList{call.Argument(0), call.Argument(1), call.Value("@r")};
        call.ResultSQL = "select attribute from Riskman_File where receiverID=:r order by 1";
        call.ResultValues.insert("r", call.Argument(0));
    });
    // Arguments are compared as text, so the check does not fix whether the literal 7 arrives as a
    // number or a string. The last row passes one argument, and asking for the second then reads
    // as empty text.
    const struct {
        const char* sql;
        QVariant first;
        QVariant second;
        QStringList rows;
    } cases[] = {
        {"exec sp_rows :@r, :n", "C1", 2, {"A", "B"}},
        {"EXEC [sp_rows] 'C2', 7", "C2", "7", {"C"}},
        {"exec sp_rows :@r", "x' or '1'='1", QVariant(), {}},
    };
    for (const auto& c : cases) {
        calls.clear();
        TQuery q(&db);
        q.setSQL(c.sql);
        if (q.ParamCount() > 0)
            q.Params(0).setValue(c.first);
        if (q.ParamCount() > 1)
            q.Params(1).setValue(c.second);
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next())
            rows << q.FieldByName("attribute").AsString();
        EXPECT_EQ(rows, c.rows) << c.sql;
        // ASSERT, since calls[0] below would be out of range if the routine had not run.
        ASSERT_EQ(calls.size(), 1) << c.sql;
        EXPECT_EQ(calls[0][0].toString(), c.first.toString()) << c.sql;
        EXPECT_EQ(calls[0][1].toString(), c.second.toString()) << c.sql;
    }
    // calls is cleared at the start of each pass, so this is the call of the last row.
    EXPECT_EQ(calls[0][2].toString(), "x' or '1'='1");  // bound under its own name too
    rt::TStoredProc::UnregisterLocalProcedure("sp_rows");

    TQuery missing(&db);
    missing.setSQL("exec sp_nothing 1");
    EXPECT_THROW(missing.Open(), EDatabaseError);
}

TEST_F(DatabaseFixture, ProceduresKeptInTheFileRunFromAnyProgram) {
    db.Open();
    TQuery setup(&db);
    setup.setSQL("CREATE TABLE local_procedure (name VARCHAR(60), statement TEXT)");
    setup.ExecSQL();
    // :arg1 is the first argument by position. With one argument :n is null and its filter is off,
    // giving A and B; with n = 7 only A is left, as B's n is NULL and NULL = 7 is not true.
    setup.setSQL(
        "INSERT INTO local_procedure VALUES ('sp_kept', 'select attribute from"
        " Riskman_File where receiverID = :arg1 and (:n is null or n = :n) order by 1')");
    setup.ExecSQL();
    const struct {
        const char* sql;
        QVariant first, second;
        QStringList rows;
    } cases[] = {
        {"exec sp_kept :@r", "C1", {}, {"A", "B"}},     // by position
        {"exec SP_KEPT :@r, :n", "C1", 7, {"A"}},       // and by name, the letter case aside
        {"exec sp_kept :@r", "C1' or '1'='1", {}, {}},  // a bound value stays a value
    };
    for (const auto& c : cases) {
        TQuery q(&db);
        q.setSQL(c.sql);
        q.Params(0).setValue(c.first);
        if (q.ParamCount() > 1)
            q.Params(1).setValue(c.second);
        QStringList rows;
        for (q.Open(); !q.Eof(); q.Next())
            rows << q.FieldByName("attribute").AsString();
        EXPECT_EQ(rows, c.rows) << c.sql;
    }
}

TEST_F(DatabaseFixture, TableAndColumnProbes) {
    db.Open();
    EXPECT_TRUE(db.TableExists("riskman_file"));
    EXPECT_FALSE(db.TableExists("sysobjects"));
    EXPECT_TRUE(db.ColumnExists("Riskman_File", "RECEIVERID"));
    // Text that is no column name gives false, not an error, as does a table that is absent.
    EXPECT_FALSE(db.ColumnExists("Riskman_File", "receiver; drop table x"));
    EXPECT_FALSE(db.ColumnExists("NoTable", "n"));
}
