#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "SysAdminWS.h"

#include <QStringList>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class TBroadcastMsgObj;

// "System Broadcast Message" (Tools): a dealer writes up to 140 characters and broadcasts
// them to chosen users or accounts, or to all of them with the right. Each receiving program
// shows a message addressed to its user in the broadcast receiver. A notification to named
// accounts carries a message id, so the account can mark it read; it is recorded in the
// day's message history and, on request, mailed through the administration service.
class TKx2BroadcastFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    static constexpr int MaxLength = 140;

    explicit TKx2BroadcastFrm(QWidget* owner = nullptr);
    ~TKx2BroadcastFrm() override;

    QString GetFrameName() const override { return QStringLiteral("SymBroadcaseMsg"); }
    int GetFrameCategory() const override { return 9; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QString GetRequireEntitlement() const override { return QStringLiteral("Broadcast"); }
    bool GetIsVisible() const override;
    bool GetIsMenuOffered() const override;
    QRect GetDefaultSize() const override { return QRect(0, 0, 460, 317); }
    TFrameKx2Base* Clone() override;
    // The first parameter is a comma text of ACCOUNT, MsgInfo, IsJustSendAcct, NeedCloseForm,
    // MsgID and RiskNotifyMsgFile.
    void SetupParam(const QStringList& params) override;

    void InitOnce();
    void InitControls();
    void SetJustAccountMode(bool on);
    void btnClearClick();
    void UpdateAllChecks();
    void UpdateIdEdit();
    void chkAllUserClick();
    void chkAllAcctClick();
    bool btnSendClick();
    void btnLoadClick();
    void btnSaveClick();
    void LoadMessageFile(const QString& fileName);
    void ApplyViewColors();

    // The memo's text as it counts: trimmed, line breaks left out.
    int CountedLength() const;
    // Cuts the memo back to the limit and tells how many characters are left.
    void CutToLimit();
    // The records the current choice sends, each a list of fields; empty with a warning
    // shown when the choice is incomplete, unsafe or not allowed.
    QList<QStringList> BuildRecords(const QString& encodedMessage);
    QStringList IdList() const;
    QString StatusText() const;

    QPlainTextEdit* mmoInputMsg = nullptr;
    QRadioButton *rbUser = nullptr, *rbAcct = nullptr;
    QLineEdit* edtID = nullptr;
    QGroupBox* grpType = nullptr;
    QCheckBox *chkAllUser = nullptr, *chkAllAcct = nullptr, *chkSendMail = nullptr;
    QLabel* lblSendMail = nullptr;
    QPushButton *btnSend = nullptr, *btnSave = nullptr, *btnLoad = nullptr, *btnClear = nullptr;
    QStatusBar* statbarSendStatus = nullptr;
    QLabel* statusPanel = nullptr;
    sysadminws::THTTPRIO htprSendMail;

    QString MsgID;
    bool JustAccount = false, CloseAfterSend = false;
    QString EMailAddress, TemplateID;
    bool AllUserRight = false, AllAccountRight = false;

    // Hands one record over (the broadcast line sender unless a test sets it).
    std::function<bool(const QStringList& fields)> SendLine;
    // The file the user picks (a file dialog unless a test sets it); empty when cancelled.
    std::function<QString(bool save, const QString& folder)> ChooseFile;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setStatus(const QString& text);
    // Mails each account that has an address; false when a mail failed.
    bool sendEmails(QList<TBroadcastMsgObj*>& records);
    bool m_cutting = false;
    TNotifyHandle m_colorHandle;
};
