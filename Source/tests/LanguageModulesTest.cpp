// The language modules the build puts beside the program: the login dialog opened in each
// language shows no fixed caption in English once Chinese is chosen, cuts none, and takes its
// English texts back when English is chosen again.
#include "LoginDialog.h"

#include "BulkOrderApprove.h"
#include "SplitQtyZUBDlgbox.h"
#include "DrawnText.h"
#include "FakeSessionModel.h"
#include "Kx2AppContext.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2PositionView.h"
#include "Kx2Vintrel.h"
#include "LanguageControl.h"
#include "MultipleApprForm.h"
#include "OpenCloseSelect.h"
#include "PropertySetting.h"
#include "ProxySetting.h"
#include "RegisteredFrames.h"
#include "ResourceMan.h"
#include "SessionLanguage.h"
#include "TempDir.h"
#include "UserConfigMgr.h"
#include "Vintrel.h"
#include "VintrelPropertySetting.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"
#include "zubBroker.h"
#include "zubIni.h"
#include "zubOrder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LanguageModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        m_oldProgram = control.ProgramFile;
        // The modules of the build sit beside every program of the build folder.
        control.ProgramFile = QCoreApplication::applicationDirPath() + QStringLiteral("/kx2");
        TAppContext::BindLanguageSwitching();
    }
    void TearDown() override {
        dialog.reset();
        control.ChangeLanguage(1, true);
        control.ProgramFile = m_oldProgram;
        rt::resetResourceModule();
        resetDrennetResourceModule();
        resetVintrelResourceModule();
        CurrentLangID = 0;
        BrokerCodePage = 0;
        TKx2BaseSessionModel::SetInstance(nullptr);
        TKx2ApplicationProfile::SetInstance(nullptr);
        TUserConfigMgr::SetInstance(nullptr);
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    // The dialog as the program opens it for a user whose remembered language is the index.
    TLoginSession& open(int language) {
        dialog.reset();
        dir.write("zub.ini", "[CLIENT APP]\nNetworkMode=T,S\n[ZUB_SSM]\nhost=127.0.0.1\nport=1\n");
        dir.write("user/GlobalProfile.ini",
                  "[Preference]\nLanguage=" + QByteArray::number(language) + "\n");
        zubIniReset();
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        TKx2ApplicationProfile::SetInstance(std::make_unique<TKx2ApplicationProfile>());
        dialog = std::make_unique<TLoginSession>(nullptr, 5);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }
    // The visible fixed captions of the dialog: labels, buttons and group titles.
    static QList<QPair<QWidget*, QString>> captions(QWidget* form) {
        QList<QPair<QWidget*, QString>> result;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
                result.append({w, label->text()});
            else if (auto* button = qobject_cast<QAbstractButton*>(w);
                     button && !button->text().isEmpty())
                result.append({w, button->text()});
            else if (auto* box = qobject_cast<QGroupBox*>(w); box && !box->title().isEmpty())
                result.append({w, box->title()});
        }
        return result;
    }
    kx2test::TempDir dir;
    TLanguageControl& control = TLanguageControl::GetInstance();
    QString m_oldCurrent, m_oldProgram;
    std::unique_ptr<TLoginSession> dialog;
};

TEST_F(LanguageModulesTest, LoginDialogShowsEachLanguageWholeAndNoEnglishCaptionInChinese) {
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    struct Case {
        int language;
        const char* password;
        const char* proxy;
    } cases[] = {{2, "密碼", "代理伺服器"}, {3, "密码", "代理服务器"}, {1, "Password", "Proxy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        TLoginSession& d = open(c.language);
        ASSERT_NE(rt::resourceModule(), nullptr) << "no language module beside the program";
        EXPECT_EQ(d.Label2->text(), QString::fromUtf8(c.password));
        EXPECT_EQ(d.btnProxy->text(), QString::fromUtf8(c.proxy));
        // What the dialog's code set after the switch stays when it is shown: the desk's
        // login asks for the user ID.
        EXPECT_EQ(d.Label1->text(),
                  TResourceMan::GetInstance().GetResourceString("User ID", c.language));
        const QString languageCode = QString::number(c.language);
        if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
            d.grab().save(QDir(dirName).filePath("login-language-" + languageCode + ".png"));
        for (const auto& [widget, text] : captions(&d)) {
            const std::string where = widget->objectName().toStdString() + " \"" +
                                      text.toStdString() + "\"";
            // The language buttons name their language in it; everything else is translated.
            if (c.language != 1 && !qobject_cast<QRadioButton*>(widget)) {
                EXPECT_FALSE(english.match(text).hasMatch()) << where;
            }
            // Whole: the text as drawn fits the widget's room for it.
            const int room = widget->contentsRect().width();
            const int needed = qobject_cast<QAbstractButton*>(widget)
                                   ? widget->sizeHint().width() - 8
                                   : widget->fontMetrics().horizontalAdvance(text);
            EXPECT_LE(needed, room) << where;
            EXPECT_TRUE(kx2test::everyGlyphDrawn(text, widget->font())) << where;
        }
        // The title names the dialog in its language (a script finds it by "Logon").
        EXPECT_TRUE(d.windowTitle().endsWith(
            TResourceMan::GetInstance().GetResourceString("Logon", c.language)))
            << d.windowTitle().toStdString();
        // The token frame's continue button is translated while it is hidden too.
        if (c.language == 2) {
            EXPECT_EQ(d.btn_TokenContinue->text(), QString::fromUtf8("繼續"));
        }
    }
}

TEST_F(LanguageModulesTest, AWindowMadeAfterTheSwitchReadsItsTextsFromTheModule) {
    control.ChangeLanguage(3, true);
    ASSERT_NE(rt::resourceModule(), nullptr);
    TProxySetting proxy;  // made after the switch: built in simplified Chinese
    proxy.show();
    EXPECT_EQ(proxy.windowTitle(), QString::fromUtf8("代理服务器设置"));
    EXPECT_EQ(proxy.lbProxyHost->text(), QString::fromUtf8("主机"));
    // The basket approval form: every caption of it, no English left.
    TBulkOrderApproveFm approve(nullptr, TBulkOrderApproveData{});
    approve.show();
    EXPECT_EQ(approve.windowTitle(), QString::fromUtf8("批量审批订单"));
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    for (const auto& [widget, text] : captions(&approve))
        EXPECT_FALSE(english.match(text).hasMatch())
            << widget->objectName().toStdString() << " " << text.toStdString();
    // The split dialog, and its odd-lot warning built in code.
    TSplitQtyZUBDlgbox split({300, 200}, 500, 200);
    split.show();
    split.UpdateTotal();
    EXPECT_EQ(split.windowTitle(), QString::fromUtf8("拆单信息"));
    EXPECT_EQ(split.labTotal->text(), QString::fromUtf8("总数:"));
    EXPECT_TRUE(split.labTotalQty->text().endsWith(QString::fromUtf8("*注意！输入数量为碎股。")))
        << split.labTotalQty->text().toStdString();
    // Texts built in code: a view's title, a menu item; one the module lacks stays.
    EXPECT_EQ(rt::moduleText("Server Status"), QString::fromUtf8("服务器状态"));
    EXPECT_EQ(rt::moduleText("00005"), "00005");

    TLoginSession& d = open(1);  // English remembered: the dialog switches back
    EXPECT_EQ(d.Label2->text(), "Password");
    EXPECT_EQ(proxy.lbProxyHost->text(), "Host");
    control.ChangeLanguage(2, false);  // from the main window: the dialog keeps its texts
    EXPECT_EQ(d.Label2->text(), "Password");
}

// A window the switch keeps open: the words in its grid's cells that the last language gave
// are given in the new one, and back; a code and a figure stay as they are.
TEST_F(LanguageModulesTest, AnOpenGridsWordsFollowTheSwitch) {
    control.ChangeLanguage(1, true);
    QWidget window;
    auto* grid = new rt::TStringGrid(&window);
    grid->setColCount(3);
    grid->setRowCount(2);
    grid->setCells(0, 1, rt::moduleText("Server Status"));
    grid->setCells(1, 1, QStringLiteral("00005"));
    grid->setCells(2, 1, QStringLiteral("1,000.50"));
    window.show();
    control.ChangeLanguage(3, true);
    EXPECT_EQ(grid->Cells(0, 1), QString::fromUtf8("服务器状态"));
    EXPECT_EQ(grid->Cells(1, 1), "00005");
    EXPECT_EQ(grid->Cells(2, 1), "1,000.50");
    control.ChangeLanguage(1, true);
    EXPECT_EQ(grid->Cells(0, 1), "Server Status");
}

// The tickets' open/close choice, the Order menu items of the floating, generic, global and
// group tickets and the multiple-approval form in each language: nothing English left in
// Chinese, no glyph missing, nothing cut, and each script its own.
TEST_F(LanguageModulesTest, OpenCloseChoiceTicketMenuItemsAndApprovalFormFollowTheLanguage) {
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    struct Case {
        int language;
        const char* closeToday;
        const char* globalTicket;
        const char* rejectReason;
    } cases[] = {{2, "平今倉", "環球買賣盤", "拒絕原因"},
                 {3, "平今仓", "环球买卖盘", "拒绝原因"},
                 {1, "Close Today", "Enter Global Order", "Reject Reason"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const bool inEnglish = c.language == 1;
        control.ChangeLanguage(c.language, true);
        kx2test::SessionLanguage session(c.language);

        // Every choice, on a market that has "Close Today", drawn whole in the box's field.
        QWidget host;
        auto* choice = new TOpenCloseSelect(&host);
        choice->SetExchange(QStringLiteral("SHFE"));
        ASSERT_EQ(choice->count(), 4);
        choice->resize(choice->sizeHint());
        host.show();
        for (int i = 0; i < choice->count(); ++i) {
            choice->setCurrentIndex(i);
            const QString text = choice->currentText();
            QStyleOptionComboBox option;
            option.initFrom(choice);
            const QRect field = choice->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                QStyle::SC_ComboBoxEditField, choice);
            if (!inEnglish)
                EXPECT_FALSE(english.match(text).hasMatch()) << text.toStdString();
            EXPECT_TRUE(kx2test::everyGlyphDrawn(text, choice->font())) << text.toStdString();
            EXPECT_LE(choice->fontMetrics().horizontalAdvance(text), field.width()) << text.toStdString();
        }
        EXPECT_EQ(choice->itemText(3), QString::fromUtf8(c.closeToday));
        EXPECT_EQ(choice->Value(), 4);  // the code sent follows the place, not the text

        // The menu items as the main window names them: the view's caption, then the module.
        QStringList items;
        for (const char* id : {"Enter Floating", "Enter Generic Order", "Enter Global Order", "Enter Group"}) {
            const QString viewCaption =
                TResourceMan::GetInstance().GetResourceString(QLatin1String(id), c.language);
            for (const QString& text : {rt::moduleText(viewCaption), rt::moduleText(QLatin1String(id))}) {
                items << text;
                if (!inEnglish)
                    EXPECT_FALSE(english.match(text).hasMatch()) << text.toStdString();
                EXPECT_TRUE(kx2test::everyGlyphDrawn(text, QFont())) << text.toStdString();
            }
        }
        EXPECT_EQ(items.at(4), QString::fromUtf8(c.globalTicket));
        EXPECT_EQ(items.at(5), QString::fromUtf8(c.globalTicket));

        // The multiple-approval form, approving and rejecting an order.
        TzubOrder order;
        order.zubOrderNo = QStringLiteral("1001");
        TMultipleApprForm form;
        form.SetApproveOrder(&order);
        form.resize(420, 200);
        form.show();
        form.grab();
        EXPECT_EQ(kx2test::captionFaults(&form, inEnglish).join("; ").toStdString(), "");
        EXPECT_TRUE(form.lblOrderNo->text().endsWith(QStringLiteral(" 1001")));
        form.SetRejectOrder(&order);
        form.grab();
        EXPECT_EQ(kx2test::captionFaults(&form, inEnglish).join("; ").toStdString(), "");
        EXPECT_EQ(form.lblReason->text(), QString::fromUtf8(c.rejectReason));
        if (!inEnglish)
            EXPECT_FALSE(english.match(form.windowTitle()).hasMatch()) << form.windowTitle().toStdString();

        // The basket approval and split-quantity forms, whose texts the module holds.
        TBulkOrderApproveFm basket(nullptr, TBulkOrderApproveData{});
        basket.show();
        basket.grab();
        EXPECT_EQ(kx2test::captionFaults(&basket, inEnglish).join("; ").toStdString(), "");
        TSplitQtyZUBDlgbox split({300, 200}, 500, 100);
        split.show();
        split.grab();
        EXPECT_EQ(kx2test::captionFaults(&split, inEnglish, {}, {split.labTotalQty}).join("; ").toStdString(), "");
    }
}

}  // namespace

TEST_F(LanguageModulesTest, TheProfessionalChartAndItsSettingsPagesFollowTheLanguage) {
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    // Indicator names stay as traders know them.
    const QSet<QString> codes = {"MA",  "BLB", "SAR", "RSI", "MTM", "DMI", "VOL", "STC", "COR",
                                 "MACD", "ROC", "OBV", "KDJ", "DPO", "CCI", "RI",  "DX",  "AF"};
    struct Case {
        int language;
        const char* edit;
        const char* localTime;
        const char* title;
    } cases[] = {{2, "編輯", "本地時間", "專業圖表"},
                 {3, "编辑", "本地时间", "专业图表"},
                 {1, "Edit", "Local Time", "Professional Chart"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const bool inEnglish = c.language == 1;
        control.ChangeLanguage(c.language, true);
        kx2test::SessionLanguage session(c.language);
        dir.write("user/GlobalProfile.ini", "[Preference]\nLanguage=" + QByteArray::number(c.language) + "\n");
        TUserConfigMgr::SetInstance(std::make_unique<TUserConfigMgr>(dir.filePath("user")));
        FakeSessionModel user;
        user.grant({"Vintrel", "IntraD_Week", "IntraD_Day", "IntraD_5", "IntraD_3", "IntraD_1",
                    "TickByTick", "IntraD_Customize"});
        TKx2BaseSessionModel::SetInstance(&user);
        TKx2VintrelFrm prototype;
        std::unique_ptr<TFrameKx2Base> frame(prototype.Clone());
        auto* view = static_cast<TKx2VintrelFrm*>(frame.get());
        EXPECT_EQ(rt::moduleText(view->GetTitleCaption()), QString::fromUtf8(c.title));
        const QRect size = view->GetDefaultSize();
        view->resize(size.size());
        view->show();
        TVintrel* chart = view->Chart();
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->EditButton()->text(), QString::fromUtf8(c.edit));
        QTest::mouseClick(chart->EditButton(), Qt::LeftButton);
        ASSERT_TRUE(chart->IsEditing());
        auto* pages = chart->findChild<QTabWidget*>(QStringLiteral("pcEditChart"));
        ASSERT_TRUE(pages);
        // Every page as a person opens it, at the window's first size: each caption whole,
        // drawn with glyphs, and in Chinese no English word but the indicators' names.
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            const QPixmap shot = view->grab();
            if (const QString dirName = qEnvironmentVariable("KX2_RENDER_DIR"); !dirName.isEmpty())
                shot.save(QDir(dirName).filePath(QStringLiteral("chart-pages-%1-%2.png").arg(c.language).arg(i)));
            EXPECT_EQ(kx2test::captionFaults(view, inEnglish, codes).join("; ").toStdString(), "")
                << pages->tabText(i).toStdString();
            if (!inEnglish)
                EXPECT_FALSE(english.match(pages->tabText(i)).hasMatch()) << pages->tabText(i).toStdString();
        }
        auto* zone = chart->findChild<QComboBox*>(QStringLiteral("cbTDisplayTime"));
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->itemText(2), QString::fromUtf8(c.localTime));
        for (auto* list : {zone, chart->findChild<QComboBox*>(QStringLiteral("cbHLCStyle"))})
            for (int i = 0; i < list->count(); ++i)
                if (!inEnglish)
                    EXPECT_FALSE(english.match(list->itemText(i)).hasMatch()) << list->itemText(i).toStdString();
        frame.reset();
        TKx2BaseSessionModel::SetInstance(static_cast<TKx2BaseSessionModel*>(nullptr));
        TUserConfigMgr::SetInstance(nullptr);
    }
}

namespace {

// The account, settlement, credit, margin-monitor, ticket, manual-trade, quote-refresh,
// bulk-cancel, P&L cost and ticker views build their labels in code: their form sections give
// each the word the program's own texts give it, in each language, once the views are made
// after the switch.
TEST_F(LanguageModulesTest, AccountSettlementCreditMarginAndTicketLabelsFollowTheLanguage) {
    struct Case {
        const char* frame;
        const char* child;
        const char* english;
    } cases[] = {
        {"Account Info", "Label1", "Account"},
        {"Account Info", "btnMoreInfo", "More Info"},
        {"Margin Simulation", "btnMoreInfo", "More Info"},
        {"Settle Cash", "lAccount", "Account"},
        {"Settle Cash", "lCurrency", "Currency"},
        {"Settle Stock", "rWithdraw", "Withdraw"},
        {"Credit View", "gbTL", "Trading Limit"},
        {"Credit View", "LIWTL", "Initial Trading Limit (Internet)"},
        {"Credit View", "LICB", "Initial Cash Balance"},
        {"Margin Call/Margin Mon", "lEqualto", "Equal To"},
        {"Margin Call/Margin Mon", "lblAcctID", "Account"},
        {"Global Order Entry", "gpOptions", "Options"},
        {"Global Order Entry", "lblSymbol", "Symbol"},
        {"ManualTrade", "lSymbol", "Symbol"},
        {"QuoteRefresh", "lblPage", "Page"},
        {"QuoteRefresh", "btnOK", "OK"},
        {"BulkCancel", "ButtonCancel", "Cancel"},
        {"P&L Cost", "lblAcct", "Account"},
        {"Ticker", "crbOption", "Options"},
    };
    for (int language : {2, 3, 1}) {
        control.ChangeLanguage(language, true);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.frame) + " " + c.child + " in " + std::to_string(language));
            const QString expected = rt::moduleText(QLatin1String(c.english));
            if (language != 1) {
                ASSERT_NE(expected, QLatin1String(c.english)) << "the program's texts lack it";
            }
            std::unique_ptr<TFrameKx2Base> view = kx2test::openRegistered<TFrameKx2Base>(c.frame, 900, 600);
            ASSERT_NE(view, nullptr);
            QWidget* child = view->findChild<QWidget*>(QLatin1String(c.child));
            ASSERT_NE(child, nullptr);
            QString shown;
            if (auto* label = qobject_cast<QLabel*>(child))
                shown = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(child))
                shown = button->text();
            else if (auto* box = qobject_cast<QGroupBox*>(child))
                shown = box->title();
            // A button's key mark ("&Cancel") is not read.
            EXPECT_EQ(shown.remove(u'&'), expected);
        }
    }
}

// The preference dialog's "Market" tab reads the language of the session from its page's own
// entry, and the Qux position view's column of a holding's market from an entry of its own;
// the word alone has no entry, so a "Market" that names something else stays as it is.
TEST_F(LanguageModulesTest, ThePreferenceDialogsMarketTabFollowsTheLanguage) {
    const struct {
        int language;
        const char* tab;
    } cases[] = {{2, "\xe5\xb8\x82\xe5\xa0\xb4"}, {3, "\xe5\xb8\x82\xe5\x9c\xba"}, {1, "Market"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        control.ChangeLanguage(c.language, true);
        EXPECT_EQ(rt::moduleText(QStringLiteral("Market")), QStringLiteral("Market"));
        std::unique_ptr<TFrameKx2Base> view = kx2test::openRegistered<TFrameKx2Base>("User Preference", 460, 726);
        ASSERT_NE(view, nullptr);
        auto* tabs = view->findChild<QTabWidget*>(QStringLiteral("pcSetting"));
        QWidget* page = view->findChild<QWidget*>(QStringLiteral("tsMarket"));
        ASSERT_TRUE(tabs && page);
        EXPECT_EQ(tabs->tabText(tabs->indexOf(page)), QString::fromUtf8(c.tab));
        TKx2PositionViewFrm positions;
        positions.InitView();
        const int column = positions.ColumnIndex(5003);
        ASSERT_GE(column, 0);
        EXPECT_EQ(positions.grid_pos->Cells(column, 0), QString::fromUtf8(c.tab));
    }
}

// The windows a desktop holds title themselves in the session's language: the workspace, the
// LME positions, the customisable ticket and the quick pad stayed English in Chinese. A window
// titles a view through the module (as the main window does); the workspace's own caption,
// which it sets again when its aggregation turns, is in the language already.
TEST_F(LanguageModulesTest, TheDesktopsWorkspaceLmeTicketAndPadTitlesFollowTheLanguage) {
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    struct Case {
        const char* frame;
        const char* traditional;
        const char* simplified;
        const char* english;
    } cases[] = {
        {"Pack Account Info", "三合一戶口資料", "三合一账户资料", "3 in 1 Account Info"},
        {"LMEPosition", "倫敦金屬持倉", "伦敦金属持仓", "LME Position"},
        {"CustomEntry", "自訂買賣盤", "自订买卖盘", "Customized Order Entry"},
        {"Quick Pad", "快速買賣盤板", "快速买卖盘板", "Quick Pad"},
    };
    for (int language : {2, 3, 1}) {
        control.ChangeLanguage(language, true);
        kx2test::SessionLanguage session(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.frame) + " in " + std::to_string(language));
            const QString expected = QString::fromUtf8(language == 2   ? c.traditional
                                                       : language == 3 ? c.simplified
                                                                       : c.english);
            TKx2FunctionBase* function =
                TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QLatin1String(c.frame));
            ASSERT_NE(function, nullptr);
            const QString title = rt::moduleText(function->GetFunctionFrame()->GetTitleCaption());
            EXPECT_EQ(title, expected);
            EXPECT_EQ(rt::moduleText(function->GetMenuCaption()), expected);
            if (language != 1)
                EXPECT_FALSE(english.match(title).hasMatch()) << title.toStdString();
            EXPECT_TRUE(kx2test::everyGlyphDrawn(title, QFont())) << title.toStdString();
        }
        std::unique_ptr<TFrameKx2Base> workspace =
            kx2test::openRegistered<TFrameKx2Base>("Pack Account Info", 900, 600);
        ASSERT_NE(workspace, nullptr);
        EXPECT_EQ(workspace->GetTitleCaption(),
                  QString::fromUtf8(language == 2 ? "三合一戶口資料" : language == 3 ? "三合一账户资料" : "3 in 1 Account Info"));
    }
}

}  // namespace
