#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QWidget;
class TElHashList;
class TPriceSource;
class TsubList;

// What the depth and China quote views share: the order-depth source the main window binds,
// the user's exchange order numbers that mark own orders in the order books, the decimals
// of a tick ladder, and the symbol box of the views.
namespace MarketDepthSupport {

// Makes the source both order-depth frame classes subscribe through (the order-depth server's
// manager); nullptr lets them use the program's price source.
void bindOrderDepthSource(TPriceSource* source);

// The exchange order numbers of the session's orders, kept as the order list changes; keys
// only. Lives for the rest of the run.
TElHashList* ownOrderNumbers();

// The most decimals of a tick ladder; -1 when it is not known.
int ladderDecimals(const QString& spreadID);

// An editable symbol box: Enter hands its trimmed text over. A text holding "|", CR or LF
// never reaches a subscription.
QComboBox* symbolBox(QWidget* parent, std::function<void(const QString&)> onEnter);

// Asks for the group list of a name. A complete list goes to onComplete at once and nullptr
// comes back; otherwise onComplete waits on it (under the owner and procedure), waitText is
// logged and the list comes back so that the caller can drop the wait.
TsubList* awaitList(const QString& name, const void* owner, const QByteArray& procedure,
                    std::function<void(TsubList*)> onComplete, const QString& waitText);
// Takes the listener off the list (if any) and forgets the list.
void dropList(TsubList*& list, const void* owner, const QByteArray& procedure);
// The list's members, without the empty ones when asked.
QStringList members(const TsubList* list, bool nonEmptyOnly);
// Selects the text in the box when it lists it; tells whether it did.
bool selectText(QComboBox* box, const QString& text);

}  // namespace MarketDepthSupport
