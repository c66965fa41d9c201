/*
 * Gives view frames their shared defaults: fonts and colours loaded from the user's settings,
 * helpers that put them on grids and widgets, and the answers to the host window's events. A frame
 * doesn't act on its window itself; requests such as closing go out through callbacks that
 * TFormChild fills in, and window events come back through the Process methods. Activation
 * registers the view's shortcuts and closing releases them, both through the OnRegisterShortcut
 * callback.
 */
#include "FrameKx2Base.h"

#include "rtStringGrid.h"
#include "rtColor.h"

#include "KX2Dialogs.h"
#include "Kx2ColorManager.h"
#include "ResourceMan.h"
#include "UserConfigMgr.h"
#include "rtAction.h"

#include <QPalette>

namespace {

// Settings are looked up in two steps: "Preference" holds the name of a section, and that section
// holds the values. If "Color" gives "DayStyleColor", BackColor is then read from the section
// DayStyleColor.
QString preferenceSection(const QString& key) {
    return TUserConfigMgr::GetInstance().GetStrValue("Preference", key);
}

}  // namespace

// This runs before a derived view's constructor body, so the font and colour fields are already
// filled when the view builds its controls.
TFrameKx2Base::TFrameKx2Base(QWidget* owner) : QFrame(owner) {
    InitializeFont();
    InitializeColor();
}

TFrameKx2Base::~TFrameKx2Base() = default;

// The name comes from the run-time meta-object, so a view class without Q_OBJECT reports its
// nearest ancestor that has it. The host puts this name into its window name and the learning page
// address.
QString TFrameKx2Base::GetFrameName() const {
    return QString::fromLatin1(metaObject()->className());
}

QString TFrameKx2Base::GetMenuCaption() const {
    return QString::fromLatin1(metaObject()->className());
}

void TFrameKx2Base::InitializeColor() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString section = preferenceSection("Color");
    struct Field {
        rt::TColor* target;
        const char* key;
    };
    // Each row ties a field to the key it is read from; a new scheme colour needs only a row here.
    const Field fields[] = {
        {&BackColor, "BackColor"},
        {&TitleFontColor, "TitleFontColor"},
        {&TitleBackColor, "TitleBackColor"},
        {&DataColor, "DataColor"},
        {&IDataColor, "IDataColor"},
        {&ButtonBackColor, "ButtonBackColor"},
        {&ButtonFontColor, "ButtonFontColor"},
        {&LabelFontColor, "LabelFontColor"},
        {&GridBackColor, "GridBackColor"},
        {&NormalInputBackColor, "NormalInputBackColor"},
        {&coEntryInactiveBground, "coEntryInactiveBground"},
        {&coBorderColor, "coBorderColor"},
        {&coArrowColor, "coArrowColor"},
        {&coVertLineColor, "coVertLineColor"},
        {&coHorzLineColor, "coHorzLineColor"},
        {&coActiveTabColor, "coActiveTabColor"},
        {&coTabColor, "coTabColor"},
        {&coCheckTickColor, "coCheckTickColor"},
        {&coCheckBackColor, "coCheckBackColor"},
        {&coActiveCaptionFontColor, "coActiveCaptionFontColor"},
        {&coInactiveCaptionFontColor, "coInactiveCaptionFontColor"},
        {&coSelectedBground, "coSelectedBground"},
    };
    for (const Field& field : fields)
        *field.target = store.GetColorValue(section, QString::fromLatin1(field.key));
    // A scheme that defines coMultiSelBground overrides the selection colour. This must follow the
    // loop, which would otherwise overwrite it with coSelectedBground.
    if (!store.GetStrValue(section, "coMultiSelBground").isEmpty())
        coSelectedBground = store.GetColorValue(section, "coMultiSelBground");
    // The base's label, button and data colours become the frame's own, for every control the
    // view leaves to them: a frame in a window of its own (not a docking host) takes nothing
    // from the main window, and would draw them in the platform's black.
    setPalette(TKx2ColorManager::SchemePalette(palette()));
}

bool TFrameKx2Base::SchemeDrawsOwnGridLines(const QString& scheme) {
    return scheme.compare(QLatin1String("BlackStyleColor"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("DayStyleColor"), Qt::CaseInsensitive) == 0;
}

// Keys fill the sheet's places in order: with "color:%1; background:%2" and the keys DataColor,
// GridBackColor, the first pass fills %1 and the second %2. A place used twice takes a single key.
// With no scheme chosen the result is an empty sheet.
QString TFrameKx2Base::SchemeStyleSheet(const QString& sheet, std::initializer_list<const char*> keys) {
    const QString scheme = preferenceSection("Color");
    if (scheme.isEmpty())
        return {};
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    QString filled = sheet;
    // One key at a time: each fills the lowest place left; colour names hold no "%".
    for (const char* key : keys)
        filled = filled.arg(rt::toQColor(store.GetColorValue(scheme, QLatin1String(key))).name());
    return filled;
}

// Colours come from the store under the given scheme, not from a frame's fields. The grid must not
// be null.
void TFrameKx2Base::ApplyDialogGridColours(rt::TStringGrid* grid, const QString& scheme) {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const auto c = [&](const char* key) { return store.GetColorValue(scheme, QLatin1String(key)); };
    grid->setColor(c("GridBackColor"));
    grid->setFontColor(c("DataColor"));
    grid->setFixedColor(c("TitleBackColor"));
    grid->setRowColor(0, c("TitleBackColor"));
    grid->setRowFontColor(0, c("TitleFontColor"));
    // The reset matters when a grid is coloured again after a scheme change: it would otherwise
    // keep the former scheme's line colours.
    if (SchemeDrawsOwnGridLines(scheme))
        grid->setLineColors(c("coHorzLineColor"), c("coVertLineColor"));
    else
        grid->resetLineColors();
}

void TFrameKx2Base::ApplyDialogGridFonts(rt::TStringGrid* grid) {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString section = preferenceSection("FontStyle");
    // With no font style chosen, the grid keeps the fonts it has.
    if (section.isEmpty())
        return;
    grid->setFont(store.GetFontValue(section, "DataFont"));
    grid->setRowFont(0, store.GetFontValue(section, "TitleFont"));
}

// Here scheme only decides whether lines are coloured; the colours are the frame's fields, so
// InitializeColor must have run for the same scheme first.
void TFrameKx2Base::applyGridLines(rt::TStringGrid* grid, const QString& scheme) const {
    if (!grid)
        return;
    if (SchemeDrawsOwnGridLines(scheme))
        grid->setLineColors(coHorzLineColor, coVertLineColor);
    else
        grid->resetLineColors();
}

void TFrameKx2Base::InitializeFont() {
    const TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const QString section = preferenceSection("FontStyle");
    TitleFont = store.GetFontValue(section, "TitleFont");
    DataFont = store.GetFontValue(section, "DataFont");
    LabelFont = store.GetFontValue(section, "LabelFont");
    ButtonFont = store.GetFontValue(section, "ButtonFont");
}

// The host asks once, while it builds its title bar, so a changed setting shows only in windows
// opened later.
bool TFrameKx2Base::GetUserPreferenceBtnVisible() const {
    return TUserConfigMgr::GetInstance().GetBooleanValue("CLIENT APP",
                                                         "EnableChangeUserPreferenceBtn");
}

QList<TZubButton*> TFrameKx2Base::GetZubButton() {
    CaptionButtons.clear();
    return CaptionButtons;
}

// An empty layout returns false without a message; otherwise the user is told of success or
// failure.
bool TFrameKx2Base::SaveRuntimeTemplate(const QString& frameId) {
    const QByteArray data = GetLayoutData();
    if (data.isEmpty())
        return false;
    TUserConfigMgr& store = TUserConfigMgr::GetInstance();
    const bool saved = store.SaveRuntimeLayout(frameId, data);
    KX2ShowMessage(TResourceMan::GetInstance().GetResourceString(
        saved ? QStringLiteral("Save template successfully") : QStringLiteral("Save template failed"),
        store.GetIntValue("Preference", "Language")));
    return saved;
}

void TFrameKx2Base::ProcessActivateEvent(QObject* sender) {
    Q_UNUSED(sender);
    Active = true;
    // Every keyboard action now goes to this view, replacing the view that held it.
    InitializeShortcut();
    // A view with global shortcuts still registers them above, but doesn't report its activation.
    if (OnActiveChange && !GetIsGlobalShortCut())
        OnActiveChange(this, true);
}

// Shortcuts stay registered here; ProcessCloseEvent releases them.
void TFrameKx2Base::ProcessDeactivateEvent(QObject* sender) {
    Q_UNUSED(sender);
    Active = false;
    if (OnActiveChange && !GetIsGlobalShortCut())
        OnActiveChange(this, false);
}

// The host passes a copy of the key and then tests the event's own, so Escape closes a dialog view
// whatever an override writes to key.
void TFrameKx2Base::ProcessKeyDownEvent(QObject* sender, int& key, Qt::KeyboardModifiers shift) {
    Q_UNUSED(sender);
    Q_UNUSED(key);
    Q_UNUSED(shift);
}

void TFrameKx2Base::ProcessCloseEvent(QObject* sender) {
    Q_UNUSED(sender);
    ReleaseShortCut();
}

void TFrameKx2Base::RegisterShortcut(QObject* sender, int actionId, bool enable, int value,
                                     rt::TAction* action) {
    Q_UNUSED(sender);
    if (OnRegisterShortcut)
        OnRegisterShortcut(this, actionId, enable, value, action);
}

// The action's Tag serves as its shortcut id. GetActionList should give the same actions here and
// in ReleaseShortCut, or some stay registered after the view closes.
void TFrameKx2Base::InitializeShortcut() {
    for (rt::TAction* action : GetActionList()) {
        if (action)
            RegisterShortcut(this, action->Tag, true, 0, action);
    }
}

void TFrameKx2Base::ReleaseShortCut() {
    for (rt::TAction* action : GetActionList()) {
        if (action)
            RegisterShortcut(this, action->Tag, false, 0, action);
    }
}

// The host's handler closes the window, which leads back to ProcessCloseEvent. Without a host
// nothing happens.
void TFrameKx2Base::Close() {
    if (OnCloseRequest)
        OnCloseRequest(this);
}

void TFrameKx2Base::SetEnableCloseBtn(bool visible) {
    CloseBtnVisible = visible;
    if (OnCloseButtonVisible)
        OnCloseButtonVisible(this, visible);
}

// Three roles are set because widgets paint their ground from different ones: panels from Window,
// input fields from Base, buttons from Button.
void TFrameKx2Base::applyBackColor(QWidget* widget, rt::TColor color) {
    if (!widget)
        return;
    QPalette palette = widget->palette();
    const QColor c = rt::toQColor(color);
    palette.setColor(QPalette::Window, c);
    palette.setColor(QPalette::Base, c);
    palette.setColor(QPalette::Button, c);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Base and Button are left alone, so input fields and buttons inside a coloured panel don't
// inherit its colour.
void TFrameKx2Base::applyWindowColor(QWidget* widget, rt::TColor color) {
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, rt::toQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void TFrameKx2Base::applyFontColor(QWidget* widget, rt::TColor color) {
    if (!widget)
        return;
    QPalette palette = widget->palette();
    const QColor c = rt::toQColor(color);
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::Text, c);
    palette.setColor(QPalette::ButtonText, c);
    widget->setPalette(palette);
}
