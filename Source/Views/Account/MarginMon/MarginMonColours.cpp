// The margin monitor's colours from the user's colour scheme (the section Preference Color
// names), at set-up and again on every scheme change: panels, labels, inputs, buttons, the
// alert list and the grid with its titles, selection and lines.
#include "Kx2MarginMonFrm.h"

#include "AcctEdit.h"
#include "UserConfigMgr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace {

struct TRole {
    std::initializer_list<QPalette::ColorRole> roles;
    rt::TColor colour;
};

void paint(QWidget* w, std::initializer_list<TRole> colours) {
    if (!w)
        return;
    QPalette palette = w->palette();
    for (const TRole& r : colours)
        for (QPalette::ColorRole role : r.roles)
            palette.setColor(role, rt::toQColor(r.colour));
    w->setPalette(palette);
}

}  // namespace

void TKx2MarginMonFrm::ApplySchemeColours() {
    readSchemeColors();
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString scheme =
        store.GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color")).trimmed();
    // Without a scheme the view keeps the standard look rather than colours of nothing.
    if (scheme.isEmpty())
        return;
    InitializeColor();
    const auto own = [&](const char* key, rt::TColor fallback) {
        return store.GetColorValueDef(scheme, QString::fromLatin1(key), fallback);
    };
    applyBackColor(statusMarginMon, own("coStatusBarColor", BackColor));
    applyFontColor(statusMarginMon, LabelFontColor);
    for (const char* name : {"pAccountDetailInfo", "pnlAcctFilterInAcctGrpMode"})
        applyWindowColor(findChild<QWidget*>(QString::fromLatin1(name)), BackColor);
    for (QWidget* w : {static_cast<QWidget*>(this), pAlertInfo, pInput, pOldAlertInput,
                       pnlMultiCurNTool, tlbToolBar})
        applyWindowColor(w, BackColor);
    for (QLabel* l : pInput->findChildren<QLabel*>())
        applyFontColor(l, LabelFontColor);
    // A check box draws its box in the base colour, its tick in the text colour and its
    // caption in the window-text colour.
    for (QCheckBox* c : pInput->findChildren<QCheckBox*>())
        paint(c, {{{QPalette::Base}, coCheckBackColor},
                  {{QPalette::Text}, coCheckTickColor},
                  {{QPalette::WindowText}, LabelFontColor},
                  {{QPalette::Light, QPalette::Dark, QPalette::Mid}, coBorderColor}});
    for (QComboBox* c : pInput->findChildren<QComboBox*>())
        paint(c, {{{QPalette::Text, QPalette::WindowText, QPalette::ButtonText}, DataColor},
                  {{QPalette::Base, QPalette::Button}, NormalInputBackColor},
                  {{QPalette::Light, QPalette::Dark, QPalette::Mid}, coBorderColor}});
    for (QLineEdit* e : {eMarginCallAmt, eMarginRatio, eMarginAlert})
        paint(e, {{{QPalette::Text}, DataColor}, {{QPalette::Base}, NormalInputBackColor}});
    paint(FAccountEdit, {{{QPalette::Text}, DataColor}, {{QPalette::Base}, coEntryInactiveBground}});
    for (QToolButton* b : pInput->findChildren<QToolButton*>())
        paint(b, {{{QPalette::ButtonText}, ButtonFontColor}, {{QPalette::Button}, ButtonBackColor}});
    paint(AlertListBox, {{{QPalette::Base}, GridBackColor}, {{QPalette::Text}, DataColor}});

    MarginCallGrid->SetColor(GridBackColor);
    MarginCallGrid->SetFontColor(DataColor);
    MarginCallGrid->SetFixedColor(TitleBackColor);
    // The scheme's selected text, or the text that reads on its selected background.
    rt::TColor selectedText = own("coSelectedFground", rt::clNone);
    if (selectedText == rt::clNone)
        selectedText = rt::toQColor(coSelectedBground).lightness() >= 128 ? rt::clBlack : rt::clWhite;
    MarginCallGrid->SetSelectionColors(coSelectedBground, selectedText);
    const bool ownLines = SchemeDrawsOwnGridLines(scheme);
    MarginCallGrid->SetCtl3D(!ownLines);
    MarginCallGrid->SetLineColors(ownLines ? coHorzLineColor : rt::clBtnShadow,
                                  ownLines ? coVertLineColor : rt::clBtnShadow);
    colourGridColumns();
    MarginCallGrid->viewport()->update();
    update();
}

void TKx2MarginMonFrm::colourGridColumns() {
    if (TUserConfigMgr::GetInstance()
            .GetStrValue(QStringLiteral("Preference"), QStringLiteral("Color"))
            .trimmed()
            .isEmpty())
        return;
    for (int i = 0; i < MarginCallGrid->ColCount() && i < FGridColumns.size(); ++i) {
        rt::TTreeGridColumn& col = MarginCallGrid->Column(i);
        col.TitleColor = TitleBackColor;
        col.TitleFontColor = TitleFontColor;
        // The Send_Message column is a column of buttons.
        if (FGridColumns.at(i).Id == 5016) {
            col.Color = ButtonBackColor;
            col.FontColor = DataColor;
        }
    }
}
