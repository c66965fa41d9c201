#pragma once

#include "TempDir.h"
#include "zubIni.h"
#include "zubSecureServ.h"

#include <QDir>

namespace securetest {

// Bytes from hexadecimal text; blanks between the digits are skipped.
inline QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// A 1024-bit RSA test key pair, hexadecimal as the configuration file holds it.
inline const char* const KeyN =
    "D7C03D674A02BBF1E6D3AF6996EDE84597DF5CA5DD81626C28A42B700CDCA606A94195609A5BA5A89EE65FE970EE"
    "52E10E657FDF92FDC847230FF8D55B8BD0E2CE08A83CAEA389A1D6A8A0CA851B766E670F9867754D245E3D1A739F"
    "3EFD7F73059CB8890CF5D3174D4F6F2F51739344FE2258A8BC79575CBFEC530DEE4D0F43";
inline const char* const KeyE = "010001";
inline const char* const KeyP =
    "EF0E7E1304AF20333F3E3B978EEAD91C3AB2389E6B11714C8FCC7A76413D7C4A841F1B511B0E4CFC9661B1C5CDA3"
    "00257A22E294741CB3432D97C0760248CFE9";
inline const char* const KeyQ =
    "E70AE2090151A73C32DD62F06CC13D5AA88310CE1CB5F27B9DF42194BEA09F1C9971BBDFAAD66E49B2104AE519B6"
    "CD3091AA6408F1AA034A343A06997115364B";
inline const char* const KeyDP =
    "CE912153E1BA4A02BE65522D162BCCCB5DD4DEA3D534CF482F01ABD83F6B97D8F3EDC53702400B3A3FDFCF33730B"
    "A476BDE12314D07874565A3144F733E622F1";
inline const char* const KeyDQ =
    "7C7FA5CBBA75388BBCD105468F24161EAB1D6D49D3B8CBC0871E0D966C9E7AFEDB44A93B5E808C0F942F295C88DD"
    "B3760F9864AD592406FFCE62D2398EF1223F";

inline TRSAPublicKey publicKey() {
    return {hexToBigEndian(KeyN), hexToBigEndian(KeyE)};
}
inline TRSAPrivateKey privateKey() {
    return {hexToBigEndian(KeyP), hexToBigEndian(KeyQ), hexToBigEndian(KeyDP),
            hexToBigEndian(KeyDQ)};
}

// The configuration of a secure server section "SECURE" with the test key, plus extra text.
inline QByteArray secureIni(const QByteArray& extra = QByteArray()) {
    return QByteArray("[SECURE]\r\nencryption=yes\r\npki=PKI\r\n[PKI]\r\n") + "n=" + KeyN +
           "\r\ne=" + KeyE + "\r\np=" + KeyP + "\r\nq=" + KeyQ + "\r\ndp=" + KeyDP +
           "\r\ndq=" + KeyDQ + "\r\n" + extra;
}

// Runs a test in a fresh current folder holding the given zub.ini.
struct IniFolder {
    kx2test::TempDir dir;
    QString previous = QDir::currentPath();

    explicit IniFolder(const QByteArray& ini) {
        dir.write("zub.ini", ini);
        QDir::setCurrent(dir.path());
        zubIniReset();
    }
    ~IniFolder() {
        QDir::setCurrent(previous);
        zubIniReset();
    }
};

// The security library loaded (or, with another name, missing) for the test's life.
struct SecurityLibrary {
    explicit SecurityLibrary(bool present) {
        zubSecurityReset();
        zubSecurityLibName =
            present ? QStringLiteral("zubSecurityLib.dll") : QStringLiteral("zubNoSuchLib.dll");
        LoadzubSecurity();
    }
    ~SecurityLibrary() {
        zubSecurityReset();
        zubSecurityLibName = QStringLiteral("zubSecurityLib.dll");
    }
};

// Fixed "random" bytes: 0x11, 0x12, ... counting on from start.
struct FixedRandom {
    explicit FixedRandom(uchar start = 0x11) {
        setRandomSource([next = start](int n) mutable {
            QByteArray b;
            for (int i = 0; i < n; ++i)
                b += char(next++);
            return b;
        });
    }
    ~FixedRandom() { setRandomSource(nullptr); }
};

}  // namespace securetest
