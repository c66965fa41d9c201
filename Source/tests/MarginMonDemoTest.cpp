// The Account menu's margin monitor on a demo day, at the desk and for an account executive:
// every account of the demo user in its rows, A1 on its margin call of 12,500, the total last;
// an internet client is not offered the view.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "Kx2MarginMonFrm.h"
#include "AccountModel.h"
#include "MenuViewStep.h"
#include "WaitUntil.h"

#include "rtClock.h"

#include <QRegularExpression>

#include <cmath>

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
    QString a2Later, a2Margin, m1Row;
    QStringList m1;
    QHash<QString, QStringList> members;
    bool aggregated = false, treeFits = false;
    // The desk's and the account executive's dormant accounts.
    const QString dormant = *c.mode ? QStringLiteral("A3") : QStringLiteral("D2024");
    bool dormantHidden = false, showingDormant = false;
    QStringList marginClasses;
    QString dormantCash;
    rt::TColor a2Before = 0, a2After = 0, f1Color = 0, cutLossColor = 0;
    QHash<QString, QStringList> risk;
    kx2startup::every(
        20, kx2startup::menuViewStep<TKx2MarginMonFrm>(
                QStringLiteral("MenuAccount"), QStringLiteral("Margin Call/Margin Mon"), opened,
                [&](TFormMain* form, TKx2MarginMonFrm* view) {
                    state = view->StatusText();
                    if (aggregated) {
                        // M1's row (level 1 of the tree) and, beneath it, the master's own
                        // and its sub-accounts' rows (under "Group(HKD)" with currencies).
                        const auto& nodes = view->FNodesForTest();
                        m1Row.clear();
                        QHash<QString, QString> below;
                        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
                            if (it.value()->Level() == 1 && it.key().endsWith(QLatin1String("_M1")))
                                m1Row = it.key();
                            const int cut = it.key().indexOf(QLatin1String("_SubAcct_"));
                            if (cut > 0)
                                below.insert(it.key().mid(cut + 9), it.key());
                        }
                        if (m1Row.isEmpty() || below.size() < 3)
                            return false;
                        m1 = {view->CellText(m1Row, 156).trimmed(),
                              view->CellText(m1Row, 155).trimmed(),
                              view->CellText(m1Row, 997).trimmed()};
                        for (const char* acct : {"M1", "M1-1", "M1-2"}) {
                            const QString key = below.value(QLatin1String(acct));
                            members[QLatin1String(acct)] = {view->CellText(key, 156).trimmed(),
                                                            view->CellText(key, 155).trimmed(),
                                                            view->CellText(key, 997).trimmed()};
                        }
                        // The combined item reaches the aggregate after the rows are made,
                        // and moves with the sub-accounts' margin values.
                        const auto value = [](QString text) {
                            return text.remove(u',').toDouble();
                        };
                        // The program's clock stands still since the morning's minute: the
                        // batch of the new fill is let through by hand.
                        if (view->FBatchTimer->isActive()) {
                            rt::Clock::advance(1000);
                            return false;
                        }
                        if (m1.at(0) != QLatin1String("1,150,000") ||
                            std::fabs(value(m1.at(2)) - value(members["M1-1"].at(2)) -
                                      value(members["M1-2"].at(2))) > 0.01)
                            return false;
                        // The tree's column fits the deeper rows' captions.
                        treeFits = view->MarginCallGrid->GetColWidths(0) >=
                                   view->MarginCallGrid->ContentWidth(0);
                        kx2startup::renderIfAsked(
                            view, QStringLiteral("MarginMonAggregated-") + QLatin1String(c.name));
                        *done = true;
                        form->close();
                        return true;
                    }
                    if (showingDormant) {
                        // The refill after the tick lets its batch through by hand (the
                        // program's clock stands still since the morning's minute).
                        if (view->FBatchTimer->isActive()) {
                            rt::Clock::advance(1000);
                            return false;
                        }
                        if (!view->Node(dormant))
                            return false;
                        dormantCash = view->CellText(dormant, 156).trimmed();
                        view->cbbViewSwitch->setCurrentIndex(0);
                        view->mAggregated->trigger();
                        showingDormant = false;
                        aggregated = true;
                        return false;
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
                    // The risk attributes arrive with their own loads (the order server's
                    // replies in AE-Mode): A2's margin freeze is the last of them asked.
                    if (!armed && (view->CellText(QStringLiteral("A2"), 5017) != QLatin1String("Y") ||
                                   view->CellText(QStringLiteral("A2"), 5022).trimmed().isEmpty() ||
                                   view->CellText(QStringLiteral("A2"), 5022).trimmed() == QLatin1String("0") ||
                                   view->cbbMarginClass->count() < 3 ||
                                   !view->Node(QStringLiteral("F1"))))
                        return false;
                    if (!armed) {
                        for (const char* acct : {"A1", "A2"})
                            for (int id : {5017, 5018, 5019, 5020, 5022})
                                risk[QString::fromLatin1(acct)]
                                    << view->CellText(QString::fromLatin1(acct), id).trimmed();
                        f1Color = view->RowColor(view->Node(QStringLiteral("F1")));
                        cutLossColor = view->FCutLossColor;
                        const rt::TTreeGrid* grid = view->MarginCallGrid;
                        lastKey =
                            static_cast<TMMNode*>(grid->GetNodeAtRow(grid->RowCount() - 1))->Key;
                        for (const char* acct : {"A1", "A2", "M1"})
                            for (int id : {156, 998, 999, 5001, 996, 997})
                                figures[QString::fromLatin1(acct)]
                                    << view->CellText(QString::fromLatin1(acct), id).trimmed();
                        a2Before = view->RowColor(view->Node(QStringLiteral("A2")));
                        for (int i = 0; i < view->cbbMarginClass->count(); ++i)
                            marginClasses << view->cbbMarginClass->itemText(i);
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
                        // The dormant account (no cash, no position) is left out until
                        // "Dorman Accounts" is ticked; then the tree view with the master M1
                        // aggregated.
                        dormantHidden = !view->Node(dormant);
                        view->chkShowZeroPNBAcct->setChecked(true);
                        showingDormant = true;
                        return false;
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
    EXPECT_TRUE(dormantHidden);
    // The margin classes fill the class filter: the desk's database
    // (zubdata/zub_GroupMembers.txt) and the order server's rows for the executive's users
    // (marginmon.txt) give the same.
    EXPECT_EQ(marginClasses, (QStringList{"<Show All>", "MC-A", "MC-B"}));
    // The risk attributes of both sources (RiskMan_File.txt, zub_AccountMarginRatio.txt;
    // marginmon.txt): Margin_Freeze, Margin_Class, Day_Trade_Margin, Credit_Limit = the
    // trading limit, Max_Margin = half of it; F1's triggered cut-loss colours its row.
    EXPECT_EQ(risk.value(QStringLiteral("A1")),
              (QStringList{"", "MC-A", "Yes", "800,000", "400,000"}));
    EXPECT_EQ(risk.value(QStringLiteral("A2")),
              (QStringList{"Y", "MC-B", "No", "1,000,000", "500,000"}));
    EXPECT_EQ(f1Color, cutLossColor);
    EXPECT_EQ(dormantCash, QStringLiteral("0"));
    // Aggregated, M1's row holds the order server's combined item, the master and its
    // sub-accounts added up (cash 800,000 + 200,000 + 150,000, trading limit 3,000,000 +
    // 800,000 + 600,000, margin value M1-1's + M1-2's: the master holds no position);
    // beneath it the master's own row keeps its own 800,000 and each sub-account its own.
    ASSERT_EQ(m1.size(), 3) << state.toStdString();
    EXPECT_EQ(m1.at(0), QStringLiteral("1,150,000"));
    EXPECT_EQ(m1.at(1), QStringLiteral("4,400,000"));
    const QStringList sub1 = members.value(QStringLiteral("M1-1")),
                      sub2 = members.value(QStringLiteral("M1-2"));
    EXPECT_EQ(members.value(QStringLiteral("M1")).value(0), QStringLiteral("800,000"));
    EXPECT_EQ(sub1.value(0), QStringLiteral("200,000"));
    EXPECT_EQ(sub2.value(0), QStringLiteral("150,000"));
    EXPECT_NEAR(number(m1.at(2)), number(sub1.value(2)) + number(sub2.value(2)), 0.01);
    EXPECT_NEAR(number(m1.at(2)), (300 - 100) * 61.50 * 0.5, 6150 * 0.03);
    EXPECT_TRUE(treeFits);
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
