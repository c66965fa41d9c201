#pragma once

#include <QByteArray>
#include <QString>

class QObject;

namespace testpeer {

class OrderServerSimulator;

// A list fixture file of the order server (spanfile.txt, scinfo.txt): its "row" lines are the
// rows the list holds at the start of the day, returned as they stand for loading, and each
// "later <seconds> <list> <pairs>" line is published that many seconds after this call
// ("{time}" the time of publishing), while `context` lives. The quick start and the tests'
// demo day read the same files this way, so both serve the same lists.
QByteArray listRowsPublishingLater(const QString& path, QObject* context,
                                   OrderServerSimulator& orders);

}  // namespace testpeer
