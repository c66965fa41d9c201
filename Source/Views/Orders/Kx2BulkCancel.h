#pragma once

#include "ChangeNotifier.h"
#include "FrameKx2Base.h"

#include <functional>

class QLabel;
class TAccountEdit;
class TSymbolHistoryEdit;
class TzubOrder;
namespace Fennick {
class TColorCheckBox;
class TColorCombobox;
class TColorGroupBox;
class TColorRadioButton;
class TeButton;
}  // namespace Fennick
namespace rt {
class TAction;
}

// Cancels many orders with one command: all orders, or those of one account, one symbol or
// both, optionally of one side only. The view never looks at the order lists: it hands a
// template order carrying the filters to the order action service, which confirms where its
// rules say so and sends the server's bulk cancel.
class TKx2BulkCancelFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2BulkCancelFrm(QWidget* owner = nullptr);
    ~TKx2BulkCancelFrm() override;

    QString GetFrameName() const override { return QStringLiteral("BulkCancel"); }
    int GetFrameCategory() const override { return 5; }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 280, 230}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("ORDBlxCanc"); }
    bool GetIsVisible() const override;
    QList<rt::TAction*> GetActionList() override;
    TFrameKx2Base* Clone() override;
    void ProcessExecuteShortcut(int actionId) override;

    void InitView();
    void LoadPreferences();
    void ArrangeControls();
    void ApplyColors();
    void ClearInputs();
    void ButtonOKClick();
    void ButtonCancelClick();
    void ExecuteShortCutAction(rt::TAction* action);

    // The question asked before the template goes, by side (0 all, 1 buy, 2 sell) and by
    // what is entered.
    static QString WarningText(int side, bool hasAccount, bool hasSymbol);

    // Bound to the order action service's ExecuteOrderAction; a test may put its own.
    std::function<bool(void* sender, TzubOrder* order, int action)> OnOrderAction;

    QLabel* LabelBulkCancel = nullptr;
    QLabel* LabelAccount = nullptr;
    TAccountEdit* AccountEdit = nullptr;
    Fennick::TColorCheckBox* AccountLock = nullptr;
    QLabel* LabelSymbol = nullptr;
    TSymbolHistoryEdit* SymbolEntryEdit = nullptr;
    Fennick::TColorCheckBox* SymbolEntryLock = nullptr;
    QLabel* LabelUser = nullptr;
    Fennick::TColorCombobox* UserComboBox = nullptr;
    Fennick::TColorCheckBox* UserLock = nullptr;
    Fennick::TColorGroupBox* RadioGropuSide = nullptr;
    Fennick::TColorRadioButton* RadioBtnAll = nullptr;
    Fennick::TColorRadioButton* RadioBtnBuy = nullptr;
    Fennick::TColorRadioButton* RadioBtnSell = nullptr;
    Fennick::TeButton* ButtonOK = nullptr;
    Fennick::TeButton* ButtonCancel = nullptr;
    rt::TAction* KeyBulkCancel = nullptr;

    bool KeepOpen = false;
    bool Warning = false;
    bool AccountFixed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lockChanged(Fennick::TColorCheckBox* lock, QWidget* field);
    void closeOrClear();

    TNotifyHandle m_colours, m_entryPrefs, m_popupPrefs;
};
