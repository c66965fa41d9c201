/*
 * Builds one line from the fields and hands it to the link that fits the program's mode. Nothing
 * is sent unless the line could be built, and both kinds of failure are logged and returned as
 * false.
 */
#include "BroadcastLine.h"

#include "Kx2ApplicationProfile.h"
#include "MsgSenderControl.h"
#include "rtCodePage.h"
#include "zubLineBuilder.h"
#include "zubLog.h"

bool SendBroadcastLine(const QStringList& fields, bool toAllInstances) {
    QByteArray line;
    if (!zubBuildLine(fields, line)) {
        zubLogMsg(QStringLiteral("Send to ORD_DDS failed: a field holds a separator or a line break"),
                  zubLogError);
        return false;
    }
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    TMsgSenderControl* sender = TMsgSenderControl::GetInstance();
    bool sent = false;
    // A std::exception from the sender becomes a false result, so callers need no handler for it.
    try {
        if (mode != 0) {
            sent = sender->HandleSendMessage("DDS|" + line, QString(), false, TMsgSenderControl::ITS);
        } else if (toAllInstances) {
            // This call's outcome is not examined: the line counts as sent unless an exception is
            // thrown.
            sender->SendMessageToAllOrdDDS(rt::ansiToString(line));
            sent = true;
        } else {
            sent = sender->HandleSendMessage(line, QString(), false, TMsgSenderControl::OrdDDS);
        }
    } catch (const std::exception& e) {
        zubLogMsg(QStringLiteral("Exception:") + QString::fromLocal8Bit(e.what()), zubLogError);
        sent = false;
    }
    if (!sent)
        zubLogMsg(QStringLiteral("Send to ORD_DDS failed:") + rt::ansiToString(line), zubLogError);
    return sent;
}
