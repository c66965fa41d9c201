#pragma once

#include "Kx2OrderBookFrm.h"

class TQuickPad;

// The "Quick Pad" view of the Order menu: the order book's frame around a quick pad, its
// big button rows bound to the order action service (which checks each right and asks
// each confirmation), with keyboard actions of its own and the caption the user types.
class TKx2QuickPadFrm : public TKx2OrderBookFrm {
    Q_OBJECT
public:
    explicit TKx2QuickPadFrm(QWidget* owner = nullptr, TZUBOrderBaseList* orderList = nullptr);
    ~TKx2QuickPadFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Quick Pad"); }
    int GetFrameGroupIndex() const override;
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QRect GetDefaultSize() const override { return QRect(0, 0, 1100, 450); }
    // Offered with QuickPad, except in DB-Mode to a supervisor whose orders load on demand.
    bool GetIsVisible() const override;
    QString GetRequireEntitlement() const override { return QStringLiteral("QuickPad"); }
    TFrameKx2Base* Clone() override;
    void SetupParam(const QStringList& params) override;
    void SetLayoutData(const QByteArray& data) override;
    // The keys of the pad (tags 601-625, category "Quick Pad"); none for a supervisor whose
    // orders load on demand.
    QList<rt::TAction*> GetActionList() override;
    void ProcessExecuteShortcut(int actionId) override;
    QList<TZubButton*> GetZubButton() override;
    void ApplyActionPanelVisibility() override;

    // Asks for the caption (unless a layout is restoring or another view opens the pad).
    // False when the user cancelled the caption box: the pad is not opened then.
    bool AskPadCaption();
    TQuickPad* QuickPad() const { return m_pad; }
    void BindPad(TZUBOrderBaseList* orderList);

protected:
    TKx2QuickPadFrm(QWidget* owner, TQuickPad* pad);
    QString ViewsKey() const override { return QStringLiteral("FormData"); }
    void LoadPadSettings();

    TQuickPad* m_pad = nullptr;

private:
    QList<rt::TAction*> m_padKeys;
    int m_restoredShowHide = -1;
};
