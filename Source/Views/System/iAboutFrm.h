#pragma once

#include "FrameKx2Base.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box of the Help menu: the program's name, company, description, version, build
// and copyright, with the broker's logo.
class TiAboutFrm : public TFrameKx2Base {
    Q_OBJECT
public:
    explicit TiAboutFrm(QWidget* owner = nullptr);

    int GetBorderIcons() const override { return biSystemMenu; }
    QString GetFrameName() const override { return "aboutFrame"; }
    int GetFrameCategory() const override { return 11; }
    int GetFrameMenuItemIndex() const override { return 6; }
    QString GetMenuCaption() const override { return "About..."; }
    QString GetTitleCaption() const override;
    bool GetIsDialog() const override { return true; }
    QRect GetDefaultSize() const override { return QRect(0, 0, 279, 220); }
    bool GetIsSizable() const override { return false; }
    TFrameKx2Base* Clone() override;

    // Fills a new about frame from the branding and the version information.
    void Fill();
    void but_OKClick() { Close(); }

    QFrame* Panel1;
    QLabel* Image1;
    QLabel* lbl_AppName;
    QLabel* lb_version;
    QLabel* lb_build;
    QLabel* lbl_ExpireDate;
    QPlainTextEdit* lb_Copyright;
    QLabel* lbl_Copyright;
    QPushButton* but_OK;
};
