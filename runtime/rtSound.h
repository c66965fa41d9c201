#pragma once

#include <QString>

#include <functional>

namespace rt {

// The one entry point through which the program plays a wave file, without waiting for it.
// The program installs the player (Qt Multimedia lives with the program, not here); a test
// installs a hook that sees every request instead of sound.

using SoundPlayer = std::function<void(const QString& fileName)>;

// Plays the file when it exists and returns at once; a missing file plays nothing and
// returns false.
bool PlaySoundAsync(const QString& fileName);

// The player used by PlaySoundAsync; returns the previous one.
SoundPlayer setSoundPlayer(SoundPlayer player);
// Sees every file about to be played, before (and instead of) the player; returns the
// previous hook.
SoundPlayer setSoundHook(SoundPlayer hook);

}  // namespace rt
