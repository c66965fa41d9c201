/*
 * Keeps a list of radio buttons, a button group and a grid in step with one current index. A
 * button's place in m_buttons is also its id in the group, so a click gives the index directly.
 * Clicks, setCurrentIndex and clear pass through picked, which stores the index and signals only
 * real changes.
 */
#include "rtRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace rt {

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this)), m_layout(new QGridLayout(this)) {
    m_layout->setContentsMargins(4, 2, 4, 2);
    m_layout->setSpacing(2);
    // idClicked does not fire for setChecked, so setCurrentIndex emits no activated. picked runs
    // first, so a handler of activated already reads the new index.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        picked(id);
        emit activated(id);
    });
}

void TRadioGroup::addItem(const QString& caption) {
    auto* button = new QRadioButton(caption, this);
    button->setObjectName(QStringLiteral("%1_%2").arg(objectName()).arg(m_buttons.size()));
    m_group->addButton(button, int(m_buttons.size()));
    m_buttons << button;
    arrange();
}

void TRadioGroup::clear() {
    for (QRadioButton* button : m_buttons) {
        m_group->removeButton(button);
        delete button;
    }
    m_buttons.clear();
    // Comes after the list is emptied, so a handler of currentIndexChanged finds count() at 0.
    picked(-1);
}

void TRadioGroup::setCurrentIndex(int index) {
    if (index < 0 || index >= count())
        index = -1;
    if (index >= 0) {
        m_buttons[index]->setChecked(true);
    } else {
        // An exclusive group keeps one button down: none chosen needs it lifted for a moment.
        m_group->setExclusive(false);
        for (QRadioButton* button : m_buttons)
            button->setChecked(false);
        m_group->setExclusive(true);
    }
    picked(index);
}

QString TRadioGroup::currentText() const {
    return itemText(m_index);
}

QString TRadioGroup::itemText(int index) const {
    const QRadioButton* button = m_buttons.value(index);
    return button ? button->text() : QString();
}

void TRadioGroup::setColumns(int columns) {
    m_columns = std::max(1, columns);
    arrange();
}

void TRadioGroup::arrange() {
    for (QRadioButton* button : m_buttons)
        m_layout->removeWidget(button);
    // Rounds up: 5 items in 2 columns need 3 rows, so items 0 to 2 fill the first column and 3 and
    // 4 the second.
    const int rows = (count() + m_columns - 1) / m_columns;
    for (int i = 0; i < count(); ++i)
        m_layout->addWidget(m_buttons[i], rows ? i % rows : 0, rows ? i / rows : 0);
}

void TRadioGroup::picked(int index) {
    if (index == m_index)
        return;
    m_index = index;
    emit currentIndexChanged(index);
}

}  // namespace rt
