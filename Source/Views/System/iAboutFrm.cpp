#include "iAboutFrm.h"

#include "rtLanguageModule.h"
#include "KX2AppInfoSettings.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "ProgramVersionInfo.h"
#include "UserConfigMgr.h"
#include "zubLog.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct RegisterAbout {
    RegisterAbout() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            11, [] { return static_cast<TFrameKx2Base*>(new TiAboutFrm); });
    }
} registerAbout;

// The branded text wins; an empty one falls back to the version string of the given index, so a
// partly filled branding still gives a complete box.
QString orVersion(const QString& branded, TProgramVersionInfo::Index index) {
    return branded.isEmpty() ? TProgramVersionInfo().GetVersionString(index) : branded;
}

}  // namespace

TiAboutFrm::TiAboutFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName("iAboutFrm");
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    lbl_AppName = new QLabel("Application Name", Panel1);
    lbl_AppName->setObjectName("lbl_AppName");
    lb_version = new QLabel("Version", Panel1);
    lb_version->setObjectName("lb_version");
    lb_build = new QLabel("Build", Panel1);
    lb_build->setObjectName("lb_build");
    lbl_ExpireDate = new QLabel("Expiry Date", Panel1);
    lbl_ExpireDate->setObjectName("lbl_ExpireDate");
    // Nothing gives this installation an expiry date: a caption without a value only
    // makes the user look for one, so the line stays hidden.
    lbl_ExpireDate->setVisible(false);
    lb_Copyright = new QPlainTextEdit(Panel1);
    lb_Copyright->setObjectName("lb_Copyright");
    lb_Copyright->setReadOnly(true);
    lb_Copyright->setFrameShape(QFrame::NoFrame);
    auto* panel = new QVBoxLayout(Panel1);
    panel->addWidget(Image1);
    panel->addWidget(lbl_AppName);
    panel->addWidget(lb_version);
    panel->addWidget(lb_build);
    panel->addWidget(lbl_ExpireDate);
    panel->addWidget(lb_Copyright, 1);
    lbl_Copyright = new QLabel(this);
    lbl_Copyright->setObjectName("lbl_Copyright");
    but_OK = new QPushButton("OK", this);
    but_OK->setObjectName("but_OK");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Panel1, 1);
    layout->addWidget(lbl_Copyright);
    layout->addWidget(but_OK, 0, Qt::AlignHCenter);
    connect(but_OK, &QPushButton::clicked, this, [this] { but_OKClick(); });
    // Names, versions and dates come from the branding file and the server.
    for (QLabel* label : findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

// A caption from the branding overrides the mode. Without one, mode 1 and mode 2 have their own
// titles and any other value gets the default, so a new mode needs no change here to have a title.
QString TiAboutFrm::GetTitleCaption() const {
    const QString branded = TKX2AppInfoSettings::GetInstance().GetAboutFmCaption();
    if (!branded.isEmpty())
        return branded;
    switch (TKx2ApplicationProfile::GetInstance().Mode) {
        case 1:
            return "About iTessaline";
        case 2:
            return "About Tessaline AE";
        default:
            return "About Tessaline";
    }
}

// The new frame has no parent, so whoever asked for it must place or free it. Fill runs here and
// not in the constructor, which keeps frames made by the registered creator free of file and
// settings access.
TFrameKx2Base* TiAboutFrm::Clone() {
    auto* frame = new TiAboutFrm;
    frame->Fill();
    return frame;
}

void TiAboutFrm::Fill() {
    // The path is relative, so it is looked up from the working directory of the process, which
    // need not be the program's folder.
    const QString logo = "./picture/Logo.bmp";
    if (QFileInfo::exists(logo)) {
        QPixmap picture;
        if (picture.load(logo))
            Image1->setPixmap(picture);
        else
            zubLogMsg("Load logo file failed.use default logo", zubLogInfo);
    }
    const TKX2AppInfoSettings& branding = TKX2AppInfoSettings::GetInstance();
    const TProgramVersionInfo version;
    lbl_AppName->setText(orVersion(branding.GetProductName(), TProgramVersionInfo::ProductName));
    QStringList lines{
        orVersion(branding.GetCompanyName(), TProgramVersionInfo::CompanyName),
        orVersion(branding.GetFileDescription(), TProgramVersionInfo::FileDescription)};
    lb_version->setText(rt::moduleText(QStringLiteral("Version")) + u' ' +
                        version.GetVersionString(TProgramVersionInfo::ProductVersion));
    lb_build->setText(rt::moduleText(QStringLiteral("Build")) + u' ' +
                      version.GetVersionString(TProgramVersionInfo::FileVersion));
    // A version resource's copyright usually opens with the word itself; the line says it
    // once.
    QString legal = version.GetVersionString(TProgramVersionInfo::LegalCopyright).trimmed();
    if (legal.startsWith("Copyright ", Qt::CaseInsensitive))
        legal = legal.mid(10).trimmed();
    const QString copyright = "Copyright " + legal;
    if (TKx2ApplicationProfile::GetInstance().getBoolValue("CLIENT APP", "SmallCopyrightFont"))
        lbl_Copyright->setText(copyright);
    else
        lines << copyright;
    lb_Copyright->setPlainText(lines.join('\n'));
}
