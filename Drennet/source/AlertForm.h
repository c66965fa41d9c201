#pragma once

#include "Persistent.h"
#include "rtColor.h"

#include <QWidget>

#include <map>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TAttrObject;
namespace rt {
class TStringGrid;
}

enum TAlertMatch { alNone = 0, alLow = 1, alHigh = 2 };

// One price alert: an upper and a lower limit of a symbol's last price (0: no limit). The
// published properties travel in the alert file.
class TAlert : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(double high MEMBER high)
    Q_PROPERTY(double low MEMBER low)
public:
    Q_INVOKABLE explicit TAlert(QObject* owner = nullptr) : TComponent(owner) {}

    TAlertMatch fitAlert(const TAttrObject* item);
    QString getName();

    QString symbol;
    double high = 0;
    double low = 0;
    // Whether a limit was reached since it was last set.
    bool upHit = false;
    bool downHit = false;

private:
    QString nameCache;
    TAttrObject* staticItem = nullptr;
};

// The per-user price alerts, "Pricing Alert List": one row per symbol with its limits, kept
// in "alert.alt" in the working folder. Watch lists check each repainted row against it.
class TAlert_Form : public QWidget {
    Q_OBJECT
public:
    explicit TAlert_Form(QWidget* owner = nullptr);
    ~TAlert_Form() override;

    void editSymbol(const QString& symbol);
    TAlert* alertOf(const QString& symbol) const;
    int FindCode(const QString& symbol) const;
    TAlertMatch fitAlert(const TAttrObject* item);
    // The check of a repainted row: prompts when a limit has just been reached (prompt mode)
    // and answers the match when the row is to be coloured (colour mode), else alNone.
    TAlertMatch checkRow(const QString& symbol, const TAttrObject* item);
    void initConfig();
    void saveConfig();
    // False when a record could not be read (the alerts before it stay).
    bool load();
    bool save();
    void showAlert();
    void setColorScheme(const QString& name);
    void setAlternateColor(rt::TColor c);
    void setLabelColor(rt::TColor c);
    void showMessage(const QString& text);
    void AlertEdited(int col, int row);
    void deleteClick();
    void Button2Click();
    void FormClose();
    int count() const { return int(alerts.size()); }

    rt::TStringGrid* AlertGrid = nullptr;
    QCheckBox* saveCheck = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* Button2 = nullptr;
    QRadioButton* rbtnPrompt = nullptr;
    QRadioButton* rbtnChangeColor = nullptr;
    QString fileName = QStringLiteral("alert.alt");

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Sorted without regard to case, as the list is shown.
    std::map<QString, std::unique_ptr<TAlert>> alerts;
    rt::TColor m_alternateColor = rt::clWindow;
    rt::TColor m_labelColor = 0x00FFF6EC;
    QString m_colorScheme;
};

// The program's alert list; nil until the program creates it.
extern TAlert_Form* Alert_Form;
