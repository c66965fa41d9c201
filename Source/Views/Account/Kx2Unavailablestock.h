#pragma once

#include "ChangeNotifier.h"

#include <QDialog>

class QLabel;
class QWidget;
class TFrameKx2Base;
class TPositionListClass;
namespace rt {
class TStringGrid;
}

// The stocks of one account that are not free for sale, with their quantities, kept
// current while the window is open. Opened by the extended position view, not a view of
// its own.
class TUnavailableStock : public QDialog {
    Q_OBJECT
public:
    explicit TUnavailableStock(QWidget* owner = nullptr);
    ~TUnavailableStock() override;

    // Shows the account's unavailable stock modally: the calling order of the position view.
    static void Show(const QString& account, QWidget* parent);

    void PrintGrid(const TPositionListClass* positions);
    void ProcessUpdate(TObjectRef event, TObjectRef portfolio);
    void updateColor();
    void updateFont();

    QLabel* laccount = nullptr;
    QLabel* nAccount = nullptr;
    rt::TStringGrid* StringAlignGrid1 = nullptr;

private:
    TFrameKx2Base* m_scheme = nullptr;  // reads the user's colours and fonts
    QWidget* Panel1 = nullptr;
    TNotifyHandle m_listener;
};
