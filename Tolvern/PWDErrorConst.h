#pragma once

#include <QString>

// The texts of the result codes of ValidatePassword (the caller shows its own). Code 9 holds
// a "%d" for the minimum length. Empty for a code outside 0 to 10.
QString PWDErrorText(int code);
