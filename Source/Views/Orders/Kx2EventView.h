#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QSet>

#include <functional>
#include <vector>

class QListWidget;
class TNewOpenAccount;
class TzubOrder;

// "Event View": the inactive alert orders and the newly opened accounts, newest on top. One
// view for the program: closing its window keeps it, and it keeps collecting.
class TKx2EventViewFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2EventViewFrm(QWidget* owner = nullptr);
    ~TKx2EventViewFrm() override;

    QString GetFrameName() const override { return QStringLiteral("EventView"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 320, 240); }
    // Unless CLIENT APP ShowEventView starts with N.
    bool GetIsVisible() const override;
    // The one live view, made on the first open.
    TFrameKx2Base* Clone() override;

    // The orders the service offers to alert as inactive (action 51), then the new accounts.
    void Build();
    // The lines again, in the language just switched to.
    void LanguageChanged() override;
    QString LineOf(TzubOrder* order);
    void AddOrder(TzubOrder* order);
    void AddNewAccount(TNewOpenAccount* record);
    void OnInacAlertOrder(TObjectRef event);
    void OnNewAccount(TObjectRef event);
    void ApplyColors();

    static TKx2EventViewFrm* LiveView();
    // Tests: forget the live view (the caller frees it).
    static void ForgetLiveView();

    QListWidget* EventOrderList = nullptr;
    std::function<QList<int>(TzubOrder* order)> OnGetOrderActions;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void listen();

    QSet<QString> m_orders;
    QString m_writtenIn;  // the language module the lines were written from
    bool m_indexed = false;
    std::vector<TNotifyHandle> m_hub;
};
