// The program kx2: what runs before the first window, the order of the login and the
// start-up forms, and how the process ends.
#include "Kx2AppContext.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "UserConfigMgr.h"
#include "ojvChromeView.h"
#include "zubLog.h"

#include "Kx2TestingSessionModel.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    // The web engine shares its GL contexts with the widgets; this has to be said before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    // What the units' initialisation did in the original: the session model type the
    // registry makes, the preference store with its defaults and the application profile,
    // all before any window, so the login dialog reads the remembered preferences.
    TKx2TestingSessionModel::RegisterWithModelManager();
    TUserConfigMgr::GetInstance();
    TKx2ApplicationProfile::GetInstance();

    // The packages follow the program's language from the login dialog on.
    TAppContext::BindLanguageSwitching();

    InitGlobalChrome();
    QApplication::setApplicationDisplayName(QStringLiteral("ValdrinSys Tessaline"));
    QApplication::setQuitOnLastWindowClosed(false);

    int exitCode = 0;
    {
        TAppContext context(nullptr);
        TAppContext::SetInstance(&context);
        if (context.LoginSucceeded() && !TAppContext::Terminated()) {
            TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
            const bool hasSession = session && !session->GetSessionID().isEmpty();
            // The main window and the forms that follow it come with the main-window
            // release; until then the start-up ends here, logged in and connected.
            zubLogMsg(hasSession ? QStringLiteral("Logged in as %1; the server connections are "
                                                  "set up. The main window is not part of "
                                                  "this build, so the program ends here.")
                                       .arg(session->GetLoginID())
                                 : QStringLiteral("Logged in without a session id; the program "
                                                  "ends."),
                      zubLogInfo);
            fprintf(stdout, "%s\n",
                    hasSession ? "kx2: login succeeded and the server connections are set up; "
                                 "the main window is not part of this build yet."
                               : "kx2: login gave no session id.");
            if (hasSession)
                TAppContext::LogoutSession();
        } else {
            fprintf(stdout, "kx2: no login; the program ends.\n");
            exitCode = 1;
        }
        TAppContext::SetInstance(nullptr);
    }
    // The session goes while the application and the log still exist.
    TKx2BaseSessionModel::SetInstance(nullptr);
    return exitCode;
}
