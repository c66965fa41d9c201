#pragma once

#include "Kx2SettleBase.h"

// Asks the back office to deposit cash into or withdraw it from a client account: the
// amount in one currency, with an optional DVP amount and, where the broker uses it, a
// credit transfer.
class TKx2SettleCashView : public TKx2SettleBaseView {
    Q_OBJECT
public:
    explicit TKx2SettleCashView(QWidget* owner = nullptr);
    ~TKx2SettleCashView() override;

    QString GetFrameName() const override { return QStringLiteral("Settle Cash"); }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void CreateView();
    void LoadChoices();
    void bSendClick();
    void eAmountExit();

    QLabel *lCurrency = nullptr, *lAmount = nullptr;
    Fennick::TColorCombobox* cbCurrency = nullptr;
    Fennick::TColorEdit* eAmount = nullptr;
    Fennick::TColorCheckBox* cbCreditTransfer = nullptr;

    bool FCNYMode = false;
    bool FSymbolIsCurrency = false;
    bool FCreditTransfer = false;
    QString FExchange = QStringLiteral("MANU");
    int FSendOutStatus = 5;

protected:
    void clearOwnFields() override;
    QList<QLabel*> ownLabels() const override { return {lCurrency, lAmount}; }
    QList<Fennick::TColorEdit*> ownEdits() const override { return {eAmount}; }
    QList<Fennick::TColorCombobox*> ownCombos() const override { return {cbCurrency}; }
    QList<Fennick::TColorCheckBox*> ownChecks() const override { return {cbCreditTransfer}; }
};
