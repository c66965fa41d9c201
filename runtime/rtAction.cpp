/*
 * Converts shortcuts between the stored virtual-key form and Qt's keys, and ties an action to its
 * handler. qtKeyOf serves both directions: ShortCutToKeySequence calls it once, while
 * KeyEventToShortCut searches it backwards by trying codes. SetShortCut passes a stored shortcut
 * on to Qt, and either the triggered signal or a direct Execute call runs OnExecute.
 */
#include "rtAction.h"

namespace rt {

namespace {

// Returns 0 for a code without a Qt key. Qt uses one key code for keypad and main keys and marks
// the former by a modifier, hence the flag: 0x35 gives Key_5 with keypad false, 0x65 gives Key_5
// with keypad true.
int qtKeyOf(int key, bool& keypad) {
    keypad = false;
    // Digits and capital letters have the same values in both schemes.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key;
    if (key >= 0x60 && key <= 0x69) {
        keypad = true;
        return Qt::Key_0 + (key - 0x60);
    }
    // 24 codes in a row: 0x74 becomes Key_F1 + 4, which is F5.
    if (key >= 0x70 && key <= 0x87)
        return Qt::Key_F1 + (key - 0x70);
    struct Pair {
        int vk;
        int qt;
        bool keypad;
    };
    static const Pair pairs[] = {
        {0x08, Qt::Key_Backspace, false}, {0x09, Qt::Key_Tab, false},
        {0x0D, Qt::Key_Return, false},    {0x1B, Qt::Key_Escape, false},
        {0x20, Qt::Key_Space, false},     {0x21, Qt::Key_PageUp, false},
        {0x22, Qt::Key_PageDown, false},  {0x23, Qt::Key_End, false},
        {0x24, Qt::Key_Home, false},      {0x25, Qt::Key_Left, false},
        {0x26, Qt::Key_Up, false},        {0x27, Qt::Key_Right, false},
        {0x28, Qt::Key_Down, false},      {0x2D, Qt::Key_Insert, false},
        {0x2E, Qt::Key_Delete, false},    {0x6A, Qt::Key_Asterisk, true},
        {0x6B, Qt::Key_Plus, true},       {0x6D, Qt::Key_Minus, true},
        {0x6E, Qt::Key_Period, true},     {0x6F, Qt::Key_Slash, true},
    };
    for (const Pair& pair : pairs) {
        if (pair.vk == key) {
            keypad = pair.keypad;
            return pair.qt;
        }
    }
    return 0;
}

}  // namespace

TShortCut KeyEventToShortCut(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    int vk = 0;
    // Must come before the plain digits, since both arrive as Key_0 to Key_9.
    if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        vk = 0x60 + (qtKey - Qt::Key_0);
    else if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        vk = qtKey;
    else if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        vk = 0x70 + (qtKey - Qt::Key_F1);
    else if (qtKey == Qt::Key_Shift)
        vk = 0x10;
    else if (qtKey == Qt::Key_Control)
        vk = 0x11;
    else if (qtKey == Qt::Key_Alt)
        vk = 0x12;
    else if (qtKey == Qt::Key_Enter)
        vk = 0x0D;
    if (vk == 0) {
        // The keys of the table, keypad ones only when pressed on the keypad.
        for (int candidate = 1; candidate < 0x100 && vk == 0; ++candidate) {
            bool onKeypad = false;
            // The flags must agree too: Key_Minus from the keypad finds 0x6D, while the main one
            // matches nothing here and gets 189 from the list below.
            if (qtKeyOf(candidate, onKeypad) == qtKey && onKeypad == keypad &&
                !(candidate >= 0x60 && candidate <= 0x69))
                vk = candidate;
        }
    }
    if (vk == 0) {
        static const std::pair<int, int> punctuation[] = {
            {Qt::Key_Semicolon, 186}, {Qt::Key_Equal, 187},       {Qt::Key_Comma, 188},
            {Qt::Key_Minus, 189},     {Qt::Key_Period, 190},      {Qt::Key_Slash, 191},
            {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220},
            {Qt::Key_BracketRight, 221}, {Qt::Key_Apostrophe, 222}};
        for (const auto& [key, code] : punctuation)
            if (key == qtKey)
                vk = code;
    }
    if (vk == 0)
        return 0;
    TShortCut shortCut = TShortCut(vk);
    if (modifiers & Qt::ShiftModifier)
        shortCut |= scShift;
    if (modifiers & Qt::ControlModifier)
        shortCut |= scCtrl;
    if (modifiers & Qt::AltModifier)
        shortCut |= scAlt;
    return shortCut;
}

QKeySequence ShortCutToKeySequence(TShortCut shortCut) {
    bool keypad = false;
    // The bits above the low byte are modifiers and would spoil the lookup.
    const int key = qtKeyOf(shortCut & 0xFF, keypad);
    if (key == 0)
        return {};
    int modifiers = 0;
    if (shortCut & scShift)
        modifiers |= Qt::ShiftModifier;
    if (shortCut & scCtrl)
        modifiers |= Qt::ControlModifier;
    if (shortCut & scAlt)
        modifiers |= Qt::AltModifier;
    if (keypad)
        modifiers |= Qt::KeypadModifier;
    return QKeySequence(key | modifiers);
}

TAction::TAction(QObject* parent, const QString& name) : QAction(parent) {
    setObjectName(name);
    setText(name);
    // OnExecute is read at each trigger, so it may be set, replaced or cleared at any time after
    // construction.
    connect(this, &QAction::triggered, this, [this] {
        if (OnExecute)
            OnExecute(this);
    });
}

void TAction::SetShortCut(TShortCut shortCut) {
    // Kept even when Qt is given an empty sequence, so ShortCut() returns exactly what was set.
    m_shortCut = shortCut;
    setShortcut(ShortCutToKeySequence(shortCut));
}

bool TAction::Execute() {
    if (!isEnabled() || !OnExecute)
        return false;
    // Called directly, without emitting triggered, so other slots on that signal do not run.
    OnExecute(this);
    return true;
}

}  // namespace rt
