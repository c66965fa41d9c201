#include "eButton.h"

#include "ControlCanvas.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Fennick {

TeButton::TeButton(QWidget* owner)
    : QPushButton(owner),
      m_registration(this, [this](void* data, void* custom) { UpdateColor(data, custom); }) {
    // Mouse moves reach the button without a pressed button, for the hover frame.
    setMouseTracking(true);
    UpdateColor(nullptr, nullptr);
}

TeButton::~TeButton() = default;

void TeButton::UpdateColor(void*, void*) {
    TeColorManager* mgr = TeColorManager::GetInstance();
    m_borderColor = mgr->coBorderColor;
    m_mouseHoverColor = mgr->MouseHoverColor;
    SetColor(mgr->ButtonBackColor);
    SetFontColor(mgr->ButtonFontColor);
    invalidate();
}

void TeButton::SetColor(rt::TColor value) {
    if (value == m_color) {
        return;
    }
    // A hover colour that matched the face keeps matching it.
    if (m_color == m_mouseHoverColor) {
        m_mouseHoverColor = value;
    }
    m_color = value;
    invalidate();
}

void TeButton::SetBorderColor(rt::TColor value) {
    if (value != m_borderColor) {
        m_borderColor = value;
        invalidate();
    }
}

void TeButton::SetMouseHoverColor(rt::TColor value) {
    if (value != m_mouseHoverColor) {
        m_mouseHoverColor = value;
        invalidate();
    }
}

void TeButton::SetMouseHoverColorOn(bool value) {
    if (value != m_mouseHoverColorOn) {
        m_mouseHoverColorOn = value;
        invalidate();
    }
}

void TeButton::SetDrawFocusRectOn(bool value) {
    if (value != m_drawFocusRectOn) {
        m_drawFocusRectOn = value;
        invalidate();
    }
}

void TeButton::SetArrowCaption(int value) {
    if (value != m_arrowCaption) {
        m_arrowCaption = value;
        invalidate();
    }
}

void TeButton::SetFontColor(rt::TColor value) {
    if (value == m_fontColor) {
        return;
    }
    m_fontColor = value;
    // The standard look (custom painting off) shows the caption in this colour too.
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, rt::toQColor(value));
    setPalette(pal);
    invalidate();
}

void TeButton::SetGlyph(const QPixmap& glyph) {
    m_glyph = glyph;
    invalidate();
}

void TeButton::SetCtl3D(bool value) {
    if (value != m_ctl3D) {
        m_ctl3D = value;
        invalidate();
    }
}

void TeButton::SetButtonStyle(bool isDefault) {
    if (isDefault || m_focusStyle) {
        m_focusStyle = isDefault;
        m_hoverFrame = false;
        repaint();
    }
}

void TeButton::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    SetButtonStyle(true);
}

void TeButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    SetButtonStyle(false);
}

void TeButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    const bool arrow = m_arrowCaption == 1 || m_arrowCaption == 2;
    const bool customPaint = TeColorManager::GetInstance()->CustomPaintOn;
    QPainter p(this);
    if (customPaint || arrow || !m_glyph.isNull()) {
        drawButton(p);
    }
    if (m_hoverFrame && customPaint && m_mouseHoverColorOn && isEnabled()) {
        RoundFrame(p, TRect::of(rect()), m_mouseHoverColor);
        RoundFrame(p, TRect::of(rect()).inflated(-1), m_mouseHoverColor);
    }
}

void TeButton::drawButton(QPainter& p) {
    const TRect r = TRect::of(rect());
    if (m_ctl3D) {
        RoundRect(p, r, m_borderColor, m_borderColor);
        RoundRect(p, {r.Left + 2, r.Top + 2, r.Right, r.Bottom}, m_borderColor, m_borderColor);
        FillRect(p, {r.Left + 2, r.Top + 2, r.Right - 1, r.Bottom - 1}, m_color);
    } else {
        FillRect(p, r, m_color);
    }

    const rt::TColor fontColor = isEnabled() ? m_fontColor : rt::clSilver;
    if (m_arrowCaption == 1 || m_arrowCaption == 2) {
        DrawButtonArrow(p, r, m_arrowCaption, fontColor);
        return;
    }
    if (hasFocus() && m_focusStyle && m_drawFocusRectOn) {
        DrawFocusRect(p, r.inflated(-3), rt::clWindowFrame);
    }
    DrawGlyphAndCaption(p, r, m_glyph, text(), font(), fontColor);
}

void TeButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    if (TeColorManager::GetInstance()->CustomPaintOn && m_mouseHoverColorOn && isEnabled() &&
        rect().contains(event->position().toPoint())) {
        m_hoverFrame = true;
        update();
    }
}

void TeButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    invalidate();
}

void TeButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        invalidate();
    }
}

void TeButton::invalidate() {
    m_hoverFrame = false;
    update();
}

}  // namespace Fennick
