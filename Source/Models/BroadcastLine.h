#pragma once

#include <QString>
#include <QStringList>

// Sends one "broadcast" or "broadcast_reply" record made of the fields ("image",
// "broadcast", "13", user, ...): through the line builder, so a field holding "|", CR or LF
// is refused and nothing goes out. In i-Mode and AE-Mode the line goes behind "DDS|" on the
// user's order-server link; in DB-Mode on the user's order feed, or on every instance's
// order feed when toAllInstances (supervisor mode). False when the line was refused or could
// not be handed to a link (logged as "Send to ORD_DDS failed:").
bool SendBroadcastLine(const QStringList& fields, bool toAllInstances);
