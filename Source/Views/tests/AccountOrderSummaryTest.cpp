// The account order statistics view over a small day: which rows an account shows, the
// charges at the locked rates, the lock itself, and the CSV it writes.

#include "DigitEdit.h"
#include "Kx2AccountOrderSummary.h"
#include "AcctEdit.h"
#include "OrderStatModel.h"
#include "UserConfigMgr.h"
#include "rtDialogs.h"
#include "rtFileDialog.h"
#include "zubOrder.h"
#include "zubOrderModel.h"
#include "exchOrder.h"
#include "zubTrade.h"
#include "rtTreeGrid.h"
#include "rtLanguageModule.h"
#include "CurrencyProcessor.h"
#include "MarketTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

class AccountOrderSummary : public ::testing::Test {
protected:
    AccountOrderSummary() {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "AmountPrecision", "2");
        // A1 sold 100 at 100 (10,000, charges from the minimum); A2 has an unfilled buy.
        for (const char* line : {"o|6|O1|0|00005|10|A1|11|1|4|100|34|100|42|100|23|HKD|5|3|",
                                 "o|6|O2|0|00700|10|A2|11|0|4|500|34|0|23|HKD|5|1|"})
            list.AddOrder(TzubOrder::CreateFromCommand(QByteArray(line)));
        auto model = std::make_unique<orderstatmodel::TOrderStatModel>();
        model->SetOrderList(&list);
        model->SetBySource(true);
        model->LoadAllOrders();
        orderstatmodel::TOrderStatModel::SetInstance(std::move(model));
        previousHook = rt::setDialogHook([this](const rt::DialogRequest& r) {
            messages << r.text;
            return int(rt::mrOk);
        });
        view.reset(static_cast<TKx2AccountOrderSummaryFrm*>(TKx2AccountOrderSummaryFrm().Clone()));
        view->show();
    }
    ~AccountOrderSummary() override {
        view.reset();
        orderstatmodel::TOrderStatModel::SetInstance(nullptr);
        rt::setDialogHook(previousHook);
        rt::setSaveDialogHook({});
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "AmountPrecision", "0");
    }
    // A cell as read: amounts trim their zero decimals to blanks, keeping the column aligned.
    QString cell(const QString& key, const char* field) const {
        return view->CellText(key, QString::fromLatin1(field)).trimmed();
    }
    void show(const char* account) {
        view->eAccount->setText(QString::fromLatin1(account));
        QTest::keyClick(view->eAccount, Qt::Key_Return);
    }

    TZUBOrderList list;
    QStringList messages;
    rt::DialogHook previousHook;
    std::unique_ptr<TKx2AccountOrderSummaryFrm> view;
};

}  // namespace

TEST_F(AccountOrderSummary, AnAccountShowsItsRowsWithChargesAndATotal) {
    show("A1");
    EXPECT_EQ(view->NodeKeys(), (QStringList{":00005:S:A1", "RTotalKey"}));
    const QString row = ":00005:S:A1";
    EXPECT_EQ(cell(row, "RSide"), "Sell");
    EXPECT_EQ(cell(row, "ROrdVal"), "10,000");
    EXPECT_EQ(cell(row, "RBrokerageAmt"), "100");
    EXPECT_EQ(cell(row, "RTransCost"), "11.2");
    EXPECT_EQ(cell(row, "RCr"), "9,888.8");
    EXPECT_EQ(cell("RTotalKey", "RCr"), "9,888.8");

    // An account whose orders have not traded shows its sizes, no charges and no total.
    show("A2");
    EXPECT_EQ(view->NodeKeys(), QStringList{":00700:B:A2"});
    EXPECT_EQ(cell(":00700:B:A2", "RTOrdSize"), "500");
    EXPECT_EQ(cell(":00700:B:A2", "RBrokerageAmt"), "");
}

TEST_F(AccountOrderSummary, RatesCountOnlyOnceLockedAndABadRateIsRefused) {
    show("A1");
    QTest::mouseClick(view->btnSave, Qt::LeftButton);  // unlock
    EXPECT_EQ(view->LockMode(), 0);
    view->edMinBroker->setText("250");
    EXPECT_EQ(cell(":00005:S:A1", "RBrokerageAmt"), "100");
    QTest::mouseClick(view->btnSave, Qt::LeftButton);  // lock
    EXPECT_EQ(cell(":00005:S:A1", "RBrokerageAmt"), "250");

    QTest::mouseClick(view->btnSave, Qt::LeftButton);
    view->edBroker->setText("1..2");
    QTest::mouseClick(view->btnSave, Qt::LeftButton);
    EXPECT_EQ(view->LockMode(), 0);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains("1..2"));
    EXPECT_EQ(view->Rates().MinBrokerage, 250);
    EXPECT_EQ(view->Rates().BrokerageRate, 0.0025);
}

TEST_F(AccountOrderSummary, ExportWritesTheShownRowsAsCsv) {
    QTemporaryDir dir;
    QString proposed;
    rt::setSaveDialogHook([&](const rt::SaveDialogRequest& r) {
        proposed = r.fileName;
        return dir.filePath(QStringLiteral("aos.csv"));
    });
    EXPECT_TRUE(view->btnExportClick().isEmpty());  // no account, nothing to export
    show("A1");
    const QString written = view->btnExportClick();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(proposed.startsWith("AccountOrderStatistic-") && proposed.endsWith("-A1"))
        << proposed.toStdString();
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(
        bytes.startsWith("\xEF\xBB\xBF"
                         "Account,Symbol,B/S,"))
        << bytes.left(40).constData();
    const QList<QByteArray> lines = bytes.mid(3).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).endsWith('\r'));
    EXPECT_TRUE(lines.at(1).startsWith("\"\tA1\",\"\t00005\",\"\tSell\""))
        << lines.at(1).constData();
}

// A row that changes takes its price levels (and the total) out of the tree at once, while
// the grid's redraw waits for the end of the burst: in between the grid shows only nodes the
// view still holds (it once kept the freed ones and drew other rows' levels in their place).
TEST_F(AccountOrderSummary, AChangedRowsGridHoldsOnlyTheNodesOfTheTree) {
    TzubOrder* sold = list.getOrderByOrderNum(QStringLiteral("O1"));
    ASSERT_NE(sold, nullptr);
    list.AddExchOrder(
        TexchOrder::CreateFromCommand(QByteArray("o|7|E1|6|O1|0|00005|10|A1|11|1|4|100|")));
    list.AddTrade(
        TzubTrade::CreateFromCommand(QByteArray("o|8|T1|7|E1|6|O1|0|00005|11|1|3|100|4|60|5|3|")));
    list.AddTrade(
        TzubTrade::CreateFromCommand(QByteArray("o|8|T2|7|E1|6|O1|0|00005|11|1|3|99.5|4|40|5|3|")));
    orderstatmodel::TOrderStatModel* model = orderstatmodel::TOrderStatModel::GetInstance();
    model->Reload();
    show("A1");
    const auto treeNodes = [&] {
        QSet<rt::TTreeGridNode*> nodes;
        std::function<void(rt::TTreeGridNode*)> walk = [&](rt::TTreeGridNode* node) {
            for (int i = 0; i < node->NodeCount(); ++i) {
                nodes.insert(node->NodeChild(i));
                walk(node->NodeChild(i));
            }
        };
        walk(view->OrderStatGrid->RootNode());
        return nodes;
    };
    const auto gridHoldsTheTree = [&](const char* when) {
        const QSet<rt::TTreeGridNode*> nodes = treeNodes();
        EXPECT_EQ(view->OrderStatGrid->RowCount() - 1, nodes.size()) << when;
        for (int row = 1; row < view->OrderStatGrid->RowCount(); ++row)
            EXPECT_TRUE(nodes.contains(view->OrderStatGrid->GetNodeAtRow(row)))
                << when << " row " << row;
    };
    // The row, its two levels and the total.
    gridHoldsTheTree("shown");
    EXPECT_EQ(treeNodes().size(), 4);
    // The second fill is taken back: the row is shown again with one level, within the burst.
    list.DeleteTrade(QStringLiteral("T2"));
    model->QueueOrder(sold);
    gridHoldsTheTree("within the burst");
    QCoreApplication::processEvents();
    gridHoldsTheTree("after the burst");
    EXPECT_EQ(treeNodes().size(), 3);
}

// A stock, an index future (50 a point) and a copper prompt of the metal exchange (25 tonnes
// a lot, in US dollars at 7.80), each bought in one fill. By hand: the trade value is price x
// quantity x contract size in Hong Kong dollars; the average is the price paid per unit, as
// quoted; the brokerage and cost are the typed rates (0.25 %, at least 100; 0.112 % with stamp
// duty, 0.012 % without) of the price paid per unit times the quantity, in Hong Kong dollars.
TEST(AccountOrderSummaryKinds, EachRowsAverageIsItsPricePerUnitAndItsChargesArePerUnitPaid) {
    OfflineMarketFeed feed;
    feed.staticImage("00005", "0|00005|22|1|403|Y|504|1|");
    feed.staticImage("HSIZ4", "0|HSIZ4|22|2|403|N|504|50|");
    feed.staticImage("CA-CASH", "0|CA-CASH|22|2|504|25|");
    TCurrencyProcessor::GetInstance().SetRate("USD", 7.8);
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "AmountPrecision", "2");
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "defaultprecision", "2");
    TZUBOrderList list;
    const char* lines[][3] = {{"o|6|K1|0|00005|10|A1|11|0|4|1000|34|1000|42|61.5|23|HKD|5|3|",
                               "o|7|KE1|6|K1|0|00005|10|A1|11|0|4|1000|",
                               "o|8|KT1|7|KE1|6|K1|0|00005|11|0|3|61.5|4|1000|5|3|"},
                              {"o|6|K2|0|HSIZ4|10|A1|11|0|4|2|34|2|42|19793|23|HKD|5|3|"
                               "487|402=30,netFee=10.54|",
                               "o|7|KE2|6|K2|0|HSIZ4|10|A1|11|0|4|2|",
                               "o|8|KT2|7|KE2|6|K2|0|HSIZ4|11|0|3|19793|4|2|5|3|"},
                              {"o|6|K3|0|CA-CASH|10|A1|11|0|4|3|34|3|42|8700|23|USD|5|3|",
                               "o|7|KE3|6|K3|0|CA-CASH|10|A1|11|0|4|3|",
                               "o|8|KT3|7|KE3|6|K3|0|CA-CASH|11|0|3|8700|4|3|5|3|"}};
    for (const auto& l : lines) {
        list.AddOrder(TzubOrder::CreateFromCommand(QByteArray(l[0])));
        list.AddExchOrder(TexchOrder::CreateFromCommand(QByteArray(l[1])));
        list.AddTrade(TzubTrade::CreateFromCommand(QByteArray(l[2])));
    }
    auto model = std::make_unique<orderstatmodel::TOrderStatModel>();
    model->SetOrderList(&list);
    model->LoadAllOrders();
    orderstatmodel::TOrderStatModel::SetInstance(std::move(model));
    std::unique_ptr<TKx2AccountOrderSummaryFrm> view(
        static_cast<TKx2AccountOrderSummaryFrm*>(TKx2AccountOrderSummaryFrm().Clone()));
    view->show();
    view->eAccount->setText(QStringLiteral("A1"));
    QTest::keyClick(view->eAccount, Qt::Key_Return);
    const auto number = [&view](const QString& key, const char* field) {
        return QString(view->CellText(key, QString::fromLatin1(field)))
            .remove(u',')
            .trimmed()
            .toDouble();
    };
    // A future pays its exchange's charges an order (the fee table's HKFE: commission 30,
    // levy 0.54 and trading fee 10, at no rate of the value), which the typed rates do not
    // hold: no stock minimum of 100 on it. HSIZ4's order states what the server charged it,
    // which its row shows; the copper's states nothing, so its charges are not known, nor the
    // total's.
    const double hkfeCommission = std::max(0 * 19793.0, 30.0),
                 hkfeCost = std::max(0 * 19793.0, 0.54) + std::max(0 * 19793.0, 10.0);
    const struct {
        const char* symbol;
        double qty, price, size, rate;
        bool charged;
        double brokerage, cost;
    } rows[] = {{"00005", 1000, 61.5, 1, 1, true, 153.75, 68.88},
                {"HSIZ4", 2, 19793, 50, 1, true, hkfeCommission, hkfeCost},
                {"CA-CASH", 3, 8700, 25, 7.8, false, 0, 0}};
    double value = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.symbol);
        QString key;
        for (const QString& k : view->NodeKeys())
            if (k.contains(QLatin1String(r.symbol)) && !k.startsWith(QLatin1String("Trade:")))
                key = k;
        ASSERT_FALSE(key.isEmpty());
        const double paid = r.qty * r.price * r.rate;
        const double rowValue = paid * r.size;
        EXPECT_NEAR(number(key, "RVWapOfFills"), r.price, 0.005);
        EXPECT_NEAR(number(key, "ROrdVal"), rowValue, 0.005);
        value += rowValue;
        if (!r.charged) {
            for (const char* field : {"RBrokerageAmt", "RTransCost", "RDr", "RCr"})
                EXPECT_EQ(view->CellText(key, QString::fromLatin1(field)).trimmed(), QString())
                    << field;
            continue;
        }
        // 61,500 at 0.25 % is 153.75 (above the minimum); 0.112 % with stamp duty is 68.88.
        EXPECT_NEAR(number(key, "RBrokerageAmt"), r.brokerage, 0.005);
        EXPECT_NEAR(number(key, "RTransCost"), r.cost, 0.005);
        EXPECT_NEAR(number(key, "RDr"), rowValue + r.brokerage + r.cost, 0.005);
    }
    EXPECT_NEAR(number(QStringLiteral("RTotalKey"), "ROrdVal"), value, 0.005);
    for (const char* field : {"RBrokerageAmt", "RTransCost", "RDr"})
        EXPECT_EQ(view->CellText(QStringLiteral("RTotalKey"), QString::fromLatin1(field)).trimmed(),
                  QString())
            << field;

    // A second order of HSIZ4, 1 at 19,800, is charged as an order of its own: the row pays
    // the exchange's charges twice, not once on its value.
    list.AddOrder(TzubOrder::CreateFromCommand(QByteArray(
        "o|6|K5|0|HSIZ4|10|A1|11|0|4|1|34|1|42|19800|23|HKD|5|3|487|402=30,netFee=10.54|")));
    list.AddExchOrder(
        TexchOrder::CreateFromCommand(QByteArray("o|7|KE5|6|K5|0|HSIZ4|10|A1|11|0|4|1|")));
    list.AddTrade(TzubTrade::CreateFromCommand(
        QByteArray("o|8|KT5|7|KE5|6|K5|0|HSIZ4|11|0|3|19800|4|1|5|3|")));
    orderstatmodel::TOrderStatModel::GetInstance()->LoadAllOrders();
    QTest::mouseClick(view->bRefresh, Qt::LeftButton);
    for (const QString& k : view->NodeKeys())
        if (k.contains(QLatin1String("HSIZ4")) && !k.startsWith(QLatin1String("Trade:"))) {
            EXPECT_NEAR(number(k, "RBrokerageAmt"), 2 * hkfeCommission, 0.005);
            EXPECT_NEAR(number(k, "RTransCost"), 2 * hkfeCost, 0.005);
            EXPECT_NEAR(number(k, "RDr"),
                        (2 * 19793 + 19800) * 50.0 + 2 * (hkfeCommission + hkfeCost), 0.005);
        }

    // A mini future whose contract size is not known: its row shows no value, average or
    // charges, and the total, which would lack it, none either.
    feed.staticImage("MHIZ4", "0|MHIZ4|22|2|");
    list.AddOrder(TzubOrder::CreateFromCommand(
        QByteArray("o|6|K4|0|MHIZ4|10|A1|11|0|4|1|34|1|42|19800|23|HKD|5|3|")));
    list.AddExchOrder(
        TexchOrder::CreateFromCommand(QByteArray("o|7|KE4|6|K4|0|MHIZ4|10|A1|11|0|4|1|")));
    list.AddTrade(TzubTrade::CreateFromCommand(
        QByteArray("o|8|KT4|7|KE4|6|K4|0|MHIZ4|11|0|3|19800|4|1|5|3|")));
    orderstatmodel::TOrderStatModel::GetInstance()->LoadAllOrders();
    QTest::mouseClick(view->bRefresh, Qt::LeftButton);
    QString mini;
    for (const QString& k : view->NodeKeys())
        if (k.contains(QLatin1String("MHIZ4")) && !k.startsWith(QLatin1String("Trade:")))
            mini = k;
    ASSERT_FALSE(mini.isEmpty());
    for (const char* field : {"ROrdVal", "RVWapOfFills", "RBrokerageAmt", "RDr"})
        EXPECT_EQ(view->CellText(mini, QString::fromLatin1(field)).trimmed(), QString()) << field;
    EXPECT_EQ(view->CellText(QStringLiteral("RTotalKey"), QStringLiteral("ROrdVal")).trimmed(),
              QString());
    view.reset();
    orderstatmodel::TOrderStatModel::SetInstance(nullptr);
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "AmountPrecision", "0");
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "defaultprecision", "0");
    TCurrencyProcessor::ResetInstance();
}

// In Simplified Chinese every column's caption shows whole in its title, measured in the font
// the title is painted in (which takes the desk's spacing and hinting from the grid's font).
TEST_F(AccountOrderSummary, InChineseEveryColumnTitleShowsWhole) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    ASSERT_TRUE(rt::LoadNewResourceModule(program, 2052));
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "Language", 3);
    const QFont desk = QApplication::font();
    QFont spaced = desk;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    QApplication::setFont(spaced);
    view.reset(static_cast<TKx2AccountOrderSummaryFrm*>(TKx2AccountOrderSummaryFrm().Clone()));
    view->show();
    rt::TTreeGrid* grid = view->OrderStatGrid;
    for (int c = 0; c < grid->ColCount(); ++c) {
        const rt::TTreeGridColumn& column = grid->Column(c);
        if (!column.Visible)
            continue;
        SCOPED_TRACE(column.Caption.toStdString());
        const QFont painted = column.TitleFont->resolve(grid->font());
        EXPECT_GE(column.Width, QFontMetrics(painted, grid).horizontalAdvance(column.Caption) + 5);
    }
    EXPECT_EQ(grid->Column(5).Caption, QStringLiteral("成交成交量加权平均价"));
    QApplication::setFont(desk);
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "Language", 1);
    rt::resetResourceModule();
}
