#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;

// A topmost read-only message window that collects lines; it never takes the focus.
class TPopupMsgForm : public QWidget {
    Q_OBJECT
public:
    TPopupMsgForm(QWidget* owner, const QString& text);
    void AddMessage(const QString& text);
    QString Text() const;

    QPlainTextEdit* memoMessage;
};
