/*
 * Runs the commission procedure for one account or a list of users and folds its rows into the
 * commission and account fee records held by the base class. Both public loads go through load,
 * which reuses the single query object set up by the constructor and passes each row to merge.
 * Later rows overwrite earlier ones with the same key, and an exception during the read is logged
 * rather than passed to the caller.
 */
#include "dbZubCharge.h"

#include "DatabaseAccess.h"
#include "rtDatabase.h"
#include "zubLog.h"

namespace {

const QString kProcedure = QStringLiteral("sp_query_CommissionNFee");

// Rate columns hold numbers or NULL; a NULL or unreadable value is 0.
double rateNumber(const rt::TDataSet& row, const char* column) {
    bool ok = false;
    const double value = row.FieldByName(QLatin1String(column)).Value().toDouble(&ok);
    return ok ? value : 0;
}

QString columnText(const rt::TDataSet& row, const char* column) {
    return row.FieldByName(QLatin1String(column)).AsString();
}

}  // namespace

dbZubCharge::dbZubCharge(const QString& alias) : m_alias(alias) {
    m_query = std::make_unique<rt::TStoredProc>();
    m_query->StoredProcName = kProcedure;
    // load finds these parameters again by name, so the spelling here and there must stay the
    // same.
    m_query->CreateParam(rt::ftString, QStringLiteral("@AccessableUser"), rt::ptInput);
    m_query->CreateParam(rt::ftString, QStringLiteral("@AcctID"), rt::ptInput);
}

// Defined here because the header only declares rt::TStoredProc, and unique_ptr needs the complete
// type to delete it.
dbZubCharge::~dbZubCharge() = default;

void dbZubCharge::LoadAccountFees(const QString& account) {
    load(QString(), account, account);
}

void dbZubCharge::LoadUserFees(const QString& users) {
    load(users, QString(), users);
}

void dbZubCharge::load(const QString& users, const QString& account, const QString& subject) {
    try {
        rt::TDatabase* db = TZubDM::GetInstance().GetDatabase(m_alias);
        if (!db)
            throw rt::Exception(QStringLiteral("no database ") + m_alias);
        m_query->setDatabase(db);
        m_query->Close();
        m_query->ParamByName(QStringLiteral("@AccessableUser")).setAsString(users);
        m_query->ParamByName(QStringLiteral("@AcctID")).setAsString(account);
        // Rows are merged as they are read, so an error halfway leaves the earlier rows in effect.
        for (m_query->Open(); !m_query->Eof(); m_query->Next())
            merge(*m_query, account);
    } catch (const std::exception& error) {
        zubLogMsg(QStringLiteral("Cannot get Commission: ") + QString::fromUtf8(error.what()) +
                      QStringLiteral(" for ") + subject,
                  zubLogError);
    }
    m_query->Close();
}

void dbZubCharge::merge(const rt::TDataSet& row, const QString& account) {
    const QString rowAccount = columnText(row, "account");
    // With LoadAccountFees("A1"), a row whose own account reads "X" is keyed under A1, while the
    // stored commission still shows X in Account.
    const QString flag = columnText(row, "operatorflag");
    // Asked by account, every row belongs to that account whatever its own column says.
    const QString owner = account.isEmpty() ? rowAccount : account;
    zubCommission commission;
    commission.Account = rowAccount;
    commission.OperatorFlag = flag;
    commission.Rate = rateNumber(row, "commRate");
    commission.Minimum = rateNumber(row, "MinComm");
    commission.Maximum = rateNumber(row, "MaxCommision");
    zubCommission* stored = m_commissions.Get(CommissionKey(owner, flag));
    if (!stored)
        stored = m_commissions.Add(CommissionKey(owner, flag), std::make_unique<zubCommission>());
    *stored = commission;
    // Fees are kept per owner without the flag: two rows for one owner with different flags give
    // two commissions but one fee record, holding the last row's rates.
    zubAcctFee* fee = GetAcctFee(owner);
    fee->StampDuty.Rate = rateNumber(row, "stampRate");
    fee->Levy.Rate = rateNumber(row, "levyRate");
    fee->CCASS.Rate = rateNumber(row, "ccassRate");
    fee->CCASS.Minimum = rateNumber(row, "ccassMin");
    fee->CCASS.Maximum = rateNumber(row, "ccassMax");
    fee->TradingFee.Rate = rateNumber(row, "TradingFeeRate");
    fee->Tax.Rate = rateNumber(row, "TaxRate");
    fee->InvestorLevy.Rate = rateNumber(row, "InvLevyRate");
    fee->SixthCharge.Rate = rateNumber(row, "Charge6Rate");
}
