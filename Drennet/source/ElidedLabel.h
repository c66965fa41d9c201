#pragma once

#include <QLabel>

// A one-line label whose text, when longer than its room, ends in an ellipsis instead of
// running past the window's edge; it asks its layout for no more width than a few letters,
// so a long name never widens the row that holds it. text() stays the whole text.
class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    QSize minimumSizeHint() const override;
    // The text as drawn in the label's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
