#include "HalvikApi.h"
#include "HalvikMain.h"
#include "HttpServer.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "zubTextCipher.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

struct Answers {
    std::mutex lock;
    QStringList texts;
    bool throwFirst = false;

    int count() {
        std::lock_guard guard(lock);
        return int(texts.size());
    }
    QJsonObject at(int i) {
        std::lock_guard guard(lock);
        return QJsonDocument::fromJson(texts.value(i).toUtf8()).object();
    }
};

void collect(void* data, const char16_t* answer) {
    auto* answers = static_cast<Answers*>(data);
    bool fail = false;
    {
        std::lock_guard guard(answers->lock);
        answers->texts << QString::fromUtf16(answer);
        fail = answers->throwFirst && answers->texts.size() == 1;
    }
    if (fail)
        throw std::runtime_error("the caller failed");
}

QString request(const QString& account, const QString& otp = QString()) {
    QJsonObject object{{"Account", account}, {"AppID", "KX2DEMO"}, {"AppVersion", "1.0"},
                       {"ClientIP", "10.0.0.1"}, {"MACAddress", "00-11-22-33-44-55"}};
    if (!otp.isNull())
        object.insert("OTP", otp);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class HalvikWorker : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(http.listen());
        users = folder.write("users.ini",
                             "[C1001]\ndevicebinding=y\notp=24681357\naccesskey=AK-1\n"
                             "[C2002]\ndevicebinding=y\notp=11112222\naccesskey=AK-2\n");
        api.usersFile = users;
        api.tokenLength = 8;
        config.TokenLength = 8;
    }

    std::unique_ptr<THalvik> make(const QString& storeFolder = QString()) {
        auto halvik = std::make_unique<THalvik>(
            config, THalvikEnvironment{storeFolder.isEmpty() ? folder.filePath("store") : storeFolder,
                                       [] { return QString("0033-0800"); },
                                       [] { return QString("0A-1B-2C-3D-4E-5F"); },
                                       {}});
        halvik->SetURL(http.url("/halvik").toString());
        return halvik;
    }

    // Queues one request and waits for its answer.
    QJsonObject call(THalvik& halvik, bool bind, const QString& text) {
        const int before = answers.count();
        if (bind)
            halvik.BindDevice(text, &collect, &answers);
        else
            halvik.InitLogin(text, &collect, &answers);
        EXPECT_TRUE(kx2test::waitUntil([&] { return answers.count() > before; }));
        return answers.at(before);
    }

    QJsonObject lastBody(const QString& path) {
        for (int i = http.requestCount() - 1; i >= 0; --i) {
            if (http.requests()[i].path == path)
                return QJsonDocument::fromJson(http.requests()[i].body).object();
        }
        return QJsonObject();
    }

    kx2test::TempDir folder;
    testpeer::HttpServer http;
    testpeer::HalvikApiSettings api;
    QString users;
    THalvikConfig config;
    Answers answers;
};

}  // namespace

TEST(HalvikConfig, SettingsFallBackToTheirDefaults) {
    kx2test::TempDir folder;
    struct Case {
        const char* section;
        int tokenLength, interval, timeout;
    } const cases[] = {
        {"", 6, 30, 10000},
        {"TokenLength=8\nTokenInterval=60\nResponseTimeout=2500\n", 8, 60, 2500},
        {"TokenLength=0\nResponseTimeout=-1\nTokenInterval=abc\n", 0, 30, 10000},
        {"TokenLength=-4\nTokenInterval= 45 \n", 6, 45, 10000},
    };
    for (const Case& c : cases) {
        const QString file =
            folder.write("zub.ini", QByteArray("[OTHER]\nTokenLength=9\n[ZUB_HALVIK]\n") + c.section);
        const THalvikConfig config = THalvikConfig::Read(file);
        EXPECT_EQ(config.TokenLength, c.tokenLength) << c.section;
        EXPECT_EQ(config.TokenInterval, c.interval) << c.section;
        EXPECT_EQ(config.ResponseTimeout, c.timeout) << c.section;
        EXPECT_EQ(config.CipherKey, "LUMAKO");
    }
    EXPECT_EQ(THalvikConfig::Read(folder.filePath("missing.ini")).TokenLength, 6);
    const THalvikConfig keys = THalvikConfig::Read(
        folder.write("zub.ini", "[ZUB_HALVIK]\nCipherKey=QWERTY\nStorePassword=s3cret\n"));
    EXPECT_EQ(keys.CipherKey, "QWERTY");
    EXPECT_EQ(keys.StorePassword, "s3cret");
}

TEST_F(HalvikWorker, UrlIsTrimmedAndEndsWithSlashAndBlankKeepsIt) {
    auto halvik = make();
    struct Case {
        const char* given;
        const char* kept;
    } const cases[] = {{"  https://api.example.com/halvik  ", "https://api.example.com/halvik/"},
                       {"", "https://api.example.com/halvik/"},
                       {"   ", "https://api.example.com/halvik/"},
                       {"https://h/x/", "https://h/x/"}};
    for (const Case& c : cases) {
        halvik->SetURL(c.given);
        EXPECT_EQ(halvik->URL(), c.kept) << c.given;
    }
}

TEST_F(HalvikWorker, RequestsAreAnsweredOnceInOrderAndAThrowingCallbackStopsNothing) {
    auto halvik = make();
    answers.throwFirst = true;
    halvik->InitLogin(request("C1001"), &collect, &answers);
    halvik->InitLogin(request("C2002"), &collect, &answers);
    ASSERT_TRUE(kx2test::waitUntil([&] { return answers.count() == 2; }));
    EXPECT_EQ(answers.at(0).value("Account").toString(), "C1001");
    EXPECT_EQ(answers.at(1).value("Account").toString(), "C2002");
    EXPECT_EQ(answers.at(1).value("ErrorCode").toString(), "-3");
    EXPECT_EQ(answers.at(1).value("ErrorMessage").toString(),
              "The device has not registed with the account");
    // A request queued while the worker waits is taken up by it.
    EXPECT_EQ(call(*halvik, false, "not json").value("ErrorCode").toString(), "-3");
    // A request without a callback is processed without one; the next is still answered.
    halvik->InitLogin(request("C1001"), nullptr, nullptr);
    EXPECT_EQ(call(*halvik, false, request("C1001")).value("Account").toString(), "C1001");
    kx2test::processEventsFor(50);
    EXPECT_EQ(answers.count(), 4);
}

TEST_F(HalvikWorker, BindsWithTheCodeThenLogsInByTimeBasedPassword) {
    testpeer::bindHalvikApi(http, api);
    auto halvik = make();
    const QJsonObject wrong = call(*halvik, true, request("C1001", "99999999"));
    EXPECT_EQ(wrong.value("ErrorCode").toString(), "-5");
    EXPECT_EQ(call(*halvik, false, request("C1001")).value("ErrorCode").toString(), "-3");

    const QJsonObject bound = call(*halvik, true, request(" C1001 ", "24681357"));
    EXPECT_EQ(bound.value("ErrorCode").toString(), "0");
    EXPECT_EQ(bound.value("ErrorMessage").toString(), "Bind device successful");
    EXPECT_EQ(bound.value("Account").toString(), "C1001");
    const QJsonObject sent = lastBody("/halvik/binddevice");
    EXPECT_EQ(sent.value("DeviceID").toString(), "003308000A1B2C3D4E5FHalvik");
    EXPECT_EQ(sent.value("DeviceFingerprint").toString(), "003308000A1B2C3D4E5FHalvik");
    EXPECT_EQ(sent.value("OTP").toString(), "24681357");
    EXPECT_EQ(sent.value("Browser").toString(), sent.value("DeviceOS").toString());

    const QJsonObject login = call(*halvik, false, request("C1001"));
    EXPECT_EQ(login.value("ErrorCode").toString(), "0");
    EXPECT_EQ(login.value("Accesskey").toString(), "AK-1");
    const QString fingerprint = "003308000A1B2C3D4E5FHalvik";
    EXPECT_EQ(login.value("DeviceToken").toString(),
              testpeer::halvikTokenOf(api, "C1001", fingerprint));
    // The password sent is the one of the secret the server gave, worked out here anew.
    const QJsonObject verify = lastBody("/halvik/verifydevice");
    const QByteArray secret =
        DESDataDecryptMsg(testpeer::halvikSecretOf(api, "C1001", fingerprint), "LUMAKO")
            .trimmed()
            .toLatin1();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString totp = verify.value("TOTP").toString();
    EXPECT_EQ(totp.size(), 8);
    EXPECT_TRUE(totp == TimeBasedPassword(secret, now, 30, 8) ||
                totp == TimeBasedPassword(secret, now - 30, 30, 8));
    EXPECT_EQ(QJsonDocument::fromJson(http.lastRequest().body).object().keys().size(), 12);
}

TEST_F(HalvikWorker, BindingRepliesGiveTheirCodes) {
    struct Case {
        int status;
        QByteArray body;
        int code;
        const char* message;
    } const cases[] = {
        {200, R"({"ErrorCode":"0","DeviceFingerprint":"F","DeviceToken":"T"})", -100003,
         "Server bind device failed, return invalid"},
        {200, R"({"ErrorCode":0,"DeviceFingerprint":"F","DeviceToken":"T","SecretKey":"S"})", 0,
         "Bind device successful"},
        {200, R"({"ErrorMessage":"no code"})", -100000, "no code"},
        {200, "<html>down</html>", -100002, "Server bind device failed, return NULL"},
        {200, R"([{"ErrorCode":"0"}])", -2, "Exception when call web API bind device"},
        {500, R"({"ErrorCode":"0"})", -2, "Response failed when call web API"},
        {200, R"({"ErrorCode":"x1","ErrorMessage":"odd"})", -2, "odd"},
        {200, R"({"ErrorCode":"-17","ErrorMessage":"Locked"})", -17, "Locked"},
        {200, R"({"ErrorCode":2222222222222222222222222222220,"ErrorMessage":"huge"})", -2, "huge"},
        {200, R"({"ErrorCode":1.5,"ErrorMessage":"part"})", -2, "part"},
    };
    auto halvik = make();
    for (const Case& c : cases) {
        http.setRoute("/halvik/binddevice", [&c](const testpeer::Request&) {
            return testpeer::Response::text(c.body, c.status, "application/json");
        });
        const QJsonObject result = call(*halvik, true, request("C1001", "1"));
        EXPECT_EQ(result.value("ErrorCode").toString(), QString::number(c.code)) << c.body.data();
        EXPECT_EQ(result.value("ErrorMessage").toString(), c.message) << c.body.data();
    }
    // Only the reply with all three values was stored.
    http.setRoute("/halvik/verifydevice", [](const testpeer::Request&) {
        return testpeer::Response::text(R"({"ErrorMessage":"who?"})", 200);
    });
    const QJsonObject login = call(*halvik, false, request("C1001"));
    EXPECT_EQ(login.value("ErrorCode").toString(), "-100000");
    EXPECT_EQ(login.value("ErrorMessage").toString(), "who?");
    EXPECT_EQ(lastBody("/halvik/verifydevice").value("DeviceToken").toString(), "T");
}

TEST_F(HalvikWorker, VerifyingRepliesGiveTheirCodes) {
    http.setRoute("/halvik/binddevice", [](const testpeer::Request&) {
        return testpeer::Response::text(
            R"({"ErrorCode":"0","DeviceFingerprint":"F","DeviceToken":"T","SecretKey":"S"})");
    });
    auto halvik = make();
    ASSERT_EQ(call(*halvik, true, request("C1001", "1")).value("ErrorCode").toString(), "0");
    struct Case {
        int status;
        QByteArray body;
        int code;
        const char* message;
    } const cases[] = {
        {200, "\xEF\xBB\xBF{\"ErrorCode\":0,\"ErrorMessage\":\"ok\",\"Accesskey\":\"K\"}", 0, "ok"},
        {200, "nothing", -100002, "Server verify device failed, return NULL"},
        {200, "null", -2, "Exception when call web API verify device"},
        {404, "", -2, "Response failed when call web API"},
    };
    for (const Case& c : cases) {
        http.setRoute("/halvik/verifydevice", [&c](const testpeer::Request&) {
            return testpeer::Response::text(c.body, c.status);
        });
        const QJsonObject result = call(*halvik, false, request("C1001"));
        EXPECT_EQ(result.value("ErrorCode").toString(), QString::number(c.code)) << c.body.data();
        EXPECT_EQ(result.value("ErrorMessage").toString(), c.message) << c.body.data();
    }
}

TEST_F(HalvikWorker, WebApiOtherThanHttpsOrThisMachineIsRefused) {
    auto halvik = make();
    const QString local = http.url("/halvik/").toString().replace("127.0.0.1", "localhost");
    for (const QString& url : {QString("http://api.example.com/halvik/"), local}) {
        halvik->SetURL(url);
        const QJsonObject result = call(*halvik, true, request("C1001", "1"));
        EXPECT_EQ(result.value("ErrorCode").toString(), "-2") << url.toStdString();
        EXPECT_EQ(result.value("ErrorMessage").toString(),
                  "Exception when call web API bind device");
    }
    EXPECT_EQ(http.requestCount(), 0);
}

TEST_F(HalvikWorker, StoreKeepsOneRowPerTrimmedAccountInEachUsersFolder) {
    QString reply = R"({"ErrorCode":"0","DeviceFingerprint":"F'1","DeviceToken":"T'1","SecretKey":"S"})";
    http.setRoute("/halvik/binddevice", [&reply](const testpeer::Request&) {
        return testpeer::Response::text(reply.toUtf8());
    });
    http.setRoute("/halvik/verifydevice", [](const testpeer::Request&) {
        return testpeer::Response::text(R"({"ErrorCode":"0","ErrorMessage":"ok"})");
    });
    auto halvik = make();
    ASSERT_EQ(call(*halvik, true, request("C1001", "1")).value("ErrorCode").toString(), "0");
    ASSERT_EQ(call(*halvik, false, request("C1001")).value("ErrorCode").toString(), "0");
    // The apostrophes are data, read back as they were given.
    EXPECT_EQ(lastBody("/halvik/verifydevice").value("DeviceToken").toString(), "T'1");
    EXPECT_EQ(lastBody("/halvik/verifydevice").value("DeviceFingerprint").toString(), "F'1");

    reply = R"({"ErrorCode":"0","DeviceFingerprint":"F2","DeviceToken":"TOKEN-OF-THE-SECOND-BINDING","SecretKey":"S"})";
    ASSERT_EQ(call(*halvik, true, request("  C1001\t", "1")).value("ErrorCode").toString(), "0");
    ASSERT_EQ(call(*halvik, false, request("C1001 ")).value("ErrorCode").toString(), "0");
    EXPECT_EQ(lastBody("/halvik/verifydevice").value("DeviceToken").toString(), "TOKEN-OF-THE-SECOND-BINDING");
    EXPECT_EQ(call(*halvik, false, request("c1001")).value("ErrorCode").toString(), "-3");

    // The file holds no readable database, and another user's folder holds no binding.
    QFile file(halvik->DatabaseFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sealed = file.readAll();
    file.close();
    EXPECT_FALSE(sealed.contains("SQLite format"));
    EXPECT_FALSE(sealed.contains("TOKEN-OF-THE-SECOND-BINDING"));
    auto other = make(folder.filePath("other-user"));
    EXPECT_EQ(call(*other, false, request("C1001")).value("ErrorCode").toString(), "-3");

    // A deleted store gives way to a new one at the next binding.
    ASSERT_TRUE(QFile::remove(halvik->DatabaseFile()));
    EXPECT_EQ(call(*halvik, false, request("C1001")).value("ErrorCode").toString(), "-3");
    ASSERT_EQ(call(*halvik, true, request("C2002", "1")).value("ErrorCode").toString(), "0");
    EXPECT_TRUE(QFile::exists(halvik->DatabaseFile()));
    EXPECT_EQ(call(*halvik, false, request("C2002")).value("ErrorCode").toString(), "0");
}

TEST_F(HalvikWorker, DamagedOrForeignStoreCountsAsNoneAndIsKeptAside) {
    http.setRoute("/halvik/binddevice", [](const testpeer::Request&) {
        return testpeer::Response::text(
            R"({"ErrorCode":"0","DeviceFingerprint":"F","DeviceToken":"T","SecretKey":"S"})");
    });
    http.setRoute("/halvik/verifydevice", [](const testpeer::Request&) {
        return testpeer::Response::text(R"({"ErrorCode":"0"})");
    });
    auto halvik = make();
    ASSERT_EQ(call(*halvik, true, request("C1001", "1")).value("ErrorCode").toString(), "0");
    const QString file = halvik->DatabaseFile();
    halvik.reset();
    QFile store(file);
    ASSERT_TRUE(store.open(QIODevice::ReadWrite));
    QByteArray data = store.readAll();
    data[data.size() - 20] = char(data[data.size() - 20] ^ 1);
    store.seek(0);
    store.write(data);
    store.close();

    halvik = make();
    EXPECT_EQ(call(*halvik, false, request("C1001")).value("ErrorCode").toString(), "-3");
    EXPECT_TRUE(QFile::exists(file + ".bad"));
    ASSERT_EQ(call(*halvik, true, request("C1001", "1")).value("ErrorCode").toString(), "0");
    EXPECT_EQ(call(*halvik, false, request("C1001")).value("ErrorCode").toString(), "0");

    // Another store password opens nothing either.
    halvik.reset();
    config.StorePassword = "another password";
    halvik = make();
    EXPECT_EQ(call(*halvik, false, request("C1001")).value("ErrorCode").toString(), "-3");
}

TEST_F(HalvikWorker, LogShowsRequestsWithTheirSecretsStarred) {
    testpeer::bindHalvikApi(http, api);
    config.LogFile = folder.filePath("logs/halvik.log");
    auto halvik = make();
    ASSERT_EQ(call(*halvik, true, request("C1001", "24681357")).value("ErrorCode").toString(), "0");
    const QJsonObject login = call(*halvik, false, request("C1001"));
    ASSERT_EQ(login.value("Accesskey").toString(), "AK-1");
    halvik.reset();  // writes what the last cycle held
    QFile file(config.LogFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromLocal8Bit(file.readAll());
    EXPECT_TRUE(log.contains(R"(Request BindDevice:{"Account":"C1001",)")) << log.toStdString();
    EXPECT_TRUE(log.contains(R"("OTP":"***"})")) << log.toStdString();  // the length of no code
    EXPECT_TRUE(log.contains("Init DLL:" + http.url("/halvik/").toString()));
    EXPECT_TRUE(log.contains("Call web API bind device status code: 200"));
    EXPECT_TRUE(log.contains("Verifying device[C1001]:"));
    for (const QString& secret : {QString("24681357"), QString("AK-1"),
                                  login.value("DeviceToken").toString(),
                                  testpeer::halvikSecretOf(api, "C1001", "003308000A1B2C3D4E5FHalvik")})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
    // Entries are "[yyyy-mm-dd hh:nn:ss.zzz] text".
    EXPECT_TRUE(QRegularExpression(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] Halvik\()")
                    .match(log)
                    .hasMatch())
        << log.toStdString();
}

TEST_F(HalvikWorker, DeviceIdWithoutAdapterIsTheProductIdAndTheWord) {
    THalvik halvik(config, {folder.filePath("store"), [] { return QString("00330-80000-AA123"); },
                            [] { return QString(); }, {}});
    EXPECT_EQ(halvik.GetDeviceID(), "0033080000AA123Halvik");
}

TEST_F(HalvikWorker, UnloadingJoinsTheWorkerAndCallsNoMore) {
    config.ResponseTimeout = 100;
    http.setRoute("/halvik/binddevice", [](const testpeer::Request&) {
        testpeer::Response response = testpeer::Response::text("{}");
        response.delayMs = 3000;
        return response;
    });
    auto halvik = make();
    halvik->BindDevice(request("C1001", "1"), &collect, &answers);
    halvik->BindDevice(request("C2002", "1"), &collect, &answers);
    ASSERT_TRUE(kx2test::waitUntil([&] { return http.requestCount() == 1; }));
    halvik.reset();  // the call in flight ends by its time-out; the queued one is dropped
    kx2test::processEventsFor(200);
    EXPECT_EQ(answers.count(), 0);
}
