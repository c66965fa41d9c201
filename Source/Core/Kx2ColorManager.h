#pragma once

#include <QPalette>

// The bridge between the user's colour scheme and the component package's colour table:
// it copies the scheme (the section Preference "Color" names) into the table and then has
// the package tell every colour-aware control.
class TKx2ColorManager {
public:
    static TKx2ColorManager& GetInstance();

    void InitializeColor();
    void UpdateColor();

    // The palette of a window under the active scheme, which its controls inherit unless they
    // take colours of their own: the window in BackColor, labels and check boxes in
    // LabelFontColor, buttons in ButtonFontColor on ButtonBackColor, edits and lists in
    // DataColor on NormalInputBackColor. A control a view leaves uncoloured then reads as the
    // scheme's own, never the platform's black text on the scheme's dark ground. The disabled
    // colours stay the platform's, dim as they are meant to be.
    static QPalette SchemePalette(QPalette palette);

private:
    TKx2ColorManager();
};
