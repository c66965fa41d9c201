/*
 * Hands the name of an existing file to one of two process-wide callbacks, the hook if set,
 * otherwise the player.
 */
#include "rtSound.h"

#include <QFileInfo>

namespace rt {

namespace {
SoundPlayer& player() {
    static SoundPlayer p;
    return p;
}
SoundPlayer& hook() {
    static SoundPlayer h;
    return h;
}
}  // namespace

bool PlaySoundAsync(const QString& fileName) {
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return false;
    if (hook()) {
        hook()(fileName);
    } else if (player()) {
        player()(fileName);
    }
    // True even when neither callback is set and nothing played: it only says the file exists.
    return true;
}

SoundPlayer setSoundPlayer(SoundPlayer p) {
    // The swap leaves the previous callback in p.
    std::swap(player(), p);
    return p;
}

SoundPlayer setSoundHook(SoundPlayer h) {
    std::swap(hook(), h);
    return h;
}

}  // namespace rt
