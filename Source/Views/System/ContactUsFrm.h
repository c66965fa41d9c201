/*
 * Declares a single-instance dialog frame that wraps one browser view, giving its menu place and
 * captions as fixed values and leaving size, visibility and page to settings.
 */
#pragma once

#include "FrameKx2Base.h"

class TBrowserFrame;

// The Help menu's contact page: the broker's contact web page in a browser view.
class TContactUsFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TContactUsFrm(QWidget* owner = nullptr);

    int GetBorderIcons() const override { return biSystemMenu; }
    QString GetFrameName() const override { return "contactus"; }
    int GetFrameCategory() const override { return 11; }
    int GetFrameMenuItemIndex() const override { return 1; }
    QString GetMenuCaption() const override { return "Contact Us"; }
    QString GetTitleCaption() const override { return "Contact Us"; }
    bool GetIsSingleInstance() const override { return true; }
    bool GetIsDialog() const override { return true; }
    QRect GetDefaultSize() const override;
    bool GetIsVisible() const override;
    // The new view has no owner, so the caller has to take it over.
    TFrameKx2Base* Clone() override { return new TContactUsFrm; }
    void CustomAction(bool isDefaultLayout) override;

    TBrowserFrame* Browser() const { return m_browser; }

private:
    // A child widget of this frame, so Qt deletes it with the frame.
    TBrowserFrame* m_browser;
};
