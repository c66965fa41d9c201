#include "iAccountModel.h"

#include <QScopeGuard>

#include "AttrObject.h"
#include "CurrencyProcessor.h"
#include "GlobalSelection.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "UserConfigMgr.h"
#include "UserProfile.h"
#include "ZUBCustomTables.h"
#include "orderITS.h"
#include "rtCodePage.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "zubFormat.h"
#include "zubLog.h"

namespace {

constexpr int kiAccountTag = 10;
// The accounts shown by account views.
constexpr int kAccountViewTag = 4004;
const QString kCombinedPrefix = QStringLiteral("M*_");
const QString kAggregatePrefix = QStringLiteral("Master_");
const QByteArray kCutLossProcedure = QByteArrayLiteral("TiAccountModel.OnCutLossData");
const QByteArray kMonitorProcedure = QByteArrayLiteral("TiAccountModel.OnSessionMonitorData");

orderITS* server() {
    return orderITS::GetInstance();
}

QString profileUser() {
    const TUserProfile* profile = TUserProfile::GetInstance();
    return profile ? profile->UserID : QString();
}

bool isMasterUser() {
    return TKx2ApplicationProfile::GetInstance().GetIsMasterLogin();
}

bool multiCurrency() {
    return TUserConfigMgr::GetInstance().IsMultiCurrency();
}

QStringList currencyCodes() {
    QStringList codes;
    TCurrencyProcessor& currencies = TCurrencyProcessor::GetInstance();
    for (int i = 0; i < currencies.CurrencyCount(); ++i)
        if (!currencies.CurrencyAt(i)->Code.isEmpty())
            codes << currencies.CurrencyAt(i)->Code;
    return codes;
}

bool wholeNumber(const QString& text, int& out) {
    return rt::TryStrToInt(text.trimmed(), out);
}

}  // namespace

TOrderServerAccountModel::TOrderServerAccountModel() {
    SelectionMode =
        !TKx2ApplicationProfile::GetInstance()
             .getValue(QStringLiteral("CLIENT APP"), QStringLiteral("JustSubscribeCurrentAcct"))
             .trimmed()
             .startsWith(u'N', Qt::CaseInsensitive);
    if (SelectionMode) {
        TGlobalSelection& selection = TGlobalSelection::GetInstance();
        m_handles.push_back(selection.ListenChannel(
            QString::number(kiAccountTag),
            [this](TObjectRef event, TObjectRef) {
                if (const TListObject* entry = event.as<TListObject>())
                    OnAccountInUse(entry);
                else
                    OnAccountSelected(event.as<TAttrObject>());
            },
            this));
    }
    // A view that shows an "F" master combined holds it on 4004: its combined items are
    // followed while it does, whether the model follows every account or only the current
    // one (following every account opens no combined item, so an aggregated view would show
    // the master's own figures).
    m_handles.push_back(TGlobalSelection::GetInstance().ListenChannel(
        QString::number(kAccountViewTag),
        [this](TObjectRef event, TObjectRef) { OnAccountViewInUse(event.as<TListObject>()); },
        this));
    if (orderITS* its = server()) {
        m_handles.push_back(its->ListenChannel(
            QStringLiteral("CID_ACCOUNTINFOUPDATE"),
            [this](TObjectRef event, TObjectRef) { ApplyAccountInfo(event.as<TAttrObject>()); },
            this));
        m_handles.push_back(its->ListenChannel(
            QStringLiteral("CID_ACCOUNTCURRENCYUPDATE"),
            [this](TObjectRef event, TObjectRef) {
                OnAccountCurrencyUpdate(event.as<TAttrObject>());
            },
            this));
        its->OnLoadRiskManAcctStatus = [this](TAttrObject* row) { OnRiskManAcctStatusRow(row); };
        its->OnLoadMultiplyCurrency = [this](TAttrObject* row, bool last) {
            OnMultiplyCurrencyRow(row, last);
        };
        its->OnLoadCCOGCustomerInvestorID = [this](TAttrObject* row) {
            OnCCOGCustomerInvestorIDRow(row);
        };
    }
}

TiAccountModel::TiAccountModel() {
    setCurrentUserID(profileUser());
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QString own = session ? session->GetLoginID() : CurrentUserID;
    TAccount* account = ownAccount(own);
    int role = -1;
    if (session && wholeNumber(session->GetRoleType(), role) && role >= 0) {
        account->RoleType = role;
        TKx2ApplicationProfile::GetInstance().SetAccountLoginType(role);
    }
    SubscribeSessionMonitors();
    LoadAccountDetails(own);
    SubscribeCutLoss(own);
    if (orderITS* its = server()) {
        its->OnQueryCurrencyInfo = [this](void*) { OnCurrencyInfoReceived(); };
        its->OnLoadCustomAccountBalance = [this](TAttrObject* row) {
            OnCustomAccountBalanceRow(row);
        };
    }
}

TOrderServerAccountModel::~TOrderServerAccountModel() {
    m_handles.clear();
}

TAccount* TiAccountModel::ownAccount(const QString& id) {
    if (TAccount* held = Accounts.Get(id))
        return held;
    auto fresh = std::make_unique<TAccount>();
    fresh->AccountID = id;
    fresh->UserID = CurrentUserID.isEmpty() ? id : CurrentUserID;
    fresh->LoadFlags |= lfDetailsLoaded;
    return AddAccount(std::move(fresh));
}

// ---------------------------------------------------------------------------------------
// Loading

void TiAccountModel::EnsureOwnAccount(bool force) {
    TAccount* account = Accounts.Get(CurrentUserID);
    if (account && !force)
        return;
    if (!account) {
        auto fresh = std::make_unique<TAccount>();
        fresh->AccountID = CurrentUserID;
        fresh->UserID = profileUser();
        account = AddAccount(std::move(fresh));
    }
    LoadAccountDetails(CurrentUserID);
}

TAccount* TiAccountModel::GetAccountInfo(const QString& accountId) {
    EnsureOwnAccount(false);
    return Accounts.Get(accountId);
}

void TiAccountModel::bindDetailEvents() {
    orderITS* its = server();
    its->OnLoadCurrencyBal = [this](TAttrObject* row, bool last) { OnCurrencyBalRow(row, last); };
    its->OnLoadZUBGroupMembers = [this](TAttrObject* row, bool last) {
        OnGroupMembersRow(row, last);
    };
    its->OnLoadZUBAccountMarginRatio = [this](TAttrObject* row, bool last) {
        OnAccountMarginRatioRow(row, last);
    };
}

void TiAccountModel::LoadAccountDetails(const QString& accountId) {
    orderITS* its = server();
    if (!its || accountId.isEmpty())
        return;
    its->OnGetMoreAcctInfo = [this](TAttrObject* row, const QByteArray& raw) {
        OnMoreAcctInfoRow(row, raw);
    };
    its->QueryMoreAcctInfo(accountId);
    its->OnLoadAccountBCAN = [this](TAttrObject* row) { HandleLoadBCAN(row); };
    its->OnLoadAccountBCANBatch = [this](TAttrObject* row, bool last) {
        HandleLoadBCANByID(row, last);
    };
    its->LoadBCAN(QString(), accountId);
    its->OnLoadAccountICA = [this](TAttrObject* row) { handleLoadICA(row); };
    its->LoadICA(QString(), accountId);
    bindDetailEvents();
}

QByteArray TOrderServerAccountModel::RawField(const TAttrObject* row, const QByteArray& raw, int id,
                                              int nextId) {
    const QByteArray field = '|' + QByteArray::number(id) + '|';
    const QByteArray next = '|' + QByteArray::number(nextId) + '|';
    const int start = raw.indexOf(field);
    const int end = start >= 0 ? raw.indexOf(next, start + field.size()) : -1;
    if (start >= 0 && end >= 0)
        return raw.mid(start + field.size(), end - start - field.size()).trimmed();
    QString value = row->getValue(id);
    while (value.endsWith(u' '))
        value.chop(1);
    return rt::stringToAnsi(value);
}

QString TOrderServerAccountModel::decodeName(const QByteArray& raw) const {
    if (SupportMultiLang)
        return DeCodeChinese(raw, 54936);
    if (CodePage > 0)
        return DeCodeChinese(raw, CodePage);
    return QString::fromLatin1(raw);
}

void TiAccountModel::applyDetails(TAccount* account, const TAttrObject* row,
                                  const QByteArray& rawName) {
    account->LoadFlags |= lfDetailsLoaded;
    account->DetailUserID = row->getValue(13);
    account->AcctNameRaw = rawName;
    account->Address = rt::stringToAnsi(row->getValue(205)).trimmed();
    account->DisplayAcctName = decodeName(rawName);
    account->DayPhone = row->getValue(202);
    account->HomePhone = row->getValue(204);
    int number = 0;
    if (wholeNumber(row->getValue(11), number))
        account->MarginType = number;
    if (!row->getValue(12).isEmpty())
        account->ClientClass = row->getValue(12);
    if (wholeNumber(row->getValue(14), number))
        account->Margin = number;
}

void TiAccountModel::OnMoreAcctInfoRow(const TAttrObject* row, const QByteArray& raw) {
    if (!row)
        return;
    TAccount* account = Accounts.Get(row->getValue(10));
    if (!account)
        return;
    applyDetails(account, row, RawAccountName(row, raw));
    QString extension = row->getValue(226);
    while (extension.endsWith(u' '))
        extension.chop(1);
    account->Mobile = extension.isEmpty()
                          ? row->getValue(203)
                          : QStringLiteral("%1-%2").arg(extension, row->getValue(203));
    int number = 0;
    if (wholeNumber(row->getValue(206), number)) {
        account->RoleType = number;
        TKx2ApplicationProfile::GetInstance().SetAccountLoginType(number);
        if (account->GetIsMasterAcct() && isMasterUser()) {
            FireChannelizedEvent(QStringLiteral(CID_MASTERREADY), this);
            LoadSubAccounts(account->AccountID);
        }
    }
    if (account->GetIsSubAcct() && !row->getValue(207).isEmpty())
        account->MasterAccount = row->getValue(207);
    if (wholeNumber(row->getValue(208), number))
        account->ClientFeature = number;
    zubLogMsg(QStringLiteral("Account %1: details loaded").arg(account->AccountID), zubLogInfo);
    FireEvent(account);
}

void TiAccountModel::LoadSubAccounts(const QString& master) {
    orderITS* its = server();
    if (!its)
        return;
    its->OnLoadMasterAccounts = [this](TAttrObject* row, const QByteArray& raw) {
        OnMasterAccountsRow(row, raw);
    };
    its->QueryMasterSubAccounts(master);
}

void TiAccountModel::OnMasterAccountsRow(const TAttrObject* row, const QByteArray& raw) {
    if (!row || row->getValue(0).compare(profileUser(), Qt::CaseInsensitive) != 0)
        return;
    const QString id = row->getValue(10);
    if (id.isEmpty())
        return;
    TAccount* account = Accounts.Get(id);
    if (!account) {
        auto fresh = std::make_unique<TAccount>();
        fresh->AccountID = id;
        fresh->UserID = profileUser();
        account = AddAccount(std::move(fresh));
    }
    applyDetails(account, row, RawAccountName(row, raw));
    account->Mobile = row->getValue(203);
    account->MasterAccount = row->getValue(0);
    account->RoleType = 1;
    AddSubAcctToMasterHash(account);
    if (SubscribeOnLoad && !SelectionMode)
        SubscribeAccountData(id);
    if (orderITS* its = server()) {
        bindDetailEvents();
        its->CustomQueryCurrencyBalByAcct(id);
    }
    account->LoadFlags |= lfCurrencyLoaded;
    zubLogMsg(QStringLiteral("Sub-account %1 of %2 loaded").arg(id, account->MasterAccount),
              zubLogInfo);
    FireEvent(account);
}

void TOrderServerAccountModel::EnumAccountByUser(const QString& user, bool notifyLast, bool, bool,
                                                 bool, const TAccountEnumCallback& callback) {
    if (!callback)
        return;
    const TRefList<TAccount>* list = UserAccounts.Get(user);
    const int count = list ? list->Count() : 0;
    for (int i = 0; i < count; ++i)
        callback(list->At(i), notifyLast && i == count - 1);
}

void TiAccountModel::EnumAccountByUserNMember(bool notifyLast, bool, bool, bool,
                                              const TAccountEnumCallback& callback) {
    EnumAccountByUser(profileUser(), notifyLast, false, false, false, callback);
}

// ---------------------------------------------------------------------------------------
// Balances and currencies

void TiAccountModel::OnCurrencyInfoReceived() {
    LoadCurrencyBalances();
    TGlobalSelection::GetInstance().setValue(kiAccountTag, CurrentUserID);
    for (int i = 0; i < Accounts.Count(); ++i) {
        TAccount* account = Accounts.At(i);
        if (!(account->LoadFlags & lfDetailsLoaded))
            continue;
        for (int j = 0; j < account->CurrencyList.Count(); ++j) {
            TMultiCurrencyData* row = account->CurrencyList.At(j);
            if (row->Currency != QLatin1String("TOTAL") &&
                row->Currency != QLatin1String("GROUP") &&
                IsUnconvertCurrency(account->AccountID, row->Currency))
                row->Unconverted = true;
        }
        UpdateAccountTotalInfo(account->AccountID);
        FireEvent(account);
    }
    FireChannelizedEvent(QStringLiteral(CID_MULTICURRENCYINFORECEIVED), this);
}

void TiAccountModel::LoadCurrencyBalances() {
    orderITS* its = server();
    if (!its || !multiCurrency())
        return;
    its->QueryCustomAccountBalance(profileUser());
    bindDetailEvents();
    QStringList asked;
    if (isMasterUser()) {
        for (int i = 0; i < Accounts.Count(); ++i) {
            TAccount* account = Accounts.At(i);
            if ((account->LoadFlags & lfDetailsLoaded) &&
                !(account->LoadFlags & lfCurrencyLoaded)) {
                account->LoadFlags |= lfCurrencyLoaded;
                asked << account->AccountID;
            }
        }
    } else {
        asked << profileUser();
        if (TAccount* account = Accounts.Get(profileUser()))
            account->LoadFlags |= lfCurrencyLoaded;
    }
    for (const QString& id : asked)
        its->CustomQueryCurrencyBalByAcct(id);
    zubLogMsg(QStringLiteral("Currency balances asked for %1").arg(asked.join(u',')), zubLogInfo);
}

TMultiCurrencyData* TOrderServerAccountModel::currencyRow(TAccount* account,
                                                          const QString& currency, bool* created) {
    *created = false;
    if (TMultiCurrencyData* row = account->CurrencyList.Get(currency))
        return row;
    auto fresh = std::make_unique<TMultiCurrencyData>(currency);
    fresh->AccountID = account->AccountID;
    fresh->Unconverted = IsUnconvertCurrency(account->AccountID, currency);
    account->AddAcctCurrencyData(std::move(fresh));
    *created = true;
    return account->CurrencyList.Get(currency);
}

TAccount* TOrderServerAccountModel::applyCurrencyBalRow(const TAttrObject* row, bool withHold) {
    TAccount* account = row ? Accounts.Get(row->getValue(10)) : nullptr;
    if (!account)
        return nullptr;
    CurrencyLoaded.insert(account->AccountID);
    const QString currency = row->getValue(23);
    bool created = false;
    TMultiCurrencyData* data =
        currency.isEmpty() ? nullptr : currencyRow(account, currency, &created);
    if (!data)
        return account;
    // The start-of-day figures are the first row's; later rows move the live ones only.
    if (created) {
        data->BodCashBalance = row->getDoubleValue(186);
        data->SetCashBalance(row->getDoubleValue(156));
        data->BodTradeLimit = row->getDoubleValue(185);
        data->BodWebTradeLimit = row->getDoubleValue(203);
    }
    data->WebTradeLimit = row->getDoubleValue(203);
    data->AvailableBalance = data->LoadedAvailableBalance = row->getDoubleValue(205);
    data->GrossTradeLimit = row->getDoubleValue(206);
    data->CreditInterest = row->getDoubleValue(207);
    data->DebitInterest = row->getDoubleValue(208);
    if (withHold)
        data->HoldAmount = row->getDoubleValue(446);
    return account;
}

void TOrderServerAccountModel::recalcCurrencyLoaded() {
    for (const QString& id : CurrencyLoaded)
        UpdateAccountTotalInfo(id);
    zubLogMsg(QStringLiteral("Currency balances loaded: %1 accounts").arg(CurrencyLoaded.size()),
              zubLogInfo);
}

void TOrderServerAccountModel::OnCurrencyBalRow(const TAttrObject* row, bool last) {
    TAccount* account = applyCurrencyBalRow(row, false);
    if (account && last) {
        recalcCurrencyLoaded();
        FireEvent(account);
    }
}

void TiAccountModel::OnCurrencyBalRow(const TAttrObject* row, bool last) {
    TAccount* account = applyCurrencyBalRow(row, false);
    if (!account)
        return;
    const QString currency = row->getValue(23);
    if (TMultiCurrencyData* data = account->CurrencyList.Get(currency))
        if (const TZUBCustomAccountBalanceItem* custom =
                TZUBCustomTableMgr::GetInstance().AccountBalance->GetItem(account->AccountID,
                                                                          currency))
            data->CustomBalance = custom->Limit05();
    if (last) {
        recalcCurrencyLoaded();
        FireEvent(account);
    }
}

void TiAccountModel::OnCustomAccountBalanceRow(const TAttrObject* row) {
    const TZUBCustomAccountBalanceItem* item =
        TZUBCustomTableMgr::GetInstance().AccountBalance->UpdateFromAttributes(row);
    if (!item)
        return;
    if (TAccount* account = Accounts.Get(row->getValue(10)))
        if (TMultiCurrencyData* data = account->CurrencyList.Get(row->getValue(23)))
            data->CustomBalance = item->Limit05();
}

void TOrderServerAccountModel::OnMultiplyCurrencyRow(const TAttrObject* row, bool last) {
    if (!row)
        return;
    TAccount* account = Accounts.Get(row->getValue(10));
    if (!account)
        return;
    auto balance = std::make_unique<TMultiplyBalance>();
    balance->Currency = row->getValue(23).trimmed();
    balance->BodBalance = row->getDoubleValue(200);
    balance->BodRate = row->getDoubleValue(201);
    const QString currency = balance->Currency;
    account->MultiplyBalanceList[currency] = std::move(balance);
    if (last)
        FireChannelizedEvent(QStringLiteral(CID_MULTIPLYCURRENCY), account);
}

void TOrderServerAccountModel::LoadMultiplyBalanceList(const QString& accountId) {
    TAccount* account = Accounts.Get(accountId);
    if (!ShowMultiCurrInAS || !account)
        return;
    account->MultiplyBalanceLoaded = true;
    if (orderITS* its = server())
        its->QueryMultiplyCurrency(accountId);
}

TAccount* TOrderServerAccountModel::messageAccount(const TAttrObject* message) {
    return Accounts.Get(message->getValue(10));
}

TAccount* TiAccountModel::messageAccount(const TAttrObject* message) {
    QString id = message->getValue(10);
    if (id.isEmpty())
        id = CurrentUserID;
    if (TAccount* account = Accounts.Get(id))
        return account;
    // The CNY twin of the own account gets its own record on its first message.
    const TUserConfigMgr& config = TUserConfigMgr::GetInstance();
    const QString suffix = config.CNYAcctSuffix();
    if (config.CNYAcctMapExchList().isEmpty() || suffix.isEmpty() || id.size() <= suffix.size() ||
        !id.endsWith(suffix) || id.left(id.size() - suffix.size()) != CurrentUserID)
        return nullptr;
    auto twin = std::make_unique<TAccount>();
    twin->AccountID = id;
    twin->UserID = CurrentUserID;
    return AddAccount(std::move(twin));
}

TAccount* TOrderServerAccountModel::messageTarget(TAccount* account, const QString& itemName,
                                                  const QString& combinedName) const {
    if (itemName != combinedName)
        return account;
    // A master's combined figures belong to its aggregate, shown only while a view
    // aggregates sub-accounts; they are never the master's own, even when they come before
    // its class is known.
    if (!PVAllowAggregatedSubAcct || account->ClientClass != QLatin1String("F") ||
        !NeedAggregated)
        return nullptr;
    return Accounts.Get(kAggregatePrefix + account->AccountID);
}

void TOrderServerAccountModel::ApplyAccountInfo(const TAttrObject* message) {
    if (!message)
        return;
    TAccount* account = messageAccount(message);
    if (!account)
        return;
    TAccount* target =
        messageTarget(account, message->key,
                      QStringLiteral("ACCT_") + kCombinedPrefix + account->AccountID.trimmed());
    if (!target)
        return;
    for (int i = 0; i < message->attrCount(); ++i) {
        const attrValue* pair = message->attrAt(i);
        UpdateField(pair->id, pair->value, target);
    }
    double netEquity = 0;
    if (rt::TryStrToFloat(message->getValue(1503).trimmed(), netEquity))
        target->NetEquity = netEquity;
    else
        target->NetEquity = target->PL + target->CashBalance;
    UpdateAccountTotalInfo(target == account ? account->AccountID
                                             : kAggregatePrefix + account->AccountID);
    FireEvent(account);
}

void TOrderServerAccountModel::OnAccountCurrencyUpdate(const TAttrObject* message) {
    if (!message)
        return;
    TAccount* account = messageAccount(message);
    const QString currency = message->getValue(23);
    if (!account || currency.isEmpty())
        return;
    TAccount* target =
        messageTarget(account, message->key,
                      QStringLiteral("ACCT_%1%2_%3")
                          .arg(kCombinedPrefix, account->AccountID.trimmed(), currency));
    if (!target)
        return;
    bool created = false;
    TMultiCurrencyData* row = currencyRow(target, currency, &created);
    if (!row)
        return;
    for (int i = 0; i < message->attrCount(); ++i) {
        const attrValue* pair = message->attrAt(i);
        UpdateField(pair->id, pair->value, row);
    }
    UpdateAccountTotalInfo(target == account ? account->AccountID
                                             : kAggregatePrefix + account->AccountID);
    FireEvent(account);
}

// ---------------------------------------------------------------------------------------
// Groups, margin class, risk status, investor id

void TOrderServerAccountModel::LoadZUBGroupMembers(const QString& accountId) {
    if (orderITS* its = server()) {
        its->OnLoadZUBGroupMembers = [this](TAttrObject* row, bool last) {
            OnGroupMembersRow(row, last);
        };
        its->CustomQueryZUBGroupMembersByAcct(accountId);
    }
}

int TOrderServerAccountModel::LoadZUBAccountMarginRatio(const QString& accountId) {
    if (orderITS* its = server()) {
        its->OnLoadZUBAccountMarginRatio = [this](TAttrObject* row, bool last) {
            OnAccountMarginRatioRow(row, last);
        };
        its->CustomQueryZUBAccountMarginRatioByAcct(accountId);
    }
    return -2;
}

int TOrderServerAccountModel::LoadRiskManAcctStatus(const QString& accountId) {
    if (LoadAcctStatus)
        if (orderITS* its = server())
            its->QueryRiskManAcctStatus(accountId);
    return 0;
}

void TOrderServerAccountModel::LoadCCOGCustomerInvestorID(const QString& accountId) {
    if (orderITS* its = server())
        its->QueryCCOGInvestorID(accountId);
}

void TOrderServerAccountModel::LoadCCOGInvestorID(const QString& accountId, QString& text) {
    TAccount* account = Accounts.Get(accountId);
    text = account ? account->CCOGInvestorID : QString();
    LoadCCOGCustomerInvestorID(accountId);
}

void TOrderServerAccountModel::OnGroupMembersRow(const TAttrObject* row, bool last) {
    if (!row)
        return;
    // The last row of a load ends it, whichever account it names.
    const auto ended = qScopeGuard([this, last] {
        if (last)
            FireChannelizedEvent(QStringLiteral(CID_ACCOUNTMARGINCLASSLOADED), &GroupNames);
    });
    TAccount* account = Accounts.Get(row->getValue(10).trimmed());
    if (!account)
        return;
    const QString group = row->getValue(13).trimmed();
    account->AcctMarginClass = group.isEmpty() ? QStringLiteral("N/A") : group;
    if (!group.isEmpty() && !GroupNames.contains(group))
        GroupNames << group;
    FireEvent(account);
}

void TOrderServerAccountModel::OnAccountMarginRatioRow(const TAttrObject* row, bool) {
    if (!row)
        return;
    TAccount* account = Accounts.Get(row->getValue(10));
    if (!account)
        return;
    int ratio = -2;
    if (!wholeNumber(row->getValue(4), ratio))
        ratio = -2;
    // A ratio that does not read is stored as "none" (-1), never as "not asked".
    account->MarginRatio = ratio < -1 ? -1 : ratio;
    FireEvent(account);
}

void TOrderServerAccountModel::OnRiskManAcctStatusRow(const TAttrObject* row) {
    if (!row)
        return;
    const QString status = row->getValue(250).trimmed().toUpper();
    if (TAccount* account = Accounts.Get(row->getValue(10).trimmed())) {
        int bits = 0;
        if (status == QLatin1String("SUSPEND"))
            bits |= 1;
        if (status == QLatin1String("SELL"))
            bits |= 2;
        account->SetAcctStatus(bits);
    }
    if (OnRiskManAcctStatus)
        OnRiskManAcctStatus(row);
}

void TOrderServerAccountModel::OnCCOGCustomerInvestorIDRow(const TAttrObject* row) {
    if (!row)
        return;
    TAccount* account = Accounts.Get(row->getValue(10));
    if (!account)
        return;
    account->CCOGInvestorID = row->getValue(200);
    int flag = 0;
    if (wholeNumber(row->getValue(201), flag))
        account->Attr1203 = flag > 0;
    FireChannelizedEvent(QStringLiteral(CID_CUSTOMQUERYEND), account);
}

void TiAccountModel::RefreshMarginClass(const QString& accountId) {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    const QString user = session ? session->GetLoginID() : CurrentUserID;
    if (accountId == QLatin1String("***")) {
        if (isMasterUser() && MasterSubAccounts)
            if (const TRefList<TAccount>* subs = MasterSubAccounts->Get(user))
                for (int i = 0; i < subs->Count(); ++i)
                    RefreshAccountMarginClass(subs->At(i)->AccountID);
        RefreshAccountMarginClass(user);
        return;
    }
    const TAccount* account = Accounts.Get(accountId);
    if (accountId.compare(user, Qt::CaseInsensitive) == 0 ||
        (account && account->GetIsSubAcct() && account->MasterAccount == user))
        RefreshAccountMarginClass(accountId);
}

void TOrderServerAccountModel::RefreshAccountMarginClass(const QString& accountId) {
    zubLogMsg(QStringLiteral("Refreshing account %1 margin class data ...").arg(accountId),
              zubLogInfo);
    if (TAccount* account = Accounts.Get(accountId)) {
        account->MarginRatio = -2;
        account->AcctMarginClass = QStringLiteral("N/A");
        FireEvent(account);
    }
    LoadZUBGroupMembers(accountId);
    LoadZUBAccountMarginRatio(accountId);
    zubLogMsg(QStringLiteral("Refreshing account margin class data done"), zubLogInfo);
}

// ---------------------------------------------------------------------------------------
// Items

void TOrderServerAccountModel::SubscribeCurrencyInfo(const QString& accountId) {
    orderITS* its = server();
    if (!its || !multiCurrency() || accountId.isEmpty())
        return;
    const QStringList codes = currencyCodes();
    if (codes.isEmpty()) {
        if (!PendingCurrencyAccounts.contains(accountId))
            PendingCurrencyAccounts << accountId;
        return;
    }
    for (const QString& code : codes)
        its->SubcribeAccountCurrency(accountId, code);
}

void TiAccountModel::OnCurrencyAdded(const QString& currency) {
    orderITS* its = server();
    if (!its || !multiCurrency() || currency.isEmpty())
        return;
    if (isMasterUser())
        for (const QString& id : PendingCurrencyAccounts)
            if (id != CurrentUserID)
                its->SubcribeAccountCurrency(id, currency);
    its->SubcribeAccountCurrency(profileUser().trimmed(), currency);
}

void TOrderServerAccountModel::UnsubscribeCurrencyInfo(const QString& accountId) {
    orderITS* its = server();
    if (!its || !multiCurrency() || isOwnAccount(accountId))
        return;
    for (const QString& code : currencyCodes())
        its->UnSubcribeAccountCurrency(accountId, code);
    PendingCurrencyAccounts.removeAll(accountId);
}

void TOrderServerAccountModel::SubscribeAccountData(const QString& accountId) {
    orderITS* its = server();
    if (!its || !Accounts.Contains(accountId) || Subscribed.contains(accountId))
        return;
    // The own account's figures come with the "queryaccount" reply.
    if (!isOwnAccount(accountId))
        its->SubscribeAccountInfo(accountId);
    SubscribeCurrencyInfo(accountId);
    SubscribeCutLoss(accountId);
    Subscribed.insert(accountId);
}

void TOrderServerAccountModel::UnsubscribeAccountData(const QString& accountId) {
    orderITS* its = server();
    if (!its || isOwnAccount(accountId) || !Accounts.Contains(accountId) ||
        !Subscribed.contains(accountId))
        return;
    its->UnSubscribeAccountInfo(accountId);
    UnsubscribeCurrencyInfo(accountId);
    Subscribed.remove(accountId);
}

void TiAccountModel::UnsubscribeAccountData(const QString& accountId) {
    orderITS* its = server();
    if (!its || isOwnAccount(accountId) || !Accounts.Contains(accountId) ||
        !Subscribed.contains(accountId))
        return;
    TOrderServerAccountModel::UnsubscribeAccountData(accountId);
    UnsubscribeCutLoss(accountId);
    for (const QString& app : OnlineAppIDs)
        if (!app.trimmed().isEmpty())
            if (TsubListData* list = its->SubscribeList(
                    QStringLiteral("sessionmon_%1_%2").arg(app.trimmed().toUpper(), accountId)))
                list->DeleteOnData(kMonitorProcedure, this);
}

bool TOrderServerAccountModel::keptForMaster(const QString& accountId, const QString& other) const {
    const TAccount* account = Accounts.Get(accountId);
    if (!account || !NeedAggregated || account->ClientClass != QLatin1String("F"))
        return false;
    if (!account->GetIsSubAcct() || account->MasterAccount.isEmpty())
        return true;
    const TAccount* master = Accounts.Get(account->MasterAccount);
    if (!master || master->RoleType != 9)
        return false;
    return TGlobalSelection::GetInstance().IsInDataList(kiAccountTag, master->AccountID) ||
           master->AccountID == other;
}

void TOrderServerAccountModel::OnAccountSelected(const TAttrObject* values) {
    // While every account is followed, selections change nothing.
    if (!values || !server() || !SelectionMode)
        return;
    const QString id = values->getValue(kiAccountTag);
    if (!Accounts.Contains(id) || id == PreviousAccount)
        return;
    const QString previous = PreviousAccount;
    if (!previous.isEmpty() &&
        !TGlobalSelection::GetInstance().IsInDataList(kiAccountTag, previous) &&
        !keptForMaster(previous, id))
        UnsubscribeAccountData(previous);
    selectAccount(id);
    PreviousAccount = id;
}

void TOrderServerAccountModel::OnAccountInUse(const TListObject* entry) {
    if (!entry || !SelectionMode)
        return;
    if (entry->state == 0) {
        SubscribeAccountData(entry->value);
    } else if (entry->state == 1) {
        if (entry->value != PreviousAccount && !keptForMaster(entry->value, PreviousAccount))
            UnsubscribeAccountData(entry->value);
    }
}

void TOrderServerAccountModel::OnAccountViewInUse(const TListObject* entry) {
    if (!entry)
        return;
    if (entry->state == 0)
        SubscribeMasterAccount(entry->value, true);
    else if (entry->state == 1)
        SubscribeMasterAccount(entry->value, false);
}

TAccount* TOrderServerAccountModel::masterAggregate(TAccount* master) {
    const QString key = kAggregatePrefix + master->AccountID;
    if (TAccount* held = Accounts.Get(key))
        return held;
    auto aggregate = std::make_unique<TAccount>();
    aggregate->assign(*master);
    // Kept by id only: the aggregate is no account of a user's list.
    return Accounts.Add(key, std::move(aggregate));
}

void TOrderServerAccountModel::SubscribeMasterAccount(const QString& masterId, bool on) {
    orderITS* its = server();
    TAccount* master = Accounts.Get(masterId);
    if (!its || !master || !master->GetIsMasterAcct() || master->ClientClass != QLatin1String("F"))
        return;
    masterAggregate(master);
    const QString itemId = trimMasterItem() ? masterId.trimmed() : masterId;
    if (master->RoleType == 10) {
        const QString key = kAggregatePrefix + masterId;
        if (on) {
            // The executive's views ask again on every call; the client opens once.
            if (trimMasterItem() && Subscribed.contains(key))
                return;
            its->SubscribeAccountInfo(kCombinedPrefix + itemId);
            SubscribeMasterCurrencyInfo(masterId);
            if (trimMasterItem())
                Subscribed.insert(key);
        } else {
            its->UnSubscribeAccountInfo(kCombinedPrefix + itemId);
            Subscribed.remove(key);
            UnsubscribeMasterCurrencyInfo(masterId);
        }
        return;
    }
    if (!SelectionMode && !on)
        return;
    const TRefList<TAccount>* subs = MasterSubAccounts ? MasterSubAccounts->Get(masterId) : nullptr;
    for (int i = 0; subs && i < subs->Count(); ++i) {
        const QString id = subs->At(i)->AccountID;
        if (on)
            SubscribeAccountData(id);
        else if (id != PreviousAccount &&
                 !TGlobalSelection::GetInstance().IsInDataList(kiAccountTag, id))
            UnsubscribeAccountData(id);
    }
}

void TOrderServerAccountModel::SubscribeMasterCurrencyInfo(const QString& master) {
    orderITS* its = server();
    if (!its || !multiCurrency() || master.isEmpty())
        return;
    const QStringList codes = currencyCodes();
    if (codes.isEmpty()) {
        if (!PendingMasterCurrencyAccounts.contains(master))
            PendingMasterCurrencyAccounts << master;
        return;
    }
    for (const QString& code : codes)
        its->SubcribeAccountCurrency(kCombinedPrefix + master.trimmed(), code);
}

void TOrderServerAccountModel::UnsubscribeMasterCurrencyInfo(const QString& master) {
    orderITS* its = server();
    if (!its || !multiCurrency())
        return;
    for (const QString& code : currencyCodes())
        its->UnSubcribeAccountCurrency(kCombinedPrefix + master.trimmed(), code);
    PendingMasterCurrencyAccounts.removeAll(master);
}

void TiAccountModel::SubscribePendingAcctMultiCurrencyInfo() {
    orderITS* its = server();
    if (!its || !multiCurrency() || PendingMasterCurrencyAccounts.isEmpty())
        return;
    for (const QString& master : PendingMasterCurrencyAccounts)
        for (const QString& code : currencyCodes())
            its->SubcribeAccountCurrency(kCombinedPrefix + master.trimmed(), code);
}

void TOrderServerAccountModel::SubscribeCutLoss(const QString& accountId) {
    orderITS* its = server();
    if (!its || accountId.trimmed().isEmpty())
        return;
    TsubItem* item = its->SubscribeSymbol(QStringLiteral("cutloss_") + accountId.trimmed());
    if (!item)
        return;
    item->DeleteOnData(kCutLossProcedure, this);
    item->AddOnData(
        kCutLossProcedure, this, [this](void* sender) { OnCutLossData(sender); },
        QStringLiteral("TiAccountModel"));
    if (item->state != 0)
        OnCutLossData(item);
}

void TOrderServerAccountModel::UnsubscribeCutLoss(const QString& accountId) {
    orderITS* its = server();
    if (!its)
        return;
    if (TsubItem* item = its->SubscribeSymbol(QStringLiteral("cutloss_") + accountId.trimmed()))
        item->DeleteOnData(kCutLossProcedure, this);
}

void TOrderServerAccountModel::OnCutLossData(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item || rt::StrToIntDef(item->getValue(39), 0) < 0)
        return;
    TAccount* account = Accounts.Get(item->getValue(10));
    if (!account)
        return;
    account->CutLossTime = item->getValue(33);
    double price = 0;
    if (rt::TryStrToFloat(item->getValue(3).trimmed(), price))
        account->CutLossValue = price;
    int status = 0;
    if (wholeNumber(item->getValue(5), status))
        account->CutLossStatus = status;
    FireEvent(account);
}

void TOrderServerAccountModel::SubscribeSessionMonitors() {
    orderITS* its = server();
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    if (!its || !session)
        return;
    for (const QString& app : OnlineAppIDs) {
        if (app.trimmed().isEmpty())
            continue;
        TsubListData* list = its->SubscribeList(
            QStringLiteral("sessionmon_%1_%2").arg(app.trimmed().toUpper(), session->GetLoginID()));
        if (!list)
            continue;
        list->DeleteOnData(kMonitorProcedure, this);
        list->AddOnData(
            kMonitorProcedure, this, [this](void* row) { OnSessionMonitorData(row); },
            QStringLiteral("TiAccountModel"));
    }
}

void TOrderServerAccountModel::OnSessionMonitorData(void* sender) {
    auto* row = static_cast<TsubItem*>(sender);
    if (!row || rt::StrToIntDef(row->getValue(39), 0) < 0)
        return;
    const QString id = row->getValue(13);
    if (id.isEmpty())
        return;
    int state = 0;
    const bool online = wholeNumber(row->getValue(5), state) && state == 1;
    if (online) {
        if (!OnlineInfos.Contains(id)) {
            auto info = std::make_unique<TAcctOnlineInfo>();
            info->AccountID = id;
            info->State = 1;
            OnlineInfos.Add(id, std::move(info));
        }
    } else {
        OnlineInfos.Remove(id);
    }
    if (TAccount* account = Accounts.Get(id)) {
        account->Online = online;
        FireEvent(account);
    }
}
