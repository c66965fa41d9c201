// The device-binding library's local store: any file found where the store lives is refused
// unless its seal holds under the store's password (so a forged or damaged file never reaches
// the database reader) and is moved aside; a binding saved of any texts loads back as the
// same texts in a store opened afresh.
#include "FuzzSupport.h"
#include "HalvikStore.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    if (size == 0)
        return 0;
    // The store's key costs its full key derivation each read: only inputs that ask for it
    // take the round trip, the rest are read as store files.
    if (data[0] != 'R') {
        const QString path = fuzz::toFile(data, size, QStringLiteral("halvik.store"));
        if (path.isEmpty())
            return 0;
        QFile::remove(path + QStringLiteral(".bad"));
        THalvikStore store(path, QStringLiteral("store password"));
        if (store.Open())
            std::abort();  // a seal that holds without the password
        THalvikStore::Row row;
        if (store.Load(QStringLiteral("C1001"), row) == THalvikStore::Found)
            std::abort();
        return 0;
    }
    const QStringList parts =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split(u'\t');
    const QString path = fuzz::toFile(nullptr, 0, QStringLiteral("roundtrip.store"));
    QFile::remove(path);
    THalvikStore::Row row{parts.value(1), parts.value(2), parts.value(3)};
    {
        THalvikStore store(path, QStringLiteral("store password"));
        if (!store.Save(parts.value(0), row))
            std::abort();
    }
    THalvikStore again(path, QStringLiteral("store password"));
    THalvikStore::Row back;
    if (again.Load(parts.value(0), back) != THalvikStore::Found || back.Fingerprint != row.Fingerprint ||
        back.DeviceToken != row.DeviceToken || back.SecretKey != row.SecretKey)
        std::abort();
    return 0;
}
