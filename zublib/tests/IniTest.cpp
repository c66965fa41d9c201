/*
 * Checks where INI settings come from: a search through three folders, then a download whose
 * address is built from registry values. The fixture points the current folder, the Windows folder
 * and the registry at temporary places, so a test decides which sources exist. The reader keeps
 * state between calls, so it is reset on both sides of a test.
 */
#include "zubIni.h"

#include "EnvVar.h"
#include "HttpServer.h"
#include "TempDir.h"

#include "rtRegistry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// A test world: its own current folder, Windows folder and registry.
struct IniWorld : ::testing::Test {
    void SetUp() override {
        m_savedCurrent = QDir::currentPath();
        QDir().mkpath(cwd.path());
        QDir::setCurrent(cwd.path());
        zubIniReset();
    }
    // The current folder belongs to the whole process, so it is restored first. Files written
    // beside the library lie in the shared bin folder, not in a temporary one, and would otherwise
    // be found by later tests.
    void TearDown() override {
        QDir::setCurrent(m_savedCurrent);
        zubIniReset();
        for (const QString& f : m_besideLibrary)
            QFile::remove(f);
    }
    // A failed ASSERT leaves just this helper; the calling test goes on.
    void setRegistry(const QString& name, const QString& value) {
        rt::TRegistry reg;
        reg.setRootKey(rt::RootKey::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Valdrin"), true));
        reg.WriteString(name, value);
    }
    // The test program and the library share the bin folder.
    void writeBesideLibrary(const QString& name, const QByteArray& content) {
        const QString path = QCoreApplication::applicationDirPath() + "/" + name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        m_besideLibrary << path;
    }
    // The default "none" tells a missing key or file apart from a value that was read.
    QString readKey(const QString& name) {
        return zubIniFile(name)->ReadString("SDDS", "host", "none");
    }

    kx2test::TempDir cwd, windows, registry;
    // Members are initialised in the order of declaration, so the folders must stay above the
    // variables that take their paths.
    kx2test::EnvVar systemDir{"KX2_SYSTEM_DIR", windows.path().toUtf8()};
    kx2test::EnvVar registryDir{"KX2_REGISTRY_DIR", registry.path().toUtf8()};
    QString m_savedCurrent;
    QStringList m_besideLibrary;
};

}  // namespace

// The files appear from the lowest priority to the highest, so each new one has to win over those
// already there, without a reset in between.
TEST_F(IniWorld, SearchesCurrentFolderThenLibraryFolderThenWindowsFolder) {
    const QString name = QStringLiteral("zubA_search_test.ini");
    windows.write(name, "[SDDS]\r\nhost=windows\r\n");
    EXPECT_EQ(readKey(name), "windows");
    writeBesideLibrary(name, "[SDDS]\r\nhost=library\r\n");
    EXPECT_EQ(readKey(name), "library");
    cwd.write(name, "[SDDS]\r\nhost=current\r\n");
    EXPECT_EQ(readKey(name), "current");
    // A named file does not become the system's INI file.
    EXPECT_EQ(zubIniFileName(), "");

    cwd.write("zub.ini", "[SDDS]\r\nhost=default\r\n");
    EXPECT_EQ(zubIniFile()->ReadString("SDDS", "host", ""), "default");
    EXPECT_EQ(zubIniFileName(), "./zub.ini");
    zubIniSetDefaultFileName(name);
    EXPECT_EQ(zubIniFile()->ReadString("SDDS", "host", ""), "current");
    EXPECT_EQ(zubIniFileName(), "./" + name);
}

TEST_F(IniWorld, DownloadAddressFollowsTheRegistry) {
    kx2test::EnvVar host("KX2_INI_HOST", std::nullopt);
    RegistryIni plain;
    plain.ReadRegistry();
    EXPECT_EQ(plain.DownloadAddress(), "http://" + RegistryIni::DefaultHost() + "/zubini.htm");
    EXPECT_FALSE(RegistryIni::DefaultHost().isEmpty());

    setRegistry("iniFirm", "ACME");
    setRegistry("iniRole", "AE");
    setRegistry("iniServer", "cfg.example");
    RegistryIni named;
    named.ReadRegistry();
    EXPECT_EQ(named.DownloadAddress(), "http://cfg.example/ACME/AE/zubini.htm");
    // The same object is read again, so ReadRegistry has to pick up values added since. Parts that
    // are not set leave no empty segment in the path.
    setRegistry("iniCustom", "x");
    named.ReadRegistry();
    EXPECT_EQ(named.DownloadAddress(), "http://cfg.example/ACME/AE/x/zubini.htm");
}

TEST_F(IniWorld, MissingFileIsDownloadedIntoTheCurrentFolder) {
    testpeer::HttpServer server;
    ASSERT_TRUE(server.listen());
    server.setRoute("/ACME/zubini.htm", [](const testpeer::Request&) {
        return testpeer::Response::text("[SDDS]\r\nhost=downloaded\r\n");
    });
    // The port is known only after listen(), so the address goes into the registry afterwards.
    setRegistry("iniServer", QStringLiteral("127.0.0.1:%1").arg(server.port()));
    setRegistry("iniFirm", "ACME");

    EXPECT_EQ(zubIniFile()->ReadString("SDDS", "host", ""), "downloaded");
    EXPECT_EQ(zubIniFileName(), "./zuburl.ini");
    EXPECT_EQ(server.requestCount(), 1);

    // A failed download leaves the earlier copy as it was, and the reader still reads it.
    setRegistry("iniFirm", "OTHER");
    // No route exists for OTHER, so this download fails. The second request proves that it was
    // tried, and the value can then only come from the earlier zuburl.ini.
    EXPECT_EQ(readKey("zubA_nowhere.ini"), "downloaded");
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_FALSE(RegistryIni::SaveDownloadFile(server.url("/none").toString(), "./x.ini"));
    EXPECT_FALSE(QFile::exists("./x.ini"));
}

TEST_F(IniWorld, NoFileAndNoDownloadReadsDefaults) {
    // Nothing listens on the address: the reader reads nothing.
    setRegistry("iniServer", "127.0.0.1:1");
    // readKey uses the returned reader directly, so even with no source at all there must be one,
    // which answers with defaults.
    EXPECT_EQ(readKey("zubA_nowhere.ini"), "none");
    EXPECT_FALSE(QFile::exists("./zuburl.ini"));
}
