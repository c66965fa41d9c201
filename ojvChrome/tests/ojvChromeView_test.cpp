/*
 * Drives the browser frame, largely with pages from a local HTTP server, first on the real web
 * engine and then on the plain view, and checks page decoding and header parsing on their own. A
 * Frame records the events of a TChromeView, and the tests take a page title in that record as the
 * sign that a page has arrived. The engine flags and the clock are shared by the whole process, so
 * a test that switches a flag off or freezes the clock undoes it before it ends. The start-up test
 * stands first because its failing starts need an engine that is not yet running.
 */
#include <QApplication>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QLibraryInfo>
#include <QTextDocument>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <gtest/gtest.h>

#include "HttpServer.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "WebBrowser.h"
#include "ojvChromeView.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtFolders.h"
#include "rtRegistry.h"

namespace {

// The first page of a test may also have to wait for the engine's processes to start, so it gets
// twice the time of later ones.
constexpr int kFirstLoadMs = 30000;
constexpr int kLoadMs = 15000;

const QString kChromiumKey = QStringLiteral("\\Software\\Valdrin Systems Ltd\\Chromium");

// Everything the engine reads from the environment is set before it first starts.
struct BrowserEnvironment : ::testing::Environment {
    kx2test::TempDir dir;
    // gtest calls this before the first test, and so before any InitGlobalChrome call made here.
    void SetUp() override {
        qputenv("KX2_REGISTRY_DIR", QFile::encodeName(dir.filePath("registry")));
        // The load test reads this file back to learn the process ids of our sub-process program.
        qputenv("KX2_VALDRINCHROME_MARKER", QFile::encodeName(dir.filePath("marker.txt")));
        // Chromium refuses its sandbox to root; the tests run as root in containers.
        if (geteuid() == 0) {
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
        }
    }
};
// gtest takes ownership of the object and deletes it, so it must not be deleted here. The pointer
// is kept only so that a test can reach dir.
BrowserEnvironment* environment =
    static_cast<BrowserEnvironment*>(::testing::AddGlobalTestEnvironment(new BrowserEnvironment));

// ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper: the
// calling test carries on.
void setChromiumFolder(const QString& folder) {
    rt::TRegistry registry;
    registry.setRootKey(rt::RootKey::HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(kChromiumKey, true));
    registry.WriteString("x86", folder);
}

QString qtResources() {
    return QLibraryInfo::path(QLibraryInfo::DataPath) + "/resources";
}

// Lets each engine test run alone or after others. A running engine is left as it is; otherwise
// the registry value is set again, because an earlier test may have left it on a folder without
// the engine's files.
void startEngine() {
    if (FChromeEnabled)
        return;
    ResetGlobalChromeForTesting();
    setChromiumFolder(qtResources());
    InitGlobalChrome();
    ASSERT_TRUE(FChromeEnabled) << qPrintable(FChromiumLastMessage);
}

// The title matters most: it comes back through OnTitleChange and tells a test which page was
// loaded.
testpeer::Response page(const QByteArray& title, const QByteArray& body = QByteArray()) {
    return testpeer::Response::text(
        "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>", 200,
        "text/html");
}

// A frame with recorders on its events.
struct Frame {
    // Held by pointer so that a test can destroy the view early and still read what was recorded.
    std::unique_ptr<TChromeView> view = std::make_unique<TChromeView>();
    QStringList titles;
    int loadEnds = 0;
    QList<std::pair<double, double>> progress;
    Frame() {
        view->resize(640, 480);
        // The handlers capture this, so a Frame has to stay at the address where it was built.
        view->OnTitleChange = [this](TChromeView*, const QString& t) { titles << t; };
        view->OnLoadEnd = [this](TChromeView*) { ++loadEnds; };
        view->OnLoadingProgressChange = [this](TChromeView*, double p, double m) {
            progress.append({p, m});
        };
    }
    // Searches all titles so far, not just the latest, so a title that has already come and gone
    // counts at once. Waiting for a page to appear a second time needs a look at titles.last()
    // instead.
    bool waitTitle(const QString& title, int ms = kLoadMs) {
        return kx2test::waitUntil([&] { return titles.contains(title); }, ms);
    }
};

// Returns 0 when the process has gone or the /proc entry is not a process, as with "sys", which
// has no status file.
qint64 parentOf(const QString& pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The line reads "PPid:", a tab and the number; mid(5) drops the label and trimmed() the
        // tab.
        if (line.startsWith("PPid:"))
            return line.mid(5).trimmed().toLongLong();
    }
    return 0;
}

// Renderers are forked from the engine's zygote, so a page's renderer is a child of one
// of the processes our program started.
bool rendererDescendsFrom(const QSet<qint64>& starts) {
    // Looks at direct children only and at this moment only, so the page must still be open when
    // this is called.
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        if (starts.contains(parentOf(entry)))
            return true;
    }
    return false;
}

}  // namespace

TEST(ChromeStartUp, FindsTheFolderThroughTheRegistryAndStartsOnce) {
    // The folder exists but holds no engine file, which gives a different message from the blank
    // value further down. A failed start does not count as done, so InitGlobalChrome can be called
    // again after each one.
    kx2test::TempDir empty;
    setChromiumFolder(empty.path());
    InitGlobalChrome();
    EXPECT_EQ(FChromiumLastMessage, "Chromium lib not found");
    EXPECT_FALSE(FChromeEnabled);

    setChromiumFolder("   ");
    InitGlobalChrome();
    EXPECT_EQ(FChromiumLastMessage, "Chromium directory not found");

    // With start-up failed, a frame still gets a browser, and it passes on the reason for the
    // failure.
    TChromeView fallback;
    fallback.InitBrowser();
    EXPECT_EQ(fallback.BrowserCore(), bcIE);
    EXPECT_EQ(fallback.GetInitChromiumLastMessage(), "Chromium directory not found");

    // Blanks around the folder are trimmed and the delimiter added before the file name.
    setChromiumFolder("  " + qtResources() + "  ");
    // GetChromiumDir returns the stored text with its blanks; the trimming happens in
    // InitGlobalChrome.
    EXPECT_EQ(GetChromiumDir(), "  " + qtResources() + "  ");
    InitGlobalChrome();
    ASSERT_TRUE(FChromeEnabled) << qPrintable(FChromiumLastMessage);
    EXPECT_TRUE(FChromeReady);
    EXPECT_EQ(FChromiumLastMessage, "");
    EXPECT_TRUE(FGlobalForm);
    EXPECT_FALSE(FGlobalForm->isVisible());
    // The sub-process sits beside the running program, not in the engine's folder.
    EXPECT_EQ(qEnvironmentVariable("QTWEBENGINEPROCESS_PATH"),
              rt::IncludeTrailingPathDelimiter(rt::programFolder()) + "ValdrinChrome");
    EXPECT_EQ(qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH"), qtResources() + "/");

    // Once started, a further call changes nothing: this same empty folder gave "Chromium lib not
    // found" at the top of the test, but now the message stays empty.
    setChromiumFolder(empty.path());
    InitGlobalChrome();
    EXPECT_TRUE(FChromeEnabled);
    EXPECT_EQ(FChromiumLastMessage, "");
}

TEST(ChromeView, LoadsTheLastHeldPageRunsScriptsInValdrinChromeAndReportsProgress) {
    startEngine();
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    server.setRoute("/first", [](const testpeer::Request&) { return page("First"); });
    server.setRoute("/second", [](const testpeer::Request&) { return page("Second"); });

    Frame frame;
    int afterCreated = 0;
    frame.view->OnAfterCreated = [&](TChromeView*) { ++afterCreated; };
    // Both requests come before InitBrowser, so they are held and the second replaces the first.
    frame.view->OpenURL(server.url("/first").toString());
    frame.view->OpenURL(server.url("/second").toString());
    // A script is not held like a page: without a browser it is refused with false.
    EXPECT_FALSE(frame.view->ExecuteJS(nullptr, "1"));
    frame.view->InitBrowser();
    EXPECT_EQ(frame.view->BrowserCore(), bcChrome);
    EXPECT_EQ(frame.view->GetInitChromiumLastMessage(),
              "Chromium create browser success, Chrome in used");
    frame.view->show();

    ASSERT_TRUE(frame.waitTitle("Second", kFirstLoadMs)) << frame.titles.join(",").toStdString();
    EXPECT_TRUE(kx2test::waitUntil([&] { return frame.loadEnds > 0; }, kLoadMs));
    EXPECT_EQ(afterCreated, 1);
    EXPECT_EQ(frame.view->GetLocationURL(), server.url("/second").toString());
    // The title alone could not tell whether /first was loaded and then replaced; the server's
    // record shows it was never asked for.
    for (const auto& request : server.requests())
        EXPECT_NE(request.path, "/first");
    ASSERT_FALSE(frame.progress.isEmpty());
    // Progress is a fraction of a maximum of 1.0, so the engine's 100 percent arrives as 1.0 of
    // 1.0.
    EXPECT_EQ(frame.progress.last(), std::make_pair(1.0, 1.0));

    // A true result only says that the script was accepted; the new title, with 6 * 7 worked out,
    // shows that it ran.
    ASSERT_TRUE(frame.view->ExecuteJS(nullptr, "document.title = 'js ' + (6 * 7)"));
    EXPECT_TRUE(frame.waitTitle("js 42"));

    // The engine started our sub-process program as its zygote (the pid survives the
    // hand-over to Qt's engine process), and the page's renderer was forked from it.
    QFile marker(environment->dir.filePath("marker.txt"));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    const QByteArray starts = marker.readAll();
    QSet<qint64> ours;
    // Each line starts with the process id and a space, so the first field of a line with
    // --type=zygote is the id of a possible parent of renderers.
    for (const QByteArray& line : starts.split('\n')) {
        if (line.contains("--type=zygote"))
            ours.insert(line.split(' ').first().toLongLong());
    }
    ASSERT_FALSE(ours.isEmpty()) << starts.constData();
    EXPECT_TRUE(rendererDescendsFrom(ours)) << starts.constData();
}

TEST(ChromeView, PostsFormDataWithWellFormedExtraHeadersInOrder) {
    startEngine();
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    server.setRoute("/form", [](const testpeer::Request&) { return page("Posted"); });

    Frame frame;
    // Four lines, two of them usable: "  X-Desk : dealing " must lose its blanks on both sides of
    // the colon, the line without a colon is dropped, and so is the one with an empty name.
    frame.view->PostURL(server.url("/form").toString(), "code=700&qty=1000",
                        "Content-Type: application/x-www-form-urlencoded\r\n  X-Desk : dealing \r\n"
                        "no colon here\r\n: nameless\r\n");
    frame.view->InitBrowser();
    ASSERT_TRUE(frame.waitTitle("Posted", kFirstLoadMs));
    // The engine may ask for more than the page (its icon) before the title comes: the
    // page's own request is the one to read.
    testpeer::Request request;
    // If /form was never asked for, request stays empty and the method check below fails.
    for (const testpeer::Request& r : server.requests())
        if (r.path == QLatin1String("/form"))
            request = r;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "code=700&qty=1000");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("X-Desk"), "dealing");
    EXPECT_FALSE(request.hasHeader("no colon here"));
}

TEST(ChromeView, PopupsFollowThePopupMode) {
    startEngine();
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    // The script runs while the page loads, so PopupMode and the handler must be set before
    // OpenURL. The relative /target has to reach the frame as a full address.
    server.setRoute("/opener", [](const testpeer::Request&) {
        return page("Opener", "<script>window.open('/target');</script>");
    });
    server.setRoute("/target", [](const testpeer::Request&) { return page("Target"); });

    {
        // In the default mode the popup's address replaces the opener in the same frame.
        Frame frame;
        frame.view->InitBrowser();
        frame.view->OpenURL(server.url("/opener").toString());
        ASSERT_TRUE(frame.waitTitle("Target", kFirstLoadMs))
            << frame.titles.join(",").toStdString();
        EXPECT_EQ(frame.view->GetLocationURL(), server.url("/target").toString());
    }
    {
        // In custom mode the frame hands the address to the handler, which here only notes it.
        Frame frame;
        QString custom;
        frame.view->PopupMode = bpmCustom;
        frame.view->OnPopupCustomWindow = [&](TChromeView*, const QString& url) { custom = url; };
        frame.view->InitBrowser();
        frame.view->OpenURL(server.url("/opener").toString());
        ASSERT_TRUE(kx2test::waitUntil([&] { return !custom.isEmpty(); }, kLoadMs));
        EXPECT_EQ(custom, server.url("/target").toString());
    }
    {
        Frame frame;
        // Differs from the 640 by 480 that Frame sets, so a popup of 500 by 300 must have taken
        // its size from this frame.
        frame.view->resize(500, 300);
        frame.view->PopupMode = bpmPopupWindow;
        frame.view->InitBrowser();
        frame.view->OpenURL(server.url("/opener").toString());
        QWidget* popup = nullptr;
        ASSERT_TRUE(kx2test::waitUntil(
            [&] {
                // The popup is a top-level window of its own and has to be looked up by object
                // name; hidden windows are passed over.
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->objectName() == "PopupWindow" && w->isVisible())
                        popup = w;
                }
                return popup != nullptr;
            },
            kLoadMs));
        EXPECT_EQ(popup->size(), QSize(500, 300));
        auto* inner = popup->findChild<TChromeView*>();
        ASSERT_NE(inner, nullptr);
        EXPECT_TRUE(kx2test::waitUntil(
            [&] { return inner->GetLocationURL() == server.url("/target").toString(); }, kLoadMs));
        // Closed here so that no visible PopupWindow is left for a later search to find.
        popup->close();
    }
}

TEST(ChromeView, EngineEventsAreHandedOverInOrderFromTheEventLoop) {
    startEngine();
    Frame frame;
    frame.view->InitBrowser();
    ASSERT_NE(frame.view->ChromeBrowser(), nullptr);
    QWebEnginePage* page = frame.view->ChromeBrowser()->page();
    // Qt signals are public, so the test can emit them in the engine's place and control their
    // exact order. No page is opened, so the lists can be compared whole.
    emit page->loadProgress(10);
    emit page->loadProgress(50);
    emit page->titleChanged("one");
    emit page->loadProgress(80);
    emit page->titleChanged("two");
    EXPECT_TRUE(frame.progress.isEmpty());  // nothing runs inside the engine's call
    EXPECT_TRUE(frame.titles.isEmpty());
    kx2test::processEventsFor(50);
    // Percentages are divided by 100: 10, 50 and 80 become 0.1, 0.5 and 0.8. None may be merged or
    // lost, although titles came in between; the order is checked within each kind, not between
    // the two.
    EXPECT_EQ(frame.progress,
              (QList<std::pair<double, double>>{{0.1, 1.0}, {0.5, 1.0}, {0.8, 1.0}}));
    EXPECT_EQ(frame.titles, (QStringList{"one", "two"}));

    bool closed = false;
    frame.view->OnBrowserClose = [&](TChromeView*) { closed = true; };
    frame.view->CloseBrowser();
    EXPECT_TRUE(frame.view->Closed());
    EXPECT_FALSE(frame.view->OnTitleChange);  // every event is cleared
    // CloseBrowser drops the handlers without calling OnBrowserClose, unlike destroying an open
    // plain view, as the fallback test shows.
    EXPECT_FALSE(closed);
}

TEST(ChromeView, WaitsForTheEngineOnTheOneSecondPoll) {
    startEngine();
    // Frozen before the frame exists, so its timer moves only with advance(), which fires due
    // timers inside the call.
    rt::Clock::freeze();
    FChromeReady = false;
    Frame frame;
    frame.view->InitBrowser();
    EXPECT_EQ(frame.view->BrowserCore(), bcUndefine);
    // Polls fall due at 1000, 2000 and 3000 ms and find the engine not ready. The next is due at
    // 4000, so setting the flag at 3000 has no effect at 3999 and takes effect one millisecond
    // later.
    rt::Clock::advance(3000);
    EXPECT_EQ(frame.view->BrowserCore(), bcUndefine);
    FChromeReady = true;
    rt::Clock::advance(999);
    EXPECT_EQ(frame.view->BrowserCore(), bcUndefine);
    rt::Clock::advance(1);
    EXPECT_EQ(frame.view->BrowserCore(), bcChrome);
    // The checks above are EXPECT ones, which do not leave the test, so the real clock comes back
    // even when one fails.
    rt::Clock::reset();
}

TEST(ChromeView, FallsBackToThePlainViewWhenTheEngineIsOff) {
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    server.setRoute("/news", [](const testpeer::Request&) { return page("News"); });
    server.setRoute("/form", [](const testpeer::Request&) { return page("Form"); });

    const bool enabled = FChromeEnabled;
    FChromeEnabled = false;
    Frame frame;
    int created = 0, afterCreated = 0;
    frame.view->OnBrowserCreated = [&](TChromeView*) { ++created; };
    frame.view->OnAfterCreated = [&](TChromeView*) { ++afterCreated; };
    frame.view->OpenURL(server.url("/news").toString());
    frame.view->InitBrowser();
    // The choice of browser is made inside InitBrowser, so the flag can go back at once and this
    // frame stays on the plain view.
    FChromeEnabled = enabled;
    EXPECT_EQ(frame.view->BrowserCore(), bcIE);
    EXPECT_EQ(frame.view->BrowserMessage, "Chromium not enabled, IE in used");
    EXPECT_EQ(created, 1);
    EXPECT_EQ(afterCreated, 1);
    ASSERT_TRUE(frame.waitTitle("News"));
    EXPECT_EQ(frame.loadEnds, 1);
    EXPECT_EQ(frame.view->GetLocationURL(), server.url("/news").toString());
    EXPECT_FALSE(frame.view->ExecuteJS(nullptr, "1"));

    // A browser exists now, so the request goes out directly instead of being held.
    frame.view->PostURL(server.url("/form").toString(), "a=1",
                        "Content-Type: application/x-www-form-urlencoded\r\nbad");
    ASSERT_TRUE(frame.waitTitle("Form"));
    // The plain view asks for nothing after the form, so the last request is the one to read; the
    // engine test has to pick it by path.
    EXPECT_EQ(server.lastRequest().method, "POST");
    EXPECT_EQ(server.lastRequest().body, "a=1");
    EXPECT_EQ(server.lastRequest().header("Content-Type"), "application/x-www-form-urlencoded");

    frame.view->GoBack();
    // "News" is already in the list from the first load, so waitTitle would succeed at once; only
    // the latest title shows the step back.
    EXPECT_TRUE(kx2test::waitUntil([&] { return frame.titles.last() == "News"; }, kLoadMs));

    bool closed = false;
    frame.view->OnBrowserClose = [&](TChromeView*) { closed = true; };
    // Destroys the frame without CloseBrowser, and the handler is still called.
    frame.view.reset();
    EXPECT_TRUE(closed);
}

// Pages of Hong Kong and mainland sites come in Big5 and GB: the plain view reads the
// character set from the reply's header, a byte-order mark or the page's own <meta> tag.
TEST(PlainView, DecodesThePageInItsOwnCharacterSet) {
    const QString hk = QStringLiteral("恒生指數"), cn = QStringLiteral("恒生指数");
    // The markup is plain ASCII, which has the same bytes in all these encodings; only the title
    // depends on the character set.
    auto html = [](const QByteArray& head, const QByteArray& title) {
        return "<html><head>" + head + "<title>" + title + "</title></head></html>";
    };
    // The title contains 數, which GB2312 itself lacks and GBK has, so the gb2312 case passes only
    // if that label is read as GBK.
    struct Case {
        const char* what;
        QByteArray contentType, body;
        QString title;
    } cases[] = {
        {"header big5", "text/html; charset=Big5", html("", rt::encodeCodePage(hk, 950)), hk},
        {"quoted header gbk", "text/html;charset=\"GBK\"", html("", rt::encodeCodePage(cn, 936)),
         cn},
        {"meta http-equiv gb2312", "text/html",
         html("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
              rt::encodeCodePage(cn, 936)),
         cn},
        {"meta charset big5-hkscs", "",
         html("<META CHARSET='big5-hkscs'>", rt::encodeCodePage(hk, 950)), hk},
        {"header wins over meta", "text/html; charset=utf-8",
         html("<meta charset=\"big5\">", hk.toUtf8()), hk},
        {"byte-order mark", "", "\xEF\xBB\xBF" + html("", hk.toUtf8()), hk},
        {"nothing said: UTF-8", "text/html", html("", cn.toUtf8()), cn},
    };
    for (const Case& c : cases) {
        QTextDocument document;
        document.setHtml(DecodePage(c.body, c.contentType));
        EXPECT_EQ(document.metaInformation(QTextDocument::DocumentTitle), c.title) << c.what;
    }
}

// A page that cannot be fetched is reported as a failed load, not a finished one.
TEST(PlainView, FailedLoadIsAnErrorNotACompletion) {
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    server.setRoute("/big5", [](const testpeer::Request&) {
        return testpeer::Response::text("<html><head><title>" +
                                            rt::encodeCodePage(QStringLiteral("報價"), 950) +
                                            "</title></head></html>",
                                        200, "text/html; charset=big5");
    });
    const bool enabled = FChromeEnabled;
    FChromeEnabled = false;
    Frame frame;
    int errors = 0;
    frame.view->OnLoadError = [&](TChromeView*) { ++errors; };
    frame.view->OpenURL(server.url("/big5").toString());
    frame.view->InitBrowser();
    // Put back before the first ASSERT that follows, since a failing one would leave the test with
    // the engine still switched off for later tests.
    FChromeEnabled = enabled;
    ASSERT_EQ(frame.view->BrowserCore(), bcIE);
    ASSERT_TRUE(frame.waitTitle(QStringLiteral("報價")));
    EXPECT_EQ(frame.loadEnds, 1);
    EXPECT_EQ(errors, 0);

    // The failures come from three levels: a server that answers with an error because no route is
    // set, no connection at all, and a local file that does not exist.
    struct Case {
        const char* what;
        QString url;
    } failures[] = {
        {"HTTP 404", server.url("/missing").toString()},
        {"connection refused", QStringLiteral("http://127.0.0.1:1/")},
        {"unreadable file", QUrl::fromLocalFile("/nonexistent/page.html").toString()},
    };
    for (const Case& c : failures) {
        // The frame is reused, so each failure must add exactly one error while loadEnds keeps the
        // 1 from the good page.
        const int before = errors;
        frame.view->OpenURL(c.url);
        EXPECT_TRUE(kx2test::waitUntil([&] { return errors == before + 1; }, kLoadMs)) << c.what;
        EXPECT_EQ(frame.loadEnds, 1) << c.what;
    }
}

TEST(ExtraHeaders, AreTrimmedAndMalformedLinesDropped) {
    // Six lines give three pairs. "B:x:y" is split at its first colon only, and "C:" is kept
    // because an empty value is allowed while an empty name, as in " :v", is not.
    const auto pairs = ParseExtraHeaders(" A : 1 \r\n\r\nB:x:y\r\nnocolon\r\n :v\r\nC:");
    ASSERT_EQ(pairs.size(), 3);
    EXPECT_EQ(pairs[0], qMakePair(QByteArray("A"), QByteArray("1")));
    EXPECT_EQ(pairs[1], qMakePair(QByteArray("B"), QByteArray("x:y")));
    EXPECT_EQ(pairs[2], qMakePair(QByteArray("C"), QByteArray("")));
}
