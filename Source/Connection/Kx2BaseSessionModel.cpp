#include "Kx2BaseSessionModel.h"

#include "UserConfigMgr.h"
#include "rtCodePage.h"
#include "rtStringList.h"
#include "rtSysUtils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

// The registered model. The registry owns what it made; a model registered from outside
// stays owned by whoever made it.
TKx2BaseSessionModel* g_instance = nullptr;
std::unique_ptr<TKx2BaseSessionModel> g_owned;

constexpr int kDefaultVerifyInterval = 300000;

}  // namespace

bool TKx2BaseSessionModel::PasswordChangeDemanded = false;
bool TKx2BaseSessionModel::ChallengeReceived = false;
bool TKx2BaseSessionModel::ChangePasswordMode = false;
bool TKx2BaseSessionModel::SecondaryTokenChosen = false;
std::shared_ptr<TResponceObject> TKx2BaseSessionModel::LastResponse;

void ProcessDDSInfo(const QString& text, std::vector<TMarketDataSourceDDS>& list) {
    if (text.isEmpty())
        return;
    rt::TStringList entries;
    entries.Delimiter = QLatin1Char(';');
    entries.SetDelimitedText(text);
    for (int i = 0; i < entries.Count(); ++i) {
        const QString entry = rt::Trim(entries.Strings(i));
        if (entry.isEmpty())
            continue;
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (parts.size() < 2)
            continue;
        TMarketDataSourceDDS server;
        server.host = parts[0];
        server.port = rt::StrToIntDef(parts[1], 0);
        if (parts.size() > 2)
            server.name = parts[2];
        list.push_back(server);
    }
}

QString SBC2DBC(const QString& text) {
    if (text.isEmpty())
        return QString();
    const QByteArray in = rt::stringToAnsi(text);
    QByteArray out;
    out.reserve(in.size() * 3);
    const auto at = [&](int i) -> uchar { return i < in.size() ? uchar(in[i]) : 0; };
    int i = 0;
    while (i < in.size()) {
        const uchar b = at(i);
        if (b == 0xA3) {
            // Full-width letters, digits and signs sit 0x80 above their ASCII forms.
            out.append(char(uchar(at(i + 1) - 0x80)));
            i += 2;
        } else if (b > 0xA3) {
            out.append(char(b));
            if (i + 1 < in.size())
                out.append(char(at(i + 1)));
            i += 2;
        } else if (b == 0xA1 && at(i + 1) == 0xA1) {
            out.append("   ");
            i += 2;
        } else {
            out.append(char(b));
            i += 1;
        }
    }
    return rt::ansiToString(out);
}

TKx2BaseSessionModel::TKx2BaseSessionModel() {
    m_verifyTimer.setInterval(kDefaultVerifyInterval);
    m_verifyTimer.OnTimer = [this] { OnVerifyTimer(); };
}

TKx2BaseSessionModel::~TKx2BaseSessionModel() {
    m_verifyTimer.OnTimer = nullptr;
    m_verifyTimer.stop();
    if (g_instance == this)
        g_instance = nullptr;
}

TKx2BaseSessionModel* TKx2BaseSessionModel::GetInstance() {
    if (!g_instance) {
        std::unique_ptr<TKx2BaseModel> made = TKx2ModelManager::GetInstance().GetModel(0);
        if (auto* model = dynamic_cast<TKx2BaseSessionModel*>(made.get())) {
            made.release();
            g_owned.reset(model);
            g_instance = model;
        }
    }
    return g_instance;
}

void TKx2BaseSessionModel::SetInstance(TKx2BaseSessionModel* model) {
    if (g_owned && g_owned.get() != model) {
        // Clear first so the old model's destructor does not touch the new registration.
        std::unique_ptr<TKx2BaseSessionModel> old = std::move(g_owned);
        g_instance = nullptr;
        old.reset();
    }
    g_instance = model;
}

void TKx2BaseSessionModel::SetInstance(std::unique_ptr<TKx2BaseSessionModel> model) {
    TKx2BaseSessionModel* raw = model.get();
    SetInstance(raw);
    g_owned = std::move(model);
}

int TKx2BaseSessionModel::Login(const QString& user, const QString& password, quint8 loginType,
                                const QString&, const QString&) {
    m_loginType = loginType;
    return DoLogin(user, password);
}

int TKx2BaseSessionModel::reLogin(const QString& user, const QString& password, quint8,
                                  const QString&, const QString&, int, int) {
    return DoReLogin(user, password);
}

int TKx2BaseSessionModel::ChangePassword(const QString& loginId, const QString& newPassword,
                                         const QString& oldPassword, int reserved,
                                         int passwordKind) {
    return DoChangePassword(loginId, newPassword, oldPassword, reserved, passwordKind);
}

int TKx2BaseSessionModel::VerifyToken(const QString& code) {
    return DoVerifyToken(code);
}

int TKx2BaseSessionModel::Logout(const QString& sessionId) {
    return DoLogout(sessionId);
}

int TKx2BaseSessionModel::SendOTP(const QString& alternativeKind) {
    return DoSendOTP(alternativeKind);
}

int TKx2BaseSessionModel::RemindLater() {
    return DoRemindLater();
}

int TKx2BaseSessionModel::RequestOTP(const QString& destination, const QString& area) {
    return DoRequestOTP(destination, area);
}

bool TKx2BaseSessionModel::CheckEntitlement(const QString& code) const {
    return CheckEntitlement(code, QStringView());
}

bool TKx2BaseSessionModel::CheckEntitlement(QStringView code, QStringView suffix) const {
    // Every order's checks ask a right or two: a code of plain letters is upper-cased on the
    // stack and looked up through a text over that buffer, any other through the full case
    // mapping.
    constexpr qsizetype kRoom = 64;
    const qsizetype size = code.size() + suffix.size();
    if (size <= kRoom) {
        char16_t key[kRoom];
        char16_t* out = key;
        bool ascii = true;
        for (QStringView part : {code, suffix})
            for (QChar c : part) {
                const char16_t u = c.unicode();
                ascii = ascii && u < 0x80;
                *out++ = u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
            }
        if (ascii)
            return m_entitlements.contains(
                QString::fromRawData(reinterpret_cast<const QChar*>(key), size));
    }
    return m_entitlements.contains((code.toString() + suffix.toString()).toUpper());
}

bool TKx2BaseSessionModel::IsHighTouchSales() const {
    return CheckEntitlement(QStringLiteral("Sales")) && !CheckEntitlement(QStringLiteral("Trader"));
}

bool TKx2BaseSessionModel::IsHighTouchTrader() const {
    return CheckEntitlement(QStringLiteral("Trader")) && !CheckEntitlement(QStringLiteral("Sales"));
}

bool TKx2BaseSessionModel::IsHighTouchSupervisor() const {
    return CheckEntitlement(QStringLiteral("Sales")) && CheckEntitlement(QStringLiteral("Trader"));
}

void TKx2BaseSessionModel::ProcessEntitleValues(const QStringList& codes) {
    for (const QString& code : codes) {
        const QString key = code.toUpper();
        if (m_entitlements.contains(key))
            continue;
        m_entitlements.insert(key, code);
        m_entitlementOrder.append(code);
    }
}

void TKx2BaseSessionModel::SetVerifyInterval(int minutes) {
    int interval;
    if (m_sessionTimeout > 0)
        interval = std::max(1, int(qint64(m_sessionTimeout) * 2000 / 3));
    else
        interval = int(std::min<qint64>(qint64(minutes) * 60000, INT_MAX));
    if (interval <= 0)
        interval = kDefaultVerifyInterval;
    m_verifyTimer.setInterval(interval);
    m_verifyTimer.start();
}

void TKx2BaseSessionModel::OnVerifyTimer() {
    DoVerify(m_sessionId);
}

const TMarketDataSource* TKx2BaseSessionModel::GetMktDataSource(const QString& market) const {
    for (const auto& source : m_dataSources)
        if (source->market == market)
            return source.get();
    return nullptr;
}

bool TKx2BaseSessionModel::AddMarketDataSource(std::unique_ptr<TMarketDataSource> source) {
    if (source->market.isEmpty() || GetMktDataSource(source->market))
        return false;
    m_dataSources.push_back(std::move(source));
    return true;
}

int TKx2BaseSessionModel::GetMktDataSourceMode() const {
    if (const TMarketDataSource* sehk = GetMktDataSource(QStringLiteral("SEHK")))
        return sehk->type;
    if (const TMarketDataSource* hkfe = GetMktDataSource(QStringLiteral("HKFE")))
        return hkfe->type;
    return 0;
}

bool TKx2BaseSessionModel::GetIsMultiplyVendorDDS() const {
    for (const char* market : {"SEHK", "HKFE"}) {
        const TMarketDataSource* source = GetMktDataSource(QString::fromLatin1(market));
        if (source && source->dds.size() > 1)
            return true;
    }
    return false;
}

bool TKx2BaseSessionModel::GetMktDataDDS(const QString& market, QString& host, int& port) const {
    const TMarketDataSource* source = GetMktDataSource(market);
    if (!source || source->dds.empty())
        return false;
    host = source->dds.front().host;
    port = source->dds.front().port;
    QString key;
    if (market == QLatin1String("SEHK"))
        key = QStringLiteral("VendorStockSelected");
    else if (market == QLatin1String("HKFE"))
        key = QStringLiteral("VendorFuturesSelected");
    if (key.isEmpty())
        return true;
    const QString saved =
        TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), key);
    if (saved.isEmpty())
        return true;
    for (const TMarketDataSourceDDS& server : source->dds) {
        if (QStringLiteral("%1:%2").arg(server.host).arg(server.port) == saved) {
            host = server.host;
            port = server.port;
            break;
        }
    }
    return true;
}

void TKx2BaseSessionModel::RegisterChannelizeCallback(const QString& channel,
                                                      TChangeNotifyEvent listener,
                                                      TObjectRef owner) {
    m_notifier.RegisterChannelizedCallback(channel, std::move(listener), owner);
}

void TKx2BaseSessionModel::RemoveChannelizeCallback(const QString& channel, TObjectRef owner) {
    m_notifier.RemoveChannelizedCallback(channel, owner);
}

void TKx2BaseSessionModel::FireResponse(const TResponceObject& response, const QString& channel) {
    // The copy outlives the firing so the login sequence can read it afterwards; the
    // object the listeners see lives only as long as their call.
    LastResponse = std::make_shared<TResponceObject>(response);
    if (channel.isEmpty())
        return;
    TResponceObject fired = response;
    m_notifier.FireChannelizedEvent(channel, TObjectRef(&fired));
}

void TKx2BaseSessionModel::ClearIdentity() {
    m_loggedIn = false;
    m_roleType.clear();
    m_sessionId.clear();
    m_shortSessionId.clear();
    m_serverUserId.clear();
    m_zubId.clear();
    m_lastLogonApp.clear();
    m_lastLogonTime.clear();
}

namespace {

// PBKDF2 over the password's UTF-8 bytes: slow enough that a hash in a memory dump does not
// give the password back cheaply, quick enough for one unlock.
QByteArray unlockDigest(const QByteArray& salt, const QString& password) {
    const QByteArray text = password.toUtf8();
    QByteArray digest(32, '\0');
    if (PKCS5_PBKDF2_HMAC(text.constData(), int(text.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), 20000, EVP_sha256(), int(digest.size()),
                          reinterpret_cast<unsigned char*>(digest.data())) != 1)
        return QByteArray();
    return digest;
}

}  // namespace

void TKx2BaseSessionModel::SetPassword(const QString& password) {
    m_password = password;
    m_unlockSalt = QByteArray(16, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(m_unlockSalt.data()),
                   int(m_unlockSalt.size())) != 1) {
        m_unlockSalt.clear();
        m_unlockHash.clear();
        return;
    }
    m_unlockHash = unlockDigest(m_unlockSalt, password);
}

bool TKx2BaseSessionModel::CheckUnlockPassword(const QString& password) const {
    if (m_unlockHash.isEmpty())
        return false;
    const QByteArray digest = unlockDigest(m_unlockSalt, password);
    return digest.size() == m_unlockHash.size() &&
           CRYPTO_memcmp(digest.constData(), m_unlockHash.constData(), size_t(digest.size())) ==
               0;
}
