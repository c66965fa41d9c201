/*
 * Runs the real update window against a local HTTP server and a temporary installation, and checks
 * the requests made, the dialogs shown and the files left behind. The fixture sets up a complete,
 * correctly signed update, and each test changes what it needs before calling DoUpdate. Scripts
 * stand for the set-up and for the program started on abandoning; each leaves a ".ran" file beside
 * itself, which is how a test knows it ran. The dialog answerer replies in the user's place and
 * records the texts.
 */
#include "AutoupdateInfo.h"
#include "DialogAnswerer.h"
#include "HttpServer.h"
#include "Main.h"
#include "SetupSignature.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "zubini.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {

// A publisher key pair made for the test run.
struct Publisher {
    // Owned by this object and freed in its destructor, so a Publisher must not be copied;
    // publisher() hands out a reference.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    ~Publisher() { EVP_PKEY_free(key); }

    QByteArray publicPem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // BIO_get_mem_data gives a pointer into the BIO's own buffer, so the bytes are copied
        // before the BIO is freed.
        QByteArray pem(data, int(size));
        BIO_free(bio);
        return pem;
    }
    // The set-up's bytes signed for the version it installs, as the publisher signs them.
    QByteArray sign(const QByteArray& setup, const QString& version = "2.0.0.0") const {
        // Builds the text with the same function the updater verifies with. The default version
        // equals latestVersion in kDescription; a different one yields a signature the updater
        // must refuse.
        return signBytes(SetupSignedMessage(setup, version));
    }
    // Signs the bytes just as given, with no version line, which one of the refusal cases needs.
    QByteArray signBytes(const QByteArray& content) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        std::size_t size = 0;
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key);
        const auto* in = reinterpret_cast<const unsigned char*>(content.constData());
        // Called with no buffer, it only reports the largest size a signature can have; the second
        // call writes the signature and sets its real size, to which the array is then cut.
        EVP_DigestSign(ctx, nullptr, &size, in, std::size_t(content.size()));
        QByteArray signature(int(size), '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size, in,
                       std::size_t(content.size()));
        EVP_MD_CTX_free(ctx);
        signature.resize(int(size));
        return signature;
    }
};

// Holds the version from kDescription, so both have to change together.
const char* const kUnsigned = "The set-up's signature does not verify for version 2.0.0.0; it was not run.";

// Answers OK however many dialogs a case brings up, for tests that expect one or two.
int okToAll(const rt::DialogRequest&) {
    return rt::mrOk;
}

const Publisher& publisher() {
    // Made on first use and kept for the whole run: generating an RSA key is slow, and the key
    // file and the signatures must come from the same pair.
    static Publisher p;
    return p;
}

// An installation: <root>/update holds the updater, <root>/bin the configuration file; the
// update server serves the description, the set-up (a script that leaves a mark when it runs)
// and its signature.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to listen before writeConfig, which puts its address into the
        // configuration.
        ASSERT_TRUE(server.listen());
        m_oldCurrent = QDir::currentPath();
        QDir().mkpath(root.filePath("work"));
        // The updater reads the installed version from the current folder, so installationinfo is
        // written here and not beside the updater.
        QDir::setCurrent(root.filePath("work"));
        QDir().mkpath(root.filePath("update"));
        root.write("update/publisher.pem", publisher().publicPem());
        root.write("work/installationinfo", "[Package]\nversion=1.5.0.0\n");
        writeConfig("");
        serveDescription(kDescription);
        serveSetup(setupScript, publisher().sign(setupScript));
        // The program started when the user abandons a download.
        const QString runAfter = root.write("kx2.sh", "#!/bin/sh\ntouch \"$0.ran\"\n");
        QFile::setPermissions(runAfter, QFile::permissions(runAfter) | QFile::ExeOwner);
    }
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override { QDir::setCurrent(m_oldCurrent); }

    // The key is spelled "updateserver" while the updater asks for "UpdateServer", so every run
    // with it also shows that case does not matter. The added text comes last, so it may hold
    // further keys or open a new section.
    void writeConfig(const QByteArray& more) {
        root.write("bin/zub.ini",
                   "[ZUB_UPDATE]\nupdateserver=" + server.url("/upd/").toString().toUtf8() +
                       "\nindex=index.ini\nSetupPublicKey=publisher.pem\nRunAfterUpdate=kx2.sh\n" +
                       more);
    }
    void serveDescription(const QByteArray& text) {
        // The text is captured by value because the route is called later, after this function has
        // returned.
        server.setRoute("/upd/index.ini", [text](const testpeer::Request&) {
            return testpeer::Response::text(text);
        });
    }
    void serveSetup(const QByteArray& content, const QByteArray& signature, qint64 announced = -1) {
        server.setRoute("/upd/setup.sh", [content, announced](const testpeer::Request& request) {
            testpeer::Response response = testpeer::Response::text(content);
            // Only the HEAD answer carries the announced size, so a test can promise more bytes
            // than the GET delivers. The default of -1 adds no header.
            if (request.method == "HEAD" && announced >= 0)
                response.headers.append({"Content-Length", QByteArray::number(announced)});
            return response;
        });
        server.setRoute("/upd/setup.sh.sig", [signature](const testpeer::Request&) {
            return testpeer::Response::text(signature, 200, "application/octet-stream");
        });
    }
    // Gives each request as method and path, in the server's order, so that a test can compare the
    // whole sequence.
    QStringList requests() const {
        QStringList result;
        for (const testpeer::Request& r : server.requests())
            result << QString::fromLatin1(r.method) + u' ' + r.path;
        return result;
    }
    // The script touches "$0.ran", where $0 is the path it was started by, so the mark lands in
    // the updater's folder.
    bool setupRan() const { return QFile::exists(root.filePath("update/setup.sh.ran")); }

    kx2test::TempDir root;
    testpeer::HttpServer server;
    const QByteArray setupScript = "#!/bin/sh\ntouch \"$0.ran\"\n";
    static constexpr const char* kDescription = "[Update]\nlatestVersion=2.0.0.0\nSetupFile=setup.sh\n";
    QString m_oldCurrent;
};

}  // namespace

TEST_F(UpdaterTest, FetchesTheDescriptionAndTheSignedSetupAndStartsIt) {
    // The new section holds nothing but the server, so the index and the key name must come from
    // ZUB_UPDATE. The section name counts only because a second argument, "/0", follows it.
    writeConfig("[MYUPDATE]\nUpdateServer=" + server.url("/upd/").toString().toUtf8() + "\n");
    TAutoupdateInfo info({"MYUPDATE", "/0"}, root.filePath("update"));
    EXPECT_EQ(info.Section(), "MYUPDATE");
    EXPECT_EQ(info.GetIndex(), "index.ini");  // only in ZUB_UPDATE
    TMainForm form(info);
    kx2test::DialogAnswerer dialogs;

    EXPECT_TRUE(form.DoUpdate());
    EXPECT_EQ(dialogs.count(), 0) << dialogs.texts().join('\n').toStdString();
    // The set-up is asked for twice, first for its size and then for its bytes. The signature
    // comes last, after a complete download.
    EXPECT_EQ(requests(), QStringList({"GET /upd/index.ini", "HEAD /upd/setup.sh",
                                       "GET /upd/setup.sh", "GET /upd/setup.sh.sig"}));
    EXPECT_TRUE(QFile::exists(root.filePath("update/update.ini")));
    // The set-up runs as a process of its own and may leave its mark only after DoUpdate has
    // returned.
    EXPECT_TRUE(kx2test::waitUntil([&] { return setupRan(); }, 5000));
    EXPECT_EQ(form.Gauge_process->value(), 100);
    EXPECT_EQ(form.windowTitle(), "Updating Now!This process may cause some time!");

    // A description already beside the updater is used without a transfer.
    server.clearRequests();
    // The mark of the first run has to go, or the wait below would succeed without a second start.
    QFile::remove(root.filePath("update/setup.sh.ran"));
    TMainForm again(info);
    EXPECT_TRUE(again.DoUpdate());
    EXPECT_FALSE(requests().contains("GET /upd/index.ini"));
    EXPECT_TRUE(kx2test::waitUntil([&] { return setupRan(); }, 5000));
}

// A set-up that arrives slowly, in four parts: the gauge climbs with the bytes received
// (the share of the size the server announced) instead of waiting at 0 until the end.
TEST_F(UpdaterTest, GaugeFollowsTheSetupDownload) {
    // The padding is a shell comment, so the script still runs. It makes 25 + 2 + 3998 + 1 = 4026
    // bytes, so the gauge should pass about 25, 50 and 75 percent after the first three parts.
    const QByteArray content = setupScript + "# " + QByteArray(3998, 'x') + "\n";
    server.setRoute("/upd/setup.sh", [content](const testpeer::Request& request) {
        testpeer::Response response = testpeer::Response::text(content);
        if (request.method == "HEAD") {
            response.headers.append({"Content-Length", QByteArray::number(content.size())});
        } else {
            // A chunked answer carries no length of its own, so the scale can only come from the
            // HEAD answer.
            response.mode = testpeer::Response::Chunked;
            response.chunkSizes = {1000, 1000, 1000};
            // Longer than the network layer's 100 ms between two progress reports.
            response.chunkDelayMs = 120;
        }
        return response;
    });
    server.setRoute("/upd/setup.sh.sig", [content](const testpeer::Request&) {
        // The padded script has other bytes than the fixture's, so it needs its own signature.
        return testpeer::Response::text(publisher().sign(content), 200, "application/octet-stream");
    });
    TAutoupdateInfo info({}, root.filePath("update"));
    TMainForm form(info);
    QList<int> during;  // the gauge while the set-up itself comes in
    QObject::connect(form.Gauge_process, &QProgressBar::valueChanged, [&](int value) {
        // The title reads "Downloading..." only while the set-up is fetched and saved. That leaves
        // out the description, which shows a full gauge at once, and the signature, which starts
        // again from 0.
        if (form.windowTitle() == "Downloading...")
            during << value;
    });
    kx2test::DialogAnswerer dialogs;
    EXPECT_TRUE(form.DoUpdate());
    // A gauge that merely jumped from 0 to 100 would fail here.
    EXPECT_TRUE(std::any_of(during.begin(), during.end(), [](int v) { return v > 0 && v < 100; }))
        << testing::PrintToString(during);
    // A drop in the value during the download would fail here.
    EXPECT_TRUE(std::is_sorted(during.begin(), during.end())) << testing::PrintToString(during);
    EXPECT_EQ(form.Gauge_process->value(), 100);
    EXPECT_TRUE(kx2test::waitUntil([&] { return setupRan(); }, 5000));
}

TEST_F(UpdaterTest, SetupThatIsShortUnsignedOrMissingIsNotStarted) {
    const QByteArray otherContent = "#!/bin/sh\necho other\n";
    // Each case changes one thing in a working update. The messages must match in number and
    // order: a refusal shows one text, while a failed set-up download shows its reason and then
    // "Update failed!". In the first case 26 bytes are announced and 25 arrive, so only the latter
    // appears.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList messages;
    } cases[] = {
        {"short",
         [&] { serveSetup(setupScript, publisher().sign(setupScript), setupScript.size() + 1); },
         {"Update failed!"}},
        {"signature of other content",
         [&] { serveSetup(setupScript, publisher().sign(otherContent)); },
         {kUnsigned}},
        {"no publisher key",
         [&] { QFile::remove(root.filePath("update/publisher.pem")); },
         {kUnsigned}},
        // An older set-up, rightly signed for its own version, offered by the index as newer.
        {"signature of another version",
         [&] { serveSetup(setupScript, publisher().sign(setupScript, "1.0.0.0")); },
         {kUnsigned}},
        {"signature of the bytes alone, as before versions were signed",
         [&] { serveSetup(setupScript, publisher().signBytes(setupScript)); },
         {kUnsigned}},
        {"the installed version offered again",
         [&] { serveDescription("[Update]\nlatestVersion=1.5.0.0\nSetupFile=setup.sh\n"); },
         {"The set-up offered (version 1.5.0.0) is not newer than the installed version (1.5.0.0); it was not run."}},
        {"an older version",
         [&] { serveDescription("[Update]\nlatestVersion=1.4.9\nSetupFile=setup.sh\n"); },
         {"The set-up offered (version 1.4.9) is not newer than the installed version (1.5.0.0); it was not run."}},
        {"no version offered",
         [&] { serveDescription("[Update]\nSetupFile=setup.sh\n"); },
         {"The set-up offered (version ?) is not newer than the installed version (1.5.0.0); it was not run."}},
        {"no installed version",
         [&] { QFile::remove(root.filePath("work/installationinfo")); },
         {"The set-up offered (version 2.0.0.0) is not newer than the installed version (?); it was not run."}},
        {"plain http to another machine",
         [&] {
             // Refused by its address before anything is sent, so this host is never contacted.
             root.write("bin/zub.ini", "[ZUB_UPDATE]\nUpdateServer=http://updates.example/upd/\n"
                                       "index=index.ini\nSetupPublicKey=publisher.pem\n");
         },
         {"The update server must be an https address; the update was not run."}},
        {"a redirect of the set-up",
         [&] {
             // Replaces the route for HEAD and GET alike. The target is on the same server, which
             // shows that even such a redirect is not followed.
             server.setRoute("/upd/setup.sh", [&](const testpeer::Request&) {
                 testpeer::Response r = testpeer::Response::text("", 302);
                 r.headers.append({"Location", server.url("/elsewhere/setup.sh").toString().toUtf8()});
                 return r;
             });
         },
         {"The update server redirected the download; redirects are not followed.", "Update failed!"}},
        {"set-up missing on the server",
         [&] { server.removeRoute("/upd/setup.sh"); },
         {"Download file failed!", "Update failed!"}},
        {"description names no set-up",
         [&] { serveDescription("[Update]\n"); },
         {"Download file failed!"}},
        {"set-up name with a folder",
         [&] { serveDescription("[Update]\nSetupFile=../x.sh\n"); },
         {"Download file failed!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A description left by the case before would be used instead of the one this case serves.
        QFile::remove(root.filePath("update/update.ini"));
        QFile::remove(root.filePath("update/setup.sh"));
        root.write("update/publisher.pem", publisher().publicPem());
        serveDescription(kDescription);
        serveSetup(setupScript, publisher().sign(setupScript));
        root.write("work/installationinfo", "[Package]\nversion=1.5.0.0\n");
        writeConfig("");
        // Runs after the defaults are restored, because it overwrites some of them, and before the
        // settings object is made, so that this sees the case's configuration.
        c.arrange();
        // Without arguments the settings come from ZUB_UPDATE.
        TAutoupdateInfo info({}, root.filePath("update"));
        TMainForm form(info);
        kx2test::DialogAnswerer dialogs(okToAll);
        EXPECT_FALSE(form.DoUpdate());
        EXPECT_EQ(dialogs.texts(), c.messages);
        EXPECT_FALSE(setupRan());
        // "../x.sh" taken from the updater's folder would land here, in the root.
        EXPECT_FALSE(QFile::exists(root.filePath("x.sh")));
        EXPECT_FALSE(QFile::exists(root.filePath("elsewhere")));
    }
    // The short download stays where it was saved; it is never run.
    EXPECT_FALSE(setupRan());
}

TEST_F(UpdaterTest, FailedDescriptionTransferLeavesNoFileBehind) {
    // The server then has no answer for the description, while the set-up stays available.
    server.removeRoute("/upd/index.ini");
    TAutoupdateInfo info({}, root.filePath("update"));
    kx2test::DialogAnswerer dialogs(okToAll);
    EXPECT_FALSE(TMainForm(info).DoUpdate());
    EXPECT_EQ(dialogs.texts(), QStringList({"Download file failed!"}));
    EXPECT_FALSE(QFile::exists(root.filePath("update/update.ini")));

    // So the next run, with the server back, gets it.
    serveDescription(kDescription);
    // The same settings object serves again, because update.ini is looked for at each run.
    EXPECT_TRUE(TMainForm(info).DoUpdate());
    EXPECT_TRUE(kx2test::waitUntil([&] { return setupRan(); }, 5000));
}

TEST_F(UpdaterTest, ClosingDuringATransferStartsTheProgramToRunAfterUpdate) {
    TAutoupdateInfo info({}, root.filePath("update"));
    TMainForm form(info);
    server.setRoute("/upd/setup.sh", [&](const testpeer::Request& request) {
        testpeer::Response response = testpeer::Response::text(setupScript);
        // The HEAD request passes untouched, so the close falls into the download itself.
        if (request.method == "GET") {
            response.delayMs = 200;
            // Queued, so the window closes from the event handling inside fetch, while the 200 ms
            // delay still holds the answer back.
            QMetaObject::invokeMethod(
                &form, [&] { form.close(); }, Qt::QueuedConnection);
        }
        return response;
    });
    // One Yes is enough: after it DoUpdate returns without a further message.
    kx2test::DialogAnswerer dialogs({rt::mrYes});
    EXPECT_FALSE(form.DoUpdate());
    EXPECT_EQ(dialogs.texts(), QStringList({"Downloading upgrade file! Are you sure to exit?"}));
    // RunAfterUpdate is "kx2.sh", taken from the folder above the updater's, so its mark appears
    // in the root.
    EXPECT_TRUE(
        kx2test::waitUntil([&] { return QFile::exists(root.filePath("kx2.sh.ran")); }, 5000));
    EXPECT_FALSE(setupRan());

    // Closed while nothing is transferred: no question, no program.
    QFile::remove(root.filePath("kx2.sh.ran"));
    TMainForm idle(info);
    idle.show();
    // No events are handled between show and close, so the queued update has not begun and no
    // transfer is under way.
    idle.close();
    // The count still holds just the question asked for the first window.
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_FALSE(QFile::exists(root.filePath("kx2.sh.ran")));
}

TEST_F(UpdaterTest, ConfigurationFileIsFoundPlainOrEncrypted) {
    // A single argument is not enough to name a section, so the default one is used.
    TAutoupdateInfo fromBin({"only-one-argument"}, root.filePath("update"));
    EXPECT_EQ(fromBin.Section(), "ZUB_UPDATE");
    // The current folder has no zub.ini yet, so the search goes on to the "bin" folder beside the
    // updater's.
    EXPECT_EQ(QFileInfo(fromBin.IniFileName()).absoluteFilePath(),
              QFileInfo(root.filePath("bin/zub.ini")).absoluteFilePath());
    EXPECT_EQ(fromBin.GetUpdateServer(), server.url("/upd/").toString());  // key in lower case
    EXPECT_EQ(fromBin.GetExePath(), root.filePath("update") + "/");
    EXPECT_EQ(fromBin.GetParentPath(), root.path() + "/");

    // The current folder comes first; the encrypted form reads as the plain one.
    const QByteArray text =
        "[ZUB_UPDATE]\nUpdateServer=https://updates.example/kx2/\n"
        "index=kx2/update.ini\n[Other]\nRunAfterUpdate=bin/kx2\n";
    QFile plain(root.filePath("work/zub.ini"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // Written to the current folder, where it takes precedence over the plain file in "bin" that
    // the fixture made.
    plain.write(TZUBIni::Encode(text, "k3yk3y!!"));
    plain.close();
    // "Other" has only RunAfterUpdate, so the server and the index below show the fallback to
    // ZUB_UPDATE working on an encrypted file too.
    TAutoupdateInfo encrypted({"Other", "/0"}, root.filePath("update"));
    EXPECT_EQ(encrypted.IniFileName(), root.filePath("work") + "/zub.ini");
    EXPECT_EQ(encrypted.GetUpdateServer(), "https://updates.example/kx2/");
    EXPECT_EQ(encrypted.GetIndex(), "kx2/update.ini");
    EXPECT_EQ(encrypted.GetRunAfterUpdate(), "bin/kx2");
    // Decode gets the encoded bytes alone, without the key, and must give back the exact text.
    EXPECT_EQ(TZUBIni::Decode(TZUBIni::Encode(text, "k3yk3y!!")), text);

    // A file that does not exist reads as empty settings, and the caller's default comes back.
    TZUBIni missing(root.filePath("none.ini"));
    EXPECT_TRUE(missing.Sections().isEmpty());
    EXPECT_EQ(missing.ReadString("ZUB_UPDATE", "index", "def"), "def");
}
