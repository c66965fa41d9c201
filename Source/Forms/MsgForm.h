#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;

// The warning dialog of a refused order: up to three choice buttons, the approval-reason
// panel and the queue/cancel choice of a refused change. It only shows and reports; the
// alerter decides what the choice means.
class TMsgForm : public QDialog {
    Q_OBJECT
public:
    enum Pressed { None = 0, Anyway = 1, Approve = 2, Cancel = 3 };

    explicit TMsgForm(QWidget* parent = nullptr);

    void setBgColor(int colour);
    void setCaptionColor(int colour);
    void setFontColor(int colour);
    // The reason with every "|" written "&#124;", so it travels inside one field.
    QString GetApprovalReason() const;
    // Cancel reads "OK" and is the only choice left.
    void JustShowCancelBtn();

    void AnywayBtnClick();
    void ApproveBtnClick();
    void CancelBtnClick();
    void rbChineseClick();
    void rbEnglishClick();
    void lbReasonsClick();
    void edReasonKeyDown();
    void PrepareReason();

    int PressedButton = None;
    bool CancelChecked = false;
    int Language = 1;

    QPushButton* AnywayBtn;
    QPushButton* ApproveBtn;
    QPushButton* CancelBtn;
    QLabel* lbMsgCaption;
    QScrollArea* scrollBox;
    QLabel* MsgLabel;
    QFrame* plApproval;
    QRadioButton* rbChinese;
    QRadioButton* rbEnglish;
    QLineEdit* edReason;
    QListWidget* lbReasons;
    QFrame* Panel3;
    QLabel* lQueue;
    QLabel* lCancel;
    QRadioButton* rbQueue;
    QRadioButton* rbCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A yes/no question whose Yes is reachable only after "Confirm and Continue" is ticked.
class TKX2MsgBox : public QDialog {
    Q_OBJECT
public:
    explicit TKX2MsgBox(QWidget* parent = nullptr);
    void SetMessage(const QString& text);
    void SetTitle(const QString& text);
    void btn_YESClick();
    void btn_NoClick();
    void cbx_ConfirmClick();

    QPushButton* btn_No;
    QPushButton* btn_YES;
    class QCheckBox* cbx_Confirm;
    QLabel* lbl_Msg;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The approval remark: a free text or one of the approval reasons of the chosen language.
class TRemarkFrm : public QDialog {
    Q_OBJECT
public:
    explicit TRemarkFrm(QWidget* parent = nullptr);
    void bApprovalClick();
    void bCancelClick();
    void lbReasonsClick();
    void eReasonsKeyDown();
    void rgLanguageClick();
    void PrepareReason();

    QString Remark;
    int Language = 1;

    QPushButton* bApproval;
    QPushButton* bCancel;
    QLineEdit* eReasons;
    QListWidget* lbReasons;
    QFrame* gbLanguage;
    QRadioButton* rbChinese;
    QRadioButton* rbEnglish;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Applies the user's colour section (Preference "Color") to a reason form.
void ApplyReasonFormColours(QWidget* form);
