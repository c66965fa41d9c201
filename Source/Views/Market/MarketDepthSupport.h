#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QWidget;
class TElHashList;
class TPriceSource;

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

}  // namespace MarketDepthSupport
