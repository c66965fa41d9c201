#include "PlugColumn.h"

#include <QPainter>

#include "zubLog.h"

TPlugColumn::TPlugColumn(TEditorType kind)
    : m_kind(kind), m_sections(std::make_unique<TYxPlugSections>(nullptr)) {
    m_sections->SetFormatSettings(&Settings);
    m_sections->RebuildEditors(kind);
}

TPlugColumn::~TPlugColumn() = default;

void TPlugColumn::SetEditorType(TEditorType kind) {
    m_kind = kind;
    m_sections->RebuildEditors(kind);
}

bool TPlugColumn::PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) {
    if (m_sections->Count() == 0)
        return false;
    TYxPlugSection* s = m_sections->Getsection(0);
    QString text =
        s->DataType() == tdtButton && !ButtonCaption.isEmpty() ? ButtonCaption : cell.text;
    TYxPlugSections::DrawOptions o;
    o.focus = cell.focused;
    o.useText = true;
    o.enabled = cell.enabled;
    o.images = Images.isEmpty() ? nullptr : &Images;
    painter.setPen(cell.foreground);
    painter.setBrush(cell.background);
    try {
        m_sections->DrawEditorImage(painter, text, cell.rect, 0, o);
    } catch (const rt::Exception& e) {
        // A bad value stops this cell's paint, not the grid's.
        zubLogMsg(QStringLiteral("Plug column paint: ") + e.message(), zubLogWarning);
    }
    return true;
}

bool TPlugColumn::MouseDown(rt::TTreeGrid* grid, const rt::TTreeGridCell& cell, const QPoint&,
                            Qt::MouseButton button) {
    TYxPlugSection* s = m_sections->Getsection(0);
    if (!s || s->DataType() != tdtButton || button != Qt::LeftButton)
        return false;
    if (cell.text == QLatin1String("_FLYCBXDISABLE"))
        return true;
    if (OnButtonClick)
        OnButtonClick(grid, cell.col, cell.row, pbSectionButton);
    return true;
}

bool TPlugColumn::EditOnClick(const rt::TTreeGridCell& cell) const {
    TYxPlugSection* s = m_sections->Getsection(0);
    return s && s->DataType() == tdtCheck && cell.text != QLatin1String("_FLYCBXDISABLE");
}

QWidget* TPlugColumn::CreateEditor(rt::TTreeGrid* grid, const rt::TTreeGridCell& cell) {
    TYxPlugSection* model = m_sections->Getsection(0);
    if (!model || model->DataType() == tdtButton || model->ReadOnly() ||
        cell.text == QLatin1String("_FLYCBXDISABLE"))
        return nullptr;
    auto* editor = new TYxWendrixit(grid->viewport(), &Settings);
    editor->setFrameStyle(QFrame::NoFrame);
    editor->SetColor(model->Color());
    editor->SetFontColor(model->FontColor());
    editor->SetImages(Images);
    editor->SetButtonType(ButtonType);
    editor->SetEditorType(m_kind);
    for (int i = 0; i < m_sections->Count() && i < editor->Sections()->Count(); ++i) {
        TYxPlugSection* from = m_sections->Getsection(i);
        TYxPlugSection* to = editor->Sections()->Getsection(i);
        to->Assign(from);
        to->SetCustomDrawOn(from->CustomDrawOn());
        to->SetTickColor(from->TickColor());
        to->SetBorderColor(from->BorderColor());
    }
    editor->SetText(cell.text);
    return editor;
}

void TPlugColumn::EditorDone(rt::TTreeGrid* grid, QWidget* widget, const rt::TTreeGridCell& cell,
                             bool accept) {
    auto* editor = qobject_cast<TYxCustomWendrixit*>(widget);
    if (!accept || !editor || !cell.node)
        return;
    if (editor->DropdownVisible())
        editor->CloseUp(true);
    TYxPlugSection* first = editor->Sections()->Getsection(0);
    QString text = first && first->DataType() == tdtCheck
                       ? QString::number(first->ItemIndex() == 1 ? 1 : 0)
                       : editor->GetText();
    if (text == cell.node->NodeText(cell.col))
        return;
    cell.node->SetNodeText(cell.col, text);
    if (grid->OnSetText)
        grid->OnSetText(cell.node, cell.col, text);
}

bool TPlugColumn::EditorWantsKey(QWidget* widget, int key) const {
    auto* editor = qobject_cast<TYxCustomWendrixit*>(widget);
    return editor && editor->DropdownVisible() && key != Qt::Key_Tab;
}

std::shared_ptr<TPlugColumn> SetPlugColumn(rt::TTreeGrid* grid, int col, TEditorType kind) {
    auto handler = std::make_shared<TPlugColumn>(kind);
    grid->Column(col).Handler = handler;
    grid->ColumnsChanged();
    return handler;
}
