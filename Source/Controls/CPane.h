#pragma once

#include "eColorManager.h"

#include <QFrame>
#include <QHBoxLayout>

#include <memory>

class QLabel;
class QDateEdit;
class TAccountEdit;
class TOpenCloseSelect;
class TPriceEntryEdit;
class TPrincipalSelect;
class TPrincipalSelectCFFE;
class TQuantityEdit;
class TSymbolHistoryEdit;
namespace Fennick {
class TColorButton;
class TColorCheckBox;
class TColorCombobox;
class TColorEdit;
class TeButton;
}  // namespace Fennick

// A borderless panel that hosts exactly one control at a fixed size: the building block
// the customisable tickets assemble their rows from at run time. It repaints its own
// background whenever the colour scheme changes.
class TCPane : public QFrame {
    Q_OBJECT
public:
    explicit TCPane(QWidget* owner = nullptr);
    ~TCPane() override;

    QWidget* Control() const { return FControl; }
    // Keeps the control, paints it once and makes it the pane's child.
    void SetCtrl(QWidget* control);
    virtual void UpdateColor();
    void SetPaneSize(int width, int height) { setFixedSize(width, height); }

protected:
    // The control fills the pane (the window framework's alClient).
    void FillWith(QWidget* control);

private:
    QWidget* FControl = nullptr;
    std::unique_ptr<Fennick::ColorUpdateRegistration> m_colour;
};

class TLabelPane : public TCPane {
    Q_OBJECT
public:
    TLabelPane(QWidget* owner, const QString& caption);
    void UpdateColor() override;
    QLabel* Label = nullptr;
};

class TCheckBoxPane : public TCPane {
    Q_OBJECT
public:
    TCheckBoxPane(QWidget* owner, const QString& hint);
    Fennick::TColorCheckBox* CheckBox = nullptr;
};

class TPriceInputPane : public TCPane {
    Q_OBJECT
public:
    explicit TPriceInputPane(QWidget* owner);
    TPriceEntryEdit* Edit = nullptr;
};

class TQuantityInputPane : public TCPane {
    Q_OBJECT
public:
    explicit TQuantityInputPane(QWidget* owner);
    TQuantityEdit* Edit = nullptr;
};

class TAccountInputPane : public TCPane {
    Q_OBJECT
public:
    explicit TAccountInputPane(QWidget* owner);
    TAccountEdit* Edit = nullptr;
};

class TSymbolInputPane : public TCPane {
    Q_OBJECT
public:
    explicit TSymbolInputPane(QWidget* owner);
    TSymbolHistoryEdit* Edit = nullptr;
};

class TComboboxPane : public TCPane {
    Q_OBJECT
public:
    explicit TComboboxPane(QWidget* owner);
    Fennick::TColorCombobox* Combo = nullptr;
};

class TeButtonPane : public TCPane {
    Q_OBJECT
public:
    TeButtonPane(QWidget* owner, const QString& caption);
    // A button as wide as the pane or wider widens the pane to width + 2; the button is
    // centred either way.
    void SetBtnWidth(int width);
    Fennick::TeButton* Button = nullptr;
};

class TEditPane : public TCPane {
    Q_OBJECT
public:
    explicit TEditPane(QWidget* owner);
    Fennick::TColorEdit* Edit = nullptr;
};

class TOpenClosePane : public TCPane {
    Q_OBJECT
public:
    explicit TOpenClosePane(QWidget* owner);
    TOpenCloseSelect* Select = nullptr;
};

// The standard and the China-futures principal selectors; one of them shows at a time.
class TPrincipalPane : public TCPane {
    Q_OBJECT
public:
    explicit TPrincipalPane(QWidget* owner);
    TPrincipalSelect* GetPrincipalSelect() const;
    int Getvalue() const;
    void ResetValue();
    void SetPrincipalType(bool useChinaFutures);
    void SetValue(int value);

    TPrincipalSelectCFFE* SelectCFFE = nullptr;
    TPrincipalSelect* Select = nullptr;

private:
    bool FUseCFFE = false;
};

class TColorButtonPane : public TCPane {
    Q_OBJECT
public:
    TColorButtonPane(QWidget* owner, const QString& caption);
    void SetBtnWidth(int width);
    void SetBtnHeight(int height);
    Fennick::TColorButton* Button = nullptr;
};

// The date of good-till orders; its "today" is the program's clock.
class TDateTimePickerPanePane : public TCPane {
    Q_OBJECT
public:
    explicit TDateTimePickerPanePane(QWidget* owner);
    QDateEdit* Picker = nullptr;
};
