/*
 * Hosts a clone of the registered "Cash View" frame in its own widget, gives it a separate column
 * set and keeps it on one account. The constructor builds the columns before handing them to the
 * clone, then starts listening for orders. Order events and a one-second timer share m_lastRefresh
 * and m_refreshPending, so a burst of orders collapses into few reloads. CashView stays null when
 * the registry yields no such frame, and the entry points check for that.
 */
#include "Kx2PackCashView.h"

#include "AccountModel.h"
#include "CustomColumnForm.h"
#include "GlobalSelection.h"
#include "KX2CashView.h"
#include "Kx2FunctionBase.h"
#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include "Kx2Utils.h"

#include "rtStringList.h"

#include <QDateTime>
#include <QPointer>
#include <QVBoxLayout>

namespace packcash {

// The two captions are alternatives: ChangeUIA selects one set for the whole table. ColumnsChosen
// finds columns by caption, ignoring case, so captions must stay distinct within each set.
struct Column {
    int id;
    const char* caption;
    const char* uiaCaption;
    int width;
    bool left;
};

// The order here is the default display order. Id 23 must stay first, because SetLayoutData
// restores that column through AllColumns.first().
const Column kColumns[] = {
    {23, "Currency", "Currency", 65, true},
    {186, "BOD_Cash", "Equity", 70, false},
    {6001, "Today_In/Out", "In/Out", 100, false},
    {6002, "Trans", "Trans", 70, false},
    {6003, "Withdraw_Req", "Withdraw_Req", 100, false},
    {156, "Cash", "Cash", 70, false},
    {104, "Ex.Rate", "Ex.Rate", 70, false},
    {604, "Initial_Margin", "Init_Margin", 170, false},
    {606, "Maintenance_Margin", "Maintenance_Margin", 170, false},
    {996, "Margin_Call", "Margin_Call", 170, false},
    {5007, "Margin_Call*", "Margin_Call*", 170, false},
};

}  // namespace packcash

TKx2PackCashFrm::TKx2PackCashFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2PackCashFrm"));
    // Kept as a replaceable function, and set before m_lastRefresh takes its first reading from
    // it.
    Clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    connect(&m_timer, &QTimer::timeout, this, [this] { RefreshTick(); });
    m_timer.start(1000);
    m_lastRefresh = Clock();
    ChangeUIA = TUserConfigMgr::GetInstance().GetBooleanValue(QStringLiteral("Preference"),
                                                              QStringLiteral("ChangeUIA"));
    // Needs ChangeUIA already loaded, since the captions are fixed at this point.
    buildColumns();
    AccountId = TGlobalSelection::GetInstance().getValue(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TKx2FunctionBase* function =
        TKx2FunctionRegistry::GetInstance().GetFunctionByFrameName(QStringLiteral("Cash View"));
    TFrameKx2Base* prototype = function ? function->GetFunctionFrame() : nullptr;
    // The registry's frame serves only as a prototype; the clone is what gets reparented here.
    CashView = prototype ? qobject_cast<TKX2CashViewFrm*>(prototype->Clone()) : nullptr;
    if (CashView) {
        CashView->setParent(this);
        layout->addWidget(CashView);
        // The callbacks hold a guarded pointer, so a late call after this frame is gone does
        // nothing.
        QPointer<TKx2PackCashFrm> self(this);
        CashView->OnAggregatedChange = [self](TKX2CashInfoBaseFrame*) {
            if (self && self->OnAggregatedChange)
                self->OnAggregatedChange(self);
        };
        CashView->AmountPadWidth = 2;
        CashView->OnColumnsChosen = [self](TCustomColumnFormInfo& info) {
            if (self)
                self->ColumnsChosen(info);
        };
        // From here on the account arrives through AccountSelected and SetLayoutData.
        CashView->StopFollowingSelection();
        CashView->SetColumnLists(AllColumns, VisibleColumns);
    }
    // The pending withdrawals of the account show in its cash rows.
    if (TZUBOrderBaseList* orders = TZUBOrderBaseList::GetInstance()) {
        QPointer<TKx2PackCashFrm> self(this);
        m_handles.push_back(orders->Listen(
            [self](TObjectRef event, TObjectRef) {
                if (self)
                    self->OrderUpdated(event.as<TzubOrder>());
            },
            this));
    }
}

TKx2PackCashFrm::~TKx2PackCashFrm() {
    m_timer.stop();
    m_handles.clear();
}

void TKx2PackCashFrm::buildColumns() {
    AllColumns.clear();
    VisibleColumns.clear();
    for (const packcash::Column& c : packcash::kColumns) {
        AllColumns << TCashColumn{c.id, QString::fromLatin1(ChangeUIA ? c.uiaCaption : c.caption),
                                  c.width, c.left};
        // Column 5007 can be chosen but is hidden by default, so 10 of the 11 columns start
        // visible.
        if (c.id != 5007)
            VisibleColumns.setColInfo(VisibleColumns.size(),
                                      AllColumns.getColInfo(AllColumns.size() - 1));
    }
}

QString TKx2PackCashFrm::CaptionOf(int id) const {
    for (const TCashColumn& column : AllColumns)
        if (column.Id == id)
            return column.Caption;
    return {};
}

// Events that are not attribute objects are ignored. An empty account is still stored and passed
// on.
void TKx2PackCashFrm::AccountSelected(TObjectRef event) {
    const TAttrObject* values = event.as<TAttrObject>();
    if (!values)
        return;
    AccountId = values->getValue(10);
    if (CashView)
        CashView->GlobalAccountChanged(AccountId);
}

void TKx2PackCashFrm::ToggleAggregated() {
    if (CashView)
        CashView->ToggleAggregated();
}

// Rebuilds the visible list in the order of the chosen captions: "Cash,Currency" gives ids 156,
// 23. Captions that match no column are dropped.
void TKx2PackCashFrm::ColumnsChosen(TCustomColumnFormInfo& info) {
    VisibleColumns.clear();
    for (const QString& caption : rt::splitCommaText(info.ChosenColumns))
        for (int i = 0; i < AllColumns.size(); ++i)
            if (AllColumns[i].Caption.compare(caption, Qt::CaseInsensitive) == 0) {
                VisibleColumns.setColInfo(VisibleColumns.size(), AllColumns.getColInfo(i));
                break;
            }
    if (CashView)
        CashView->SetColumnLists(AllColumns, VisibleColumns);
}

void TKx2PackCashFrm::OrderUpdated(const TzubOrder* order) {
    if (!order || !CashView || order->account != AccountId || order->side != 0 ||
        !(order->status == 1 || order->status == 5) || !(quint32(order->flags2) & 0x1u))
        return;
    // With a refresh at 5000 ms, an order at 5400 is only marked pending (400 < 1000) and waits
    // for the next timer tick; one at 6000 refreshes at once.
    if (Clock() - m_lastRefresh < 1000) {
        m_refreshPending = true;
        return;
    }
    refresh();
}

// Callers must have checked CashView. The time is stamped even when no account is found, so failed
// lookups are throttled too.
void TKx2PackCashFrm::refresh() {
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* account = model && !AccountId.isEmpty() ? model->Accounts.Get(AccountId) : nullptr;
    m_lastRefresh = Clock();
    ++RefreshCount;
    if (account)
        CashView->AccountUpdated(account);
}

void TKx2PackCashFrm::RefreshTick() {
    if (!m_refreshPending || !CashView)
        return;
    m_refreshPending = false;
    refresh();
}

QByteArray TKx2PackCashFrm::GetLayoutData() {
    return CashView ? CashView->GetLayoutData() : QByteArray();
}

void TKx2PackCashFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!CashView)
        return;
    // Runs before the column lists are applied, so this frame's columns have the last word.
    CashView->SetLayoutData(data);
    rt::TStringList pairs;
    pairs.SetCommaText(GetString(data));
    const QString stored = pairs.Values(QStringLiteral("ColList"));
    // Without a stored list the current columns stay.
    if (!stored.isEmpty()) {
        VisibleColumns = CashColumnsFromText(stored, AllColumns,
                                             [this](int id) { return CaptionOf(id); });
        // Currency is put back at the end if the stored list lacks it.
        if (!VisibleColumns.contains(23))
            VisibleColumns << AllColumns.first();
    }
    CashView->SetColumnLists(AllColumns, VisibleColumns);
    // The cash view's bytes name the account it stood on when saved (none in a default
    // desktop); the tab shows the workspace's account whatever they say.
    if (CashView->ShownAccountId() != AccountId)
        CashView->GlobalAccountChanged(AccountId);
    else
        CashView->Reload();
}
