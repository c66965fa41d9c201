#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPushButton;
class TEmbeddedWB;
class TFrameKx2Base;
class QWidget;

// The vendor's password library: it turns "USER@BROKER" into the password of the vendor's
// portal for that user.
class TVendorPasswordSource {
public:
    virtual ~TVendorPasswordSource() = default;
    // Empty when the library gives none.
    virtual QString AutoPassword(const QByteArray& userAtBroker) = 0;
};

// What tells the vendors' portals apart.
struct TVendorPortal {
    const char* section;      // of the application profile
    const char* titlePrefix;  // a page title of this form is a trade link's order
    int symbolCut;            // characters before the symbol in the title's first item
    int priceItem;            // the title item holding the price
};

// The part the vendor quote views share: the portal page in the embedded browser, the
// automatic login and the order tickets filled from the page's trade links.
class TVendorQuotePage : public QObject {
    Q_OBJECT
public:
    TVendorQuotePage(QWidget* host, const TVendorPortal& portal);
    ~TVendorQuotePage() override;

    // Lays the view out: the browser over its whole client area with the status bar (when
    // given) below, and (unless told not to) the view's close button out of sight, raising
    // its close request; the close button, or nullptr without one.
    QPushButton* LayOut(TFrameKx2Base* view, QWidget* statusBar,
                        std::function<void()> loadEnd,
                        std::function<void(const QString&)> titleChange,
                        bool keyboardClose = true);

    TEmbeddedWB* Browser() const { return m_browser; }
    // False when the browser runs no script (the plain browser).
    bool ExecuteJS(QObject* sender, const QString& script);
    void OpenURL(const QString& address);
    QString LocationURL() const;
    QString setting(const char* key) const;

    // Makes the password source of a library file; tests install their own (nullptr puts
    // the library loader back).
    using TPasswordLoader =
        std::function<std::unique_ptr<TVendorPasswordSource>(const QString& file)>;
    static void SetPasswordLoader(TPasswordLoader loader);
    // The password of the user at the broker from the library named by the section's
    // "PWDDLLName"; empty (and logged) when the library or its entry is missing. A library
    // is loaded once for the run; a name that fails to load keeps the entry of an earlier
    // load.
    QString Password(const QString& user, const QString& broker);

    // Posts the login form to the section's "loginURL". The form goes only to an https
    // address (or this machine) and only with a password; a refused login is logged and
    // nothing is sent. The address used, empty when refused.
    QString Login(const QList<QPair<QString, QString>>& fields, const QString& password);
    // Posts a login form to an address of the section (read by the setting named `key`,
    // which the log names), under the same rule on the address but with or without a
    // password; the address used, empty when refused.
    QString PostLogin(const char* key, const QString& address,
                      const QList<QPair<QString, QString>>& fields);
    // Opens a page of the portal by GET; its titles count as the portal's.
    void OpenPortalPage(const QString& address);
    // The fields joined as an application/x-www-form-urlencoded body of their ANSI text.
    static QString formText(const QList<QPair<QString, QString>>& fields);

    // The items of a title of the portal's form ("T#00005;52.35;B" gives three), or an
    // empty list for another title or one of a page outside the portal's origin.
    QStringList titleItems(const QString& title) const;
    // Symbol and price of an order title of at least three items, or false.
    bool titleQuote(const QStringList& items, QString& symbol, QString& price) const;

    // Fills the order tickets with a symbol and price picked on the page, as a price picked
    // in a quote frame would; false when either does not parse or the symbol is unknown.
    static bool HandleCopyPrice(const QString& symbol, const QString& price);
    // The vendor pages' price pick: the price goes into attribute 1001 of the symbol's live
    // item (one to four digits padded to five) and that attribute is announced to the
    // attribute-selection listeners. A symbol that is not one or a price that is not a
    // positive number is ignored with one log line; false then.
    static bool CopyPrice(const QString& symbol, const QString& price);

    // The address of a page opened after login (tests).
    QString LoginAddress() const { return m_loginAddress; }

private:
    QString postLogin(const char* key, const QString& address,
                      const QList<QPair<QString, QString>>& fields, bool passwordNeeded,
                      const QString& password);

    TVendorPortal m_portal;
    TEmbeddedWB* m_browser = nullptr;
    QString m_loginAddress;
};
