#pragma once

#include <QString>
#include <QStringList>

class TzubOrder;

// The order confirmation: the text its caller composed, asked through the program's one
// dialog entry with the confirmation form's parts (the "Don't popup again!" key, the trading
// password, the tint, the large caption and, when an order is given, its split-quantity
// rows). Returns the modal result; kind 0 answers OK as 6 (Yes) and, with an order, adds the
// five confirmed quantities to splitQtys. A trading password that is not the login password
// refuses the confirmation. The box keeps its position in ConfirmPopupLeft/ConfirmPopupTop.
//
// kind: 0 or 2 OK first, 3 Cancel first. passwordMode: 1 show, 2 hide, otherwise shown when
// EnableTradingPwd is on outside DB-Mode. boxColour 0 keeps the colours.
int OrderMessageDlg(const QString& caption, const QString& message, int kind,
                    QStringList* splitQtys, TzubOrder* order, const QString& popupKey,
                    int passwordMode, int boxColour, const QString& bigCaption);
int OrderMessageDlgPwd(const QString& caption, const QString& message, int kind,
                       QStringList* splitQtys, TzubOrder* order, const QString& popupKey,
                       bool showPassword, int boxColour, const QString& bigCaption);
