/*
 * Declares a web page view that supplies its own menu place, size and visibility, and leaves the
 * page handling to TWebPortalFrm.
 */
#pragma once

#include "WebPortalFrm.h"

// "Online Help" (Help, i-Mode): the broker's help pages.
class TOnlineHelpFrm : public TWebPortalFrm {
    Q_OBJECT
public:
    explicit TOnlineHelpFrm(QWidget* owner = nullptr);
    QString GetFrameName() const override { return QStringLiteral("onlinehelp"); }
    // Must stay equal to the category number used when the view is registered.
    int GetFrameCategory() const override { return 11; }
    int GetFrameMenuItemIndex() const override { return 5; }
    QString GetMenuCaption() const override { return QStringLiteral("Online Help"); }
    QString GetTitleCaption() const override { return QStringLiteral("Online Help"); }
    int GetBorderIcons() const override { return biSystemMenu; }
    QRect GetDefaultSize() const override;
    bool GetIsVisible() const override;
    // The copy has no owner and takes over no state from this instance.
    TFrameKx2Base* Clone() override { return new TOnlineHelpFrm; }
    void CustomAction(bool) override;
};
