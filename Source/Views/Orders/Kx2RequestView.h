#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <QSet>

class QListWidget;
class TzubOrder;

// "Request View": the dealer's log of cancel requests on FMS orders, one time-stamped line per
// new request, newest first. One instance collects the requests from its first opening to the
// end of the program, whether or not its window is open; it only shows, it sends nothing.
class TKx2RequestViewFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2RequestViewFrm(QWidget* owner = nullptr);
    ~TKx2RequestViewFrm() override;

    QString GetFrameName() const override { return QStringLiteral("RequestView"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return {0, 0, 400, 240}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("RequestView"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    // The working instance, made by the first Clone; nullptr before.
    static TKx2RequestViewFrm* Working();
    // Forgets the working instance (tests).
    static void ResetWorking();

    bool IsNewRequest(const TzubOrder* order);
    void AddRequestLine(const TzubOrder* order);
    void OnManualCancel(TObjectRef record);
    void LoadRequests();
    static QString GetRequestTime(const TzubOrder* order);
    QStringList Lines() const;
    void ColorUpdate();

    QListWidget* chklstRequestInfo = nullptr;

private:
    QSet<QString> m_pending;
    TNotifyHandle m_requests, m_colours;
};
