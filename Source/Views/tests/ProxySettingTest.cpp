/*
 * Drives the proxy dialog with simulated keys and clicks, then checks what the tunnel driver
 * singleton holds. The fixture makes the temporary folder current, writes a zub.ini there naming
 * cfg.proxy and port 8000, and resets the driver, so the dialog under test and driver() work on
 * the same fresh instance. Tests that need another starting point change the environment and reset
 * the driver again before they open a form. The last test goes one step further and sends a
 * request, to compare the endpoint the driver stores with the one its HTTP client connects to.
 */
#include "ProxySetting.h"

#include "DialogAnswerer.h"
#include "EnvVar.h"
#include "LineServer.h"
#include "TempDir.h"
#include "htcDriver.h"
#include "httpServiceClient.h"
#include "zubIni.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The dialog over a tunnel driver made from a configuration in a temporary folder, with the
// workstation's proxy setting as the test gives it.
class ProxySettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current directory belongs to the whole process, so it is kept here for TearDown to
        // put back.
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(dir.path());
        zubIniReset();
        dir.write("zub.ini", "[HTTPTUNNEL]\nproxyHost=cfg.proxy\nproxyPort=8000\n");
        // This comes last: the next GetInstance() must make its driver with the new zub.ini
        // already in the current folder.
        ThtcDriver::ResetInstance();
    }
    void TearDown() override {
        ThtcDriver::ResetInstance();
        // Runs before the fixture's members are destroyed, so the process has left the folder by
        // the time dir goes.
        QDir::setCurrent(m_oldCurrent);
        zubIniReset();
    }
    ThtcDriver& driver() { return ThtcDriver::GetInstance(); }
    // Works through key events rather than setText, because setText bypasses a validator or key
    // filter. Selecting and pressing Backspace first means an empty text really empties the field.
    void type(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    kx2test::TempDir dir;
    // Members are constructed before SetUp runs, so both spellings of the variable are already set
    // aside when the driver is made, and a proxy configured on the build machine does not reach
    // the tests.
    kx2test::EnvVar httpProxy{"http_proxy", std::nullopt};
    kx2test::EnvVar httpProxyUpper{"HTTP_PROXY", std::nullopt};
    QString m_oldCurrent;
};

TEST_F(ProxySettingTest, OpensOnTheEndpointInUse) {
    {
        TProxySetting form;
        form.show();
        EXPECT_EQ(form.eProxyHost->text(), "cfg.proxy");
        EXPECT_EQ(form.eProxyPort->text(), "8000");
    }
    // The workstation's setting wins over the configuration.
    httpProxy.set("http://127.0.0.9:3128/");
    // Drops the driver made from zub.ini; the next one is made with the variable set.
    ThtcDriver::ResetInstance();
    TProxySetting form;
    form.show();
    EXPECT_EQ(form.eProxyHost->text(), "127.0.0.9");
    EXPECT_EQ(form.eProxyPort->text(), "3128");
    EXPECT_EQ(form.windowTitle(), "Proxy Setting");
    EXPECT_EQ(form.size(), QSize(361, 103));
}

TEST_F(ProxySettingTest, EmptyEntriesAreRefusedAndTheFormStaysOpen) {
    struct Case {
        const char* host;
        const char* port;
        const char* message;
    };
    const Case cases[] = {
        {"", "8080", "The proxy host can't be null!"},
        {"   ", "8080", "The proxy host can't be null!"},
        {"proxy.lan", "", "The proxy port can't be null!"},
        {"", "", "The proxy host can't be null!"},
    };
    // The last row leaves both fields empty and expects the host message alone, so the host is
    // checked first and one refusal ends the attempt.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + "/" + c.port);
        // Made anew for each case, so the count of 1 below covers this case's click alone.
        kx2test::DialogAnswerer dialogs{rt::mrOk};
        TProxySetting form;
        form.show();
        type(form.eProxyHost, c.host);
        type(form.eProxyPort, c.port);
        QTest::mouseClick(form.btnOK, Qt::LeftButton);

        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.lastText(), c.message);
        EXPECT_EQ(dialogs.requests().last().type, rt::mtWarning);
        EXPECT_EQ(dialogs.requests().last().buttons, rt::mbOK);
        EXPECT_TRUE(form.isVisible());
        // The refusal leaves the entry as typed: three spaces are judged empty but stay three
        // spaces in the field.
        EXPECT_EQ(form.eProxyHost->text(), c.host);
        EXPECT_EQ(driver().GetProxyHost(), "cfg.proxy");
        EXPECT_EQ(driver().GetProxyPort(), 8000);
    }
}

TEST_F(ProxySettingTest, OkStoresTheTrimmedEndpointAndCancelStoresNothing) {
    {
        TProxySetting form;
        form.show();
        type(form.eProxyHost, "  other.proxy ");
        type(form.eProxyPort, "80x8y0");  // letters never get in
        EXPECT_EQ(form.eProxyPort->text(), "8080");
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), rt::mrCancel);
        EXPECT_EQ(driver().GetProxyHost(), "cfg.proxy");

        // The same form is shown a second time, to check that Escape leaves the driver alone just
        // as the Cancel button does.
        form.show();
        type(form.eProxyHost, "  other.proxy ");
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_EQ(form.result(), rt::mrCancel);
        EXPECT_EQ(driver().GetProxyHost(), "cfg.proxy");
    }
    TProxySetting form;
    form.show();
    type(form.eProxyHost, "  other.proxy ");
    type(form.eProxyPort, "3129");
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), rt::mrOk);
    // The two leading blanks and the trailing one are cut off when the host is stored.
    EXPECT_EQ(driver().GetProxyHost(), "other.proxy");
    EXPECT_EQ(driver().GetProxyPort(), 3129);
}

TEST_F(ProxySettingTest, TheEndpointSetBeforeTheFirstRequestIsTheOneTheTunnelUses) {
    // A real listener on the local machine, so the driver's connection can be observed and not
    // just its stored values.
    testpeer::LineServer endpoint;
    ASSERT_TRUE(endpoint.listen());
    auto setEndpoint = [&](const QString& host, const QString& port) {
        TProxySetting form;
        form.show();
        type(form.eProxyHost, host);
        type(form.eProxyPort, port);
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
        // ASSERT_EQ returns from this lambda only, which is why the lambda must return void.
        ASSERT_EQ(form.result(), rt::mrOk);
    };
    setEndpoint("127.0.0.1", QString::number(endpoint.port()));
    driver().SendProxyMessage(nullptr, "GET http://t:1/default.htm HTTP/1.1\r\n\r\n");
    // The first request has to have made a client by now; the next lines dereference it.
    ASSERT_NE(driver().GetHttpClient(), nullptr);
    EXPECT_EQ(driver().GetHttpClient()->host, "127.0.0.1");
    EXPECT_EQ(driver().GetHttpClient()->port, endpoint.port());
    EXPECT_TRUE(endpoint.waitForClients(1));

    // A later change is kept for the next client, the existing one stays where it is.
    setEndpoint("127.0.0.2", "9");
    EXPECT_EQ(driver().GetProxyHost(), "127.0.0.2");
    EXPECT_EQ(driver().GetHttpClient()->host, "127.0.0.1");
    EXPECT_EQ(driver().GetHttpClient()->port, endpoint.port());
}

}  // namespace
