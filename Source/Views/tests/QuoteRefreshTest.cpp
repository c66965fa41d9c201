// The quote refresh view: what it sends the exchange gateway and what its symbol box takes.

#include "LoopbackClient.h"
#include "AEExchangeAction.h"
#include "Kx2AMSPriceView.h"
#include "Kx2PageView.h"
#include "Kx2QuoteRefresh.h"
#include "Kx2Utils.h"
#include "OrderEnvironment.h"
#include "OrderServerSimulator.h"
#include "SymbolHistoryEdit.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "pageFr.h"
#include "rtStringList.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SentLines : public TExchangeEnquiry {
public:
    explicit SentLines(QStringList& sent) : TExchangeEnquiry(nullptr), m_sent(sent) {}
    bool SendMessage(const QString& text) override {
        m_sent << text;
        return true;
    }

private:
    QStringList& m_sent;
};

class QuoteRefresh : public ::testing::Test {
protected:
    QuoteRefresh() {
        orderITS::SetInstance(&its);
        view.reset(static_cast<TKx2QuoteRefreshFrame*>(TKx2QuoteRefreshFrame().Clone()));
        view->show();
    }
    ~QuoteRefresh() override {
        view.reset();
        orderITS::SetInstance(nullptr);
        TAEExchangeEnquiry::SetInstance(nullptr);
    }

    ordertest::OrderEnvironment env{2};
    orderITS its;
    std::unique_ptr<TKx2QuoteRefreshFrame> view;
};

// AE-Mode: the refresh travels inside the order server's AE session, which holds it until
// the session is verified.
TEST_F(QuoteRefresh, SendsThePriceOrThePageAsked) {
    const struct {
        bool price, page;
        const char* symbol;
        const char* line;
    } cases[] = {
        {false, false, "00005", ""},
        {true, false, "", ""},
        {true, false, "00005", "ORD|direct|SEHK|price|00005|"},
        {false, true, "2", "ORD|direct|SEHK|page|2|"},
        {true, false, "00005|X", ""},  // pasted or restored: it would change the command
    };
    for (const auto& c : cases) {
        const qsizetype before = its.pendingList().size();
        view->cbPrice->setChecked(c.price);
        view->cbPage->setChecked(c.page);
        view->eSymbol->setEditText(QString::fromLatin1(c.symbol));
        QTest::mouseClick(view->btnOK, Qt::LeftButton);
        EXPECT_EQ(its.pendingList().mid(before).join(u';'), QString::fromLatin1(c.line))
            << c.symbol;
    }
    // The two kinds exclude each other; a click on a caption ticks its box.
    view->cbPrice->setChecked(true);
    QTest::mouseClick(view->lblPage, Qt::LeftButton);
    EXPECT_TRUE(view->cbPage->isChecked());
    EXPECT_FALSE(view->cbPrice->isChecked());

    // Other modes keep the base sender.
    QStringList sent;
    TExchangeEnquiry::SetInstance(std::make_unique<SentLines>(sent));
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    view->cbPrice->setChecked(true);
    view->eSymbol->setEditText(QStringLiteral("00005"));
    QTest::mouseClick(view->btnOK, Qt::LeftButton);
    EXPECT_EQ(sent, QStringList{"direct|SEHK|price|00005|"});
    TExchangeEnquiry::SetInstance(nullptr);
}

TEST_F(QuoteRefresh, SymbolBoxTakesCodesOnly) {
    view->eSymbol->setEditText(QString());
    QTest::keyClicks(view->eSymbol->lineEdit(), "5*|");
    EXPECT_EQ(view->eSymbol->currentText(), "5");
    view->eSymbolExit();
    EXPECT_EQ(view->eSymbol->currentText(), "00005");
}

TEST_F(QuoteRefresh, LayoutKeepsTheKindAndTheSymbol) {
    view->SetLayoutData(GetBytes("RefreshType=2,Symbol=00700"));
    EXPECT_TRUE(view->cbPage->isChecked());
    EXPECT_FALSE(view->cbPrice->isChecked());
    EXPECT_EQ(view->eSymbol->currentText(), "00700");
    view->cbPrice->setChecked(true);  // both ticked: the price wins
    EXPECT_EQ(GetString(view->GetLayoutData()), "RefreshType=1,Symbol=00700");
    view->SetLayoutData(GetBytes("RefreshType=7"));
    EXPECT_FALSE(view->cbPage->isChecked() || view->cbPrice->isChecked());
    EXPECT_EQ(GetString(view->GetLayoutData()), "");
}

TEST_F(QuoteRefresh, PageLayoutNamesThePage) {
    std::unique_ptr<TKx2PageFrame> page(static_cast<TKx2PageFrame*>(TKx2PageFrame().Clone()));
    EXPECT_EQ(GetString(page->GetLayoutData()), "");  // saved without a page: reopens empty
    page->SetLayoutData(GetBytes("Key=00003"));  // as layouts of before were written
    EXPECT_EQ(page->Frame()->symbol(), "00003");
    EXPECT_EQ(GetString(page->GetLayoutData()), "Symbol=00003");
    page->SetLayoutData(GetBytes("Symbol=00001"));
    EXPECT_EQ(page->Frame()->symbol(), "00001");
}

}  // namespace

namespace {

// The program's own enquiry service: its link of "ZUB_ORD" holds every line until a session
// is verified on it, which nothing asks for; the refresh reaches the gateway on the login
// user's order-command link.
TEST(QuoteRefreshLoopback, TheRefreshReachesTheServerOnTheOrderLink) {
    ordertest::OrderEnvironment env{0};
    testpeer::OrderServerSimulator server;
    ASSERT_TRUE(server.loadFixtureText("user U1 A1\n"));
    ASSERT_TRUE(server.listen());
    // As in the demo, the enquiry's own link reaches the same server.
    env.dir.write("zub.ini", QStringLiteral("[CLIENT APP]\nApplicationID=KX2TEST\n"
                                            "[ZUB_ORD]\nhost=127.0.0.1\nport=%1\n")
                                 .arg(server.ord().port())
                                 .toLatin1());
    zubIniReset();
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    TServerInstance* instance = manager->AddServerInstance("ZUB01");
    manager->AddZubId("U1", false, "ZUB01");
    manager->AddZubId("U1", true, "ZUB01");
    zubServiceClient* ord = kx2test::loopbackClient(instance, "ORD", server.ord().port());
    ord->Connect();
    ASSERT_TRUE(kx2test::waitUntil([ord] { return ord->GetActive(); }));
    TExchangeEnquiry::SetInstance(nullptr);  // made on first use, as in the program

    std::unique_ptr<TKx2QuoteRefreshFrame> view(
        static_cast<TKx2QuoteRefreshFrame*>(TKx2QuoteRefreshFrame().Clone()));
    view->show();
    view->cbPrice->setChecked(true);
    view->eSymbol->setEditText(QStringLiteral("00005"));
    QTest::mouseClick(view->btnOK, Qt::LeftButton);
    EXPECT_TRUE(kx2test::waitUntil([&server] {
        return server.commands().contains("direct|SEHK|price|00005|");
    })) << server.commands().join(' ').toStdString();
    view.reset();
    TExchangeEnquiry::SetInstance(nullptr);
}

TEST(AMSPriceLayout, TheSymbolTravelsAsSymbol) {
    ordertest::OrderEnvironment env{2};
    std::unique_ptr<TKx2AMSPriceFrm> view(static_cast<TKx2AMSPriceFrm*>(TKx2AMSPriceFrm().Clone()));
    const auto symbolOf = [&view] {
        rt::TStringList pairs;
        pairs.SetCommaText(GetString(view->GetLayoutData()));
        return pairs.IndexOfName("Code") < 0 ? pairs.Values("symbol") : QStringLiteral("Code!");
    };
    view->SetLayoutData(GetBytes("Code=00700"));  // as layouts of before were written
    EXPECT_EQ(symbolOf(), "00700");
    view->SetLayoutData(GetBytes("symbol=00005"));
    EXPECT_EQ(symbolOf(), "00005");
}

}  // namespace
