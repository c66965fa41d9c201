// The keyboard and joystick map files of the user folder: any file is read in finite time,
// every binding it gives pairs a key or button text with a tag, and what is saved of a map
// loads back as the same map, so a save after a load changes nothing more.
#include "FuzzSupport.h"
#include "Kx2ShortcutBindings.h"
#include "Kx2ShortcutShares.h"

#include <QFile>

#include <cstdlib>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void roundTrip(const QString& input, void (*load)(const QString&), void (*save)(const QString&),
               const QStringList& lines) {
    load(input);
    for (const QString& line : lines)
        if (!line.contains(u'='))
            std::abort();  // a binding without its tag
    const QString first = input + QStringLiteral(".1"), second = input + QStringLiteral(".2");
    QFile::remove(first);
    QFile::remove(second);
    save(first);
    const QStringList saved = lines;
    load(first);
    if (lines.size() != saved.size())
        std::abort();
    save(second);
    if (contents(first) != contents(second))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString file = fuzz::toFile(data, size, QStringLiteral("input.kbd"));
    if (file.isEmpty())
        return 0;
    roundTrip(file, LoadKeyboardMapFile, SaveKeyboardMapFile, KeyboardMapLines);
    roundTrip(file, LoadJoystickMapFile, SaveJoystickMapFile, JoystickMapLines);
    return 0;
}
