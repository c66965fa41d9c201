#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class TsubItem;
class TzubOrder;
struct TDispatchItem;

// "Alert Order Event": the refused and failed orders of the users CLIENT APP
// ErrWarnUserList names, one row each, newest on top, each a pending alert that flashes the
// registered windows until the dealer ticks its row.
class TKx2AlertOrderView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2AlertOrderView(QWidget* owner = nullptr);
    ~TKx2AlertOrderView() override;

    QString GetFrameName() const override { return QStringLiteral("Alert Order"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 320, 240); }
    // DB-Mode with a list of users to watch.
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    // Opens "ERRORD_<user>" on the user's order distribution for every trimmed id of the
    // comma list; nothing without that server.
    void Subscribe(const QString& users);
    void OnAlertData(TsubItem* item);
    void AlertOrdListClickCheck(int row);
    void ApplyColors();
    // The key of the row at the index (rows are numbered from the bottom, the first one 1).
    QString AlertKey(int index) const;

    QListWidget* AlertOrdList = nullptr;
    // Bound to the hub's error-alert dispatch; tests bind their own.
    std::function<void(QObject* sender, const QString& kind, TDispatchItem* item)> OnAlert;
    QStringList WatchedUsers;
    QStringList PendingKeys;
    // The view's number, unique for the program's life: a key never names a later view.
    const int ViewId;

private:
    void fire(TzubOrder* order, const QString& key, int value);
    void setUp();

    QHash<QString, TsubItem*> m_subscriptions;
    std::vector<std::unique_ptr<TzubOrder>> m_orders;
    TNotifyHandle m_colour;
    bool m_registered = false;
    bool m_syncing = false;
};
