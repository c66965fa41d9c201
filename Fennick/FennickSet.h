#pragma once

#include "eColorManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringList>

#include <functional>
#include <vector>

namespace Fennick {

// A combo box whose Tag is this keeps its item height when its font changes.
constexpr int COMBO_TAG_IGNORE = 1024;

// Edge styles of the speed-style button: indexed by whether it is down, and by whether it
// is transparent (a non-transparent edge fills its middle with the button face).
enum TEdgeStyle { BDR_RAISEDINNER, BDR_SUNKENOUTER };
constexpr TEdgeStyle DownStyles[2] = {BDR_RAISEDINNER, BDR_SUNKENOUTER};
constexpr int BF_MIDDLE = 0x0800;
constexpr int FillStyles[2] = {BF_MIDDLE, 0};

// The standard input controls in the colours of the colour manager: each registers on
// ECID_COLOR_UPDATED for its lifetime, takes the manager's colours at construction and at
// every dispatch, and paints its own frame, box, tick, arrow and button over the standard
// control. Each colour setter repaints only when the value changes.

class TColorCombobox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorCombobox(QWidget* owner = nullptr);
    ~TColorCombobox() override;

    void UpdateColor(void* data, void* custom);

    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor value);
    rt::TColor FontColor() const { return m_fontColor; }
    void SetFontColor(rt::TColor value);
    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor value);
    rt::TColor ArrowColor() const { return m_arrowColor; }
    void SetArrowColor(rt::TColor value);
    rt::TColor ButtonColor() const { return m_buttonColor; }
    void SetButtonColor(rt::TColor value);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // Height of the rows of the drop-down list.
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);
    void HandleFontChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    rt::TColor m_color = rt::clWindow;
    rt::TColor m_fontColor = rt::clWindowText;
    rt::TColor m_borderColor = rt::clBlack;
    rt::TColor m_arrowColor = rt::clBlack;
    rt::TColor m_buttonColor = rt::clBtnFace;
    int m_tag = 0;
    int m_itemHeight = 13;
    ColorUpdateRegistration m_registration;
};

class TColorEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TColorEdit(QWidget* owner = nullptr);
    ~TColorEdit() override;

    void UpdateColor(void* data, void* custom);

    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor value);
    rt::TColor FontColor() const { return m_fontColor; }
    void SetFontColor(rt::TColor value);
    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    rt::TColor m_color = rt::clWindow;
    rt::TColor m_fontColor = rt::clWindowText;
    rt::TColor m_borderColor = rt::clBlack;
    ColorUpdateRegistration m_registration;
};

class TColorMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TColorMemo(QWidget* owner = nullptr);
    ~TColorMemo() override;

    void UpdateColor(void* data, void* custom);

    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor value);
    rt::TColor FontColor() const { return m_fontColor; }
    void SetFontColor(rt::TColor value);
    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor value);
    // On: a one-pixel frame in BorderColor in place of the standard sunken frame.
    bool DrawBorderOn() const { return m_drawBorderOn; }
    void SetDrawBorderOn(bool value);

protected:
    bool event(QEvent* event) override;

private:
    void applyFrame();
    void applyColors();

    rt::TColor m_color = rt::clWindow;
    rt::TColor m_fontColor = rt::clWindowText;
    rt::TColor m_borderColor = rt::clBlack;
    bool m_drawBorderOn = true;
    ColorUpdateRegistration m_registration;
};

// The speed-style button: no focus, a raised or sunken one-pixel edge on a face of
// BGColor, a thick hover frame, and a caption, glyph or arrow. Checkable buttons show
// their checked state as down.
class TColorButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TColorButton(QWidget* owner = nullptr);
    ~TColorButton() override;

    void UpdateColor(void* data, void* custom);

    rt::TColor BGColor() const { return m_bgColor; }
    void SetBGColor(rt::TColor value);
    rt::TColor MouseHoverColor() const { return m_mouseHoverColor; }
    void SetMouseHoverColor(rt::TColor value);
    rt::TColor FontColor() const { return m_fontColor; }
    void SetFontColor(rt::TColor value);
    int ArrowCaption() const { return m_arrowCaption; }
    void SetArrowCaption(int value);
    void SetGlyph(const QPixmap& glyph);
    bool MouseInControl() const { return m_mouseInControl; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    rt::TColor m_bgColor = rt::clBtnFace;
    rt::TColor m_mouseHoverColor = rt::clBlack;
    rt::TColor m_fontColor = rt::clBtnText;
    int m_arrowCaption = 0;
    bool m_transparent = true;
    bool m_mouseInControl = false;
    QPixmap m_glyph;
    ColorUpdateRegistration m_registration;
};

class TColorCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TColorCheckBox(QWidget* owner = nullptr);
    ~TColorCheckBox() override;

    void UpdateColor(void* data, void* custom);

    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor value);
    rt::TColor FontColor() const { return m_fontColor; }
    void SetFontColor(rt::TColor value);
    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor value);
    rt::TColor BoxBackColor() const { return m_boxBackColor; }
    void SetBoxBackColor(rt::TColor value);
    rt::TColor TickColor() const { return m_tickColor; }
    void SetTickColor(rt::TColor value);
    bool DrawBorderOn() const { return m_drawBorderOn; }
    void SetDrawBorderOn(bool value);
    // On: a caption too wide for the control ends in an ellipsis; off: it runs on.
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    rt::TColor m_color = rt::clBtnFace;
    rt::TColor m_fontColor = rt::clWindowText;
    rt::TColor m_borderColor = rt::clBlack;
    rt::TColor m_boxBackColor = rt::clWindow;
    rt::TColor m_tickColor = rt::clBlack;
    bool m_drawBorderOn = false;
    bool m_wordWrap = false;
    ColorUpdateRegistration m_registration;
};

class TColorRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TColorRadioButton(QWidget* owner = nullptr);
    ~TColorRadioButton() override;

    void UpdateColor(void* data, void* custom);

    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor value);
    rt::TColor FontColor() const { return m_fontColor; }
    void SetFontColor(rt::TColor value);
    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor value);
    rt::TColor BoxBackColor() const { return m_boxBackColor; }
    void SetBoxBackColor(rt::TColor value);
    // Colour of the dot.
    rt::TColor TickColor() const { return m_tickColor; }
    void SetTickColor(rt::TColor value);
    bool DrawBorderOn() const { return m_drawBorderOn; }
    void SetDrawBorderOn(bool value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    rt::TColor m_color = rt::clBtnFace;
    rt::TColor m_fontColor = rt::clWindowText;
    rt::TColor m_borderColor = rt::clBlack;
    rt::TColor m_boxBackColor = rt::clWindow;
    rt::TColor m_tickColor = rt::clBlack;
    bool m_drawBorderOn = false;
    bool m_wordWrap = false;
    ColorUpdateRegistration m_registration;
};

class TColorGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TColorGroupBox(QWidget* owner = nullptr);
    ~TColorGroupBox() override;

    void UpdateColor(void* data, void* custom);

    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor value);
    rt::TColor FontColor() const { return m_fontColor; }
    void SetFontColor(rt::TColor value);
    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    rt::TColor m_color = rt::clBtnFace;
    bool m_colorSet = false;
    rt::TColor m_fontColor = rt::clWindowText;
    rt::TColor m_borderColor = rt::clBlack;
    ColorUpdateRegistration m_registration;
};

class TColorCustomRadioGroup;

// One button of a colour radio group, created, placed and freed by the group.
class TColorGroupButton : public TColorRadioButton {
    Q_OBJECT
public:
    explicit TColorGroupButton(TColorCustomRadioGroup* group);
    ~TColorGroupButton() override;

protected:
    // A checked button stays checked when clicked; the group clears the others.
    void nextCheckState() override;

private:
    TColorCustomRadioGroup* m_group;
};

// A group box of colour radio buttons, one per item, laid out in columns.
class TColorCustomRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TColorCustomRadioGroup(QWidget* owner = nullptr);
    ~TColorCustomRadioGroup() override;

    const QStringList& Items() const { return m_items; }
    void SetItems(const QStringList& items);
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    TColorGroupButton* GetButtons(int index) const;
    int ButtonCount() const { return int(m_buttons.size()); }
    bool CanModify() const { return true; }

    // Colours the buttons until the next colour dispatch gives them the manager's again.
    void UpdateCustomColor(rt::TColor borderColor, rt::TColor boxBackColor, rt::TColor fontColor);

    std::function<void()> OnClick;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TColorGroupButton;
    void ButtonClick(TColorGroupButton* button);
    void buttonCreated(TColorGroupButton* button);
    void buttonDestroyed(TColorGroupButton* button);
    void SetButtonCount(int count);
    void UpdateButtons();
    void ArrangeButtons();

    QStringList m_items;
    std::vector<TColorGroupButton*> m_buttons;
    int m_itemIndex = -1;
    int m_columns = 1;
    bool m_wordWrap = false;
    bool m_updating = false;
    bool m_destroying = false;
};

class TColorRadioGroup : public TColorCustomRadioGroup {
    Q_OBJECT
public:
    using TColorCustomRadioGroup::TColorCustomRadioGroup;
};

}  // namespace Fennick
