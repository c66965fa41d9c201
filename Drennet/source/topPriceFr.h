#pragma once

#include <QStringList>
#include <QWidget>

class TAttrObject;
class TcolList;
class TmultiPriceFr;
namespace Fennick {
class TColorCombobox;
}

// One ranking list of the distribution server (top gainers, losers, most active) in an
// embedded watch list. A ranking is a market-data item whose attributes 200, 201, ... hold
// the symbols in rank order; the watch list subscribes each of them as usual.
class TTopPriceFr : public QWidget {
    Q_OBJECT
public:
    explicit TTopPriceFr(QWidget* owner = nullptr);
    ~TTopPriceFr() override;

    void setupChoices();
    void setSymbol(const QString& code);
    QString currentKey() const { return m_currentKey; }
    void topChange();
    void processMessage(TAttrObject* item);
    void setColumns();
    // Builds the column sets shared by every top-movers frame ("Up", "Down", "Volume",
    // "Turnover"); run again when the language changes so headers follow it.
    static void setupDefaultColumns();

    Fennick::TColorCombobox* topBox = nullptr;
    TmultiPriceFr* multiPrice = nullptr;
    // code=caption lines, in the order of the combo box.
    QStringList choices;

private:
    QString m_currentKey;
    TAttrObject* m_listItem = nullptr;
};

// A window around one top-movers frame.
class TTopPriceFm : public QWidget {
    Q_OBJECT
public:
    explicit TTopPriceFm(QWidget* owner = nullptr);
    TTopPriceFr* TopPrice = nullptr;
};
extern TTopPriceFm* TopPriceFm;
