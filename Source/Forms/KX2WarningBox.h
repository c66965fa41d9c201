#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class QFrame;

// A Yes/No question with a "No Popup Next Time!" box that switches a Preference key off.
// The caller sets the key, may resize the box, shows it modally and reads the result:
// mrYes, mrNo, or mrCancel for Esc.
class TKX2WarningBox : public QDialog {
    Q_OBJECT
public:
    explicit TKX2WarningBox(QWidget* parent = nullptr);

    void SetMessage(const QString& text);
    void SetTitle(const QString& text) { setWindowTitle(text); }
    void btnYESClick();
    void btnNoClick();
    // Writes the key at once as the opposite of the box, on every click.
    void cbNoPopupClick();

    QString PreferenceKey;
    QFrame* MessagePanel;
    QLabel* lblMsg;
    QFrame* FooterPanel;
    QPushButton* btnYES;
    QPushButton* btnNo;
    QCheckBox* cbNoPopup;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
