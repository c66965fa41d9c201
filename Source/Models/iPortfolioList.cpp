/*
 * Keeps portfolios fed from the order server, whose custom-query replies arrive one row at a time
 * with a last-row flag. The shared base installs the reply handlers, finds a row's portfolio by
 * account and files beginning-of-day rows, unavailable stock and loan contracts in it. The i-Mode
 * list decides which account ids to query and files the returned positions under the master
 * sub-account or the login user. Each position filed there while the closing-date check is on also
 * becomes pending for that check. Static data and risk attributes then resolve the pending
 * symbols, and one notice ends the check.
 */
#include "iPortfolioList.h"

#include "Account.h"
#include "AccountModel.h"
#include "AttrObject.h"
#include "ClientPortfolioClass.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "RecordServices.h"
#include "RiskManModel.h"
#include "UserProfile.h"
#include "exchOrder.h"
#include "zubOrder.h"
#include "zubTrade.h"
#include "orderITS.h"
#include "rtClock.h"
#include "rtSysUtils.h"
#include "subItem.h"
#include "subMgr.h"
#include "zubLog.h"

#include <QDate>

namespace {

// Together with the list's own pointer this name identifies the static-data handler, so adding and
// deleting must use the same constant.
const QByteArray kStaticProcedure = QByteArrayLiteral("TiPortfolioList.OnSymbolStatic");

// Text that is not a whole number reads as 0, so a caller cannot tell it from a real 0.
int attrNumber(const TAttrObject* row, int id) {
    return rt::StrToIntDef(row->getValue(id).trimmed(), 0);
}

// Trimming makes a setting of blanks count as empty, which the on/off tests in the constructor
// rely on.
QString setting(const char* key) {
    return TRecordServices::Instance().ClientApp(QLatin1String(key)).trimmed();
}

QString preference(const char* key) {
    return TRecordServices::Instance().Preference(QLatin1String(key)).trimmed();
}

bool isMasterLogin() {
    return TKx2ApplicationProfile::GetInstance().GetIsMasterLogin();
}

// Dates are read with their own explicit formats; nothing process-wide changes.
QDate readDashDate(const QString& text) {
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

QDate readSlashOrDigitsDate(const QString& text) {
    const QString t = text.trimmed();
    QDate date = QDate::fromString(t, QStringLiteral("yyyy/MM/dd"));
    // The fallback takes eight characters without separators, split 4, 2 and 2. A part that is not
    // a number becomes 0, and month or day 0 makes the date invalid, so callers need only test
    // isValid().
    if (!date.isValid() && t.size() == 8)
        date = QDate(rt::StrToIntDef(t.left(4), 0), rt::StrToIntDef(t.mid(4, 2), 0),
                     rt::StrToIntDef(t.mid(6, 2), 0));
    return date;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shared by both modes

TOrderServerPortfolioList::TOrderServerPortfolioList() {
    // Without an order-server client no handlers are installed and the load methods below do
    // nothing.
    if (orderITS* server = orderITS::GetInstance()) {
        server->OnBODQueryPosition = [this](TAttrObject* row, bool last) {
            OnBODPositionRow(row, last);
        };
        server->OnLoadUnavailableStock = [this](TAttrObject* row, bool last) {
            OnUnavailableStockRow(row, last);
        };
        server->OnLoadLoanContract = [this](TAttrObject* row, bool last) {
            OnLoanContractRow(row, last);
        };
    }
}

std::unique_ptr<TPortfolioClass> TOrderServerPortfolioList::createPortfolio() {
    return std::make_unique<TClientPortfolioClass>();
}

QString TOrderServerPortfolioList::loginUser() {
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

void TOrderServerPortfolioList::LoadUnavailableStock(const QString& account) {
    if (orderITS* server = orderITS::GetInstance())
        server->QueryUnavailableStockByAccount(account);
}

void TOrderServerPortfolioList::LoadLoanContracts(const QString& account) {
    if (orderITS* server = orderITS::GetInstance())
        server->CustomQueryLoanContract(account);
}

// The list owns the portfolio and hands out a plain pointer. The change handler is set before the
// portfolio is added, so changes made from then on reach OnPortfolioChanged.
TPortfolioClass* TOrderServerPortfolioList::newPortfolio(const QString& account) {
    std::unique_ptr<TPortfolioClass> made = createPortfolio();
    made->SetAccount(account);
    made->OnChange = [this](TPortfolioClass* portfolio, TPositionDataClass*) {
        OnPortfolioChanged(portfolio);
    };
    return Portfolios.Add(account, std::move(made));
}

TPortfolioClass* TOrderServerPortfolioList::AddPortfolio(const QString& account) {
    if (account.isEmpty())
        return nullptr;
    if (TPortfolioClass* held = Portfolios.Get(account)) {
        ReloadAccountBOD(account);
        return held;
    }
    // The portfolio has to be in the list before its rows are asked for, because a reply row finds
    // it by account and is dropped when there is none.
    TPortfolioClass* portfolio = newPortfolio(account);
    ReloadAccountBOD(account);
    FirePortfolioChange(portfolio);
    return portfolio;
}

void TOrderServerPortfolioList::AddPortfolios(const QStringList& accounts) {
    // An account already held is skipped here, so unlike a direct AddPortfolio call this does not
    // ask for its rows again.
    if (accounts.size() == 1 && !Portfolios.Contains(accounts.first()))
        AddPortfolio(accounts.first());
}

bool TOrderServerPortfolioList::applyBODRow(TPortfolioClass* portfolio, const TAttrObject* row,
                                            bool ownEntry) {
    const QString symbol = row->getValue(0);
    TPositionDataClass* bod = portfolio->BODPositions.Get(symbol);
    const bool fresh = !bod;
    // Read before the row overwrites Qty: the difference between old and new is what moves the
    // combined position below. For example, with an old BOD quantity of 100 and a combined 130, a
    // new BOD quantity of 120 gives 120 + (130 - 100) = 150.
    const double oldQty = bod ? bod->Qty : 0;
    if (fresh)
        bod = portfolio->BODPositions.Add(symbol, std::make_unique<TPositionDataClass>());
    bod->Key = symbol;
    bod->SetSymbol(symbol);
    bod->Qty = row->getDoubleValue(4);
    bod->CoveredQty = row->getDoubleValue(39);
    bod->ShortQty = row->getDoubleValue(470);
    bod->BODQty = bod->OpeningQty = bod->Qty;
    if (ownEntry)
        bod->OwnEntryQty = bod->Qty;
    bod->AvgPrice = row->getDoubleValue(115);
    bod->SPrice = row->getDoubleValue(326);
    if (!fresh)
        if (TPositionDataClass* combined = portfolio->Positions.Get(symbol)) {
            // Only the change of the BOD quantity moves the combined row: today's fills stay.
            combined->Qty = bod->Qty + (combined->Qty - oldQty);
            combined->BODQty = bod->Qty;
        }
    // For a known symbol the combined row has been adjusted above. For a new one the caller must
    // still have the portfolio recalculate it.
    return fresh;
}

void TOrderServerPortfolioList::OnUnavailableStockRow(const TAttrObject* row, bool last) {
    if (row) {
        TPortfolioClass* portfolio = Portfolios.Get(row->getValue(10));
        if (portfolio && portfolio->UnavailableStocks) {
            const QString symbol = row->getValue(0);
            // The first row of a symbol wins; later rows for it leave the stored quantity alone.
            if (!portfolio->UnavailableStocks->Contains(symbol)) {
                auto entry = std::make_unique<TPositionDataClass>();
                entry->SetSymbol(symbol);
                entry->Qty = row->getDoubleValue(4);
                portfolio->UnavailableStocks->Add(symbol, std::move(entry));
            }
        }
    }
    // Tested outside the row check, so a reply that ends without a row still tells listeners that
    // the load is over.
    if (last)
        FireUnavailableStockChange();
}

void TOrderServerPortfolioList::OnLoanContractRow(const TAttrObject* row, bool last) {
    if (row) {
        const QString account = row->getValue(10).trimmed();
        const QString symbol = row->getValue(0).trimmed();
        const QString pFlag = row->getValue(200).trimmed();
        const QString sFlag = row->getValue(201).trimmed();
        TPortfolioClass* portfolio = Portfolios.Get(account);
        if (portfolio && portfolio->LoanContracts) {
            // One contract per account, symbol and pair of flags. A repeated row finds its entry
            // by this key and overwrites the fields, so reloading adds no duplicates.
            const QString key = account + symbol + pFlag + sFlag;
            TLoanContractData* contract = portfolio->LoanContracts->Get(key);
            if (!contract)
                contract =
                    portfolio->LoanContracts->Add(key, std::make_unique<TLoanContractData>());
            contract->Symbol = symbol;
            contract->Account = account;
            contract->Status = attrNumber(row, 5);
            contract->Currency = row->getValue(23).trimmed();
            contract->LongQuantity = row->getDoubleValue(4);
            contract->LPrice = row->getDoubleValue(3);
            contract->RefRate = row->getDoubleValue(204);
            // The key uses the flags as text while the record holds them as numbers, with 0 for
            // text that is not a number.
            contract->PFlag = rt::StrToIntDef(pFlag, 0);
            contract->SFlag = rt::StrToIntDef(sFlag, 0);
            contract->AvePrice = row->getDoubleValue(115);
            contract->ShortQuantity = row->getDoubleValue(470);
            contract->CoveredQuantity = row->getDoubleValue(39);
            contract->Amount = row->getDoubleValue(38);
            contract->ShortAmount = row->getDoubleValue(203);
            contract->SPrice = row->getDoubleValue(326);
            contract->CValue = row->getDoubleValue(202);
            contract->Reference = row->getValue(207).trimmed();
            contract->StartDate = row->getValue(205).trimmed();
            contract->ExpireDate = row->getValue(206).trimmed();
        }
    }
    if (last)
        FireLoanContractChange();
}

// ---------------------------------------------------------------------------------------
// i-Mode

TiPortfolioList::TiPortfolioList() {
    // The check needs a configured URL. It is switched off again below when the notice was hidden
    // for today, and only a check that is still on registers for risk attributes.
    ClosingDateCheck = !setting("ClosingDateURL").isEmpty();
    if (ClosingDateCheck &&
        setting("ClosingDateNotDisplayCheck").startsWith(u'Y', Qt::CaseInsensitive)) {
        // The user asked not to see the notice again today. A value that is not a
        // yyyy-mm-dd date leaves the notice on.
        const QDate hidden = readDashDate(setting("ClosingDateNotDisplayValue"));
        if (hidden.isValid() && hidden == rt::Clock::now().date())
            ClosingDateCheck = false;
    }
    if (ClosingDateCheck)
        if (TRiskManModel* risk = TRiskManModel::GetInstance())
            m_riskHandle = risk->RegisterAttributeCallback(
                this, [this](const TRiskManRecord* record) { OnClosingDateAttribute(record); });
}

TiPortfolioList::~TiPortfolioList() {
    // The risk callback goes first; then the static-data handlers of symbols still pending are
    // removed, since they capture this list and would otherwise be called after it is gone.
    m_riskHandle.reset();
    if (TsubMgr* manager = TsubMgr::last())
        for (auto it = ClosingDatePending.cbegin(); it != ClosingDatePending.cend(); ++it)
            if (TsubItem* item = manager->findItem(it.key()))
                item->DeleteOnData(kStaticProcedure, this);
}

void TiPortfolioList::sendBOD(const QString& account) {
    orderITS* server = orderITS::GetInstance();
    if (!server)
        return;
    server->QueryBODPositionByAccount(account);
}

void TiPortfolioList::ReloadAccountBOD(const QString& account) {
    // Emptying the rows makes each symbol of the reply count as new again, so its combined
    // position is recalculated instead of adjusted by a difference.
    if (TPortfolioClass* portfolio = Portfolios.Get(account))
        portfolio->BODPositions.ClearAndFree();
    const QString user = loginUser();
    // Only a master login asks for the account it was given; any other login asks for its own user
    // id.
    sendBOD(isMasterLogin() ? account : user);
    const QString suffix = preference("CNYAcctSuffix");
    // A second query goes out for the login id with the suffix attached: user U1 with suffix C
    // asks for U1C. Both preferences must be filled in.
    if (!preference("CNYAcctMapExchList").isEmpty() && !suffix.isEmpty())
        sendBOD(user + suffix);
}

void TiPortfolioList::Refresh() {
    ResetData();
    const QString user = loginUser();
    sendBOD(user);
    const QString suffix = preference("CNYAcctSuffix");
    if (!preference("CNYAcctMapExchList").isEmpty() && !suffix.isEmpty())
        sendBOD(user + suffix);
}

// Adds a portfolio for each account whose details are loaded, except the user's own. Calling it
// again keeps existing portfolios but asks for their rows anew.
void TiPortfolioList::OnMasterSubAccountLoaded(void*, void*) {
    TAccountModel* model = TAccountModel::GetInstance();
    TUserProfile* profile = TUserProfile::GetInstance();
    if (!model)
        return;
    const QString own = profile ? profile->UserID : QString();
    for (int i = 0; i < model->Accounts.Count(); ++i) {
        const TAccount* account = model->Accounts.At(i);
        if ((account->LoadFlags & lfDetailsLoaded) && account->AccountID != own)
            AddPortfolio(account->AccountID);
    }
}

void TiPortfolioList::OnBODPositionRow(const TAttrObject* row, bool last) {
    // Set before the null test, because a reply without rows may still carry the last-row flag
    // that CheckClosingDate waits for. A further reply whose first row is not its last sets it
    // back to false.
    BODReplyComplete = last;
    if (!row)
        return;
    // Outside a master login the row's own account is ignored, so rows answering the suffixed id
    // land in the login user's portfolio too.
    const QString account = isMasterLogin() ? row->getValue(10) : loginUser();
    TPortfolioClass* portfolio = Portfolios.Get(account);
    const QString symbol = row->getValue(0);
    if (!portfolio || ExcludedSymbols.contains(symbol))
        return;
    // Only a symbol new to the BOD rows needs the recalculation; applyBODRow has already shifted
    // the combined row of a known one.
    if (applyBODRow(portfolio, row, false)) {
        portfolio->RecalcPosition(symbol);
        portfolio->BODPositionChanged(symbol);
    }
    portfolio->SetDirty(true);
    FirePortfolioChange(portfolio);
    if (last)
        FireBODPortfolioChange();
    if (ClosingDateCheck) {
        // Made pending before the check runs, since the check may settle the symbol at once and
        // must then find it to remove.
        ClosingDatePending.insert(symbol, symbol);
        CheckClosingDate(symbol);
    }
}

void TiPortfolioList::OnClosingDateAttribute(const TRiskManRecord* record) {
    if (!record || record->Attribute != QLatin1String("ClosingDate"))
        return;
    if (!ClosingDateCheck || !ClosingDatePending.isEmpty())
        CheckClosingDate(record->ReceiverID);
    else
        ShowClosingDates();
}

void TiPortfolioList::OnSymbolStatic(void* sender) {
    auto* item = static_cast<TsubItem*>(sender);
    if (!item)
        return;
    // The handler serves one delivery. CheckClosingDate installs it again if the item still has no
    // data.
    item->DeleteOnData(kStaticProcedure, this);
    if (ClosingDateCheck)
        CheckClosingDate(item->key);
}

// Settles one symbol or leaves it pending. It stays pending while its static data is on the way,
// or while it has no closing-date record with a true status; OnSymbolStatic and
// OnClosingDateAttribute call back here for those two cases. It is dropped when there is no item
// or attribute 20 is empty, and otherwise its dates are compared.
void TiPortfolioList::CheckClosingDate(const QString& symbol) {
    TsubMgr* manager = TsubMgr::last();
    TsubItem* item = manager && !symbol.isEmpty() ? manager->SymbolOfStatic(symbol, true) : nullptr;
    if (item && item->state == 0) {
        // Deleting before adding keeps a single registration when the same symbol is checked
        // several times before its data arrives.
        item->DeleteOnData(kStaticProcedure, this);
        item->AddOnData(
            kStaticProcedure, this, [this](void* sender) { OnSymbolStatic(sender); },
            QStringLiteral("TiPortfolioList"));
        return;
    }
    if (!item || item->getValue(20).isEmpty() || symbol.isEmpty()) {
        ClosingDatePending.remove(symbol);
    } else if (const TRiskManRecord* record = TSymbolRiskManModel::GetClosingDate(symbol);
               record && record->Status == rmRecStatusTrue) {
        ClosingDatePending.remove(symbol);
        const QString last = item->getValue(134);
        if (!record->Value.isEmpty() && !last.isEmpty()) {
            const QDate lastDay = readSlashOrDigitsDate(last);
            const QDate closing = readDashDate(record->Value);
            // Symbol ABC with attribute 29 equal to X gives "ABC=ABC,X". The whole text is
            // compared below, so a symbol checked twice is listed once.
            const QString entry = symbol + u'=' + symbol + u',' + item->getValue(29);
            // Equal dates count as reached: a last day on the 10th or 12th hits a closing date on
            // the 10th of that month, one on the 9th does not. An invalid date on either side
            // gives no hit.
            if (lastDay.isValid() && closing.isValid() && lastDay >= closing &&
                !ClosingDateHits.contains(entry))
                ClosingDateHits << entry;
        }
    }
    // Both conditions are needed: pending can be empty between two rows of a reply, and showing
    // the notice then would leave out the symbols still to come.
    if (ClosingDateCheck && ClosingDatePending.isEmpty() && BODReplyComplete)
        ShowClosingDates();
}

void TiPortfolioList::ShowClosingDates() {
    // Cleared even when there is nothing to show, so the check ends here and later BOD rows no
    // longer add pending symbols.
    ClosingDateCheck = false;
    m_riskHandle.reset();
    if (ClosingDateHits.isEmpty())
        return;
    QStringList values;
    // Keeps everything after the first '=', so "ABC=ABC,X" becomes "ABC,X" and a further '=' in
    // the attribute survives. The log separates entries with ';', the view's parameter with ','.
    for (const QString& entry : ClosingDateHits)
        values << entry.section(u'=', 1);
    zubLogMsg(QStringLiteral("Closing dates reached: ") + values.join(u';'), zubLogInfo);
    if (OpenClosingDateView)
        OpenClosingDateView(values.join(u','));
}
