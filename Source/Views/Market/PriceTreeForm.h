#pragma once

#include "ChangeNotifier.h"

#include <QDialog>

#include <functional>

class QWidget;
class TPriceTreeFrm;
class TPriceTreeNode;

namespace Fennick {
class TColorButton;
}

// A picker window around the product tree: the user chooses an exchange, browses its tree
// and picks one contract, which goes to OnSelectSymbol.
class TPriceTree : public QDialog {
    Q_OBJECT
public:
    explicit TPriceTree(QWidget* owner = nullptr);
    ~TPriceTree() override;

    void HandleDbClickPrcTree(TPriceTreeNode* node);
    void btnOKClick();
    void btnCancelClick();
    void updateColor();
    TPriceTreeFrm* Tree() const { return m_tree; }

    QWidget* TreePanel = nullptr;
    QWidget* buttonPanel = nullptr;
    Fennick::TColorButton* btnOK = nullptr;
    Fennick::TColorButton* btnCancel = nullptr;
    std::function<void(const QString& symbol)> OnSelectSymbol;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateExchList(TObjectRef event);
    void FormShow();

    TPriceTreeFrm* m_tree = nullptr;
    TNotifyHandle m_exchangeHandle;
};
