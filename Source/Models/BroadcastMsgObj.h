#pragma once

#include "rtDateUtils.h"

#include <QString>

// One sent broadcast message, as the message history file records it.
class TBroadcastMsgObj {
public:
    QString User, AcctID, MsgInfo, MsgID;
    rt::TDateTime SendTime = 0;
    bool SendEMail = false;

    // The comma text of User, AcctID, SendTime ("yyyy/mm/dd hh:mm:ss"), MsgInfo, MsgID and,
    // with the e-mail flag, isSendEMail=1; pairs with an empty value are left out.
    QString ToString() const;
};
