/*
 * Shows three limits of the logged-in user in a two-column grid: the approval total in row 0, the
 * upper per-order bound in row 1 and the lower one in row 2. Start builds the grid, fills it from
 * the risk model and subscribes to changes, so it has to run once before the other methods touch
 * the grid. Risk callbacks and the live item write to the same cells, and LiveData decides whether
 * the risk model may still write the total. No numeric copy of the figures is kept, so a change of
 * precision reads them back from the cells.
 */
#include "Kx2UserInfo.h"
#include "rtLanguageModule.h"

#include "Formatter.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "MsgSenderControl.h"
#include "RiskManModel.h"
#include "UserConfigMgr.h"
#include "orderITS.h"
#include "subItem.h"
#include "subMgr.h"

#include "rtStringGrid.h"

#include <QPointer>
#include <QVBoxLayout>

namespace userinfo {

// Identifies this view's handler on the live item. AddOnData in Start and DeleteOnData in the
// destructor have to pass the same key and owner.
const QByteArray kUserInfoData = QByteArrayLiteral("TKx2UserInfoFrm.UserInfoData");

bool newCategoryStyle() {
    // The static is set on the first call and then kept for the life of the process, so the group
    // index and the item index cannot come from different styles if the setting changes while the
    // program runs.
    static const bool on = TUserConfigMgr::GetInstance().GetBooleanValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("NewCategoryStyle"));
    return on;
}

QString userId() {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

int amountPrecision() {
    return TUserConfigMgr::GetInstance().GetIntValue(QStringLiteral("Preference"),
                                                     QStringLiteral("AmountPrecision"));
}

// The user's item on the order feed of the server instance that serves the user (DB-Mode).
TsubItem* dbUserItem(const QString& name, const QString& user) {
    TKx2ConnectionManager* connections = TKx2ConnectionManager::GetInstance();
    TServerInstance* instance =
        connections ? connections->GetServerInstanceByID(user, false) : nullptr;
    // A user without a server instance, or an instance without a manager, gives null; Start then
    // keeps the risk model's values and adds no live handler.
    if (!instance)
        return nullptr;
    TsubMgr* manager = TMsgSenderControl::GetInstance()->GetSubMgr(instance->instanceId +
                                                                   QStringLiteral("_ORDDDS"));
    return manager ? manager->symbolOf(name, true) : nullptr;
}

// Constructing the object below registers the view during static initialisation, before main runs.
// The 7 is the same category that GetFrameCategory returns. The view made here has no grid yet,
// unlike one from Clone, which calls Start.
struct RegisterUserInfo {
    RegisterUserInfo() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2UserInfoFrm); });
    }
} registerUserInfo;

}  // namespace userinfo

TKx2UserInfoFrm::TKx2UserInfoFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2UserInfoFrm"));
}

TKx2UserInfoFrm::~TKx2UserInfoFrm() {
    // The QPointer in the callbacks turns null only in the QObject destructor, which runs later
    // than this one. The handler and the handles are therefore dropped here, while the view is
    // still whole.
    if (m_item)
        m_item->DeleteOnData(userinfo::kUserInfoData, this);
    m_handles.clear();
}

int TKx2UserInfoFrm::GetFrameGroupIndex() const {
    return userinfo::newCategoryStyle() ? 3 : 1;
}

int TKx2UserInfoFrm::GetFrameMenuItemIndex() const {
    return userinfo::newCategoryStyle() ? 15 : 13;
}

bool TKx2UserInfoFrm::GetIsVisible() const {
    if (TKx2ApplicationProfile::GetInstance().Mode == 1)
        return false;
    const QString show = TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"),
                                                                   QStringLiteral("ShowUserInfo"));
    // Only a value starting with "N" or "n" hides the view; an empty value shows it.
    return !show.startsWith(u'N', Qt::CaseInsensitive);
}

TFrameKx2Base* TKx2UserInfoFrm::Clone() {
    auto* view = new TKx2UserInfoFrm;
    view->Start();
    return view;
}

void TKx2UserInfoFrm::Start() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    UserInfoGrid = new rt::TStringGrid(this);
    UserInfoGrid->setObjectName(QStringLiteral("UserInfoGrid"));
    UserInfoGrid->setColCount(2);
    UserInfoGrid->setRowCount(3);
    UserInfoGrid->setFixedRows(0);
    UserInfoGrid->setFixedCols(1);
    UserInfoGrid->setDefaultColWidth(155);
    UserInfoGrid->setColSizing(true);
    UserInfoGrid->setMultiSelect(true);
    UserInfoGrid->setCells(0, 0, rt::moduleText(QStringLiteral("Approval Limit Total")));
    UserInfoGrid->setCells(0, 1, rt::moduleText(QStringLiteral("Max Per Order Approval Limit")));
    UserInfoGrid->setCells(0, 2, rt::moduleText(QStringLiteral("Min Per Order Approval Limit")));
    layout->addWidget(UserInfoGrid);

    LiveData = false;
    // Read before the first writeValue, which formats with it.
    m_precision = userinfo::amountPrecision();
    QPointer<TKx2UserInfoFrm> self(this);
    if (TRiskManModel* risk = TRiskManModel::GetInstance())
        m_handles.push_back(
            risk->RegisterAttributeCallback(this, [self](const TRiskManRecord* record) {
                if (self)
                    self->RiskUpdate(record);
            }));
    const QString user = userinfo::userId();
    writeValue(0, TUserRiskManModel::GetAggregateApprovalLimit(user));
    writeValue(1, TUserRiskManModel::GetApprovalLimitUpperBound(user));
    writeValue(2, TUserRiskManModel::GetApprovalLimitLowerBound(user));

    const QString name = QStringLiteral("USERINFO_%1").arg(user);
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    // Mode 0 takes the item from the user's server instance and mode 2 subscribes through
    // orderITS. In mode 1 neither branch runs, m_item stays null and the risk model remains the
    // only source.
    if (mode == 0)
        m_item = userinfo::dbUserItem(name, user);
    else if (mode == 2)
        if (orderITS* server = orderITS::GetInstance())
            m_item = server->SubscribeSymbol(name);
    if (m_item) {
        // An item that already holds data is shown at once instead of waiting for its next update.
        if (m_item->state == 1)
            UserInfoData(m_item);
        m_item->AddOnData(userinfo::kUserInfoData, this, [self](void* sender) {
            if (self)
                self->UserInfoData(sender);
        });
    }

    updateFont();
    updateColor();
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        m_handles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE,
            [self](TObjectRef, TObjectRef) {
                if (self)
                    self->updateColor();
            },
            this));
        m_handles.push_back(hub->ListenChannel(
            kx2cid::DATAPRECISION,
            [self](TObjectRef, TObjectRef) {
                if (self)
                    self->PrecisionChanged();
            },
            this));
    }
}

// A value below zero is the risk model's "no such attribute".
void TKx2UserInfoFrm::writeValue(int row, double value) {
    // Zero is a real limit and is formatted as a number; -1, for example, shows as "-".
    UserInfoGrid->setCells(
        1, row,
        value >= 0 ? TFormatter::FormatNumber(m_precision, false, value) : QStringLiteral("-"));
}

void TKx2UserInfoFrm::widen() {
    UserInfoGrid->WidenColsToTexts(0, UserInfoGrid->RowCount() - 1);
}

void TKx2UserInfoFrm::RiskUpdate(const TRiskManRecord* record) {
    if (!record || !UserInfoGrid)
        return;
    const QString user = userinfo::userId();
    if (record->Attribute == QLatin1String("APPROVALLIMIT")) {
        // The live item's total is the server's current one; the risk file's is the day's start.
        if (!LiveData)
            writeValue(0, TUserRiskManModel::GetAggregateApprovalLimit(user));
    } else if (record->Attribute == QLatin1String("APPRLMTUP")) {
        writeValue(1, TUserRiskManModel::GetApprovalLimitUpperBound(user));
    } else if (record->Attribute == QLatin1String("APPRLMTDW")) {
        writeValue(2, TUserRiskManModel::GetApprovalLimitLowerBound(user));
    } else {
        // Other attributes leave the grid unchanged, so the columns need no new widths.
        return;
    }
    widen();
}

void TKx2UserInfoFrm::UserInfoData(void* sender) {
    const auto* item = static_cast<const TsubItem*>(sender);
    if (!item || item->state != 1)
        return;
    // Attribute 155 feeds the total and 116 the upper bound; the lower bound in row 2 comes from
    // the risk model alone. A text that is not a number leaves its cell as it was.
    for (const auto& [attribute, row] : {std::pair{155, 0}, std::pair{116, 1}}) {
        bool ok = false;
        const double value = item->getValue(attribute).trimmed().toDouble(&ok);
        if (ok)
            UserInfoGrid->setCells(1, row, TFormatter::FormatNumber(m_precision, false, value));
    }
    LiveData = true;
    widen();
}

void TKx2UserInfoFrm::PrecisionChanged() {
    m_precision = userinfo::amountPrecision();
    for (int row = 0; row < 3; ++row) {
        QString text = UserInfoGrid->Cells(1, row);
        if (text.isEmpty())
            continue;
        text.remove(u',');
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok)
            writeValue(row, value);
    }
    widen();
}

void TKx2UserInfoFrm::updateColor() {
    InitializeColor();
    applyBackColor(this, BackColor);
    UserInfoGrid->setColor(GridBackColor);
    UserInfoGrid->setFontColor(DataColor);
    UserInfoGrid->setColColor(0, TitleBackColor);
    UserInfoGrid->setColFontColor(0, TitleFontColor);
    // The view is read, not worked in: a selected cell looks like any other.
    UserInfoGrid->setSelectedCellColors(GridBackColor, DataColor);
    applyGridLines(UserInfoGrid, TUserConfigMgr::GetInstance().GetStrValue(
                                     QStringLiteral("Preference"), QStringLiteral("Color")));
}

void TKx2UserInfoFrm::updateFont() {
    InitializeFont();
    UserInfoGrid->setFont(DataFont);
    UserInfoGrid->setColFont(0, TitleFont);
    widen();
}
