#pragma once

#include "SimAccountModel.h"

// The margin-simulation accounts of the internet and AE clients: the "ACCTSIM_" items are
// opened and closed through the order-server client, whose channels deliver their figures.
class TiSimAccountModel : public TSimAccountModel {
public:
    TiSimAccountModel();
    ~TiSimAccountModel() override;

    void SubscribeAcctInfo(const QString& prefix) override;
    void SubscribeAcctMultiCurrencyInfo(void* manager, const QString& accountId) override;
    void OnCurrencyAdded(const QString& currency) override;
    void UnsubscribeAcctInfo(bool all) override;
    void UnsubscribeCurrencyInfo(TsubMgr* manager, const QString& accountId) override;
    void OnAccountSelected(TAccount* account) override;
    // No instance manager serves these modes' simulation items.
    TsubMgr* ManagerOf(const QString&) const override { return nullptr; }

    void OnSimAccountUpdate(const TAttrObject* item);
    void OnSimCurrencyUpdate(const TAttrObject* item);

private:
    void unsubscribeAccount(const QString& accountId);

    TNotifyHandle m_accountHandle, m_currencyHandle;
};
