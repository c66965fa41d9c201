#include "rtCodePage.h"

#include "rtException.h"

#include <atomic>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <mutex>
#include <vector>

namespace rt {

namespace {

constexpr int kDefaultAnsiCodePage = 950;

// glibc's names for the Windows pages. CP950/CP936 are the Windows variants of Big5/GBK
// (with the Microsoft extensions the servers actually send), not the plain standards.
const char* iconvName(int codePage) {
    switch (codePage) {
        case 950:
            return "CP950";
        case 936:
            return "CP936";
        case 54936:
            return "GB18030";
        case 932:
            return "CP932";
        case 949:
            return "CP949";
        case 1252:
            return "CP1252";
        case 65001:
            return "UTF-8";
        default:
            return nullptr;
    }
}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
const char* const kUtf16 = "UTF-16LE";
#else
const char* const kUtf16 = "UTF-16BE";
#endif

// An iconv descriptor carries shift state, so a cached one is used by one caller at a
// time: the mutex covers both the cache and every conversion through it.
struct Converters {
    iconv_t toUtf16 = reinterpret_cast<iconv_t>(-1);
    iconv_t fromUtf16 = reinterpret_cast<iconv_t>(-1);

    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    // The cache lives until exit; closing here gives back what iconv_open took.
    ~Converters() {
        if (toUtf16 != reinterpret_cast<iconv_t>(-1))
            iconv_close(toUtf16);
        if (fromUtf16 != reinterpret_cast<iconv_t>(-1))
            iconv_close(fromUtf16);
    }
};

std::mutex& converterMutex() {
    static std::mutex m;
    return m;
}

Converters& converters(int codePage) {
    static std::map<int, Converters> cache;
    Converters& c = cache[codePage];
    const char* name = iconvName(codePage);
    if (c.toUtf16 == reinterpret_cast<iconv_t>(-1)) {
        c.toUtf16 = iconv_open(kUtf16, name);
    }
    if (c.fromUtf16 == reinterpret_cast<iconv_t>(-1)) {
        c.fromUtf16 = iconv_open(name, kUtf16);
    }
    if (c.toUtf16 == reinterpret_cast<iconv_t>(-1) ||
        c.fromUtf16 == reinterpret_cast<iconv_t>(-1)) {
        throw Exception(QStringLiteral("Code page %1 is not available").arg(codePage));
    }
    return c;
}

int resolve(int codePage) {
    if (codePage == 0) {
        codePage = ansiCodePage();
    }
    if (!iconvName(codePage)) {
        throw Exception(QStringLiteral("Unsupported code page %1").arg(codePage));
    }
    return codePage;
}

bool isAscii(const QByteArray& bytes) {
    for (char ch : bytes) {
        if (static_cast<uchar>(ch) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isAscii(const QString& text) {
    // Every protocol line passes here on its way out: Qt's vectorised scan.
    return QtPrivate::isAscii(QStringView(text));
}

int initialAnsiCodePage() {
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("KX2_ANSI_CODEPAGE", &ok);
    return ok && fromEnv != 0 && iconvName(fromEnv) ? fromEnv : kDefaultAnsiCodePage;
}

std::atomic<int>& ansiState() {
    static std::atomic<int> page{initialAnsiCodePage()};
    return page;
}

}  // namespace

int ansiCodePage() {
    return ansiState().load(std::memory_order_relaxed);
}

void setAnsiCodePage(int codePage) {
    if (codePage == 0 || !iconvName(codePage)) {
        throw Exception(QStringLiteral("Unsupported code page %1").arg(codePage));
    }
    ansiState().store(codePage, std::memory_order_relaxed);
}

QString decodeCodePage(const QByteArray& bytes, int codePage) {
    codePage = resolve(codePage);
    if (isAscii(bytes)) {
        return QString::fromLatin1(bytes);
    }
    if (codePage == 65001) {
        return QString::fromUtf8(bytes);
    }

    std::lock_guard<std::mutex> lock(converterMutex());
    iconv_t cd = converters(codePage).toUtf16;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    // No page here turns n bytes into more than n UTF-16 units (a replacement char stands
    // for at least one byte), but grow on E2BIG rather than trust that.
    std::vector<char16_t> out(bytes.size() + 16);
    size_t used = 0;
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = bytes.size();
    bool flushing = false;
    while (true) {
        char* outPtr = reinterpret_cast<char*>(out.data() + used);
        size_t outLeft = (out.size() - used) * sizeof(char16_t);
        const size_t rc = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                   : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        used = out.size() - outLeft / sizeof(char16_t);
        if (rc != static_cast<size_t>(-1)) {
            if (flushing) {
                break;
            }
            flushing = inLeft == 0;
            continue;
        }
        if (err == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (used == out.size()) {
            out.resize(out.size() * 2);
        }
        out[used++] = u'\uFFFD';
        if (err == EILSEQ) {
            // Skip only the offending byte: with a bad trail byte the next byte may be a
            // character of its own (an LF or a '|' after a broken lead byte).
            ++in;
            --inLeft;
        } else {
            inLeft = 0;  // EINVAL: the text ends inside a character
        }
    }
    return QString(reinterpret_cast<const QChar*>(out.data()), static_cast<qsizetype>(used));
}

QByteArray encodeCodePage(const QString& text, int codePage) {
    codePage = resolve(codePage);
    if (isAscii(text)) {
        return text.toLatin1();
    }
    if (codePage == 65001) {
        return text.toUtf8();
    }

    std::lock_guard<std::mutex> lock(converterMutex());
    iconv_t cd = converters(codePage).fromUtf16;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    QByteArray out;
    out.resize(text.size() * 4 + 16);
    size_t used = 0;
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = text.size() * sizeof(QChar);
    bool flushing = false;
    while (true) {
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t rc = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                   : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        used = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) {
            if (flushing) {
                break;
            }
            flushing = inLeft == 0;
            continue;
        }
        if (err == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (used == static_cast<size_t>(out.size())) {
            out.resize(out.size() * 2);
        }
        out[used++] = '?';
        if (err == EILSEQ) {
            // One '?' per character: a surrogate pair the page cannot hold counts once.
            const QChar* ch = reinterpret_cast<const QChar*>(in);
            size_t units = 1;
            if (ch->isHighSurrogate() && inLeft >= 2 * sizeof(QChar) && ch[1].isLowSurrogate()) {
                units = 2;
            }
            in += units * sizeof(QChar);
            inLeft -= units * sizeof(QChar);
        } else {
            inLeft = 0;  // EINVAL: a lone high surrogate ends the text
        }
    }
    out.resize(static_cast<qsizetype>(used));
    return out;
}

QString ansiToString(const QByteArray& bytes) {
    return decodeCodePage(bytes, ansiCodePage());
}

QByteArray stringToAnsi(const QString& text) {
    return encodeCodePage(text, ansiCodePage());
}

bool isLeadByte(uchar b, int codePage) {
    if (codePage == 0) {
        codePage = ansiCodePage();
    }
    switch (codePage) {
        case 950:
        case 936:
        case 54936:
        case 949:
            return b >= 0x81 && b <= 0xFE;
        case 932:
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        default:
            return false;
    }
}

bool isFarEastLocale() {
    switch (ansiCodePage()) {
        case 932:
        case 936:
        case 949:
        case 950:
        case 54936:
            return true;
        default:
            return false;
    }
}

}  // namespace rt
