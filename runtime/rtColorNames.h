#pragma once

#include <QString>

#include <functional>

namespace rt {

// Calls the procedure with each colour name of the colour-text table ("clBlack" ...), in
// the table's order, as the run-time library's colour enumeration does.
void GetColorValues(const std::function<void(const QString& name)>& proc);

}  // namespace rt
