#pragma once

class TUserConfigMgr;

// Settings of older versions kept one highlighted broker group ("SpecialBroker") in the colour
// scheme's "coSpecialBrokerColor". While highlighting is on and no group list exists yet,
// that group becomes the first of "DetailSpecialBroker" with its colour; the old keys are
// emptied either way once highlighting is off. The broker queue and the group editor both
// run it before they read the list, so whichever comes first migrates.
void MigrateBrokerHighlightSettings(TUserConfigMgr& store);
