/*
 * Turns shortcut codes into text and back, with keyName as the one source of key names.
 * TextToShortCut strips the modifiers, then searches the codes for the one whose name matches, so
 * a name added to keyName serves both directions.
 */
#include "rtShortCut.h"

namespace rt {

namespace {

struct KeyName {
    int key;
    const char* name;
};

const KeyName kNames[] = {
    {0x08, "BkSp"},  {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},   {0x20, "Space"},
    {0x21, "PgUp"},  {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"},
    {0x26, "Up"},    {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},   {0x2E, "Del"},
    {0x6A, "Num *"}, {0x6B, "Num +"}, {0x6D, "Num -"}, {0x6E, "Num ."}, {0x6F, "Num /"},
};

QString keyName(int key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return QString(QChar(key));
    if (key >= 0x60 && key <= 0x69)
        return QStringLiteral("Num %1").arg(key - 0x60);
    // 0x70 gives "F1" and 0x87 gives "F24".
    if (key >= 0x70 && key <= 0x87)
        return QStringLiteral("F%1").arg(key - 0x6F);
    for (const KeyName& entry : kNames) {
        if (entry.key == key)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

}  // namespace

QString ShortCutToText(TShortCut shortCut) {
    // Modifiers without a named key give no text at all.
    const QString name = keyName(shortCut & 0xFF);
    if (name.isEmpty())
        return QString();
    QString text;
    // The order is fixed whatever was typed: 0x6041 gives "Shift+Ctrl+A".
    if (shortCut & scShift)
        text += QStringLiteral("Shift+");
    if (shortCut & scCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        text += QStringLiteral("Alt+");
    return text + name;
}

TShortCut TextToShortCut(const QString& input) {
    QString text = input;
    TShortCut modifiers = 0;
    const struct {
        const char* prefix;
        TShortCut bit;
    } prefixes[] = {{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}};
    // Passes repeat until none strips a prefix, so modifiers may come in any order. The size check
    // leaves a lone "Ctrl+" whole; it matches no key name and gives 0.
    for (bool found = true; found;) {
        found = false;
        for (const auto& p : prefixes) {
            const QString prefix = QString::fromLatin1(p.prefix);
            if (text.startsWith(prefix, Qt::CaseInsensitive) && text.size() > prefix.size()) {
                modifiers |= p.bit;
                text = text.mid(prefix.size());
                found = true;
            }
        }
    }
    // Starts at 1 because 0 is the answer for no match.
    for (int key = 1; key < 0x100; ++key) {
        const QString name = keyName(key);
        if (!name.isEmpty() && name.compare(text, Qt::CaseInsensitive) == 0)
            return TShortCut(key | modifiers);
    }
    return 0;
}

}  // namespace rt
