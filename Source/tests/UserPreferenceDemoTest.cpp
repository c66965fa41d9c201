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
#include "LanguageControl.h"
#include "PropertySetting.h"
#include "ResourceMan.h"
#include "rtLanguageModule.h"
#include "zubBroker.h"
#include "BtnGroupBox.h"
#include "DialogAnswerer.h"
#include "OrderServerSimulator.h"
#include "eButton.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QCoreApplication>
#include <QRadioButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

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

// Drives a demo day's desk: once it is up and ready(form) holds, opens Tools > "User
// Preference", lets change(dialog) work its pages and confirms; when the dialog has gone and
// followed(form) holds (or after 90 s) the desk closes.
void confirmOnDesk(const std::shared_ptr<bool>& done, std::function<bool(TFormMain*)> ready,
                   std::function<void(TKx2UserPreferenceFrm*)> change,
                   std::function<bool(TFormMain*)> followed) {
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    auto stage = std::make_shared<int>(0);  // 0 waiting, 1 opening, 2 confirmed
    kx2startup::every(20, [=] {
        TFormMain* form = kx2startup::visibleMainForm();
        if (QDateTime::currentMSecsSinceEpoch() - started > 90000) {
            if (form)
                form->close();
            return true;
        }
        if (!form || !form->DesktopLoaded() || (form->ModelSet() && !form->ModelSet()->Built()) ||
            !ready(form))
            return false;
        if (*stage == 0) {
            QAction* item = toolsItem(form, QStringLiteral("User Preference"));
            if (!item) {
                form->close();
                return true;
            }
            *stage = 1;
            // The dialog is modal: it runs from its own turn of the loop, and these ticks go
            // on inside it.
            QTimer::singleShot(0, item, &QAction::trigger);
            return false;
        }
        if (*stage == 1) {
            auto* dialog = shown<TKx2UserPreferenceFrm>(form);
            if (!dialog)
                return false;
            change(dialog);
            *stage = 2;
            QTest::mouseClick(dialog->btnConfirm, Qt::LeftButton);
            return false;
        }
        if (shown<TKx2UserPreferenceFrm>(form) || !followed(form))
            return false;
        *done = true;
        form->close();
        return true;
    });
}

void clickBox(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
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

// One setting on the Market page and, for an internet client, the trade-notification opt-out:
// the open quote shows the confirmed quantity button, and the demo's order server holds the
// client's choice.
TEST_P(UserPreferenceDemoTest, TheMarketAndOthersPagesReachTheDesk) {
    prepare(GetParam());
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    const bool internet = QByteArray(GetParam()) == "i";
    std::unique_ptr<kx2test::DialogAnswerer> answers;
    QString caption;
    bool optOutShown = false;
    auto quoteOf = [](TFormMain* form) {
        TKx2AMSPriceFrm* quote = shown<TKx2AMSPriceFrm>(form);
        return quote && quote->QtyButtons() ? quote : nullptr;
    };
    confirmOnDesk(
        done, [&](TFormMain* form) { return quoteOf(form) != nullptr; },
        [&](TKx2UserPreferenceFrm* dialog) {
            dialog->pcSetting->setCurrentIndex(3);
            if (!dialog->cbEditQtyGroupBtn->isChecked())
                clickBox(dialog->cbEditQtyGroupBtn);
            dialog->edtQtyBtn[0]->setText(QStringLiteral("8K"));
            kx2startup::renderIfAsked(dialog, QStringLiteral("user-preference-market-") +
                                                  QString::fromLatin1(GetParam()));
            // The opt-out's question is answered yes.
            answers = std::make_unique<kx2test::DialogAnswerer>(
                [](const rt::DialogRequest&) { return rt::mrOk; });
            dialog->pcSetting->setCurrentIndex(7);
            optOutShown = !dialog->cbOptOutOfTradeNotification->isHidden();
            if (optOutShown && !dialog->cbOptOutOfTradeNotification->isChecked())
                clickBox(dialog->cbOptOutOfTradeNotification);
            kx2startup::renderIfAsked(dialog, QStringLiteral("user-preference-others-") +
                                                  QString::fromLatin1(GetParam()));
        },
        [&](TFormMain* form) {
            caption = quoteOf(form)->QtyButtons()->Buttons().first()->text();
            if (internet && day.orders->attributeLines().isEmpty())
                return false;
            answers.reset();
            return true;
        });
    Kx2StartUp();
    EXPECT_EQ(caption, "8K");
    EXPECT_EQ(optOutShown, internet);
    if (internet) {
        ASSERT_FALSE(day.orders->attributeLines().isEmpty());
        EXPECT_TRUE(day.orders->attributeLines().last().contains("|200|OptOutTradeNotify|5|1|"));
        const QString account = day.orders->attributeLines().last().split('|').value(3);
        EXPECT_EQ(day.orders->attributeEntitlements(account), QStringList{"OptOutTradeNotify"});
    } else {
        EXPECT_TRUE(day.orders->attributeLines().isEmpty());
    }
}

// The language of the Others page turns the desk Chinese on Confirm: the main window's menus
// take the module's texts.
class UserPreferenceLanguageDemoTest : public kx2startup::DemoStartUpTest {
protected:
    void SetUp() override {
        kx2startup::DemoStartUpTest::SetUp();
        // The program's language modules sit beside it, named after it: this process stands in
        // for the program.
        m_programFile = TLanguageControl::GetInstance().ProgramFile;
        TLanguageControl::GetInstance().ProgramFile =
            QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
    }
    void TearDown() override {
        kx2startup::DemoStartUpTest::TearDown();
        TLanguageControl::GetInstance().ProgramFile = m_programFile;
        rt::resetResourceModule();
        resetDrennetResourceModule();
        CurrentLangID = 0;
        BrokerCodePage = 0;
    }
    QString m_programFile;
};

TEST_F(UserPreferenceLanguageDemoTest, TraditionalChineseTurnsTheDeskChinese) {
    prepare("");
    kx2startup::answerLogin();
    auto done = std::make_shared<bool>(false);
    kx2startup::agreeToAnnouncements(done);
    QString before, after;
    auto toolsTitle = [](TFormMain* form) {
        QMenu* tools = form->TopMenu(QStringLiteral("MenuTools"));
        return tools ? tools->title() : QString();
    };
    confirmOnDesk(
        done,
        [&](TFormMain* form) {
            if (before.isEmpty())
                before = toolsTitle(form);
            return !before.isEmpty();
        },
        [&](TKx2UserPreferenceFrm* dialog) {
            dialog->pcSetting->setCurrentIndex(7);
            // The language is chosen at login: the group is there, hidden, and a changed
            // Preference "Language" still reaches the desk.
            EXPECT_TRUE(dialog->rgLanguage->isHidden());
            dialog->rbLanguage[1]->setChecked(true);
        },
        [&](TFormMain* form) {
            after = toolsTitle(form);
            if (after == before)
                return false;
            kx2startup::renderIfAsked(form, QStringLiteral("user-preference-chinese-desk"));
            return true;
        });
    Kx2StartUp();
    EXPECT_EQ(TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"), 2);
    ASSERT_NE(after, before);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](QChar c) { return c.unicode() >= 0x4E00; }))
        << after.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Modes, UserPreferenceDemoTest, ::testing::Values("", "i", "ae"),
                         [](const auto& info) {
                             return std::string(*info.param ? info.param : "desk");
                         });

}  // namespace
