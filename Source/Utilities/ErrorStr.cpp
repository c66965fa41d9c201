/*
 * Turns a numbered entry error into the line a ticket shows. The switch picks the English text for
 * the code and passes it through rt::moduleText, and the public overloads put the number and one
 * blank in front of the result. No state is kept between calls.
 */
#include "ErrorStr.h"

#include "rtLanguageModule.h"

namespace {

// Looked up at call time so that the language the user switches to shows at once.
QString errorText(int code) {
    // The English literal itself is what goes to rt::moduleText, so rewording one here changes the
    // text that is looked up, not just what is shown in English.
    switch (code) {
        case 1:
            return rt::moduleText(QStringLiteral("Change order failed.  Trying to cancel order.  "
                                               "Please inactivate order if it fails"));
        case 2:
            return rt::moduleText(QStringLiteral("Order not outstanding"));
        case 3:
            return rt::moduleText(QStringLiteral("Previous Change/Cancel still pending. Please RESET order"));
        case 4:
            return rt::moduleText(QStringLiteral("Exchange Order not replied"));
        case 5:
            return rt::moduleText(QStringLiteral("Invalid Symbol"));
        case 6:
            return rt::moduleText(QStringLiteral("Invalid Quantity"));
        case 7:
            return rt::moduleText(QStringLiteral("Price is not at spread level"));
        case 8:
            return rt::moduleText(QStringLiteral("Please specify Quantity"));
        case 9:
            return rt::moduleText(QStringLiteral("Please specify symbol of security"));
        case 10:
            return rt::moduleText(QStringLiteral("Please specify Buy or Sell"));
        case 11:
            return rt::moduleText(QStringLiteral("Account not specified"));
        case 12:
            return rt::moduleText(QStringLiteral("ITS disconnected"));
        case 13:
            return rt::moduleText(QStringLiteral("DDS disconnected"));
        case 14:
            return rt::moduleText(QStringLiteral("Account is used again"));
        case 15:
            return rt::moduleText(QStringLiteral("Session is stopped"));
        case 16:
            return rt::moduleText(QStringLiteral("Lotsize of is zero"));
        case 17:
            return rt::moduleText(QStringLiteral("Cannot change INAC order"));
        case 18:
            return rt::moduleText(QStringLiteral("Quantity must be lotsize multiple"));
        case 19:
            return rt::moduleText(QStringLiteral("Reserved quantity is more than queue quantity"));
        case 20:
            return rt::moduleText(QStringLiteral("Please specify Open/Close!"));
        // A code outside the list has no text, but its number still reaches the user: 99 comes out
        // as "99" followed by the blank.
        default:
            return QString();
    }
}

}  // namespace

// Replaces whatever text held before. Code 5 gives "5 Invalid Symbol" when that text is shown in
// English.
void TErrorStr::getErrorString(int code, QString& text) {
    text = QString::number(code) + u' ' + errorText(code);
}

// Goes through the other overload so that both forms give the same line.
QString TErrorStr::getErrorString(int code) {
    QString text;
    getErrorString(code, text);
    return text;
}
