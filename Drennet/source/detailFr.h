#pragma once

#include "colList.h"
#include "rtStringGrid.h"

#include <QWidget>

#include <functional>

class TAttrObject;

// One item as a two-column table: each column definition's label and the attribute's text.
class TdetailFr : public QWidget {
    Q_OBJECT
public:
    using TFormatter = std::function<QString(const TAttrObject* item, int attr, int precision)>;

    explicit TdetailFr(QWidget* owner = nullptr);
    ~TdetailFr() override;

    void setData(TAttrObject* item);
    void setColList(const TcolList* list);
    void refreshData();
    void processMessage(void* sender);

    rt::TStringGrid* grid;
    TFormatter formatter;

private:
    // Widens both columns to their widest label or value; answers whether one grew.
    bool fitColumns();

    TAttrObject* m_item = nullptr;
    const TcolList* m_list = nullptr;
    bool m_autoUpdate = true;
};
