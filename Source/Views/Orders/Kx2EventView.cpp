/*
 * Collects alerts in a single list for the whole program: inactive alert orders and newly opened
 * accounts. The function registry holds a factory for plain views, while Clone makes the one live
 * view, fills it through Build, colours it and then starts listening to the hub. From then on an
 * event goes through OnInacAlertOrder or OnNewAccount to AddOrder or AddNewAccount, which put
 * their line at the top. m_orders keeps an order to one line, and LineOf notes in m_writtenIn
 * which language module it used, so that showEvent can tell when the lines need rewriting.
 */
#include "Kx2EventView.h"

#include "rtLanguageModule.h"
#include "Account.h"
#include "KX2Dialogs.h"
#include "AccountModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "Kx2Utils.h"
#include "OrderActionControl.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "zubOrder.h"
#include "zubOrderBaseModel.h"

#include "rtColor.h"
#include "rtLanguageModule.h"
#include "rtSysUtils.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Read once and kept in a static: a change of the setting takes effect at the next start, and the
// group and menu indexes cannot disagree within one run.
bool eventViewNewCategoryStyle() {
    static const bool on =
        TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP", "NewCategoryStyle");
    return on;
}

// A QPointer turns null when the view is destroyed, so Clone then builds a new one instead of
// returning a dangling pointer.
QPointer<TKx2EventViewFrm>& liveEventView() {
    static QPointer<TKx2EventViewFrm> view;
    return view;
}

int eventViewLanguage() {
    return TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language");
}

// Runs during static initialisation, before main. The factory only constructs the widget: filling
// and listening are left to Clone, so a view made here receives no events.
struct RegisterEventView {
    RegisterEventView() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(
            5, [] { return static_cast<TFrameKx2Base*>(new TKx2EventViewFrm); });
    }
} registerEventView;

}  // namespace

TKx2EventViewFrm::TKx2EventViewFrm(QWidget* owner) : TFrameKx2Base(owner) {
    setObjectName(QStringLiteral("Kx2EventViewFrm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EventOrderList = new QListWidget(this);
    EventOrderList->setObjectName(QStringLiteral("EventOrderList"));
    layout->addWidget(EventOrderList);
}

TKx2EventViewFrm::~TKx2EventViewFrm() = default;

TKx2EventViewFrm* TKx2EventViewFrm::LiveView() {
    return liveEventView();
}

void TKx2EventViewFrm::ForgetLiveView() {
    liveEventView() = nullptr;
}

TFrameKx2Base* TKx2EventViewFrm::Clone() {
    if (TKx2EventViewFrm* live = liveEventView())
        return live;
    // Lives until the program ends; a closed window keeps it (single instance).
    auto* view = new TKx2EventViewFrm;
    // Stored before Build runs, so LiveView already answers with this view while its lists are
    // being filled.
    liveEventView() = view;
    view->Build();
    view->ApplyColors();
    view->listen();
    return view;
}

void TKx2EventViewFrm::listen() {
    TKx2EventMgr* hub = TKx2EventMgr::GetInstance();
    if (!hub)
        return;
    m_hub.push_back(hub->ListenChannel(
        kx2cid::INACALERTORDER, [this](TObjectRef event, TObjectRef) { OnInacAlertOrder(event); },
        this));
    m_hub.push_back(hub->ListenChannel(
        kx2cid::COLORUPDATE, [this](TObjectRef, TObjectRef) { ApplyColors(); }, this));
    m_hub.push_back(hub->ListenChannel(
        kx2cid::NEWACCOUNTOPEN, [this](TObjectRef event, TObjectRef) { OnNewAccount(event); },
        this));
}

void TKx2EventViewFrm::LanguageChanged() {
    // Each order's line is written in the language it came in: it is written again in the new
    // one, in its place and with its tick; a line of no order the list knows stays as it is.
    const TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance();
    if (!list)
        return;
    for (int i = 0; i < EventOrderList->count(); ++i) {
        QListWidgetItem* row = EventOrderList->item(i);
        // LineOf starts a line with the order number and a colon, so the text before the first
        // colon finds the order again: "OC8: ..." gives "OC8".
        if (TzubOrder* order = list->getOrderByOrderNum(row->text().section(u':', 0, 0)))
            row->setText(LineOf(order));
    }
}

int TKx2EventViewFrm::GetFrameGroupIndex() const {
    return eventViewNewCategoryStyle() ? 4 : 1;
}

int TKx2EventViewFrm::GetFrameMenuItemIndex() const {
    return eventViewNewCategoryStyle() ? 23 : 17;
}

QString TKx2EventViewFrm::GetMenuCaption() const {
    return TResourceMan::GetInstance().GetResourceString("Event View", eventViewLanguage());
}

bool TKx2EventViewFrm::GetIsVisible() const {
    return !TUserConfigMgr::GetInstance()
                .GetStrValue("CLIENT APP", "ShowEventView")
                .startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
}

void TKx2EventViewFrm::Build() {
    // Opens AddOrder, which drops orders until this is set. It has to come before the loop below.
    m_indexed = true;
    // A callback set beforehand is kept. The default reduces the service's actions to 51, the one
    // this view looks for, and gives an empty list when there is no service.
    if (!OnGetOrderActions)
        OnGetOrderActions = [this](TzubOrder* order) {
            QList<int> codes;
            if (TOrderActionControl* service = TOrderActionControl::GetInstance())
                if (service->GetOrderActions(this, order).contains(51))
                    codes << 51;
            return codes;
        };
    // Lines are inserted at row 0, so the order with the highest index ends on top, and the
    // accounts added afterwards stand above the orders.
    if (TZUBOrderBaseList* list = TZUBOrderBaseList::GetInstance())
        for (int i = 0; i < list->getOrderCount(); ++i)
            if (TzubOrder* order = list->getOrderByIndex(i);
                order && OnGetOrderActions(order).contains(51))
                AddOrder(order);
    if (TAccountModel* accounts = TAccountModel::GetInstance())
        for (int i = 0; i < accounts->GetNewOpenAccountCount(); ++i)
            AddNewAccount(accounts->GetNewOpenAccountByIndex(i));
}

void TKx2EventViewFrm::AddOrder(TzubOrder* order) {
    // An order number stays in m_orders once listed, so a repeated alert for the same order adds
    // no second line. An order without a number is ignored, as it could be neither told apart nor
    // found again by LanguageChanged.
    if (!order || order->zubOrderNo.isEmpty() || !m_indexed || m_orders.contains(order->zubOrderNo))
        return;
    m_orders.insert(order->zubOrderNo);
    auto* row = new QListWidgetItem(LineOf(order));
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
    EventOrderList->insertItem(0, row);
}

void TKx2EventViewFrm::showEvent(QShowEvent* event) {
    TFrameKx2Base::showEvent(event);
    // A view kept from a session in another language shows its lines in this one.
    const rt::TLanguageModule* module = rt::resourceModule();
    if (module && !m_writtenIn.isEmpty() && module->FileName() != m_writtenIn)
        LanguageChanged();
}

QString TKx2EventViewFrm::LineOf(TzubOrder* order) {
    if (const rt::TLanguageModule* module = rt::resourceModule())
        m_writtenIn = module->FileName();
    // An alert order the server sent no text for is told by what it is: a bare "OC8:" says
    // nothing.
    const QString text =
        !order->message.trimmed().isEmpty()
            ? order->message
            : QStringLiteral(" %1 %2 %3 @ %4")
                  .arg(rt::moduleText(order->GetBuySellText()),
                       rt::FormatFloat(QStringLiteral("#,##0"), order->qty),
                       order->symbol, rt::FormatFloat(QStringLiteral("0.###"), order->price));
    QString line = order->zubOrderNo + QLatin1Char(':') + text;
    // An order in status 8 gets a suffix, for example "OC8:text(*CPnd)", where CPnd stands in when
    // the resources give no word for the status.
    if (order->status == 8) {
        // The status's own word, as the order book writes it.
        const QString pending =
            TResourceMan::GetInstance().GetStatusString(QStringLiteral("CPnd"), QString(),
                                                        eventViewLanguage());
        line += QStringLiteral("(*%1)").arg(pending.isEmpty() ? QStringLiteral("CPnd") : pending);
    }
    return line;
}

void TKx2EventViewFrm::AddNewAccount(TNewOpenAccount* record) {
    if (!record)
        return;
    // A record without an account still gets its line, with the account and user left empty.
    const QString account = record->Account ? record->Account->AccountID : QString();
    const QString user = record->Account ? record->Account->UserID : QString();
    QString pattern =
        TResourceMan::GetInstance().GetResourceString("Res_NewAccountCreate", eventViewLanguage());
    // The message file may lack the text; a plain one says the same.
    if (pattern == QLatin1String("Res_NewAccountCreate"))
        pattern = QStringLiteral("%s New account %s (user %s) opened");
    auto* row =
        new QListWidgetItem(TResourceMan::FormatText(pattern, {record->Time, account, user}));
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
    EventOrderList->insertItem(0, row);
}

void TKx2EventViewFrm::OnInacAlertOrder(TObjectRef event) {
    if (TzubOrder* order = event.as<TzubOrder>()) {
        // AddOrder may ignore the order as already listed; the main window is flagged all the
        // same.
        AddOrder(order);
        // The desk sees it even with the view's window closed.
        if (QWidget* main = KX2FindMainForm())
            QApplication::alert(main, 0);
    }
}

void TKx2EventViewFrm::OnNewAccount(TObjectRef event) {
    if (TNewOpenAccount* record = event.as<TNewOpenAccount>())
        AddNewAccount(record);
}

void TKx2EventViewFrm::ApplyColors() {
    InitializeColor();
    // Without a colour scheme the list keeps the palette it already has.
    if (TUserConfigMgr::GetInstance().GetStrValue("Preference", "Color").isEmpty())
        return;
    applyWindowColor(this, BackColor);
    QPalette p = EventOrderList->palette();
    p.setColor(QPalette::Base, rt::toQColor(GridBackColor));
    p.setColor(QPalette::Text, rt::toQColor(DataColor));
    EventOrderList->setPalette(p);
}
