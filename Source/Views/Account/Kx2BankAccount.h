#pragma once

#include "ChangeNotifier.h"

#include <QDialog>
#include <QString>

class QFrame;
namespace rt {
class TStringGrid;
}

// The bank accounts registered for one trading account with their binding state; refills
// itself while open when the account model reports a change of that account.
class TBankAccountForm : public QDialog {
    Q_OBJECT
public:
    explicit TBankAccountForm(QWidget* owner = nullptr);
    ~TBankAccountForm() override;

    void SetAccount(const QString& accountId);
    void ProcessUpdate(TObjectRef obj);
    QString AccountId() const { return m_accountId; }
    static QString GetEDDABindingStatusMap(int status);

    QFrame* Panel2 = nullptr;
    rt::TStringGrid* StringAlignGrid1 = nullptr;

private:
    void PrintGrid(class TAccount* account);
    void updateColor();

    QString m_accountId;
    TNotifyHandle m_modelHandle;
};
