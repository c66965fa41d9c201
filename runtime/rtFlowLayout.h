#pragma once

// A row of controls that wraps onto further lines when its width runs out, as a wrapping
// tool bar does: each control keeps its own size, lines follow each other top down, and the
// row asks for the height its lines take at the width it is given.

#include <QLayout>
#include <QList>

namespace rt {

class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget* parent, int spacing = 2);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    // All controls on one line.
    QSize sizeHint() const override;
    // The widest control alone.
    QSize minimumSize() const override;

private:
    // Lays the items out in rect (or only measures); answers the height the lines take.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
};

}  // namespace rt
