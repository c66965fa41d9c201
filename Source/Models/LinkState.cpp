/*
 * Maps service names to feeds and remembers whether each reported link is up. SetLink and Clear
 * change the map and then fire the notifier; each TLinkWatch answers by asking IsLive again. A
 * watch passes on only changes in the combined state of its feeds.
 */
#include "LinkState.h"

#include "rtLanguageModule.h"

namespace {
std::unique_ptr<TLinkState> g_linkState;
}

TLinkState& TLinkState::GetInstance() {
    if (!g_linkState)
        g_linkState = std::make_unique<TLinkState>();
    return *g_linkState;
}

void TLinkState::ResetInstance() {
    g_linkState.reset();
}

bool TLinkState::FeedOf(const QString& service, TFeed& feed) {
    static const QHash<QString, TFeed> feeds = {
        {QStringLiteral("ORD"), OrderFeed},          {QStringLiteral("ORDDDS"), OrderFeed},
        {QStringLiteral("ITS"), OrderFeed},          {QStringLiteral("ACCTDDS"), OrderFeed},
        {QStringLiteral("PRCDDS"), PriceFeed},       {QStringLiteral("STOCKPRCDDS"), PriceFeed},
        {QStringLiteral("FUTUREPRCDDS"), PriceFeed}, {QStringLiteral("MARGIN"), MarginFeed},
        {QStringLiteral("MARGINCALL"), MarginFeed},
    };
    // Names match in any letter case; feed is left untouched when the service is unknown.
    const auto it = feeds.constFind(service.toUpper());
    if (it == feeds.constEnd())
        return false;
    feed = *it;
    return true;
}

void TLinkState::SetLink(const QString& service, bool up) {
    TFeed feed;
    if (!FeedOf(service, feed))
        return;
    const QString key = service.toUpper();
    const auto known = m_links.constFind(key);
    // A first report counts as a change even when the link is up. This is worked out before the
    // insert, which may invalidate the iterator.
    const bool changed = known == m_links.constEnd() || *known != up;
    m_links.insert(key, up);
    if (changed)
        m_notifier.FireEvent(this);
}

void TLinkState::Clear() {
    m_links.clear();
    m_notifier.FireEvent(this);
}

// With "ORD" up and "ITS" down, OrderFeed is not live. With nothing reported, it is.
bool TLinkState::IsLive(TFeed feed) const {
    for (auto it = m_links.constBegin(); it != m_links.constEnd(); ++it) {
        TFeed of;
        if (!it.value() && FeedOf(it.key(), of) && of == feed)
            return false;
    }
    return true;
}

bool TLinkState::IsLive(std::initializer_list<TFeed> feeds) const {
    for (const TFeed feed : feeds)
        if (!IsLive(feed))
            return false;
    return true;
}

TNotifyHandle TLinkState::Listen(std::function<void()> changed, TObjectRef owner) {
    return m_notifier.Listen([changed = std::move(changed)](TObjectRef, TObjectRef) { changed(); },
                             owner);
}

TLinkWatch::TLinkWatch(std::initializer_list<TLinkState::TFeed> feeds,
                       std::function<void(bool live)> changed)
    : m_feeds(feeds), m_changed(std::move(changed)) {
    TLinkState& state = TLinkState::GetInstance();
    // The starting state is read here without calling m_changed; the owner gets it from Live().
    m_live = state.IsLive(feeds);
    m_handle = state.Listen([this] { check(); }, this);
}

void TLinkWatch::check() {
    bool live = true;
    // Each feed is asked singly because a QList cannot be passed as an initializer_list.
    for (const TLinkState::TFeed feed : std::as_const(m_feeds))
        live = live && TLinkState::GetInstance().IsLive(feed);
    // If a second feed drops while the first is down, the combined state stays false and the owner
    // hears nothing new.
    if (live == m_live)
        return;
    // Stored before the call, so Live() already agrees inside the callback.
    m_live = live;
    if (m_changed)
        m_changed(live);
}

QString TLinkWatch::NotLiveText() {
    return rt::moduleText(QStringLiteral("Not live: server link down"));
}
