/*
 * Lists the program's server connections with a connected or disconnected state, and lets the user
 * move to another server through a network test dialog. Clone builds the one open view, subscribes
 * to state, switch and colour events, and fills the table from the connection manager. That first
 * fill and later state events both end in UpdateServerState, which finds a row by the item's key
 * in m_rows. Row numbers in m_rows start at 1, while the table's own start at 0. Switching reads
 * the new addresses from the ini file, moves the sockets and then announces the switch, upon which
 * the view rebuilds its rows.
 */
#include "Kx2ServerStateFrm.h"

#include "FormChild.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2Utils.h"
#include "NetworkTest.h"
#include "NetworkTestDialog.h"
#include "ResourceMan.h"
#include "VendorDDSNetworkModel.h"
#include "rtLanguageModule.h"
#include "ZubBtnFactory.h"
#include "ZubButton.h"
#include "rtIniFile.h"
#include "rtStringGrid.h"
#include "rtSysUtils.h"
#include "zubIni.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"
#include "zubServiceClient.h"

#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Registration happens during static initialisation, through the object declared with this type.
// Frames made by the lambda have no grid until Clone builds a view, which is why later methods
// test for it.
struct RegisterServerState {
    RegisterServerState() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            9, [] { return static_cast<TFrameKx2Base*>(new TKx2ServerStateFrm); });
    }
} registerServerState;

// Chooses between two menu layouts; the group and the item index must both follow this setting,
// giving 2 and 7 with it on, 1 and 1 with it off.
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

// One row is added for the header. Without a grid this gives 22 * 2 + 35 = 79 pixels; a long list
// is capped at half the primary screen.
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
    // The QPointer clears itself when the view is destroyed, so a closed and deleted view is not
    // returned here.
    if (open)
        return open;
    auto* view = new TKx2ServerStateFrm();
    open = view;
    view->grid = new QTableWidget(0, 2, view);
    view->grid->setObjectName(QStringLiteral("grid"));
    view->grid->setHorizontalHeaderLabels({rt::moduleText(QStringLiteral("Server")),
                                           rt::moduleText(QStringLiteral("Status"))});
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
    // The order matters: the ping list is filled with the help of the loaded language module, and
    // InitUI needs the grid created above. updateColor comes last so that the rows InitUI added
    // are coloured again after InitializeColor has run.
    view->initialRegionLanguageModule();
    view->initialPingInfoList();
    view->InitUI();
    view->updateColor();
    return view;
}

void TKx2ServerStateFrm::initialRegionLanguageModule() {
    m_regionModule.Load();
}

// Starts from a new list and an emptied m_pings, so a repeated call does not pile up entries. The
// previous list is destroyed here, so a raw pointer handed to a network test must not be used
// after another call.
void TKx2ServerStateFrm::initialPingInfoList() {
    m_pingList = std::make_unique<TPingList>();
    m_pings.clear();
    FillPingList(TRegionServers::Read(), m_regionModule, *m_pingList, m_pings);
}

// Adds the network test button to the base frame's buttons only when Mode is 1 and there is
// something to choose: more than one ping target, or a session with several vendor servers.
QList<TZubButton*> TKx2ServerStateFrm::GetZubButton() {
    QList<TZubButton*> buttons = TFrameKx2Base::GetZubButton();
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const bool choice = (m_pingList && m_pingList->count() > 1) ||
                        (session && session->GetIsMultiplyVendorDDS());
    if (TKx2ApplicationProfile::GetInstance().Mode != 1 || !choice)
        return buttons;
    // The button is requested once and reused, so repeated calls do not create more. The factory's
    // result is checked before use, and without a button the base list is returned unchanged.
    if (!m_testButton)
        m_testButton = TZubBtnFactory::GetInstanse().GetButton(20);
    if (m_testButton) {
        m_testButton->State = 0;
        m_testButton->OnClick = [this](TZubButton*) { handleZubBtnClick(); };
        buttons << m_testButton;
        CaptionButtons = buttons;
    }
    return buttons;
}

// Vendor servers take precedence over the region list when both are available. The chosen test
// reports the picked key through OnKeySelected, which leads to the matching switch handler. With
// neither source the dialog is never shown.
void TKx2ServerStateFrm::handleZubBtnClick() {
    TNetworkTestDialogForm dialog(TFormChild::MainForm());
    dialog.setWindowTitle(QStringLiteral("Network Test"));
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    TVendorDDSNetworkModel* vendors = TVendorDDSNetworkModel::GetInstance();
    if (session && session->GetIsMultiplyVendorDDS() && vendors) {
        auto* test = new TVendorDDSNetworkTest(&dialog, &vendors->Targets());
        // The handler must be set before exec, which blocks until the dialog is closed.
        test->OnKeySelected = [this](const QString& key) { HandleSwitchVendorDDS(key); };
        dialog.SetNetworkTest(test);
        // The dialog is fitted to columns 0 and 2 plus 40 pixels, so widths of 150 and 100 give
        // 290.
        dialog.resize(test->NetworkGrid->ColWidths(0) + test->NetworkGrid->ColWidths(2) + 40,
                      dialog.height());
        dialog.setWindowTitle(TResourceMan::GetInstance().GetResourceString(
            QStringLiteral("Res_SwitchVendorDDS"),
            TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                      QStringLiteral("Language"))));
    } else if (m_pingList) {
        auto* test = new TNetworkTest(&dialog, m_pingList.get());
        test->OnKeySelected = [this](const QString& key) { HandleSwitchConnection(key); };
        dialog.SetNetworkTest(test);
    } else {
        return;
    }
    dialog.exec();
}

// Turns an id into an ini section name. Only the part after the first comma counts, so "A,SRV1"
// and "SRV1" both mean SRV1. Kind 2 returns that server section itself, kind 0 the price section
// and any other kind the order section.
QString TKx2ServerStateFrm::GetSectionNameByid(const QString& id, int kind) const {
    const int comma = id.indexOf(u',');
    const QString server = comma < 0 ? id : id.mid(comma + 1);
    if (server.isEmpty())
        return QString();
    if (kind == 2)
        return server;
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    const auto sectionOf = [&](const char* key) {
        const QString name = ini->ReadString(server, QLatin1String(key), QString()).trimmed();
        // A name counts only if its section exists; otherwise the result is empty and the general
        // ZUB_SVR entry is used instead. That fallback is returned without the same check.
        return !name.isEmpty() && ini->SectionExists(name) ? name : QString();
    };
    const QString own = sectionOf(kind == 0 ? "ZUB_SVRPRC" : "ZUB_SVROD2");
    return own.isEmpty() ? ini->ReadString(server, QStringLiteral("ZUB_SVR"), QString()).trimmed()
                         : own;
}

void TKx2ServerStateFrm::GetServerIPPortByid(const QString& id, int kind, QString& host,
                                            int& port) const {
    // Both results are reset first, so an early return leaves an empty host and port 0. A port
    // that is not a number also becomes 0, and the caller treats either value as no target.
    host.clear();
    port = 0;
    const QString section = GetSectionNameByid(id, kind);
    if (section.isEmpty())
        return;
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    host = ini->ReadString(section, QStringLiteral("host"), QString()).trimmed();
    port = rt::StrToIntDef(ini->ReadString(section, QStringLiteral("Port"), QString()).trimmed(), 0);
}

// The price and order sockets are moved independently: one without a complete address stays on its
// present server while the other may still move.
void TKx2ServerStateFrm::HandleSwitchConnection(const QString& id) {
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    const auto move = [&](TSocketInstance* socket, int kind) {
        if (!socket)
            return;
        QString host;
        int port = 0;
        GetServerIPPortByid(id, kind, host, port);
        if (!host.isEmpty() && port != 0)
            manager->SwitchConnectionTo(socket, host, port);
    };
    move(manager->PRCDDS, 0);
    move(manager->ORDDEPDDS, 1);
    const QString server = GetSectionNameByid(id, 2);
    if (!server.isEmpty()) {
        const QString chart =
            zubIniFile()->ReadString(server, QStringLiteral("VintrelUrl"), QString()).trimmed();
        // An empty entry leaves the current chart address in place.
        if (!chart.isEmpty())
            TUserConfigMgr::GetInstance().SetVintrelUrl(chart);
    }
    // Sent after the sockets and the chart address have been dealt with, because listeners, this
    // view's RefreshUI among them, read the connections anew.
    TKx2EventMgr::GetInstance()->DispatchSwitchServerUpdate();
}

void TKx2ServerStateFrm::HandleSwitchVendorDDS(const QString& key) {
    if (TVendorDDSNetworkModel* vendors = TVendorDDSNetworkModel::GetInstance())
        vendors->ChooseByHand(key, this);
}

// Payloads of any other type are ignored.
void TKx2ServerStateFrm::ReceiveUpdate(TObjectRef item) {
    if (const auto* state = item.as<TServerStateCallbackItem>())
        UpdateServerState(*state);
}

// UpdateServerState only adds or changes rows, so clearing first is what removes servers that are
// no longer in use.
void TKx2ServerStateFrm::RefreshUI() {
    ClearDisplayData();
    InitUI();
}

void TKx2ServerStateFrm::ClearDisplayData() {
    if (grid)
        grid->setRowCount(0);
    // The map must be emptied together with the table. A leftover entry of 3 would make setRow
    // write to table row 2, which no longer exists, and the server would not appear.
    m_rows.clear();
}

// The order of this list sets the order of the rows, with the sockets of the named server
// instances after it. A socket whose key is already listed updates its row instead of adding a
// second.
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
                // MARGIN sockets are listed only for a session entitled to MarginSim; without a
                // session they are left out.
                if (socket->serviceName != QLatin1String("MARGIN") || marginSim)
                    ProcessSocketInstance(socket);
            }
    }
}

// Builds the same item that a state event carries, so the first fill and later updates share one
// path. Null sockets are skipped, as not every connection need exist.
void TKx2ServerStateFrm::ProcessSocketInstance(TSocketInstance* socket) {
    if (!socket)
        return;
    TServerStateCallbackItem item;
    item.name = socket->serverName.isEmpty() ? socket->serviceName : socket->serverName;
    item.address = QStringLiteral("%1:%2").arg(socket->host).arg(socket->port);
    item.alias = socket->serviceName;
    // The client's own answer is preferred; the socket's stored flag is used only when it has no
    // client. In the item, state 0 means connected.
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
        // The first server in an empty table gets row 1 and the table grows to one row, whose
        // table index is 0. Setting the row count to the new number therefore adds exactly one
        // row.
        row = grid->rowCount() + 1;
        grid->setRowCount(row);
        m_rows.insert(key, row);
    }
    // With MaskAddress the addresses stay hidden.
    const bool mask = TKx2ApplicationProfile::GetInstance().MaskAddress;
    // A server named PRICE with alias P reads "PRICE(P)" when masked, and "PRICE [host:port]"
    // otherwise. Without an alias or address the name stands alone.
    QString caption;
    if (mask)
        caption = item.alias.isEmpty() ? item.name
                                       : QStringLiteral("%1(%2)").arg(item.name, item.alias);
    else
        caption = item.address.isEmpty() ? item.name
                                         : QStringLiteral("%1 [%2]").arg(item.name, item.address);
    setRow(row, caption, item.state == 0);
}

// Takes the row number counted from 1. New items are made on every update; the table owns them and
// deletes the ones they replace.
void TKx2ServerStateFrm::setRow(int row, const QString& caption, bool connected) {
    auto* name = new QTableWidgetItem(caption);
    auto* state = new QTableWidgetItem(rt::moduleText(connected ? QStringLiteral("Connected")
                                                                : QStringLiteral("Disconnected")));
    for (QTableWidgetItem* cell : {name, state})
        cell->setTextAlignment(Qt::AlignCenter);
    state->setForeground(stateColour(connected));
    grid->setItem(row - 1, 0, name);
    grid->setItem(row - 1, 1, state);
    // Addresses vary in length: the column grows to the longest name, never below its
    // designed width.
    const int needed = grid->fontMetrics().horizontalAdvance(caption) + 16;
    // The width only grows: a caption 260 pixels wide needs 276, and a shorter one later leaves
    // the column as it is.
    if (needed > grid->columnWidth(0))
        grid->setColumnWidth(0, needed);
}

QString TKx2ServerStateFrm::StateText(const QString& key) const {
    const int row = m_rows.value(key, -1);
    // An unknown key gives -1, which fails the test for a row above 0, so the result is an empty
    // text.
    const QTableWidgetItem* cell = grid && row > 0 ? grid->item(row - 1, 1) : nullptr;
    return cell ? cell->text() : QString();
}

// Green for a live link, red for a lost one; on a dark scheme's ground the green is a light
// one, as the dark green sinks into it.
QColor TKx2ServerStateFrm::stateColour(bool connected) const {
    if (!connected)
        return QColor(Qt::red);
    // Lightness runs from 0 to 255, so a table background below the middle counts as dark. Without
    // a grid the darker green is used.
    const bool dark = grid && grid->palette().color(QPalette::Base).lightness() < 128;
    return dark ? QColor(0x33, 0xCC, 0x33) : QColor(Qt::darkGreen);
}

void TKx2ServerStateFrm::updateColor() {
    InitializeColor();
    if (!grid)
        return;
    // The state is read back from the cell's text, so this text must stay the same as the one
    // setRow writes for a live link; if the two differed, every row would turn red.
    const QString live = rt::moduleText(QStringLiteral("Connected"));
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QTableWidgetItem* state = grid->item(r, 1))
            state->setForeground(stateColour(state->text() == live));
}
