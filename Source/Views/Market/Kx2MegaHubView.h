#pragma once

#include "FrameKx2Base.h"

class QPushButton;
class TVendorQuotePage;

// The MegaHub trading portal ("MegaHub", Market menu) in the embedded browser, logged in
// for the user; a trade link on its pages fills the order tickets.
class TKx2MegaHubFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2MegaHubFrame(QWidget* owner = nullptr);
    ~TKx2MegaHubFrame() override;

    QString GetFrameName() const override { return QStringLiteral("MegaHub"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 610, 400); }
    QString GetRequireEntitlement() const override { return QStringLiteral("MEGAHUB"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void initializeFrame();
    void WebBrowser1DocumentComplete();
    void WebBrowserTitleTextChange(const QString& title);
    static QString LanguageCode(int language, bool html5);
    bool Html5() const { return m_html5; }

    TVendorQuotePage* Page() const { return m_page; }
    QPushButton* but_Close = nullptr;

private:
    TVendorQuotePage* m_page = nullptr;
    bool m_html5 = false;
};
