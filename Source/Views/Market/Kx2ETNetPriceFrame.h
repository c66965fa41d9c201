#pragma once

#include "FrameKx2Base.h"

class TVendorQuotePage;

// The ETNet quote pages ("ETNet", Market menu) in the embedded browser, logged in with the
// user's vendor password from the vendor's password library; a price picked on a page
// ("SP" title) fills the order tickets.
class TKx2ETNetPriceFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2ETNetPriceFrame(QWidget* owner = nullptr);
    ~TKx2ETNetPriceFrame() override;

    QString GetFrameName() const override { return QStringLiteral("ETNet"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 640, 395); }
    QString GetRequireEntitlement() const override { return QStringLiteral("ETNeTPRICE"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void LoginVendor();
    void OnTitleChange(const QString& title);
    static bool CopyPrice(const QString& symbol, const QString& price);
    static QString LanguageCode(int language);

    TVendorQuotePage* Page() const { return m_page; }

private:
    TVendorQuotePage* m_page = nullptr;
};
