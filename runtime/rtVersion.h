#pragma once

#include <QString>

namespace rt {

// Versions as "9.0.0.0": compared part by part as whole numbers, a part that is no number
// skipped. True when `latest` is above `installed`; a longer latest with equal leading parts
// is above, and an empty installed version is below every version.
bool IsNewerVersion(const QString& latest, const QString& installed);

// The installation's version: "version" of [Package] in the file "installationinfo" of the
// folder; empty when the file or the entry is absent.
QString InstalledVersion(const QString& folder);

}  // namespace rt
