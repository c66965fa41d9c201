#pragma once

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>

#include "ChangeNotifier.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TzubOrder;

// One pending approval request of an order as a row: its select box, its error text and
// the reason for approving or rejecting it.
class TMultipleApproveErrorView : public QFrame {
    Q_OBJECT
public:
    explicit TMultipleApproveErrorView(QWidget* parent = nullptr);
    ~TMultipleApproveErrorView() override;
    // Fills the row from the request, for approve (10) or reject (2).
    void SetActionOrder(const TzubOrder* request, int action);
    // Shows the approval order for the action: the row follows the reason lists and the
    // order's allowed actions while it lives.
    void SetOrder(TzubOrder* order, int action);
    void LoadReasons();
    void OrderActionsChanged(TObjectRef event);
    // Whether the user may take the action on the order now; the order dialog controller
    // binds it to the order action service. Unbound, every action counts as allowed.
    static std::function<bool(TzubOrder* order, int action)> ActionAllowed;
    int RowHeight = 30;
    QString GetOrderApprID() const { return m_approvalId; }
    QString ReasonText() const;
    std::function<void()> OnActionClick;

    QCheckBox* cbSelect;
    QLabel* lblErrMsg;
    QComboBox* cbReason;

private:
    void removeListeners();
    QString m_approvalId;
    TzubOrder* m_shown = nullptr;
    int m_action = 0;
    bool m_listening = false;
};

// Announces the reason lists when the order server's reason reply ends (i-Mode and
// AE-Mode) and loads them once, for the process.
class TReasonHandler {
public:
    static TReasonHandler& GetInstance();
    void OnApprovalReasons(bool last);
    void OnRejectReasons(bool last);

private:
    TReasonHandler();
};

namespace kx2cid {
inline const QString APPROVEREASONUPDATE = QStringLiteral("CID_APPROVEREASONUPDATE");
inline const QString REJECTREASONUPDATE = QStringLiteral("CID_REJECTREASONUPDATE");
}  // namespace kx2cid

// Approves or rejects, in one step, the pending approval requests of one order, each with
// its own reason.
class TMultipleApprForm : public QDialog {
    Q_OBJECT
public:
    explicit TMultipleApprForm(QWidget* parent = nullptr);
    void SetApproveOrder(TzubOrder* order);
    void SetRejectOrder(TzubOrder* order);
    void HandleActionClick();
    void btnOKClick();
    void updateColor();
    // Whether the order has a request still pending (status 5).
    static bool HasPendingRequest(const TzubOrder* order);

    // Results: ids joined by ":", and "200|reason|201|reason|..." in row order.
    QString ApprovalIDList, ReasonList;
    int Mode = 1;  // 1 approve, 0 reject
    QList<TMultipleApproveErrorView*> Rows;

    QLabel* lblOrderNo;
    QFrame* pCap;
    QLabel* lblErrMsg;
    QLabel* lblReason;
    QFrame* pBtn;
    QPushButton* btnOK;
    QFrame* pMsg;

private:
    void InitializeUI();
    TzubOrder* m_order = nullptr;
    QString m_scheme;
};
