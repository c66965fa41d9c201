/*
 * Implements Qt entry fields, buttons, check and radio buttons, and group boxes that paint
 * themselves in colours read from the shared TeColorManager. A themed control gives its
 * registration a callback to UpdateColor and also calls UpdateColor once while being built; that
 * method copies the manager's colours through the setters, which request a repaint, and the paint
 * code then works from the stored members. The radio group differs: it has no registration of its
 * own, owns a list of buttons that add and remove themselves, and keeps the checked button, the
 * item index and the OnClick callback in step.
 */
#include "FennickSet.h"

#include "ControlCanvas.h"

#include <QAbstractItemView>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QStyledItemDelegate>

#include <algorithm>

namespace Fennick {

namespace {

// Colour of the text of a disabled combo box.
constexpr rt::TColor kDisabledComboText = 0x0099A8AC;  // red 172, green 168, blue 153

// The standard painting of the entry controls (text, caret, drop-down list) in the
// control's colours.
void applyEntryPalette(QWidget* w, rt::TColor back, rt::TColor text) {
    // Only the active and inactive groups are changed, so a disabled widget keeps the disabled
    // colours its palette already had.
    QPalette pal = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Base, rt::toQColor(back));
        pal.setColor(g, QPalette::Text, rt::toQColor(text));
        pal.setColor(g, QPalette::WindowText, rt::toQColor(text));
        pal.setColor(g, QPalette::ButtonText, rt::toQColor(text));
    }
    w->setPalette(pal);
}

// Shared body of the simple setters: an unchanged value costs nothing, and several changes in a
// row end in one paint, because update() only queues it.
template <class T>
void setAndRepaint(QWidget* w, T& field, T value) {
    if (field != value) {
        field = value;
        w->update();
    }
}

// Rows of the drop-down list as high as the combo box says.
class ItemHeightDelegate : public QStyledItemDelegate {
public:
    // The combo is also the QObject parent and deletes the delegate; setItemDelegate does not take
    // ownership.
    explicit ItemHeightDelegate(TColorCombobox* combo)
        : QStyledItemDelegate(combo), m_combo(combo) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Read from the combo on each request, so a new height needs only a fresh layout of the
        // list. The width stays the standard one.
        size.setHeight(m_combo->ItemHeight());
        return size;
    }

private:
    TColorCombobox* m_combo;
};

// Font size in points as the item-height rule reads it.
double pointSize(const QWidget* w) {
    // A font set in pixels reports a point size of -1 and is converted by the screen's resolution:
    // 11 pixels at 96 dpi give 8.25 points, 10 pixels give 7.5.
    const QFont f = w->font();
    if (f.pointSizeF() > 0) {
        return f.pointSizeF();
    }
    return f.pixelSize() * 72.0 / std::max(1, w->logicalDpiY());
}

// The caption of a check box or radio button, vertically centred in t.
void drawCheckCaption(QPainter& p, const QWidget* w, TRect t, const QString& caption,
                      rt::TColor fontColor, bool ellipsis) {
    // Changes font, pen and brush without restoring them, so it belongs at the end of a paint
    // routine.
    p.setFont(w->font());
    p.setPen(rt::toQColor(fontColor));
    p.setBrush(Qt::NoBrush);
    const QFontMetrics fm(w->font());
    QString text = CaptionText(caption);
    // Centred on its own line: a caption in a script the font lacks is drawn in a fallback
    // face with a taller line, which centring by the font's height would set below its box.
    int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextShowMnemonic;
    // Text is not clipped to t, so without the ellipsis a long caption runs on past it up to the
    // widget's edge.
    if (ellipsis && fm.horizontalAdvance(text) > t.Width()) {
        text = fm.elidedText(text, Qt::ElideRight, t.Width(), Qt::TextShowMnemonic);
    }
    // A control narrower than its box leaves t with a negative width, which is raised to zero
    // here.
    p.drawText(QRect(t.Left, t.Top, std::max(0, t.Width()), std::max(0, t.Height())), flags, text);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TColorCombobox

TColorCombobox::TColorCombobox(QWidget* owner)
    : QComboBox(owner),
      m_registration(this, [this](void* data, void* custom) { UpdateColor(data, custom); }) {
    // The delegate has to be in place before the list is first laid out, or its rows get the
    // standard height.
    view()->setItemDelegate(new ItemHeightDelegate(this));
    HandleFontChanged();
    UpdateColor(nullptr, nullptr);
}

TColorCombobox::~TColorCombobox() = default;

// Both arguments are ignored and the manager is read afresh. Colours given earlier through these
// setters are therefore replaced the next time this runs.
void TColorCombobox::UpdateColor(void*, void*) {
    TeColorManager* mgr = TeColorManager::GetInstance();
    SetBorderColor(mgr->coBorderColor);
    SetArrowColor(mgr->coArrowColor);
    SetButtonColor(mgr->coEmbeddedBtnBackColor);
    SetColor(mgr->EntryBackColor);
    SetFontColor(mgr->DataColor);
    update();
}

void TColorCombobox::SetColor(rt::TColor value) {
    if (value != m_color) {
        m_color = value;
        applyEntryPalette(this, m_color, m_fontColor);
        // The drop-down list is a widget with a palette of its own, so it gets the pair of colours
        // separately.
        applyEntryPalette(view(), m_color, m_fontColor);
        update();
    }
}

void TColorCombobox::SetFontColor(rt::TColor value) {
    if (value != m_fontColor) {
        m_fontColor = value;
        applyEntryPalette(this, m_color, m_fontColor);
        applyEntryPalette(view(), m_color, m_fontColor);
        update();
    }
}

void TColorCombobox::SetBorderColor(rt::TColor value) {
    setAndRepaint(this, m_borderColor, value);
}

void TColorCombobox::SetArrowColor(rt::TColor value) {
    setAndRepaint(this, m_arrowColor, value);
}

void TColorCombobox::SetButtonColor(rt::TColor value) {
    setAndRepaint(this, m_buttonColor, value);
}

void TColorCombobox::SetItemHeight(int height) {
    if (height != m_itemHeight) {
        m_itemHeight = height;
        // Makes the list ask the delegate for its row sizes again.
        view()->doItemsLayout();
    }
}

void TColorCombobox::HandleFontChanged() {
    // A combo tagged COMBO_TAG_IGNORE keeps the height it was given through SetItemHeight,
    // whatever its font.
    if (m_tag != COMBO_TAG_IGNORE) {
        // Exactly 8 points still counts as small: 8 gives rows of 13 pixels, 8.25 gives 20.
        SetItemHeight(pointSize(this) > 8 ? 20 : 13);
    }
}

void TColorCombobox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        HandleFontChanged();
    } else if (event->type() == QEvent::EnabledChange) {
        // The text colour in paintEvent depends on the enabled state.
        update();
    }
}

void TColorCombobox::paintEvent(QPaintEvent*) {
    // The whole face is ours; the standard painting would be covered entirely.
    QPainter p(this);
    const TRect r = TRect::of(rect());
    const int h = r.Height();
    FillRect(p, r, m_color);
    FrameRect(p, r, m_borderColor);

    const int index = currentIndex();
    const QString shown = index >= 0 ? itemText(index) : currentText();
    // An editable box's line edit draws its text; drawn here as well, a text longer than the
    // edit would show again between the edit's end and the arrow.
    if (!lineEdit() && (index >= 0 || !currentText().isEmpty())) {
        const QFontMetrics fm(font());
        TRect t = r;
        t.Left = 3;
        // Centred by the font's height, then raised one pixel: a combo 21 high with a 13-pixel
        // font starts its text at y 3.
        t.Top = r.Top + (h - fm.height()) / 2 - 1;
        p.setFont(font());
        p.setPen(rt::toQColor(isEnabled() ? m_fontColor : kDisabledComboText));
        p.setBrush(Qt::NoBrush);
        p.drawText(QRect(t.Left, t.Top, std::max(0, t.Width()), std::max(0, t.Height())),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, shown);
    }

    TRect a = r;
    // The button takes the last 18 columns. It is painted after the text, which is not clipped, so
    // a long text disappears beneath it.
    a.Left = r.Right - SM_CXHTHUMB - 2;
    a.Top += 1;
    a.Bottom -= 1;
    FillRect(p, a, m_buttonColor);
    // The button fill has just covered the right side of the frame, so that column is drawn again.
    // LineTo leaves out its end point, and the bottom border is still intact there.
    LineTo(p, QPoint(a.Right - 1, a.Top), QPoint(a.Right - 1, a.Bottom), m_borderColor);

    const int aw = a.Width();
    const int ah = a.Height();
    // The triangle keeps a quarter of the button free on its sides. In a combo of 100 by 21 the
    // button spans x 82 to 100 and y 1 to 20, giving the points (86, 5), (96, 5) and the tip (91,
    // 16).
    Polygon(p,
            {QPoint(a.Left + aw / 4, a.Top + ah / 4), QPoint(a.Right - aw / 4, a.Top + ah / 4),
             QPoint(a.Left + aw / 2, a.Bottom - ah / 4)},
            m_arrowColor);
}

// ---------------------------------------------------------------------------------------
// TColorEdit

TColorEdit::TColorEdit(QWidget* owner)
    : QLineEdit(owner),
      m_registration(this, [this](void* data, void* custom) { UpdateColor(data, custom); }) {
    // A flat face: the one-pixel frame below replaces the sunken one.
    setFrame(false);
    // Keeps the text clear of the pixel that paintEvent uses for the frame.
    setTextMargins(2, 1, 2, 1);
    // SetColor and SetFontColor touch the palette only when a value changes. Should the manager's
    // colours equal the members' initial ones, this call is what puts them into the palette.
    applyEntryPalette(this, m_color, m_fontColor);
    UpdateColor(nullptr, nullptr);
}

TColorEdit::~TColorEdit() = default;

// Runs at construction and from the registration's callback; it overwrites colours set by hand in
// between.
void TColorEdit::UpdateColor(void*, void*) {
    TeColorManager* mgr = TeColorManager::GetInstance();
    SetBorderColor(mgr->coBorderColor);
    SetColor(mgr->EntryBackColor);
    SetFontColor(mgr->DataColor);
    update();
}

void TColorEdit::SetColor(rt::TColor value) {
    if (value != m_color) {
        m_color = value;
        // Text and caret are drawn by QLineEdit from the palette, so storing the member alone
        // would change only the background fill.
        applyEntryPalette(this, m_color, m_fontColor);
        update();
    }
}

void TColorEdit::SetFontColor(rt::TColor value) {
    if (value != m_fontColor) {
        m_fontColor = value;
        applyEntryPalette(this, m_color, m_fontColor);
        update();
    }
}

void TColorEdit::SetBorderColor(rt::TColor value) {
    setAndRepaint(this, m_borderColor, value);
}

// Three layers in a fixed order: background, QLineEdit's own text and selection, then the border
// on top so that nothing covers it. The inner block ends the first painter before the base class
// opens its own, as a widget can have only one active painter at a time.
void TColorEdit::paintEvent(QPaintEvent* event) {
    {
        // Without a frame the line edit leaves its face to the parent; fill it first.
        QPainter p(this);
        FillRect(p, TRect::of(rect()), m_color);
    }
    QLineEdit::paintEvent(event);
    QPainter p(this);
    FrameRect(p, TRect::of(rect()), m_borderColor);
}

// ---------------------------------------------------------------------------------------
// TColorMemo

TColorMemo::TColorMemo(QWidget* owner)
    : QPlainTextEdit(owner),
      m_registration(this, [this](void* data, void* custom) { UpdateColor(data, custom); }) {
    // Both are applied before the manager is asked, because the setters do nothing for a value
    // equal to the current one and would leave palette and frame untouched.
    applyColors();
    applyFrame();
    UpdateColor(nullptr, nullptr);
}

TColorMemo::~TColorMemo() = default;

// Border first or last makes no difference: the setters only store values and queue repaints, and
// the painting comes later.
void TColorMemo::UpdateColor(void*, void*) {
    TeColorManager* mgr = TeColorManager::GetInstance();
    SetBorderColor(mgr->coBorderColor);
    SetColor(mgr->EntryBackColor);
    SetFontColor(mgr->DataColor);
    update();
}

void TColorMemo::SetColor(rt::TColor value) {
    if (value != m_color) {
        m_color = value;
        applyColors();
    }
}

void TColorMemo::SetFontColor(rt::TColor value) {
    if (value != m_fontColor) {
        m_fontColor = value;
        applyColors();
    }
}

void TColorMemo::applyColors() {
    applyEntryPalette(this, m_color, m_fontColor);
    // The text is drawn on the viewport, which does not always take a later change of the
    // memo's palette (once shown in a docked window it kept the first scheme's white under
    // the next scheme's light text): it is given the colours itself.
    applyEntryPalette(viewport(), m_color, m_fontColor);
    // Memo and viewport are repainted separately: the first carries the border, the second the
    // text.
    update();
    viewport()->update();
}

void TColorMemo::SetBorderColor(rt::TColor value) {
    setAndRepaint(this, m_borderColor, value);
}

void TColorMemo::SetDrawBorderOn(bool value) {
    if (value != m_drawBorderOn) {
        m_drawBorderOn = value;
        applyFrame();
        update();
    }
}

// Switches between the one-pixel border painted in event() and Qt's sunken panel. In the first
// case the margin of 1 holds the viewport off the outermost pixels; without it the viewport would
// cover the border.
void TColorMemo::applyFrame() {
    if (m_drawBorderOn) {
        setFrameShape(QFrame::NoFrame);
        setViewportMargins(1, 1, 1, 1);
    } else {
        setViewportMargins(0, 0, 0, 0);
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
    }
}

// In a scroll area paintEvent serves the viewport, so the memo's own paint has to be caught here.
// The base class goes first, which puts the border over whatever it paints.
bool TColorMemo::event(QEvent* e) {
    // The frame lies outside the viewport, so it is painted on the memo itself.
    const bool result = QPlainTextEdit::event(e);
    if (e->type() == QEvent::Paint && m_drawBorderOn) {
        QPainter p(this);
        FrameRect(p, TRect::of(rect()), m_borderColor);
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// TColorButton

TColorButton::TColorButton(QWidget* owner)
    : QAbstractButton(owner),
      m_registration(this, [this](void* data, void* custom) { UpdateColor(data, custom); }) {
    // A click leaves the keyboard focus where it was, for instance in an entry field.
    setFocusPolicy(Qt::NoFocus);
    // Lets mouseMoveEvent run without a pressed button, so the hover state can be corrected at any
    // move.
    setMouseTracking(true);
    UpdateColor(nullptr, nullptr);
}

TColorButton::~TColorButton() = default;

// The arrow caption, glyph and transparency are not part of the scheme and stay as they are.
void TColorButton::UpdateColor(void*, void*) {
    TeColorManager* mgr = TeColorManager::GetInstance();
    SetBGColor(mgr->ButtonBackColor);
    SetMouseHoverColor(mgr->MouseHoverColor);
    SetFontColor(mgr->ButtonFontColor);
    update();
}

void TColorButton::SetBGColor(rt::TColor value) {
    setAndRepaint(this, m_bgColor, value);
}

void TColorButton::SetMouseHoverColor(rt::TColor value) {
    setAndRepaint(this, m_mouseHoverColor, value);
}

void TColorButton::SetFontColor(rt::TColor value) {
    setAndRepaint(this, m_fontColor, value);
}

void TColorButton::SetArrowCaption(int value) {
    setAndRepaint(this, m_arrowCaption, value);
}

void TColorButton::SetGlyph(const QPixmap& glyph) {
    // QPixmap has no equality test, so a new glyph always causes a repaint.
    m_glyph = glyph;
    update();
}

QSize TColorButton::sizeHint() const {
    // Fixed, whatever the caption or glyph: a button with a longer text needs its size from the
    // layout or the caller.
    return QSize(23, 22);
}

void TColorButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    // The flag may already be right, since mouseMoveEvent maintains it too; only a real change
    // repaints.
    if (!m_mouseInControl) {
        m_mouseInControl = true;
        update();
    }
}

void TColorButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    if (m_mouseInControl) {
        m_mouseInControl = false;
        update();
    }
}

void TColorButton::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    // While a mouse button is held, Qt keeps sending moves to this widget even from outside its
    // bounds, so the position decides: dragging off the button ends the hover look and dragging
    // back restores it.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != m_mouseInControl) {
        m_mouseInControl = inside;
        update();
    }
}

void TColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    TRect r = TRect::of(rect());
    // A checked button looks the same as one being held down.
    const bool down = isDown() || isChecked();
    // Filled before r shrinks, so the ring around a pressed button's edge shows the background
    // colour.
    FillRect(p, r, m_bgColor);
    if (down) {
        r = r.inflated(-1);
    }
    // The two flags serve as indexes 0 and 1 into the style tables. Where the fill style is
    // BF_MIDDLE, DrawEdge covers the background inside the edge with the button face colour.
    DrawEdge(p, r, DownStyles[down] == BDR_SUNKENOUTER, FillStyles[m_transparent] == BF_MIDDLE);

    // The hover frame is left out for a disabled or pressed button, even with the mouse over it.
    // Save and restore keep its thick pen away from the drawing that follows.
    if (m_mouseInControl && isEnabled() && !down) {
        p.save();
        p.setPen(
            QPen(rt::toQColor(m_mouseHoverColor), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        const TRect h = r.inflated(-1);
        p.drawRect(QRect(h.Left, h.Top, h.Width() - 1, h.Height() - 1));
        p.restore();
    }

    const rt::TColor fontColor = isEnabled() ? m_fontColor : rt::clSilver;
    // Glyph and caption appear only without an arrow: a value of 1 or 2 replaces them with a
    // triangle pointing up or down, and a higher one leaves the face blank.
    if (m_arrowCaption <= 0) {
        DrawGlyphAndCaption(p, r, m_glyph, text(), font(), fontColor);
    } else if (m_arrowCaption == 1) {
        Polygon(p,
                {QPoint((r.Right - r.Left) / 2, r.Top), QPoint(r.Left, r.Bottom - 2),
                 QPoint(r.Right, r.Bottom - 2)},
                fontColor);
    } else if (m_arrowCaption == 2) {
        Polygon(p,
                {QPoint((r.Right - r.Left) / 2, r.Bottom), QPoint(r.Left, r.Top + 2),
                 QPoint(r.Right, r.Top + 2)},
                fontColor);
    }
}

// ---------------------------------------------------------------------------------------
// TColorCheckBox

TColorCheckBox::TColorCheckBox(QWidget* owner)
    : QCheckBox(owner),
      m_registration(this, [this](void* data, void* custom) { UpdateColor(data, custom); }) {
    UpdateColor(nullptr, nullptr);
}

TColorCheckBox::~TColorCheckBox() = default;

// Does not touch m_color, so the background behind the box and caption stays as SetColor left it.
void TColorCheckBox::UpdateColor(void*, void*) {
    TeColorManager* mgr = TeColorManager::GetInstance();
    SetBorderColor(mgr->coBorderColor);
    SetTickColor(mgr->coCheckTickColor);
    SetBoxBackColor(mgr->coCheckBackColor);
    SetFontColor(mgr->LabelFontColor);
    update();
}

void TColorCheckBox::SetColor(rt::TColor value) {
    setAndRepaint(this, m_color, value);
}

void TColorCheckBox::SetFontColor(rt::TColor value) {
    setAndRepaint(this, m_fontColor, value);
}

void TColorCheckBox::SetBorderColor(rt::TColor value) {
    setAndRepaint(this, m_borderColor, value);
}

void TColorCheckBox::SetBoxBackColor(rt::TColor value) {
    setAndRepaint(this, m_boxBackColor, value);
}

void TColorCheckBox::SetTickColor(rt::TColor value) {
    setAndRepaint(this, m_tickColor, value);
}

void TColorCheckBox::SetDrawBorderOn(bool value) {
    setAndRepaint(this, m_drawBorderOn, value);
}

void TColorCheckBox::SetWordWrap(bool value) {
    setAndRepaint(this, m_wordWrap, value);
}

void TColorCheckBox::changeEvent(QEvent* event) {
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // The fill of the box changes to silver when the control is disabled.
        update();
    }
}

void TColorCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TRect r = TRect::of(rect());
    const int h = r.Height();
    FillRect(p, r, m_color);
    if (m_drawBorderOn) {
        FrameRect(p, r, m_borderColor);
    }

    TRect b = r;
    // The box is a square of at most 17 pixels at the left, centred vertically: a control 25 high
    // gets a box of 17 starting at y 4, one 13 high a box of 13 starting at y 0.
    b.Right = std::min(17, r.Right);
    const int s = std::min(b.Right - b.Left, h);
    b.Right = b.Left + s;
    b.Top += (h - s) / 2;
    b.Bottom = b.Top + s;
    FrameRect(p, b, m_borderColor);
    // Only the inside is filled, so the frame just drawn remains.
    FillRect(p, b.inflated(-1), isEnabled() ? m_boxBackColor : rt::clSilver);

    if (isChecked()) {
        // The tick lives in a centred square of at most 11 pixels; a full box of 17 leaves 3
        // pixels around it.
        const int e = std::min(11, std::min(b.Width(), b.Height()));
        TRect sq;
        sq.Left = b.Left + (b.Width() - e) / 2;
        sq.Top = b.Top + (b.Height() - e) / 2;
        sq.Right = sq.Left + e;
        sq.Bottom = sq.Top + e;
        // At full size the tick has fixed pixels: a short stroke from the left and a long one from
        // the right, both ending at x 4, y 6 to 7 of the square.
        if (e == 11) {
            Polygon(p,
                    {QPoint(sq.Left + 2, sq.Top + 4), QPoint(sq.Left + 2, sq.Top + 5),
                     QPoint(sq.Left + 4, sq.Top + 6), QPoint(sq.Left + 4, sq.Top + 7)},
                    m_tickColor);
            Polygon(p,
                    {QPoint(sq.Left + 8, sq.Top + 2), QPoint(sq.Left + 8, sq.Top + 3),
                     QPoint(sq.Left + 4, sq.Top + 6), QPoint(sq.Left + 4, sq.Top + 7)},
                    m_tickColor);
        } else {
            // Smaller ticks are two lines scaled to the square, pulled in by a pixel where there
            // is room. With a box of 8 the square becomes 1 to 7 and the tick runs from (1, 4)
            // through (4, 7) to (7, 1).
            if (e >= 6) {
                sq = sq.inflated(-1);
            }
            const QPoint mid(sq.Left + sq.Width() / 2, sq.Bottom);
            LineTo(p, QPoint(sq.Left, sq.Top + sq.Height() / 2), mid, m_tickColor, 2);
            LineTo(p, mid, QPoint(sq.Right, sq.Top), m_tickColor, 2);
        }
    }

    TRect t = r;
    // Starts at 20 in any control wider than 17, even if a low height made the box smaller, so
    // captions of check boxes placed in a column line up.
    t.Left = std::min(17, r.Right - SM_CXBORDER) + 3;
    if (hasFocus()) {
        DrawFocusRect(p, {t.Left, t.Top + 1, t.Right - 1, t.Bottom - 1}, m_fontColor);
    }
    // The word-wrap flag is passed as the ellipsis switch: when it is set, a caption that is too
    // wide is shortened with an ellipsis, not broken into lines.
    drawCheckCaption(p, this, t, text(), m_fontColor, m_wordWrap);
}

// ---------------------------------------------------------------------------------------
// TColorRadioButton

TColorRadioButton::TColorRadioButton(QWidget* owner)
    : QRadioButton(owner),
      m_registration(this, [this](void* data, void* custom) { UpdateColor(data, custom); }) {
    UpdateColor(nullptr, nullptr);
}

TColorRadioButton::~TColorRadioButton() = default;

// As with the check box, m_color is left out and keeps the value given through SetColor.
void TColorRadioButton::UpdateColor(void*, void*) {
    TeColorManager* mgr = TeColorManager::GetInstance();
    SetBorderColor(mgr->coBorderColor);
    SetTickColor(mgr->coCheckTickColor);
    SetBoxBackColor(mgr->coCheckBackColor);
    SetFontColor(mgr->LabelFontColor);
    update();
}

void TColorRadioButton::SetColor(rt::TColor value) {
    setAndRepaint(this, m_color, value);
}

void TColorRadioButton::SetFontColor(rt::TColor value) {
    setAndRepaint(this, m_fontColor, value);
}

void TColorRadioButton::SetBorderColor(rt::TColor value) {
    setAndRepaint(this, m_borderColor, value);
}

void TColorRadioButton::SetBoxBackColor(rt::TColor value) {
    setAndRepaint(this, m_boxBackColor, value);
}

void TColorRadioButton::SetTickColor(rt::TColor value) {
    setAndRepaint(this, m_tickColor, value);
}

void TColorRadioButton::SetDrawBorderOn(bool value) {
    setAndRepaint(this, m_drawBorderOn, value);
}

void TColorRadioButton::SetWordWrap(bool value) {
    setAndRepaint(this, m_wordWrap, value);
}

void TColorRadioButton::changeEvent(QEvent* event) {
    QRadioButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // The circle is silver while disabled, so the change has to be painted.
        update();
    }
}

void TColorRadioButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TRect r = TRect::of(rect());
    const int w = r.Width();
    const int h = r.Height();
    FillRect(p, r, m_color);
    if (m_drawBorderOn) {
        FrameRect(p, r, m_borderColor);
    }

    // The circle's square is limited by width, height and 17. At 17 the inset leaves a circle 15
    // wide, from x 1 to 16, and the caption starts at 19.
    const int c = std::min({w, h, 17});
    const int top = r.Top + (h - c) / 2;
    const TRect circle = TRect{r.Left, top, r.Left + c, top + c}.inflated(-1);
    Ellipse(p, circle, m_borderColor, isEnabled() ? m_boxBackColor : rt::clSilver);
    if (isChecked()) {
        // The dot is 8 pixels narrower than the circle, 7 in one of 15. With a circle of 8 or less
        // nothing remains, and Ellipse then draws no dot.
        Ellipse(p, circle.inflated(-4), m_tickColor, m_tickColor);
    }

    // Unlike the check box, the caption follows the actual circle, so it moves left when a low
    // control shrinks the circle.
    const TRect t{circle.Right + 3, r.Top, r.Right, r.Bottom};
    if (hasFocus()) {
        DrawFocusRect(p, t, m_fontColor);
    }
    drawCheckCaption(p, this, t, text(), m_fontColor, false);
}

// ---------------------------------------------------------------------------------------
// TColorGroupBox

TColorGroupBox::TColorGroupBox(QWidget* owner)
    : QGroupBox(owner),
      m_registration(this, [this](void* data, void* custom) { UpdateColor(data, custom); }) {
    UpdateColor(nullptr, nullptr);
}

TColorGroupBox::~TColorGroupBox() = default;

// SetColor is deliberately absent from this list of calls: it would set m_colorSet and give the
// caption a filled background.
void TColorGroupBox::UpdateColor(void*, void*) {
    TeColorManager* mgr = TeColorManager::GetInstance();
    SetBorderColor(mgr->coBorderColor);
    SetFontColor(mgr->LabelFontColor);
    update();
}

void TColorGroupBox::SetColor(rt::TColor value) {
    // Remembers that a colour was given at all, whatever its value; paintEvent chooses by this
    // flag between a filled caption background and a gap in the frame.
    m_colorSet = true;
    setAndRepaint(this, m_color, value);
}

void TColorGroupBox::SetFontColor(rt::TColor value) {
    setAndRepaint(this, m_fontColor, value);
}

void TColorGroupBox::SetBorderColor(rt::TColor value) {
    setAndRepaint(this, m_borderColor, value);
}

void TColorGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    const int t = fm.height();
    const QString caption = title();
    const TRect r = TRect::of(rect());
    // The ampersand that marks the mnemonic is not drawn, so it must not widen the gap: "&Name" is
    // measured as "Name".
    const int tw = caption.isEmpty() ? 0 : fm.horizontalAdvance(QString(caption).remove(u'&'));
    const TRect c{r.Left + 8, r.Top, r.Left + 8 + tw + 2, r.Top + t};
    // The caption sits on the form behind it, the frame's line broken under it; a chip of
    // its own colour only where one was given (a light chip hid the light caption of a dark
    // scheme).
    if (!caption.isEmpty() && !m_colorSet) {
        p.save();
        // Everything but the caption's rectangle may be painted, which leaves the gap in the frame
        // line while the form behind shows through.
        p.setClipRegion(QRegion(rect()).subtracted(QRegion(c.area())));
    }
    // The top line runs through the middle of the caption: with a font 14 high it lies at y 6.
    FrameRect(p, {0, t / 2 - 1, width(), height()}, m_borderColor);
    // The clip has to end here, or it would cut away the caption drawn next, which lies exactly in
    // the excluded area.
    if (!caption.isEmpty() && !m_colorSet)
        p.restore();
    if (!caption.isEmpty()) {
        if (m_colorSet)
            FillRect(p, c, m_color);
        p.setPen(rt::toQColor(m_fontColor));
        p.setBrush(Qt::NoBrush);
        p.drawText(c.area(), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextShowMnemonic,
                   caption);
    }
}

// ---------------------------------------------------------------------------------------
// TColorGroupButton

TColorGroupButton::TColorGroupButton(TColorCustomRadioGroup* group)
    : TColorRadioButton(group), m_group(group) {
    // The group keeps the buttons exclusive itself, so the selection can also be cleared.
    setAutoExclusive(false);
    // Enters the button into the group's list; its position there is its item index.
    m_group->buttonCreated(this);
    // Stays hidden until ArrangeButtons has given it a place and shows it.
    hide();
    setEnabled(m_group->isEnabled());
    // Toggled fires for clicks and for setChecked alike, so checking from code reaches ButtonClick
    // as well. Unchecking is ignored here, which lets the group clear a button without starting
    // another round.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (checked) {
            m_group->ButtonClick(this);
        }
    });
}

TColorGroupButton::~TColorGroupButton() {
    // Needs a group whose list still exists, which is why the group deletes its buttons in its own
    // destructor.
    m_group->buttonDestroyed(this);
}

// Called by Qt for a click or key press, not for setChecked. A click on the checked button
// therefore leaves it checked, and CanModify can refuse the user's change without blocking one
// made by code.
void TColorGroupButton::nextCheckState() {
    if (!isChecked() && m_group->CanModify()) {
        setChecked(true);
    }
}

// ---------------------------------------------------------------------------------------
// TColorCustomRadioGroup

TColorCustomRadioGroup::TColorCustomRadioGroup(QWidget* owner) : QGroupBox(owner) {}

// The buttons are children and would otherwise be deleted by the QWidget base, after m_buttons is
// gone, while their destructors still call buttonDestroyed. The flag keeps ArrangeButtons from
// laying out a group that is being taken apart.
TColorCustomRadioGroup::~TColorCustomRadioGroup() {
    m_destroying = true;
    SetButtonCount(0);
}

void TColorCustomRadioGroup::buttonCreated(TColorGroupButton* button) {
    m_buttons.push_back(button);
}

void TColorCustomRadioGroup::buttonDestroyed(TColorGroupButton* button) {
    // Closes the gap, so the buttons behind it move down one index.
    m_buttons.erase(std::remove(m_buttons.begin(), m_buttons.end(), button), m_buttons.end());
}

TColorGroupButton* TColorCustomRadioGroup::GetButtons(int index) const {
    // Any index outside the list, -1 for no selection included, yields null; callers test the
    // result and need no range check of their own.
    if (index < 0 || index >= ButtonCount()) {
        return nullptr;
    }
    return m_buttons[index];
}

void TColorCustomRadioGroup::SetItems(const QStringList& items) {
    m_items = items;
    // A selection beyond the new end moves to the last item: index 3 with two items left becomes
    // 1, and with none left -1. OnClick does not run for this.
    if (m_itemIndex >= m_items.size()) {
        m_itemIndex = int(m_items.size()) - 1;
    }
    UpdateButtons();
}

void TColorCustomRadioGroup::SetItemIndex(int index) {
    // -1 clears the selection. With no items both limits are -1, so the range remains valid.
    index = std::clamp(index, -1, int(m_items.size()) - 1);
    if (index == m_itemIndex) {
        return;
    }
    if (TColorGroupButton* old = GetButtons(m_itemIndex)) {
        // The old button is cleared first, so ButtonClick finds no other one checked when the new
        // button reports.
        old->setChecked(false);
    }
    m_itemIndex = index;
    if (TColorGroupButton* now = GetButtons(m_itemIndex)) {
        // Leads through toggled to ButtonClick, so choosing an item from code runs OnClick too;
        // going to -1 checks nothing and does not.
        now->setChecked(true);
    }
}

void TColorCustomRadioGroup::SetColumns(int columns) {
    // The lower limit also protects ArrangeButtons, which divides by the number of columns.
    columns = std::clamp(columns, 1, 16);
    if (columns != m_columns) {
        m_columns = columns;
        ArrangeButtons();
        update();
    }
}

void TColorCustomRadioGroup::SetWordWrap(bool value) {
    if (value != m_wordWrap) {
        m_wordWrap = value;
        UpdateButtons();
    }
}

void TColorCustomRadioGroup::UpdateCustomColor(rt::TColor borderColor, rt::TColor boxBackColor,
                                               rt::TColor fontColor) {
    // Brings the list up to the number of items first, so that missing buttons are created before
    // the colours are handed out.
    SetButtonCount(int(m_items.size()));
    for (TColorGroupButton* button : m_buttons) {
        button->SetBorderColor(borderColor);
        button->SetBoxBackColor(boxBackColor);
        button->SetFontColor(fontColor);
    }
}

// The list changes only through the buttons themselves: a constructor adds its button and a
// destructor removes it, which is what makes both loops end. Adding or erasing here as well would
// count a button twice or remove a second one.
void TColorCustomRadioGroup::SetButtonCount(int count) {
    while (ButtonCount() < count) {
        new TColorGroupButton(this);
    }
    while (ButtonCount() > count) {
        delete m_buttons.back();
    }
}

// Brings buttons, captions and selection into line with m_items, reusing existing buttons and
// adding or deleting only at the end of the list.
void TColorCustomRadioGroup::UpdateButtons() {
    SetButtonCount(int(m_items.size()));
    for (int i = 0; i < ButtonCount(); ++i) {
        m_buttons[i]->setText(m_items[i]);
        m_buttons[i]->SetWordWrap(m_wordWrap);
    }
    if (TColorGroupButton* selected = GetButtons(m_itemIndex)) {
        // Restoring the selection is not a choice by the user, so ButtonClick is muted and OnClick
        // stays silent.
        m_updating = true;
        selected->setChecked(true);
        m_updating = false;
    }
    ArrangeButtons();
    update();
}

void TColorCustomRadioGroup::ArrangeButtons() {
    // An empty list would make perColumn zero and the divisions below fail.
    if (m_buttons.empty() || m_destroying) {
        return;
    }
    const int fontHeight = QFontMetrics(font()).height();
    const int count = ButtonCount();
    // Rounded up, and filled column by column: five buttons in two columns give three rows, with 0
    // to 2 on the left and 3 and 4 on the right.
    const int perColumn = (count + m_columns - 1) / m_columns;
    const int buttonWidth = (width() - 10) / m_columns;
    // Height left under the caption. A group 120 high with a 15-pixel font has 100; three rows get
    // 33 each, and half of the remainder, here 0, is added to the top margin of 16.
    const int space = height() - fontHeight - 5;
    const int buttonHeight = space / perColumn;
    const int topMargin = fontHeight + 1 + (space % perColumn) / 2;
    for (int i = 0; i < count; ++i) {
        int left = (i / perColumn) * buttonWidth + 8;
        if (layoutDirection() == Qt::RightToLeft) {
            // Mirrors the column: in a group 210 wide with two columns of 100, a left of 8 becomes
            // 102.
            left = width() - left - buttonWidth;
        }
        const int top = (i % perColumn) * buttonHeight + topMargin;
        TColorGroupButton* button = m_buttons[i];
        button->setGeometry(left, top, buttonWidth, buttonHeight);
        button->setLayoutDirection(layoutDirection());
        button->show();
    }
}

// The single place where a newly checked button becomes the selection, whether the user or
// SetItemIndex checked it.
void TColorCustomRadioGroup::ButtonClick(TColorGroupButton* button) {
    if (m_updating) {
        return;
    }
    // Only one button is checked at a time.
    for (TColorGroupButton* other : m_buttons) {
        if (other != button && other->isChecked()) {
            m_updating = true;
            other->setChecked(false);
            m_updating = false;
        }
    }
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
    // The position in the list is the item index, because UpdateButtons gives button i the text of
    // item i.
    m_itemIndex = int(it - m_buttons.begin());
    if (OnClick) {
        // Runs last, so the handler already finds the new index and just one checked button.
        OnClick();
    }
}

void TColorCustomRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

void TColorCustomRadioGroup::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    // The font sets the space kept for the caption and the direction sets the order of columns, so
    // both call for a new layout.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        ArrangeButtons();
    } else if (event->type() == QEvent::EnabledChange) {
        for (TColorGroupButton* button : m_buttons) {
            // A button created in a disabled group was disabled explicitly, and Qt does not lift
            // that when the parent is enabled again; it has to be set on the button itself.
            button->setEnabled(isEnabled());
        }
    }
}

}  // namespace Fennick
