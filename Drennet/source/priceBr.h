#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QSplitter;
class TAttrObject;
namespace Fennick {
class TColorCombobox;
}

// A one-line quote: a code picker and four values of the chosen instrument, for places where
// space is short. The program drives it with setSymbol, or with setListSymbol to offer the
// members of a symbol group in the picker.
class TpriceBr : public QWidget {
    Q_OBJECT
public:
    explicit TpriceBr(QWidget* owner = nullptr);
    ~TpriceBr() override;

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& code);
    QString listSymbol() const { return m_listSymbol; }
    void setListSymbol(const QString& key);
    int pricePrecision = -1;

    // Attribute slots 1 to 4; a negative id leaves its label empty and hidden. Other slots
    // read as -1 and are not written.
    int getAttrs(int slot) const;
    void setAttrs(int slot, int id);

    // Listener of the current item: redraws the four labels.
    void processMessage(void* sender);
    // A symbol group completed: its members fill the picker, the first is shown.
    void processComplete(const QStringList& members);

    QWidget* Panel1;
    Fennick::TColorCombobox* itemBox;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QSplitter* splitter;

    TAttrObject* currentItem() const { return m_item; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterSymbol();
    void symbolChange(int index);
    void stopListening();
    void stopWaitingForList();
    QLabel* label(int slot) const;

    QString m_symbol;
    QString m_listSymbol;
    QString m_awaitedList;
    bool m_showSymbol = true;
    bool m_fillingPicker = false;
    std::array<int, 4> m_attrs{3, 48, 38, 33};
    TAttrObject* m_item = nullptr;
};
