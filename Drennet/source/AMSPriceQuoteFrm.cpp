/*
 * Builds a compact quote panel, with a fixed-width price column on the left and a stretching grid
 * of figures on the right, and reports mouse releases through callbacks that its owner fills in.
 * It keeps no market data itself: labels and cells are public and written from outside, and
 * clearValues blanks the value cells. The static lookups turn a grid cell into an attribute
 * number, so a host can go from a click position to a cell and on to an attribute.
 */
#include "AMSPriceQuoteFrm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

TAMSPriceQuoteFrm::TAMSPriceQuoteFrm(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("AMSPriceQuoteFrm"));
    pLeft = new QWidget(this);
    pLeft->setObjectName(QStringLiteral("pLeft"));
    pLeft->setFixedWidth(310);
    pLast = new QWidget(pLeft);
    pLast->setObjectName(QStringLiteral("pLast"));
    pLastPrice = new QLabel(pLast);
    pLastPrice->setObjectName(QStringLiteral("pLastPrice"));
    // Values and times come from the server: shown as sent, never read as markup.
    pLastPrice->setTextFormat(Qt::PlainText);
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    pLastPrice->setFont(bold);
    // A QLabel has no click signal, so its releases are caught in eventFilter.
    pLastPrice->installEventFilter(this);
    pChange = new QLabel(pLast);
    pChange->setObjectName(QStringLiteral("pChange"));
    pChange->setTextFormat(Qt::PlainText);
    auto* last = new QVBoxLayout(pLast);
    last->setContentsMargins(4, 2, 4, 2);
    last->addWidget(pLastPrice);
    last->addWidget(pChange);

    PriceGrid = new rt::TStringGrid(pLeft);
    PriceGrid->setObjectName(QStringLiteral("PriceGrid"));
    PriceGrid->setColCount(4);
    PriceGrid->setRowCount(3);
    PriceGrid->setAlignment(rt::alRight);
    lTime = new QLabel(pLeft);
    lTime->setObjectName(QStringLiteral("lTime"));
    lTime->setTextFormat(Qt::PlainText);
    auto* left = new QVBoxLayout(pLeft);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(pLast);
    left->addWidget(PriceGrid);
    left->addWidget(lTime);
    left->addStretch();

    InfoGrid = new rt::TStringGrid(this);
    InfoGrid->setObjectName(QStringLiteral("InfoGrid"));
    InfoGrid->setColCount(5);
    InfoGrid->setRowCount(4);
    InfoGrid->setAlignment(rt::alCenter);
    const int heights[] = {24, 50, 24, 50};
    for (int r = 0; r < 4; ++r)
        InfoGrid->setRowHeights(r, heights[r]);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pLeft);
    layout->addWidget(InfoGrid, 1);

    // The callback is tested at each release, not when the lambda is made, so the owner may set or
    // replace it after construction.
    PriceGrid->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) {
        if (OnPriceGridMouseUp)
            OnPriceGridMouseUp(pos);
    };
    InfoGrid->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint pos) {
        if (OnInfoGridMouseUp)
            OnInfoGridMouseUp(pos);
    };
}

// Rows 0 and 2 split into a left and a right pair of columns: (1, 0) gives 1, (2, 0) gives 2 and
// (3, 2) gives 19. Row 1 stands for nothing and gives 0.
int TAMSPriceQuoteFrm::priceGridAttr(int col, int row) {
    if (row == 0)
        return col <= 1 ? 1 : 2;
    if (row == 2)
        return col <= 1 ? 16 : 19;
    return 0;
}

int TAMSPriceQuoteFrm::infoGridAttr(int col, int row) {
    static const int upper[] = {133, 37, 32, 31, 3};
    static const int lower[] = {3, 3, 3, 131, 132};
    if (col < 0 || col > 4)
        return 0;
    // A label row and the value row under it share a table, so a click on either means the same:
    // (1, 0) and (1, 1) both give 37, (4, 3) gives 132.
    return row <= 1 ? upper[col] : lower[col];
}

void TAMSPriceQuoteFrm::clearValues() {
    pLastPrice->clear();
    pChange->clear();
    lTime->clear();
    for (int c : {1, 3}) {
        PriceGrid->setCells(c, 0, QString());
        PriceGrid->setCells(c, 1, QString());
    }
    for (int c = 0; c < 4; ++c)
        PriceGrid->setCells(c, 2, QString());
    for (int c = 0; c < 5; ++c) {
        InfoGrid->setCells(c, 1, QString());
        InfoGrid->setCells(c, 3, QString());
    }
}

bool TAMSPriceQuoteFrm::eventFilter(QObject* watched, QEvent* event) {
    // Without a handler the release goes on to the base class; with one it is consumed here and
    // the label never sees it.
    if (watched == pLastPrice && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && OnLastPriceClick) {
        OnLastPriceClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
