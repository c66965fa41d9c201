// A risk notice on a demo day, at the desk and for an account executive: "Send Message" on
// A2's row of the margin monitor opens the broadcast view filled in from the downloaded
// template, the notice goes out, the row shows its send time, and once the simulated client
// has read it the time is marked "***".
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "DialogAnswerer.h"
#include "Kx2BroadcastFrm.h"
#include "Kx2MarginMonFrm.h"
#include "MarginActions.h"
#include "MenuViewStep.h"

#include <QPlainTextEdit>
#include <QPointer>

namespace {

struct NoticeCase {
    const char* name;
    const char* mode;
};

class RiskNoticeDemoTest : public kx2startup::DemoStartUpTest,
                           public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(RiskNoticeDemoTest, ANoticeToA2IsMarkedReadOnceItsClientHasReadIt) {
    const NoticeCase c = GetParam();
    prepare(c.mode);
    if (!*c.mode) {
        ASSERT_TRUE(addDeskDatabase());
    }
    // The simulated client reads its notice a second after it came, not twenty.
    day.marginActions->readDelayMs = 1000;
    kx2test::DialogAnswerer dialogs([](const rt::DialogRequest&) { return int(rt::mrOk); });
    kx2startup::answerLogin({}, QStringLiteral("demo"));
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    bool opened = false, sent = false;
    int stage = 0;
    QString notice, sentCell, readCell;
    QStringList phones;
    QPointer<TKx2BroadcastFrm> composer;
    kx2startup::every(
        20, kx2startup::menuViewStep<TKx2MarginMonFrm>(
                QStringLiteral("MenuAccount"), QStringLiteral("Margin Call/Margin Mon"), opened,
                [&](TFormMain* form, TKx2MarginMonFrm* view) {
                    if (stage == 0) {
                        TMMNode* a2 = view->Node(QStringLiteral("A2"));
                        if (view->StatusText() != QLatin1String("Ready") || !a2)
                            return false;
                        // The numbers the officer rings before a notice: day, home, mobile.
                        for (int id : {5002, 5003, 5004})
                            phones << view->CellText(QStringLiteral("A2"), id).trimmed();
                        view->MarginCallGrid->SetSelection(a2);
                        view->UpdateAccountMenu(a2);
                        view->tbtnSendMsgClick(nullptr);
                        stage = 1;
                        return false;
                    }
                    if (stage == 1) {
                        for (TFormChild* host : form->HostWindows())
                            if (auto* w = qobject_cast<TKx2BroadcastFrm*>(host->Frame()))
                                composer = w;
                        if (!composer)
                            return false;
                        notice = composer->mmoInputMsg ? composer->mmoInputMsg->toPlainText() : QString();
                        kx2startup::renderIfAsked(composer.data(), QStringLiteral("RiskNotice-") + QLatin1String(c.name));
                        sent = composer->btnSendClick();
                        // The row shows the send time as the notice goes, and the client's
                        // read can only come through the event loop, a second later. Looked
                        // for by the steps after, the time can be missed: the monitor reloads
                        // its accounts in batches meanwhile, off "Ready", and on a busy
                        // machine the reload outlasts that second.
                        sentCell = view->CellText(QStringLiteral("A2"), 5015).trimmed();
                        stage = 2;
                        return false;
                    }
                    const QString cell = view->CellText(QStringLiteral("A2"), 5015).trimmed();
                    if (!cell.startsWith(QLatin1String("***")))
                        return false;
                    readCell = cell;
                    kx2startup::renderIfAsked(view, QStringLiteral("RiskNoticeRead-") + QLatin1String(c.name));
                    *done = true;
                    form->close();
                    return true;
                }));
    Kx2StartUp();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(sent) << "stage " << stage;
    EXPECT_FALSE(notice.trimmed().isEmpty()) << "the template did not fill the notice";
    EXPECT_FALSE(sentCell.isEmpty() || sentCell.startsWith(QLatin1String("***")))
        << "no send time before the reply: " << sentCell.toStdString();
    EXPECT_EQ(readCell, QStringLiteral("***") + sentCell);
    ASSERT_EQ(phones.size(), 3);
    EXPECT_FALSE(phones.contains(QString())) << phones.join(u',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, RiskNoticeDemoTest,
                         ::testing::Values(NoticeCase{"desk", ""}, NoticeCase{"ae", "ae"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
