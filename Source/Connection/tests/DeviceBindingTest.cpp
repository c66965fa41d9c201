#include "SessionFixture.h"

#include "HalvikApi.h"
#include "HalvikBinding.h"
#include "HttpServer.h"
#include "rtLibrary.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using sessiontest::SessionFixture;

namespace {

// The test's own handle on the stand-in library: the same loaded copy the model uses.
struct FakeHalvik {
    std::unique_ptr<rt::TLibrary> lib = rt::TLibrary::Load("kx2fakehalvik.dll");
    void reset() { lib->proc<void (*)()>("FakeHalvikReset")(); }
    void answers(const char16_t* login, const char16_t* bind) {
        lib->proc<void (*)(const char16_t*, const char16_t*)>("FakeHalvikSetAnswers")(login, bind);
    }
    void hold(bool on) { lib->proc<void (*)(int)>("FakeHalvikHold")(on ? 1 : 0); }
    int requestCount() { return lib->proc<int (*)()>("FakeHalvikRequestCount")(); }
    QString request(int index) {
        char16_t buffer[2048];
        lib->proc<int (*)(int, char16_t*, int)>("FakeHalvikRequest")(index, buffer, 2048);
        return QString::fromUtf16(buffer);
    }
};

class DeviceBindingTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_TRUE(halvik.lib) << "kx2fakehalvik not built";
        halvik.reset();
    }
    void TearDown() override {
        SessionFixture::TearDown();
        halvik.reset();
    }
    void startWithLibrary(const QByteArray& extra = QByteArray()) {
        start("HalvikDLL=kx2fakehalvik.dll\nHalvikAPIURL= http://127.0.0.1:1/api \n" + extra);
        ASSERT_TRUE(model->HasHalvikLibrary());
    }
    QList<QByteArray> logins() const {
        QList<QByteArray> result;
        for (const QByteArray& line : sent())
            if (line.startsWith("login|"))
                result << line;
        return result;
    }

    FakeHalvik halvik;
};

}  // namespace

TEST(DeviceRecordText, Base64FormRoundTripsAndHoldsEquals) {
    const QByteArray bytes = QByteArray::fromHex("00ff10807f01");
    const QString text = ConvertBase256to64(bytes);
    EXPECT_EQ(text.size(), 8);
    EXPECT_EQ(text[0], QLatin1Char('a'));  // six zero bits
    EXPECT_EQ(ConvertBase256to64(QByteArray("\xff\xff\xff")), "====");
    EXPECT_EQ(ConvertBase64to256(text), bytes);
    EXPECT_EQ(ConvertBase256to64(QByteArray()), "");

    const QString cipher = DESDataEncryptMsg("DT1", "quimbol");
    EXPECT_NE(cipher, "DT1");
    EXPECT_EQ(DESDataDecryptMsg(cipher, "quimbol"), "DT1     ");  // the block's blanks stay
}

TEST(DeviceRecordText, LibraryAnswersAndRequests) {
    struct Case {
        QString answer;
        int code;
        QString key;
    } cases[] = {
        {R"({"ErrorCode":"0","ErrorMessage":"","Accesskey":"K1"})", 0, "K1"},
        {R"({"ErrorCode":"abc"})", -100000, ""},
        {R"({"ErrorMessage":"x"})", -100000, ""},
        {R"({"ErrorCode":-3})", -3, ""},
        {R"({"ErrorCode":2222222222222222222222222222220})", -100000, ""},
    };
    for (const Case& c : cases) {
        const THalvikAnswer answer = ParseHalvikAnswer(c.answer);
        EXPECT_EQ(answer.ErrorCode, c.code) << c.answer.toStdString();
        EXPECT_EQ(answer.Accesskey, c.key);
    }
    EXPECT_THROW(ParseHalvikAnswer("not json"), rt::Exception);
    EXPECT_EQ(HalvikJson({{"Account", "a\"b"}, {"AppID", "X"}}),
              R"({"Account":"a\"b","AppID":"X"})");
}

TEST_F(DeviceBindingTest, RememberedDeviceSkipsTheSecondFactorUntilUnticked) {
    start();
    EXPECT_FALSE(model->HasHalvikLibrary());
    EXPECT_EQ(model->HalvikTimer(), nullptr);
    ASSERT_TRUE(loginAndWait("otpuser", "otp12345"));
    ASSERT_TRUE(model->GetNeedRememberDevice());
    model->RequestOTP("91234567", "852");
    ASSERT_TRUE(waitFired(2));
    model->VerifyToken("246810");
    ASSERT_TRUE(waitFired(3));
    ASSERT_TRUE(model->GetIsLoggedIn());
    const QString deviceId = model->GenUniqueDeviceID() + "otpuser";
    EXPECT_TRUE(sent().last().contains("|137|" + deviceId.toLatin1() + "|120|246810|"));
    const QString token = ssm.deviceTokenOf(deviceId);
    ASSERT_FALSE(token.isEmpty());

    // The record is in the user's profile, under an encrypted key, and comes back.
    QFile profile(TUserConfigMgr::GetInstance().UserProfileFileName());
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QByteArray stored = profile.readAll();
    EXPECT_TRUE(stored.contains("[UniqueDeviceID]"));
    EXPECT_FALSE(stored.contains(token.toLatin1()));
    EXPECT_FALSE(stored.contains(deviceId.toLatin1()));
    QString foundId, foundToken;
    ASSERT_TRUE(model->GetRememberDeviceInfo("otpuser", foundId, foundToken));
    EXPECT_EQ(foundId, deviceId);
    EXPECT_EQ(foundToken.trimmed(), token);
    EXPECT_TRUE(model->GetHasRememberDeviceInfo());

    // The next login carries the device and is let in at once.
    ASSERT_TRUE(loginAndWait("otpuser", "otp12345"));
    EXPECT_TRUE(fired.last().response.Success);
    EXPECT_TRUE(
        logins().last().contains("|137|" + deviceId.toLatin1() + "|126|" + token.toLatin1()));
    EXPECT_TRUE(logText().contains("|137|***|126|***|"));
    EXPECT_FALSE(logText().contains(token));

    // Unticked before a successful login: the record is emptied, the login after carries no
    // device and meets the second factor again.
    model->SetNeedRememberDevice(false);
    ASSERT_TRUE(loginAndWait("otpuser", "otp12345"));
    EXPECT_TRUE(fired.last().response.Success);
    EXPECT_FALSE(model->GetHasRememberDeviceInfo());
    ASSERT_TRUE(loginAndWait("otpuser", "otp12345"));
    EXPECT_FALSE(logins().last().contains("|137|"));
    EXPECT_EQ(fired.last().response.Kind, SessionResponse::Challenge);
}

TEST_F(DeviceBindingTest, RecordKeyHoldingEqualsIsStoredWithQuestionMarks) {
    start("DeviceRecordKey=otherkey\n");
    const QString deviceKey = model->GenUniqueDeviceID();
    QString user, key;
    for (int i = 0; i < 500 && user.isEmpty(); ++i) {
        const QString candidate = QStringLiteral("u%1").arg(i);
        const QString cipher = DESDataEncryptMsg(deviceKey + candidate, "otherkey");
        if (cipher.contains('='))
            user = candidate, key = cipher;
    }
    ASSERT_FALSE(user.isEmpty());
    TUserConfigMgr::GetInstance().StoreIniValue(
        "UniqueDeviceID", key.replace('=', '?'),
        DESDataEncryptMsg("TOKEN9", "otherkey").replace('=', '?'));
    QString deviceId, token;
    ASSERT_TRUE(model->GetRememberDeviceInfo(user, deviceId, token));
    EXPECT_EQ(token.trimmed(), "TOKEN9");
    EXPECT_FALSE(model->GetRememberDeviceInfo("nobody", deviceId, token));
    EXPECT_EQ(deviceId, "");
    EXPECT_EQ(token, "");
}

TEST_F(DeviceBindingTest, UnboundDeviceIsBoundWithTheOneTimeCodeThenLogsInWithAKey) {
    startWithLibrary();
    EXPECT_EQ(halvik.request(-1), "http://127.0.0.1:1/api/");
    ASSERT_TRUE(loginAndWait("tokenuser", "tok12345"));
    ASSERT_EQ(halvik.requestCount(), 1);
    EXPECT_TRUE(
        halvik.request(0).startsWith(R"({"Account":"tokenuser","AppID":"KX2TEST","AppVersion":)"));
    EXPECT_TRUE(halvik.request(0).contains(R"(,"ClientIP":)"));
    EXPECT_FALSE(logins().value(0).contains("|96|"));
    EXPECT_EQ(model->BindingState(), TKx2TestingSessionModel::bsBindingNeeded);
    EXPECT_EQ(fired.last().response.Kind, SessionResponse::Challenge);

    // The typed code binds the device first; the new access key then lets the login in.
    const int before = sent().size();
    model->VerifyToken("123456");
    ASSERT_TRUE(kx2test::waitUntil([&] { return model->GetIsLoggedIn(); }));
    EXPECT_EQ(model->BindingState(), TKx2TestingSessionModel::bsBindingTried);
    ASSERT_EQ(halvik.requestCount(), 3);
    EXPECT_TRUE(halvik.request(1).startsWith(R"({"Account":"tokenuser","OTP":"123456","AppID")"));
    EXPECT_TRUE(halvik.request(1).contains(R"(,"Location":)"));
    for (int i = before; i < sent().size(); ++i)
        EXPECT_FALSE(sent()[i].startsWith("verifytoken"));
    EXPECT_TRUE(logins().last().endsWith("|96|KEY-OF-BOUND-DEVICE|"));
    const QString logged = logText();
    EXPECT_TRUE(logged.contains("|96|***|"));
    EXPECT_FALSE(logged.contains("KEY-OF-BOUND-DEVICE"));
    EXPECT_TRUE(logged.contains("Receive halvik BindDevice callback, error code:0"));
}

TEST_F(DeviceBindingTest, FailedBindShowsTheLibrarysErrorAndLogsInAfresh) {
    startWithLibrary();
    ASSERT_TRUE(loginAndWait("tokenuser", "tok12345"));
    const int before = fired.size();
    model->VerifyToken("000000");
    ASSERT_TRUE(kx2test::waitUntil([&] { return logins().size() == 2; }));
    ASSERT_GT(fired.size(), before);
    EXPECT_EQ(fired[before].channel, "Login");
    EXPECT_EQ(fired[before].response.Kind, SessionResponse::Challenge);
    EXPECT_EQ(fired[before].response.Code, -5);
    EXPECT_EQ(fired[before].response.Text, "Invalid OTP");
    EXPECT_FALSE(logins().last().contains("|96|"));
}

TEST_F(DeviceBindingTest, LibraryAnswersDecideTheAccessKey) {
    struct Case {
        const char16_t* answer;
        bool withKey;
        TKx2TestingSessionModel::TBindingState state;
    } cases[] = {
        {u"{\"ErrorCode\":\"0\",\"Accesskey\":\"KEY-OF-BOUND-DEVICE\"}", true,
         TKx2TestingSessionModel::bsNone},
        {u"{\"ErrorCode\":\"0\",\"Accesskey\":\"\"}", false, TKx2TestingSessionModel::bsNone},
        {u"{\"ErrorCode\":\"abc\"}", false, TKx2TestingSessionModel::bsBindingNeeded},
        {u"garbage", false, TKx2TestingSessionModel::bsNone},
    };
    startWithLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.answer).toStdString());
        halvik.answers(c.answer, nullptr);
        const int before = logins().size();
        model->Login("tokenuser", "tok12345", 1);
        ASSERT_TRUE(kx2test::waitUntil([&] { return logins().size() == before + 1; }));
        EXPECT_EQ(logins().last().contains("|96|"), c.withKey);
        EXPECT_EQ(model->BindingState(), c.state);
        EXPECT_FALSE(model->InitLoginPending());
    }
}

TEST_F(DeviceBindingTest, SilentLibraryTimesOutAndALateAnswerIsIgnored) {
    startWithLibrary("HalvikTimeout=10\n");
    halvik.hold(true);
    model->Login("tokenuser", "tok12345", 1);
    ASSERT_TRUE(kx2test::waitUntil([&] { return halvik.requestCount() == 1; }));
    EXPECT_TRUE(model->InitLoginPending());
    clock.advance(9000);
    kx2test::processEventsFor(20);
    EXPECT_TRUE(logins().isEmpty());

    clock.advance(1200);
    ASSERT_TRUE(kx2test::waitUntil([&] { return logins().size() == 1; }));
    EXPECT_FALSE(logins()[0].contains("|96|"));
    EXPECT_FALSE(model->InitLoginPending());
    EXPECT_TRUE(logText().contains("Halvik init login timeout."));

    TKx2TestingSessionModel::ProcessInitLoginReqCallback(
        model.get(), u"{\"ErrorCode\":\"0\",\"Accesskey\":\"LATE\"}");
    kx2test::processEventsFor(30);
    EXPECT_EQ(logins().size(), 1);
}

TEST_F(DeviceBindingTest, MissingLibraryLogsInWithoutAKey) {
    start("HalvikDLL=NoSuchHalvik.dll\nHalvikAPIURL=http://127.0.0.1:1/api\n");
    EXPECT_FALSE(model->HasHalvikLibrary());
    EXPECT_TRUE(logText().contains("Load halvik exception:"));
    ASSERT_TRUE(loginAndWait("demo", "demo1234"));
    EXPECT_TRUE(fired.last().response.Success);
    EXPECT_FALSE(logins().value(0).contains("|96|"));
}

// The real library against the simulated web API: the typed code binds the device, the
// library then proves it with its time-based password, and the next login goes in with the
// access key the API hands back, no code asked.
class RealDeviceBindingTest : public SessionFixture {};

TEST_F(RealDeviceBindingTest, BindsOnceWithTheCodeThenLogsInWithoutOne) {
    kx2test::EnvVar appData{"XDG_DATA_HOME", dir.filePath("appdata").toLocal8Bit()};
    testpeer::HttpServer http;
    ASSERT_TRUE(http.listen());
    testpeer::HalvikApiSettings api;
    api.usersFile = dir.write("halvik_users.ini", "[tokenuser]\ndevicebinding=y\ntoken=ABC123\n"
                                                  "accesskey=KEY-OF-BOUND-DEVICE\n");
    api.tokenLength = 8;
    testpeer::bindHalvikApi(http, api);
    start("HalvikDLL=libHalvik.so\nHalvikAPIURL=" + http.url("/halvik").toEncoded() +
          "\n[ZUB_HALVIK]\nTokenLength=8\nTokenInterval=30\n");
    ASSERT_TRUE(model->HasHalvikLibrary());
    const auto logins = [this] {
        QList<QByteArray> result;
        for (const QByteArray& line : sent())
            if (line.startsWith("login|"))
                result << line;
        return result;
    };

    ASSERT_TRUE(loginAndWait("tokenuser", "tok12345"));
    EXPECT_EQ(fired.last().response.Kind, SessionResponse::Challenge);
    EXPECT_EQ(model->BindingState(), TKx2TestingSessionModel::bsBindingNeeded);
    model->VerifyToken("ABC123");
    ASSERT_TRUE(kx2test::waitUntil([&] { return model->GetIsLoggedIn(); }, 15000));
    EXPECT_TRUE(logins().last().endsWith("|96|KEY-OF-BOUND-DEVICE|"));
    EXPECT_TRUE(QFile::exists(dir.filePath("appdata/Halvik/HalvikData.sdb")));
    const QJsonObject verify = QJsonDocument::fromJson(http.lastRequest().body).object();
    EXPECT_EQ(http.lastRequest().path, "/halvik/verifydevice");
    EXPECT_EQ(verify.value("TOTP").toString().size(), 8);

    const int challenges = int(std::count_if(fired.begin(), fired.end(), [](const auto& f) {
        return f.response.Kind == SessionResponse::Challenge;
    }));
    ASSERT_TRUE(loginAndWait("tokenuser", "tok12345"));
    ASSERT_TRUE(kx2test::waitUntil([&] { return model->GetIsLoggedIn() && logins().size() == 3; }));
    EXPECT_TRUE(fired.last().response.Success);
    EXPECT_TRUE(logins().last().endsWith("|96|KEY-OF-BOUND-DEVICE|"));
    EXPECT_EQ(int(std::count_if(fired.begin(), fired.end(), [](const auto& f) {
                  return f.response.Kind == SessionResponse::Challenge;
              })),
              challenges);
    EXPECT_FALSE(logText().contains("KEY-OF-BOUND-DEVICE"));
}
