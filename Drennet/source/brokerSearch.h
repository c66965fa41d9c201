#pragma once

#include "rtColor.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class TAttrObject;
namespace rt {
class TStringGrid;
}

// One broker's queue positions: the buy side (attribute 120) and the sell side (121) of the
// item "BID_" + broker number, up to 40 entries each, in four columns of ten rows per side,
// with the broker's name beside the number.
class TbrokerSearch : public QWidget {
    Q_OBJECT
public:
    explicit TbrokerSearch(QWidget* owner = nullptr);
    ~TbrokerSearch() override;

    void setSymbol(const QString& text);
    QString symbol() const { return m_symbol; }
    void processBrokerMessage(TAttrObject* item);
    void brokerEnter(int key);

    void setBuyColor(rt::TColor c);
    void setBuyLabelColor(rt::TColor c);
    void setBuyTextColor(rt::TColor c);
    void setSellColor(rt::TColor c);
    void setSellLabelColor(rt::TColor c);
    void setSellTextColor(rt::TColor c);
    rt::TColor BuyColor() const { return m_buyColor; }
    rt::TColor BuyLabelColor() const { return m_buyLabelColor; }
    rt::TColor BuyTextColor() const { return m_buyTextColor; }
    rt::TColor SellColor() const { return m_sellColor; }
    rt::TColor SellLabelColor() const { return m_sellLabelColor; }
    rt::TColor SellTextColor() const { return m_sellTextColor; }
    QFont getTextFont() const;
    void setTextFont(const QFont& font);
    void resizeColumns();
    void ChooseFont();
    void setColorScheme(const QString& name);
    QString ColorScheme() const { return m_colorScheme; }

    QLineEdit* brokerEdit = nullptr;
    QLabel* brokerLabel = nullptr;
    rt::TStringGrid* brGrid = nullptr;
    QMenu* brokerMenu = nullptr;
    QAction* fontAction = nullptr;
    std::function<void(QObject* sender)> OnUpdate;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applySide(int firstCol, rt::TColor back, rt::TColor label, rt::TColor text);

    QString m_symbol;
    QString m_colorScheme;
    TAttrObject* m_brokerItem = nullptr;
    rt::TColor m_buyColor = 0, m_buyLabelColor = 0, m_buyTextColor = 0;
    rt::TColor m_sellColor = 0, m_sellLabelColor = 0, m_sellTextColor = 0;
};

// A window around one broker search; its caption names the broker shown.
class TBrokerFm : public QWidget {
    Q_OBJECT
public:
    explicit TBrokerFm(QWidget* owner = nullptr);
    TbrokerSearch* brokerSearch = nullptr;
};
extern TBrokerFm* BrokerFm;
