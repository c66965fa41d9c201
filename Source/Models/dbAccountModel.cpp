#include "dbAccountModel.h"

#include "AttrObject.h"
#include "DatabaseAccess.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "RecordServices.h"
#include "RiskManModel.h"
#include "rtDatabase.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"

#include <QSet>

namespace {

const QByteArray kAccountProc = QByteArrayLiteral("TDBAccountModel.AccountUpdate");

QString errorText(const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
}

// Columns that older customer tables lack are skipped rather than failing the row.
bool hasField(const rt::TDataSet& row, const QString& name) {
    for (int i = 0; i < row.FieldCount(); ++i)
        if (row.Fields(i).FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString text(const rt::TDataSet& row, const char* name) {
    const QString field = QString::fromLatin1(name);
    return hasField(row, field) ? row.FieldByName(field).AsString() : QString();
}

QByteArray bytes(const rt::TDataSet& row, const char* name) {
    const QString field = QString::fromLatin1(name);
    if (!hasField(row, field))
        return QByteArray();
    const QVariant value = row.FieldByName(field).Value();
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                   : value.toString().toLatin1();
}

bool present(const rt::TDataSet& row, const char* name) {
    const QString field = QString::fromLatin1(name);
    return hasField(row, field) && !row.FieldByName(field).IsNull();
}

// Numbers of the database arrive as numbers; a text column is read with "." whatever the
// workstation's locale.
double number(const rt::TDataSet& row, const char* name) {
    const QString field = QString::fromLatin1(name);
    if (!hasField(row, field))
        return 0;
    const QVariant value = row.FieldByName(field).Value();
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::QString)
        return rt::StrToFloatDef(value.toString().trimmed(), 0);
    return value.toDouble();
}

int whole(const rt::TDataSet& row, const char* name) {
    return int(number(row, name));
}

QByteArray rightTrimmed(QByteArray value) {
    while (!value.isEmpty() && quint8(value.back()) <= ' ')
        value.chop(1);
    return value;
}

}  // namespace

TDBAccountModel::TDBAccountModel(const QString& alias) : m_alias(alias) {
    const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
    AcctMode = profile.getValue(QStringLiteral("CLIENT APP"), QStringLiteral("AcctMode"));
    UnconvertCurrencyByAccount = IsSwitchOn(profile.getValue(
        QStringLiteral("CLIENT APP"), QStringLiteral("UnconvertCurrencyByAccount")));
}

TDBAccountModel::~TDBAccountModel() {
    UnsubscribeAcctInfo(true);
}

rt::TDatabase* TDBAccountModel::database() const {
    return TZubDM::GetInstance().GetDatabase(m_alias);
}

void TDBAccountModel::setCurrentUserID(const QString& user) {
    TAccountModel::setCurrentUserID(user);
    UserIDs.removeAll(user);
    UserIDs.prepend(user);
}

void TDBAccountModel::SetMemberUsers(const QStringList& users) {
    for (const QString& user : users)
        if (!user.isEmpty() && !UserIDs.contains(user))
            UserIDs << user;
}

QString TDBAccountModel::boundList(const QStringList& ids, QVariantList& values) const {
    QStringList marks;
    for (const QString& id : ids) {
        marks << QStringLiteral(":p%1").arg(values.size());
        values << id;
    }
    if (marks.isEmpty()) {
        // No user: a list that matches nothing.
        marks << QStringLiteral(":p%1").arg(values.size());
        values << QString();
    }
    return u'(' + marks.join(u',') + u')';
}

void TDBAccountModel::applyRow(const rt::TDataSet& row, TAccount& a) {
    a.AccountID = text(row, "Account");
    a.UserID = text(row, "User_no");
    if (present(row, "RoleType"))
        a.RoleType = whole(row, "RoleType");
    if (present(row, "Master"))
        a.MasterAccount = text(row, "Master").trimmed();
    if (present(row, "Client_Nature"))
        a.ClientNature = whole(row, "Client_Nature");
    a.FirstName = rt::TrimRight(text(row, "First_Name"));
    a.LastName = rt::TrimRight(text(row, "Family_Name"));
    a.ChineseNameRaw = rightTrimmed(bytes(row, "Chn_Name"));
    a.AcctNameRaw = rightTrimmed(bytes(row, "Account_Name"));
    a.Address = bytes(row, "Address1").trimmed() + bytes(row, "Address2").trimmed() +
                bytes(row, "Address3").trimmed();
    AutoDecodeChinese(a.AccountID, a.ChineseNameRaw, a.DisplayChineseName, false);
    AutoDecodeChinese(a.AccountID, a.AcctNameRaw, a.DisplayAcctName, false);
    a.DayPhone = text(row, "Day_Tel_1");
    a.HomePhone = text(row, "Home_Tel");
    a.Mobile = text(row, "Mobile");
    const QString code = rt::TrimRight(text(row, "MobileCCode"));
    if (!code.isEmpty())
        a.Mobile = QStringLiteral("%1-%2").arg(code, a.Mobile);
    if (StaffAcct && present(row, "AcctNature"))
        a.AcctNature = text(row, "AcctNature");
    a.Fax = IsQuxMode() ? text(row, "HKID") : text(row, "Fax");
    a.Email = text(row, "E_Mail");
    a.NationalID = text(row, "National_ID");
    a.Gender = text(row, "Gender");
    // Once the account items have delivered balances the database's are older.
    if (!(a.LoadFlags & lfFromSubscription)) {
        a.BodTradeLimit = number(row, "bodlimit");
        a.TradeLimit = number(row, "limit");
        a.SetCashBalance(number(row, "Cash_Bal"));
        a.BodCashBalance = number(row, "bodCashBal");
    }
    a.MarginType = whole(row, "margin_type");
    a.ClientTitle = text(row, "Client_Title");
    a.ClientClass = text(row, "Client_Class");
    if (present(row, "Customer_Type"))
        a.CustomerType = text(row, "Customer_Type").trimmed().toUpper();
    int status = 0;
    if (present(row, "status") && rt::TryStrToInt(text(row, "status").trimmed(), status))
        a.Status = status;
    if (present(row, "HoldAmount"))
        a.HoldAmount = number(row, "HoldAmount");
    if (present(row, "ClientFeature"))
        a.ClientFeature = whole(row, "ClientFeature");
    a.Margin = IsQuxMode() ? whole(row, "margin") : whole(row, "margin_type");
    if (present(row, "CCOGInvestorID"))
        a.CCOGInvestorID = text(row, "CCOGInvestorID").trimmed();
    if (present(row, "ProfessionalInvestor"))
        a.ProfessionalInvestor = whole(row, "ProfessionalInvestor") > 0;
    if (present(row, "UnConvertCur"))
        for (const QString& currency : text(row, "UnConvertCur").split(u','))
            a.AddUnconvertCurrency(currency);
}

QList<TAccount*> TDBAccountModel::loadAccounts(const QString& where, const QVariantList& values) {
    QList<TAccount*> loaded;
    rt::TDatabase* db = database();
    if (!db)
        return loaded;
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral("select * from Customer_File c where ") + where +
                     QStringLiteral(" order by c.Account"));
        for (int i = 0; i < query.ParamCount() && i < values.size(); ++i)
            query.Params(i).setValue(values.at(i));
        for (query.Open(); !query.Eof(); query.Next()) {
            const QString id = text(query, "Account");
            TAccount* account = Accounts.Get(id);
            if (!account) {
                auto fresh = std::make_unique<TAccount>();
                applyRow(query, *fresh);
                account = AddAccount(std::move(fresh));
            } else {
                applyRow(query, *account);
            }
            loaded << account;
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("OpenAccountQuery failed: ") + errorText(error), zubLogError);
    }
    return loaded;
}

void TDBAccountModel::loadCurrencyRows(const QString& where, const QVariantList& values) {
    rt::TDatabase* db = database();
    if (!db)
        return;
    QSet<TAccount*> touched;
    try {
        rt::TQuery query(db);
        query.setSQL(QStringLiteral("select b.* from zub_CurrencyBalance b join Customer_File c"
                                    " on c.Account = b.Account where ") +
                     where + QStringLiteral(" order by b.Account, b.Currency"));
        for (int i = 0; i < query.ParamCount() && i < values.size(); ++i)
            query.Params(i).setValue(values.at(i));
        for (query.Open(); !query.Eof(); query.Next()) {
            TAccount* account = Accounts.Get(text(query, "Account"));
            const QString currency = text(query, "Currency").trimmed();
            if (!account || currency.isEmpty())
                continue;
            TMultiCurrencyData* row = account->CurrencyList.Get(currency);
            if (!row) {
                auto fresh = std::make_unique<TMultiCurrencyData>(currency);
                fresh->AccountID = account->AccountID;
                row = account->CurrencyList.Add(currency, std::move(fresh));
            }
            row->Unconverted = IsUnconvertCurrency(account->AccountID, currency);
            row->BodCashBalance = number(query, "BODBalance");
            row->SetCashBalance(number(query, "CurrentBalance"));
            row->HoldAmount = number(query, "HoldAmount");
            row->BodTradeLimit = number(query, "BODLimit");
            row->BodWebTradeLimit = row->WebTradeLimit = number(query, "WebTradeLimit");
            row->LoadedAvailableBalance = row->AvailableBalance = number(query, "AvailableBalance");
            row->GrossTradeLimit = number(query, "GrossTradeLimit");
            row->CreditInterest = number(query, "CreditInterest");
            row->DebitInterest = number(query, "DebitInterest");
            row->CreditLimit = number(query, "CreditLimit");
            touched.insert(account);
        }
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Load currency balance failed: ") + errorText(error), zubLogError);
    }
    for (TAccount* account : touched) {
        account->LoadFlags |= lfCurrencyLoaded;
        UpdateAccountTotalInfo(account->AccountID);
    }
}

void TDBAccountModel::LoadInitialAccount() {
    QVariantList values;
    const QString users = boundList(UserIDs, values);
    const QList<TAccount*> loaded = loadAccounts(QStringLiteral("c.user_no in ") + users, values);
    AcctIDList.clear();
    for (const TAccount* account : loaded)
        AcctIDList << account->AccountID;
    AcctIDList.sort();
    if (IsMultiCurrencyMode())
        LoadInitialMultiCurrencyInfo(true);
}

void TDBAccountModel::LoadInitialMultiCurrencyInfo(bool /*all*/) {
    QVariantList values;
    const QString users = boundList(UserIDs, values);
    loadCurrencyRows(QStringLiteral("c.user_no in ") + users, values);
}

TAccount* TDBAccountModel::GetAccountInfo(const QString& accountId) {
    if (accountId.isEmpty() || accountId.contains(u'%'))
        return nullptr;
    if (TAccount* known = Accounts.Get(accountId))
        return known;
    QVariantList values{accountId};
    const QString users = boundList(UserIDs, values);
    const QList<TAccount*> loaded =
        loadAccounts(QStringLiteral("c.Account = :p0 and c.user_no in ") + users, values);
    if (loaded.isEmpty())
        return nullptr;
    if (IsMultiCurrencyMode()) {
        QVariantList one{accountId};
        loadCurrencyRows(QStringLiteral("b.Account = :p0"), one);
    }
    FireChannelizedEvent(QStringLiteral(CID_NEWACCOUNTLOADED), loaded.first());
    return loaded.first();
}

void TDBAccountModel::EnumAccountByUser(const QString& user, bool notifyLast, bool /*batch*/,
                                        bool loadCurrencies, bool forceReload,
                                        const TAccountEnumCallback& callback) {
    if (forceReload || !UserAccounts.Contains(user)) {
        QVariantList values{user};
        loadAccounts(QStringLiteral("c.user_no = :p0"), values);
        if (loadCurrencies && IsMultiCurrencyMode()) {
            QVariantList again{user};
            loadCurrencyRows(QStringLiteral("c.user_no = :p0"), again);
        }
    }
    if (!callback)
        return;
    const TRefList<TAccount>* list = UserAccounts.Get(user);
    const int count = list ? list->Count() : 0;
    for (int i = 0; i < count; ++i)
        callback(list->At(i), notifyLast && i == count - 1);
}

void TDBAccountModel::EnumAccountByUserNMember(bool notifyLast, bool forceReload, bool batch,
                                               bool loadCurrencies,
                                               const TAccountEnumCallback& callback) {
    for (int u = 0; u < UserIDs.size(); ++u) {
        const bool lastUser = u == UserIDs.size() - 1;
        EnumAccountByUser(UserIDs.at(u), notifyLast && lastUser, batch, loadCurrencies, forceReload,
                          callback);
    }
}

void TDBAccountModel::GetAccountIdByShortcut(const QString& user, const QString& shortcut,
                                             QString& accountId) {
    accountId.clear();
    for (int i = 0; i < ShortCuts.Count(); ++i) {
        const TAccountShortCut* s = ShortCuts.At(i);
        if (s->ShortCut == shortcut) {
            const TAccount* account = Accounts.Get(s->Account);
            if (!account || user.isEmpty() || account->UserID == user || user == CurrentUserID) {
                accountId = s->Account;
                return;
            }
        }
    }
}

void TDBAccountModel::GetShortcutbyAccountId(const QString& /*user*/, const QString& accountId,
                                             QString& shortcut) {
    const TAccountShortCut* s = ShortCuts.Get(accountId);
    shortcut = s ? s->ShortCut : QString();
}

bool TDBAccountModel::UpdateAccountShortcut(const QString& /*user*/, const QString& accountId,
                                            const QString& shortcut) {
    if (accountId.isEmpty())
        return false;
    TAccountShortCut* s = ShortCuts.Get(accountId);
    if (!s) {
        auto fresh = std::make_unique<TAccountShortCut>();
        fresh->Account = accountId;
        s = ShortCuts.Add(accountId, std::move(fresh));
    }
    s->ShortCut = shortcut;
    if (TAccount* account = Accounts.Get(accountId))
        account->ShortCut = shortcut;
    return true;
}

void TDBAccountModel::RemoveAccountShortcut(const QString& /*user*/, const QString& accountId) {
    ShortCuts.Remove(accountId);
    if (TAccount* account = Accounts.Get(accountId))
        account->ShortCut.clear();
}

void TDBAccountModel::LoadAccountSetting(const QString& accountId) {
    if (TAccount* account = Accounts.Get(accountId))
        account->SettingsLoaded = true;
}

void TDBAccountModel::ReloadRefreshData() {
    zubLogMsg(QStringLiteral("Reload account data"), zubLogInfo);
    LoadInitialAccount();
}

int TDBAccountModel::LoadRiskManAcctStatus(const QString& accountId) {
    if (!LoadAcctStatus)
        return 0;
    TRiskManModel* risk = TRiskManModel::GetInstance();
    if (!risk)
        return 0;
    int bits = 0;
    if (risk->GetRiskmanRecord(QStringLiteral("ORD"), QStringLiteral("10"), accountId,
                               QStringLiteral("SUSPEND"))
            ->Status == rmRecStatusTrue)
        bits |= 1;
    if (risk->GetRiskmanRecord(QStringLiteral("ORD"), QStringLiteral("10"), accountId,
                               QStringLiteral("SELL"))
            ->Status == rmRecStatusTrue)
        bits |= 2;
    return bits;
}

// --- live account items ---

QList<TsubMgr*> TDBAccountModel::AccountManagers() const {
    QList<TsubMgr*> managers;
    TMsgSenderControl* sender = TMsgSenderControl::GetInstance();
    for (const QString& instance : TKx2ConnectionManager::GetInstance()->InstanceIDs()) {
        for (const char* service : {"_ORDDDS", "_ACCTDDS"}) {
            TsubMgr* manager = sender->GetSubMgr(instance + QLatin1String(service));
            if (manager && !managers.contains(manager))
                managers << manager;
        }
    }
    return managers;
}

void TDBAccountModel::SubscribeAcctInfo(const QString& accountOrPrefix) {
    QStringList ids;
    if (accountOrPrefix.isEmpty() || accountOrPrefix == ItemPrefix)
        ids = GetCurrentAccount();
    else
        ids << accountOrPrefix;
    const QList<TsubMgr*> managers = AccountManagers();
    for (const QString& id : ids) {
        if (IsSyntheticAccountNode(id) || id.startsWith(QLatin1String("Master_")))
            continue;
        for (TsubMgr* manager : managers) {
            TsubItem* item = manager->symbolOf(ItemPrefix + id);
            item->DeleteOnData(kAccountProc, this);
            item->AddOnData(kAccountProc, this, [this](void* sender) {
                AccountUpdate(static_cast<TsubItem*>(sender));
            });
        }
        if (!m_subscribed.contains(id))
            m_subscribed << id;
    }
}

void TDBAccountModel::UnsubscribeAcctInfo(bool /*all*/) {
    const QList<TsubMgr*> managers = AccountManagers();
    for (const QString& id : std::as_const(m_subscribed))
        for (TsubMgr* manager : managers)
            if (TsubItem* item = manager->findItem(ItemPrefix + id))
                item->DeleteOnData(kAccountProc, this);
    m_subscribed.clear();
}

void TDBAccountModel::AccountUpdate(const TAttrObject* item) {
    if (!item)
        return;
    QString id = item->key;
    if (id.startsWith(ItemPrefix))
        id = id.mid(ItemPrefix.size());
    if (!item->getValue(10).isEmpty())
        id = item->getValue(10);
    TAccount* account = Accounts.Get(id);
    if (!account)
        return;
    for (const QString& tag : item->updateIds) {
        int n = 0;
        const QString value = rt::TryStrToInt(tag, n) ? item->getValue(n) : QString();
        UpdateField(tag, value, account);
    }
    account->LoadFlags |= lfFromSubscription;
    UpdateAccountTotalInfo(account->AccountID);
    FireEvent(account);
}

void TDBAccountModel::BankBalanceUpdate(const TAttrObject* item) {
    if (!item)
        return;
    TAccount* account = Accounts.Get(item->getValue(10));
    double value = 0;
    if (account && rt::TryStrToFloat(item->getValue(469), value)) {
        account->BankBalance = value;
        FireEvent(account);
    }
}
