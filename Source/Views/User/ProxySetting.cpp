#include "ProxySetting.h"

#include "KX2Dialogs.h"
#include "htcDriver.h"
#include "rtSysUtils.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>

namespace {

// Localisable texts of the form.
const char* const txtHostEmpty = "The proxy host can't be null!";
const char* const txtPortEmpty = "The proxy port can't be null!";

}  // namespace

TProxySetting::TProxySetting(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ProxySetting"));
    setWindowTitle(tr("Proxy Setting"));
    setFont(QFont(QStringLiteral("Tahoma")));
    setFixedSize(361, 103);

    GroupBox1 = new QGroupBox(tr("Proxy Setting"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 339, 59);

    lbProxyHost = new QLabel(tr("Host"), GroupBox1);
    lbProxyHost->setObjectName(QStringLiteral("lbProxyHost"));
    lbProxyHost->move(12, 24);
    eProxyHost = new QLineEdit(GroupBox1);
    eProxyHost->setObjectName(QStringLiteral("eProxyHost"));
    eProxyHost->setGeometry(40, 21, 121, 21);
    lbProxyHost->setBuddy(eProxyHost);

    lbProxyPort = new QLabel(tr("Port"), GroupBox1);
    lbProxyPort->setObjectName(QStringLiteral("lbProxyPort"));
    lbProxyPort->move(177, 24);
    eProxyPort = new QLineEdit(GroupBox1);
    eProxyPort->setObjectName(QStringLiteral("eProxyPort"));
    eProxyPort->setGeometry(203, 21, 121, 21);
    eProxyPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), eProxyPort));
    lbProxyPort->setBuddy(eProxyPort);

    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(191, 73, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(272, 73, 75, 25);

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TProxySetting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TProxySetting::FormShow() {
    ThtcDriver& driver = ThtcDriver::GetInstance();
    eProxyHost->setText(QString::fromLatin1(driver.GetProxyHost()));
    eProxyPort->setText(QString::number(driver.GetProxyPort()));
}

void TProxySetting::btnOKClick() {
    const QString hostText = rt::Trim(eProxyHost->text());
    if (hostText.isEmpty()) {
        KX2MessageDlg(tr(txtHostEmpty), rt::mtWarning, rt::mbOK, 0);
        return;
    }
    const QString portText = rt::Trim(eProxyPort->text());
    if (portText.isEmpty()) {
        KX2MessageDlg(tr(txtPortEmpty), rt::mtWarning, rt::mbOK, 0);
        return;
    }
    ThtcDriver& driver = ThtcDriver::GetInstance();
    driver.SetProxyHost(hostText.toLatin1());
    int port = 0;
    if (rt::TryStrToInt(portText, port))
        driver.SetProxyPort(port);
    done(rt::mrOk);
}

void TProxySetting::btnCancelClick() {
    done(rt::mrCancel);
}

void TProxySetting::reject() {
    btnCancelClick();
}
