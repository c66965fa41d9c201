#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The HTTP endpoint (host and port) through which the tunnel sends its requests. It edits
// the tunnel driver's endpoint in memory; keeping it in the preferences is the caller's
// business. OK closes with mrOk once both are given, Cancel with mrCancel.
class TProxySetting : public QDialog {
    Q_OBJECT
public:
    explicit TProxySetting(QWidget* owner = nullptr);

    void FormShow();
    void btnOKClick();
    void btnCancelClick();

    QGroupBox* GroupBox1;
    QLabel* lbProxyHost;
    QLineEdit* eProxyHost;
    QLabel* lbProxyPort;
    QLineEdit* eProxyPort;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    // Esc and the close box answer as Cancel does.
    void reject() override;
};
