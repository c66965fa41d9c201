#include "TPlugIn.h"

#include "rtIniFile.h"
#include "zubIni.h"

#include <algorithm>

namespace Ostwel {

TPlugIn::TPlugIn(const QStringList& lines, int timeoutMs) : m_timeoutMs(timeoutMs) {
    for (const QString& line : lines) {
        const int eq = line.indexOf(u'=');
        FUrls << (eq >= 0 ? line.mid(eq + 1).trimmed() : line.trimmed());
    }
    if (FUrls.isEmpty())
        FUrls << QStringLiteral(" ");
}

QStringList TPlugIn::configured(const QString& section) {
    if (auto ini = zubIniFile())
        return ini->ReadSectionValues(section);
    return {};
}

void TPlugIn::request(const std::function<QString(const QString&)>& url) {
    const int n = FUrls.size();
    const int start = std::clamp(FUrlIndex, 0, n - 1);
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        FData = std::make_unique<dataPlugIn>(m_timeoutMs);
        FData->create(url(FUrls[i]));
        if (FData->answered()) {
            FUrlIndex = i;
            return;
        }
    }
}

}  // namespace Ostwel
