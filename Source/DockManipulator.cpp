/*
 * Shows ten small top-level windows as docking guides during a drag and tells which one is under
 * the cursor. Guides 0 to 4 belong to the main window's sides and centre, 5 to 9 surround the
 * current target. A new target recomputes the rectangles, which both place the guide windows and
 * serve as their hit areas, so a guide that does not apply is parked off screen. Highlighting
 * swaps a guide's artwork and fades its opacity with the indicator's own timer.
 */
#include "DockManipulator.h"

#include "rtDocking.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const char* const kGuideNames[] = {"VSDOCKLEFT",       "VSDOCKTOP",         "VSDOCKRIGHT",
                                   "VSDOCKBOTTOM",     "VSDOCKFILL",        "VSDOCKINSIDELEFT",
                                   "VSDOCKINSIDETOP",  "VSDOCKINSIDERIGHT", "VSDOCKINSIDEBOTTOM",
                                   "VSDOCKINSIDEFILL"};

// Placeholder artwork: a rounded panel with an arrow (or a square for the fill guides),
// magenta everywhere else.
QPixmap drawGuide(int index, bool active) {
    const int size = index == 4 ? 31 : 41;
    QPixmap image(size, size);
    image.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(active ? QColor(0xFF, 0xE0, 0x80) : QColor(0xF0, 0xF0, 0xF0));
    painter.drawRoundedRect(QRectF(1, 1, size - 3, size - 3), 4, 4);
    painter.setBrush(QColor(0x30, 0x60, 0xC0));
    const QPointF c(size / 2.0, size / 2.0);
    const int side = index >= 5 ? index - 5 : index;  // 0 left, 1 top, 2 right, 3 bottom, 4 fill
    if (side == 4) {
        painter.drawRect(QRectF(c.x() - 6, c.y() - 6, 12, 12));
    } else {
        QPainterPath arrow;
        // The arrow is drawn pointing left, and each quarter turn clockwise moves it on to top,
        // right and bottom, in step with side.
        arrow.moveTo(-8, 0);
        arrow.lineTo(2, -7);
        arrow.lineTo(2, 7);
        arrow.closeSubpath();
        painter.translate(c);
        painter.rotate(90.0 * side);
        painter.drawPath(arrow);
    }
    return image;
}

}  // namespace

const TImageListDIB& TImageListDIB::Guides(bool active) {
    // Made once and kept to the end of the process: pixmaps must not outlive the application.
    static const TImageListDIB* normal = new TImageListDIB(false);
    // Both sets are drawn on the first call, whichever is asked for, so that call needs a running
    // GUI application. Indicators keep plain pointers to the lists, which stay valid because the
    // lists are not freed.
    static const TImageListDIB* highlighted = new TImageListDIB(true);
    return active ? *highlighted : *normal;
}

TImageListDIB::TImageListDIB(bool active) {
    for (int i = 0; i < 10; ++i) {
        m_images.append(drawGuide(i, active));
        LastResource = (active ? QString("ACTIVE") : QString()) + QString::fromLatin1(kGuideNames[i]);
    }
}

// The indicator has no parent widget, so its creator must free it. The window flags and the
// show-without-activating attribute keep it from taking the focus in the middle of a drag.
TDockIndicator::TDockIndicator(const TImageListDIB* images, int imageIndex,
                               const TImageListDIB* activeImages)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      ImageIndex(imageIndex), m_images(images), m_activeImages(activeImages) {
    setObjectName(QString("DockIndicator%1").arg(imageIndex));
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    resize(m_images->Image(imageIndex).size().expandedTo(QSize(1, 1)));
    m_fadeTimer = new QTimer(this);
    m_fadeTimer->setInterval(25);
    connect(m_fadeTimer, &QTimer::timeout, this, [this] { FadeTick(); });
}

void TDockIndicator::setAlpha(int alpha) {
    m_alpha = std::clamp(alpha, 0, 255);
    setWindowOpacity(m_alpha / 255.0);
}

void TDockIndicator::InternalShow(bool show) {
    if (show) {
        update();
        QWidget::show();
        raise();
    } else {
        QWidget::hide();
    }
}

// A running fade is stopped first, or its next tick would overwrite the new opacity. With alpha 0
// the window is neither shown nor hidden, just made transparent.
void TDockIndicator::MakeVisible(int alpha) {
    m_fadeTimer->stop();
    setAlpha(alpha);
    if (alpha != 0)
        InternalShow(true);
}

void TDockIndicator::Fade(int targetAlpha, int durationMs) {
    m_fadeTimer->stop();
    durationMs = std::max(25, durationMs);
    // Even with nothing to fade the call has to reach InternalShow, whose update() repaints a
    // guide that has just changed its artwork.
    if (targetAlpha == m_alpha) {
        InternalShow(targetAlpha != 0);
        return;
    }
    // From 255 to 128 in 250 ms gives m_ticks 9 and m_step 12.7. The first tick sets 128 + 114 =
    // 242; the tenth, with m_ticks at 0, sets exactly 128. Fading in makes m_step negative and
    // uses the same formula.
    m_ticks = durationMs / 25 - 1;
    m_step = 25.0 * (m_alpha - targetAlpha) / durationMs;
    m_target = targetAlpha;
    m_fadeTimer->start();
    InternalShow(true);
}

void TDockIndicator::FadeTick() {
    // Opacity is worked out backwards from the target and not added up, so rounding errors do not
    // build up.
    setAlpha(int(std::lround(m_ticks * m_step)) + m_target);
    --m_ticks;
    if (m_ticks < 0) {
        m_fadeTimer->stop();
        if (m_alpha == 0)
            InternalShow(false);
    }
}

// A hidden guide must not go on fading; its opacity stays where it was until MakeVisible or Fade
// changes it.
void TDockIndicator::hideEvent(QHideEvent* event) {
    m_fadeTimer->stop();
    QWidget::hideEvent(event);
}

void TDockIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QPixmap image = (Highlighted ? m_activeImages : m_images)->Image(ImageIndex);
    if (image.isNull())
        return;
    // Magenta is the see-through colour of the artwork.
    image.setMask(image.createMaskFromColor(QColor(0xFF, 0x00, 0xFF)));
    painter.drawPixmap(0, 0, image);
}

TDockManipulator::TDockManipulator(rt::TDockClient* dragClient, rt::TDockServer* server)
    : m_dragClient(dragClient), m_server(server) {
    // The slots must exist before RefreshDockIndicators indexes them, and OnHostResize must run
    // before it because the rectangles are built on m_hostOrigin.
    for (int i = 0; i < 10; ++i)
        m_indicators.append(nullptr);
    OnHostResize();
    m_targetRect = m_hostRect;
    m_targetOrigin = QPoint(0, 0);
    RefreshDockIndicators();
    m_activeStyle = GuideNone;
}

TDockManipulator::~TDockManipulator() {
    for (TDockIndicator* indicator : m_indicators) {
        if (indicator)
            indicator->deleteLater();
    }
}

QDockWidget* TDockManipulator::TargetWindow() const {
    return m_targetWindow;
}

void TDockManipulator::OnHostResize() {
    if (!m_server)
        return;
    QMainWindow* host = m_server->Host();
    // Guides are placed from the panels' geometry: have a pending layout done first.
    for (QMainWindow* window : {host, m_server->Centre()}) {
        if (QLayout* layout = window->layout())
            layout->activate();
    }
    m_hostOrigin = host->mapToGlobal(QPoint(0, 0));
    m_hostRect = QRect(QPoint(0, 0), host->size());
}

void TDockManipulator::Show(int alpha, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier)
        return;
    for (TDockIndicator* indicator : m_indicators) {
        if (indicator)
            indicator->MakeVisible(alpha);
    }
}

void TDockManipulator::Hide() {
    for (TDockIndicator* indicator : m_indicators) {
        if (indicator)
            indicator->InternalShow(false);
    }
}

void TDockManipulator::SetTargetControl(QDockWidget* window, int panel,
                                        Qt::KeyboardModifiers modifiers) {
    if ((modifiers & Qt::ControlModifier) || !m_server)
        return;
    if (m_dragClient && window == m_dragClient->DockWidget())
        return;
    if (window == m_targetWindow && panel == m_targetPanel)
        return;
    m_targetWindow = window;
    m_targetPanel = panel;
    // m_outerOnly decides between two groups: when set, guide 4 may show and 5 to 9 go off screen,
    // otherwise the reverse. It stays set with no target at all and over an empty centre panel
    // (4); over a window or another panel the inner guides may appear.
    m_outerOnly = true;
    QMainWindow* host = m_server->Host();
    if (window) {
        m_targetRect = QRect(QPoint(0, 0), window->size());
        m_targetOrigin = window->mapTo(host, QPoint(0, 0));
        m_outerOnly = false;
    } else if (panel >= 0) {
        const QRect bounds = m_server->PanelScreenRect(panel);
        m_targetRect = QRect(QPoint(0, 0), bounds.size());
        // Screen coordinates are turned back into main-window ones, since GetDockRect adds the
        // origin itself.
        m_targetOrigin = host->mapFromGlobal(bounds.topLeft());
        m_outerOnly = panel == 4 && m_server->DockedWindows(4).isEmpty();
    }
    RefreshDockIndicators(modifiers);
}

void TDockManipulator::RefreshDockIndicators(Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier)
        return;
    for (int i = 0; i < 10; ++i) {
        if (!m_indicators[i])
            m_indicators[i] = new TDockIndicator(&TImageListDIB::Guides(false), i,
                                                 &TImageListDIB::Guides(true));
        m_indicators[i]->setGeometry(GetDockRect(i));
    }
}

int TDockManipulator::FindDockStyle(const QPoint& screenPos) const {
    // Where rectangles overlap the lower number wins: guide 9 begins at cx - 26 and guide 5 ends
    // at cx - 20, so a point at cx - 22 on the middle line is guide 5.
    for (int i = 0; i < 10; ++i) {
        if (m_indicators[i] && m_indicators[i]->geometry().contains(screenPos))
            return i;
    }
    return GuideNone;
}

void TDockManipulator::SetActiveStyle(int index) {
    if (index == m_activeStyle)
        return;
    if (m_activeStyle < GuideNone && m_indicators[m_activeStyle]) {
        m_indicators[m_activeStyle]->Highlighted = false;
        m_indicators[m_activeStyle]->Fade(128, 250);
    }
    m_activeStyle = index;
    if (index < GuideNone && m_indicators[index]) {
        m_indicators[index]->Highlighted = true;
        m_indicators[index]->Fade(255, 200);
    }
}

bool TDockManipulator::StyleEnabled(int index) const {
    if (!m_dragClient || !m_server)
        return index >= 0 && index < GuideNone;
    // A side guide is offered just while its panel is empty; beside docked windows the inner
    // guides do the work. Panels count right before top, so guide 1 asks for panel 2 and guide 2
    // for panel 1, as in TDockDrag::Drop.
    auto emptySide = [this](int panel) { return m_server->DockedWindows(panel).isEmpty(); };
    switch (index) {
    case 0: return m_dragClient->LeftDock && emptySide(0);
    case 1: return m_dragClient->TopDock && emptySide(2);
    case 2: return m_dragClient->RightDock && emptySide(1);
    case 3: return m_dragClient->BottomDock && emptySide(3);
    case 4: return m_dragClient->CustomDock;
    case 5: case 6: case 7: case 8: case 9: return m_dragClient->EachOtherDock;
    default: return false;
    }
}

QRect TDockManipulator::GetDockRect(int index) const {
    // Guides that do not apply stay off screen.
    const QRect offScreen(QPoint(-41, -41), QSize(41, 41));
    if (!StyleEnabled(index) || !m_server)
        return offScreen;
    // P: the centre panel in main-window coordinates, O: the main window's client origin.
    const QRect centre = m_server->Centre()->geometry();
    // Left plus width is the edge past the last pixel, one more than QRect::right(): 100 + 600
    // gives 700, not 699.
    const int pLeft = centre.left(), pTop = centre.top();
    const int pRight = centre.left() + centre.width(), pBottom = centre.top() + centre.height();
    const QPoint o = m_hostOrigin;
    const int midTop = (pBottom - pTop) / 2 + o.y() + pTop - 20;
    const int midLeft = (pRight - pLeft) / 2 + o.x() + pLeft - 20;
    auto rect = [](int left, int top, int right, int bottom) {
        return QRect(left, top, right - left, bottom - top);
    };
    switch (index) {
    case 0: return rect(o.x(), midTop, o.x() + 32, midTop + 29);
    case 1: return rect(midLeft, o.y(), midLeft + 29, o.y() + 32);
    case 2: {
        // The right and bottom guides hang on the centre panel's edge, 9 pixels inside it, while
        // left and top sit at the main window's own edge. With pRight 700 and an origin at x 10
        // the guide spans 669 to 701.
        const int right = pRight + o.x() - 9;
        return rect(right - 32, midTop, right, midTop + 29);
    }
    case 3: {
        const int bottom = pBottom + o.y() - 9;
        return rect(midLeft, bottom - 32, midLeft + 29, bottom);
    }
    case 4:
        if (!m_outerOnly)
            return offScreen;
        return rect(midLeft, midTop, midLeft + 31, midTop + 31);
    default: break;
    }
    if (m_outerOnly)
        return offScreen;
    // This is the centre of the target on screen. A 300 x 200 target at (200, 100) with the origin
    // at (10, 30) gives (360, 230); guide 5 then starts at (311, 210) and guide 9 at (334, 204).
    const int cx = m_targetRect.width() / 2 + m_targetOrigin.x() + o.x();
    const int cy = m_targetRect.height() / 2 + m_targetOrigin.y() + o.y();
    switch (index) {
    case 5: return QRect(cx - 49, cy - 20, 30, 29);
    case 6: return QRect(cx - 20, cy - 49, 29, 30);
    case 7: return QRect(cx + 9, cy - 20, 30, 29);
    case 8: return QRect(cx - 20, cy + 9, 29, 30);
    case 9: return QRect(cx - 26, cy - 26, 35, 35);
    default: return offScreen;
    }
}
