#pragma once

#include <QLineEdit>

// The line edit of an editable box whose caption may be longer than the box: while the
// user is not in it, a text wider than its room is drawn from its start and ends in an
// ellipsis, and the whole text is its tool tip; with the focus it edits the whole text as
// any line edit does. text() stays the whole text.
class TElidedLineEdit : public QLineEdit {
public:
    explicit TElidedLineEdit(QWidget* parent = nullptr);

    // The text as drawn in the edit's present width while it has no focus.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect textRoom() const;
    bool fits() const;
    void renewToolTip();
};
