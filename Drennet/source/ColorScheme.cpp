#include "ColorScheme.h"

#include "rtException.h"
#include "rtIniFile.h"
#include "zubIni.h"

#include <QFile>

std::optional<TColorSchemeSection> TColorSchemeSection::read(const QString& name) {
    auto ini = zubIniFile(QStringLiteral("zubProfile.ini"));
    if (!ini || ini->FileName().isEmpty() || !QFile::exists(ini->FileName()))
        return std::nullopt;
    TColorSchemeSection section;
    for (const QString& line :
         ini->ReadSectionValues(name.isEmpty() ? QStringLiteral("DefaultColor") : name))
        section.m_values.Add(line);
    return section;
}

bool TColorSchemeSection::colour(const char* key, rt::TColor& out) const {
    const QString text = m_values.Values(QLatin1String(key));
    if (text.isEmpty())
        return false;
    try {
        out = rt::StringToColor(text);
        return true;
    } catch (const rt::Exception&) {
        return false;
    }
}

rt::TColor readableOn(rt::TColor ink, rt::TColor ground) {
    return rt::ReadableInk(ink, ground, rt::ReadableInk(rt::clBlack, ground, rt::clWhite, 4.5));
}
