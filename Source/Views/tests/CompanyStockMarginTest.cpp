// Company & Stock Available Margin over the SQLite broker tables and the market-data
// simulator on loopback: company cap, exact and substring searches, names from market data,
// duplicate symbols and a failed load that is retried.
#include "AccountTestSupport.h"
#include "Kx2CompanyStockMargin.h"
#include "TestDatabase.h"
#include "UserConfigMgr.h"

#include "FrozenClock.h"
#include "MdsSimulator.h"
#include "WaitUntil.h"
#include "rtDatabase.h"
#include "rtStringGrid.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubServiceClient.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace companystockmargin {

// The frame's model draws on two sources here: caps and names from a SQLite file reached through
// the ZUBDATA alias, and missing names from a simulator reached through the service client and the
// subscription manager. The model and the data module are singletons and have to be reset between
// tests.
class StockMarginFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const QString aliasFile = env.env.dir.filePath("dbalias.ini");
        // The session is pointed at an alias file in the environment's own directory, so the
        // ZUBDATA alias leads to this test's database. TearDown takes the setting back.
        rt::TSession::Default().setConfigFile(aliasFile);
        db = std::make_unique<testpeer::TestDatabase>(env.env.dir.filePath("zub.db"));
        db->writeAlias(aliasFile, QStringLiteral("ZUBDATA"));
        db->addRow("RiskMan_File", {{"TargetSystem", "ORD"}, {"receiverType", 13}, {"receiverID", "DEMO"},
                                    {"attribute", "ComLoanCap"}, {"value", "250000000"}});
        // 00700 has no Traditional Chinese name: its names come from market data.
        db->addRow("StockMarginLoanCap", {{"Symbol", "00005 "}, {"LoanCap", 8000000}, {"EngName", "HSBC"},
                                          {"ChtName", "HSBC-T"}, {"ChsName", "HSBC-S"}, {"Exchange", "SEHK"}});
        db->addRow("StockMarginLoanCap", {{"Symbol", "00700"}, {"LoanCap", 6500000.5}, {"EngName", "TC"},
                                          {"ChsName", "TC-S"}, {"Exchange", "SEHK"}});
        // The first row spells this symbol with a trailing blank. Both must come out as 00005, and
        // the cap of 8,000,000 from the first row has to win over the 1 given here.
        db->addRow("StockMarginLoanCap", {{"Symbol", "00005"}, {"LoanCap", 1}, {"EngName", "DUPLICATE"},
                                          {"ChtName", "D"}, {"ChsName", "D"}, {"Exchange", "SEHK"}});
        // 000001 has no names at all: all four come from its market data, its Simplified
        // name in code page 936.
        db->addRow("StockMarginLoanCap", {{"Symbol", "000001"}, {"LoanCap", 300}});
        mds.setUpdateInterval(0);
        // The port handed to the client below is that of the listening simulator, so listening
        // comes first and a failure ends the set-up.
        ASSERT_TRUE(mds.listen());
        client = std::make_unique<zubServiceClient>(nullptr, "127.0.0.1", mds.port(), false);
        mgr = std::make_unique<TsubMgr>(client.get());
        client->Connect();
        // The connection is made asynchronously, so the tests start only once the client reports
        // it.
        ASSERT_TRUE(kx2test::waitUntil([&] { return client->GetIsConnected(); }));
    }
    // Takes things down from the user inwards: the view before its model, the model before the
    // market-data manager and client, and the data module before the database it reads.
    void TearDown() override {
        view.reset();
        TKx2CompanyStockMarginModel::ResetInstance();
        mgr.reset();
        client.reset();
        TZubDM::ResetInstance();
        db.reset();
        rt::TSession::Default().setConfigFile(QString());
    }
    // Turns the rows below the header into text, one string per row. The last cell is trimmed
    // because its figure may be padded. A search without a match leaves one blank row, which reads
    // "|||".
    QStringList rows() const {
        QStringList out;
        for (int r = 1; r < view->grid->RowCount(); ++r)
            out << QStringList{view->grid->Cells(0, r), view->grid->Cells(1, r), view->grid->Cells(2, r),
                               view->grid->Cells(3, r).trimmed()}
                       .join('|');
        return out;
    }
    // Works the frame as a user would: choose the kind of search, type, press Return. Field 0 has
    // an edit box of its own, while the other kinds share the second box, which is cleared because
    // it may hold the last text.
    void search(int field, const QString& text) {
        view->cmbStockMargin->setCurrentIndex(field);
        QLineEdit* edit = field == 0 ? view->edtSymbol : view->edtFilterInput;
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Declared first and so destroyed last, as the database file and alias file lie in its
    // directory.
    accounttest::AccountEnvironment env;
    std::unique_ptr<testpeer::TestDatabase> db;
    kx2test::FrozenClock clock;
    testpeer::MdsSimulator mds{QStringLiteral(KX2_REPO_DIR "/testpeer/fixtures/mds_instruments.txt")};
    std::unique_ptr<zubServiceClient> client;
    std::unique_ptr<TsubMgr> mgr;
    std::unique_ptr<TKx2CompanyStockMarginFrame> view;
};

TEST_F(StockMarginFixture, CompanyCapAndTheSearches) {
    view.reset(static_cast<TKx2CompanyStockMarginFrame*>(TKx2CompanyStockMarginFrame().Clone()));
    view->show();
    EXPECT_EQ(view->GetTitleCaption(), "Company & Stock Available Margin");
    EXPECT_EQ(view->edtCompanyMargin->text().trimmed(), "250,000,000");
    // The names of 00700 arrive with its static image; the list is told once they are in.
    TKx2CompanyStockMarginModel& model = TKx2CompanyStockMarginModel::GetInstance();
    search(0, "00700");
    // Names from market data arrive after the search has returned. Without this wait the rows and
    // names checked below would depend on timing.
    ASSERT_TRUE(kx2test::waitUntil([&] { return model.Pending.isEmpty(); }));
    // Names match on any part and exchanges only as a whole, both without regard to case: "sb"
    // finds HSBC, "sehk" finds both SEHK rows, "SEH" finds none.
    const struct {
        int field;
        const char* text;
        QStringList rows;
    } cases[] = {
        {0, "00005", {"00005|HSBC|SEHK|8,000,000"}},  // the first of the two rows stays
        {0, "0005", {"|||"}},                         // symbols match whole
        {0, "00700", {"00700|TC|SEHK|6,500,000.5"}},
        {1, "sb", {"00005|HSBC|SEHK|8,000,000"}},
        {1, "c", {"00005|HSBC|SEHK|8,000,000", "00700|TC|SEHK|6,500,000.5"}},
        {2, "sehk", {"00005|HSBC|SEHK|8,000,000", "00700|TC|SEHK|6,500,000.5"}},
        {2, "SEH", {"|||"}},
    };
    for (const auto& c : cases) {
        search(c.field, c.text);
        EXPECT_EQ(rows(), c.rows) << c.text;
    }
    // Captions and figures are shown whole.
    search(2, "SEHK");
    QStringList cut;
    for (int c = 0; c < view->grid->ColCount(); ++c)
        for (int r = 0; r < view->grid->RowCount(); ++r) {
            // A text counts as cut when it is wider than its column less the inset on both sides.
            // Collecting the texts lets a failure name all of them at once.
            const QFont font = view->grid->CellFont(c, r);
            if (view->grid->TextWidth(view->grid->Cells(c, r), &font) >
                view->grid->ColWidths(c) - 2 * rt::TStringGrid::kTextInset)
                cut << view->grid->Cells(c, r);
        }
    EXPECT_EQ(cut.join(u'|').toStdString(), "");
    // Names still empty were filled from market data; given ones were kept.
    EXPECT_EQ(model.Items.Get("00700")->ChtName, QStringLiteral("珍珠數碼"));
    EXPECT_EQ(model.Items.Get("00700")->ChsName, "TC-S");
    // Four rows went into the table, but the two for 00005 share one entry.
    EXPECT_EQ(model.Items.Count(), 3);
    const TStockMarginData* shenhe = model.Items.Get("000001");
    ASSERT_NE(shenhe, nullptr);
    EXPECT_EQ(QStringList({shenhe->EngName, shenhe->ChtName, shenhe->ChsName, shenhe->Exchange}).join(u'|').toStdString(),
              "SHENHE BANK|深河銀行|深河银行|SZSE");
    // With this language the Simplified name is both what is searched and what is shown. Earlier
    // searches matched and listed the English names.
    TUserConfigMgr::GetInstance().StoreIniValue(QStringLiteral("Preference"), QStringLiteral("Language"), QStringLiteral("3"));
    view->cmbStockMargin->setCurrentIndex(1);
    view->edtFilterInput->setText(QStringLiteral("深河"));  // typed through an input method
    QTest::keyClick(view->edtFilterInput, Qt::Key_Return);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("000001|深河银行|SZSE|300")}));
}

// The alias file named here was never written, so the load cannot find its database. The frame
// must say so in the name column and must not keep the failure as a finished load.
TEST_F(StockMarginFixture, AFailedLoadIsShownAndRetried) {
    rt::TSession::Default().setConfigFile(env.env.dir.filePath("none.ini"));
    // The data module is dropped along with the setting, so the next use starts from the new alias
    // file and not from what was opened before.
    TZubDM::ResetInstance();
    view.reset(static_cast<TKx2CompanyStockMarginFrame*>(TKx2CompanyStockMarginFrame().Clone()));
    search(0, "00005");
    EXPECT_FALSE(TKx2CompanyStockMarginModel::GetInstance().Loaded);
    EXPECT_EQ(rows(), (QStringList{"|Stock Available Margin could not be loaded||"}));
    rt::TSession::Default().setConfigFile(env.env.dir.filePath("dbalias.ini"));
    // Only the data module is renewed, while the model stays as the failed load left it. The next
    // search succeeds because Loaded is still false.
    TZubDM::ResetInstance();
    search(0, "00005");
    EXPECT_EQ(rows(), (QStringList{"00005|HSBC|SEHK|8,000,000"}));
}

}  // namespace companystockmargin
