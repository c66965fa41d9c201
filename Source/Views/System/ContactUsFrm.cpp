/*
 * Fills a frame with a browser and loads the page named by the ContactUS_URL setting when
 * CustomAction runs, with size and visibility read from the same CLIENT APP section.
 */
#include "ContactUsFrm.h"

#include "BrowserFrame.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2FunctionRegistry.h"
#include "rtSysUtils.h"

#include <QVBoxLayout>

namespace {

// The file-level object registers the frame's factory during static initialisation, so no explicit
// call is needed.
struct RegisterContactUs {
    RegisterContactUs() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            11, [] { return static_cast<TFrameKx2Base*>(new TContactUsFrm); });
    }
} registerContactUs;

QString clientApp(const QString& key) {
    return TKx2ApplicationProfile::GetInstance().getValue("CLIENT APP", key);
}

}  // namespace

TContactUsFrm::TContactUsFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName("ContactUsFrm");
    m_browser = new TBrowserFrame(this);
    m_browser->setObjectName("BrowserFrame");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

QRect TContactUsFrm::GetDefaultSize() const {
    // A width or height that is missing or not a number falls back to 800 or 600.
    return QRect(0, 0, rt::StrToIntDef(clientApp("aboutFormWidth").trimmed(), 800),
                 rt::StrToIntDef(clientApp("aboutFormHeight").trimmed(), 600));
}

bool TContactUsFrm::GetIsVisible() const {
    return !clientApp("ContactUS_URL").isEmpty();
}

void TContactUsFrm::CustomAction(bool) {
    m_browser->LoadURL(clientApp("ContactUS_URL"));
}
