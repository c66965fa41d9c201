// Tools > "User Preference" on a demo day in each mode: the dialog opens from the menu, the
// user picks the dark scheme and confirms, and the quote the desktop shows repaints in it.
#include "Kx2StartUp.h"

#include "DemoStartUpTest.h"
#include "DemoTickets.h"
#include "FormChild.h"
#include "Kx2AMSPriceView.h"
#include "Kx2MainForm.h"
#include "Kx2ModelSet.h"
#include "Kx2UserPreferenceView.h"
#include "UserConfigMgr.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// BackColor of the demo's "BlackStyleColor".
const QColor kDarkBack(0x20, 0x20, 0x20);

template <class View>
View* shown(TFormMain* form) {
    for (TFormChild* host : form->HostWindows())
        if (auto* view = qobject_cast<View*>(host->Frame()))
            return view;
    for (TFormChild* host : TFormChild::Hosts())  // dialogs are not on the desktop
        if (auto* view = qobject_cast<View*>(host->Frame()))
            return view;
    return nullptr;
}

// The share of the view's drawn pixels that are exactly the colour.
double shareOf(QWidget* view, const QColor& colour) {
    const QImage image = view->grab().toImage();
    qint64 hits = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            hits += image.pixelColor(x, y).rgb() == colour.rgb();
    return image.isNull() ? 0 : double(hits) / (double(image.width()) * image.height());
}

QAction* toolsItem(TFormMain* form, const QString& caption) {
    QMenu* tools = form->TopMenu(QStringLiteral("MenuTools"));
    if (!tools)
        return nullptr;
    for (QAction* item : tools->actions())
        if (item->isVisible() && item->text().remove(u'&') == caption)
            return item;
    return nullptr;
}

class UserPreferenceDemoTest : public kx2startup::DemoStartUpTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(UserPreferenceDemoTest, TheDarkSchemeRepaintsTheOpenQuote) {
    // The colour, sound and font schemes of the demo.
    QFile::copy(QStringLiteral(KX2_REPO_DIR "/demo/zubProfile.ini"),
                day.dir.filePath("zubProfile.ini"));
    prepare(GetParam());
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    enum { Waiting, Opening, Confirmed } stage = Waiting;
    double darkBefore = 1, darkAfter = 0;
    bool offered = false;
    QStringList schemes;
    QString state = QStringLiteral("no desk");
    kx2startup::every(20, [&] {
        TFormMain* form = kx2startup::visibleMainForm();
        const bool late = QDateTime::currentMSecsSinceEpoch() - started > 90000;
        if (late) {
            if (form)
                form->close();
            return true;
        }
        if (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built()))
            return false;
        TKx2AMSPriceFrm* quote = shown<TKx2AMSPriceFrm>(form);
        if (!quote) {
            state = QStringLiteral("no quote view");
            return false;
        }
        if (stage == Waiting) {
            QAction* item = toolsItem(form, QStringLiteral("User Preference"));
            offered = item != nullptr;
            if (!item) {
                form->close();
                return true;
            }
            darkBefore = shareOf(quote, kDarkBack);
            stage = Opening;
            // The dialog is modal: it runs from its own turn of the loop, and these ticks go
            // on inside it.
            QTimer::singleShot(0, item, &QAction::trigger);
            return false;
        }
        if (stage == Opening) {
            auto* dialog = shown<TKx2UserPreferenceFrm>(form);
            if (!dialog) {
                state = QStringLiteral("no dialog");
                return false;
            }
            for (int i = 0; i < dialog->cbColorSchema->count(); ++i)
                schemes << dialog->cbColorSchema->itemText(i);
            dialog->cbColorSchema->setCurrentText(QStringLiteral("BlackStyleColor"));
            kx2startup::renderIfAsked(dialog, QStringLiteral("user-preference-dark-chosen"));
            stage = Confirmed;
            QTest::mouseClick(dialog->btnConfirm, Qt::LeftButton);
            return false;
        }
        if (shown<TKx2UserPreferenceFrm>(form))
            return false;  // still closing
        darkAfter = shareOf(quote, kDarkBack);
        kx2startup::renderIfAsked(form, QStringLiteral("user-preference-dark-desk-") + QString::fromLatin1(GetParam()));
        *done = true;
        form->close();
        return true;
    });
    Kx2StartUp();
    EXPECT_TRUE(offered) << state.toStdString();
    EXPECT_TRUE(schemes.contains(QStringLiteral("BlackStyleColor")))
        << schemes.join(',').toStdString();
    EXPECT_TRUE(schemes.contains(QStringLiteral("DayStyleColor")));
    EXPECT_LT(darkBefore, 0.05);
    EXPECT_GT(darkAfter, 0.2) << state.toStdString();
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color"), "BlackStyleColor");
}

INSTANTIATE_TEST_SUITE_P(Modes, UserPreferenceDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             return std::string(*info.param ? info.param : "desk");
                         });

}  // namespace
