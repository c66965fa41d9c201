/*
 * Connects the price alert model to its users: calls to add, change, run, stop, delete and save
 * alerts go straight to the model, and a fired alert comes back through the model's OnAlerted
 * hook. The record's Action then chooses an order release, a message or both. The shared control
 * is tied to one model and is rebuilt when the process's model is another one. BindPriceAlertRow
 * sets up the chain: load the file, create the control, save on quit.
 */
#include "KX2PriceAlertControl.h"

#include "Formatter.h"
#include "KX2Dialogs.h"
#include "KX2PriceAlertModel.h"
#include "Kx2ModelSet.h"
#include "OrderActionControl.h"

#include <QCoreApplication>

#include <memory>

namespace {

std::unique_ptr<TKX2PriceAlertControl>& instance() {
    static std::unique_ptr<TKX2PriceAlertControl> control;
    return control;
}

constexpr int kActivateAction = 8;

// The service's own checks decide: the user's right to activate, the order's state, the
// confirmation the user asked for; an unknown number says so.
void activateThroughService(void* sender, const QString& number, int action) {
    if (TOrderActionControl* service = TOrderActionControl::GetInstance())
        service->ExecuteOrderActionByNumber(sender, number, action);
}

}  // namespace

TKX2PriceAlertControl::TKX2PriceAlertControl(TKX2PriceAlertModel* model) : m_model(model) {
    m_model->OnAlerted = [this](const TPriceAlertObj& record) { OnAlerted(record); };
}

TKX2PriceAlertControl::~TKX2PriceAlertControl() {
    // The old model is compared by address and not touched unless it is still the current one,
    // since a replaced model may already be gone. The hook must be cleared while the model lives
    // on, because it captures this control.
    if (TKX2PriceAlertModel::GetInstance() == m_model)
        m_model->OnAlerted = nullptr;
}

TKX2PriceAlertControl* TKX2PriceAlertControl::GetInstance() {
    // The new control is built, and hooks itself to the new model, before the assignment destroys
    // the old one. A pointer kept from an earlier call is dangling after such a change, so callers
    // ask again each time.
    if (!instance() || instance()->m_model != TKX2PriceAlertModel::GetInstance())
        instance() = std::make_unique<TKX2PriceAlertControl>(TKX2PriceAlertModel::GetInstance());
    return instance().get();
}

void TKX2PriceAlertControl::ResetInstance() {
    instance().reset();
}

TPriceAlertObj* TKX2PriceAlertControl::AddAlert(const TPriceAlertObj* record) {
    return m_model->AddAlert(record);
}

void TKX2PriceAlertControl::UpdateAlert(const TPriceAlertObj* record) {
    m_model->UpdateAlert(record);
}

void TKX2PriceAlertControl::RunAlert(TPriceAlertObj* record) {
    m_model->RunAlert(record);
}

void TKX2PriceAlertControl::StopAlert(TPriceAlertObj* record) {
    m_model->StopAlert(record);
}

void TKX2PriceAlertControl::DeleteAlerts(const QStringList& ids) {
    m_model->DeleteAlerts(ids);
}

void TKX2PriceAlertControl::RunAll() {
    m_model->RunAll();
}

void TKX2PriceAlertControl::StopAll() {
    m_model->StopAll();
}

bool TKX2PriceAlertControl::SaveAlerts() {
    return m_model->SaveToFile();
}

void TKX2PriceAlertControl::OnAlerted(const TPriceAlertObj& record) {
    switch (record.Action) {
        case TPriceAlertObj::PopUpMsg:
            ShowAlertMessage(record);
            break;
        case TPriceAlertObj::ActiveOrd:
            ActivateOrder(record);
            break;
        case TPriceAlertObj::PopMsgNActOrd:
            ActivateOrder(record);
            ShowAlertMessage(record);
            break;
        default:
            break;
    }
}

void TKX2PriceAlertControl::ActivateOrder(const TPriceAlertObj& record) {
    // A handler set beforehand is kept. A control rebuilt for a new model starts without one and
    // gets the default here, at its first release.
    if (!OnActivate)
        OnActivate = activateThroughService;
    OnActivate(nullptr, record.OrderNumber, kActivateAction);
}

QString TKX2PriceAlertControl::SideText(int side) {
    switch (side) {
        case 1:
            return QStringLiteral("Bid");
        case 2:
            return QStringLiteral("Ask");
        case 3:
            return QStringLiteral("Last Price");
        default:
            return {};
    }
}

QString TKX2PriceAlertControl::AlertMessage(const TPriceAlertObj& r) {
    const TFormatter& formatter = TFormatter::GetInstance();
    const auto price = [&](double value) {
        return formatter.FormatSymbolPriceAligned(r.Symbol, value, r.Denominator, r.IsBondFormat)
            .trimmed();
    };
    const auto line = [](const QString& label, const QString& value) {
        return label + QStringLiteral(": ") + value + QStringLiteral("\r\n");
    };
    QString text = line(QStringLiteral("Symbol"), r.Symbol);
    text += line(SideText(r.Side), price(r.TriggerPrice));
    // A limit is listed when it is checked and the trigger price has reached it. With a trigger of
    // 10.5, a checked above price of 10 gets a line, while a checked below price of 9 does not.
    if (r.IsCheckAbvPrc && r.AbovePrice <= r.TriggerPrice)
        text += line(QStringLiteral("Above or Equal"), price(r.AbovePrice));
    if (r.IsCheckBlwPrc && r.BelowPrice >= r.TriggerPrice)
        text += line(QStringLiteral("Below or Equal"), price(r.BelowPrice));
    if (!r.Remark.isEmpty())
        text += line(QStringLiteral("Remark"), r.Remark);
    return text;
}

void TKX2PriceAlertControl::ShowAlertMessage(const TPriceAlertObj& record) {
    KX2MessageDlg(AlertMessage(record), rt::mtInformation, rt::mbOK, 0);
}

void BindPriceAlertRow(TKx2ModelSet& set) {
    set.Bind(TKx2ModelSet::PriceAlerts, [] {
        TKX2PriceAlertModel* model = TKX2PriceAlertModel::GetInstance();
        model->LoadFromFile();
        // Asking for the control here also creates it, which sets the model's OnAlerted; an alert
        // fired before then would find no handler from this control.
        TKX2PriceAlertControl::GetInstance()->OnActivate = activateThroughService;
        // Every change is saved as it happens; this last save covers the day's last prices.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
                // The model is looked up at quit and not captured, so the save reaches the one
                // current at that time.
                TKX2PriceAlertModel::GetInstance()->SaveToFile();
            });
    });
}
