#pragma once

#include "zubCharge.h"

#include <memory>

namespace rt {
class TDatabase;
class TDataSet;
class TStoredProc;
}  // namespace rt

// The fee model of the dealing desk: commission and charge rows from the broker database's
// sp_query_CommissionNFee, by account or by a comma list of users.
class dbZubCharge : public zubCharge {
public:
    // The database of the alias (the broker's "zubdata").
    explicit dbZubCharge(const QString& alias = QStringLiteral("zubdata"));
    ~dbZubCharge() override;

    void LoadAccountFees(const QString& account) override;
    void LoadUserFees(const QString& users) override;

private:
    // Runs the procedure; `account` non-empty keys every row under that account.
    void load(const QString& users, const QString& account, const QString& subject);
    void merge(const rt::TDataSet& row, const QString& account);

    QString m_alias;
    std::unique_ptr<rt::TStoredProc> m_query;
};
