#pragma once

#include <QString>

class TsubListData;

// A row list the order server keeps for the day ("SPANFILE", "SCINFO"...): through the
// order-server client in AE-Mode, on the ORDDDS manager of the user's server instance on the
// desk. Null in i-Mode or when that connection is missing.
TsubListData* OpenOrderServerList(const QString& name);
