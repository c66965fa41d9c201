/*
 * Maps characters between full and half width by a fixed offset, and converts Chinese script
 * through ICU functions looked up at run time. The first script call builds the one Icu instance,
 * which keeps the library and both transliterators until the program ends. Where the library, a
 * function or a transliterator is not found, apply gives the text back as it came.
 */
#include "rtTextMap.h"

#include "rtLibrary.h"

#include <memory>

namespace rt {

QString toHalfWidth(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        // U+FF21 less 0xFEE0 is 0x41, the letter A; the ideographic space lies outside this range
        // and needs its own case.
        if (u >= 0xFF01 && u <= 0xFF5E) {
            c = QChar(char16_t(u - 0xFEE0));
        } else if (u == 0x3000) {
            c = QLatin1Char(' ');
        }
    }
    return result;
}

QString toFullWidth(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u >= 0x21 && u <= 0x7E) {
            c = QChar(char16_t(u + 0xFEE0));
        } else if (u == 0x20) {
            c = QChar(char16_t(0x3000));
        }
    }
    return result;
}

namespace {

// The few entry points of ICU's C interface that a script conversion takes. ICU decorates
// its symbols with its major version, so the library and the names are found together.
struct Icu {
    using OpenU = void* (*)(const char16_t*, qint32, int, const char16_t*, qint32, void*, int*);
    using Trans = void (*)(const void*, char16_t*, qint32*, qint32, qint32, qint32*, int*);
    using Close = void (*)(void*);

    std::unique_ptr<TLibrary> library;
    OpenU open = nullptr;
    Trans trans = nullptr;
    Close close = nullptr;
    void* toSimplified = nullptr;
    void* toTraditional = nullptr;

    Icu() {
        // Newest version first; the loop stops at the first library that has all three functions.
        for (int version = 80; version >= 60 && !open; --version) {
            auto lib = TLibrary::Load(QStringLiteral("libicui18n.so.%1").arg(version));
            if (!lib)
                continue;
            const QByteArray suffix = "_" + QByteArray::number(version);
            open = lib->proc<OpenU>(("utrans_openU" + suffix).constData());
            trans = lib->proc<Trans>(("utrans_transUChars" + suffix).constData());
            close = lib->proc<Close>(("utrans_close" + suffix).constData());
            if (open && trans && close) {
                library = std::move(lib);
            } else {
                // Keeps the loop going: a library without all three functions is dropped with lib,
                // and its pointers must not be used.
                open = nullptr;
            }
        }
        if (!open)
            return;
        toSimplified = openId(u"Hant-Hans");
        toTraditional = openId(u"Hans-Hant");
    }
    // The library member is destroyed after this body, so close still points into loaded code
    // here.
    ~Icu() {
        if (toSimplified)
            close(toSimplified);
        if (toTraditional)
            close(toTraditional);
    }
    void* openId(const char16_t* id) {
        int status = 0;
        void* handle = open(id, -1, 0 /* forward */, nullptr, 0, nullptr, &status);
        // In ICU a positive status is an error, while zero and negative values (warnings) still
        // give a usable result.
        return status > 0 ? nullptr : handle;
    }
    QString apply(void* handle, const QString& text) const {
        if (!handle || text.isEmpty())
            return text;
        // Script conversion keeps one character for one; room is left for ICU's own growth.
        QString buffer = text;
        // Goes in as the length of the text and comes back as the length of the result, which the
        // truncate below relies on.
        qint32 length = qint32(text.size());
        buffer.resize(text.size() * 2 + 16);
        qint32 limit = length;
        int status = 0;
        trans(handle, reinterpret_cast<char16_t*>(buffer.data()), &length, qint32(buffer.size()), 0,
              &limit, &status);
        if (status > 0)
            return text;
        buffer.truncate(length);
        return buffer;
    }
};

Icu& icu() {
    static Icu instance;
    return instance;
}

}  // namespace

QString toSimplifiedChinese(const QString& text) {
    return icu().apply(icu().toSimplified, text);
}

QString toTraditionalChinese(const QString& text) {
    return icu().apply(icu().toTraditional, text);
}

bool chineseScriptMappingAvailable() {
    return icu().toSimplified && icu().toTraditional;
}

}  // namespace rt
