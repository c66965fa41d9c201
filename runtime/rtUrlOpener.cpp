/*
 * Passes addresses to an installed opener or else the desktop, and separately extracts a browser's
 * program path from its registered open command.
 */
#include "rtUrlOpener.h"

#include "rtRegistry.h"

#include <QDesktopServices>
#include <QUrl>

namespace rt {

namespace {

// Built on first use, so an opener can be set even during static initialisation.
TUrlOpener& opener() {
    static TUrlOpener instance;
    return instance;
}

}  // namespace

void SetUrlOpener(TUrlOpener newOpener) {
    opener() = std::move(newOpener);
}

bool OpenUrl(const QString& address) {
    if (opener())
        return opener()(address);
    return QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

QString RegisteredBrowserProgram(const QString& classKey) {
    TRegistry registry;
    registry.setRootKey(RootKey::HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly("\\Software\\Classes\\" + classKey + "\\shell\\open\\command"))
        return {};
    const QString command = registry.ReadString(QString()).trimmed();
    if (command.startsWith('"')) {
        // For "C:\b.exe" %1 the closing quote is at 9, so 8 characters from 1 remain; without one,
        // the rest is taken.
        const int end = command.indexOf('"', 1);
        return (end < 0 ? command.mid(1) : command.mid(1, end - 1)).trimmed();
    }
    // Not quoted: the program is the first word, never the whole line with its arguments.
    return command.section(' ', 0, 0, QString::SectionSkipEmpty);
}

}  // namespace rt
