// The settlement import: each line of the file judged and turned into its command, and the
// error file that accounts for every line not sent.
#include "AccountTestSupport.h"

#include "Kx2SettlementImport.h"
#include "FormChild.h"
#include "OrderActionControl.h"
#include "rtClock.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Settings with U1 as user, A1 as the one known account and HKD and USD as the known currencies;
// with no argument all four rights are held. The rights are captured by value because the function
// outlives this call.
TSettlementImportSettings settings(const QStringList& rights = {"CD", "CW", "SD", "SW"}) {
    TSettlementImportSettings s;
    s.User = "U1";
    s.HasEntitlement = [rights](const QString& code) { return rights.contains(code); };
    s.AccountKnown = [](const QString& account) { return account == "A1"; };
    s.CurrencyKnown = [](const QString& code) { return code == "HKD" || code == "USD"; };
    return s;
}

const QString kFlags = "40|2105344|";

// Runs the line check alone, with no view, file or service. A good line gives code -1 and its
// command; a refused line gives the number of its reason and must give no command.
TEST(SettlementImportLine, EveryCodeAndTheCommandsOfGoodLines) {
    // Six fields are needed and a seventh, the currency, may follow; five or eight give 5. The
    // empty seventh field of the SECUR line passes, but on a cash line it gives 6. Action D is
    // 11|1 for cash and 11|0 for securities. Literals such as "rem\x1b" "ark" are split because
    // the hex escape would otherwise take the letter a as one more digit.
    struct {
        const char* line;
        int code;
        const char* command;
    } cases[] = {
        {"A1,CASH,,D,1000,R", -1,
         "depositcash|0|HKD|3|1000|4|1|10|A1|11|1|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|74|P:R|"},
        {"A1, cash ,,D,1000,,usd", -1,
         "depositcash|0|HKD|3|1000|4|1|10|A1|11|1|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|23|USD|"},
        {"A1,SEHK,5,W,200,a|b", -1,
         "depositsecurity|0|00005|3|0|4|200|10|A1|11|1|13|U1|20|MANU|40|2105344|490|2|400|S|5|5|74|P:a&#124;b|"},
        {"A1,SECUR,700,D,100,,", -1,
         "depositsecurity|0|00700|3|0|4|100|10|A1|11|0|13|U1|20|MANU|40|2105344|490|2|400|S|5|5|"},
        {"X9,CASH,,D,10,", 0, ""},
        {"X9,BOND,,D,10,", 1, ""},  // the market is told before the account
        {"A1,SEHK,,D,10,", 2, ""},
        {"A1,CASH,,X,10,", 3, ""},
        {"A1,CASH,,D,0,", 4, ""},
        {"A1,CASH,,D,abc,", 4, ""},
        {"A1,SEHK,5,D,100.5,", 4, ""},
        {"A1,SEHK,5,D,0,", 4, ""},
        {"A1,CASH,,D,10", 5, ""},
        {"A1,CASH,,D,10,,HKD,x", 5, ""},
        {"A1,CASH,,D,10,\"r\"", 5, ""},
        {"A1,CASH,,D,10,,", 6, ""},  // an empty seventh field on a cash line
        {"A1,CASH,,D,10,,JPY", 6, ""},
        // A control character in any field never reaches the command; the amount is the
        // number alone, nothing skipped around it.
        {"A1,CASH,,D,100\x01,", 4, ""},
        {"A1,CASH,,D,\x1b" "100,", 4, ""},
        {"A1,CASH,,D,1e3,", 4, ""},
        {"A1,CASH,,D,+5,", 4, ""},
        {"A1,CASH,,D,1.5.0,", 4, ""},
        {"A1,SEHK,5,D,+100,", 4, ""},
        {"A1,CASH,,D,10,rem\x1b" "ark", 5, ""},
        {"A1\x7f,CASH,,D,10,", 5, ""},
        {"A1,SEHK,5\x02,D,10,", 5, ""},
        {"A1,CASH,,D,10,,US\x01" "D", 5, ""},
        {"A1,CASH,,D,10.25,", -1,
         "depositcash|0|HKD|3|10.25|4|1|10|A1|11|1|13|U1|20|MANU|40|2105344|490|1|400|S|5|5|"},
    };
    for (const auto& c : cases) {
        const TSettlementImportLine result = CheckSettlementImportLine(c.line, settings());
        EXPECT_EQ(result.Code, c.code) << c.line;
        EXPECT_EQ(result.Command, QString::fromLatin1(c.command)) << c.line;
    }
    // The currency of the file with ST_Symbol; the credit-transfer pair when offered and
    // ticked; the flag word of condition type 2.
    TSettlementImportSettings s = settings();
    // With ST_Symbol the usd field fills both tag 0 and tag 23; without it, as in the table, tag 0
    // stays HKD.
    s.ST_Symbol = true;
    s.SettlementCT = s.CreditTicked = true;
    s.ConditionType = 2;
    EXPECT_EQ(CheckSettlementImportLine("A1,CASH,,D,5,,usd", s).Command,
              "depositcash|0|USD|3|5|4|1|10|A1|11|1|13|U1|20|MANU|40|2105600|490|1|400|S|5|5|23|USD|485|SIO|486|CT|");
    // Without CW every cash withdrawal is refused, deposits still pass.
    const TSettlementImportSettings noCW = settings({"CD", "SD", "SW"});
    EXPECT_EQ(CheckSettlementImportLine("A1,CASH,,W,5,", noCW).Code, 7);
    EXPECT_EQ(CheckSettlementImportLine("A1,CASH,,D,5,", noCW).Code, -1);
}

// Runs whole files through the import view. SetUp registers a service that records each command
// and answers with `accept`; import() writes a file, lets the view read it and returns the lines
// of the error file. The view is made last, after the settings, rights and accounts it works with.
class SettlementImportFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The error file's name contains the clock's time, so the clock is frozen to make the name
        // predictable.
        rt::Clock::freeze(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
        accounts = std::make_unique<accounttest::AccountEnvironment>("settlementimport=Y\n");
        TKx2ApplicationProfile::GetInstance().Mode = 0;
        accounts->env.session->setLogin("U1", "pw");
        accounts->env.session->grant({"SIMAKER", "CD", "SD", "SW"});
        accounts->model->add("A1", "U1");
        TCurrencyProcessor::GetInstance().AddCurrencies({"HKD", "USD"});
        service = std::make_unique<TOrderActionControl>();
        service->OnSend = [this](const QByteArray& data, const QString&, int, int) {
            sent << QString::fromLatin1(data);
            // Read at each send, so a test can make the service refuse by setting it to false.
            return accept;
        };
        TOrderActionControl::SetInstance(service.get());
        view.reset(static_cast<TKx2SettlementImport*>(TKx2SettlementImport().Clone()));
    }
    // The view goes before the service, and the global pointer is withdrawn before the service is
    // freed. The clock is released too, since a frozen time would otherwise reach later tests.
    void TearDown() override {
        view.reset();
        TOrderActionControl::SetInstance(nullptr);
        service.reset();
        accounts.reset();
        rt::Clock::reset();
    }
    // Bytes are written as given, NUL included, and the file is closed before the import so that
    // none of them is still buffered. A missing error file gives a marker text that matches no
    // expected list. Blank lines are skipped in the split, so they would not be noticed.
    QStringList import(const QByteArray& content) {
        const QString path = dir.filePath("in.csv");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        f.close();
        view->ImportPath(path);
        QFile e(view->ErrorFilePath());
        if (!e.open(QIODevice::ReadOnly))
            return {"<no error file>"};
        return QString::fromLatin1(e.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    std::unique_ptr<accounttest::AccountEnvironment> accounts;
    std::unique_ptr<TOrderActionControl> service;
    std::unique_ptr<TKx2SettlementImport> view;
    QStringList sent;
    bool accept = true;
};

const QString kErrorHeader = "Status,Account Code,Market,Currency/Symbol,Action Code,Amount,Remarks,Currency";

TEST_F(SettlementImportFile, OfferedBySettingAndRights) {
    EXPECT_TRUE(view->GetIsVisible());
    accounts->configure("settlementimport=N\n");
    EXPECT_FALSE(TKx2SettlementImport().GetIsVisible());
}

TEST_F(SettlementImportFile, EmptyAndHeaderOnlyFilesLeaveOnlyTheHeader) {
    EXPECT_EQ(import(""), QStringList{kErrorHeader});
    EXPECT_EQ(QFileInfo(view->ErrorFilePath()).fileName(), "SettlementError(2026-3-4 090507).csv");
    // The file name counts in seconds, so the clock moves on before a second import to give it an
    // error file of its own.
    rt::Clock::advance(1000);
    EXPECT_EQ(import("Account,Market,Symbol,Action,Amount,Remarks\r\n"), QStringList{kErrorHeader});
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(SettlementImportFile, GoodLinesAreSentAndEveryOtherLineIsWrittenWithItsReason) {
    // The first line is a header and is skipped. Of the five data lines two go out, the second
    // despite blanks and lower case; then W lacks its right, quotes break the format and B7 is
    // unknown. A refused line is written back with the reason put in front.
    const QStringList errors = import("header\r\n"
                                      "A1,CASH,,D,1000,first\r\n"
                                      " A1 , sehk , 5 , D , 100 , \r\n"
                                      "A1,CASH,,W,50,\r\n"
                                      "A1,\"CASH\",,D,1,\r\n"
                                      "B7,CASH,,D,1,\r\n");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.at(0).startsWith("depositcash|0|HKD|3|1000|"));
    EXPECT_TRUE(sent.at(1).startsWith("depositsecurity|0|00005|"));
    EXPECT_EQ(errors, (QStringList{kErrorHeader, "NO Entitlement,A1,CASH,,W,50,", "Format Error,A1,\"CASH\",,D,1,",
                                   "Account Invalid,B7,CASH,,D,1,"}));
    // A command the service does not take is written down too, not lost.
    accept = false;
    rt::Clock::advance(1000);
    EXPECT_EQ(import("header\r\nA1,CASH,,D,5,\r\n"), (QStringList{kErrorHeader, "Not Sent,A1,CASH,,D,5,"}));
    // A NUL in the file is refused with its line named, nothing sent.
    accept = true;
    sent.clear();
    rt::Clock::advance(1000);
    // The NUL is added as a single character, since a string literal would end there when turned
    // into a byte array. The second line is refused as well, for the escape character in its
    // remark.
    EXPECT_EQ(import(QByteArray("header\r\nA1,CASH,,D,100") + '\0' + ",\r\nA1,CASH,,D,7,x\x1by\r\n"),
              (QStringList{kErrorHeader, QStringLiteral("Amount Error,A1,CASH,,D,100") + QChar(0) + u',',
                           "Format Error,A1,CASH,,D,7,x\x1by"}));
    EXPECT_TRUE(sent.isEmpty());
}

}  // namespace

// The dialog as a user opens it: its import button drawn whole below the credit-transfer box,
// or filling the dialog without that box.
TEST_F(SettlementImportFile, TheImportButtonIsDrawnWholeInTheDialog) {
    for (const char* ct : {"N", "Y"}) {
        SCOPED_TRACE(ct);
        accounts->configure(QByteArray("settlementimport=Y\nSettlementCT=") + ct + "\n");
        auto* shown = static_cast<TKx2SettlementImport*>(TKx2SettlementImport().Clone());
        std::unique_ptr<TFormChild> host(new TFormChild(nullptr, shown));
        host->show();
        // Lets pending show and layout events run, so the sizes read below are those of the dialog
        // as laid out.
        QApplication::processEvents();
        const QImage image = host->grab().toImage();
        if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
            image.save(QDir(dirName).filePath(QStringLiteral("settlementimport-%1.png").arg(ct)));
        QPushButton* button = shown->findChild<QPushButton*>(QStringLiteral("btnImport"));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(shown->rect().contains(button->geometry())) << button->geometry().height();
        EXPECT_GE(button->height(), 60);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width());
        QCheckBox* box = shown->findChild<QCheckBox*>(QStringLiteral("cbCreditTransfer"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isVisible(), *ct == 'Y');
        // Overlap is tested only when the box is shown, as a hidden widget's geometry says nothing
        // about what is drawn.
        if (*ct == 'Y')
            EXPECT_FALSE(box->geometry().intersects(button->geometry()));
    }
}
