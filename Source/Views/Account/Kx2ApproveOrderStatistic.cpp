#include "Kx2ApproveOrderStatistic.h"

#include "Account.h"
#include "AccountModel.h"
#include "Formatter.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"

#include "rtLanguageModule.h"
#include "rtStringGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct RegisterApprovalStatistics {
    RegisterApprovalStatistics() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2ApproveOrderStatisticFrm); });
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            7, [] { return static_cast<TFrameKx2Base*>(new TKx2ApproveLimitStatisticFrm); });
    }
} registerApprovalStatistics;

QString asText(const char* id) {
    return rt::moduleText(QString::fromLatin1(id));
}

bool asHolds(const char* code) {
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session && session->CheckEntitlement(QLatin1String(code));
}

QString asAmount(double value) {
    return TFormatter::FormatNumber(2, false, value);
}

// The approver's full name: from the user's profile (the desk's users and members), else the
// names of the users outside the member list.
QString asUserName(const QString& user) {
    TUserProfileList* list = TUserProfileList::GetInstance();
    if (!list || user.isEmpty())
        return {};
    if (const TUserInfo* info = list->GetUserInfo(user); info && !info->FullName.isEmpty())
        return info->FullName;
    const TUserProfile* profile = list->GetUserProfile(user);
    return profile ? profile->FullName : QString();
}

QString asAccountName(const QString& account) {
    const TAccountModel* model = TAccountModel::GetInstance();
    const TAccount* found = model ? model->GetAccount(account) : nullptr;
    return found ? found->DisplayAcctName : QString();
}

rt::TColor asScheme(const QString& key) {
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    return config.GetColorValue(config.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")), key);
}

rt::TStringGrid* asGrid(QWidget* parent, int cols) {
    auto* grid = new rt::TStringGrid(parent);
    grid->setObjectName(QStringLiteral("InfoGrid"));
    grid->setColCount(cols);
    grid->setRowCount(2);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    for (int col = 0; col < cols; ++col)
        grid->setColWidths(col, col < 2 ? 110 : 115);
    return grid;
}

void asColors(TFrameKx2Base* view, rt::TStringGrid* grid) {
    view->InitializeColor();
    grid->setColor(asScheme(QStringLiteral("GridBackColor")));
    grid->setFontColor(asScheme(QStringLiteral("DataColor")));
    grid->setFixedColor(asScheme(QStringLiteral("TitleBackColor")));
    grid->setRowFontColor(0, asScheme(QStringLiteral("TitleFontColor")));
}

// Right-aligned value cells from the third column on.
void asAlign(rt::TStringGrid* grid) {
    for (int row = 0; row < grid->RowCount(); ++row)
        for (int col = 2; col < grid->ColCount(); ++col)
            grid->setCellAlignment(col, row, rt::alRight);
}

}  // namespace

// --- order statistics ---

TKx2ApproveOrderStatisticFrm::TKx2ApproveOrderStatisticFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ApproveOrderStatisticFrm"));
}

TKx2ApproveOrderStatisticFrm::~TKx2ApproveOrderStatisticFrm() = default;

QString TKx2ApproveOrderStatisticFrm::GetMenuCaption() const {
    return asText("Approval Order Statistics");
}

bool TKx2ApproveOrderStatisticFrm::GetIsVisible() const {
    return asHolds("ApprOrdStatistics");
}

TFrameKx2Base* TKx2ApproveOrderStatisticFrm::Clone() {
    auto* view = new TKx2ApproveOrderStatisticFrm();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pTop = new QWidget(view);
    pTop->setObjectName(QStringLiteral("pTop"));
    auto* top = new QHBoxLayout(pTop);
    view->btnUpdate = new QPushButton(asText("Update"), pTop);
    view->btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    top->addWidget(view->btnUpdate);
    top->addStretch();
    layout->addWidget(pTop);
    view->InfoGrid = asGrid(view, 8);
    layout->addWidget(view->InfoGrid, 1);
    const char* const titles[] = {"Approver ID",      "Approver Name",  "Outstanding Buy", "Outstanding Sell",
                                  "Outstanding Net",  "Completed Buy",  "Completed Sell",  "Completed Net"};
    const char* const hints[] = {nullptr,
                                 nullptr,
                                 "Total Buy for Outstanding Orders",
                                 "Total Sell for Outstanding Orders",
                                 "Total Net for Outstanding Orders",
                                 "Total Buy for Completed Orders",
                                 "Total Sell for Completed Orders",
                                 "Total Net for Completed Orders"};
    for (int col = 0; col < 8; ++col) {
        view->InfoGrid->setCells(col, 0, asText(titles[col]));
        if (hints[col])
            view->InfoGrid->setCellHint(col, 0, asText(hints[col]));
    }
    connect(view->btnUpdate, &QPushButton::clicked, view, [view] { view->btnUpdateClick(); });
    view->m_colorHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->ApplyColors(); }, view);
    view->ApplyColors();
    view->Recalculate();
    return view;
}

void TKx2ApproveOrderStatisticFrm::Recalculate() {
    m_records = ApprovalStatistics::OrderStatistics(ApprovalStatistics::ProgramOrders(), asUserName);
    InfoGrid->setRowCount(m_records.isEmpty() ? 2 : int(m_records.size()) + 2);
    for (int row = 1; row < InfoGrid->RowCount(); ++row)
        InfoGrid->clearRow(row);
    TStatisticsRecord total;
    const auto put = [&](int row, const QString& id, const QString& name, const TStatisticsRecord& r) {
        const QStringList cells = {id,
                                   name,
                                   asAmount(r.OutstandingBuy),
                                   asAmount(r.OutstandingSell),
                                   asAmount(r.OutstandingSell - r.OutstandingBuy),
                                   asAmount(r.CompletedBuy),
                                   asAmount(r.CompletedSell),
                                   asAmount(r.CompletedSell - r.CompletedBuy)};
        for (int col = 0; col < cells.size(); ++col)
            InfoGrid->setCells(col, row, cells.at(col));
    };
    for (int i = 0; i < m_records.size(); ++i) {
        const TStatisticsRecord& r = m_records.at(i);
        put(i + 1, r.ApproverID, r.ApproverName, r);
        total.OutstandingBuy += r.OutstandingBuy;
        total.OutstandingSell += r.OutstandingSell;
        total.CompletedBuy += r.CompletedBuy;
        total.CompletedSell += r.CompletedSell;
    }
    if (!m_records.isEmpty())
        put(int(m_records.size()) + 1, QString(), asText("Total (by Company)"), total);
    asAlign(InfoGrid);
}

void TKx2ApproveOrderStatisticFrm::ApplyColors() {
    asColors(this, InfoGrid);
}

// --- limit statistics ---

TKx2ApproveLimitStatisticFrm::TKx2ApproveLimitStatisticFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2ApproveLimitStatisticFrm"));
}

TKx2ApproveLimitStatisticFrm::~TKx2ApproveLimitStatisticFrm() = default;

QString TKx2ApproveLimitStatisticFrm::GetMenuCaption() const {
    return asText("Approval Limit Used Statistics");
}

bool TKx2ApproveLimitStatisticFrm::GetIsVisible() const {
    return asHolds("ApprLmtStatistics");
}

TFrameKx2Base* TKx2ApproveLimitStatisticFrm::Clone() {
    auto* view = new TKx2ApproveLimitStatisticFrm();
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* ptop = new QWidget(view);
    ptop->setObjectName(QStringLiteral("ptop"));
    auto* top = new QHBoxLayout(ptop);
    view->btnApprover = new QRadioButton(asText("By Approver"), ptop);
    view->btnApprover->setObjectName(QStringLiteral("btnApprover"));
    view->btnAccount = new QRadioButton(asText("By Account"), ptop);
    view->btnAccount->setObjectName(QStringLiteral("btnAccount"));
    view->btnUpdate = new QPushButton(asText("Update"), ptop);
    view->btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    view->btnApprover->setChecked(true);
    top->addWidget(view->btnApprover);
    top->addWidget(view->btnAccount);
    top->addWidget(view->btnUpdate);
    top->addStretch();
    layout->addWidget(ptop);
    view->InfoGrid = asGrid(view, 5);
    layout->addWidget(view->InfoGrid, 1);
    view->setTitles();
    connect(view->btnUpdate, &QPushButton::clicked, view, [view] { view->btnUpdateClick(); });
    connect(view->btnApprover, &QRadioButton::clicked, view, [view] { view->btnApproverClick(); });
    connect(view->btnAccount, &QRadioButton::clicked, view, [view] { view->btnAccountClick(); });
    view->m_colorHandle = TKx2EventMgr::GetInstance()->ListenChannel(
        kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->ApplyColors(); }, view);
    view->ApplyColors();
    view->Recalculate();
    return view;
}

void TKx2ApproveLimitStatisticFrm::setTitles() {
    InfoGrid->setCells(0, 0, asText(m_byAccount ? "Account" : "Approver ID"));
    InfoGrid->setCells(1, 0, asText(m_byAccount ? "Account Name" : "Approver Name"));
    InfoGrid->setCells(2, 0, asText("Completed Orders"));
    InfoGrid->setCells(3, 0, asText("Outstanding Orders"));
    InfoGrid->setCells(4, 0, asText("Total"));
    InfoGrid->setCellHint(2, 0, asText("Approval Limit Used for Completed Orders"));
    InfoGrid->setCellHint(3, 0, asText("Approval Limit Used for Outstanding Orders"));
    // The text begins with a blank, as the approvers know it.
    InfoGrid->setCellHint(4, 0, u' ' + asText("Total Approval Limit Used"));
}

void TKx2ApproveLimitStatisticFrm::btnApproverClick() {
    if (btnApprover->isChecked() && m_byAccount) {
        m_byAccount = false;
        setTitles();
        Recalculate();
    }
}

void TKx2ApproveLimitStatisticFrm::btnAccountClick() {
    if (btnAccount->isChecked() && !m_byAccount) {
        m_byAccount = true;
        setTitles();
        Recalculate();
    }
}

void TKx2ApproveLimitStatisticFrm::Recalculate() {
    ++m_calculations;
    m_records = ApprovalStatistics::LimitStatistics(ApprovalStatistics::ProgramOrders(), m_byAccount,
                                                    m_byAccount ? asAccountName : asUserName);
    InfoGrid->setRowCount(m_records.isEmpty() ? 2 : int(m_records.size()) + 2);
    for (int row = 1; row < InfoGrid->RowCount(); ++row)
        InfoGrid->clearRow(row);
    double completed = 0, outstanding = 0;
    for (int i = 0; i < m_records.size(); ++i) {
        const TApproveRecord& r = m_records.at(i);
        const QStringList cells = {r.Key, r.Name, asAmount(r.Completed), asAmount(r.Outstanding),
                                   asAmount(r.Completed + r.Outstanding)};
        for (int col = 0; col < cells.size(); ++col)
            InfoGrid->setCells(col, i + 1, cells.at(col));
        completed += r.Completed;
        outstanding += r.Outstanding;
    }
    if (!m_records.isEmpty()) {
        const int row = int(m_records.size()) + 1;
        const QStringList cells = {QString(), asText("Total (by Company)"), asAmount(completed), asAmount(outstanding),
                                   asAmount(completed + outstanding)};
        for (int col = 0; col < cells.size(); ++col)
            InfoGrid->setCells(col, row, cells.at(col));
    }
    asAlign(InfoGrid);
}

void TKx2ApproveLimitStatisticFrm::ApplyColors() {
    asColors(this, InfoGrid);
}
