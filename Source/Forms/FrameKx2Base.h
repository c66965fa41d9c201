#pragma once

#include <initializer_list>

#include "rtColor.h"

#include <QByteArray>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class TZubButton;
namespace rt {
class TAction;
class TStringGrid;
}

// Border icons of a host window, as a set of bits.
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

// The base of every view: the contract between a view and the framework. The registry asks
// it for its ID, menu place and captions, the host window (TFormChild) asks it how to
// present it and forwards its window events, and the base reads the user's colour and font
// scheme into fields every view paints with. It is a frame, never a window itself.
class TFrameKx2Base : public QFrame {
    Q_OBJECT
public:
    explicit TFrameKx2Base(QWidget* owner = nullptr);
    ~TFrameKx2Base() override;

    // View operations; the defaults are those of a view that overrides nothing.
    // The title-bar buttons of a new host: the base makes an empty list and keeps it in
    // CaptionButtons; views append buttons made by TZubBtnFactory. Each button becomes
    // the view's own child when a host shows it, so it lives exactly as long as the view.
    virtual QList<TZubButton*> GetZubButton();
    virtual int GetBorderIcons() const { return biSystemMenu | biMinimize | biMaximize; }
    virtual QString GetFrameName() const;  // the class name
    virtual int GetFrameCategory() const { return 0; }
    virtual int GetFrameGroupIndex() const { return 0; }
    virtual int GetFrameMenuItemIndex() const { return 0; }
    virtual bool GetFrameLayout() const { return false; }
    virtual QString GetMenuCaption() const;  // the class name
    virtual QString GetTitleCaption() const { return {}; }
    virtual bool GetIsSingleInstance() const { return true; }
    virtual bool GetIsDialog() const { return false; }
    virtual QRect GetDefaultSize() const { return {}; }
    virtual QPoint GetMaximunSize() const { return {}; }
    virtual QPoint GetMinimunSize() const { return {}; }
    virtual int GetTitleButtonCount() const { return 0; }
    virtual QByteArray GetLayoutData() { return LayoutData; }
    virtual void SetLayoutData(const QByteArray& data) { LayoutData = data; }
    // The view's keyboard actions (their Tag is the action ID of the shortcut tables).
    virtual QList<rt::TAction*> GetActionList() { return {}; }
    virtual QString GetRequireEntitlement() const { return {}; }
    virtual bool GetIsVisible() const { return true; }
    // False for a view that only other views open, with their parameters: the menus leave it
    // out, though it opens by its ID.
    virtual bool GetIsMenuOffered() const { return true; }
    virtual bool GetIsSizable() const { return true; }
    virtual int GetParentFormPosition() const { return 2; }
    virtual bool GetIsLoop() const { return false; }
    virtual bool GetIsGlobalShortCut() const { return true; }
    virtual bool GetIsLimitCount() const { return false; }
    virtual void InitializeColor();
    virtual void InitializeFont();
    // Told once the desk has switched its language while the view stayed open: a view that
    // wrote texts into its lists writes them again. The captions follow by themselves.
    virtual void LanguageChanged() {}
    virtual bool GetUserPreferenceBtnVisible() const;
    virtual void ProcessActivateEvent(QObject* sender);
    virtual void ProcessDeactivateEvent(QObject* sender);
    virtual void ProcessCloseEvent(QObject* sender);
    virtual void ProcessKeyDownEvent(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    virtual void ProcessShowEvent(QObject* sender) { Q_UNUSED(sender); }
    virtual void ProcessPaintEvent(QObject* sender) { Q_UNUSED(sender); }
    virtual void ProcessEndDockEvent(QObject* sender) { Q_UNUSED(sender); }
    virtual void ProcessFocusComponent(int value) { Q_UNUSED(value); }
    virtual void ProcessFullScreenEvent(bool fullScreen) { FullScreen = fullScreen; }
    // The instance to open: the prototype itself unless the view makes a new one.
    virtual TFrameKx2Base* Clone() { return this; }
    virtual void SetupParam(const QStringList& params) { Q_UNUSED(params); }
    virtual void ParentFormCreated() {}
    virtual void CustomAction(bool isDefaultLayout) { Q_UNUSED(isDefaultLayout); }
    virtual void ReloadUrl() {}
    virtual void InitializeKeyActionVisible() {}
    virtual void UnloadFrame() {}
    virtual void ProcessExecuteShortcut(int actionId) { Q_UNUSED(actionId); }

    // The "Save Runtime Template" title button: the view's layout data becomes the layout
    // every new view of frameId opens with, and the user is told whether it was stored.
    // Empty layout data stores and shows nothing. True when stored.
    bool SaveRuntimeTemplate(const QString& frameId);

    // Asks the host window to close (OK and Cancel buttons of the views).
    void Close();
    static void Close(TFrameKx2Base* frame) {
        if (frame)
            frame->Close();
    }
    void SetEnableCloseBtn(bool visible);
    // Asks the main window to bind (enable) or release one keyboard action of the view.
    void RegisterShortcut(QObject* sender, int actionId, bool enable, int value,
                          rt::TAction* action);
    // Binds, or releases, every action of GetActionList to this view.
    void InitializeShortcut();
    void ReleaseShortCut();

    std::function<void(TFrameKx2Base* sender, int actionId, bool enable, int value,
                       rt::TAction* action)>
        OnRegisterShortcut;

    // Requests to the host, bound by the host when it adopts the frame.
    std::function<void(TFrameKx2Base* sender)> OnCloseRequest;
    std::function<void(TFrameKx2Base* sender, bool visible)> OnCloseButtonVisible;
    std::function<void(TFrameKx2Base* sender, const QString& caption)> OnCaptionChange;
    std::function<void(TFrameKx2Base* sender, const QRect& rect)> OnResizeRequest;
    std::function<void(TFrameKx2Base* sender, bool expand)> OnExpandRequest;
    std::function<void(TFrameKx2Base* sender, bool active)> OnActiveChange;

    bool LeftDock = true, RightDock = true, TopDock = true, BottomDock = true, CustomDock = true;
    bool FullScreen = false;
    int DockPosition = 0;
    QByteArray LayoutData;
    bool RestoredFromLayout = false;
    int WindowMenuTag = 0;
    bool CloseBtnVisible = true;
    bool Active = false;
    // The host window while the view sits in the full-screen window.
    QPointer<QWidget> SavedHost;
    QList<TZubButton*> CaptionButtons;

    QFont TitleFont, DataFont, LabelFont, ButtonFont;
    // The colour scheme, read from the section that Preference "Color" names.
    rt::TColor BackColor = 0, TitleFontColor = 0, TitleBackColor = 0, DataColor = 0, IDataColor = 0,
               ButtonBackColor = 0, ButtonFontColor = 0, LabelFontColor = 0, GridBackColor = 0,
               NormalInputBackColor = 0, coEntryInactiveBground = 0, coBorderColor = 0,
               coArrowColor = 0, coVertLineColor = 0, coHorzLineColor = 0, coActiveTabColor = 0,
               coTabColor = 0, coCheckTickColor = 0, coCheckBackColor = 0,
               coActiveCaptionFontColor = 0, coInactiveCaptionFontColor = 0, coSelectedBground = 0;

    // A QFont carries no colour: a control is drawn in the colour field that goes with its
    // font (LabelFont in LabelFontColor, ...), put on its palette by these two.
    static void applyBackColor(QWidget* widget, rt::TColor color);
    static void applyFontColor(QWidget* widget, rt::TColor color);
    // The colour behind a widget alone: its children keep their own fields, inputs, grids
    // and buttons.
    static void applyWindowColor(QWidget* widget, rt::TColor color);
    // The dark and day schemes ("BlackStyleColor", "DayStyleColor", in any case) draw the
    // lines of a grid in their own colours, coHorzLineColor between rows and coVertLineColor
    // between columns; every other scheme keeps the grid's standard lines.
    static bool SchemeDrawsOwnGridLines(const QString& scheme);
    // The order book's small grid dialogs: cells in GridBackColor and DataColor, the header
    // row in TitleBackColor and TitleFontColor, the scheme's grid-line rule; the header in
    // TitleFont and the cells in DataFont of the font section named by Preference FontStyle.
    // A style sheet whose %1, %2, ... are the colours of the given keys in the scheme named by
    // Preference Color; empty without a scheme.
    static QString SchemeStyleSheet(const QString& sheet, std::initializer_list<const char*> keys);
    static void ApplyDialogGridColours(rt::TStringGrid* grid, const QString& scheme);
    static void ApplyDialogGridFonts(rt::TStringGrid* grid);
    void applyGridLines(rt::TStringGrid* grid, const QString& scheme) const;
};
