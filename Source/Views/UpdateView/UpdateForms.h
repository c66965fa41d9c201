#pragma once

#include <QDialog>
#include <QFrame>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The progress form of a running update check; Cancel and closing both cancel the check.
class TTCancelUpdateForm : public QDialog {
    Q_OBJECT
public:
    explicit TTCancelUpdateForm(QWidget* owner = nullptr);

    std::function<void()> OnCancel;
    QLabel* Label1;
    QPushButton* Button1;

    void Button1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
};

// "There is a new version": Update Now (6) or Cancel (7), and a box that turns the
// automatic alert off for good.
class TUpdateAlertFm : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateAlertFm(QWidget* owner = nullptr);

    QLabel* lbUpdate;
    QPushButton* btUpdate;
    QPushButton* btCancel;
    QCheckBox* cbxNeverShow;

    void cbxNeverShowClick();
};

// The release note shown before an update.
class TUCFrame : public QFrame {
    Q_OBJECT
public:
    explicit TUCFrame(QWidget* owner = nullptr);
    void setNote(const QString& note);

    QPlainTextEdit* memoNote;
};

// "Update Confirmation": the note, then Continue (6) or Cancel (7).
class TUCForm : public QDialog {
    Q_OBJECT
public:
    explicit TUCForm(QWidget* owner = nullptr);
    void FormCreate();
    void setNote(const QString& note) { m_frame->setNote(note); }

    QPushButton* btnContinue;
    QPushButton* btnCancel;

private:
    TUCFrame* m_frame;
};
