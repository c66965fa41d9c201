#pragma once

#include "rtColor.h"
#include "rtStringList.h"

#include <optional>

// One colour-scheme section of "zubProfile.ini" ("DefaultColor" for an empty name), as the
// frames' setColorScheme read it.
class TColorSchemeSection {
public:
    // nullopt when the file cannot be opened: the frame then changes nothing.
    static std::optional<TColorSchemeSection> read(const QString& name);

    // The colour of a key; false when the key is absent or its text is no colour, so that
    // property stays as it was.
    bool colour(const char* key, rt::TColor& out) const;

private:
    rt::TStringList m_values;
};
