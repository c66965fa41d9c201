#pragma once

#include "ChangeNotifier.h"
#include "VendorDDSNetworkModel.h"
#include "rtColor.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
namespace rt {
class TIcmpHandle;
class TStringGrid;
}  // namespace rt

// One ICMP echo to a host. The handle is opened at creation and closed on release.
class Tping {
public:
    Tping(const QString& host, const QString& timeOut);
    ~Tping();
    Tping(const Tping&) = delete;
    Tping& operator=(const Tping&) = delete;

    // Round trip in milliseconds; -1 for no answer, an unknown host or no ICMP access.
    int pinghost();

    QString host;
    QString timeOut;

private:
    std::unique_ptr<rt::TIcmpHandle> m_handle;
};

// Pings a host a number of times off the GUI thread; each result is handed to the handler
// on the GUI thread through the receiver, and dropped once the receiver is gone. The thread
// starts at creation and frees itself when it ends.
class ICMPThread : public QThread {
    Q_OBJECT
public:
    using TResultHandler = std::function<void(const QString& key, int milliseconds)>;

    ICMPThread(const QString& host, TResultHandler handler, int count, const QString& key,
               const QString& timeOut, QObject* receiver);
    ~ICMPThread() override;

protected:
    void run() override;

private:
    void UpdatePingResult(int result);

    QString m_host;
    QString m_timeOut;
    QString m_key;
    int m_count = 0;
    int m_result = -1;
    TResultHandler m_handler;
    QPointer<QObject> m_receiver;
};

// The network test frame: one row per candidate server with its measured delay, the best
// one selected as the results come in.
class TNetworkTest : public QWidget {
    Q_OBJECT
public:
    // Shows the rows and starts the pings at once.
    TNetworkTest(QWidget* owner, const TPingList* pingList);
    ~TNetworkTest() override;

    virtual void UpdateNetworkGrid(const QString& key, int milliseconds);
    virtual void Display();
    virtual void ChangeServer();

    void btnSubmitClick();
    void btnCancelClick();
    void NetworkGridDblClick();
    void NetworkGridSelectCell(int col, int row, bool& canSelect);

    rt::TStringGrid* NetworkGrid = nullptr;
    QPushButton* btnSubmit = nullptr;
    QPushButton* btnCancel = nullptr;

    QString SelectedRegion;
    QString SelectedServer;
    QString SelectedKey;
    std::function<void(const QString& region, const QString& server)> OnServerSelected;
    std::function<void(const QString& key)> OnKeySelected;

    TPingInfo* Best() const { return m_best; }
    // The delay band of a round trip and its cell colour.
    static QString BandText(int milliseconds);
    static rt::TColor BandColor(int milliseconds);

protected:
    // For derived frames, which show their rows themselves once they are built.
    struct NoDisplay {};
    TNetworkTest(QWidget* owner, const TPingList* pingList, NoDisplay);
    void showBand(int row, int milliseconds);
    void closeParentForm(int result, bool grandParentToo);

    const TPingList* m_pingList = nullptr;
    QList<QPointer<ICMPThread>> m_threads;
    TPingInfo* m_best = nullptr;
};

// The network test frame over the price-feed vendor choice: it shows the echo round trips
// as they are measured and offers the automatic choice.
class TVendorDDSNetworkTest : public TNetworkTest {
    Q_OBJECT
public:
    TVendorDDSNetworkTest(QWidget* owner, const TPingList* targets);
    ~TVendorDDSNetworkTest() override;

    void UpdateNetworkGrid(const QString& key, int milliseconds) override;
    void Display() override;
    void ChangeServer() override;

    void OnDataUpdate(TObjectRef event, TObjectRef key);
    void AutoSelectServer();

    QPushButton* btnAutomation = nullptr;
};
