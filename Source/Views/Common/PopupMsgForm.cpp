/*
 * Keeps all messages as the text of one read-only edit, which is their only store.
 */
#include "PopupMsgForm.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TPopupMsgForm::TPopupMsgForm(QWidget* owner, const QString& text)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName("PopupMsgForm");
    setWindowTitle("Message");
    // Showing a window normally activates it, which would take the keyboard from the user's
    // current window.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    resize(343, 77);
    memoMessage = new QPlainTextEdit(this);
    memoMessage->setObjectName("memoMessage");
    memoMessage->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memoMessage);
    memoMessage->setPlainText(text);
}

void TPopupMsgForm::AddMessage(const QString& text) {
    // The text edit turns "\r\n" into a single line break, so Text() returns the messages with
    // "\n" between them.
    memoMessage->setPlainText(memoMessage->toPlainText() + "\r\n" + text);
}

QString TPopupMsgForm::Text() const {
    return memoMessage->toPlainText();
}
