/*
 * Declares a panel that edits a value split into sections, such as the day, month and year of a
 * date, with one small line editor per section. The panel owns the sections and keeps the list of
 * editors; each editor knows its section by index and hands typed characters to the panel for
 * validation. Keys that mean nothing inside an editor's text go on to the panel, which steps the
 * value or moves to another part. A drop-down list works on its own copy of a section's items and
 * writes the choice back while it is open, and closing it either keeps that value or restores the
 * earlier one.
 */
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QPointer>

#include <functional>
#include <memory>

#include "PlugSections.h"
#include "rtTreeGrid.h"

// The editor, the panel and the list refer to one another, so these names must exist before the
// class bodies below.
class QToolButton;
class TPopupTree;
class TYxCustomWendrixit;
namespace rt {
class ClockTimer;
}

enum TButtonType { tbtNone, tbtEllipsis, tbtSpin, tbtDropDown, tbtButton };
// A spin pair is one TButtonType but two buttons, hence separate up and down values here.
// pbSectionButton is reported for a button that is itself a section, for example in a grid cell.
enum TPressedButtons { pbEllipsis, pbDownButton, pbUpButton, pbDropDown, pbSectionButton };

using TButtonPressEvent = std::function<void(QObject* sender, TPressedButtons button)>;
using TPrepareDropDownEvent =
    std::function<void(QObject* sender, TYxPlugSection* section, TPopupTree* dropDown)>;
using TCloseUpEvent = std::function<void(QObject* sender, TYxPlugSection* section,
                                         TPopupTree* dropDown, bool& accept)>;
using TValueChangedEvent = std::function<void(QObject* sender, TYxPlugSection* section)>;
// Raised by grid hosts when a button section of a cell is pressed.
using TButtonClickEvent =
    std::function<void(QObject* sender, int aCol, int aRow, TPressedButtons button)>;

// The small edit control that shows and takes the typing of one section.
class TYxAlignedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TYxAlignedEdit(TYxCustomWendrixit* control);

    int SectionIndex() const { return m_sectionIndex; }
    void SetSectionIndex(int index) { m_sectionIndex = index; }
    bool OwnerDrawn() const { return m_ownerDrawn; }
    void SetOwnerDrawn(bool on);
    void SetAlignment(TAlignment alignment);
    // QLineEdit does not insert a line break on Enter by itself, so the break comes from this
    // class's key handling. Typing "ab", Enter, "cd" in such an editor gives "ab\r\ncd".
    void SetMultiline(bool on);
    bool Multiline() const { return m_multiline; }
    // This is QLineEdit's own flag: typing sets it and setText() clears it.
    bool Modified() const { return isModified(); }
    QToolButton* EditButton() const { return m_editButton; }
    bool Deleting() const { return m_deleting; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A key that cannot move the caret any further, such as Right at the end of the text, is not
    // swallowed here; it leads to the next part or to a step of the value.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TYxPlugSection* section() const;
    // Grid-host handling and validation of one typed character; false when it is dropped.
    bool keyPress(QChar& key);
    bool keepsKey(int key) const;
    bool keyDownKept(QKeyEvent* event);

    TYxCustomWendrixit* m_control;
    int m_sectionIndex = -1;
    bool m_ownerDrawn = false;
    bool m_deleting = false;
    bool m_multiline = false;
    TAlignment m_alignment = taLeftJustify;
    QToolButton* m_editButton = nullptr;
};

// A panel showing a sectioned value as a row of section editors with separators between
// them and an optional built-in button (ellipsis, spin pair, drop-down arrow) at the right
// inside its frame.
class TYxCustomWendrixit : public QFrame {
    Q_OBJECT
public:
    explicit TYxCustomWendrixit(QWidget* parent = nullptr,
                                const TPlugFormatSettings* settings = nullptr);
    // Destroying the control while its list is open must destroy the list too, as the list would
    // otherwise point to a dead control.
    ~TYxCustomWendrixit() override;

    // Formats of dates, times, names and numbers; none is process-wide.
    const TPlugFormatSettings& FormatSettings() const { return m_settings; }
    // Only stores the copy. Sections and editors already built are not rebuilt by this call.
    void SetFormatSettings(const TPlugFormatSettings& settings) { m_settings = settings; }

    // The control keeps ownership; the pointer is valid as long as the control lives.
    TYxPlugSections* Sections() const { return m_sections.get(); }
    TEditorType EditorType() const { return m_editorType; }
    void SetEditorType(TEditorType kind);
    // Writes the field alone, without the work of SetEditorType(), so sections and editors stay as
    // they are.
    void SetEditorTypeField(TEditorType kind) { m_editorType = kind; }
    bool Loading() const { return m_loading; }
    void SetLoading(bool on);  // a form loader brackets its work with this

    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor color);
    rt::TColor FontColor() const { return m_fontColor; }
    void SetFontColor(rt::TColor color);

    void RebuildSections();
    void ArrangeSection(int index);
    void ReArrangeSections();
    void ShiftControls(TYxAlignedEdit* editor);
    void ClearEditors();
    QString GetValue(int index) const;
    void SetValue(int index, const QString& text);
    // Asks the sections each time instead of keeping a string, so it reflects their current
    // values.
    QString GetText() const { return m_sections->GetText(); }
    void SetText(const QString& text);
    void SetReadOnly(bool on);

    int Spacing() const { return m_spacing; }
    void SetSpacingField(int n) { m_spacing = n; }
    TButtonType ButtonType() const { return m_buttonType; }
    void SetButtonType(TButtonType type);
    bool RightAligned() const { return m_rightAligned; }
    void SetRightAlignedField(bool on) { m_rightAligned = on; }
    bool RightToLeft() const { return layoutDirection() == Qt::RightToLeft; }
    // An empty list is reported as nullptr, so callers test the pointer and not the list. The
    // address is that of the member, so it stays the same after SetImages().
    const TPlugImageList* Images() const { return m_images.isEmpty() ? nullptr : &m_images; }
    void SetImages(const TPlugImageList& images) { m_images = images; }
    bool AutoComplete = true;
    bool AutoDropDown = true;
    bool DropDownSized = true;
    bool DropDownSizedW = false;
    bool TarbShowEditButton = false;
    std::function<void()> TarbEditButtonClick;

    // Drop-down list.
    TPopupTree* DropdownCtl() const;
    // Reads a flag, not the visibility of the list widget, so opening and closing have to keep the
    // flag in step.
    bool DropdownVisible() const { return m_dropped; }
    TPopupTree* GetPopupTree();
    void DropDown();
    void PrepareDropDown();
    // With accept false the section gets back the value it had when the list opened. OnCloseUp can
    // turn an accepted close into a refused one: opened at "Green" and moved to "Blue", a refusal
    // leaves "Green".
    void CloseUp(bool accept);
    QString GetCheckText(int sectionIndex) const;

    // Buttons, keys and values.
    QRect BtnRect() const;
    QRect UpBtnRect() const;
    QRect DownBtnRect() const;
    // The area left for the editors: with a spin pair it is contentsRect() less the 15 pixels of
    // the button.
    QRect ClientRect() const;
    void ResetButtons();
    bool DownPressed() const { return m_downPressed; }
    // The control's own key handling; true when it consumed the key.
    bool KeyDown(int key, Qt::KeyboardModifiers shift);
    void KeyUp(int key);
    void ButtonPressed(TPressedButtons button);
    void ProceedButton(TPressedButtons button);
    bool ValidateInput(TYxAlignedEdit* editor, QChar& key);
    // Brings the other sections in line with the given one. Moving 31/01/2023 to February lowers
    // the day's maximum to 28 and the day with it, and a weekday section follows the date.
    void ValidateAndSynchronize(int sectionIndex);
    void SetEditorText(int sectionIndex);
    // Needs the year for February: 28 days in 2023, 29 in 2024. Both arguments are plain ints, so
    // a swapped call still compiles.
    static int DaysInMonth(int month, int year);

    void AddColors(const QString& name);
    void SetColorTarget(int index) { m_colorTarget = index; }

    TYxAlignedEdit* CurrentEditor() const { return m_currentEditor; }
    void SetCurrentEditor(TYxAlignedEdit* editor) { m_currentEditor = editor; }
    const QList<TYxAlignedEdit*>& Editors() const { return m_editors; }
    TYxAlignedEdit* EditorOfSection(int sectionIndex) const;
    bool Clearing() const { return m_clearing; }
    bool HasEditorFocus() const;
    // The tree grid this control edits a cell of, or nullptr.
    rt::TTreeGrid* GridHost() const;

    // These handlers may be empty, and calling an empty std::function throws
    // std::bad_function_call, so test one before raising it.
    TButtonPressEvent OnButtonPress;
    TPrepareDropDownEvent OnPrepareDropDown;
    TCloseUpEvent OnCloseUp;
    TValueChangedEvent OnValueChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The list can reach private members such as m_dropDown and ValueChanged(), so a change to
    // them may affect its code as well.
    friend class TPopupTree;
    void DrawButton(QPainter& painter);
    void ValueChanged(TYxPlugSection* section);
    void timerTick();
    // w9 is the width of the digit "9" in the control's font; a two-digit part takes 2 * w9 and a
    // four-digit year 4 * w9.
    int sectionWidth(TYxPlugSection* s, TYxAlignedEdit* editor, int w9) const;
    void fillDateList(TYxPlugSection* s);

    TPlugFormatSettings m_settings;
    // Members are destroyed in reverse order, so the sections go before the format settings
    // declared above them.
    std::unique_ptr<TYxPlugSections> m_sections;
    // Turns null by itself when the list is deleted elsewhere.
    QPointer<TPopupTree> m_dropDown;
    QPointer<QObject> m_closeFilter;  // the mouse filter, present while a list is open
    int m_firstLeft = 0;
    // The number of rows shown at once: a list of 20 items shows 8 of them.
    int m_dropDownCount = 8;
    bool m_dropped = false;
    bool m_rightAligned = false;
    bool m_clearing = false;
    bool m_autosizing = false;
    bool m_upPressed = false;
    bool m_downPressed = false;
    bool m_loading = false;
    TPlugImageList m_images;
    int m_colorTarget = -1;
    int m_spacing = 1;
    bool m_autoSize = false;
    // Plain pointers, unlike the QPointer above: when an editor is deleted, both this list and
    // m_currentEditor must stop referring to it.
    QList<TYxAlignedEdit*> m_editors;
    TYxAlignedEdit* m_currentEditor = nullptr;
    int m_buttonWidth = 15;
    TButtonType m_buttonType = tbtNone;
    TEditorType m_editorType = tetSimple;
    int m_dropDownWidth = 0;
    rt::TColor m_color = rt::clWindow;
    rt::TColor m_fontColor = rt::clWindowText;
    // Repeats the step while a spin button is held. The press itself does not step; the first step
    // comes with the first tick.
    rt::ClockTimer* m_timer;
};

// The plug edit as forms and grid cells place it.
class TYxWendrixit : public TYxCustomWendrixit {
    Q_OBJECT
public:
    using TYxCustomWendrixit::TYxCustomWendrixit;
};

// The drop-down list with a size grip at its bottom-right corner.
class TSizedPopupTree : public rt::TTreeGrid {
    Q_OBJECT
public:
    explicit TSizedPopupTree(QWidget* parent = nullptr);
    bool SizeGrip() const { return m_sizeGrip; }
    void SetSizeGrip(bool on);
    bool SizeGripW() const { return m_sizeGripW; }
    void SetSizeGripW(bool on) { m_sizeGripW = on; }
    int GripSize() const;
    bool IsSizeGrip(const QPoint& localPos) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_sizeGrip = false;
    bool m_sizeGripW = false;
    bool m_sizing = false;
    int m_widthOffset = 0;
    int m_heightOffset = 0;
};

// The list a plug edit drops down under its current section. It shows a copy of the
// section's items; check lists keep their states in the copy's nodes.
class TPopupTree : public TSizedPopupTree {
    Q_OBJECT
public:
    explicit TPopupTree(TYxCustomWendrixit* control);
    ~TPopupTree() override;

    TYxCustomWendrixit* Control() const { return m_control; }
    // After this call Control() returns nullptr, so code in the list must test it before use.
    void Detach() { m_control = nullptr; }
    TFlyNodes* Nodes() const { return m_nodes.get(); }
    bool SelectCell(int col, int row) override;
    void GetBitmap(rt::TTreeGridNode* node, int imageIndex, QPixmap& bitmap) override;
    // Boxes use state 1 for off, 2 for on and 3 for a parent whose children differ; radio nodes
    // use 4 for chosen and 5 for not chosen. Switching a child updates its parent, and choosing a
    // radio node sets its chosen sibling to 5.
    void Toggle(TFlyNodes* node);
    // Commas part the checked nodes and the separator joins the levels of a path, as in
    // "All,All.A,All.B".
    QString GetCheckText(const QString& separator) const;
    void SetCheckText(const QString& commaText, const QString& separator);
    void NodeStateRefreshSiblings(TFlyNodes* node);
    void NodeStateRefreshChildren(TFlyNodes* node);
    void NodeStateRefreshParent(TFlyNodes* node);
    int GetStateIndex(TFlyNodes* node) const;
    TYxPlugSection* CurrentSection() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TYxCustomWendrixit* m_control;
    // Goes before the grid base class does, so whatever the grid must forget about these nodes
    // belongs in the destructor's body.
    std::unique_ptr<TFlyNodes> m_nodes;
};
