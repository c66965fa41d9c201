#pragma once

#include "subMgr.h"

// The subscription manager of a server instance's distribution connection. The on-demand
// order list closes the account lists it no longer follows by name, so the server stops
// sending them while the list object stays for a later return.
class TkxSubMgr : public TsubMgr {
public:
    using TsubMgr::TsubMgr;

    // Sends "close" for the list data of that name; nothing when the manager holds no list
    // of that name (an item of that name is left alone).
    void CloseListByName(const QString& name);
};
