#pragma once

#include "FrameKx2Base.h"

class TBrowserFrame;

// The browser view with the event history page of one order. Opened from the menus it
// shows the history page of the user's language; opened for an order (the order book's
// request) it shows that order's page. Without the "OEOrderEventHistory" entitlement it
// loads nothing, however it was opened.
class TKx2OrderEventHistory : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OrderEventHistory(QWidget* owner = nullptr);
    ~TKx2OrderEventHistory() override;

    QString GetFrameName() const override { return "OrderEventHistoryFrame"; }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsVisible() const override;
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override;
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    void ReloadUrl() override;

    void LoadUrl(const QString& address);
    QString LoadedUrl() const { return m_url; }
    TBrowserFrame* Browser() const { return m_browser; }

    static bool Entitled();

private:
    TBrowserFrame* m_browser;
    QString m_url;
};
