#pragma once

#include "LinkState.h"

#include <QLabel>

#include <functional>
#include <initializer_list>
#include <memory>

// The line a view of live figures shows above them while a link they come over is down: red,
// "Not live: server link down", hidden while the figures are live. When the links are back
// the view is asked to refill (OnBack), and the line goes once it has.
class TNotLiveMark : public QLabel {
public:
    TNotLiveMark(std::initializer_list<TLinkState::TFeed> feeds, QWidget* parent);

    bool Live() const { return m_watch->Live(); }
    std::function<void()> OnBack;

private:
    void follow(bool live);

    std::unique_ptr<TLinkWatch> m_watch;
};
