#pragma once

#include <QStringList>

namespace rt {

// What splitCommaText(joinCommaText(items)) gives, without writing the text when no item
// is empty or holds a quote, a comma or a blank (such items read back as they are): a
// record's copy passes its attribute lists through the comma text.
QStringList copyThroughCommaText(const QStringList& items);

}  // namespace rt
