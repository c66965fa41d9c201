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
#include "AMSPriceFr.h"
#include "rtStringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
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

// How far apart a drawn area's ground (its commonest colour) and its ink (the colour furthest
// from the ground) lie in lightness, 0 to 255; 0 where nothing is drawn on the ground.
int inkContrast(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y))
                ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), ground = it.key();
    int far = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        far = std::max(far, std::abs(qGray(it.key()) - qGray(ground)));
    return far;
}

// The figures of the quote's left grid and the captions of the desktop's group boxes that
// cannot be read on their ground.
QStringList unreadable(TFormMain* form, TKx2AMSPriceFrm* quote) {
    QStringList faults;
    rt::TStringGrid* grid = quote->QuoteFrame()->LeftPriceGrid;
    const QImage cells = grid->grab().toImage();
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 1; c < grid->ColCount(); ++c)
            if (!grid->Cells(c, r).trimmed().isEmpty() && inkContrast(cells, grid->CellRect(c, r)) < 96)
                faults << QStringLiteral("quote cell %1 \"%2\"").arg(r).arg(grid->Cells(c, r));
    if (QStatusBar* bar = form->statusBar()) {
        const QImage drawn = bar->grab().toImage();
        for (QLabel* panel : bar->findChildren<QLabel*>())
            if (panel->isVisible() && !panel->text().trimmed().isEmpty() &&
                inkContrast(drawn, panel->contentsRect().adjusted(1, 1, -1, -1).translated(panel->pos())) < 96)
                faults << QStringLiteral("status panel \"%1\"").arg(panel->text());
    }
    // A caption is read on what lies behind it, so on the view drawn whole.
    for (TFormChild* host : form->HostWindows()) {
        QWidget* view = host->Frame();
        if (!view || !view->isVisible())
            continue;
        const QImage drawn = view->grab().toImage();
        for (QGroupBox* box : view->findChildren<QGroupBox*>())
            if (box->isVisible() && !box->title().isEmpty()) {
                const QFontMetrics fm(box->font());
                const QRect caption(box->mapTo(view, QPoint(8, 0)),
                                    QSize(fm.horizontalAdvance(box->title()) + 2, fm.height()));
                if (inkContrast(drawn, caption) < 96)
                    faults << QStringLiteral("caption \"%1\"").arg(box->title());
            }
        // A label is judged on the part of it the view shows.
        for (QLabel* label : view->findChildren<QLabel*>()) {
            const QRect shown = label->visibleRegion().boundingRect();
            if (label->isVisible() && !label->text().trimmed().isEmpty() && shown.height() >= label->height() &&
                inkContrast(drawn, shown.translated(label->mapTo(view, QPoint(0, 0)))) < 96)
                faults << QStringLiteral("label \"%1\"").arg(label->text());
        }
    }
    return faults;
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
    QStringList unread;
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
        unread = unreadable(form, quote);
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
    // The scheme's light figures and captions stand on its dark grounds, not on white.
    EXPECT_EQ(unread.join(u'\n').toStdString(), "");
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color"), "BlackStyleColor");
}

INSTANTIATE_TEST_SUITE_P(Modes, UserPreferenceDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             return std::string(*info.param ? info.param : "desk");
                         });

}  // namespace
