#include "Kx2StartUp.h"

#include "DatabaseAccess.h"
#include "Kx2AnnouncementFrm.h"
#include "Kx2AppContext.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2MainForm.h"
#include "Kx2TestingSessionModel.h"
#include "ProgramRecordServices.h"
#include "SymbolHistoryEdit.h"
#include "UserConfigMgr.h"
#include "ojvChromeView.h"
#include "zubLog.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <memory>

int Kx2StartUp() {
    // What the units' initialisation did in the original: the session model type the
    // registry makes, the preference store with its defaults and the application profile,
    // all before any window, so the login dialog reads the remembered preferences.
    TKx2TestingSessionModel::RegisterWithModelManager();
    TUserConfigMgr::GetInstance();
    TKx2ApplicationProfile::GetInstance();
    TProgramRecordServices::Install();
    // The history every symbol field offers, shared for the whole run.
    InitSymbolHistory();
    // The Help menu's broker pages, once in the process.
    static bool registered = false;
    if (!registered) {
        RegisterAnnouncementFunctions();
        registered = true;
    }

    // The packages follow the program's language from the login dialog on.
    TAppContext::BindLanguageSwitching();

    InitGlobalChrome();
    QApplication::setApplicationDisplayName(QStringLiteral("ValdrinSys Tessaline"));
    // The main window ends the loop itself when it closes: dialogs that outlive it (the
    // unlock form) must not keep the program alive, nor end it early.
    QApplication::setQuitOnLastWindowClosed(false);

    int exitCode = 0;
    {
        TAppContext context(nullptr);
        TAppContext::SetInstance(&context);
        if (context.LoginSucceeded() && !TAppContext::Terminated()) {
            auto mainForm = std::make_unique<TFormMain>();
            if (mainForm->StartUpOK() && !TAppContext::Terminated()) {
                // Maximised; without a window manager the screen's size says the same.
                if (QScreen* screen = QGuiApplication::primaryScreen())
                    mainForm->setGeometry(screen->availableGeometry());
                mainForm->showMaximized();
                exitCode = QApplication::exec();
            } else {
                zubLogMsg(QStringLiteral("Logged in without a session id; the program ends."),
                          zubLogInfo);
                fprintf(stdout, "kx2: login gave no session id.\n");
                exitCode = 1;
            }
            // A window closed by the user has logged out already; any other end does it here.
            if (!mainForm->LoggedOut())
                TAppContext::LogoutSession();
            mainForm.reset();
        } else {
            fprintf(stdout, "kx2: no login; the program ends.\n");
            exitCode = 1;
        }
        TAppContext::SetInstance(nullptr);
    }
    // The session goes while the application and the log still exist.
    TKx2BaseSessionModel::SetInstance(nullptr);
    TZubDM::CloseDatabases();
    return exitCode;
}
