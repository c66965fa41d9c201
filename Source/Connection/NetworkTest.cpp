#include "NetworkTest.h"

#include "Kx2ConnectionManager.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtPing.h"
#include "rtStringGrid.h"

#include <QDialog>
#include <QMetaObject>
#include <QPushButton>

namespace {

constexpr int DefaultTimeOut = 5000;
constexpr int EchoTtl = 128;

// The first 12 bytes of the wide-character text "NetWork Test".
QByteArray echoPayload() {
    const QString text = QStringLiteral("NetWork Test");
    QByteArray wide;
    for (QChar c : text) {
        wide.append(char(c.unicode() & 0xFF));
        wide.append(char(c.unicode() >> 8));
    }
    return wide.left(12);
}

QDialog* formOf(QWidget* widget) {
    return widget ? qobject_cast<QDialog*>(widget) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Tping

Tping::Tping(const QString& host, const QString& timeOut)
    : host(host), timeOut(timeOut), m_handle(std::make_unique<rt::TIcmpHandle>()) {}

Tping::~Tping() = default;

int Tping::pinghost() {
    bool ok = false;
    int limit = timeOut.trimmed().toInt(&ok);
    if (!ok)
        limit = DefaultTimeOut;
    const QString address = rt::ResolveHostIPv4(host);
    if (address.isEmpty() || !m_handle->isOpen())
        return -1;
    return m_handle->SendEcho(address, echoPayload(), EchoTtl, limit);
}

// ---------------------------------------------------------------------------------------
// ICMPThread

ICMPThread::ICMPThread(const QString& host, TResultHandler handler, int count, const QString& key,
                       const QString& timeOut, QObject* receiver)
    : m_host(host),
      m_timeOut(timeOut),
      m_key(key),
      m_count(count),
      m_handler(std::move(handler)),
      m_receiver(receiver) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
}

ICMPThread::~ICMPThread() {
    requestInterruption();
    wait();
}

void ICMPThread::run() {
    if (m_host.isEmpty())
        return;
    for (int i = 0; i < m_count && !isInterruptionRequested(); ++i) {
        int result;
        {
            Tping ping(m_host, m_timeOut);
            result = ping.pinghost();
        }
        UpdatePingResult(result);
    }
}

void ICMPThread::UpdatePingResult(int result) {
    m_result = result;
    // The receiver is the frame; a queued call to it is dropped when it has gone, so a
    // result never reaches a released frame.
    QObject* receiver = m_receiver.data();
    if (!receiver || !m_handler)
        return;
    QMetaObject::invokeMethod(
        receiver, [handler = m_handler, key = m_key, result] { handler(key, result); },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------
// TNetworkTest

TNetworkTest::TNetworkTest(QWidget* owner, const TPingList* pingList)
    : TNetworkTest(owner, pingList, NoDisplay{}) {
    Display();
}

TNetworkTest::TNetworkTest(QWidget* owner, const TPingList* pingList, NoDisplay)
    : QWidget(owner), m_pingList(pingList) {
    setObjectName(QStringLiteral("NetworkTest"));
    resize(466, 221);

    NetworkGrid = new rt::TStringGrid(this);
    NetworkGrid->setObjectName(QStringLiteral("NetworkGrid"));
    NetworkGrid->setGeometry(4, 8, 456, 168);
    NetworkGrid->setColCount(3);
    NetworkGrid->setDefaultColWidth(150);
    NetworkGrid->setFixedCols(0);
    NetworkGrid->setRowCount(2);
    NetworkGrid->setFixedRows(1);
    NetworkGrid->setCells(0, 0, QStringLiteral("Region"));
    NetworkGrid->setCells(1, 0, QStringLiteral("Server"));
    NetworkGrid->setCells(2, 0, QStringLiteral("Network Delay(ms)"));
    NetworkGrid->OnSelectCell = [this](int col, int row, bool& canSelect) {
        NetworkGridSelectCell(col, row, canSelect);
    };
    NetworkGrid->OnDblClick = [this](QPoint) { NetworkGridDblClick(); };

    btnSubmit = new QPushButton(QStringLiteral("Submit"), this);
    btnSubmit->setObjectName(QStringLiteral("btnSubmit"));
    btnSubmit->setGeometry(302, 188, 75, 25);
    connect(btnSubmit, &QPushButton::clicked, this, [this] { btnSubmitClick(); });

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(383, 188, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TNetworkTest::~TNetworkTest() {
    // The pings still running go on; they stop after the current one and their results
    // are dropped, since this frame is their receiver.
    for (const QPointer<ICMPThread>& thread : m_threads) {
        if (thread)
            thread->requestInterruption();
    }
    m_threads.clear();
}

void TNetworkTest::Display() {
    const int count = m_pingList ? m_pingList->count() : 0;
    NetworkGrid->setRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
        TPingInfo* info = m_pingList->at(i);
        if (!info)
            continue;
        const int row = i + 1;
        NetworkGrid->setCells(0, row, info->market);
        NetworkGrid->setCells(1, row, info->name);
        NetworkGrid->setCells(2, row, QStringLiteral("..."));
        if (info->host.isEmpty()) {
            NetworkGrid->setCells(2, row, QStringLiteral("NULL"));
            continue;
        }
        auto* thread = new ICMPThread(
            info->host,
            [this](const QString& key, int milliseconds) { UpdateNetworkGrid(key, milliseconds); },
            info->count, info->key, info->timeOut, this);
        m_threads.append(thread);
    }
}

QString TNetworkTest::BandText(int milliseconds) {
    if (milliseconds < 50)
        return QStringLiteral("< 50");
    if (milliseconds >= 200)
        return QStringLiteral("> 200");
    return QStringLiteral("< 200");
}

rt::TColor TNetworkTest::BandColor(int milliseconds) {
    if (milliseconds < 50)
        return rt::clGreen;
    if (milliseconds >= 200)
        return rt::clRed;
    return rt::clYellow;
}

void TNetworkTest::showBand(int row, int milliseconds) {
    NetworkGrid->setCells(2, row, BandText(milliseconds));
    NetworkGrid->setCellColor(2, row, BandColor(milliseconds));
}

void TNetworkTest::UpdateNetworkGrid(const QString& key, int milliseconds) {
    if (!m_pingList)
        return;
    const int index = m_pingList->indexOf(key);
    if (index < 0)
        return;
    TPingInfo* info = m_pingList->at(index);
    if (!info)
        return;
    const int row = index + 1;
    if (milliseconds < 0) {
        if (NetworkGrid->Cells(2, row) == QLatin1String("..."))
            NetworkGrid->setCells(2, row, QStringLiteral("N/A"));
        return;
    }
    ++info->replies;
    info->total += milliseconds;
    info->roundTrip = info->total / info->replies;
    if (!m_best || m_best->roundTrip < 0) {
        m_best = info;
        NetworkGrid->SelectCell(0, row);
    }
    if (info->roundTrip < m_best->roundTrip) {
        m_best = info;
        NetworkGrid->SelectCell(0, row);
    }
    showBand(row, info->roundTrip);
}

void TNetworkTest::NetworkGridSelectCell(int, int row, bool&) {
    SelectedRegion = NetworkGrid->Cells(0, row);
    SelectedServer = NetworkGrid->Cells(1, row);
    if (row > 0 && m_pingList && row - 1 < m_pingList->count())
        SelectedKey = m_pingList->key(row - 1);
}

void TNetworkTest::ChangeServer() {
    if (OnServerSelected)
        OnServerSelected(SelectedRegion, SelectedServer);
    if (OnKeySelected)
        OnKeySelected(SelectedKey);
}

void TNetworkTest::closeParentForm(int result, bool grandParentToo) {
    QWidget* parent = parentWidget();
    if (QDialog* form = formOf(parent)) {
        form->done(result);
        return;
    }
    if (grandParentToo && parent) {
        if (QDialog* form = formOf(parent->parentWidget()))
            form->done(result);
    }
}

void TNetworkTest::btnSubmitClick() {
    ChangeServer();
    closeParentForm(QDialog::Accepted, false);
}

void TNetworkTest::NetworkGridDblClick() {
    btnSubmitClick();
}

void TNetworkTest::btnCancelClick() {
    closeParentForm(QDialog::Rejected, true);
}

// ---------------------------------------------------------------------------------------
// TVendorDDSNetworkTest

TVendorDDSNetworkTest::TVendorDDSNetworkTest(QWidget* owner, const TPingList* targets)
    : TNetworkTest(owner, targets, NoDisplay{}) {
    Display();
    TVendorDDSNetworkModel::GetInstance()->RegisterCallback(
        this, [this](TObjectRef event, TObjectRef key) { OnDataUpdate(event, key); });
}

TVendorDDSNetworkTest::~TVendorDDSNetworkTest() {
    TVendorDDSNetworkModel::GetInstance()->RemoveCallback(this);
}

void TVendorDDSNetworkTest::UpdateNetworkGrid(const QString&, int) {}

void TVendorDDSNetworkTest::ChangeServer() {
    TNetworkTest::ChangeServer();
}

void TVendorDDSNetworkTest::Display() {
    const int language = TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                                   QStringLiteral("Language"));
    const TResourceMan& texts = TResourceMan::GetInstance();
    NetworkGrid->setCells(0, 0, texts.GetResourceString(QStringLiteral("Res_Server"), language));
    NetworkGrid->setCells(1, 0, QStringLiteral("IP"));
    NetworkGrid->setColWidths(1, 0);
    const int widths = NetworkGrid->ColWidths(0) + NetworkGrid->ColWidths(2);
    NetworkGrid->resize(widths + 30, NetworkGrid->height());
    resize(widths + 40, height());

    if (!btnAutomation) {
        btnAutomation = new QPushButton(btnSubmit->parentWidget());
        btnAutomation->setObjectName(QStringLiteral("btnAutomation"));
        btnAutomation->setGeometry(btnSubmit->x(), btnSubmit->y(), btnSubmit->width(),
                                   btnSubmit->height());
        btnAutomation->setText(texts.GetResourceString(QStringLiteral("Res_Automation"), language));
        connect(btnAutomation, &QPushButton::clicked, this, [this] { AutoSelectServer(); });
        btnAutomation->show();
    }
    const int submitLeft =
        (width() - btnSubmit->width() - btnCancel->width() - btnAutomation->width() - 20) / 3;
    btnSubmit->move(submitLeft, btnSubmit->y());
    btnCancel->move(btnSubmit->x() + btnSubmit->width() + 10, btnCancel->y());
    btnAutomation->move(btnCancel->x() + btnCancel->width() + 10, btnAutomation->y());

    const int count = m_pingList ? m_pingList->count() : 0;
    NetworkGrid->setRowCount(count + 1);
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    for (int i = 0; i < count; ++i) {
        TPingInfo* target = m_pingList->at(i);
        if (!target)
            continue;
        const int row = i + 1;
        QString name = texts.GetResourceString(target->name, language);
        TSocketInstance* socket = nullptr;
        if (target->market == QLatin1String("SEHK"))
            socket = manager->STOCKPRCDDS;
        else if (target->market == QLatin1String("HKFE"))
            socket = manager->FUTUREPRCDDS;
        if (socket && socket->host == target->host && socket->port == target->port) {
            name = QStringLiteral("%1(%2)").arg(
                name, texts.GetResourceString(QStringLiteral("Res_selected"), language));
            QFont bold = NetworkGrid->font();
            bold.setBold(true);
            NetworkGrid->setRowFont(row, bold);
        }
        NetworkGrid->setCells(0, row, name);
        if (target->answered)
            showBand(row, target->roundTrip);
        else
            NetworkGrid->setCells(2, row, QStringLiteral("..."));
    }
}

void TVendorDDSNetworkTest::OnDataUpdate(TObjectRef event, TObjectRef) {
    TPingInfo* info = event.as<TPingInfo>();
    if (!info || !m_pingList || !info->answered)
        return;
    const int index = m_pingList->indexOf(info->key);
    if (index < 0)
        return;
    showBand(index + 1, info->roundTrip);
}

void TVendorDDSNetworkTest::AutoSelectServer() {
    TUserConfigMgr::GetInstance().StoreIniValue(
        QStringLiteral("Preference"), QStringLiteral("AutoVendorDDS"), QStringLiteral("Y"));
    TVendorDDSNetworkModel::GetInstance()->AutoSelect();
    SelectedRegion.clear();
    SelectedServer.clear();
    SelectedKey.clear();
    btnSubmitClick();
}
