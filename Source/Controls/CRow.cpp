/*
 * Places up to three panes in a left-aligned row and fixes the row's size to fit them, skipping
 * null panes so that the rest close up.
 */
#include "CRow.h"

#include "CPane.h"

#include <QHBoxLayout>

#include <algorithm>

TCRow::TCRow(QWidget* owner) : QFrame(owner) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    m_flow = new QHBoxLayout(this);
    m_flow->setContentsMargins(3, 3, 3, 3);
    m_flow->setSpacing(0);
    m_flow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TCRow::SetupPanes(TCPane* left, TCPane* middle, TCPane* right) {
    Left = left;
    Middle = middle;
    Right = right;
    // The 6 is the left and right margins together: panes of 80 x 21 and 94 x 25 make a row of 180
    // x 31.
    int width = 6, height = 0;
    for (TCPane* pane : {left, middle, right})
        if (pane) {
            width += pane->width();
            height = std::max(height, pane->height());
        }
    setFixedSize(width, height + 6);
    for (TCPane* pane : {left, middle, right})
        if (pane)
            m_flow->addWidget(pane, 0, Qt::AlignTop);
}
