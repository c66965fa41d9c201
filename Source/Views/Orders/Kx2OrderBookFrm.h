#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "ZubButton.h"

#include <QPointer>

#include <vector>

class TOrderBookContainerPro;
class TOrderBookControl;
class TZubButton;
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
    // The main window's Next and Prev step through the open books.
    bool GetIsLoop() const override { return true; }
    // Not offered in DB-Mode to a supervisor whose orders load on demand.
    bool GetIsVisible() const override;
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
    // The base buttons plus show/hide (of the action buttons and filter bar) and save-template.
    QList<TZubButton*> GetZubButton() override;
    // With CLIENT APP SubEntitlement the book needs its own entitlement.
    QString GetRequireEntitlement() const override;
    // The active book is the one the main window's order auto-focus starts from; only the
    // active book's views show fill hints.
    void ProcessActivateEvent(QObject* sender) override;
    void ProcessDeactivateEvent(QObject* sender) override;
    // The main window hands the keyboard to the book: its current view's grid.
    void ProcessFocusComponent(int value) override;
    // A layout sent to the books on CID_RESETLAYOUT is taken by a book marked to wait for
    // one, once.
    void OnResetLayout(TObjectRef event);
    bool ResetLayoutPending = false;
    // A book of the default desktop starts unfiltered.
    void CustomAction(bool isDefaultLayout) override;

    // Related views opened from a row.
    virtual void OpenPositionView(QObject* sender, const QString& account);
    virtual void OpenAccountOrderBook(QObject* sender, const QString& account);
    virtual void OpenApproveHistory(QObject* sender, const QString& orderNo);
    // The filter text that opens a book on the account's orders still working: built by the
    // filter control's writer, so an account holding quotes or commas stays one value.
    static QString AccountOrderBookParam(const QString& account);
    // Shows or hides the action buttons and the current view's filter bar, by the show/hide
    // button's state.
    virtual void ApplyActionPanelVisibility();
    void SaveTemplateClick();
    void OnColorUpdate();
    void OnFontUpdate();
    TZubButton* ShowHideButton() const { return m_showHide; }
    TZubButton* SaveTemplateButton() const { return m_saveTemplate; }
    TOrderBookControl* Control() const { return m_control; }

    // The view shown now.
    TOrderBookFlyTreeView* View() const;
    TOrderBookContainerPro* Container() const { return m_container; }
    // Binds the views to an order list: loads them and listens to its changes and reloads.
    void BindOrderList(TZUBOrderBaseList* orderList);
    // Focuses and selects the order's row in the current view; false without such a row.
    bool SelectOrderInView(TzubOrder* order);
    // For a book embedded in an account's workspace: the views show one account alone, and
    // the book may stop following the account, symbol and order picked elsewhere.
    void SetAccountFilterOn(bool on);
    void SetAccountFilter(const QString& account);
    void StopAutoFilterListening();
    void StopOrderNoListening();
    // Tells the host window the caption now shown.
    void NotifyCaptionChanged();
    // Inside another view (an account's workspace) rather than in a window of its own.
    bool IsEmbedded() const;
    // Asks for the caption of a new book (unless a desktop layout is being restored).
    // False when the user cancelled the caption box: the book is not opened then.
    bool AskCaption();

    QString UserCaption;
    bool UserCaptionSet = false;

protected:
    // Books of other kinds bring their own container (built before the frame binds it) and
    // their own controller.
    TKx2OrderBookFrm(QWidget* owner, TOrderBookContainerPro* container);
    virtual TOrderBookControl* MakeControl(TZUBOrderBaseList* orderList);
    // The layout key of the views' text.
    virtual QString ViewsKey() const { return QStringLiteral("FormDate"); }
    // The keyboard actions stay for a supervisor whose orders load on demand.
    virtual bool KeysForSupervisor() const { return false; }
    void LoadClientAppSettings();

    TOrderBookContainerPro* m_container = nullptr;
    TOrderBookControl* m_control = nullptr;
    QPointer<TZubButton> m_showHide;
    QPointer<TZubButton> m_saveTemplate;
    bool m_hideTemplate = false;

private:
    void init();
    void listenToHub();

    QList<rt::TAction*> m_keyActions;
    TZUBOrderBaseList* m_list = nullptr;
    // The host window takes the buttons over and may free them before the frame.
    bool m_alertRegistered = false;
    bool m_activated = false;
    std::vector<TNotifyHandle> m_hub;
    // The picks followed from elsewhere: account and symbol (with the preference that turns
    // that on), and the order number.
    std::vector<TNotifyHandle> m_autoFilter;
    TNotifyHandle m_orderNo;
};
