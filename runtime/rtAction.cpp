#include "rtAction.h"

namespace rt {

namespace {

int qtKeyOf(int key, bool& keypad) {
    keypad = false;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key;
    if (key >= 0x60 && key <= 0x69) {
        keypad = true;
        return Qt::Key_0 + (key - 0x60);
    }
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

QKeySequence ShortCutToKeySequence(TShortCut shortCut) {
    bool keypad = false;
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
    connect(this, &QAction::triggered, this, [this] {
        if (OnExecute)
            OnExecute(this);
    });
}

void TAction::SetShortCut(TShortCut shortCut) {
    m_shortCut = shortCut;
    setShortcut(ShortCutToKeySequence(shortCut));
}

bool TAction::Execute() {
    if (!isEnabled() || !OnExecute)
        return false;
    OnExecute(this);
    return true;
}

}  // namespace rt
