#pragma once

#include "zubCharge.h"

// The fee model of the order-server modes: commission and charge rows come from the order
// server's LoadCommission, LoadCommissionNFee and LoadFee replies. Making it takes over the
// three reply events of the order-server client.
class AEZubCharge : public zubCharge {
public:
    AEZubCharge();

    void LoadAccountFees(const QString& account) override;
    void LoadUserFees(const QString& users) override;
    void QueryCommission(zubCommission* row) override;

    void OnCommission(TAttrObject* reply);
    void OnCommissionNFee(TAttrObject* reply);
    void OnFee(TAttrObject* reply);
};
