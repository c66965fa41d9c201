#pragma once

#include "Kx2CustomEntryView.h"

// "REPO Entry": the customisable ticket fixed to selling repo products. It keeps the rows,
// locks, layout, editor and submission of its base; its submit row sells, every order it
// sends is a sell with the repo bit, and its maximum sell is what the account's trading
// limit buys of the product. Offered in DB-Mode only.
class TKx2RepoEntryFrm : public TKx2CustomEntry {
    Q_OBJECT
public:
    explicit TKx2RepoEntryFrm(QWidget* owner = nullptr);
    ~TKx2RepoEntryFrm() override;

    QString GetFrameName() const override { return QStringLiteral("REPO Entry"); }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    QString GetRequireEntitlement() const override { return QStringLiteral("REPOEntry"); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;
    TKx2CustomEntry* NewTicket() const override { return new TKx2RepoEntryFrm; }

    void InitialComponent() override;
    void InitialItemList(const QString& itemText) override;
    void ReceiveSymbol(TsubItem* item) override;
    void SubmitBtnClick(QObject* sender) override;
    double QueryPosition(const QString& account, const QString& symbol) override;
    std::unique_ptr<TzubOrder> GetOrder() override;
    void AccountUpdate(TObjectRef object);

    // The repo bit of the flag word 490.
    static constexpr int RepoFlag = 0x800000;
    // What a trading limit sells of a product worth rate a unit: whole units, 0 for a
    // rate of nought.
    static double RepoSellableQty(double tradingLimit, double rate);

    TeButtonPane* paneRepoSell = nullptr;
    TeButtonPane* paneRepoClear = nullptr;

private:
    TNotifyHandle FAccountUpdateHandle;
};
