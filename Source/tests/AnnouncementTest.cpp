/*
 * Runs the announcement window in its different kinds against a local page server and checks its
 * buttons, stored choices, return values and the consent answer sent to the order server. The
 * fixture writes the server's addresses into the configuration, and tests that need other settings
 * configure again before they open a form. ShowAnnouncement blocks until the window closes, so the
 * click that closes it is arranged beforehand with whenPageShown, whose timer fires inside the
 * modal loop. The consent test also connects a client to a simulated order server and reads the
 * recorded answer back.
 */
#include "AccountTestSupport.h"
#include "BrowserFrame.h"
#include "HttpServer.h"
#include "Kx2AnnouncementFrm.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2MainControl.h"
#include "LogCapture.h"
#include "OrderServerSimulator.h"
#include "TestFixtures.h"
#include "WaitUntil.h"
#include "orderITS.h"
#include "rtCodePage.h"
#include "zubServiceClient.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the action on the page once its window shows (the modal run has started by then).
void whenPageShown(std::function<void(TKx2AnnouncementFrm*)> action) {
    // Returns at once, so it has to be called before the blocking call it serves. The timer lives
    // on the heap, and the counter is shared and the action copied into the slot, because all
    // three outlast this function. Variables the action captures by reference must live until it
    // has run.
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        *waited += 10;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TAnnouncementForm*>(w);
            if (form && form->isVisible()) {
                // Stopped before the action runs, since a click may process events and a further
                // tick would run the action twice. deleteLater is used because this code is
                // running in the timer's own slot.
                timer->stop();
                timer->deleteLater();
                action(form->Page());
                return;
            }
        }
        // Gives up once more than 5000 ms of ticks have been counted, at the 501st tick of 10 ms,
        // so that a page that never shows does not leave the timer running.
        if (*waited > 5000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Fixture with a page server, a configured account environment and a log capture. It switches the
// browser engine off for each test and restores the earlier setting afterwards.
class AnnouncementTest : public ::testing::Test {
protected:
    // Writes the three page addresses again on each call and puts the extra lines after them, so a
    // test adds its own settings without repeating these.
    void configure(const QByteArray& extra = QByteArray()) {
        env.configure("RiskDisclosure_URL=" + pages.url("/risk").toString().toLatin1() +
                      "\nDataDisclaimer=" + pages.url("/data").toString().toLatin1() +
                      "\nAnnouncementURL=" + pages.url("/news").toString().toLatin1() + "\n" +
                      extra);
    }
    void SetUp() override {
        // The plain browser view: no engine start in these tests.
        FChromeEnabled = false;
        // The server listens first because configure() below builds its addresses from
        // pages.url().
        ASSERT_TRUE(pages.listen());
        pages.setRoute("/ip", [](const testpeer::Request&) {
            return testpeer::Response::text("Your address [10.1.2.3] via [9.9.9.9]");
        });
        configure();
    }
    QString writeConsent(const QByteArray& bytes) {
        return env.env.dir.write("consent.txt", bytes);
    }

    void TearDown() override { FChromeEnabled = m_chrome; }

    // Initialised when the fixture is constructed, before SetUp changes the flag, so it holds the
    // value TearDown must put back.
    bool m_chrome = FChromeEnabled;
    accounttest::AccountEnvironment env;
    testpeer::HttpServer pages;
    kx2test::LogCapture log;
};

}  // namespace

TEST_F(AnnouncementTest, EachKindShowsItsButtonsTitleIconsAndCheckBox) {
    configure("ConsentForm=" + pages.url("/consent").toString().toLatin1() + "\n");
    // Stored before the forms are built: it is why the box starts checked for kind 1 in the table,
    // while kind 0 starts unchecked.
    TUserConfigMgr::GetInstance().StoreIniValue("Preference", "NotPopupDataDisclaimer", true);
    struct Case {
        int kind;
        bool withDisagree;
        bool agree, disagree, check, checked;
        const char* disagreeText;
        const char* title;
        int icons;
    };
    // Kind 0 appears twice to show that withDisagree alone removes the Disagree button. Kind 2 is
    // the reverse of that second row: Agree is hidden and the Disagree button stays, labelled
    // "Close".
    const Case cases[] = {
        {0, true, true, true, true, false, "Disagree", "Risk Disclosure", 0},
        {0, false, true, false, true, false, "Disagree", "Risk Disclosure", 0},
        {1, true, true, true, true, true, "Disagree", "Data Risk Disclosure", 0},
        {2, true, false, true, false, false, "Close", "Announcement", biSystemMenu},
        {3, true, true, true, false, false, "Disagree", "Consent Form", 0},
    };
    for (const Case& c : cases) {
        TAnnouncementForm form(nullptr, c.withDisagree, c.kind);
        // Shown without a modal run. The form has to be on screen before the checks, because
        // isVisible() is false for children of a hidden window.
        form.show();
        TKx2AnnouncementFrm* page = form.Page();
        EXPECT_EQ(page->btnAgree->isVisible(), c.agree) << c.kind;
        EXPECT_EQ(page->btnDisagree->isVisible(), c.disagree) << c.kind;
        EXPECT_EQ(page->cbDisplay->isVisible(), c.check) << c.kind;
        EXPECT_EQ(page->cbDisplay->isChecked(), c.checked) << c.kind;
        EXPECT_EQ(page->btnDisagree->text(), c.disagreeText) << c.kind;
        EXPECT_EQ(page->GetTitleCaption(), c.title) << c.kind;
        EXPECT_EQ(page->GetBorderIcons(), c.icons) << c.kind;
        EXPECT_TRUE(page->GetIsDialog());
        EXPECT_EQ(page->GetDefaultSize(), QRect(0, 0, 820, 630));
        EXPECT_NE(page->Browser(), nullptr) << c.kind;
        form.hide();
    }
    TAnnouncementForm onTop(nullptr, true, 0, true);
    EXPECT_TRUE(onTop.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(AnnouncementTest, AgreeStoresTheChoiceAndDisagreeSaysNo) {
    whenPageShown([](TKx2AnnouncementFrm* page) {
        // Set before the click, because Agree closes the page and the box's state at that moment
        // is what gets stored. The second run leaves the box alone, and its preference stays
        // false.
        page->cbDisplay->setChecked(true);
        click(page->btnAgree);
    });
    EXPECT_EQ(ShowAnnouncement(nullptr, true, 0), 1);
    EXPECT_TRUE(
        TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "NotPopupAnnouncement"));

    whenPageShown([](TKx2AnnouncementFrm* page) { click(page->btnAgree); });
    EXPECT_EQ(ShowAnnouncement(nullptr, true, 1), 1);
    EXPECT_FALSE(
        TUserConfigMgr::GetInstance().GetBooleanValue("Preference", "NotPopupDataDisclaimer"));

    whenPageShown([](TKx2AnnouncementFrm* page) { click(page->btnDisagree); });
    EXPECT_EQ(ShowAnnouncement(nullptr, true, 0), 2);

    // The announcement's only button closes it.
    bool shown = false;
    // The flag shows that the window really opened and was closed by this button; the return value
    // for this kind is not checked.
    whenPageShown([&](TKx2AnnouncementFrm* page) {
        shown = true;
        click(page->btnDisagree);
    });
    ShowAnnouncement(nullptr, true, 2);
    EXPECT_TRUE(shown);
    // No click is arranged here, so an unknown kind has to return 0 without opening a window that
    // waits for an answer.
    EXPECT_EQ(ShowAnnouncement(nullptr, true, 7), 0);
}

TEST_F(AnnouncementTest, AConsentFileIsShownInAMemoWithOrWithoutAByteOrderMark) {
    const QString text = QStringLiteral("\u540c\u610f I agree");
    struct Case {
        QByteArray bytes;
        const char* what;
    };
    // UTF-16 with the low byte first, as the FF FE mark announces. U+540C is appended as 0C and
    // then 54.
    QByteArray utf16("\xFF\xFE");
    for (QChar ch : text) {
        utf16.append(char(ch.unicode() & 0xFF));
        utf16.append(char(ch.unicode() >> 8));
    }
    // The same text in three encodings. The last has no mark, so the page has to fall back to the
    // ANSI code page, the one used here to encode it.
    const Case cases[] = {
        {"\xEF\xBB\xBF" + text.toUtf8(), "utf-8 mark"},
        {utf16, "utf-16 mark"},
        {rt::encodeCodePage(text, rt::ansiCodePage()), "ANSI code page"},
    };
    for (const Case& c : cases) {
        configure("ConsentForm=" + writeConsent(c.bytes).toLocal8Bit() + "\n");
        TAnnouncementForm form(nullptr, true, 3);
        // The form is never shown: the memo must already hold the decoded text once the form is
        // constructed, and no browser is created.
        ASSERT_TRUE(form.Page()->ConsentFromFile()) << c.what;
        EXPECT_EQ(form.Page()->Browser(), nullptr);
        ASSERT_NE(form.Page()->Memo(), nullptr);
        EXPECT_TRUE(form.Page()->Memo()->isReadOnly());
        EXPECT_EQ(form.Page()->Memo()->toPlainText(), text) << c.what;
    }
    // A file that does not exist still gives a memo, left empty, and the failure goes to the log.
    configure("ConsentForm=" + env.env.dir.filePath("missing.txt").toLocal8Bit() + "\n");
    TAnnouncementForm missing(nullptr, true, 3);
    EXPECT_TRUE(missing.Page()->Memo()->toPlainText().isEmpty());
    EXPECT_TRUE(log.contains("Error while navigating URL: ", zubLogError));
}

// i-Mode: the consent answer reaches the order server through the order-server client.
TEST_F(AnnouncementTest, TheConsentAnswerIsRecordedOnTheOrderServer) {
    configure("ConsentForm=" + writeConsent("Terms").toLocal8Bit() + "\nBrokerID=BRK1\n" +
              "ExternalIP_URL=" + pages.url("/ip").toString().toLatin1() + "\n");
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    testpeer::OrderServerSimulator server{orderServerFixture()};
    ASSERT_TRUE(server.listen());
    server.setMatchInterval(0);
    orderITS its;
    zubServiceClient client(nullptr, "127.0.0.1", server.its().port(), true);
    client.SetKeepAlive(false);
    its.attachClient(&client, false);
    // Makes this local object the shared instance the page sends through. It is cleared again at
    // the end of the test, before the object goes out of scope.
    orderITS::SetInstance(&its);
    QStringList answers;
    its.OnLoadConsentResult = [&](TAttrObject* row, bool) { answers << row->getValue(5); };
    client.Connect();
    ASSERT_TRUE(kx2test::waitUntil([&] { return its.Verified; }));

    // Asked before any answer is given, as the starting point: "0" now and "1" after Agree below.
    its.CustomQueryConsentResult("U1");
    ASSERT_TRUE(kx2test::waitUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers.first(), "0");

    whenPageShown([](TKx2AnnouncementFrm* page) { click(page->btnDisagree); });
    // For the consent kind Disagree also returns 1, unlike kind 0, where it returns 2. The answer
    // itself travels in field 5 of the line sent, as 0 here and 1 after Agree.
    EXPECT_EQ(ShowAnnouncement(nullptr, true, 3), 1);
    const auto sentLine = [&](const QByteArray& line) {
        // Searches all lines received so far for one with the given start. The Disagree line stays
        // in that record, but it cannot pass for the Agree line because field 5 differs.
        return kx2test::waitUntil([&] {
            for (const QByteArray& l : server.its().allLines())
                if (l.startsWith(line))
                    return true;
            return false;
        });
    };
    ASSERT_TRUE(sentLine(
        "ITS|customquery|457|InsertConsentResult|10|U1|5|0|400|KX2TEST|45|BRK1|25|10.1.2.3|"));
    EXPECT_TRUE(
        log.contains("Insert consent result to DB, Account: U1, DataRef: 0, Channel: "
                     "KX2TEST, BrokerID: BRK1, ExternalIP: 10.1.2.3"));

    whenPageShown([](TKx2AnnouncementFrm* page) { click(page->btnAgree); });
    EXPECT_EQ(ShowAnnouncement(nullptr, true, 3), 1);
    ASSERT_TRUE(sentLine(
        "ITS|customquery|457|InsertConsentResult|10|U1|5|1|400|KX2TEST|45|BRK1|25|10.1.2.3|"));
    // Reads the answer back through a new query, which shows that the server stored it and did not
    // merely receive the line.
    its.CustomQueryConsentResult("U1");
    ASSERT_TRUE(kx2test::waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers.last(), "1");
    orderITS::SetInstance(nullptr);
}

TEST_F(AnnouncementTest, AnUnreachableAddressServiceLeavesTheAddressEmpty) {
    configure("ConsentForm=" + writeConsent("Terms").toLocal8Bit() +
              "\nExternalIP_URL=http://127.0.0.1:9/ip\n");
    whenPageShown([](TKx2AnnouncementFrm* page) { click(page->btnAgree); });
    // The failed address lookup must not hold up the answer: the call still returns 1 and the log
    // line is written with DataRef 1.
    EXPECT_EQ(ShowAnnouncement(nullptr, true, 3), 1);
    EXPECT_TRUE(log.contains(", ExternalIP: ") && log.contains("DataRef: 1"));
}

TEST_F(AnnouncementTest, HelpMenuFunctionsAndTheirVisibility) {
    TAnnouncementFunc risk;
    TDataDisclaimerFunc data;
    TAnnouncementExFunc news;
    EXPECT_EQ(risk.GetFunctionMenuItemIndex(), 2);
    EXPECT_EQ(data.GetFunctionMenuItemIndex(), 3);
    EXPECT_EQ(news.GetFunctionMenuItemIndex(), 4);
    for (TKx2FunctionBase* f :
         {static_cast<TKx2FunctionBase*>(&risk), static_cast<TKx2FunctionBase*>(&data),
          static_cast<TKx2FunctionBase*>(&news)}) {
        EXPECT_EQ(f->GetFunctionCategory(), 11);
        EXPECT_TRUE(f->GetIsVisible()) << f->GetFunctionName().toStdString();
    }
    // This configuration replaces the earlier one, so the other two addresses are gone as well. An
    // address of blanks counts as none.
    env.configure("RiskDisclosure_URL=  \n");
    EXPECT_FALSE(risk.GetIsVisible());
    EXPECT_FALSE(data.GetIsVisible());
    EXPECT_FALSE(news.GetIsVisible());
    // Set only after the hidden state has been checked, because in this mode the risk disclosure
    // is visible even with a blank address.
    TKx2ApplicationProfile::GetInstance().Mode = 1;
    EXPECT_TRUE(risk.GetIsVisible());

    // From the Help menu the risk disclosure has no Disagree: Agree stands alone.
    configure();
    bool alone = false;
    // The buttons are read inside the callback, while the window is up, as Execute returns only
    // after it has closed.
    whenPageShown([&](TKx2AnnouncementFrm* page) {
        alone = page->btnAgree->isVisible() && !page->btnDisagree->isVisible();
        click(page->btnAgree);
    });
    risk.Execute(nullptr);
    EXPECT_TRUE(alone);

    RegisterAnnouncementFunctions();
    TKx2FunctionRegistry& registry = TKx2FunctionRegistry::GetInstance();
    EXPECT_NE(registry.GetFunctionByName("Risk Disclosure"), nullptr);
    EXPECT_NE(registry.GetFunctionByName("Data Risk Disclosure"), nullptr);
    EXPECT_NE(registry.GetFunctionByName("Announcement"), nullptr);
}

TEST_F(AnnouncementTest, TheBrowserOpensThePage) {
    pages.setRoute("/news", [](const testpeer::Request&) {
        return testpeer::Response::text("<html><body>News</body></html>", 200, "text/html");
    });
    TAnnouncementForm form(nullptr, true, 2);
    // The page knows its address as soon as the form is constructed. The browser's location is
    // waited for after show(), as loading takes time.
    EXPECT_EQ(form.Page()->PageValue(), pages.url("/news").toString());
    ASSERT_NE(form.Page()->Browser(), nullptr);
    form.show();
    EXPECT_TRUE(kx2test::waitUntil(
        [&] { return form.Page()->Browser()->GetLocationURL() == pages.url("/news").toString(); },
        5000));
}
