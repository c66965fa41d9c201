#include "NotLiveMark.h"

#include <QEvent>

TNotLiveMark::TNotLiveMark(std::initializer_list<TLinkState::TFeed> feeds, QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("NotLiveMark"));
    setText(TLinkWatch::NotLiveText());
    setStyleSheet(QStringLiteral("QLabel { color: white; background: #c00000; padding: 2px 4px; }"));
    m_watch = std::make_unique<TLinkWatch>(feeds, [this](bool live) { follow(live); });
    setVisible(!m_watch->Live());
}

void TNotLiveMark::follow(bool live) {
    if (live && OnBack)
        OnBack();
    // A view kept from an earlier session says it in the language of this one.
    if (!live)
        setText(TLinkWatch::NotLiveText());
    if (m_overlay && !live)
        fitOver();
    setVisible(!live);
}

TNotLiveMark* TNotLiveMark::Overlay(QWidget* view, std::initializer_list<TLinkState::TFeed> feeds) {
    auto* mark = new TNotLiveMark(feeds, view);
    mark->m_overlay = true;
    mark->setAlignment(Qt::AlignCenter);
    view->installEventFilter(mark);
    mark->fitOver();
    return mark;
}

bool TNotLiveMark::eventFilter(QObject* watched, QEvent* event) {
    // The view's own children are laid out after the mark was made: it stays on top of them.
    if (m_overlay && watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
         event->type() == QEvent::ChildAdded || event->type() == QEvent::LayoutRequest))
        fitOver();
    return QLabel::eventFilter(watched, event);
}

void TNotLiveMark::fitOver() {
    QWidget* view = parentWidget();
    if (!view)
        return;
    setGeometry(0, 0, view->width(), sizeHint().height());
    raise();
}
