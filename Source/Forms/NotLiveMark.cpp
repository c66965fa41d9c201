#include "NotLiveMark.h"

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
    setVisible(!live);
}
