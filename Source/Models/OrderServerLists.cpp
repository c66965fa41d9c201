/*
 * Finds the order server's list of a given name over whichever connection the current mode uses.
 * Outside modes 1 and 2 each link from connection manager to sender has to exist before the next
 * is asked, and a missing one gives null.
 */
#include "OrderServerLists.h"

#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "Kx2ConnectionManager.h"
#include "MsgSenderControl.h"
#include "orderITS.h"
#include "subMgr.h"

TsubListData* OpenOrderServerList(const QString& name) {
    const int mode = TKx2ApplicationProfile::GetInstance().Mode;
    if (mode == 1)
        return nullptr;
    if (mode == 2) {
        orderITS* its = orderITS::GetInstance();
        return its ? its->SubscribeList(name) : nullptr;
    }
    TKx2ConnectionManager* manager = TKx2ConnectionManager::GetInstance();
    const TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    TServerInstance* instance =
        manager && session ? manager->GetServerInstanceByID(session->GetLoginID(), false) : nullptr;
    TMsgSenderControl* sender = TMsgSenderControl::GetInstance();
    // The manager is looked up by instance: an instance id of A1 asks for "A1_ORDDDS".
    TsubMgr* orddds = instance && sender ? sender->GetSubMgr(instance->instanceId + QStringLiteral("_ORDDDS")) : nullptr;
    return orddds ? orddds->listDataOf(name, true) : nullptr;
}
