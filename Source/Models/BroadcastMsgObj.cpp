#include "BroadcastMsgObj.h"

#include "rtStringList.h"

QString TBroadcastMsgObj::ToString() const {
    rt::TStringList list;
    auto add = [&](const QString& name, const QString& value) {
        if (!value.isEmpty())
            list.Add(name + "=" + value);
    };
    add("User", User);
    add("AcctID", AcctID);
    add("SendTime", SendTime > 0 ? rt::FormatDateTime("yyyy/mm/dd hh:nn:ss", SendTime) : QString());
    add("MsgInfo", MsgInfo);
    add("MsgID", MsgID);
    if (SendEMail)
        add("isSendEMail", "1");
    return list.CommaText();
}
