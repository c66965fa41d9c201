#include "LastLogonInfo.h"

#include "ResourceMan.h"
#include "UserConfigMgr.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

int language() {
    return TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language");
}

}  // namespace

TfrmLastLogonInfo::TfrmLastLogonInfo(QWidget* parent) : QDialog(parent) {
    setObjectName("frmLastLogonInfo");
    setWindowTitle("Last Logon Info");
    resize(336, 119);
    QFont bold("Tahoma");
    bold.setPixelSize(16);
    bold.setBold(true);
    QFont plain("Tahoma");
    plain.setPixelSize(16);
    auto label = [this](const char* name, const QFont& font, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setFont(font);
        l->move(12, y);
        return l;
    };
    lbl_LastLogonApp = label("lbl_LastLogonApp", bold, 16);
    lbl_LastLogonTime = label("lbl_LastLogonTime", bold, 46);
    lbl_LastLogonAppValue = label("lbl_LastLogonAppValue", plain, 16);
    lbl_LastLogonTimeValue = label("lbl_LastLogonTimeValue", plain, 46);
    btn_OK = new QPushButton("OK", this);
    btn_OK->setObjectName("btn_OK");
    btn_OK->move(128, 80);
    connect(btn_OK, &QPushButton::clicked, this, [this] { btn_OKClick(); });
    InitView();
}

void TfrmLastLogonInfo::InitView() {
    const TResourceMan& texts = TResourceMan::GetInstance();
    setWindowTitle(texts.GetResourceString("Last Logon Info", language()));
    btn_OK->setText(texts.GetResourceString("OK", language()));
    lbl_LastLogonApp->setText(texts.GetResourceString("Res_LastLogonApp", language()));
    lbl_LastLogonTime->setText(texts.GetResourceString("Res_LastLogonTime", language()));
    for (QLabel* label : {lbl_LastLogonApp, lbl_LastLogonTime})
        label->adjustSize();
    // Each value sits 6 pixels right of its label.
    lbl_LastLogonAppValue->move(lbl_LastLogonApp->x() + lbl_LastLogonApp->width() + 6,
                                lbl_LastLogonApp->y());
    lbl_LastLogonTimeValue->move(lbl_LastLogonTime->x() + lbl_LastLogonTime->width() + 6,
                                 lbl_LastLogonTime->y());
}

void TfrmLastLogonInfo::UpdateLastLogonInfo(const QString& applicationId, const QString& time) {
    QString application = "-";
    if (!applicationId.isEmpty()) {
        const QString localised = TResourceMan::GetInstance().GetApplicationID(applicationId, language());
        application = localised.isEmpty() ? applicationId : localised;
    }
    lbl_LastLogonAppValue->setText(application);
    lbl_LastLogonAppValue->adjustSize();
    lbl_LastLogonTimeValue->setText(time.isEmpty() ? QString("-") : time);
    lbl_LastLogonTimeValue->adjustSize();
}

void TfrmLastLogonInfo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
