/*
 * Declares a thin view around one account information frame. The small getters tell the desktop
 * where the view goes in the menus, how large it opens and which entitlement it needs, while the
 * layout, show and resize overrides hand their work to the inner frame.
 */
#pragma once

#include "FrameKx2Base.h"

class TKx2AccountInfoBaseFrame;

// "Account Info" without positions: the account information frame alone, on the global
// account model, for users whose positions are not netted off.
class TKx2AccountInfoNoPositionFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TKx2AccountInfoNoPositionFrm(QWidget* owner = nullptr);
    ~TKx2AccountInfoNoPositionFrm() override;

    QString GetFrameName() const override { return QStringLiteral("Account Info No Position"); }
    int GetFrameCategory() const override { return 7; }
    int GetFrameGroupIndex() const override { return 0; }
    int GetFrameMenuItemIndex() const override;
    QString GetMenuCaption() const override;
    QString GetTitleCaption() const override { return GetMenuCaption(); }
    bool GetIsSingleInstance() const override { return false; }
    QRect GetDefaultSize() const override { return {0, 0, 400, 550}; }
    QString GetRequireEntitlement() const override { return QStringLiteral("NonNetOffPosition"); }
    bool GetIsVisible() const override;
    QByteArray GetLayoutData() override;
    void SetLayoutData(const QByteArray& data) override;
    void ProcessShowEvent(QObject* sender) override;
    TFrameKx2Base* Clone() override;

    // Null in a view made by the constructor alone; Clone fills it in. It is a child widget of the
    // view, which therefore owns it.
    TKx2AccountInfoBaseFrame* Frame = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
