/*
 * Collects free helpers for text encoding, code pages, shortcuts, popup positions, network
 * identity, an optional resource library and session error texts. Many are pure conversions that
 * come in pairs and must stay each other's inverse. The rest share the file-level state below,
 * which caches addresses and the loaded library and remembers the last taskbar flash. Several
 * consult the application profile or the user's configuration at each call, so changed settings
 * take effect without a restart.
 */
#include "Kx2Utils.h"

#include "Kx2ApplicationProfile.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtClock.h"
#include "rtCodePage.h"
#include "rtDownload.h"
#include "rtEnvironment.h"
#include "rtFolders.h"
#include "rtLibrary.h"
#include "rtStringList.h"
#include "rtSysUtils.h"
#include "rtTextMap.h"
#include "zubLog.h"
#include "zubLogMask.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A QPointer turns null when the window is destroyed, which lets the users below fall back to
// another window or screen.
QPointer<QWidget> g_flashWindow;
qint64 g_lastFlash = 0;
// Kept apart from the time stamp so that the first flash is not held back when the tick count is
// still below 30000.
bool g_flashedOnce = false;
QString g_localIP, g_macAddress;
// Separate flags, because an empty address is also a finished lookup and must not be repeated.
bool g_localIPKnown = false, g_macKnown = false;
QElapsedTimer g_cpuTimer;
// Stays loaded once opened, since the export addresses taken from it are valid only as long as the
// library is.
std::unique_ptr<rt::TLibrary> g_resourceLibrary;

}  // namespace

// --- text and bytes ---

QByteArray GetBytes(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString GetString(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size() / 2);
    // An odd last byte is ignored. The uchar casts prevent sign extension, which would turn a low
    // byte such as 9F into FF9F and spoil the high byte.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
    return text;
}

// The style is a sum of bits: bold 1, italic 2, underline 4, strike-out 8, so bold and underlined
// is 5. GetFontFromString reads these bits back but leaves the colour entry to others.
QString GetFontString(const QFont& font, rt::TColor color) {
    const int style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                      (font.strikeOut() ? 8 : 0);
    // A font given in pixels has no point size (-1): the size is kept in points all the same,
    // at the screen's resolution, so a layout read back gets the face at the size it showed.
    int points = font.pointSize();
    if (points <= 0 && font.pixelSize() > 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        // At 96 dots per inch 16 pixels become 12 points. The lower bound of 1 keeps tiny fonts
        // from rounding to 0, which reading back would take as no size.
        points = std::max(1, int(std::lround(font.pixelSize() * 72.0 / (dpi > 0 ? dpi : 96.0))));
    }
    return rt::joinCommaText({QStringLiteral("FontName=") + font.family(),
                              QStringLiteral("FontSize=%1").arg(points),
                              QStringLiteral("FontStyle=%1").arg(style),
                              QStringLiteral("FontColor=%1").arg(color)});
}

// Starts from Lucida Console 10, so a missing entry keeps that default and an empty text returns
// it unchanged.
QFont GetFontFromString(const QString& text) {
    QFont font(QStringLiteral("Lucida Console"));
    font.setPointSize(10);
    if (text.isEmpty())
        return font;
    rt::TStringList list;
    list.SetCommaText(text);
    const QString name = list.Values("FontName");
    if (!name.isEmpty())
        font.setFamily(name);
    const QString size = list.Values("FontSize");
    // A size of none or below (an older layout's pixel font wrote -1) keeps the default.
    if (const int points = rt::StrToIntDef(size, 0); points > 0)
        font.setPointSize(points);
    const int style = rt::StrToIntDef(list.Values("FontStyle"), 0);
    if (style & 1)
        font.setBold(true);
    if (style & 2)
        font.setItalic(true);
    if (style & 4)
        font.setUnderline(true);
    if (style & 8)
        font.setStrikeOut(true);
    return font;
}

namespace {

// The entities the field decoding knows, and what each stands for. "&#38;" exists so that
// a text holding one of these entities literally comes back as it was typed.
struct FieldEntity {
    QLatin1String text;
    QChar ch;
};
constexpr FieldEntity kFieldEntities[] = {{QLatin1String("&#44;"), QLatin1Char(',')},
                                          {QLatin1String("&#124;"), QLatin1Char('|')},
                                          {QLatin1String("&#38;"), QLatin1Char('&')}};

// Returns a pointer into the constant table, or null when no entity starts at i; i must not lie
// beyond the end of the text.
const FieldEntity* fieldEntityAt(const QString& text, qsizetype i) {
    for (const FieldEntity& e : kFieldEntities) {
        if (QStringView(text).sliced(i).startsWith(e.text))
            return &e;
    }
    return nullptr;
}

}  // namespace

// Protects the field separator while leaving ordinary ampersands readable: "R&D" is unchanged,
// "a|b" becomes "a&#124;b", and a typed "&#44;" becomes "&#38;#44;". Commas are not encoded,
// though the decoder understands their entity.
QString ZUBHttpEncode(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('|'))
            out += QLatin1String("&#124;");
        else if (c == QLatin1Char('&') && fieldEntityAt(text, i))
            out += QLatin1String("&#38;");  // only where the decoding would misread it
        else
            out += c;
    }
    return out;
}

QString ZUBHttpDecode(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const FieldEntity* e = text[i] == QLatin1Char('&') ? fieldEntityAt(text, i) : nullptr;
        if (e) {
            out += e->ch;
            // Skips the rest of the entity; the loop adds the last step. The replaced character is
            // not examined again, so "&#38;#44;" yields "&#44;" and not a comma.
            i += e->text.size() - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Writes each UTF-16 unit as # and its decimal number, so "AB" becomes "#65#66" and a character
// outside the basic plane takes two numbers.
QByteArray EnCodeUniCode(const QString& text) {
    QByteArray out;
    for (QChar c : text)
        out += '#' + QByteArray::number(c.unicode());
    return out;
}

QString DeCodeUniCode(const QByteArray& text) {
    QString out;
    for (const QByteArray& piece : text.split('#')) {
        bool ok = false;
        const uint code = piece.toUInt(&ok);
        // Drops pieces that are no number or exceed one UTF-16 unit, including the empty piece
        // before the leading #.
        if (ok && !piece.isEmpty() && code <= 0xFFFF)
            out += QChar(char16_t(code));
    }
    return out;
}

// Doubles single ampersands so that Qt shows them instead of treating them as mnemonic markers:
// "A&B" becomes "A&&B". One at the very end is left as it is.
QString CaptionEx(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] != QLatin1Char('&'))
            continue;
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            out += text[++i];  // "&&" stays as it is
        } else if (i + 1 < text.size()) {
            out += QLatin1Char('&');
        }
    }
    return out;
}

QString GetNextGUID() {
    // A random (version 4) UUID as 32 upper-case hex digits. The system's random source is
    // read for many at a time: one read an id cost more than the rest of a new order's stamps.
    constexpr int kIdsARead = 64;
    thread_local std::array<quint32, 4 * kIdsARead> pool;
    // Starts at the full count so that a thread's first call fills its pool. As pool and index
    // belong to the thread, no lock is needed.
    thread_local int next = kIdsARead;
    if (next == kIdsARead) {
        QRandomGenerator::system()->fillRange(pool.data(), qsizetype(pool.size()));
        next = 0;
    }
    uchar bytes[16];
    // Each id takes its own four 32-bit numbers, 16 bytes, and moves the index on, so no random
    // bytes are used twice within a pool.
    std::memcpy(bytes, pool.data() + 4 * next++, sizeof bytes);
    // The masks keep the random low bits: F7 becomes 47 here, and FF becomes BF in the line below.
    bytes[6] = uchar((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = uchar((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The string begins uninitialized, which is fine because 16 bytes with two digits each fill
    // exactly its 32 places.
    QString id(32, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(id.data());
    for (uchar b : bytes) {
        *out++ = char16_t(kHex[b >> 4]);
        *out++ = char16_t(kHex[b & 0x0F]);
    }
    return id;
}

QString PasswordMasker(const QString& line) {
    // One header field, then id and value pairs.
    QStringList fields = line.split(QLatin1Char('|'));
    // Ids sit at odd positions, so a value that happens to read 510 is not mistaken for one. In
    // "H|11|x|510|y" just "y" is masked, and a trailing id without a value is left alone.
    for (int i = 1; i + 1 < fields.size(); i += 2) {
        if (fields[i] == QLatin1String("510"))
            fields[i + 1] = zubMaskSecret(fields[i + 1]);
    }
    return fields.join(QLatin1Char('|'));
}

bool IsValidChar(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c == QLatin1Char('/') || IsDigitChar(c);
}

// Control characters pass too, so Backspace (8) works in a key filter, while Enter (13) is
// refused. IsValidChar inherits this.
bool IsDigitChar(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c.unicode() < 32 && c.unicode() != 13);
}

// The first closing bracket must be the last character: "[AB]" qualifies, "[A]B]" does not.
bool IsTraderGroup(const QString& text) {
    return !text.isEmpty() && text.indexOf(QLatin1Char('[')) == 0 &&
           text.indexOf(QLatin1Char(']')) == text.size() - 1;
}

// --- code pages ---

QString DeCodeChinese(const QByteArray& text, int codePage) {
    return rt::decodeCodePage(text, codePage);
}

QByteArray EnCodeChinese(const QString& text, int codePage) {
    return rt::encodeCodePage(text, codePage);
}

// An unsupported code page gives an empty string, not the unchanged text.
QString MapChinese(const QString& text, int codePage) {
    if (codePage == 936)
        return rt::toSimplifiedChinese(text);
    if (codePage == 950)
        return rt::toTraditionalChinese(text);
    return QString();
}

// --- shortcuts ---

QString ShortCutToTextEx(rt::TShortCut shortCut) {
    if (shortCut >= 96 && shortCut <= 105)
        return QStringLiteral("Numb%1").arg(shortCut - 96);
    return rt::ShortCutToText(shortCut);
}

// Looks at just the fifth character after the "Numb" prefix: "Numb7" gives 103. "Numb" alone gives
// 0 silently, a non-digit gives 0 with a warning.
rt::TShortCut TextToShortCutEx(const QString& text) {
    if (!text.startsWith(QLatin1String("Numb")))
        return rt::TextToShortCut(text);
    if (text.size() < 5)
        return 0;
    const QChar digit = text[4];
    if (digit < QLatin1Char('0') || digit > QLatin1Char('9')) {
        zubLogMsg(QStringLiteral("Invalid numeric-pad shortcut text: ") + text, zubLogWarning);
        return 0;
    }
    return rt::TShortCut(96 + digit.unicode() - '0');
}

// --- windows ---

void FlashTaskBar() {
    if (!TKx2ApplicationProfile::GetInstance().OrderLoading)
        return;
    const qint64 now = rt::Clock::tickCount();
    if (g_flashedOnce && now - g_lastFlash < 30000)
        return;
    g_flashedOnce = true;
    g_lastFlash = now;
    QWidget* window = g_flashWindow ? g_flashWindow.data() : QApplication::activeWindow();
    rt::flashWindow(window);
}

// Only type 0 has a stored position; the others get 0, 0.
void GetLastPopupFrmPosByType(int type, int& top, int& left) {
    top = left = 0;
    if (type != 0)
        return;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    top = store.GetIntValue("Preference", "ChangeOrderPopupTop");
    left = store.GetIntValue("Preference", "ChangeOrderPopupLeft");
}

void ResetPopupFrmPosition(QWidget* form, int type) {
    if (!form)
        return;
    int top = 0, left = 0;
    GetLastPopupFrmPosByType(type, top, left);
    QScreen* screen = g_flashWindow && g_flashWindow->isMaximized() ? g_flashWindow->screen()
                                                                    : QApplication::primaryScreen();
    // The form counts as lost when it would lie wholly above or left of the origin. With a height
    // of 200, a top of -300 gives -100 and centres it, while -50 gives 150 and is kept.
    if (top + form->height() <= 0 || left + form->width() <= 0) {
        if (screen) {
            // Works on the frame, title bar included, because move() places the frame's corner as
            // well.
            QRect frame = form->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            form->move(frame.topLeft());
        }
    } else {
        form->move(left, top);
    }
}

// Writes a coordinate only if it differs from the stored one. x() and y() include the frame,
// matching the move() that restores them.
void SavePopupFrmPosition(QWidget* form, int type) {
    if (!form || type != 0)
        return;
    int top = 0, left = 0;
    GetLastPopupFrmPosByType(type, top, left);
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    if (form->y() != top)
        store.StoreIniValue("Preference", "ChangeOrderPopupTop", form->y());
    if (form->x() != left)
        store.StoreIniValue("Preference", "ChangeOrderPopupLeft", form->x());
}

// --- environment ---

QString GetLocalIP() {
    if (!g_localIPKnown) {
        g_localIP = rt::localIPAddress();
        g_localIPKnown = true;
    }
    return g_localIP;
}

QString GetMacAddress() {
    if (!g_macKnown) {
        try {
            g_macAddress = rt::macAddress();
        } catch (const std::exception& error) {
            zubLogMsg(QStringLiteral("get mac wrong ") + QString::fromUtf8(error.what()),
                      zubLogWarning);
        }
        // Set after a failure too, so a failing lookup is logged once and later calls return the
        // empty address.
        g_macKnown = true;
    }
    return g_macAddress;
}

// Takes the text of up to two bracketed groups; note that the second address comes first in the
// parameter list. Both stay empty when the first group is incomplete.
void ParseExternalIPReply(const QString& reply, QString& secondAddress, QString& firstAddress) {
    secondAddress.clear();
    firstAddress.clear();
    const int open = reply.indexOf(QLatin1Char('['));
    const int close = reply.indexOf(QLatin1Char(']'), open + 1);
    if (open < 0 || close < 0)
        return;
    firstAddress = reply.mid(open + 1, close - open - 1);
    // A second group is looked for only when more than 10 characters follow the first. In
    // "[first],[second-one]" 13 follow, and skipping the bracket and one separator leaves
    // "[second-one]".
    if (reply.size() - close - 1 > 10) {
        const QString rest = reply.mid(close + 2);
        const int open2 = rest.indexOf(QLatin1Char('['));
        const int close2 = rest.indexOf(QLatin1Char(']'), open2 + 1);
        if (open2 >= 0 && close2 >= 0)
            secondAddress = rest.mid(open2 + 1, close2 - open2 - 1);
    }
}

// Clears both results first, so that a missing URL, a failed download or an empty reply leaves
// them empty.
void GetExternalIP(QString& secondAddress, QString& firstAddress) {
    secondAddress.clear();
    firstAddress.clear();
    const QString url = TUserConfigMgr::GetInstance().GetStrValue("CLIENT APP", "ExternalIP_URL");
    if (url.isEmpty())
        return;
    const rt::DownloadResult result = rt::httpGet(url, 5000);
    if (!result.ok) {
        zubLogMsg(QStringLiteral("Get External IP Error:") + result.error, zubLogInfo);
        return;
    }
    const QString reply = rt::decodeCodePage(result.body, 950);
    if (reply.isEmpty())
        return;
    zubLogMsg(QStringLiteral("External IP result: ") + reply, zubLogInfo);
    ParseExternalIPReply(reply, secondAddress, firstAddress);
}

// Accepts a full path or a bare file name, ignoring case. The calling program is counted if it
// matches.
int FindProcessBy(const QString& name) {
    if (name.isEmpty())
        return 0;
    const QString wanted = name.toUpper();
    int count = 0;
    for (const rt::ProcessInfo& process : rt::runningProcesses()) {
        const QString path = process.executable.toUpper();
        if (path == wanted || rt::ExtractFileName(path) == wanted)
            ++count;
    }
    return count;
}

QString GetProcessPath(qint64 processId) {
    return rt::processExecutable(processId).left(260).toUpper();
}

// --- optional resource library ---

bool ResourceAvailable() {
    const QString path = TKx2ApplicationProfile::GetInstance().ResourceFilePath;
    if (path.isEmpty())
        return false;
    const QString ext = rt::ExtractFileExt(path).toUpper();
    if (ext != QLatin1String(".DLL") && ext != QLatin1String(".SO"))
        return false;
    const QString folder = rt::ExtractFilePath(path);
    const QString base = QFileInfo(rt::ExtractFileName(path)).completeBaseName();
    return QFileInfo::exists(path) || QFileInfo::exists(folder + base + ".so") ||
           QFileInfo::exists(folder + "lib" + base + ".so");
}

// Loads on first use. A failure is not remembered, so the next call tries again and logs again;
// callers must handle null.
static rt::TLibrary* resourceLibrary() {
    if (g_resourceLibrary)
        return g_resourceLibrary.get();
    const QString path = TKx2ApplicationProfile::GetInstance().ResourceFilePath;
    if (!ResourceAvailable()) {
        zubLogMsg(QStringLiteral("Cannot find resource file to load: ") + path, zubLogError);
        return nullptr;
    }
    QString error;
    g_resourceLibrary = rt::TLibrary::Load(path, &error);
    if (!g_resourceLibrary)
        zubLogMsg(QStringLiteral("Error found when load resource file dll: ") + error, zubLogError);
    return g_resourceLibrary.get();
}

namespace {
// The library's exports write at most `capacity` UTF-16 units (NUL included) and return the
// length of the text.
using GetResourceStringProc = int (*)(char16_t* result, int capacity, int errorCode,
                                      const char16_t* value, int language);
using GetResStrByResKeyProc = int (*)(char16_t* result, int capacity, const char16_t* key,
                                      int number);

// Shared path of both exports: find the library, resolve the name, let call convert the address
// and fill the buffer. Each failure is logged and yields an empty string.
template <class Call>
QString callResource(const char* name, Call call) {
    rt::TLibrary* library = resourceLibrary();
    if (!library)
        return QString();
    void* proc = library->GetProcAddress(name);
    if (!proc) {
        zubLogMsg(QStringLiteral("Failed to get resource string due to invalid proc address"),
                  zubLogError);
        return QString();
    }
    try {
        char16_t buffer[4096] = {};
        const int length = call(proc, buffer, int(std::size(buffer)));
        // The returned length is limited to 0 through 4095 because it may exceed what fits in the
        // buffer, and a negative size would make fromUtf16 search for the end itself.
        return QString::fromUtf16(buffer, qBound(0, length, int(std::size(buffer)) - 1));
    } catch (const std::exception& error) {
        zubLogMsg(
            QStringLiteral("Error when get resource string: ") + QString::fromUtf8(error.what()),
            zubLogError);
        return QString();
    }
}
}  // namespace

QString GetResourceString(int errorCode, const QString& value, int language) {
    return callResource("GetResourceString", [&](void* proc, char16_t* buffer, int capacity) {
        // The cast is unchecked, so the declared type must match the library's export exactly. The
        // text pointer is valid for this call because value outlives it.
        return reinterpret_cast<GetResourceStringProc>(proc)(
            buffer, capacity, errorCode, reinterpret_cast<const char16_t*>(value.utf16()),
            language);
    });
}

QString GetResStrByResKey(const QString& key, int number) {
    return callResource("GetResStrByResKey", [&](void* proc, char16_t* buffer, int capacity) {
        return reinterpret_cast<GetResStrByResKeyProc>(proc)(
            buffer, capacity, reinterpret_cast<const char16_t*>(key.utf16()), number);
    });
}

// --- session error texts ---

QString GetSSMErrorMsg(int code) {
    const int language = TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language");
    QString text = TResourceMan::GetInstance().GetSSMITSString(code, language);
    if (!text.isEmpty())
        return text;
    static const struct {
        int code;
        const char* text;
    } builtIn[] = {{10, "Login failed"},
                   {11, "Password change failed"},
                   {12, "Password expired"},
                   {13, "User suspended or disabled"},
                   {14, "Password checking failed"},
                   {15, "Account expired"},
                   {20, "Verify failed"},
                   {30, "Remote verify timeout"},
                   {40, "Logout failed"},
                   {41, "Operation denied"},
                   {50, "Someone else is using your account"},
                   {51, "Session expired"},
                   {52, "Disconnected by system operator"},
                   {53, "User logout normally"},
                   {54, "Session Terminated due to verify retry failed"}};
    for (const auto& entry : builtIn) {
        if (entry.code == code)
            return QString::fromLatin1(entry.text);
    }
    // The password errors are kept by kind: 1 for connection mode 1, 0 for the other modes.
    const int kind = TKx2ApplicationProfile::GetInstance().Mode == 1 ? 1 : 0;
    return TResourceMan::GetInstance().GetPasswordError(kind, QString::number(code), language);
}

// Works on a copy, so "1,234,567" gives "1234567" and the argument stays as it was.
QString StripCommas(const QString& text) {
    QString out = text;
    out.remove(u',');
    return out;
}
