/*
 * Decides whether a set-up may be fetched and whether it may run. ReadSetupOffer turns the
 * description into a name and a version, which the two checks at the end judge before the
 * download. After it, VerifySetupSignature rebuilds the signed text from that version and the
 * received bytes and checks it with OpenSSL. A failure at any step gives false.
 */
#include "SetupSignature.h"

#include "rtFolders.h"
#include "rtIniFile.h"
#include "rtVersion.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

// These deleters let unique_ptr free the OpenSSL objects on every return path.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

bool fail(QString* error, const char* text) {
    if (error)
        *error = QString::fromLatin1(text);
    return false;
}

}  // namespace

QByteArray SetupSignedMessage(const QByteArray& content, const QString& version) {
    return QByteArrayLiteral("kx2-setup-version:") + version.toUtf8() + '\n' + content;
}

bool VerifySetupSignature(const QByteArray& content, const QString& version,
                          const QByteArray& signature, const QByteArray& publicKeyPem,
                          QString* error) {
    // A version with a line end would let one signed text read as another version's.
    if (version.isEmpty() || version.contains(u'\n') || version.contains(u'\r'))
        return fail(error, "no version");
    if (publicKeyPem.isEmpty())
        return fail(error, "no publisher key");
    if (signature.isEmpty())
        return fail(error, "no signature");
    // The BIO reads straight from publicKeyPem without copying it, so the array must outlive the
    // BIO.
    std::unique_ptr<BIO, BioFree> bio(
        BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        return fail(error, "publisher key unreadable");
    const QByteArray message = SetupSignedMessage(content, version);
    std::unique_ptr<EVP_MD_CTX, DigestFree> ctx(EVP_MD_CTX_new());
    // Compared with exactly 1 because OpenSSL reports a mismatch as 0 and may report other errors
    // as negative values, which would count as true.
    const bool ok =
        ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         std::size_t(signature.size()),
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         std::size_t(message.size())) == 1;
    return ok ? true : fail(error, "signature does not verify");
}

TSetupOffer ReadSetupOffer(const QString& indexPath) {
    const rt::TMemIniFile ini(indexPath);
    TSetupOffer offer;
    offer.SetupFile = ini.ReadString(QStringLiteral("Update"), QStringLiteral("SetupFile"), QString());
    // Trimmed because this text goes into the signed message, where a stray space would make the
    // signature fail.
    offer.Version = ini.ReadString(QStringLiteral("Update"), QStringLiteral("latestVersion"), QString()).trimmed();
    return offer;
}

// "../x.sh" fails because it differs from its file name part, "x.sh". The names "." and ".." are
// listed because they hold no separator yet mean folders.
bool IsPlainSetupName(const QString& name) {
    return !name.isEmpty() && rt::ExtractFileName(name) == name && name != QStringLiteral(".") &&
           name != QStringLiteral("..");
}

bool SetupOfferIsNewer(const TSetupOffer& offer, const QString& installed) {
    return !offer.Version.isEmpty() && !installed.isEmpty() && rt::IsNewerVersion(offer.Version, installed);
}
