#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

class TOrderBookContainerPro;
class TOrderBookFlyTreeView;
class TZUBOrderBaseList;
class TzubOrder;

// The "Order Book" view of the main window: a container of named views of the session's
// orders with the action buttons the user is entitled to, on the program's order list,
// loaded when it opens and again on every reload of the list, and following each change
// the list announces. Any number may be open at once, each with its own caption and views.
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

    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void ProcessExecuteShortcut(int actionId) override;
    // The keyboard actions of the book (tags 501-529, category "Order Book"), each shown
    // only to a user entitled to what it does.
    QList<rt::TAction*> GetActionList() override;
    void ProcessFullScreenEvent(bool fullScreen) override;

    // The view shown now.
    TOrderBookFlyTreeView* View() const;
    TOrderBookContainerPro* Container() const { return m_container; }
    // Binds the views to an order list: loads them and listens to its changes and reloads.
    void BindOrderList(TZUBOrderBaseList* orderList);
    // Focuses and selects the order's row in the current view; false without such a row.
    bool SelectOrderInView(TzubOrder* order);
    // Asks for the caption of a new book (unless a desktop layout is being restored).
    void AskCaption();

    QString UserCaption;
    bool UserCaptionSet = false;

private:
    void OrderListChanged(TObjectRef event);
    void ViewAdded(TOrderBookFlyTreeView* view);

    TOrderBookContainerPro* m_container = nullptr;
    QList<rt::TAction*> m_keyActions;
    TZUBOrderBaseList* m_list = nullptr;
    TNotifyHandle m_changes;
    TNotifyHandle m_reload;
};
