#pragma once

#include "zubLog.h"

// Whether a message of the level would be seen (by the hook or a file), so a caller can
// skip building a costly message, such as every traffic line for the dump.
bool zubLogWants(zubLogLevel level);
