#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"
#include "rtShortCut.h"

#include <functional>
#include <memory>
#include <vector>

class TAccount;
class TsubItem;
class TsubMgr;
class TSpreadTable;
class TzubOrder;

// The abstract base of the order tickets: it checks account, symbol and quantity with the
// numbered entry errors, builds the order, hands it to the order action service and clears
// the entry by the user's preferences; it follows the current symbol's market data (name,
// lot size, maximum lots, tick table, bond denominator, exchange) and the preferences,
// colours and application events every ticket reacts to.
class TKx2OrderEntryBaseFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    using TPlaceOrderEvent = std::function<bool(QObject* sender, TzubOrder* order)>;

    explicit TKx2OrderEntryBaseFrm(QWidget* owner = nullptr);
    ~TKx2OrderEntryBaseFrm() override;

    int GetFrameCategory() const override { return 5; }

    // --- what the tickets fill in ---
    virtual void DoUpdateColor() = 0;
    virtual void DoCopyOrder(TzubOrder* /*order*/) {}
    virtual void DoUpdateLotSize(int lotSize) = 0;
    virtual void DoUpdateMaxQty(int maxLots) = 0;
    virtual void DoUpdateSymbolName(const QString& name) = 0;
    virtual void DoUpdateSpreadTable(TSpreadTable* table) = 0;
    virtual void DoUpdateShortcutKey(const QString& /*actionId*/, rt::TShortCut /*key*/,
                                     bool /*flag*/) {}
    virtual void DoUpdateShortcutKey() {}
    virtual void DoUpdatePrice(TsubItem* item);
    virtual void DoUpdateOpenCloseSel(const QString& /*exchange*/) {}
    virtual void DoUpdatePrincipalSel(const QString& /*exchange*/) {}
    virtual void DoUpdateAcctEncoding(TAccount* /*account*/) {}
    virtual void DoUpdateAccount(const QString& /*accountId*/) {}
    virtual void DoUpdateOther(TsubItem* /*item*/) {}
    virtual void DoAfterUnSubscribeSymbol() = 0;
    virtual void DoSetDisableAcctSel(bool /*locked*/) {}
    virtual void DoSaveAccountAfterSubmit() = 0;
    virtual void DoClearOrder() {}
    virtual void DoGetAccount(QString& account) = 0;
    virtual void DoGetSymbol(QString& symbol) = 0;
    virtual int DoGetQty() = 0;
    virtual int DoGetBuySellSide() = 0;
    virtual double DoGetPrice() = 0;
    virtual int DoGetOrderInstruct() = 0;
    virtual void DoGetOtherInfo(TzubOrder& order) = 0;
    virtual bool DoOtherChecking() = 0;
    virtual bool DoValidOrderChecking(TzubOrder& /*order*/) { return true; }

    // --- the template ---
    bool DoSubmitOrder();
    bool DoSubmitOrder(bool& placed);

    virtual void UpdateColor();
    virtual void RegisterCallBack();
    virtual void UnRegistserCallBack();
    virtual void InitConfig();
    virtual void InitializeFrame();
    // Keeps only the characters a symbol can hold; returns false for a swallowed one.
    static bool SymbolEditKeyPress(QChar key);
    void GetValidSymbol(const QString& symbol, QString& valid) const;
    void GetAccountName(const QString& account, QString& name) const;

    void SubscribeSymbol(const QString& symbol);
    void UnSubscribeSymbol();
    void GetExch(QString& exchange) const;
    void UpdateSymbolItem(void* item);
    void UpdateSymbolName(TsubItem* item);
    void UpdateQtySize(TsubItem* item);
    void UpdateQtySize();
    void SubscribeSpread(const QString& spreadId);
    void UpdateSpreadTable(TSpreadTable* table);
    void UpdateOpenCloseSel(TsubItem* item);
    void UpdatePrincipalSel(TsubItem* item);
    void SetNeedCalcMode(bool confirm);
    void UpdateEntryPreference();
    void updateMessagePopupPref();
    void HandleAddOrderAfterCalc(TObjectRef item);

    TPlaceOrderEvent OnPlaceOrder;
    // A ticket hosted by a change dialog keeps the dialog's binding whatever the
    // confirmation preference becomes: its submit never places a new order.
    bool HoldPlaceBinding = false;

    // --- state the tickets read ---
    bool FConfirmationPlaceOrd = false;
    rt::TColor FBuyColorBground = 0, FBuyColorFground = 0, FSellColorBground = 0,
               FSellColorFground = 0, FFEColor = 0, FFormInactive = 0;
    bool FClearOrd = false;
    bool FEnhanceClear = false;
    bool FNeedCalc = false;
    bool FDisableAcctSel = false;
    bool FQtyThousandPeriod = false;
    QString FSymbolNameLanguage;
    QString FIdentifyID;
    TsubItem* FSymbolItem = nullptr;
    int FBondPriceDenominator = -1;
    bool FIsBondPrice = false;
    int FBondDenominator = 0;
    bool FAutoRoundDownMaxQty = false;
    // Which handler OnPlaceOrder is bound to: 1 place, 2 calculate first, 0 none.
    int PlaceBinding() const { return m_binding; }

private:
    void showError(int code);
    bool submit(bool withLastCheck, bool& placed);

    TsubItem* m_listening = nullptr;
    std::weak_ptr<TsubMgr*> m_listeningOwner;
    int m_binding = 0;
    bool m_registered = false;
    std::vector<TNotifyHandle> m_handles;
    TNotifyHandle m_selectionHandle, m_accountHandle, m_spreadHandle;
};
