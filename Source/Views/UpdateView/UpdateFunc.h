#pragma once

#include "Kx2FunctionBase.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace rt {
class DownloadCancel;
}
class TTCancelUpdateForm;

// The Help menu's "Check Update": asks the update server for its index, compares versions,
// confirms with the user and starts the updater, after which the program ends. The main
// window also runs it after login without the user (open parameter "IsManualUpdate=n").
class TUpdateFunc : public TKx2FunctionBase {
public:
    TUpdateFunc();
    ~TUpdateFunc() override;

    QString GetFunctionName() const override { return "CheckUpdate"; }
    int GetFunctionCategory() const override { return 11; }
    int GetFunctionMenuItemIndex() const override { return 0; }
    QString GetMenuCaption() const override { return "Check Update"; }
    QString GetTitleCaption() const override { return {}; }
    bool GetIsVisible() const override;
    void SetupParam(const QStringList& params) override;
    void Execute(QObject* sender) override;

    bool CheckForUpdate(bool manual);
    void HandleCancelHTTPConnect();

    bool Manual() const { return m_manual; }
    TTCancelUpdateForm* ProgressForm() const { return m_progress; }

    // How long each request to the update server may take.
    static inline int TransferTimeoutMs = 60000;
    // Ends the program once the updater runs (tests replace it).
    static inline std::function<void()> OnTerminateApplication;

private:
    bool startUpdate(bool manual);

    bool m_manual = true;
    rt::DownloadCancel* m_transfer = nullptr;
    QPointer<TTCancelUpdateForm> m_progress;
};
