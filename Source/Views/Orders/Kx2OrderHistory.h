#pragma once

#include "FrameKx2Base.h"

#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TAccountEdit;
class TKx2OrderHistoryBook;
class TOrderBookInfo;
class TZUBHistoryList;
class TZubButton;

// "Order History": the user picks a period and, optionally, an account, presses Find and
// sees the orders of those past days with their exchange orders and trades. The history list
// of the connection mode is made by the first view and shared with the repo trade view.
class TKx2OrderHistoryView : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2OrderHistoryView(QWidget* owner = nullptr);
    ~TKx2OrderHistoryView() override;

    QString GetFrameName() const override { return QStringLiteral("Order History"); }
    int GetFrameCategory() const override;
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsVisible() const override;
    bool GetIsSingleInstance() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 940, 450); }
    QList<TZubButton*> GetZubButton() override;
    TFrameKx2Base* Clone() override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;

    void cbx_ConditionChange();
    void cbx_ByAccountClick();
    void eAccountExit();
    void btn_FindOrdHistoryClick();
    void HistoryLoaded();
    void LockToOwnAccount(bool value);
    bool ValidateAccountInput();
    void ApplyFilterPanelState();
    void OpenPositionView(QObject* sender, const QString& account);
    void KeepAvailableColumns(TOrderBookInfo& info);

    TKx2OrderHistoryBook* FBook = nullptr;
    QComboBox* cbx_Condition = nullptr;
    QLabel* lbl_Account = nullptr;
    TAccountEdit* eAccount = nullptr;
    QCheckBox* cbx_ByAccount = nullptr;
    QPushButton* btn_FindOrdHistory = nullptr;
    QPointer<TZubButton> FShowHideBtn;
    QString FAccount, FFromDate, FToDate;
    QList<int> FDayCounts;
    int FAccountRequiredDays = 30;
    bool FLockedToAccount = false;
    // The shared history list this view holds, from its first Find on.
    TZUBHistoryList* FList = nullptr;

private:
    void InitView();
    // FAccount from the edit: the locked account as it stands, another once it is valid.
    void takeAccount();
};
