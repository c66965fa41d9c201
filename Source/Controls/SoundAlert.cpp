/*
 * Routes alert sounds through the rt sound layer: constructing a player installs the Qt playback
 * routine there when the sound effect header exists, and PlayAlert then calls that layer. The
 * registered instance is a plain pointer that is not owned here. The joystick functions translate
 * between a digit character and its stored name.
 */
#include "SoundAlert.h"

#include "rtSound.h"

#include <QCoreApplication>

#if __has_include(<QSoundEffect>)
#include <QSoundEffect>
#define KX2_HAVE_SOUND 1
#endif

namespace {

TSoundAlert* g_player = nullptr;

const char* const kJoyStickNames[] = {"BUTTON1", "BUTTON2",  "BUTTON3",  "BUTTON4",
                                      "MOVEUP",  "MOVEDOWN", "MOVELEFT", "MOVERIGHT"};

#ifdef KX2_HAVE_SOUND
// One effect at a time, as the system's asynchronous play call did: a new alert cuts the
// one still playing.
void playWithQt(const QString& fileName) {
    static QSoundEffect* effect = nullptr;
    if (!effect)
        effect = new QSoundEffect(qApp);
    effect->stop();
    effect->setSource(QUrl::fromLocalFile(fileName));
    effect->play();
}
#endif

}  // namespace

TSoundAlert::TSoundAlert() {
#ifdef KX2_HAVE_SOUND
    rt::setSoundPlayer(playWithQt);
#endif
}

TSoundAlert::~TSoundAlert() {
    // Destroying some other instance leaves the registered one in place.
    if (g_player == this)
        g_player = nullptr;
}

TSoundAlert* TSoundAlert::GetInstance() {
    return g_player;
}

void TSoundAlert::SetInstance(TSoundAlert* player) {
    g_player = player;
}

void TSoundAlert::PlayAlert(const QString& fileName) {
    rt::PlaySoundAsync(fileName);
}

QString JoyStickToText(QChar code) {
    // '1' gives index 0 and '8' gives 7; a code below '1' turns negative.
    const int index = code.unicode() - '1';
    if (index < 0 || index >= 8)
        return QString();
    return QString::fromLatin1(kJoyStickNames[index]);
}

QChar TextToJoyStick(const QString& name) {
    for (int i = 0; i < 8; ++i) {
        if (name == QLatin1String(kJoyStickNames[i]))
            return QChar('1' + i);
    }
    return QChar(0);
}
