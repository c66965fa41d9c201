#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

// The customisable tickets' item keys and the names the user reads for them.
namespace CustomTicketItems {
QString DisplayName(const QString& key);  // the key itself when it names no item
QString KeyOf(const QString& displayName);
QString KeyForm(const QString& text);  // the item key a text names in any case, or empty
}  // namespace CustomTicketItems

// "Customize Order Ticket": the mode of a customisable ticket and which of its items it
// shows, in which order. The ticket hears the choice through OnApply when OK is pressed.
class TCustomizeOrderTicketForm : public QDialog {
    Q_OBJECT
public:
    using TApplyEvent = std::function<void(QObject* sender, const QString& mode, const QStringList& items)>;

    TCustomizeOrderTicketForm(QWidget* owner, const QStringList& mandatoryItems,
                              const QStringList& activeItems, const QStringList& configuredItems);

    void SetMode(const QString& mode);
    void BtnAddClick();
    void BtnDelClick();
    void BtnUpClick();
    void BtnDownClick();
    void BtnOKClick();
    void btncancelClick();

    // Shows the form modally through the package's modal entry point (which tests answer).
    static int ShowModal(TCustomizeOrderTicketForm& form);

    TApplyEvent OnApply;
    QLabel *lMode, *lDefaultItem, *lCustomizedItem;
    QListWidget *lbMode, *lbDefault, *lbCustomized;
    QPushButton *BtnAdd, *BtnDel, *BtnUp, *BtnDown, *BtnOK, *btncancel;

private:
    QStringList FMandatoryItems;
};
