#pragma once

#include "ChangeNotifier.h"

#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QSplitter;
class QWidget;
class TAccountEdit;
class TFrameKx2Base;
class TKx2BaseFlyGridView;
class TzubOrder;

// What the dealer's two-grid order views (combine, trade allocation) share: the account bar
// with its Show All box, the captioned grid panels, the account selection they follow, the
// listeners they keep and their colours.
namespace DealerOrderViews {

// An order of the managed-order system (FMS), which the dealer combines and allocates.
bool IsFmsOrder(const TzubOrder* order);

// A resource text in the user's language.
QString Text(const char* key);
QString LoggedUser();

struct AccountBar {
    QLabel* label = nullptr;
    TAccountEdit* edit = nullptr;
    QCheckBox* showAll = nullptr;
};
// "Panel1": the "Account" label, the entry (bold, 137 wide) and "Show All". Leaving the entry
// with a new account publishes it as the selection (tag 10).
QWidget* BuildAccountBar(QWidget* owner, AccountBar& bar, const std::function<QString()>& current);

// A panel in the splitter: a caption (and an optional second label beside it) over a grid.
TKx2BaseFlyGridView* AddGridPanel(QSplitter* splitter, const char* name, QLabel*& caption,
                                  const QString& text, QLabel** info = nullptr);

// The account selection (tag 10) as these views take it: false when the view keeps its own
// account (AcctIndependent and another account chosen); otherwise the entry and account
// follow the selection.
bool TakeSelectedAccount(QString& account, TAccountEdit* edit);

struct Listeners {
    std::function<void()> onAccount;
    std::function<void(TObjectRef record)> onOrderList;
    std::function<void()> onColour;
};
// The account channel, the order list and CID_COLORUPDATE; announces the view's alert handle
// on addHandleChannel. The order-list callback goes with the view.
void Listen(TFrameKx2Base* view, const QString& addHandleChannel, const Listeners& listeners,
            TNotifyHandle& accountHandle, TNotifyHandle& colourHandle);

// The view's fonts on its grids, which sort by a title click.
void SetUpGrids(TFrameKx2Base* view, std::initializer_list<TKx2BaseFlyGridView*> grids);

// The "OrderNum" of a view's parameters (one comma text of name=value pairs), or empty.
QString OrderNumParam(const QStringList& params);

// The view's colours on itself, its "PanelN" children, labels, the Show All box, the entry and
// the grids.
void ApplyColours(TFrameKx2Base* view, std::initializer_list<QLabel*> labels,
                  const AccountBar& bar, std::initializer_list<TKx2BaseFlyGridView*> grids);

}  // namespace DealerOrderViews
