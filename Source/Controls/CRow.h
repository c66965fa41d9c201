#pragma once

#include <QFrame>

class QHBoxLayout;
class TCPane;

// One row of a customisable ticket: up to three panes side by side, left to right in the
// order given, with 3 pixels of frame around them.
class TCRow : public QFrame {
    Q_OBJECT
public:
    explicit TCRow(QWidget* owner = nullptr);
    void SetupPanes(TCPane* left, TCPane* middle, TCPane* right);

    TCPane* Left = nullptr;
    TCPane* Middle = nullptr;
    TCPane* Right = nullptr;

private:
    QHBoxLayout* m_flow = nullptr;
};
