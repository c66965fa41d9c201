#pragma once

#include "FennickSet.h"

class QFocusEvent;
class QKeyEvent;

// An edit for rates and amounts typed by hand: digits, the decimal point and backspace
// only, in the entry colours of the user's colour scheme (active while it has the focus).
// The number itself is not checked here; the form that reads it does.
class TDigitEdit : public Fennick::TColorEdit {
    Q_OBJECT
public:
    explicit TDigitEdit(QWidget* owner = nullptr);

    // Whether a typed character reaches the edit.
    static bool Accepts(QChar c);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintEntry(bool active);
};
