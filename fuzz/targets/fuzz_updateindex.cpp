// The update description the server sends ("update.ini") and the server address it comes
// from: whatever the index says, a set-up is fetched only under a plain file name and only
// for a version above the installed one, a signature made of the index's own bytes never
// verifies, the signed text of two versions never reads alike, and an address is let
// through only when it is https or a plain one to 127.0.0.1.
#include "FuzzSupport.h"
#include "SetupSignature.h"

#include "rtDownload.h"
#include "rtVersion.h"

#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdlib>

namespace {

// A publisher's key made for the run: nothing the index brings verifies under it.
QByteArray publisherKey() {
    EVP_PKEY* key = EVP_RSA_gen(1024);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* pem = nullptr;
    const long length = BIO_get_mem_data(bio, &pem);
    const QByteArray text(pem, int(length));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString index = fuzz::toFile(data, size, QStringLiteral("update.ini"));
    if (index.isEmpty())
        return 0;
    static const QByteArray key = publisherKey();
    const TSetupOffer offer = ReadSetupOffer(index);
    for (const QString& installed : {QStringLiteral("1.0.0.0"), QStringLiteral("9.9.9.9"), QString()}) {
        if (!SetupOfferIsNewer(offer, installed))
            continue;
        if (installed.isEmpty() || !rt::IsNewerVersion(offer.Version, installed) ||
            rt::IsNewerVersion(installed, offer.Version))
            std::abort();  // an older or equal version offered as newer
    }
    if (IsPlainSetupName(offer.SetupFile) &&
        (offer.SetupFile.contains(u'/') || offer.SetupFile == QLatin1String("..")))
        std::abort();
    if (VerifySetupSignature(bytes, offer.Version, bytes, key))
        std::abort();
    if (!offer.Version.isEmpty() && !offer.Version.contains(u'\n') &&
        SetupSignedMessage(bytes, offer.Version) == SetupSignedMessage(bytes, offer.Version + u'0'))
        std::abort();
    // The index's text as the update server's address.
    const QString address = QString::fromUtf8(bytes).trimmed();
    if (rt::isHttpsOrLoopback(address)) {
        const QUrl url(address);
        if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 &&
            url.host() != QLatin1String("127.0.0.1"))
            std::abort();
    }
    return 0;
}
