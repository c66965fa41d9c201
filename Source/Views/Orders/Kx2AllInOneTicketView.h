#pragma once

#include "ChangeNotifier.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class TAccountEdit;
class TQuantityEdit;
class TSymbolHistoryEdit;
class TsubItem;
class TsubMgr;
class TzubOrder;
namespace Fennick {
class TColorCheckBox;
class TColorCombobox;
class TColorEdit;
class TeButton;
}

// The small ticket beside the ladder: account, symbol, quantity, condition and reference,
// the four fixing boxes and the "More >" menu (T + 1, short sell, the default, open-position
// and right-click quantities). It places nothing: each committed field reaches the host as
// an order record, which a ladder click completes with side and price.
class TKx2AllInOneTicketView : public QWidget {
    Q_OBJECT
public:
    // The 32-bit quantity edits take no more than this.
    static constexpr double kMaxQty = 2100000000.0;

    explicit TKx2AllInOneTicketView(QWidget* owner = nullptr);
    ~TKx2AllInOneTicketView() override;

    void SetDimension(int mode) { FMode = mode; }
    void InitialUI();
    void SetEntrySymbolNameVisible(bool on);
    // The narrowest the account, symbol, quantity and condition fields may be.
    int FieldMinWidth() const;
    void SetIsUpdateSymbolList(bool on) { FSymbolListOn = on; }
    // The drop-down opens: it asks for the group list of the typed symbol's series.
    void cmbSymbolDropDown();
    void ReceiveSymbolList(void* sender);
    void ResetLayout();
    void FireAccountUpdate();
    void setAccount(const QString& account);
    QString getAccount() const;
    void SetDisableAcctSelection(bool locked);
    void setDefQty(int qty);
    void SetRightClickQty(int qty);
    void setCurrentPosition(double qty);
    void SetMaxQty(int qty);
    int GetMaxQty() const;
    void setQty(double qty);
    void updateBtnMoreCaption();
    void setAHFTVisible(bool on);
    QString getSymbolName(TsubItem* item) const;
    // Which condition code is chosen: "DayOrder", "FAK" or "FOK".
    QString ConditionCode() const;
    const QStringList& ConditionCodes() const { return FCodes; }

    // --- handlers ---
    void editAccountExit();
    void cmbSymbolExit();
    void editQtyExit();
    void cmbConditionTypeExit();
    void menuAHFTClick();
    void menuShortSellClick();
    void menuLoadDefQtyClick();
    void menuLoadOpenQtyClick();
    void menuEditDefQtyClick();
    void menuEditRightClickQtyClick();
    void QtyButtonClick();
    void ReceiveSymbol(void* item);
    void UpdateAccount(TObjectRef event);
    void UpdateAutoSymbol(TObjectRef event);
    void CopySymbol(TObjectRef event);
    void updateQtySize();
    static bool SymbolKeyAllowed(QChar c);
    static QString NormalisedSymbol(const QString& text);

    std::function<bool(QObject* sender, TzubOrder* order)> OnTicketChange;
    std::function<bool(QObject* sender, TzubOrder* order)> OnQtyChange;
    std::function<void(QObject* sender)> OnRightClickQtyChange;

    QString SymbolNameLanguage;
    bool ShowSymbolName = false;
    int PreferredHeight = 0;
    int DefaultQty = 0;
    double OpenQty = 0;
    int RightClickQty = 0;

    QLabel *lblAcct = nullptr, *lblSymbol = nullptr, *lblQty = nullptr, *lblType = nullptr,
           *lblRefID = nullptr, *lblSymbolName = nullptr;
    TAccountEdit* editAccount = nullptr;
    TSymbolHistoryEdit* eBSymbol = nullptr;
    TQuantityEdit* editQty = nullptr;
    Fennick::TColorCombobox* cmbConditionType = nullptr;
    Fennick::TColorEdit* eRefID = nullptr;
    Fennick::TColorCheckBox *cSFixedAcct = nullptr, *cSFixedSymbol = nullptr,
                            *cSFixedQty = nullptr, *cSFixedType = nullptr;
    Fennick::TeButton* btnMore = nullptr;
    Fennick::TeButton* btnLoadOpenQty = nullptr;
    QMenu* pmMoreType = nullptr;
    QAction *menuAHFT = nullptr, *menuShortSell = nullptr, *menuN1 = nullptr,
            *menuLoadDefQty = nullptr, *menuLoadOpenQty = nullptr, *menuN2 = nullptr,
            *menuEditDefQty = nullptr, *menuEditRightClickQty = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FireOrderData();
    void FireOrderQtyChange();
    void setBtnMoreVisible();
    void dropSymbolItem();
    void dropSymbolList();
    bool askQuantity(const QString& prompt, const char* badText, const char* overText,
                     int& result);

    int FMode = 0;
    bool FSymbolListOn = false;
    QString FListKey;
    TsubList* FSymbolList = nullptr;
    std::weak_ptr<TsubMgr*> FListOwner;
    bool FCapToMax = false, FSyncSymbol = false, FLoadQty = false, FThousandKey = false;
    bool FRightFAK = false, FRightFOK = false, FRightShortSell = false, FRightAHFT = false;
    bool FAcctLocked = false;
    QStringList FCodes, FT1Exchanges;
    TsubItem* FSymbolItem = nullptr;
    std::weak_ptr<TsubMgr*> FSymbolOwner;
    std::vector<TNotifyHandle> FHandles;
};
