#pragma once

#include "eColorManager.h"

#include <QPixmap>
#include <QPushButton>

namespace Fennick {

// The push button of the user interface, drawn in the colour manager's colours: a flat
// face with a thin rounded frame, a hover frame while the mouse moves over it, a focus
// rectangle, a glyph beside a caption of one or more lines (CR LF separated), or an arrow
// in place of the caption. It follows every colour scheme the main program dispatches.
class TeButton : public QPushButton {
    Q_OBJECT
public:
    explicit TeButton(QWidget* owner = nullptr);
    ~TeButton() override;

    void UpdateColor(void* data, void* custom);

    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor value);
    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor value);
    rt::TColor MouseHoverColor() const { return m_mouseHoverColor; }
    void SetMouseHoverColor(rt::TColor value);
    void SetMouseHoverColorOn(bool value);
    void SetDrawFocusRectOn(bool value);
    // 0 caption (and glyph), 1 arrow up, 2 arrow down; other values draw the caption.
    int ArrowCaption() const { return m_arrowCaption; }
    void SetArrowCaption(int value);
    rt::TColor FontColor() const { return m_fontColor; }
    void SetFontColor(rt::TColor value);
    void SetGlyph(const QPixmap& glyph);
    // The framed look; off gives a plain face.
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool value);
    // Whether the button is the form's active button (it has the focus).
    void SetButtonStyle(bool isDefault);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void drawButton(QPainter& p);
    // Repaints for the button's own reasons, which wipes the hover frame until the next move.
    void invalidate();

    rt::TColor m_color = rt::clBtnFace;
    rt::TColor m_borderColor = rt::clBlack;
    rt::TColor m_mouseHoverColor = rt::clBlack;
    rt::TColor m_fontColor = rt::clBtnText;
    bool m_mouseHoverColorOn = true;
    bool m_drawFocusRectOn = true;
    int m_arrowCaption = 0;
    bool m_focusStyle = false;
    bool m_ctl3D = true;
    // Drawn after a mouse move over the button, until the button repaints itself.
    bool m_hoverFrame = false;
    QPixmap m_glyph;
    ColorUpdateRegistration m_registration;
};

}  // namespace Fennick
