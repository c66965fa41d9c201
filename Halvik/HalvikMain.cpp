#include "HalvikMain.h"

#include "Encryption.h"
#include "ProgramVersionInfo.h"
#include "rtCodePage.h"
#include "rtDeviceIdentity.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "zubTextCipher.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace {

constexpr int kConnectTimeoutMs = 5000;
const char kSection[] = "ZUB_HALVIK";

int readCount(const rt::TMemIniFile& ini, const char* key, int def) {
    bool ok = false;
    const int value = ini.ReadString(kSection, QLatin1String(key), QString()).trimmed().toInt(&ok);
    return ok && value >= 0 ? value : def;
}

// The web API is reached over TLS with its certificate checked; plain HTTP only on this
// machine, where the simulated server runs.
bool allowedBase(const QUrl& url) {
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
}

}  // namespace

THalvikConfig THalvikConfig::Read(const QString& iniFile) {
    THalvikConfig config;
    if (iniFile.isEmpty() || !QFileInfo::exists(iniFile))
        return config;
    const rt::TMemIniFile ini(iniFile);
    config.TokenLength = readCount(ini, "TokenLength", config.TokenLength);
    config.TokenInterval = readCount(ini, "TokenInterval", config.TokenInterval);
    config.ResponseTimeout = readCount(ini, "ResponseTimeout", config.ResponseTimeout);
    config.LogFile = ini.ReadString(kSection, QStringLiteral("LogFile"), QString()).trimmed();
    const QString key = ini.ReadString(kSection, QStringLiteral("CipherKey"), QString());
    if (!key.isEmpty())
        config.CipherKey = key;
    const QString password = ini.ReadString(kSection, QStringLiteral("StorePassword"), QString());
    if (!password.isEmpty())
        config.StorePassword = password;
    return config;
}

QString THalvikConfig::DefaultIniFile() {
    const QString beside = rt::IncludeTrailingPathDelimiter(rt::programFolder()) +
                           QStringLiteral("zub.ini");
    if (QFileInfo::exists(beside))
        return beside;
    return rt::currentFolder() + QStringLiteral("zub.ini");
}

THalvik::THalvik(const THalvikConfig& config, THalvikEnvironment environment)
    : m_config(config), m_environment(std::move(environment)) {
    if (!m_config.LogFile.isEmpty()) {
        try {
            FLogFile = std::make_unique<TLogFile>(m_config.LogFile, QString());
            TCustomLogFile::SetInstance(FLogFile.get());
            WriteLog(QStringLiteral("%1(%2)").arg(
                QStringLiteral("Halvik"),
                TProgramVersionInfo().GetVersionString(TProgramVersionInfo::FileVersion)));
        } catch (const std::exception&) {
            FLogFile.reset();
        }
    }
    QString folder = m_environment.StoreFolder;
    if (folder.isEmpty())
        folder = rt::appDataFolder() + QStringLiteral("Halvik");
    // The folder is made with the store's first write, so a user who never binds a device
    // gets none.
    FDatabase = rt::IncludeTrailingPathDelimiter(folder) + QStringLiteral("HalvikData.sdb");
    FIsLittleEndian = CheckEndian();
    m_worker = std::thread([this] { Execute(); });
}

THalvik::~THalvik() {
    m_terminated = true;
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    // The worker has ended: what it never took is dropped without a call.
    bool needFree = false;
    while (WriteQueue* node = FProcessQueue.Read(needFree)) {
        delete static_cast<TInternalRequest*>(node->pData);
        if (needFree)
            FProcessQueue.FreeElement(node);
    }
    FDBConnection.reset();
    if (TCustomLogFile::GetInstance() == FLogFile.get())
        TCustomLogFile::SetInstance(nullptr);
    FLogFile.reset();
}

bool THalvik::CheckEndian() {
    const quint32 one = 1;
    return *reinterpret_cast<const unsigned char*>(&one) != 0;
}

void THalvik::SetURL(const QString& value) {
    QString url = value.trimmed();
    if (url.isEmpty())
        return;
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    {
        std::lock_guard guard(m_urlLock);
        FURL = url;
    }
    WriteLog(QStringLiteral("Init DLL:") + url);
}

QString THalvik::URL() const {
    std::lock_guard guard(m_urlLock);
    return FURL;
}

void THalvik::WriteLog(const QString& text) {
    if (FLogFile)
        FLogFile->WriteLog(text, LogMsg);
}

void THalvik::queue(TInternalRequest* request) {
    FProcessQueue.Write(request);
    m_wake.notify_one();
}

void THalvik::InitLogin(const QString& Req, THalvikCallback callback, void* data) {
    WriteLog(QStringLiteral("Request InitLogin:%1").arg(MaskSecrets(Req)));
    auto* request = new TInternalLogin(Req);
    request->FCallback = callback;
    request->FCallbackData = data;
    queue(request);
}

void THalvik::BindDevice(const QString& Req, THalvikCallback callback, void* data) {
    WriteLog(QStringLiteral("Request BindDevice:%1").arg(MaskSecrets(Req)));
    auto* request = new TInternalBindDevice(Req);
    request->FCallback = callback;
    request->FCallbackData = data;
    queue(request);
}

void THalvik::Execute() {
    while (!m_terminated) {
        if (!FInited) {
            FInited = true;
            OpenDatabase();
            GetDeviceID();
        }
        bool needFree = false;
        while (WriteQueue* node = FProcessQueue.Read(needFree)) {
            FProcessList.append(static_cast<TInternalRequest*>(node->pData));
            if (needFree)
                FProcessQueue.FreeElement(node);
        }
        for (TInternalRequest* request : FProcessList) {
            try {
                if (m_terminated) {
                    // Unloading: no call reaches a caller that is going away.
                } else if (auto* login = dynamic_cast<TInternalLogin*>(request)) {
                    ProcessInitLogin(*login);
                } else if (auto* bind = dynamic_cast<TInternalBindDevice*>(request)) {
                    ProcessBindDevice(*bind);
                }
            } catch (...) {
            }
            delete request;
        }
        FProcessList.clear();
        std::unique_lock guard(m_waitLock);
        m_wake.wait_for(guard, std::chrono::milliseconds(10), [this] {
            return m_terminated || FProcessQueue.PendingCount() > 0;
        });
    }
}

namespace {

void answer(THalvikCallback callback, void* data, const QString& text) {
    if (!callback)
        return;
    const std::u16string wide = text.toStdU16String();
    try {
        callback(data, wide.c_str());
    } catch (...) {
        // The caller's fault ends with its own request.
    }
}

}  // namespace

void THalvik::ProcessBindDevice(TInternalBindDevice& request) {
    TBindDeviceResponse result;
    result.Account = request.Account;
    request.DeviceID = request.DeviceFingerprint = GetDeviceID();
    CallBindDeviceAPI(request, result);
    if (!m_terminated)  // unloading: the caller may be gone
        answer(request.FCallback, request.FCallbackData, result.GetJSONValue());
}

void THalvik::ProcessInitLogin(TInternalLogin& request) {
    TInitLoginResponse result;
    result.Account = request.Account;
    const QString notBound = QStringLiteral("The device has not registed with the account");
    try {
        if (LoadAccount(request)) {
            VerifyDevice(request, result);
        } else {
            result.ErrorCode = -3;
            result.ErrorMessage = notBound;
            WriteLog(notBound);
        }
    } catch (const std::exception& error) {
        result.ErrorCode = -3;
        result.ErrorMessage = notBound;
        WriteLog(QStringLiteral("Process InitLogin exception:") +
                 QString::fromLocal8Bit(error.what()));
    }
    if (!m_terminated)
        answer(request.FCallback, request.FCallbackData, result.GetJSONValue());
}

// ---- device identifier and one-time password -------------------------------------------

QString THalvik::GetDeviceID() {
    if (!FUUID.isEmpty())
        return FUUID;
    const QString product =
        m_environment.ProductId ? m_environment.ProductId() : rt::machineProductId();
    const QString address =
        m_environment.MacAddress ? m_environment.MacAddress() : rt::firstAdapterAddress();
    FUUID = QString(product + address + QStringLiteral("Halvik")).remove(QLatin1Char('-'));
    return FUUID;
}

QString THalvik::GenerateTOTP(const QString& secret) const {
    const QString plain =
        DESDecrypt(m_config.CipherKey,
                   QString::fromLatin1(ConvertBase64to256(secret.trimmed())))
            .trimmed();
    if (plain.isEmpty())
        return QString();
    QByteArray key;
    key.reserve(plain.size());
    for (QChar c : plain)
        key.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    const qint64 now = m_environment.UnixTime ? m_environment.UnixTime()
                                              : QDateTime::currentSecsSinceEpoch();
    return TimeBasedPassword(key, now, m_config.TokenInterval, m_config.TokenLength);
}

// ---- store ----------------------------------------------------------------------------

bool THalvik::OpenDatabase() {
    if (FDBConnection)
        return true;
    FDBConnection = std::make_unique<THalvikStore>(FDatabase, m_config.StorePassword);
    const bool open = FDBConnection->Open();
    if (!open)
        WriteLog(QStringLiteral("Open database exception:") + FDBConnection->LastError);
    return open;
}

bool THalvik::LoadAccount(TInternalLogin& request) {
    if (request.Account.isEmpty() || !FDBConnection)
        return false;
    THalvikStore::Row row;
    const auto found =
        FDBConnection->Load(DESEncryptBase64(request.Account.trimmed(), m_config.CipherKey), row);
    if (found == THalvikStore::Failed) {
        WriteLog(QStringLiteral("Query account info exception:") + FDBConnection->LastError);
        return false;
    }
    if (found == THalvikStore::NotFound)
        return false;
    request.DeviceToken = row.DeviceToken;
    request.DeviceFingerprint = request.DeviceID = row.Fingerprint.trimmed();
    request.TOTP = GenerateTOTP(row.SecretKey.trimmed());
    return true;
}

bool THalvik::SaveAccount(const QString& account, const QString& fingerprint, int& errorCode,
                          const QString& secret, const QString& deviceToken) {
    if (!FDBConnection) {
        errorCode = -100004;
        return false;
    }
    if (!FDBConnection->Save(DESEncryptBase64(account, m_config.CipherKey),
                             {fingerprint, deviceToken, secret})) {
        WriteLog(QStringLiteral("Save account info exception:") + FDBConnection->LastError);
        errorCode = -100004;
        return false;
    }
    return true;
}

// ---- web API ---------------------------------------------------------------------------

THalvik::Reply THalvik::post(const QString& path, const QString& body) {
    Reply reply;
    const QUrl url(URL() + path);
    if (!url.isValid() || !allowedBase(url)) {
        reply.error = QStringLiteral("the web API must be reached over https");
        return reply;
    }
    QNetworkAccessManager manager;
    manager.setCookieJar(nullptr);
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "text/html, application/xhtml+xml, */*");
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(m_config.ResponseTimeout > 0 ? m_config.ResponseTimeout : 1);
    QNetworkReply* answer = manager.post(request, body.toUtf8());
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, answer, &QNetworkReply::abort);
    QObject::connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(kConnectTimeoutMs + m_config.ResponseTimeout);
    if (!answer->isFinished())
        loop.exec();
    const QVariant status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        reply.answered = true;
        reply.status = status.toInt();
        reply.body = answer->readAll();
    } else {
        reply.error = answer->errorString();
    }
    delete answer;
    return reply;
}

// The steps both web calls share: the log line, the post, the status and the parse. An
// object reply comes back in `values` (true); anything else has filled the result.
bool THalvik::CallAPI(const char* path, const char* action, const QString& account,
                      const QString& body, TInternalResponse& result, QJsonObject& values) {
    const QString name = QString::fromLatin1(path);
    const QString verb = QString::fromLatin1(action);  // "bind" or "verify"
    try {
        WriteLog(QStringLiteral("%1 device[%2]:%3")
                     .arg(verb == QLatin1String("bind") ? QStringLiteral("Binding")
                                                        : QStringLiteral("Verifying"),
                          account, URL() + name));
        const Reply reply = post(name, body);
        if (!reply.error.isEmpty())
            throw std::runtime_error(reply.error.toStdString());
        WriteLog(QStringLiteral("Call web API %1 device status code: %2").arg(verb).arg(reply.status));
        if (reply.status != 200) {
            result.ErrorCode = -2;
            result.ErrorMessage = QStringLiteral("Response failed when call web API");
            return false;
        }
        const THalvikReply fields = ParseHalvikReply(reply.body);
        if (!fields.json) {
            result.ErrorCode = -100002;
            result.ErrorMessage = QStringLiteral("Server %1 device failed, return NULL").arg(verb);
            return false;
        }
        if (!fields.object)
            throw std::runtime_error(fields.parseError.toStdString());
        values = fields.values;
        if (values.contains(QStringLiteral("ErrorCode")))
            result.ErrorCode = HalvikReplyCode(values.value(QStringLiteral("ErrorCode")));
        if (values.contains(QStringLiteral("ErrorMessage")))
            result.ErrorMessage = JsonValueText(values.value(QStringLiteral("ErrorMessage")));
        return true;
    } catch (const std::exception& error) {
        result.ErrorCode = -2;
        result.ErrorMessage = QStringLiteral("Exception when call web API %1 device").arg(verb);
        WriteLog(QStringLiteral("Call web API %1 device exception:").arg(verb) +
                 QString::fromLocal8Bit(error.what()));
        return false;
    }
}

void THalvik::CallBindDeviceAPI(TInternalBindDevice& request, TBindDeviceResponse& result) {
    QJsonObject values;
    if (!CallAPI("binddevice", "bind", request.Account, request.GetJSONValue(), result, values) ||
        result.ErrorCode != 0)
        return;
    const QString fingerprint = JsonValueText(values.value(QStringLiteral("DeviceFingerprint")));
    const QString token = JsonValueText(values.value(QStringLiteral("DeviceToken")));
    const QString secret = JsonValueText(values.value(QStringLiteral("SecretKey")));
    if (fingerprint.isEmpty() || token.isEmpty() || secret.isEmpty()) {
        result.ErrorCode = -100003;
        result.ErrorMessage = QStringLiteral("Server bind device failed, return invalid");
        return;
    }
    int code = 0;
    if (SaveAccount(request.Account, fingerprint, code, secret, token)) {
        result.ErrorCode = 0;
        result.ErrorMessage = QStringLiteral("Bind device successful");
    } else {
        result.ErrorCode = -100004;
        result.ErrorMessage = QStringLiteral("Client bind device failed");
    }
}

void THalvik::VerifyDevice(TInternalLogin& request, TInitLoginResponse& result) {
    QJsonObject values;
    if (!CallAPI("verifydevice", "verify", request.Account, request.GetJSONValue(), result,
                 values))
        return;
    const auto take = [&values](const char* key, QString& field) {
        if (values.contains(QLatin1String(key)))
            field = JsonValueText(values.value(QLatin1String(key)));
    };
    take("DeviceFingerprint", result.DeviceFingerprint);
    take("DeviceToken", result.DeviceToken);
    take("Accesskey", result.Accesskey);
}
