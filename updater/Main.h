#pragma once

#include <QString>
#include <QWidget>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QFrame;
class TAutoupdateInfo;

// The updater's window: a picture and a progress gauge. On its first activation it fetches
// the update description "update.ini" (unless one is already beside the updater), downloads
// the set-up program it names, checks that the version offered is above the installed one
// and that the set-up's signature holds for its bytes and that version, starts it and ends.
// Only an https server (or one on 127.0.0.1) is asked, and no redirect is followed.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(TAutoupdateInfo& info, QWidget* parent = nullptr);

    // The run; true when the set-up was started.
    bool DoUpdate();
    // The set-up file named by "update.ini" beside the updater; empty when there is none.
    QString GetSetupFile() const;
    // The version "update.ini" offers (latestVersion); its signature holds the set-up to it.
    QString GetSetupVersion() const;
    // Starts the file when it exists; true when it was started.
    static bool RunProgram(const QString& path);

    // The gauge as a transfer goes on: the share of the expected size received so far, or
    // full while the size is not known.
    void IdHTTPWork(qint64 received);

    QFrame* Panel1;
    QLabel* Image1;
    QFrame* Panel2;
    QProgressBar* Gauge_process;

    // How long one transfer may take.
    int TransferTimeoutMs = 300000;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    bool FormCloseQuery();
    void IdHTTPWorkBegin();
    void IdHTTPWorkEnd();
    qint64 headContentLength(const QString& url);
    bool fetch(const QString& url, QByteArray& body);
    bool signatureVerifies(const QString& setupUrl, const QByteArray& content, const QString& version);
    // Tells the user why nothing runs and ends the run; false.
    bool refuse(const QString& message);
    QString downloadFailedText() const;
    void endProgram();

    TAutoupdateInfo& m_info;
    bool m_firstActivation = true;
    qint64 m_expectedSize = 0;
    bool m_transferring = false;
    bool m_abandoned = false;  // the user closed the window during a transfer
    bool m_redirected = false;  // a transfer was answered with a redirect
};
