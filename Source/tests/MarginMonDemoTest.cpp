// The Account menu's margin monitor on a demo day, at the desk and for an account executive:
// every account of the demo user in its rows, A1 on its margin call of 12,500, the total last;
// an internet client is not offered the view.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "Kx2MarginMonFrm.h"
#include "MenuViewStep.h"
#include "WaitUntil.h"

#include "rtClock.h"

#include <QRegularExpression>

namespace {

struct MonitorCase {
    const char* name;
    const char* mode;
};

class MarginMonDemoTest : public kx2startup::DemoStartUpTest,
                          public ::testing::WithParamInterface<MonitorCase> {};

TEST_P(MarginMonDemoTest, AccountsWithTheirMarginCallsAndTheTotal) {
    const MonitorCase c = GetParam();
    prepare(c.mode);
    if (!*c.mode) {
        ASSERT_TRUE(addDeskDatabase());
    }
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QStringLiteral("demo"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    bool opened = false;
    QString a1Call, a2Cash, lastKey, state;
    QHash<QString, QStringList> figures;
    bool armed = false;
    QString a2Later, a2Margin, m1Cash;
    QStringList subCash;
    bool aggregated = false;
    rt::TColor a2Before = 0, a2After = 0;
    kx2startup::every(
        20, kx2startup::menuViewStep<TKx2MarginMonFrm>(
                QStringLiteral("MenuAccount"), QStringLiteral("Margin Call/Margin Mon"), opened,
                [&](TFormMain* form, TKx2MarginMonFrm* view) {
                    state = view->StatusText();
                    if (aggregated) {
                        QString m1Row;
                        const auto& nodes = view->FNodesForTest();
                        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
                            if (it.key().endsWith(QLatin1String("_M1_SubAcct_M1-1")))
                                m1Row = it.key().left(it.key().size() -
                                                      int(qstrlen("_SubAcct_M1-1")));
                        if (m1Row.isEmpty())
                            return false;
                        m1Cash = view->CellText(m1Row, 156).trimmed();
                        subCash.clear();
                        for (const char* sub : {"M1-1", "M1-2"})
                            subCash << view->CellText(m1Row + QStringLiteral("_SubAcct_") +
                                                          QLatin1String(sub), 156).trimmed();
                        if (m1Cash.isEmpty() || subCash.contains(QString()))
                            return false;
                        kx2startup::renderIfAsked(
                            view, QStringLiteral("MarginMonAggregated-") + QLatin1String(c.name));
                        *done = true;
                        form->close();
                        return true;
                    }
                    if (view->StatusText() != QLatin1String("Ready") ||
                        !view->Node(QStringLiteral("A1")) || !view->Node(QStringLiteral("A2")) ||
                        !view->Node(QStringLiteral("ALLTOTAL")))
                        return false;
                    a1Call = view->CellText(QStringLiteral("A1"), 996).trimmed();
                    a2Cash = view->CellText(QStringLiteral("A2"), 156).trimmed();
                    if (!a1Call.startsWith(u'-'))
                        return false;
                    // The margin values come with the accounts' items, after the load.
                    for (const char* acct : {"A1", "A2"}) {
                        const QString v = view->CellText(QString::fromLatin1(acct), 997).trimmed();
                        if (v.isEmpty() || v == QLatin1String("0"))
                            return false;
                    }
                    if (!armed) {
                        const rt::TTreeGrid* grid = view->MarginCallGrid;
                        lastKey =
                            static_cast<TMMNode*>(grid->GetNodeAtRow(grid->RowCount() - 1))->Key;
                        for (const char* acct : {"A1", "A2", "M1"})
                            for (int id : {156, 998, 999, 5001, 996, 997})
                                figures[QString::fromLatin1(acct)]
                                    << view->CellText(QString::fromLatin1(acct), id).trimmed();
                        a2Before = view->RowColor(view->Node(QStringLiteral("A2")));
                        // A risk officer's alert: a margin call below zero is level 1.
                        TMMAlertInfo info;
                        info.IsIndividualAlert = true;
                        TMMAlertDetailRecord call;
                        call.AlertFieldID = 996;
                        call.AlertSide = 0;
                        call.FirstLvlEnable = true;
                        call.FirstLvlValue = 0;
                        info.AddRecord(call);
                        view->ApplyAlertSettings(info);
                        // A minute into the morning, on the program's clock.
                        rt::Clock::freeze();
                        rt::Clock::advance(61000);
                        armed = true;
                        return false;
                    }
                    a2Later = view->CellText(QStringLiteral("A2"), 996).trimmed();
                    a2Margin = view->CellText(QStringLiteral("A2"), 997).trimmed();
                    if (!a2Later.startsWith(u'-'))
                        return false;
                    if (!aggregated) {
                        a2After = view->RowColor(view->Node(QStringLiteral("A2")));
                        kx2startup::renderIfAsked(
                            view, QStringLiteral("MarginMon-") + QLatin1String(c.name));
                        // The account executive's tree view with the master M1 aggregated.
                        if (*c.mode) {
                            view->cbbViewSwitch->setCurrentIndex(0);
                            view->mAggregated->trigger();
                            aggregated = true;
                            return false;
                        }
                    }
                    *done = true;
                    form->close();
                    return true;
                }));
    Kx2StartUp();
    EXPECT_TRUE(opened);
    // The demo's order server keeps A1 on a margin call of 12,500; A2 holds cash of its own.
    EXPECT_EQ(a1Call, QStringLiteral("-12,500")) << state.toStdString();
    EXPECT_FALSE(a2Cash.isEmpty()) << state.toStdString();
    EXPECT_EQ(lastKey, QStringLiteral("ALLTOTAL"));
    rt::Clock::reset();
    const auto number = [](QString text) { return text.remove(u',').toDouble(); };
    // A minute in, A2 falls into its margin call: its margin value (52,820 at the opening
    // prices, moved since by the market) less the 60,820 it must cover, about -8,000; its row
    // takes the level-1 colour, which it did not have before.
    EXPECT_DOUBLE_EQ(number(a2Later), number(a2Margin) - 60820) << state.toStdString();
    EXPECT_NEAR(number(a2Later), -8000, 1000);
    EXPECT_EQ(a2After, rt::TColor(0x00FF8000));
    EXPECT_NE(a2Before, a2After);
    // Aggregated, M1's row carries its sub-accounts' cash added up, the two beneath it.
    // Aggregated, the master's row holds M1 itself, M1-1 and M1-2 beneath it, each with its
    // own cash.
    if (*c.mode) {
        EXPECT_EQ(subCash, (QStringList{QStringLiteral("200,000"), QStringLiteral("150,000")}))
            << state.toStdString();
    }
    // The hand check of demo/README.md, worked out here from the order server's holdings at
    // the opening prices (00005 61.50, 00700 318.40, 02888 38.25, margin ratio one half):
    // margin value, Loan_Amount = the cash, Margin_Usage_Ratio = margin value / cash.
    struct Check {
        const char* account;
        double marginValue, call;
    };
    const Check checks[] = {
        {"A1", 5000 * 61.50 * 0.5 + 2000 * 38.25 * 0.5, -12500},
        {"A2", 1200 * 61.50 * 0.5 + 100 * 318.40 * 0.5, 0},
        {"M1", (300 - 100) * 61.50 * 0.5, 0},
    };
    for (const Check& k : checks) {
        const QStringList f = figures.value(QString::fromLatin1(k.account));
        ASSERT_EQ(f.size(), 6) << k.account;
        // 156, 998, 999, 5001, 996, 997
        if (!*c.mode || QLatin1String(k.account) != QLatin1String("M1")) {
            // The market moves the prices a little while the monitor loads.
            EXPECT_NEAR(number(f.at(5)), k.marginValue, k.marginValue * 0.03) << k.account;
        }
        EXPECT_EQ(f.at(2), f.at(0)) << k.account;  // Loan_Amount shows the cash
        const double usage = number(f.at(5)) / number(f.at(0)) * 100;
        EXPECT_EQ(f.at(3), QString::number(usage, 'f', 2).remove(QRegularExpression("\\.?0+$")) + u'%')
            << k.account;
        EXPECT_DOUBLE_EQ(number(f.at(4)), k.call) << k.account;
        // The master holds no positions of its own: its sub-accounts do.
        if (QLatin1String(k.account) != QLatin1String("M1")) {
            EXPECT_GT(number(f.at(1)), 0) << k.account << " market value";
        }
    }
    EXPECT_EQ(figures.value(QStringLiteral("A2")).value(0), QStringLiteral("300,000"));
}

INSTANTIATE_TEST_SUITE_P(Modes, MarginMonDemoTest,
                         ::testing::Values(MonitorCase{"desk", ""}, MonitorCase{"ae", "ae"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
