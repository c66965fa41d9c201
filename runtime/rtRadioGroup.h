#pragma once

#include <QGroupBox>
#include <QList>
#include <QString>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace rt {

// A group of radio buttons, one per item, at most one of them chosen (index -1: none).
// Items fill the columns top to bottom, then the next column, as the platform's radio
// group lays them out.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    void addItem(const QString& caption);
    void clear();
    int count() const { return int(m_buttons.size()); }
    int currentIndex() const { return m_index; }
    // -1, or an index outside the items, chooses none.
    void setCurrentIndex(int index);
    QString currentText() const;
    QString itemText(int index) const;
    QRadioButton* button(int index) const { return m_buttons.value(index); }
    void setColumns(int columns);
    int columns() const { return m_columns; }

signals:
    // Whenever the chosen item changes, by the user or by the program.
    void currentIndexChanged(int index);
    // Only when the user picks an item.
    void activated(int index);

private:
    void arrange();
    void picked(int index);

    QButtonGroup* m_group;
    QGridLayout* m_layout;
    QList<QRadioButton*> m_buttons;
    int m_index = -1;
    int m_columns = 1;
};

}  // namespace rt
