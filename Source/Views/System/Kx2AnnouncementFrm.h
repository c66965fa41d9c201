#pragma once

#include "FormChild.h"
#include "FrameKx2Base.h"
#include "Kx2FunctionBase.h"

#include <QPointer>
#include <QString>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TEmbeddedWB;

// The broker pages a user must read: 0 the risk disclosure, 1 the data (market-data) risk
// disclaimer, 2 the announcement, 3 the consent form. Each is a web page named by a CLIENT
// APP setting; the consent form may instead be a local text file, shown in a read-only memo.
// The user agrees, disagrees or closes; the consent answer is recorded on the broker's side
// through the order server.
class TKx2AnnouncementFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    enum Kind { RiskDisclosure = 0, DataDisclaimer = 1, Announcement = 2, ConsentForm = 3 };

    TKx2AnnouncementFrm(QWidget* owner, bool withDisagree, int kind);

    bool GetIsDialog() const override { return true; }
    QString GetTitleCaption() const override;
    int GetBorderIcons() const override;
    QRect GetDefaultSize() const override { return QRect(0, 0, 820, 630); }
    void ProcessShowEvent(QObject* sender) override;

    bool ConsentFromFile() const { return m_consentFile; }
    TEmbeddedWB* Browser() const;
    QPlainTextEdit* Memo() const;
    // The page value of the kind (CLIENT APP), as loaded.
    QString PageValue() const { return m_page; }

    void btnAgreeClick();
    void btnDisagreeClick();
    void BrowserLoadEnd();

    QWidget* Panel1 = nullptr;
    QCheckBox* cbDisplay = nullptr;
    QPushButton* btnAgree = nullptr;
    QPushButton* btnDisagree = nullptr;

private:
    void loadConfig();
    void loadMemo(const QString& path);
    void recordConsent(const QString& result);
    void setHostResult(int result);

    int m_kind;
    bool m_consentFile = false;
    QString m_page;
    QPointer<TEmbeddedWB> m_browser;
    QPointer<QPlainTextEdit> m_memo;
};

// The host window of one page. Stay-on-top keeps it above the desktop that opens it at
// start-up.
class TAnnouncementForm : public TFormChild {
    Q_OBJECT
public:
    TAnnouncementForm(QWidget* owner, bool withDisagree, int kind, bool stayOnTop = false);
    TKx2AnnouncementFrm* Page() const { return m_page; }
    void FormCreate() {}

private:
    TKx2AnnouncementFrm* m_page;
};

// The Help menu's three pages.
class TAnnouncementFunc : public TKx2FunctionBase {
public:
    QString GetFunctionName() const override { return QStringLiteral("Risk Disclosure"); }
    int GetFunctionCategory() const override { return 11; }
    int GetFunctionMenuItemIndex() const override { return 2; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsVisible() const override;
    void Execute(QObject* sender) override;
};

class TDataDisclaimerFunc : public TKx2FunctionBase {
public:
    QString GetFunctionName() const override { return QStringLiteral("Data Risk Disclosure"); }
    int GetFunctionCategory() const override { return 11; }
    int GetFunctionMenuItemIndex() const override { return 3; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsVisible() const override;
    void Execute(QObject* sender) override;
};

class TAnnouncementExFunc : public TKx2FunctionBase {
public:
    QString GetFunctionName() const override { return QStringLiteral("Announcement"); }
    int GetFunctionCategory() const override { return 11; }
    int GetFunctionMenuItemIndex() const override { return 4; }
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override;
    bool GetIsVisible() const override;
    void Execute(QObject* sender) override;
};

// Registers the three functions with the main control under the Help menu (category 11), in
// menu order. The program calls it once at start-up.
void RegisterAnnouncementFunctions();

// Shows one page modally and returns the dialog's result (1 agreed or closed, 2 disagreed).
int ShowAnnouncement(QWidget* owner, bool withDisagree, int kind, bool stayOnTop = false);
