#pragma once

#include "Kx2SettleBase.h"

class TOpenCloseSelect;
class TsubItem;

// Asks the back office to deposit securities into or withdraw them from a client account:
// a quantity of one security, with an optional DVP amount and, for a user who may mark
// orders so, the position effect.
class TKx2SettleStockView : public TKx2SettleBaseView {
    Q_OBJECT
public:
    explicit TKx2SettleStockView(QWidget* owner = nullptr);
    ~TKx2SettleStockView() override;

    QString GetFrameName() const override { return QStringLiteral("Settle Stock"); }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsVisible() const override;
    TFrameKx2Base* Clone() override;

    void CreateView();
    void LoadChoices();
    void bSendClick();
    void eCodeExit();
    void eQtyExit();
    // The kept symbol is a product traded in fractions (attribute 3605, bit 0x40000).
    bool IsFractional() const;
    // The typed code as the instruction names it: a number padded to five digits, else
    // upper case.
    static QString NormalisedCode(const QString& text);

    QLabel *lCode = nullptr, *lQty = nullptr, *lOpenClose = nullptr;
    Fennick::TColorEdit *eCode = nullptr, *eQty = nullptr;
    TOpenCloseSelect* OpenClose = nullptr;
    // Tests put the product flags of the code here instead of a live item.
    std::function<int(const QString& symbol)> ProductFlagsOf;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void clearOwnFields() override;
    QList<QLabel*> ownLabels() const override { return {lCode, lQty, lOpenClose}; }
    QList<Fennick::TColorEdit*> ownEdits() const override { return {eCode, eQty}; }

private:
    QString m_symbol;
    TsubItem* m_item = nullptr;
};
