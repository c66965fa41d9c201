#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

class TOrderBookFlyTreeView;
class TZUBOrderBaseList;

// The "Order Book" view of the main window: one grid view of the session's orders on the
// program's order list, loaded when it opens and again on every reload of the list, and
// following each change the list announces. Any number may be open at once.
class TKx2OrderBookFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OrderBookFrm(QWidget* owner = nullptr, TZUBOrderBaseList* orderList = nullptr);
    ~TKx2OrderBookFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Order Book"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 1170, 450); }
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;

    TOrderBookFlyTreeView* View() const { return m_view; }
    // Binds the view to an order list: loads it and listens to its changes and reloads.
    void BindOrderList(TZUBOrderBaseList* orderList);

    QString UserCaption;

private:
    void OrderListChanged(TObjectRef event);

    TOrderBookFlyTreeView* m_view = nullptr;
    TZUBOrderBaseList* m_list = nullptr;
    TNotifyHandle m_changes;
    TNotifyHandle m_reload;
};
