/*
 * Shows the bound devices in a grid, one row per device, and lets the user unbind one with a click
 * or reload the list. The constructor makes a bare instance; Clone builds the working view,
 * listens to the device model and fills the grid. FillGrid rebuilds all rows from the model, while
 * ShowDevice adds or updates a single row and also serves the listener. Both keep m_keys in step
 * with the grid: key i belongs to row i + 1, which painting and click handling rely on.
 */
#include "Kx2TrustedViewFrm.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2FunctionRegistry.h"
#include "TrustedDeviceModel.h"
#include "UserConfigMgr.h"
#include "rtLanguageModule.h"
#include "rtStringGrid.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace {

// Constructing the object declared with this type registers the factory during static
// initialisation. The 9 is the same category that GetFrameCategory returns.
struct RegisterTrustedDevices {
    RegisterTrustedDevices() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            9, [] { return static_cast<TFrameKx2Base*>(new TKX2TrustedViewFrm); });
    }
} registerTrustedDevices;

// The table's order is the grid's column order, which ShowDevice and the Action column's paint and
// click tests address by number. The widths add up to 670, inside the default view width of 700.
struct Column {
    const char* caption;
    int width;
};
// Action, OS, Browser, Location, Bind.
constexpr Column kColumns[] = {{"Action", 80}, {"OS", 160}, {"Browser", 160}, {"Location", 150}, {"Bind", 120}};

// Trimmed, so a setting made of blanks alone counts as not set in GetIsVisible.
QString clientApp(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), QLatin1String(key)).trimmed();
}

}  // namespace

// Leaves grid and btnRefresh null; FillGrid and ShowDevice need a view that came from Clone.
TKX2TrustedViewFrm::TKX2TrustedViewFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2TrustedViewFrm"));
}

TKX2TrustedViewFrm::~TKX2TrustedViewFrm() = default;

QString TKX2TrustedViewFrm::GetMenuCaption() const {
    return rt::moduleText(QStringLiteral("Trusted Device"));
}

bool TKX2TrustedViewFrm::GetIsVisible() const {
    if (TKx2ApplicationProfile::GetInstance().Mode != 1)
        return false;
    // Device binding was in play at this login, or the user has a remembered device.
    if (TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance())
        if (session->GetDeviceBindingOffered() || session->GetHasRememberDeviceInfo())
            return true;
    // The device-binding library is set up: its file and its web service.
    QString library = clientApp("HalvikDLL");
    // The configured name wins; the fallback is a relative path, so it is looked up in the current
    // working directory.
    if (library.isEmpty() && QFile::exists(QStringLiteral("Halvik.dll")))
        library = QStringLiteral("Halvik.dll");
    return !library.isEmpty() && !clientApp("HalvikAPIURL").isEmpty();
}

TFrameKx2Base* TKX2TrustedViewFrm::Clone() {
    auto* view = new TKX2TrustedViewFrm();
    view->grid = new rt::TStringGrid(view);
    view->grid->setObjectName(QStringLiteral("grid"));
    view->grid->setColCount(int(std::size(kColumns)));
    // One title row plus one data row, which stays blank while there are no devices.
    view->grid->setRowCount(2);
    view->grid->setFixedRows(1);
    view->grid->setFixedCols(0);
    view->grid->setAlignment(rt::alLeft);
    for (int col = 0; col < int(std::size(kColumns)); ++col) {
        view->grid->setColWidths(col, kColumns[col].width);
        view->grid->setCells(col, 0, rt::moduleText(QLatin1String(kColumns[col].caption)));
    }
    // The Action cells are buttons: drawn as one, captioned "Delete".
    view->grid->OnDrawCell = [view](QPainter& painter, int col, int row, const QRect& rect) {
        // Bounded by m_keys rather than by the row count, so the blank row of an empty list gets
        // no button.
        if (col != 0 || row < 1 || row > view->m_keys.size())
            return;
        QStyleOptionButton button;
        button.rect = rect.adjusted(2, 2, -2, -2);
        button.text = rt::moduleText(QStringLiteral("Delete"));
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = view->palette();
        view->style()->drawControl(QStyle::CE_PushButton, &button, &painter, view->grid);
    };
    // A click unbinds when it is pressed and released on the same Delete cell.
    view->grid->OnMouseDown = [view](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos, bool) {
        // Pressing another button resets the remembered cell, so a left release after it no longer
        // counts as a click.
        view->m_pressedCell = button == Qt::LeftButton ? view->grid->MouseToCell(pos) : QPoint(-1, -1);
    };
    view->grid->OnMouseUp = [view](Qt::MouseButton button, Qt::KeyboardModifiers, QPoint pos) {
        if (button == Qt::LeftButton)
            view->gridMouseUp(pos);
    };
    auto* panel = new QWidget(view);
    panel->setObjectName(QStringLiteral("pButton"));
    panel->setFixedHeight(27);
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(2, 1, 2, 1);
    buttons->addStretch();
    view->btnRefresh = new QPushButton(rt::moduleText(QStringLiteral("Refresh")), panel);
    view->btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    buttons->addWidget(view->btnRefresh);
    connect(view->btnRefresh, &QPushButton::clicked, view, [view] { view->btnRefreshClick(); });
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view->grid);
    layout->addWidget(panel);
    if (TKX2TrustedDeviceModel* model = TKX2TrustedDeviceModel::GetInstance())
        view->m_deviceHandle = model->Listen(
            [view](TObjectRef event, TObjectRef) {
                if (const auto* device = event.as<TKX2TrustedDevice>())
                    view->ShowDevice(*device);
            },
            view);
    // Runs last because it needs the grid and its columns in place.
    view->FillGrid();
    return view;
}

// Keys and rows are reset together; a key left behind would make ShowDevice reuse a row that was
// just cleared.
void TKX2TrustedViewFrm::FillGrid() {
    m_keys.clear();
    grid->setRowCount(2);
    grid->clearRow(1);
    if (TKX2TrustedDeviceModel* model = TKX2TrustedDeviceModel::GetInstance())
        for (const TKX2TrustedDevice* device : model->Devices())
            ShowDevice(*device);
}

void TKX2TrustedViewFrm::ShowDevice(const TKX2TrustedDevice& device) {
    // A known key keeps its row and is only refreshed. A new third device gets index 2, so it goes
    // to row 3 and the grid grows to 4 rows, titles included.
    qsizetype index = m_keys.indexOf(device.Key);
    if (index < 0) {
        m_keys << device.Key;
        index = m_keys.size() - 1;
        grid->setRowCount(qMax(2, int(m_keys.size()) + 1));
    }
    const int row = int(index) + 1;
    grid->setCells(0, row, QString());
    grid->setCells(1, row, device.OS);
    grid->setCells(2, row, device.Browser);
    grid->setCells(3, row, device.DisplayLocation);
    grid->setCells(4, row, device.BindDate);
    // The Action cell's text stays empty, so the grid would keep its last painting: taken
    // while the list was reloading, that painting has no button.
    grid->update(grid->CellRect(0, row));
    grid->WidenColsToTexts(0, grid->RowCount() - 1);
}

void TKX2TrustedViewFrm::gridMouseUp(QPoint pos) {
    const QPoint cell = grid->MouseToCell(pos);
    // Taken and reset before the checks, so each press can lead to one unbinding at most.
    const QPoint pressed = m_pressedCell;
    m_pressedCell = QPoint(-1, -1);
    // The row test also rejects the blank row of an empty list: y is 1 while m_keys has size 0.
    if (cell != pressed || cell.x() != 0 || cell.y() < 1 || cell.y() > m_keys.size())
        return;
    TKX2TrustedDeviceModel* model = TKX2TrustedDeviceModel::GetInstance();
    // Looked up again by key, since the model may no longer hold the device shown in that row.
    const TKX2TrustedDevice* device = model ? model->Device(m_keys.at(cell.y() - 1)) : nullptr;
    if (!device)
        return;
    model->Unbind(*device);
    FillGrid();
}

// Shows what the model holds right after Reload; devices it announces later arrive through the
// listener set in Clone.
void TKX2TrustedViewFrm::btnRefreshClick() {
    if (TKX2TrustedDeviceModel* model = TKX2TrustedDeviceModel::GetInstance())
        model->Reload();
    FillGrid();
}
