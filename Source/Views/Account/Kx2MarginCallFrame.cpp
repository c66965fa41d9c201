#include "Kx2MarginCallFrame.h"
#include "rtLanguageModule.h"

#include "Account.h"
#include "AccountModel.h"
#include "AlertControl.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2EventMgr.h"
#include "Kx2FunctionRegistry.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "iAccountModel.h"
#include "orderITS.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"

#include "rtClock.h"
#include "rtSound.h"
#include "rtStringGrid.h"
#include "rtStringList.h"

#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const QByteArray kRowProcedure = QByteArrayLiteral("TKx2MarginCallInfoFrm.OnMarginCallRecord");

QString clientApp(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"),
                                                     QString::fromLatin1(key));
}

QString preference(const char* key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"),
                                                     QString::fromLatin1(key));
}

bool yes(const QString& v) {
    return v.startsWith(u'Y') || v.startsWith(u'y');
}

// "%n": thousands separators and two decimals.
QString callText(double v) {
    return QLocale(QLocale::English).toString(v, 'f', 2);
}

// The phone columns are headed "Day" and "Home" in English; those words alone mean other
// things elsewhere (a day order, the day theme), so their translations are keyed apart.
const struct {
    const char* header;
    int width;
    const char* key = nullptr;
} kColumns[] = {{"AE", 70},          {"Account No", 86}, {"Account Name", 89},
                {"Day", 76, "Margin call Day"}, {"Home", 82, "Margin call Home"}, {"Mobile", 79},
                {"Margin Call", 85}, {"Susp stk", 169}};

struct RegisterMarginCallInfo {
    RegisterMarginCallInfo() {
        TKx2FunctionRegistry::GetInstance().RegisterFrame(7, [] {
            return static_cast<TFrameKx2Base*>(new TKx2MarginCallInfoFrm(nullptr, true));
        });
    }
} registerMarginCallInfo;

}  // namespace

TKx2MarginCallInfoFrm::TKx2MarginCallInfoFrm(QWidget* owner, bool prototype)
    : TFrameKx2Base(owner), m_prototype(prototype) {
    setObjectName(QStringLiteral("Kx2MarginCallInfoFrm"));
    m_newStyle = yes(clientApp("NewCategoryStyle"));
    if (prototype)
        return;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MarginCallDetail = new rt::TStringGrid(this);
    MarginCallDetail->setObjectName(QStringLiteral("MarginCallDetail"));
    MarginCallDetail->setColCount(8);
    MarginCallDetail->setRowCount(2);
    MarginCallDetail->setFixedRows(1);
    MarginCallDetail->setFixedCols(0);
    for (int c = 0; c < 8; ++c) {
        const QString header = QString::fromLatin1(kColumns[c].header);
        MarginCallDetail->setCells(
            c, 0, kColumns[c].key ? rt::moduleTextOf(QString::fromLatin1(kColumns[c].key), header) : header);
        MarginCallDetail->setColWidths(c, kColumns[c].width);
    }
    layout->addWidget(MarginCallDetail);
    FTimer = new rt::ClockTimer(this);
    FTimer->setInterval(5000);
    FTimer->OnTimer = [this] { FlushPending(); };
    FTimer->start();
}

TKx2MarginCallInfoFrm::~TKx2MarginCallInfoFrm() {
    m_handles.clear();
    if (FTimer)
        FTimer->stop();
    // The window leaves every list it joined, on the managers that still stand.
    if (orderITS* its = orderITS::GetInstance())
        for (const QString& name : std::as_const(m_itsLists))
            if (TsubListData* list = its->SubscribeList(name))
                list->DeleteOnData(kRowProcedure, this);
    for (const auto& [manager, name] : m_lists) {
        TsubMgr* live = nullptr;
        if (manager == TsubMgr::last() || manager == TAlertControl::UserOrderDepthManager())
            live = manager;
        if (live)
            if (TsubListData* list = live->listDataOf(name, false))
                list->DeleteOnData(kRowProcedure, this);
    }
}

QString TKx2MarginCallInfoFrm::GetMenuCaption() const {
    return m_newStyle ? QStringLiteral("Margin Call Summary") : QStringLiteral("Margin Call Info");
}

bool TKx2MarginCallInfoFrm::GetIsVisible() const {
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    return mode == 0 || mode == 2;
}

QString TKx2MarginCallInfoFrm::ownUser() const {
    if (TUserProfile* profile = TUserProfile::GetInstance(); profile && !profile->UserID.isEmpty())
        return profile->UserID;
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

TKx2MarginCallInfoFrm* TKx2MarginCallInfoFrm::CreateView() {
    auto* view = new TKx2MarginCallInfoFrm(nullptr, false);
    if (TUserProfile* profile = TUserProfile::GetInstance())
        for (const QString& line : profile->MemberText.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            if (const QString user = line.trimmed();
                !user.isEmpty() && user.compare(view->ownUser(), Qt::CaseInsensitive) != 0 &&
                !view->FMemberUsers.contains(user, Qt::CaseInsensitive))
                view->FMemberUsers << user;
    if (TKx2EventMgr* hub = TKx2EventMgr::GetInstance()) {
        view->m_handles.push_back(hub->ListenChannel(
            kx2cid::SHOWCASHCLIENTINMCW, [view](TObjectRef, TObjectRef) { view->ShowCashClientChanged(); },
            view));
        view->m_handles.push_back(hub->ListenChannel(
            kx2cid::COLORUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeColor(); }, view));
        view->m_handles.push_back(hub->ListenChannel(
            kx2cid::FONTUPDATE, [view](TObjectRef, TObjectRef) { view->InitializeFont(); }, view));
    }
    view->LoadSettings();
    if (TAccountModel* model = TAccountModel::GetInstance()) {
        view->m_handles.push_back(model->ListenChannel(
            QStringLiteral(CID_CUSTOMQUERYEND),
            [view](TObjectRef event, TObjectRef) {
                if (TAccount* a = event.as<TAccount>())
                    view->CustomQueryEnd(a);
            },
            view));
        if (!view->FListMode)
            view->m_handles.push_back(model->Listen(
                [view](TObjectRef event, TObjectRef) {
                    if (TAccount* a = event.as<TAccount>())
                        view->OnAccountChange(a);
                },
                view));
    }
    view->InitializeColor();
    view->InitializeFont();
    return view;
}

void TKx2MarginCallInfoFrm::LoadSettings() {
    FListMode = yes(clientApp("MCW_ListSetUp"));
    bool ok = false;
    const int interval = clientApp("MARGINCALL_UPD_INTERVAL").trimmed().toInt(&ok);
    SetUpdateInterval(ok ? interval : 0);
    QString section = preference("sound");
    if (section.isEmpty())
        section = QStringLiteral("sound");
    FSoundFile = TUserConfigMgr::GetInstance().GetStrValue(section, QStringLiteral("MarginCallWindowAlert"));
    const QString cash = preference("MCW_ShowCashClient");
    ReloadAccounts(cash.isEmpty() || yes(cash));
}

void TKx2MarginCallInfoFrm::SetUpdateInterval(int ms) {
    FUpdateInterval = ms;
    if (ms > 0) {
        FTimer->setInterval(ms);
        FTimer->start();
    } else {
        FTimer->stop();
    }
}

bool TKx2MarginCallInfoFrm::IsEligible(const TAccount* a) const {
    return FShowCashClients || (a->MarginType == 1 && a->ClientClass.toUpper() == QLatin1String("S"));
}

void TKx2MarginCallInfoFrm::ReloadAccounts(bool showCashClients) {
    FShowCashClients = showCashClients;
    TAccountModel* model = TAccountModel::GetInstance();
    if (!model)
        return;
    QStringList users{ownUser()};
    users << FMemberUsers;
    // Each user's accounts come in their own call; the grid is written once the last call
    // (the last user's last account) has come, and after it for a user without members.
    for (int i = 0; i < users.size(); ++i) {
        const bool lastUser = i == users.size() - 1;
        model->EnumAccountByUser(users.at(i), true, false, false, false,
                                 [this, lastUser](TAccount* a, bool last) {
                                     CollectAccount(a, last && lastUser);
                                 });
    }
    if (FListMode)
        SubscribeMarginCallLists();
    else
        MergeAccounts();
}

void TKx2MarginCallInfoFrm::CollectAccount(TAccount* a, bool last) {
    if (FListMode || !a)
        return;
    if (a->MarginCall < 0 && IsEligible(a) && !m_collected.contains(a))
        m_collected << a;
    if (last)
        MergeAccounts();
}

void TKx2MarginCallInfoFrm::MergeAccounts() {
    for (TAccount* a : std::as_const(m_collected)) {
        const int at = FindInsertIndex(a);
        if (at < 0)
            continue;
        m_shown.insert(at, a);
        m_shownIds.insert(at, a->AccountID);
    }
    m_collected.clear();
    FillGrid();
}

void TKx2MarginCallInfoFrm::FillGrid() {
    MarginCallDetail->setRowCount(int(m_shown.size()) + 2);
    for (int r = 0; r < m_shown.size(); ++r)
        writeRow(r + 1, m_shown.at(r), true);
    MarginCallDetail->clearRow(int(m_shown.size()) + 1);
}

bool TKx2MarginCallInfoFrm::UserFollows(const QString& newUser, const QString& newAccount,
                                        const QString& rowUser, const QString& rowAccount) {
    bool n1 = false, n2 = false;
    const qlonglong a = newUser.toLongLong(&n1), b = rowUser.toLongLong(&n2);
    if (newUser == rowUser)
        return QString::compare(newAccount, rowAccount) > 0;
    if (n1 && n2)
        return a > b;  // equal numbers in other spellings: the new one goes before
    if (n1 != n2)
        return n2;  // a number comes before a text
    return QString::compare(newUser, rowUser) > 0;
}

int TKx2MarginCallInfoFrm::FindInsertIndex(TAccount* account) const {
    if (m_shownIds.contains(account->AccountID))
        return -1;
    for (int i = 0; i < m_shown.size(); ++i)
        if (!UserFollows(account->UserID, account->AccountID, m_shown.at(i)->UserID,
                         m_shown.at(i)->AccountID))
            return i;
    return int(m_shown.size());
}

void TKx2MarginCallInfoFrm::OnAccountChange(TAccount* account) {
    if (!account)
        return;
    const bool shown = IsShown(account->AccountID);
    if (account->MarginCall >= 0 && !shown)
        return;
    if (account->MarginCall < 0 && !IsEligible(account) && !shown)
        return;
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* a = model ? model->GetAccount(account->AccountID) : nullptr;
    if (!a)
        return;
    if (FUpdateInterval <= 0) {
        if (!FSoundFile.isEmpty() && !shown && a->MarginCall < 0)
            rt::PlaySoundAsync(FSoundFile);
        ApplyAccount(a);
    } else if (!m_pendingIds.contains(a->AccountID)) {
        m_pendingIds << a->AccountID;
        m_pending << a;
    }
}

void TKx2MarginCallInfoFrm::FlushPending() {
    bool sounded = false;
    for (TAccount* a : std::as_const(m_pending)) {
        if (!sounded && !IsShown(a->AccountID) && a->MarginCall < 0 && !FSoundFile.isEmpty()) {
            rt::PlaySoundAsync(FSoundFile);
            sounded = true;
        }
        ApplyAccount(a);
    }
    m_pending.clear();
    m_pendingIds.clear();
}

void TKx2MarginCallInfoFrm::ApplyAccount(TAccount* a) {
    const int at = int(m_shownIds.indexOf(a->AccountID));
    if (at >= 0) {
        if (a->MarginCall >= 0) {
            m_shown.removeAt(at);
            m_shownIds.removeAt(at);
            MarginCallDetail->deleteRow(at + 1);
            if (MarginCallDetail->RowCount() < 2)
                MarginCallDetail->setRowCount(2);
        } else {
            writeRow(at + 1, a, false);
        }
        return;
    }
    if (a->MarginCall >= 0)
        return;
    const int index = FindInsertIndex(a);
    m_shown.insert(index, a);
    m_shownIds.insert(index, a->AccountID);
    MarginCallDetail->insertRow(index + 1);
    writeRow(index + 1, a, true);
}

void TKx2MarginCallInfoFrm::writeRow(int row, TAccount* a, bool identity) {
    if (identity) {
        const QString cells[] = {a->UserID,   a->AccountID, a->DisplayAcctName,
                                 a->DayPhone, a->HomePhone, a->Mobile};
        for (int c = 0; c < 6; ++c)
            MarginCallDetail->setCells(c, row, cells[c]);
    }
    MarginCallDetail->setCells(6, row, callText(a->MarginCall));
    MarginCallDetail->setCells(7, row, a->SuspStock);
}

bool TKx2MarginCallInfoFrm::ValidUserId(const QString& user) {
    if (user.trimmed().isEmpty())
        return false;
    for (QChar c : user)
        if (c == u'|' || c == u'/' || c == u'\\' || c < u' ')
            return false;
    return true;
}

void TKx2MarginCallInfoFrm::listen(TsubMgr* manager, const QString& user) {
    if (!ValidUserId(user))
        return;
    const QString name = QStringLiteral("MC_") + user;
    TsubListData* list = nullptr;
    if (manager) {
        list = manager->listDataOf(name, true);
        if (list && !m_lists.contains(qMakePair(manager, name)))
            m_lists << qMakePair(manager, name);
    } else if (orderITS* its = orderITS::GetInstance()) {
        // The executives' desk reads the lists through its order-server client.
        list = its->SubscribeList(name);
        if (list && !m_itsLists.contains(name))
            m_itsLists << name;
    }
    if (!list)
        return;
    list->DeleteOnData(kRowProcedure, this);
    list->AddOnData(kRowProcedure, this,
                    [this](void* sender) { OnMarginCallRecord(static_cast<TsubItem*>(sender)); },
                    QStringLiteral("TKx2MarginCallInfoFrm"));
    for (int i = 0; i < list->getDataCount(); ++i)
        OnMarginCallRecord(list->getData(i));
}

void TKx2MarginCallInfoFrm::SubscribeMarginCallLists() {
    // The user's own list is on its order distribution server; without one (the executives)
    // the order-server client serves every list.
    TsubMgr* own = TAlertControl::UserOrderDepthManager();
    listen(own, ownUser());
    for (const QString& member : std::as_const(FMemberUsers))
        listen(own ? TsubMgr::last() : nullptr, member);
}

QString TKx2MarginCallInfoFrm::SuspendedStocks(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1String("SSL="));
    if (at < 0)
        return {};
    const qsizetype start = at + 4;
    const qsizetype comma = text.indexOf(u',', start);
    return comma < 0 ? text.mid(start) : text.mid(start, comma - start);
}

void TKx2MarginCallInfoFrm::OnMarginCallRecord(TsubItem* item) {
    if (!item || item->state != 1)
        return;
    zubLogMsg(QStringLiteral("DDS>|") + item->getAttrValueList(), zubLogDump);
    const QString id = item->getValue(10).trimmed();
    TAccountModel* model = TAccountModel::GetInstance();
    TAccount* a = model && !id.isEmpty() ? model->GetAccount(id) : nullptr;
    if (!a || !IsEligible(a))
        return;
    bool ok = false;
    const double call = item->getValue(996).trimmed().toDouble(&ok);
    if (ok)
        a->MarginCall = call;
    a->SuspStock = SuspendedStocks(item->getValue(200));
    OnAccountChange(a);
}

void TKx2MarginCallInfoFrm::ShowCashClientChanged() {
    m_collected.clear();
    m_shown.clear();
    m_shownIds.clear();
    m_pending.clear();
    m_pendingIds.clear();
    for (int r = 1; r < MarginCallDetail->RowCount(); ++r)
        MarginCallDetail->clearRow(r);
    MarginCallDetail->setRowCount(2);
    const QString cash = preference("MCW_ShowCashClient");
    ReloadAccounts(cash.isEmpty() || yes(cash));
}

void TKx2MarginCallInfoFrm::CustomQueryEnd(TAccount* account) {
    const int at = int(m_shownIds.indexOf(account->AccountID));
    if (at >= 0)
        writeRow(at + 1, m_shown.at(at), true);
}

QByteArray TKx2MarginCallInfoFrm::GetLayoutData() {
    QStringList widths;
    for (int c = 0; c < 8; ++c)
        widths << QString::number(MarginCallDetail ? MarginCallDetail->ColWidths(c) : kColumns[c].width);
    const QString text = rt::joinCommaText(widths);
    m_layout = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return m_layout;
}

void TKx2MarginCallInfoFrm::SetLayoutData(const QByteArray& data) {
    TFrameKx2Base::SetLayoutData(data);
    if (!MarginCallDetail || data.size() < 2)
        return;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()),
                                            data.size() / 2);
    const QStringList widths = rt::splitCommaText(text);
    for (int c = 0; c < 8 && c < widths.size(); ++c) {
        bool ok = false;
        const int w = widths.at(c).toInt(&ok);
        if (ok && w >= 0 && w < 2000)
            MarginCallDetail->setColWidths(c, w);
    }
}
