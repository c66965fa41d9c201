#pragma once

#include <QString>

#include <functional>

class TzubOrder;

// The one service that turns the user's order actions into order-server commands. This is
// the part the order automation needs: the forced reject of a failed cross and the system
// reference, user reference and activation changes, sent at once on the order socket of the
// order's account.
class TOrderActionControl {
public:
    static TOrderActionControl* GetInstance();

    // "reject|" with the order's text as the reason; forced, it carries 187 "force".
    bool RejectOrder(void* sender, TzubOrder* order, bool force);
    // "schange|" with the system reference name and value (485, 486) when a value is set.
    bool ChangeOrdSysRef(void* sender, TzubOrder* order);
    // The same, with the flag words 40 and 490.
    bool ChangeOrdSysRefNInstructEx(void* sender, TzubOrder* order);
    // "schange|" with the user reference (74) when set.
    bool ChangeOrdUserRef(void* sender, TzubOrder* order);
    // "change|" with the order flags' bit 0x20 toggled and the top bit set; no confirmation.
    bool ActivateOrderNoConfirm(void* sender, TzubOrder* order);
    // Opens the change dialog of the last order placed in this session. The order dialogs
    // bind the opener; until they do there is nothing to open.
    void ChangeLastOrder();
    std::function<void()> OnChangeLastOrder;

private:
    bool send(const TzubOrder& order, const QString& command);
};
