#pragma once

#include <memory>

#include "Wendrixit.h"
#include "rtTreeGrid.h"

// A tree-grid column that carries plug sections: its cells are painted by
// DrawEditorImage with the cell text, edited by a plug edit of the column's editor kind,
// and its button sections raise OnButtonClick. Hosts read and set the sections directly
// (Getsection(0), then the colour and flag setters), as they do for any plug edit.
class TPlugColumn : public rt::TTreeGridCellHandler {
public:
    explicit TPlugColumn(TEditorType kind = tetSimple);
    ~TPlugColumn() override;

    TYxPlugSections* Sections() const { return m_sections.get(); }
    TEditorType EditorType() const { return m_kind; }
    void SetEditorType(TEditorType kind);
    // The caption of a button section, drawn in every cell of the column.
    QString ButtonCaption;
    TButtonType ButtonType = tbtNone;
    TPlugFormatSettings Settings;
    TPlugImageList Images;
    TButtonClickEvent OnButtonClick;

    bool PaintCell(QPainter& painter, const rt::TTreeGridCell& cell) override;
    bool MouseDown(rt::TTreeGrid* grid, const rt::TTreeGridCell& cell, const QPoint& pos,
                   Qt::MouseButton button) override;
    bool EditOnClick(const rt::TTreeGridCell& cell) const override;
    QWidget* CreateEditor(rt::TTreeGrid* grid, const rt::TTreeGridCell& cell) override;
    void EditorDone(rt::TTreeGrid* grid, QWidget* editor, const rt::TTreeGridCell& cell,
                    bool accept) override;
    bool EditorWantsKey(QWidget* editor, int key) const override;

private:
    TEditorType m_kind;
    std::unique_ptr<TYxPlugSections> m_sections;
};

// Makes a grid column a plug column of the given kind and returns its handler.
std::shared_ptr<TPlugColumn> SetPlugColumn(rt::TTreeGrid* grid, int col, TEditorType kind);
