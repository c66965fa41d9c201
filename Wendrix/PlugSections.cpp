#include "PlugSections.h"

#include <QBuffer>
#include <QDataStream>

#include "TreeCollFiler.h"
#include "Wendrixit.h"
#include "rtDateUtils.h"
#include "rtColorNames.h"
#include "rtStringList.h"

namespace {

// Times as users type them, with or without seconds and a morning/afternoon marker.
rt::TDateTime plugParseTime(const QString& text, const rt::TFormatSettings& fs) {
    rt::TDateTime dt = 0;
    for (const QString& fmt : {QString(), QStringLiteral("hh:nn:ss"), QStringLiteral("hh:nn"),
                               QStringLiteral("h:nn:ss AMPM"), QStringLiteral("h:nn AMPM")})
        if (rt::TryStrToTime(text, dt, fmt, fs))
            return dt;
    throw rt::EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
}

// Pre-order walk of an item tree (the root itself is not an item).
template <class F>
void plugForEachNode(TFlyNodes* root, F&& visit) {
    if (!root)
        return;
    for (TTreeCollection* node = root->GetFirstChild(); node; node = node->GetNext()) {
        auto* fly = qobject_cast<TFlyNodes*>(node);
        if (fly && !visit(fly))
            return;
    }
}

int plugTopLevelCount(TFlyNodes* items) {
    return items ? items->GetCount() : 0;
}

bool plugIsDatePart(TYxDataType kind) {
    return kind >= tdtD && kind <= tdtYY;
}

}  // namespace

bool IsNumericDataType(TYxDataType kind) {
    switch (kind) {
        case tdtInteger:
        case tdtD:
        case tdtDD:
        case tdtM:
        case tdtMM:
        case tdtYY:
        case tdtYYYY:
        case tdt24H:
        case tdt24HH:
        case tdt12H:
        case tdt12HH:
        case tdtN:
        case tdtNN:
        case tdtS:
        case tdtSS:
        case tdtCheck:
            return true;
        default:
            return false;
    }
}

// ---- section ------------------------------------------------------------------------

TYxPlugSection::TYxPlugSection(TCollection* collection) : TCollectionItem(collection) {
    TYxPlugSections* sections = Sections();
    TYxCustomWendrixit* control = sections ? sections->Control() : nullptr;
    if (control) {
        m_color = control->Color();
        m_fontColor = control->FontColor();
        // A section added by hand turns the control into a hand-made layout.
        if (!sections->Rebuilding() && !control->Loading())
            control->SetEditorTypeField(tetCustom);
    }
}

TYxPlugSection::~TYxPlugSection() = default;

TYxPlugSections* TYxPlugSection::Sections() const {
    return qobject_cast<TYxPlugSections*>(Collection());
}

void TYxPlugSection::Changed(bool whole) {
    if (TYxPlugSections* sections = Sections())
        sections->Update(whole ? nullptr : this);
}

#define PLUG_PLAIN_SETTER(name, field, type) \
    void TYxPlugSection::name(type v) {      \
        if (field == v)                      \
            return;                          \
        field = v;                           \
        Changed(false);                      \
    }
PLUG_PLAIN_SETTER(SetColor, m_color, rt::TColor)
PLUG_PLAIN_SETTER(SetFontcolor, m_fontColor, rt::TColor)
PLUG_PLAIN_SETTER(SetBorderColor, m_borderColor, rt::TColor)
PLUG_PLAIN_SETTER(SetDisableColor, m_disableColor, rt::TColor)
PLUG_PLAIN_SETTER(SetDisableFontColor, m_disableFontColor, rt::TColor)
PLUG_PLAIN_SETTER(SetShowBorder, m_showBorder, bool)
PLUG_PLAIN_SETTER(SetAlignment, m_alignment, TAlignment)
PLUG_PLAIN_SETTER(SetReadOnly, m_readOnly, bool)
PLUG_PLAIN_SETTER(SetCustomDrawOn, m_customDrawOn, bool)
PLUG_PLAIN_SETTER(SetTickColor, m_tickColor, rt::TColor)
PLUG_PLAIN_SETTER(SetBtnImageType, m_btnImageType, TZubPlugImageType)
#undef PLUG_PLAIN_SETTER

void TYxPlugSection::SetRSeparator(const QString& text) {
    if (m_rightSeparator == text)
        return;
    m_rightSeparator = text;
    Changed(true);
}

void TYxPlugSection::SetType(TYxDataType kind) {
    if (m_dataType == kind)
        return;
    m_dataType = kind;
    Validate();
    Changed(true);
}

void TYxPlugSection::SetMinValue(int v) {
    if (m_dataType == tdtInteger && v != m_minValue) {
        m_minValue = v;
        Changed(false);
    }
    Validate();
}

void TYxPlugSection::SetMaxValue(int v) {
    if (m_dataType == tdtInteger && v != m_maxValue) {
        m_maxValue = v;
        Changed(false);
    }
    Validate();
}

TFlyNodes* TYxPlugSection::GetItems() {
    if (!m_items) {
        m_items = std::make_unique<TFlyNodes>();
        m_items->SetonChange([this](TTreeCollection*) { ItemsChanged(); });
    }
    return m_items.get();
}

void TYxPlugSection::SetItems(TFlyNodes* tree) {
    if (!tree) {
        m_selNode = nullptr;
        m_items.reset();
        return;
    }
    TFlyNodes* items = GetItems();
    m_selNode = nullptr;
    items->Assign(tree);
    m_minValue = 0;
    m_maxValue = tree->GetCount() - 1;
    Changed(true);
}

int TYxPlugSection::GetColWidth(int i) const {
    if (!m_columns || i < 0 || i >= m_columns->size())
        return 75;
    return (*m_columns)[i].width;
}

TAlignment TYxPlugSection::GetColAlignment(int i) const {
    if (!m_columns || i < 0 || i >= m_columns->size())
        return taLeftJustify;
    return (*m_columns)[i].alignment;
}

void TYxPlugSection::SetColWidth(int i, int width) {
    if (!m_columns)
        m_columns = std::make_unique<QVector<ColumnRecord>>();
    while (m_columns->size() <= i)
        m_columns->append(ColumnRecord());
    if (i >= 0)
        (*m_columns)[i].width = width;
}

void TYxPlugSection::SetColAlignment(int i, TAlignment alignment) {
    if (!m_columns)
        m_columns = std::make_unique<QVector<ColumnRecord>>();
    while (m_columns->size() <= i)
        m_columns->append(ColumnRecord());
    if (i >= 0)
        (*m_columns)[i].alignment = alignment;
}

QString TYxPlugSection::FullNodeText(TFlyNodes* node) const {
    if (!node)
        return QString();
    QString text = node->GetText();
    for (TFlyNodes* p = node->GetParentNode(); p && p->GetParentNode(); p = p->GetParentNode())
        text = p->GetText() + m_itemSeparator + text;
    return text;
}

int TYxPlugSection::preorderCount() const {
    return m_items ? m_items->TotalCount() : 0;
}

void TYxPlugSection::SetInternalIndex(int v) {
    TYxPlugSections* sections = Sections();
    // A check list keeps its state in the item states.
    if (sections && sections->EditorType() == tetDropDownCheckList)
        return;
    bool matched = false;
    int count = m_minValue;
    plugForEachNode(m_items.get(), [&](TFlyNodes* node) {
        if (count++ != v)
            return true;
        m_selNode = node;
        bool tree = sections && sections->EditorType() == tetDropdownTree;
        m_value = tree ? node->GetPath(m_itemSeparator) : node->GetText();
        m_itemIndex = v;
        matched = true;
        return false;
    });
    if (matched) {
        Changed(false);
        return;
    }
    if (v != m_itemIndex) {
        m_itemIndex = v;
        if (v < m_minValue || v > m_maxValue)
            m_itemIndex = m_minValue;
    }
}

void TYxPlugSection::SetInternalValue(const QString& text) {
    if (text == m_value)
        return;
    if (IsNumericDataType(m_dataType))
        SetInternalIndex(text.isEmpty() ? -1 : rt::StrToInt(text));
    m_value = text;
    UpdateSelNode();
    Changed(false);
}

void TYxPlugSection::UpdateSelNode() {
    if (!HasItems())
        return;
    int count = 0;
    TFlyNodes* found = nullptr;
    plugForEachNode(m_items.get(), [&](TFlyNodes* node) {
        if (node->GetPath(m_itemSeparator) == m_value) {
            found = node;
            return false;
        }
        ++count;
        return true;
    });
    m_selNode = found;
    m_itemIndex = found ? count : -1;
}

void TYxPlugSection::ItemsChanged() {
    if (!HasItems())
        return;
    if (!plugIsDatePart(m_dataType)) {
        m_minValue = 0;
        m_maxValue = preorderCount();
    }
    TYxPlugSections* sections = Sections();
    TYxCustomWendrixit* control = sections ? sections->Control() : nullptr;
    if (control && control->EditorType() == tetDropDownCheckList)
        SetInternalValue(control->GetCheckText(Index()));
}

void TYxPlugSection::Validate() {
    struct Rule {
        int maxLength;  // -1 unchanged
        int min, max;   // min > max: unchanged
        int alignment;  // -1 unchanged
    };
    auto rule = [](TYxDataType kind) -> Rule {
        switch (kind) {
            case tdtInteger:
                return {0, 1, 0, -1};
            case tdtString:
                return {0, 1, 0, -1};
            case tdtMultiline:
                return {-1, 1, 0, -1};
            case tdtD:
            case tdtDD:
                return {2, 1, 31, taRightJustify};
            case tdtDDD:
            case tdtDDDD:
                return {0, 1, 7, taCenter};
            case tdtM:
                return {-1, 1, 12, taRightJustify};
            case tdtMM:
                return {2, 1, 12, taRightJustify};
            case tdtMMM:
                return {2, 1, 12, taCenter};
            case tdtMMMM:
                return {0, 1, 12, taCenter};
            case tdtYY:
                return {2, 2000, 2099, taRightJustify};
            case tdtYYYY:
                return {4, 1, 9999, taRightJustify};
            case tdt24H:
            case tdt24HH:
                return {2, 0, 23, taRightJustify};
            case tdt12H:
            case tdt12HH:
                return {2, 1, 12, taRightJustify};
            case tdtAP:
            case tdtAMPM:
                return {-1, 0, 1, -1};
            case tdtN:
            case tdtNN:
            case tdtS:
            case tdtSS:
                return {2, 0, 59, taRightJustify};
            case tdtCheck:
                return {-1, 0, 1, -1};
            default:
                return {-1, 1, 0, -1};
        }
    };
    Rule r = rule(m_dataType);
    if (r.maxLength >= 0)
        m_maxLength = r.maxLength;
    if (r.min <= r.max) {
        m_minValue = r.min;
        m_maxValue = r.max;
    }
    if (r.alignment >= 0)
        m_alignment = TAlignment(r.alignment);
    switch (m_dataType) {
        case tdtString:
        case tdtROList:
        case tdtImage:
        case tdtImageCaption:
        case tdtImageMemo:
            if (HasItems()) {
                m_minValue = 0;
                m_maxValue = preorderCount();
                UpdateSelNode();
            }
            break;
        case tdtColor: {
            TYxPlugSections* sections = Sections();
            TYxCustomWendrixit* control = sections ? sections->Control() : nullptr;
            if (!control)
                break;
            control->SetColorTarget(Index());
            try {
                TFlyNodes* items = GetItems();
                items->BeginUpdate();
                items->Clear();
                rt::GetColorValues([control](const QString& name) { control->AddColors(name); });
                items->EndUpdate();
            } catch (...) {
                control->SetColorTarget(-1);
                throw;
            }
            control->SetColorTarget(-1);
            m_minValue = 0;
            m_maxValue = plugTopLevelCount(m_items.get());
            break;
        }
        default:
            break;
    }
    if ((m_itemIndex < m_minValue || m_itemIndex > m_maxValue) && m_dataType != tdtROList)
        m_itemIndex = m_minValue;
}

void TYxPlugSection::SetUndoValue() {
    m_undoValue = m_value;
    m_undoIndex = m_itemIndex;
}

void TYxPlugSection::UndoValue() {
    m_value = m_undoValue;
    m_itemIndex = m_undoIndex;
    UpdateSelNode();
    TYxPlugSections* sections = Sections();
    if (sections && sections->Control())
        sections->Control()->SetEditorText(Index());
}

void TYxPlugSection::Assign(TPersistent* source) {
    auto* from = qobject_cast<TYxPlugSection*>(source);
    if (!from)
        return;
    m_maxLength = from->m_maxLength;
    m_dataType = from->m_dataType;
    m_width = from->m_width;
    m_alignment = from->m_alignment;
    // Straight copies: a receiving section never swaps its range ends.
    m_minValue = from->m_minValue;
    m_maxValue = from->m_maxValue;
    m_showBorder = from->m_showBorder;
    m_leftSeparator = from->m_leftSeparator;
    m_rightSeparator = from->m_rightSeparator;
    m_readOnly = from->m_readOnly;
    m_fontColor = from->m_fontColor;
    m_color = from->m_color;
    m_value = from->m_value;
    m_itemIndex = from->m_itemIndex;
    if (from->m_items)
        GetItems()->Assign(from->m_items.get());
    else if (m_items)
        m_items->Clear();
    m_selNode = nullptr;
    Validate();
    Changed(false);
}

void TYxPlugSection::WriteData(QIODevice& stream) {
    WriteCollectionToStream(GetItems(), &stream);
}

void TYxPlugSection::ReadData(QIODevice& stream) {
    struct ItemsChangedAtEnd {
        TYxPlugSection* section;
        ~ItemsChangedAtEnd() { section->ItemsChanged(); }
    } atEnd{this};
    m_selNode = nullptr;
    ReadCollectionFromStream(GetItems(), &stream);
    UpdateSelNode();
}

QList<int> TYxPlugSection::ColWidthsList() const {
    QList<int> list;
    for (int i = 0; i < m_dropDownColCount; ++i)
        list.append(GetColWidth(i));
    return list;
}

// ---- collection ---------------------------------------------------------------------

TYxPlugSections::TYxPlugSections(TYxCustomWendrixit* control)
    : TCollection(&TYxPlugSection::staticMetaObject), m_control(control) {}

TYxPlugSections::~TYxPlugSections() {
    m_control = nullptr;
}

const TPlugFormatSettings& DefaultPlugFormatSettings() {
    static const TPlugFormatSettings settings;
    return settings;
}

const TPlugFormatSettings& TYxPlugSections::FormatSettings() const {
    if (m_settings)
        return *m_settings;
    if (m_control)
        return m_control->FormatSettings();
    return DefaultPlugFormatSettings();
}

TYxPlugSection* TYxPlugSections::Getsection(int index) const {
    if (index < 0)
        throw rt::Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return index < Count() ? static_cast<TYxPlugSection*>(Items(index)) : nullptr;
}

TYxPlugSection* TYxPlugSections::AddSection() {
    auto* section = static_cast<TYxPlugSection*>(Add());
    Update(nullptr);
    return section;
}

void TYxPlugSections::Update(TCollectionItem* item) {
    if (m_suspended || !m_control || UpdateCount() > 0)
        return;
    if (item)
        m_control->ArrangeSection(item->Index());
    else
        m_control->RebuildSections();
}

void TYxPlugSections::setSpacing(int spacing) {
    if (m_control)
        m_control->SetSpacingField(spacing);
}

QString TYxPlugSections::GetText() const {
    QString text;
    for (int i = 0; i < Count(); ++i) {
        TYxPlugSection* s = Getsection(i);
        text += s->LeftSeparator() + s->Value() + s->RightSeparator();
    }
    return text;
}

void TYxPlugSections::ScanText(const QString& text) {
    int pos = 0;
    const int length = int(text.size());
    auto consume = [&](const QString& separator) {
        QString taken;
        while (pos < length && taken != separator)
            taken += text[pos++];
    };
    for (int i = 0; i < Count(); ++i) {
        TYxPlugSection* s = Getsection(i);
        if (!s->LeftSeparator().isEmpty())
            consume(s->LeftSeparator());
        QString part;
        if (pos < length) {
            if (IsNumericDataType(s->DataType())) {
                int start = pos;
                if (text[pos] == QLatin1Char('-'))
                    ++pos;
                while (pos < length && text[pos].isDigit())
                    ++pos;
                part = text.mid(start, pos - start);
            } else {
                QString closing = s->RightSeparator();
                TYxPlugSection* next = Getsection(i + 1);
                if (closing.isEmpty() && next)
                    closing = next->LeftSeparator();
                if (closing.isEmpty()) {
                    if (!next) {
                        part = text.mid(pos);
                        pos = length;
                    }
                } else {
                    int end = int(text.indexOf(closing, pos));
                    if (end < 0)
                        end = length;
                    part = text.mid(pos, end - pos);
                    pos = end;
                }
            }
        }
        s->SetInternalValue(part);
        if (!s->RightSeparator().isEmpty())
            consume(s->RightSeparator());
    }
}

void TYxPlugSections::SetText(const QString& text) {
    if (text.isEmpty() || Count() == 0)
        return;
    const TPlugFormatSettings& fs = FormatSettings();
    TYxPlugSection* first = Getsection(0);
    auto intText = [](const QString& t) { return QString::number(rt::StrToInt(t)); };
    switch (m_editorType) {
        case tetCustom:
        case tetCurrency:
        case tetLongDate:
        case tetMediumDate:
            ScanText(text);
            break;
        case tetSimple:
        case tetMemo:
        case tetPassword:
        case tetDropDownCheckList:
        case tetDropDownList:
        case tetDropDown:
        case tetDropdownTree:
        case tetDDD:
        case tetDDDD:
        case tetMMM:
        case tetMMMM:
            first->SetInternalValue(text);
            break;
        case tetYesNo:
        case tetTrueFalse:
        case tetCheckBox:
            first->SetInternalIndex(text == QLatin1String("1") || text == QLatin1String("Yes") ||
                                            text == QLatin1String("True")
                                        ? 1
                                        : 0);
            break;
        case tetInteger:
            first->SetInternalValue(intText(text));
            break;
        case tetPercent: {
            QString t = text;
            if (t.contains(QLatin1Char('%')))
                t.chop(1);
            first->SetInternalValue(intText(t));
            break;
        }
        case tetButton:
            break;
        case tetImage:
        case tetImageCaption:
        case tetImageMemo: {
            QStringList entries = rt::splitCommaText(text);
            if (entries.size() >= Count())
                for (int i = 0; i < Count(); ++i)
                    Getsection(i)->SetInternalValue(entries[i]);
            break;
        }
        case tetColor:
            first->SetInternalValue(rt::ColorToString(rt::StringToColor(text)));
            break;
        case tetIPAddress: {
            if (text.contains(QLatin1Char('.'))) {
                for (int i = 0; i < 4 && i < Count(); ++i)
                    Getsection(i)->SetInternalValue(QString());
                const QStringList parts = text.split(QLatin1Char('.'));
                for (int i = 0; i < parts.size(); ++i) {
                    TYxPlugSection* s = Getsection(i);
                    if (!s)
                        throw rt::Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
                    s->SetInternalValue(parts[i]);
                }
            } else {
                const quint32 n = quint32(rt::StrToInt64(text));
                const int bytes[4] = {int((n >> 8) & 0xFF), int(n & 0xFF), int((n >> 24) & 0xFF),
                                      int((n >> 16) & 0xFF)};
                for (int i = 0; i < 4 && i < Count(); ++i)
                    Getsection(i)->SetInternalValue(QString::number(bytes[i]));
            }
            break;
        }
        case tetGeneralDate:
        case tetShortDate: {
            rt::TDateTime dt = 0;
            if (!rt::TryStrToDateTime(text, dt, QString(), fs) &&
                !rt::TryStrToDate(text, dt, QString(), fs)) {
                // A date, a blank and a time in any of the usual time forms.
                const int blank = int(text.indexOf(QLatin1Char(' ')));
                if (blank < 0)
                    throw rt::EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
                dt = rt::StrToDate(text.left(blank), QString(), fs);
                dt += plugParseTime(text.mid(blank + 1).trimmed(), fs);
            }
            int y, m, d;
            rt::DecodeDate(dt, y, m, d);
            int weekday = rt::DayOfWeek(dt);
            // The day parts take the length of the text's month before they take its day.
            for (int i = 0; i < Count(); ++i) {
                TYxPlugSection* s = Getsection(i);
                if (s->DataType() == tdtD || s->DataType() == tdtDD)
                    s->StoreRange(1, TYxCustomWendrixit::DaysInMonth(m, y));
            }
            for (int i = 0; i < Count(); ++i) {
                TYxPlugSection* s = Getsection(i);
                switch (s->DataType()) {
                    case tdtD:
                    case tdtDD:
                        s->SetInternalValue(QString::number(d));
                        break;
                    case tdtM:
                    case tdtMM:
                        s->SetInternalValue(QString::number(m));
                        break;
                    case tdtYY:
                    case tdtYYYY:
                        s->SetInternalValue(QString::number(y));
                        break;
                    case tdtDDD:
                    case tdtDDDD:
                        s->SetInternalIndex(weekday);
                        s->SetInternalValue(s->DataType() == tdtDDD ? fs.ShortDayNames[weekday - 1]
                                                                    : fs.LongDayNames[weekday - 1]);
                        break;
                    case tdtMMM:
                    case tdtMMMM:
                        s->SetInternalIndex(m);
                        s->SetInternalValue(s->DataType() == tdtMMM ? fs.ShortMonthNames[m - 1]
                                                                    : fs.LongMonthNames[m - 1]);
                        break;
                    default:
                        break;
                }
            }
            // A general date shows its time too; the text's time goes to the time sections.
            if (m_editorType == tetGeneralDate)
                setTimeSections(dt);
            break;
        }
        case tetLongTime:
        case tetMediumTime:
        case tetShortTime: {
            setTimeSections(plugParseTime(text, fs));
            break;
        }
        default:
            first->SetInternalValue(intText(text));
            break;
    }
}

void TYxPlugSections::setTimeSections(rt::TDateTime dt) {
    int h, n, sec, ms;
    rt::DecodeTime(dt, h, n, sec, ms);
    for (int i = 0; i < Count(); ++i) {
        TYxPlugSection* s = Getsection(i);
        switch (s->DataType()) {
            case tdt24H:
            case tdt24HH:
                s->SetInternalValue(QString::number(h));
                break;
            case tdt12H:
            case tdt12HH:
                s->SetInternalValue(QString::number(h % 12 == 0 ? 12 : h % 12));
                break;
            case tdtAP:
            case tdtAMPM:
                s->SetInternalIndex(h >= 12 ? 1 : 0);
                break;
            case tdtN:
            case tdtNN:
                s->SetInternalValue(QString::number(n));
                break;
            case tdtS:
            case tdtSS:
                s->SetInternalValue(QString::number(sec));
                break;
            default:
                break;
        }
    }
}

// ---- building the sections of a kind ------------------------------------------------

TYxPlugSection* TYxPlugSections::addBuilt(TYxDataType kind, TAlignment alignment) {
    TYxPlugSection* s = AddSection();
    s->m_dataType = kind;
    s->m_leftSeparator.clear();
    s->m_alignment = alignment;
    s->Validate();
    return s;
}

void TYxPlugSections::RebuildEditors(TEditorType kind) {
    struct Marks {
        TYxPlugSections* s;
        bool oldRebuilding;
        ~Marks() {
            s->m_suspended = false;
            s->m_rebuilding = oldRebuilding;
        }
    } marks{this, m_rebuilding};
    m_suspended = true;
    if (kind != tetCustom) {
        m_rebuilding = true;
        Clear();
    }
    m_editorType = kind;
    if (m_control) {
        m_control->SetEditorTypeField(kind);
        m_control->SetRightAlignedField(false);
    }
    const TPlugFormatSettings& fs = FormatSettings();
    auto list = [&](TYxDataType type, TAlignment a, const QStringList& items, int spacing) {
        TYxPlugSection* s = addBuilt(type, a);
        for (const QString& item : items)
            s->GetItems()->AddNode(item);
        s->m_rightSeparator.clear();
        s->Validate();
        setSpacing(spacing);
        return s;
    };
    switch (kind) {
        case tetCustom:
            break;
        case tetSimple:
            list(tdtString, taLeftJustify, {}, 0);
            break;
        case tetMemo:
            list(tdtMultiline, taLeftJustify, {}, 0);
            break;
        case tetYesNo:
            list(tdtROList, taCenter, {QStringLiteral("No"), QStringLiteral("Yes")}, 1);
            break;
        case tetTrueFalse:
            list(tdtROList, taCenter, {QStringLiteral("False"), QStringLiteral("True")}, 1);
            break;
        case tetCheckBox:
            list(tdtCheck, taCenter, {}, 1);
            break;
        case tetInteger:
        case tetPercent: {
            TYxPlugSection* s = addBuilt(tdtInteger, taRightJustify);
            s->m_minValue = -2147483647;
            s->m_maxValue = 2147483647;
            s->m_rightSeparator = kind == tetPercent ? QStringLiteral("%") : QString();
            s->Validate();
            setSpacing(1);
            break;
        }
        case tetCurrency: {
            TYxPlugSection* whole = addBuilt(tdtInteger, taRightJustify);
            whole->m_minValue = -2147483647;
            whole->m_maxValue = 2147483647;
            whole->m_rightSeparator = QString(fs.DecimalSeparator);
            whole->Validate();
            TYxPlugSection* fraction = addBuilt(tdtInteger, taLeftJustify);
            int top = 1;
            for (int i = 0; i < fs.CurrencyDecimals; ++i)
                top *= 10;
            fraction->m_minValue = 0;
            fraction->m_maxValue = top - 1;
            fraction->Validate();
            if (m_control)
                m_control->SetRightAlignedField(true);
            setSpacing(0);
            break;
        }
        case tetButton:
            list(tdtButton, taLeftJustify, {}, 0);
            break;
        case tetImage:
            list(tdtImage, taLeftJustify, {}, 0);
            break;
        case tetImageCaption:
            list(tdtImageCaption, taLeftJustify, {}, 0);
            break;
        case tetImageMemo:
            list(tdtImageMemo, taLeftJustify, {}, 0);
            break;
        case tetColor:
            list(tdtColor, taLeftJustify, {}, 0);
            break;
        case tetDropDownCheckList:
        case tetDropDown:
        case tetDropdownTree:
            list(tdtROList, taLeftJustify, {}, 0);
            break;
        case tetDropDownList:
            list(tdtString, taLeftJustify, {}, 0);
            break;
        case tetIPAddress:
            for (int i = 0; i < 4; ++i) {
                TYxPlugSection* s = addBuilt(tdtInteger, taCenter);
                s->m_minValue = 1;
                s->m_maxValue = 255;
                s->m_leftSeparator = i ? QStringLiteral(".") : QString();
                s->m_rightSeparator.clear();
                s->Validate();
            }
            setSpacing(8);
            break;
        case tetGeneralDate:
            ScanDateTimeString(fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat, false,
                               false);
            break;
        case tetLongDate:
            ScanDateTimeString(fs.LongDateFormat, false, false);
            break;
        case tetMediumDate:
            ScanDateTimeString(fs.ShortDateFormat, true, false);
            break;
        case tetShortDate:
            ScanDateTimeString(fs.ShortDateFormat, false, false);
            break;
        case tetLongTime:
            ScanDateTimeString(fs.LongTimeFormat, false, false);
            break;
        case tetMediumTime:
            ScanDateTimeString(fs.LongTimeFormat, false, true);
            break;
        case tetShortTime:
            ScanDateTimeString(fs.ShortTimeFormat, false, false);
            break;
        case tetPassword: {
            TYxPlugSection* s = list(tdtString, taLeftJustify, {}, 0);
            s->m_passwordChar = QLatin1Char('*');
            break;
        }
        default: {
            static const char* const tokens[] = {"D",   "DD",   "DDD", "DDDD", "M", "MM",
                                                 "MMM", "MMMM", "YY",  "YYYY", "H", "HH",
                                                 "N",   "NN",   "S",   "SS"};
            int i = int(kind) - int(tetD);
            if (i >= 0 && i < 16)
                ScanDateTimeString(QLatin1String(tokens[i]), false, true);
            break;
        }
    }
}

void TYxPlugSections::ScanDateTimeString(const QString& format, bool monthAsName, bool single) {
    const TPlugFormatSettings& fs = FormatSettings();
    TYxPlugSection* current = nullptr;  // the scan attaches only to its own sections
    QChar lastToken = QLatin1Char(' ');
    bool twelveHour = false;
    const int length = int(format.size());
    auto newSection = [&](TYxDataType kind) {
        TYxPlugSection* s = AddSection();
        s->m_dataType = kind;
        s->m_leftSeparator.clear();
        s->m_alignment = taLeftJustify;
        setSpacing(1);
        s->Validate();
        current = s;
        return s;
    };
    auto startsAt = [&](int pos, const char* what) {
        return format.mid(pos, int(qstrlen(what)))
                   .compare(QLatin1String(what), Qt::CaseInsensitive) == 0;
    };
    auto makeMarker = [&](TYxDataType kind, const QStringList& items) {
        TYxPlugSection* s = (!single || !current) ? newSection(kind) : current;
        s->m_dataType = kind;
        s->m_readOnly = true;
        s->m_alignment = taLeftJustify;
        s->m_leftSeparator.clear();
        s->m_minValue = 0;
        s->m_maxValue = 1;
        for (const QString& item : items)
            s->GetItems()->AddNode(item);
        setSpacing(1);
        s->Validate();
        current = s;
    };
    int pos = 0;
    while (pos < length) {
        QChar c = format[pos];
        QChar upper = c.toUpper();
        if (c.isLetter() && c.unicode() < 128) {
            if (upper == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                upper = QLatin1Char('N');
            lastToken = upper;
        }
        if (c.unicode() < 128 && QStringLiteral("DHMNSY").contains(upper)) {
            int run = 1;
            while (pos + run < length && format[pos + run] == c)
                ++run;
            const int after = pos + run;
            switch (upper.unicode()) {
                case 'D':
                    newSection(run == 1   ? tdtD
                               : run == 2 ? tdtDD
                               : run == 3 ? tdtDDD
                               : run == 4 ? tdtDDDD
                                          : tdtInteger);
                    break;
                case 'M': {
                    int n = monthAsName ? 3 : run;
                    newSection(n == 1 ? tdtM : n == 2 ? tdtMM : n == 3 ? tdtMMM : tdtMMMM);
                    break;
                }
                case 'Y':
                    newSection(run == 2 ? tdtYY : run == 4 ? tdtYYYY : tdtInteger);
                    break;
                case 'H': {
                    bool quoted = false;
                    for (int p = after; p < length; ++p) {
                        QChar q = format[p];
                        if (q == QLatin1Char('H') || q == QLatin1Char('h'))
                            break;
                        if (q == QLatin1Char('"') || q == QLatin1Char('\'')) {
                            quoted = !quoted;
                            continue;
                        }
                        if (!quoted && (q == QLatin1Char('A') || q == QLatin1Char('a'))) {
                            if (startsAt(p, "AM/PM") || startsAt(p, "A/P") || startsAt(p, "AMPM"))
                                twelveHour = true;
                            break;
                        }
                    }
                    if (single)
                        twelveHour = false;
                    bool two = run >= 2;
                    newSection(twelveHour ? (two ? tdt12HH : tdt12H) : (two ? tdt24HH : tdt24H));
                    break;
                }
                case 'N':
                    newSection(run >= 2 ? tdtNN : tdtN);
                    break;
                case 'S':
                    newSection(run == 1 ? tdtS : run == 2 ? tdtSS : tdtInteger);
                    break;
            }
            pos = after;
            continue;
        }
        if (upper == QLatin1Char('A')) {
            if (startsAt(pos, "AM/PM")) {
                makeMarker(tdtAMPM, {QStringLiteral("AM"), QStringLiteral("PM")});
                pos += 5;
            } else if (startsAt(pos, "AMPM")) {
                makeMarker(tdtAMPM, {fs.TimeAMString, fs.TimePMString});
                pos += 4;
            } else if (!single && startsAt(pos, "A/P")) {
                makeMarker(tdtAP, {QStringLiteral("A"), QStringLiteral("P")});
                pos += 3;
            } else {
                ++pos;
            }
            if (!single)
                twelveHour = true;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int end = int(format.indexOf(c, pos + 1));
            pos = end < 0 ? length : end + 1;
            continue;
        }
        if (c == QLatin1Char('/')) {
            if (current)
                current->m_rightSeparator = QString(fs.DateSeparator);
        } else if (c == QLatin1Char(':')) {
            if (current)
                current->m_rightSeparator = QString(fs.TimeSeparator);
        } else if (current) {
            current->m_rightSeparator += c;
        }
        ++pos;
    }
}
