#pragma once

#include <QIODevice>
#include <QList>
#include <QString>
#include <QVector>

#include <memory>

#include "Collection.h"
#include "FlyNodes.h"
#include "rtColor.h"
#include "rtSysUtils.h"
#include "rtTreeGrid.h"
#include "zubPlug.h"

class QPainter;
class TYxCustomWendrixit;
class TYxPlugSections;

using rt::taCenter;
using rt::taLeftJustify;
using rt::TAlignment;
using rt::taRightJustify;

// The kind of one section.
enum TYxDataType {
    tdtInteger,
    tdtString,
    tdtMultiline,
    tdtD,
    tdtDD,
    tdtDDD,
    tdtDDDD,
    tdtM,
    tdtMM,
    tdtMMM,
    tdtMMMM,
    tdtYY,
    tdtYYYY,
    tdt24H,
    tdt24HH,
    tdt12H,
    tdt12HH,
    tdtAP,
    tdtAMPM,
    tdtN,
    tdtNN,
    tdtS,
    tdtSS,
    tdtROList,
    tdtColor,
    tdtCheck,
    tdtButton,
    tdtImage,
    tdtImageCaption,
    tdtImageMemo
};

// The kind of a whole plug edit, which decides its sections.
enum TEditorType {
    tetCustom,
    tetSimple,
    tetMemo,
    tetYesNo,
    tetTrueFalse,
    tetCheckBox,
    tetInteger,
    tetCurrency,
    tetPercent,
    tetButton,
    tetImage,
    tetImageCaption,
    tetImageMemo,
    tetColor,
    tetDropDownCheckList,
    tetDropDownList,
    tetDropDown,
    tetDropdownTree,
    tetIPAddress,
    tetGeneralDate,
    tetLongDate,
    tetMediumDate,
    tetShortDate,
    tetLongTime,
    tetMediumTime,
    tetShortTime,
    tetD,
    tetDD,
    tetDDD,
    tetDDDD,
    tetM,
    tetMM,
    tetMMM,
    tetMMMM,
    tetYY,
    tetYYYY,
    tetH,
    tetHH,
    tetN,
    tetNN,
    tetS,
    tetSS,
    tetPassword
};

// The formats a plug edit builds and reads its date and time parts with: the run-time
// library's settings and the long date and short time formats. Every control is given its
// own; none is process-wide.
struct TPlugFormatSettings : rt::TFormatSettings {
    QString LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
};
const TPlugFormatSettings& DefaultPlugFormatSettings();

// Kinds that keep their value as a number in ItemIndex.
bool IsNumericDataType(TYxDataType kind);

// The images of image sections and lists.
using TPlugImageList = QList<QPixmap>;

// One editable field of a sectioned value.
class TYxPlugSection : public TCollectionItem {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TYxPlugSection(TCollection* collection = nullptr);
    ~TYxPlugSection() override;

    TYxPlugSections* Sections() const;
    int Index() const { return TCollectionItem::Index(); }

    // Properties and their setters (Changed reports as the control expects).
    TYxDataType DataType() const { return m_dataType; }
    void SetType(TYxDataType kind);
    int MaxLength() const { return m_maxLength; }
    int Width() const { return m_width; }
    const QString& ItemSeparator() const { return m_itemSeparator; }
    QChar PasswordChar() const { return m_passwordChar; }
    const QString& LeftSeparator() const { return m_leftSeparator; }
    const QString& RightSeparator() const { return m_rightSeparator; }
    void SetRSeparator(const QString& text);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    int ItemIndex() const { return m_itemIndex; }
    void SetInternalIndex(int index);
    const QString& Value() const { return m_value; }
    void SetInternalValue(const QString& text);
    int MinValue() const { return m_minValue; }
    void SetMinValue(int v);
    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int v);
    int DropDownColCount() const { return m_dropDownColCount; }
    void SetDropDownColCount(int n) { m_dropDownColCount = n; }
    int DropDownStructureCol() const { return m_dropDownStructureCol; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    bool ShowBorder() const { return m_showBorder; }
    void SetShowBorder(bool on);
    rt::TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(rt::TColor c);
    rt::TColor Color() const { return m_color; }
    void SetColor(rt::TColor c);
    rt::TColor FontColor() const { return m_fontColor; }
    void SetFontcolor(rt::TColor c);
    rt::TColor DisableColor() const { return m_disableColor; }
    void SetDisableColor(rt::TColor c);
    rt::TColor DisableFontColor() const { return m_disableFontColor; }
    void SetDisableFontColor(rt::TColor c);
    bool CustomDrawOn() const { return m_customDrawOn; }
    void SetCustomDrawOn(bool on);
    rt::TColor TickColor() const { return m_tickColor; }
    void SetTickColor(rt::TColor c);
    TZubPlugImageType BtnImageType() const { return m_btnImageType; }
    void SetBtnImageType(TZubPlugImageType kind);

    // The item tree, created on first read.
    TFlyNodes* GetItems();
    bool HasItems() const { return m_items && m_items->GetCount() > 0; }
    void SetItems(TFlyNodes* tree);
    TFlyNodes* SelectedNode() const { return m_selNode; }

    // Columns of the drop-down list.
    int GetColWidth(int i) const;
    TAlignment GetColAlignment(int i) const;
    void SetColWidth(int i, int width);
    void SetColAlignment(int i, TAlignment alignment);

    QString FullNodeText(TFlyNodes* node) const;
    void UpdateSelNode();
    void ItemsChanged();
    void Validate();
    void SetUndoValue();
    void UndoValue();
    void Assign(TPersistent* source) override;

    // Field writes that report nothing: the control's own bookkeeping of ranges and of
    // the text it formats from the index.
    void StoreRange(int minValue, int maxValue) {
        m_minValue = minValue;
        m_maxValue = maxValue;
    }
    void StoreValue(const QString& value) { m_value = value; }
    void StoreIndex(int index) { m_itemIndex = index; }

    // Reports a change: of this section alone, or of the whole collection.
    void Changed(bool whole);

    // The stored extras of a section beside its published properties.
    void WriteData(QIODevice& stream);
    void ReadData(QIODevice& stream);
    QList<int> ColWidthsList() const;

private:
    friend class TYxPlugSections;  // builds the sections of an editor kind field by field
    struct ColumnRecord {
        int width = 75;
        TAlignment alignment = taLeftJustify;
    };
    int preorderCount() const;

    int m_maxLength = 0;
    int m_width = 0;
    QString m_itemSeparator = QStringLiteral(".");
    QChar m_passwordChar;
    std::unique_ptr<QVector<ColumnRecord>> m_columns;
    std::unique_ptr<TFlyNodes> m_items;
    TFlyNodes* m_selNode = nullptr;
    QString m_leftSeparator;
    QString m_rightSeparator;
    TYxDataType m_dataType = tdtInteger;
    TAlignment m_alignment = taCenter;
    int m_undoIndex = -1;
    int m_itemIndex = -1;
    int m_dropDownColCount = 1;
    int m_dropDownStructureCol = 0;
    QString m_undoValue;
    QString m_value;
    int m_minValue = 0;
    int m_maxValue = 0;
    bool m_readOnly = false;
    bool m_showBorder = false;
    rt::TColor m_borderColor = rt::clBlack;
    rt::TColor m_color = rt::clWindow;
    rt::TColor m_fontColor = rt::clBlack;
    rt::TColor m_disableColor = rt::clSilver;
    rt::TColor m_disableFontColor = rt::clGray;
    bool m_customDrawOn = false;
    rt::TColor m_tickColor = rt::TColor(0x0010B420);
    TZubPlugImageType m_btnImageType = oiNull;
};

// The sections of one plug edit, or of one tree-grid column (which has no control).
class TYxPlugSections : public TCollection {
    Q_OBJECT
public:
    explicit TYxPlugSections(TYxCustomWendrixit* control = nullptr);
    ~TYxPlugSections() override;

    TYxCustomWendrixit* Control() const { return m_control; }
    void SetControl(TYxCustomWendrixit* control) { m_control = control; }
    QObject* GetOwner() const { return m_owner; }
    void SetOwner(QObject* owner) { m_owner = owner; }
    bool Rebuilding() const { return m_rebuilding; }
    void SetRebuilding(bool on) { m_rebuilding = on; }
    bool Suspended() const { return m_suspended; }
    TEditorType EditorType() const { return m_editorType; }
    void SetEditorType(TEditorType kind) { m_editorType = kind; }
    // Formats of date, time and number kinds; the control gives its own.
    const TPlugFormatSettings& FormatSettings() const;
    void SetFormatSettings(const TPlugFormatSettings* settings) { m_settings = settings; }

    int Count() const { return TCollection::Count(); }
    TYxPlugSection* Getsection(int index) const;  // nullptr past the end
    TYxPlugSection* AddSection();
    void Update(TCollectionItem* item) override;

    // The whole text.
    QString GetText() const;
    void SetText(const QString& text);
    void ScanText(const QString& text);

    // Building the sections of an editor kind.
    void RebuildEditors(TEditorType kind);
    void ScanDateTimeString(const QString& format, bool monthAsName, bool single);

    // Painting.
    struct DrawOptions {
        bool focus = false;
        bool ctl3D = true;
        bool rightToLeft = false;
        bool useText = false;
        bool noBackground = false;
        const TPlugImageList* images = nullptr;
        bool enabled = true;
    };
    void DrawEditorImage(QPainter& canvas, const QString& text, const QRect& rect, int index,
                         const DrawOptions& options) const;
    static QRect DrawColor(QPainter& canvas, rt::TColor color, const QRect& rect);
    static void Drawimage(QPainter& canvas, const TPlugImageList* images, bool rightToLeft,
                          QRect& rect, int imageIndex);

private:
    friend class TYxPlugSection;
    void setSpacing(int spacing);
    void setTimeSections(double dateTime);
    TYxPlugSection* addBuilt(TYxDataType kind, TAlignment alignment);

    TYxCustomWendrixit* m_control;
    QObject* m_owner = nullptr;
    bool m_rebuilding = false;
    bool m_suspended = false;
    TEditorType m_editorType = tetSimple;
    const TPlugFormatSettings* m_settings = nullptr;
};

