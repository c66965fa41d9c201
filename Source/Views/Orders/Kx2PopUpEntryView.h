#pragma once

#include "Kx2OrderEntryBaseFrm.h"

#include <QList>

class QLabel;
class TAccountEdit;
class TKX2OrderTypesComboBox;
class TPriceEntryEditM;
class TQuantityEditM;
class TSymbolHistoryEdit;
namespace Fennick {
class TeButton;
}

// The small ticket that opens, already filled, from a price clicked in the depth and option
// views: the user checks price, quantity and condition and presses the one button, "Buy" or
// "Sell" after the side. One instance serves every request; it closes once the order is
// handed on and keeps its entries for the next request.
class TKx2PopUpEntryFrm : public TKx2OrderEntryBaseFrm {
    Q_OBJECT
public:
    explicit TKx2PopUpEntryFrm(QWidget* owner = nullptr);
    ~TKx2PopUpEntryFrm() override;

    // The working instance, or nullptr before the first request.
    static TKx2PopUpEntryFrm* WorkingInstance();

    QString GetFrameName() const override { return QStringLiteral("PopUpEntry"); }
    QString GetTitleCaption() const override;
    QString GetMenuCaption() const override { return GetTitleCaption(); }
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return {0, 0, 280, 320}; }
    // Opened by other views only: no menu item and never part of a saved desktop.
    bool GetIsMenuOffered() const override { return false; }
    QByteArray GetLayoutData() override { return {}; }
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;

    void DoUpdateColor() override;
    void DoUpdateLotSize(int lotSize) override;
    void DoUpdateMaxQty(int maxLots) override;
    void DoUpdateSymbolName(const QString& name) override;
    void DoUpdateSpreadTable(TSpreadTable* table) override;
    void DoUpdatePrice(TsubItem* item) override;
    void DoUpdateAccount(const QString& accountId) override;
    void DoAfterUnSubscribeSymbol() override;
    void DoSaveAccountAfterSubmit() override {}
    void DoGetAccount(QString& account) override;
    void DoGetSymbol(QString& symbol) override;
    int DoGetQty() override;
    int DoGetBuySellSide() override { return FSide; }
    double DoGetPrice() override;
    int DoGetOrderInstruct() override;
    void DoGetOtherInfo(TzubOrder& /*order*/) override {}
    bool DoOtherChecking() override;
    void UpdateColor() override;
    void InitConfig() override;
    void InitializeFrame() override;

    void btnSubmitClick();
    void SetAcct(const QString& account);
    void SetSymbol(const QString& symbol);
    void SetQty(int qty);
    void SetPrice(double price);
    void SetBuySellSide(int side);
    void SetOrdType(const QString& code);
    void ResetFocusItem();
    void InitUI();

    int Side() const { return FSide; }

    QLabel* lblAcct = nullptr;
    QLabel* lblSymbol = nullptr;
    QLabel* lblPrice = nullptr;
    QLabel* lblQty = nullptr;
    QLabel* lblType = nullptr;
    QLabel* lblAcctName = nullptr;
    QLabel* lblSymbolName = nullptr;
    Fennick::TeButton* btnSubmit = nullptr;
    TAccountEdit* edtAcct = nullptr;
    TSymbolHistoryEdit* edtSymbol = nullptr;
    TPriceEntryEditM* edtPrice = nullptr;
    TQuantityEditM* edtQty = nullptr;
    TKX2OrderTypesComboBox* cbxOrdType = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tab and Enter move on to the first control of the field's list that can take them.
    QList<QWidget*> nextOf(QObject* field) const;

    int FSide = -1;
    bool FInitialized = false;
};
