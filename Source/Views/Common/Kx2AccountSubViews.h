#pragma once

#include <QString>

#include <functional>

class QWidget;
class TFrameKx2Base;

// A view of another menu area that the account workspace shows on one of its tabs: the
// frame, and what the workspace asks of it. The area that owns the view makes it; the
// workspace sees only this, so neither area includes the other.
struct TKx2AccountSubView {
    TFrameKx2Base* Frame = nullptr;
    // The account typed or selected for the workspace; a view that shows it already
    // (whatever the letter case) reloads nothing.
    std::function<void(const QString& account)> SelectAccount;
    std::function<QString()> GetLayoutText;
    std::function<void(const QString& text)> SetLayoutText;
    // Whether its tab is the active page (a view that only works while seen).
    std::function<void(bool active)> SetActive;
    explicit operator bool() const { return Frame != nullptr; }
};

// The makers of the embedded views by name ("QuickOrderBook", "ClearTrade", "OrderBook"),
// registered by their areas when the program starts. They are not views of the registry:
// no menu offers them and no desktop layout opens them on their own.
class TKx2AccountSubViews {
public:
    // parent: the tab the view fills; autoAdjustCol: the workspace's column fitting.
    using Maker = std::function<TKx2AccountSubView(QWidget* parent, bool autoAdjustCol)>;
    static void Register(const QString& name, Maker maker);
    // An empty sub-view when no area registered the name.
    static TKx2AccountSubView Create(const QString& name, QWidget* parent, bool autoAdjustCol);
};
