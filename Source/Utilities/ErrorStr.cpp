#include "ErrorStr.h"

#include <QCoreApplication>

namespace {

// Looked up at call time so that a language resource loaded later shows at once.
QString errorText(int code) {
    switch (code) {
        case 1:
            return QCoreApplication::translate("ErrorStr",
                                               "Change order failed.  Trying to cancel order.  "
                                               "Please inactivate order if it fails");
        case 2:
            return QCoreApplication::translate("ErrorStr", "Order not outstanding");
        case 3:
            return QCoreApplication::translate(
                "ErrorStr", "Previous Change/Cancel still pending. Please RESET order");
        case 4:
            return QCoreApplication::translate("ErrorStr", "Exchange Order not replied");
        case 5:
            return QCoreApplication::translate("ErrorStr", "Invalid Symbol");
        case 6:
            return QCoreApplication::translate("ErrorStr", "Invalid Quantity");
        case 7:
            return QCoreApplication::translate("ErrorStr", "Price is not at spread level");
        case 8:
            return QCoreApplication::translate("ErrorStr", "Please specify Quantity");
        case 9:
            return QCoreApplication::translate("ErrorStr", "Please specify symbol of security");
        case 10:
            return QCoreApplication::translate("ErrorStr", "Please specify Buy or Sell");
        case 11:
            return QCoreApplication::translate("ErrorStr", "Account not specified");
        case 12:
            return QCoreApplication::translate("ErrorStr", "ITS disconnected");
        case 13:
            return QCoreApplication::translate("ErrorStr", "DDS disconnected");
        case 14:
            return QCoreApplication::translate("ErrorStr", "Account is used again");
        case 15:
            return QCoreApplication::translate("ErrorStr", "Session is stopped");
        case 16:
            return QCoreApplication::translate("ErrorStr", "Lotsize of is zero");
        case 17:
            return QCoreApplication::translate("ErrorStr", "Cannot change INAC order");
        case 18:
            return QCoreApplication::translate("ErrorStr", "Quantity must be lotsize multiple");
        case 19:
            return QCoreApplication::translate("ErrorStr",
                                               "Reserved quantity is more than queue quantity");
        case 20:
            return QCoreApplication::translate("ErrorStr", "Please specify Open/Close!");
        default:
            return QString();
    }
}

}  // namespace

void TErrorStr::getErrorString(int code, QString& text) {
    text = QString::number(code) + u' ' + errorText(code);
}

QString TErrorStr::getErrorString(int code) {
    QString text;
    getErrorString(code, text);
    return text;
}
