/*
 * Checks how the program deals with its surroundings: locale ids, processes, shortcut texts, HTTP
 * fetches and language modules. Fetches talk to a small server in the same process, which answers
 * only while events are being processed. Time limits run either in real time or on a frozen clock
 * that the test advances by hand. The language tests write module files into a temporary folder,
 * load one by locale id and then translate strings or live widgets. The loaded module is shared by
 * the whole process, so those tests reset it when done.
 */
#include "rtDownload.h"
#include "rtEnvironment.h"
#include "rtLanguageModule.h"
#include "rtShortCut.h"
#include "rtStringGrid.h"
#include "rtTreeGrid.h"

#include "FrozenClock.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

TEST(EnvironmentTest, LocaleIdsAndOwnProcess) {
    const struct {
        QLocale locale;
        int id;
    } cases[] = {{QLocale(QLocale::Chinese, QLocale::HongKong), 3076},
                 {QLocale(QLocale::Chinese, QLocale::Taiwan), 1028},
                 {QLocale(QLocale::Chinese, QLocale::China), 2052},
                 {QLocale(QLocale::English, QLocale::UnitedKingdom), 2057},
                 {QLocale(QLocale::English, QLocale::UnitedStates), 1033}};
    for (const auto& c : cases)
        EXPECT_EQ(rt::localeIdOf(c.locale), c.id);

    // Looks up the running test by its process id, with Qt's own path as the reference; the same
    // path must then turn up in the process list.
    const QString self = rt::processExecutable(rt::currentProcessId());
    EXPECT_EQ(self, QCoreApplication::applicationFilePath());
    bool found = false;
    for (const rt::ProcessInfo& p : rt::runningProcesses())
        found |= p.executable == self;
    EXPECT_TRUE(found);
    const QString mac = rt::macAddress();
    // A machine without a usable adapter gives an empty text. Otherwise there are six pairs of
    // digits and five separators, 17 characters.
    EXPECT_TRUE(mac.isEmpty() || mac.size() == 17);
}

TEST(ShortCutTest, TextsAndModifiers) {
    // Writing uses a fixed order, Shift before Ctrl, whereas reading accepts the modifiers in
    // another order and in lower case.
    EXPECT_EQ(rt::ShortCutToText(rt::scCtrl | rt::scShift | 'S'), "Shift+Ctrl+S");
    EXPECT_EQ(rt::TextToShortCut("ctrl+shift+s"), rt::scCtrl | rt::scShift | 'S');
    // Function keys are numbered from F1 = 0x70, so F12 is 0x70 + 11 = 0x7B.
    EXPECT_EQ(rt::TextToShortCut("Alt+F12"), rt::scAlt | 0x7B);
    // Zero stands for no shortcut: unknown text reads as 0, and 0 writes as an empty text.
    EXPECT_EQ(rt::TextToShortCut("Nonsense"), 0);
    EXPECT_EQ(rt::ShortCutToText(0), "");
}

// A one-shot HTTP server on 127.0.0.1 that answers with a fixed reply, or never answers.
class OneReplyServer {
public:
    explicit OneReplyServer(QByteArray reply) : m_reply(std::move(reply)) {
        // Port 0 lets the system pick a free port, so several servers can live side by side. The
        // port is known only once listening has begun, which is why url() asks the server for it.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            // The socket is also the context object, so the handler is dropped together with it.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                // An empty reply makes this the silent server: it takes the request and leaves the
                // caller waiting for its time limit.
                if (!m_reply.isEmpty())
                    socket->write(m_reply);
                socket->flush();
            });
        });
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/f").arg(m_server.serverPort());
    }

private:
    QTcpServer m_server;
    QByteArray m_reply;
};

TEST(DownloadTest, FetchesToFileAndGivesUpInTime) {
    QTemporaryDir dir;
    OneReplyServer ok("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    QString error;
    ASSERT_TRUE(rt::downloadToFile(ok.url(), dir.filePath("f.txt"), 5000, &error))
        << error.toStdString();
    QFile file(dir.filePath("f.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "hello");

    OneReplyServer missing(
        "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // An HTTP error counts as a failed download and must not leave a file behind, not even an
    // empty one.
    EXPECT_FALSE(rt::downloadToFile(missing.url(), dir.filePath("g.txt"), 5000, &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("g.txt")));

    // Braces are needed: with parentheses around QByteArray() this line would declare a function.
    OneReplyServer silent{QByteArray()};
    // This limit runs in real time, so it is kept short.
    const rt::DownloadResult late = rt::httpGet(silent.url(), 200);
    EXPECT_FALSE(late.ok);
    EXPECT_TRUE(late.error.startsWith("Timed out"));
}

// The fetch that does not wait: one answer per request, the limit on the settable clock,
// and no call once the asking object is gone.
TEST(DownloadTest, AsyncFetchAnswersOnceInTimeOrNotAtAll) {
    // Owns the requests below: an answer is delivered only while this object exists.
    QObject context;
    QList<rt::DownloadResult> answers;
    auto record = [&](const rt::DownloadResult& r) { answers.append(r); };

    OneReplyServer ok("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    rt::httpGetAsync(ok.url(), 5000, &context, record);
    EXPECT_TRUE(answers.isEmpty());  // nothing is waited for
    ASSERT_TRUE(kx2test::waitUntil([&] { return !answers.isEmpty(); }));
    EXPECT_TRUE(answers[0].ok);
    EXPECT_EQ(answers[0].body, "hello");

    answers.clear();
    // A request that cannot even start still reports through the callback, so a caller has one
    // place to handle failure.
    rt::httpGetAsync(QStringLiteral("no address"), 5000, &context, record);
    ASSERT_TRUE(kx2test::waitUntil([&] { return !answers.isEmpty(); }));
    EXPECT_TRUE(answers[0].error.startsWith("Invalid URL"));

    answers.clear();
    {
        kx2test::FrozenClock clock;
        OneReplyServer silent{QByteArray()};
        rt::httpGetAsync(silent.url(), 5000, &context, record);
        // Gives the connection real time to be made while the frozen clock, and with it the limit,
        // stands still.
        kx2test::processEventsFor(50);
        // One millisecond short of the limit nothing may happen. The next millisecond makes
        // exactly 5000, and the answer arrives within advance() itself, since no events are
        // processed before it is checked.
        clock.advance(4999);
        EXPECT_TRUE(answers.isEmpty());
        clock.advance(1);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_TRUE(answers[0].error.startsWith("Timed out"));
        kx2test::processEventsFor(50);
        EXPECT_EQ(answers.size(), 1);  // the abort does not answer a second time
    }

    answers.clear();
    {
        OneReplyServer late("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\nx");
        auto gone = std::make_unique<QObject>();
        rt::httpGetAsync(late.url(), 5000, gone.get(), record);
        // Destroyed before any event has been processed, so the server's reply can only come
        // afterwards.
        gone.reset();
        // Long enough for the reply to arrive, so a callback made by mistake would show up in the
        // list.
        kx2test::processEventsFor(200);
    }
    EXPECT_TRUE(answers.isEmpty());
}

// Writes the program's Traditional Chinese module into the folder and makes it the one the
// program reads.
bool loadTraditionalModule(const QTemporaryDir& dir, const char* text) {
    QFile f(dir.filePath("prog.ZHH"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text);
    // Closing writes out the buffered text; the loader opens the file by name and could otherwise
    // find it empty.
    f.close();
    return rt::LoadNewResourceModule(dir.filePath("prog.bin"), 3076);
}

TEST(LanguageModuleTest, FullAbbreviationWinsOverTwoLetters) {
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Locale 2052 matches both files, and the three-letter one must win, so "a" reads "three".
    write("prog.CH", "[X]\na=two\n");
    // The file holds a backslash followed by n, which the module turns into a real line break. The
    // line starting with a semicolon is a remark and does not count among the two entries.
    write("prog.CHS", "[X]\na=three\n; note\nb=line\\nbreak\n");
    ASSERT_TRUE(rt::LoadNewResourceModule(dir.filePath("prog.bin"), 2052));
    const auto entries = rt::resourceModule()->Entries("X");
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].second, "three");
    EXPECT_EQ(entries[1].second, "line\nbreak");
    // The folder has no file for 3076, so the load fails.
    EXPECT_FALSE(rt::LoadNewResourceModule(dir.filePath("prog.bin"), 3076));
    EXPECT_NE(rt::resourceModule(), nullptr);  // a failed switch keeps the module
    rt::resetResourceModule();
}

// A tab page's entry names its tab, whatever other caption reads the same; a page of no tab
// widget and an unnamed child are left alone.
TEST(LanguageModuleTest, TabPageEntryNamesItsTab) {
    QTemporaryDir dir;
    QFile f(dir.filePath("prog.ZHH"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section is the form's class, and a key is a child's object name followed by a property.
    // "loose" is a child that is not a tab page, and "none" matches no child.
    f.write("[QWidget]\ntsMarket.tabText=\xe5\xb8\x82\xe5\xa0\xb4\nloose.tabText=x\nnone.tabText=y\n");
    f.close();
    ASSERT_TRUE(rt::LoadNewResourceModule(dir.filePath("prog.bin"), 3076));
    QWidget form;
    auto* tabs = new QTabWidget(&form);
    tabs->addTab(new QWidget, QStringLiteral("Color"));
    auto* market = new QWidget;
    market->setObjectName(QStringLiteral("tsMarket"));
    tabs->addTab(market, QStringLiteral("Market"));
    // Shares its caption with the tab, so a translation that searched by text instead of by page
    // would change it as well.
    auto* button = new QPushButton(QStringLiteral("Market"), &form);
    auto* loose = new QWidget(&form);
    loose->setObjectName(QStringLiteral("loose"));
    EXPECT_TRUE(rt::ReloadInheritedComponent(&form, *rt::resourceModule()));
    EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("\xe5\xb8\x82\xe5\xa0\xb4"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Color"));
    EXPECT_EQ(button->text(), QStringLiteral("Market"));
    // tabText is no real property of a QWidget. Setting it blindly would create a dynamic one,
    // which this check would find.
    EXPECT_FALSE(loose->property("tabText").isValid());
    rt::resetResourceModule();
}

// The captions a view's code builds in English are the program's texts: each takes the
// module's [Texts] entry, blanks kept; a value row, a caption without an entry and one already
// translated stay.
TEST(LanguageModuleTest, CaptionsBuiltInCodeTakeTheProgramsTexts) {
    QTemporaryDir dir;
    ASSERT_TRUE(loadTraditionalModule(dir, "[Texts]\nSymbol=\xe8\x82\xa1\xe7\xa5\xa8\xe4\xbb\xa3\xe8\x99\x9f\nUser=\xe7\x94\xa8\xe6\x88\xb6\n"
                                           "Cancel=\xe5\x8f\x96\xe6\xb6\x88\nPosition=\xe6\x8c\x81\xe5\x80\x89\n"
                                           "Options=\xe6\x9c\x9f\xe6\xac\x8a\n"));
    const rt::TLanguageModule& module = *rt::resourceModule();
    QWidget view;
    auto* user = new QLabel(QStringLiteral(" User"), &view);
    auto* account = new QLabel(QStringLiteral("Account No."), &view);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &view);
    auto* options = new QGroupBox(QStringLiteral("Options"), &view);
    auto* tabs = new QTabBar(&view);
    tabs->addTab(QStringLiteral("Position"));
    tabs->addTab(QString::fromUtf8("\xe6\x8c\x81\xe5\x80\x89"));
    auto* grid = new rt::TStringGrid(&view);
    grid->setColCount(2);
    grid->setRowCount(2);
    // The fixed row marks the header. "Symbol" stands both there and in the row below, where it is
    // a value and must stay.
    grid->setFixedRows(1);
    grid->setCells(0, 0, QStringLiteral("Symbol"));
    grid->setCells(1, 0, QStringLiteral("Qty"));
    grid->setCells(0, 1, QStringLiteral("Symbol"));
    auto* tree = new rt::TTreeGrid(&view);
    rt::TTreeGridColumn symbol;
    symbol.Caption = QStringLiteral("Symbol");
    tree->SetColumns({symbol});
    rt::TranslateBuiltCaptions(&view, module);  // the view itself has no caption of these
    // findChildren returns the descendants but not the view itself, hence the separate call above.
    for (QWidget* w : view.findChildren<QWidget*>())
        rt::TranslateBuiltCaptions(w, module);
    const struct {
        const char* what;
        QString shown;
        const char* expected;
    } cases[] = {
        {"label, blank kept", user->text(), " \xe7\x94\xa8\xe6\x88\xb6"},
        {"label without entry", account->text(), "Account No."},
        {"button", cancel->text(), "\xe5\x8f\x96\xe6\xb6\x88"},
        {"group title", options->title(), "\xe6\x9c\x9f\xe6\xac\x8a"},
        {"tab", tabs->tabText(0), "\xe6\x8c\x81\xe5\x80\x89"},
        {"tab already translated", tabs->tabText(1), "\xe6\x8c\x81\xe5\x80\x89"},
        {"grid header", grid->Cells(0, 0), "\xe8\x82\xa1\xe7\xa5\xa8\xe4\xbb\xa3\xe8\x99\x9f"},
        {"grid header without entry", grid->Cells(1, 0), "Qty"},
        {"grid value row", grid->Cells(0, 1), "Symbol"},
        {"tree grid column title", tree->Column(0).Caption, "\xe8\x82\xa1\xe7\xa5\xa8\xe4\xbb\xa3\xe8\x99\x9f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, QString::fromUtf8(c.expected)) << c.what;
    rt::resetResourceModule();
}

// A window kept from a session in one language takes the next session's: its captions are
// read back to English through the module they were shown in, to Simplified Chinese and back
// to English, where a caption the next module has no entry for shows its English.
TEST(LanguageModuleTest, BuiltCaptionsGoFromOneLanguageToAnother) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& texts) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Texts]\n" + texts);
    };
    write("prog.ZHH", "Account Summary=\xe6\x88\xb6\xe5\x8f\xa3\xe6\x91\x98\xe8\xa6\x81\n"
                      "Not live=\xe9\x9d\x9e\xe5\xaf\xa6\xe6\x99\x82\n");
    // "Not live" is left out here and in the English file, so its English text has to come from
    // the key.
    write("prog.CHS", "Account Summary=\xe8\xb4\xa6\xe6\x88\xb7\xe6\x91\x98\xe8\xa6\x81\n");
    write("prog.ENG", "Account Summary=Account Summary\n");
    const QString program = dir.filePath("prog.bin");
    ASSERT_TRUE(rt::LoadNewResourceModule(program, 3076));
    QWidget view;
    auto* tabs = new QTabBar(&view);
    // Built already translated, as in a window opened under the Chinese module.
    tabs->addTab(rt::moduleText(QStringLiteral("Account Summary")));
    auto* mark = new QLabel(rt::moduleText(QStringLiteral("Not live")), &view);
    const auto switchTo = [&](int locale) {
        // Loading comes first, because it turns the module in use so far into the previous one.
        // The captions on screen are still in that language and are traced back to their English
        // keys through it.
        ASSERT_TRUE(rt::LoadNewResourceModule(program, locale));
        for (QWidget* w : view.findChildren<QWidget*>())
            rt::TranslateBuiltCaptions(w, *rt::resourceModule(), rt::previousResourceModule());
    };
    const struct {
        int locale;
        const char* tab;
        const char* mark;
    } steps[] = {
        {2057, "Account Summary", "Not live"},
        {2052, "\xe8\xb4\xa6\xe6\x88\xb7\xe6\x91\x98\xe8\xa6\x81", "Not live"},
        {3076, "\xe6\x88\xb6\xe5\x8f\xa3\xe6\x91\x98\xe8\xa6\x81", "\xe9\x9d\x9e\xe5\xaf\xa6\xe6\x99\x82"},
        {2057, "Account Summary", "Not live"},
    };
    // The steps build on one another: each starts from the captions the last one left. "Not live"
    // stays English under 2052 and must still find its Chinese text at 3076.
    for (const auto& step : steps) {
        switchTo(step.locale);
        EXPECT_EQ(tabs->tabText(0), QString::fromUtf8(step.tab)) << step.locale;
        EXPECT_EQ(mark->text(), QString::fromUtf8(step.mark)) << step.locale;
    }
    rt::resetResourceModule();
}

// A message built of lines reads in the module's language line by line: a question whole,
// a label before its colon, a value only where it is a text of the program (a side); what
// the servers gave (accounts, symbols, figures, a time) and the line ends stay as written.
TEST(LanguageModuleTest, AMessageOfLabelledLinesTakesTheProgramsTextsLineByLine) {
    QTemporaryDir dir;
    // The line ends are mixed and one line is blank on purpose, as both must come back unchanged.
    // The spacing around the colon also varies, and the last value contains colons of its own.
    const QString english = QStringLiteral(
        "Place this order?\r\nAccount : A1\r\nSide : BUY\r\nSymbol : 00005\nTotal Commission: "
        "307.50\n\nAt : 10:30:00");
    // Has to run before the load below, and holds only if no earlier test left a module behind.
    EXPECT_EQ(rt::moduleLines(english), english) << "no module: the English as built";
    ASSERT_TRUE(loadTraditionalModule(dir, "[Texts]\nPlace this order?=\xe8\xa6\x81\xe8\xb2\xb7\xe8\xb3\xa3\xe5\x97\x8e\xef\xbc\x9f\n"
            "Account=\xe6\x88\xb6\xe5\x8f\xa3\nSide=\xe8\xb2\xb7\xe8\xb3\xa3\nBUY=\xe8\xb2\xb7\xe5\x85\xa5\n"
            "Total Commission=\xe4\xbd\xa3\xe9\x87\x91\n"));
    // "BUY" is translated because it has an entry, while "A1" has none. "Symbol" stays English for
    // the same reason: this module does not list it.
    EXPECT_EQ(rt::moduleLines(english),
              QString::fromUtf8("\xe8\xa6\x81\xe8\xb2\xb7\xe8\xb3\xa3\xe5\x97\x8e\xef\xbc\x9f\r\n"
                                "\xe6\x88\xb6\xe5\x8f\xa3 : A1\r\n\xe8\xb2\xb7\xe8\xb3\xa3 : \xe8\xb2\xb7\xe5\x85\xa5\r\n"
                                "Symbol : 00005\n\xe4\xbd\xa3\xe9\x87\x91: 307.50\n\nAt : 10:30:00"));
    rt::resetResourceModule();
}

}  // namespace
