/*
 * Builds title-bar buttons from a table and supplies the image lists they draw. The first
 * GetInstanse call paints every listed name into m_images, and buttons then share those lists by
 * pointer. GetButton copies a table row into a new button and attaches BtnCallBack. Whenever the
 * button's CurrentImages runs, that callback turns ButtonID and Status into a picture and a hint,
 * so a view changes a button's look by setting Status.
 */
#include "ZubBtnFactory.h"

#include "ResourceMan.h"
#include "UserConfigMgr.h"

#include <QPainter>

namespace {

// The language is read on each call, so a hint that BtnCallBack looks up again follows a changed
// Preference.
QString resourceText(const QString& key) {
    return TResourceMan::GetInstance().GetResourceString(
        key, TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language"));
}

// Placeholder artwork: a framed square with the name's initial, in three states.
QList<QPixmap> makeStrip(const QString& name, int width) {
    QList<QPixmap> images;
    // The order is the image index: normal, down, hot. The caption painter relies on it.
    const QColor faces[] = {QColor(0xE8, 0xE8, 0xE8), QColor(0x9A, 0x9A, 0x9A),
                            QColor(0xFF, 0xF2, 0xB0)};
    for (const QColor& face : faces) {
        QPixmap image(width, 13);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QColor(0x40, 0x40, 0x40));
        painter.setBrush(face);
        // The pen's outline reaches one pixel beyond the given size, so width - 1 by 12 covers
        // exactly width by 13 pixels.
        painter.drawRect(0, 0, width - 1, 12);
        QFont font;
        font.setPixelSize(9);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, width, 13), Qt::AlignCenter, name.left(1));
        images.append(image);
    }
    return images;
}

// kind is what a view asks for, id becomes the ButtonID that BtnCallBack switches on. They are
// separate numbers: kind 1 has id 3.
struct Kind {
    int kind;
    int id;
    int width;
    const char* images;
    const char* hint;
};

// Ids 0, 16 and 21 do not appear here; TZubCustom gives them to its own standard buttons. A new
// row needs an unused id and an image name that the constructor loads, or the button has nothing
// to draw.
const Kind kKinds[] = {
    {0, 1, 13, "Unlock", "Unlock"},
    {1, 3, 13, "Show", "Show"},
    {2, 2, 15, "UnlockScrollBar", "Unlock Scroll Bar"},
    {3, 4, 13, "AMSPrice", "5 Price"},
    {4, 5, 13, "Enhance1AMS", "10 Price"},
    {5, 6, 13, "Enhance2AMS", "10- Price"},
    {6, 7, 15, "HorizontalShow", "Horizontal"},
    {7, 8, 13, "OrderDepth_Combo", "Order Depth"},
    {8, 9, 13, "Basic_Combo", "Basic"},
    {9, 10, 13, "Distribution_Combo", "Distribution"},
    {10, 11, 13, "Full_Combo", "Full"},
    {15, 12, 13, "FullScreen", "Full Screen"},
    {16, 13, 13, "ShowEnterOrder", "Pop Up Order Enter"},
    {17, 14, 13, "ShowVertical", "Vertical"},
    {18, 15, 13, "InputSymbol", "Input"},
    {19, 17, 13, "GoLastPrice", "Go To Last Price"},
    {20, 18, 13, "SwitchConnection", "Switch Connection"},
    {21, 19, 13, "ShowExtra", "Show Extra"},
    {22, 20, 13, "SaveRunTimeLayout", "Save Runtime Template"},
    {23, 22, 13, "ChooseBasic", "Switch Implied Price"},
    {24, 23, 13, "Refresh", "Refresh Price"},
};

}  // namespace

TZubBtnFactory& TZubBtnFactory::GetInstanse() {
    // The first call must come after the QApplication exists, since the constructor paints
    // pixmaps. The object is never deleted, so they are not destroyed after the application
    // either.
    static TZubBtnFactory* instance = new TZubBtnFactory;  // lives for the process
    return *instance;
}

TZubBtnFactory::TZubBtnFactory() {
    static const char* const narrow[] = {
        "Unlock", "Lock", "Show", "ShowPart", "Hide", "AMSPrice", "Enhance1AMS", "Enhance2AMS",
        "OrderDepth_Combo", "Basic_Combo", "Distribution_Combo", "Full_Combo",
        "ChooseOrderDepth", "ChooseBasic", "ChooseDistribution", "ChooseFull", "FullScreen",
        "RestoreForm", "ShowEnterOrder", "ShowVertical", "HideEnterOrder", "HideVertical",
        "InputSymbol", "GoLastPrice", "SwitchConnection", "ShowExtra", "HideExtra",
        "SaveRunTimeLayout", "Refresh", "Close", "Learning", "ChangePreference"};
    // These are drawn 15 wide to match the two 15 wide rows of kKinds, whose pictures they hold
    // for both statuses.
    static const char* const wide[] = {"UnlockScrollBar", "LockScrollBar", "HorizontalShow",
                                       "HorizontalHide"};
    for (const char* name : narrow)
        load(QString::fromLatin1(name));
    for (const char* name : wide)
        load(QString::fromLatin1(name), 15);
}

void TZubBtnFactory::load(const QString& name, int width) {
    m_images.insert(name, std::make_shared<const QList<QPixmap>>(makeStrip(name, width)));
}

TZubButton* TZubBtnFactory::GetButton(int kind) {
    for (const Kind& entry : kKinds) {
        if (entry.kind != kind)
            continue;
        auto* button = new TZubButton;
        button->ButtonID = entry.id;
        button->Width = entry.width;
        button->Height = 13;
        button->ImageLeft = 0;
        button->ImageTop = -1;
        button->State = 0;
        button->UseGetImage = true;
        button->Status = 0;
        button->Images = Images(QString::fromLatin1(entry.images));
        button->Hint = resourceText(QString::fromLatin1(entry.hint));
        button->OnGetImage = &TZubBtnFactory::BtnCallBack;
        return button;
    }
    return nullptr;
}

void TZubBtnFactory::BtnCallBack(TZubButton* button, TZubImageList& images) {
    if (!button || !button->UseGetImage)
        return;
    TZubBtnFactory& factory = GetInstanse();
    // A Status other than 1 counts as off, so the 0 set by GetButton selects the second pair of
    // arguments in pick.
    const bool on = button->Status == 1;
    // Images by name; an empty name keeps the button's own list. A null hint keeps the hint.
    const char* image = nullptr;
    const char* hint = nullptr;
    auto pick = [&](const char* onImage, const char* onHint, const char* offImage,
                    const char* offHint) {
        image = on ? onImage : offImage;
        hint = on ? onHint : offHint;
    };
    switch (button->ButtonID) {
    // Status 1 gives the "Lock" list and hint. Status 0 names no image, so the button's own
    // "Unlock" list is used, with the hint "Unlock".
    case 1: pick("Lock", "Lock", nullptr, "Unlock"); break;
    case 2: pick("LockScrollBar", "Lock Scroll Bar", nullptr, "Unlock Scroll Bar"); break;
    case 3:
        // Status 2 is a third look that only this id has; pick knows just on and off.
        if (button->Status == 2)
            image = "ShowPart", hint = "Show Part";
        else
            pick("Hide", "Hide", nullptr, "Show");
        break;
    case 7: pick("HorizontalHide", "Hide", nullptr, "Show"); break;
    // Ids 8 to 11 pass no hint: a flip changes the picture and keeps the hint from GetButton.
    case 8: pick("ChooseOrderDepth", nullptr, "OrderDepth_Combo", nullptr); break;
    case 9: pick("ChooseBasic", nullptr, "Basic_Combo", nullptr); break;
    case 10: pick("ChooseDistribution", nullptr, "Distribution_Combo", nullptr); break;
    case 11: pick("ChooseFull", nullptr, "Full_Combo", nullptr); break;
    case 12: pick("FullScreen", "Full Screen", "RestoreForm", "Restore Down"); break;
    case 13:
        pick("HideEnterOrder", "Don't Pop Up Order Enter", "ShowEnterOrder",
             "Pop Up Order Enter");
        break;
    case 14: pick("HideVertical", "Horizontal", "ShowVertical", "Vertical"); break;
    case 19: pick("HideExtra", "Hide Extra", "ShowExtra", "Show Extra"); break;
    case 20: pick("SaveRunTimeLayout", "Save Runtime Template", "SaveRunTimeLayout",
                  "Save Runtime Template");
        break;
    case 22: pick("ChooseDistribution", "Switch Nominal Price", "ChooseBasic",
                  "Switch Implied Price");
        break;
    case 23: pick("Refresh", "Refresh Price", "Refresh", "Refresh Price"); break;
    // Ids 15, 17 and 18 end here and look the same in every Status.
    default: break;
    }
    images = image ? factory.Images(QString::fromLatin1(image)) : button->Images;
    if (hint)
        button->Hint = resourceText(QString::fromLatin1(hint));
    // This has to come last, so that a FixedHint wins over the hint the status chose.
    if (!button->FixedHint.isEmpty())
        button->Hint = button->FixedHint;
}
