#include "Kx2ServerStateFrm.h"

#include "Kx2BaseSessionModel.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "Kx2MainControl.h"
#include "UserConfigMgr.h"
#include "zubServiceClient.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

struct RegisterServerState {
    RegisterServerState() {
        TKx2MainControl::GetInstance().RegisterFrame(
            9, [] { return static_cast<TFrameKx2Base*>(new TKx2ServerStateFrm); });
    }
} registerServerState;

bool newCategoryStyle() {
    return TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("CLIENT APP"),
                                                          QStringLiteral("NewCategoryStyle"));
}

}  // namespace

TKx2ServerStateFrm::TKx2ServerStateFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ServerStateFrm"));
}

TKx2ServerStateFrm::~TKx2ServerStateFrm() = default;

int TKx2ServerStateFrm::GetFrameGroupIndex() const {
    return newCategoryStyle() ? 2 : 1;
}

int TKx2ServerStateFrm::GetFrameMenuItemIndex() const {
    return newCategoryStyle() ? 7 : 1;
}

QRect TKx2ServerStateFrm::GetDefaultSize() const {
    const int rowHeight = grid ? grid->verticalHeader()->defaultSectionSize() : 22;
    const int rows = grid ? grid->rowCount() + 1 : 2;
    int height = rowHeight * rows + 35;
    if (const QScreen* screen = QApplication::primaryScreen())
        height = qMin(height, screen->geometry().height() / 2);
    return QRect(0, 0, 415, height);
}

TFrameKx2Base* TKx2ServerStateFrm::Clone() {
    // One window at a time: a second open brings the open one forward.
    static QPointer<TKx2ServerStateFrm> open;
    if (open)
        return open;
    auto* view = new TKx2ServerStateFrm();
    open = view;
    view->grid = new QTableWidget(0, 2, view);
    view->grid->setObjectName(QStringLiteral("grid"));
    view->grid->setHorizontalHeaderLabels({QStringLiteral("Server"), QStringLiteral("Status")});
    view->grid->setColumnWidth(0, 200);
    view->grid->setColumnWidth(1, 200);
    view->grid->verticalHeader()->hide();
    view->grid->setSelectionMode(QAbstractItemView::SingleSelection);
    view->grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    view->grid->setFont(font);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view->grid);

    TKx2EventMgr& hub = *TKx2EventMgr::GetInstance();
    view->m_stateHandle = hub.ListenChannel(
        kx2cid::SERVERSTATE, [view](TObjectRef item, TObjectRef) { view->ReceiveUpdate(item); },
        view);
    view->m_switchHandle = hub.ListenChannel(
        kx2cid::SWITCHSERVERUPDATE, [view](TObjectRef, TObjectRef) { view->RefreshUI(); }, view);
    view->m_colorHandle = hub.ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->updateColor(); }, view);
    view->InitUI();
    view->updateColor();
    return view;
}

void TKx2ServerStateFrm::ReceiveUpdate(TObjectRef item) {
    if (const auto* state = item.as<TServerStateCallbackItem>())
        UpdateServerState(*state);
}

void TKx2ServerStateFrm::RefreshUI() {
    ClearDisplayData();
    InitUI();
}

void TKx2ServerStateFrm::ClearDisplayData() {
    if (grid)
        grid->setRowCount(0);
    m_rows.clear();
}

void TKx2ServerStateFrm::InitUI() {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    for (TSocketInstance* socket :
         {manager->ITS, manager->PRCDDS, manager->ORDDEPDDS, manager->RISKMAN,
          manager->STOCKPRCDDS, manager->FUTUREPRCDDS, manager->QOE, manager->BOAPI,
          manager->MARGINCALL})
        ProcessSocketInstance(socket);
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const bool marginSim = session && session->CheckEntitlement(QStringLiteral("MarginSim"));
    for (const QString& id : manager->InstanceIDs()) {
        if (TServerInstance* instance = manager->GetServerInstance(id))
            for (int i = 0; i < instance->GetSocketCount(); ++i) {
                TSocketInstance* socket = instance->GetSocketAt(i);
                if (socket->serviceName != QLatin1String("MARGIN") || marginSim)
                    ProcessSocketInstance(socket);
            }
    }
}

void TKx2ServerStateFrm::ProcessSocketInstance(TSocketInstance* socket) {
    if (!socket)
        return;
    TServerStateCallbackItem item;
    item.name = socket->serverName.isEmpty() ? socket->serviceName : socket->serverName;
    item.address = QStringLiteral("%1:%2").arg(socket->host).arg(socket->port);
    item.alias = socket->serviceName;
    const bool connected = socket->client() ? socket->client()->GetIsConnected() : socket->connected;
    item.state = connected ? 0 : 1;
    UpdateServerState(item);
}

void TKx2ServerStateFrm::UpdateServerState(const TServerStateCallbackItem& item) {
    if (!grid)
        return;
    const QString key = item.GetKey();
    int row = m_rows.value(key, -1);
    if (row < 0) {
        row = grid->rowCount() + 1;
        grid->setRowCount(row);
        m_rows.insert(key, row);
    }
    // With MaskAddress the addresses stay hidden.
    const bool mask = TKx2ApplicationProfile::GetInstance().MaskAddress;
    QString caption;
    if (mask)
        caption = item.alias.isEmpty() ? item.name
                                       : QStringLiteral("%1(%2)").arg(item.name, item.alias);
    else
        caption = item.address.isEmpty() ? item.name
                                         : QStringLiteral("%1 [%2]").arg(item.name, item.address);
    setRow(row, caption, item.state == 0);
}

void TKx2ServerStateFrm::setRow(int row, const QString& caption, bool connected) {
    auto* name = new QTableWidgetItem(caption);
    auto* state = new QTableWidgetItem(connected ? QStringLiteral("Connected")
                                                 : QStringLiteral("Disconnected"));
    for (QTableWidgetItem* cell : {name, state})
        cell->setTextAlignment(Qt::AlignCenter);
    state->setForeground(connected ? QColor(Qt::darkGreen) : QColor(Qt::red));
    grid->setItem(row - 1, 0, name);
    grid->setItem(row - 1, 1, state);
    // Addresses vary in length: the column grows to the longest name, never below its
    // designed width.
    const int needed = grid->fontMetrics().horizontalAdvance(caption) + 16;
    if (needed > grid->columnWidth(0))
        grid->setColumnWidth(0, needed);
}

QString TKx2ServerStateFrm::StateText(const QString& key) const {
    const int row = m_rows.value(key, -1);
    const QTableWidgetItem* cell = grid && row > 0 ? grid->item(row - 1, 1) : nullptr;
    return cell ? cell->text() : QString();
}

void TKx2ServerStateFrm::updateColor() {
    InitializeColor();
}
