#pragma once

#include "AlertControl.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class QToolButton;

// The small borderless window that slides up at the bottom right of the screen with a
// broadcast for this user. A risk notification (a message id) shows the "Mark Read" bar,
// which answers the sender with a "broadcast_reply" record. The window closes itself at a
// 5-second check once the mouse is not over it.
class TKx2BroadCastMsgRev : public QWidget, public TBroadcastReceiver {
    Q_OBJECT
public:
    explicit TKx2BroadCastMsgRev(QWidget* parent = nullptr);
    ~TKx2BroadCastMsgRev() override;

    void SetMessage(const QString& text) override;
    void SetMessageId(const QString& id) override;
    void SetSender(const QString& user) override { Sender = user; }
    bool IsShowing() const override { return isVisible(); }
    void SlideIn() override;

    void btnMarkReadClick();
    void btnClsClick() { close(); }
    void Timer1Timer();
    // The reply line's fields for this message; sent by the Mark Read bar.
    QStringList ReplyFields() const;
    bool SendReply();

    QString Message, MessageId, Sender;
    // Target height while the window slides in, 0 otherwise.
    int Tag = 0;
    // Where the mouse is (the cursor unless a test sets it).
    std::function<QPoint()> CursorPos;
    // How the reply goes out (the broadcast line sender unless a test sets it).
    std::function<bool(const QStringList& fields)> SendLine;

    QWidget* pTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QToolButton* btnCls = nullptr;
    QWidget* pmessage = nullptr;
    QPlainTextEdit* mmessage = nullptr;
    QWidget* pnlReply = nullptr;
    QPushButton* btnMarkRead = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyShape();
    QPropertyAnimation* m_slide = nullptr;
};
