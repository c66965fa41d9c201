#pragma once

#include "ChangeNotifier.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

// The state of the program's links to the broker's servers, one state for every reader: the
// main window reports each link's connect and loss here as it presents them on the status
// bar, and a view whose figures come over a link asks whether its feed is live and hears
// every change, so it marks its figures as not live while their link is down.
class TLinkState {
public:
    // What a link carries: orders, trades and positions; prices; margin figures.
    enum TFeed { OrderFeed, PriceFeed, MarginFeed };

    static TLinkState& GetInstance();
    static void ResetInstance();

    // A link of a service ("ORD", "ORDDDS", "ITS", "PRCDDS", "MARGINCALL", ...) came up or
    // went down; listeners hear it when the state changes.
    void SetLink(const QString& service, bool up);
    // A new session: no link of the last one counts (listeners stay and hear it).
    void Clear();
    // Live while every link of the feed that has been reported is up: a feed the mode has no
    // link for has nothing to lose.
    bool IsLive(TFeed feed) const;
    bool IsLive(std::initializer_list<TFeed> feeds) const;

    // The feed a service's link carries; false for a link no figure view reads (history,
    // back office).
    static bool FeedOf(const QString& service, TFeed& feed);

    [[nodiscard]] TNotifyHandle Listen(std::function<void()> changed, TObjectRef owner);

private:
    QHash<QString, bool> m_links;  // upper-case service -> up
    TChangeNotifier m_notifier;
};

// A view's watch on the feeds its figures come over: `changed` hears false when one of them
// goes down and true when they are all back.
class TLinkWatch {
public:
    TLinkWatch(std::initializer_list<TLinkState::TFeed> feeds, std::function<void(bool live)> changed);
    TLinkWatch(const TLinkWatch&) = delete;
    TLinkWatch& operator=(const TLinkWatch&) = delete;

    bool Live() const { return m_live; }
    // The text a view shows in place of its status while its figures are not live.
    static QString NotLiveText();

private:
    void check();

    QList<TLinkState::TFeed> m_feeds;
    std::function<void(bool live)> m_changed;
    bool m_live = true;
    TNotifyHandle m_handle;
};
