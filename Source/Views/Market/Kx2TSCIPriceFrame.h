#pragma once

#include "FrameKx2Base.h"

class TVendorQuotePage;

// The TSCI quote pages ("TSCI", Market menu) in the embedded browser: the delayed page of
// the broker's organisation, or with "TSCIRTPRICE" the real-time pages logged in with the
// broker's key; a price picked on a page ("SP" title) fills the order tickets.
class TKx2TSCIPriceFrame : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2TSCIPriceFrame(QWidget* owner = nullptr);
    ~TKx2TSCIPriceFrame() override;

    QString GetFrameName() const override { return QStringLiteral("TSCI"); }
    int GetFrameCategory() const override { return 4; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 615, 390); }
    // "TSCIPRICE", or the real-time right where the session holds that one instead.
    QString GetRequireEntitlement() const override;
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void LoginVendor();
    void OnTitleChange(const QString& title);
    static bool CopyPrice(const QString& symbol, const QString& price);
    static QString LanguageCode(int language);
    // The delayed page's address: the login address, "?" unless it ends with one, then
    // the organisation and the language.
    static QString DelayedAddress(const QString& loginURL, const QString& broker,
                                  const QString& language);

    TVendorQuotePage* Page() const { return m_page; }

private:
    TVendorQuotePage* m_page = nullptr;
};
