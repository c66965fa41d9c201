/*
 * Shows one price item as rows of label and formatted value and keeps them current. setColList
 * sets up the rows and labels, setData chooses the item and subscribes to its updates, and each
 * update runs refreshData, which fills the value column. The two setters may come in either order,
 * as refreshData does nothing until both list and item are set.
 */
#include "detailFr.h"

#include "PriceSource.h"
#include "multiPriceFormat.h"

#include <QVBoxLayout>

#include <cmath>

TdetailFr::TdetailFr(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("detailFr"));
    grid = new rt::TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColCount(2);
    grid->setRowCount(0);
    grid->setAlignment(rt::alRight);
    QFont f(QStringLiteral("Fixedsys"));
    f.setPointSize(9);
    grid->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
}

TdetailFr::~TdetailFr() {
    // The update callback captures this, so it must be removed before the frame goes.
    if (m_item && TPriceSource::last())
        TPriceSource::last()->DeleteOnData(m_item, this);
}

void TdetailFr::setData(TAttrObject* item) {
    TPriceSource* source = TPriceSource::last();
    if (m_item && source)
        source->DeleteOnData(m_item, this);
    m_item = item;
    if (m_autoUpdate && item && source)
        source->AddOnData(item, this, [this](TAttrObject*) { processMessage(nullptr); });
    refreshData();
}

void TdetailFr::setColList(const TcolList* list) {
    // A formatter assigned before this call is kept.
    if (!formatter)
        formatter = [](const TAttrObject* item, int attr, int precision) {
            return multiPriceAttrMap(item, attr, precision, false, 0);
        };
    // The frame keeps the pointer, not a copy, so the list must outlive its use here.
    m_list = list;
    int rows = list ? list->getCount() : 0;
    grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        grid->setCells(0, r, list->getColInfo(r)->showLabel);
    QFont f = grid->font();
    // A font sized in pixels reports -1 as its point size, hence the fallback. Size 9 with ratio
    // 1.75 gives 15.75, rounded up to 16.
    int size = std::abs(f.pointSize() > 0 ? f.pointSize() : f.pixelSize());
    grid->setDefaultRowHeight(int(std::ceil(size * PriceFrame_Default_Font_Ratio)));
    if (m_item)
        refreshData();
    fitColumns();
    setFixedSize(grid->GridWidth(), grid->GridHeight());
}

bool TdetailFr::fitColumns() {
    // Labels such as "Expiration" and values such as dates are wider than the designed
    // columns in most fonts; a cut value would read as another value.
    bool grew = false;
    for (int c = 0; c < 2; ++c) {
        // Columns only ever grow here, so the width does not jump back and forth as values change.
        const int wanted = qMax(grid->DefaultColWidth(), grid->ContentWidth(c));
        if (wanted > grid->ColWidths(c)) {
            grid->setColWidths(c, wanted);
            grew = true;
        }
    }
    return grew;
}

void TdetailFr::refreshData() {
    if (!m_list || !m_item)
        return;
    setWindowTitle(m_item->key + QStringLiteral(" Detail"));
    for (int r = 0; r < m_list->getCount(); ++r) {
        PColinfo c = m_list->getColInfo(r);
        grid->setCells(1, r, formatter ? formatter(m_item, c->attr, c->precision) : QString());
    }
    // A value that outgrows its column widens the frame, and with it the window around it.
    if (fitColumns() && grid->GridWidth() > width())
        setMinimumWidth(grid->GridWidth());
}

void TdetailFr::processMessage(void*) {
    refreshData();
}
