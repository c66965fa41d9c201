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

    // The mark laid over the top edge of a view that shows live prices or a live book, above
    // whatever the view lays out there, so a view needs no room of its own for it. It goes
    // with the view.
    static TNotLiveMark* Overlay(QWidget* view, std::initializer_list<TLinkState::TFeed> feeds = {
                                                    TLinkState::PriceFeed});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(bool live);
    void fitOver();
    bool m_overlay = false;

    std::unique_ptr<TLinkWatch> m_watch;
};
