/*
 * Builds one set of name-decoding settings from the application profile on the first Get and
 * returns that same object until Reset drops it.
 */
#include "NameDecoding.h"

#include "Kx2ApplicationProfile.h"
#include "RecordServices.h"
#include "rtSysUtils.h"

#include <optional>

namespace {
std::optional<TNameDecoding> g_decoding;
}

const TNameDecoding& TNameDecoding::Get() {
    if (!g_decoding) {
        const TKx2ApplicationProfile& profile = TKx2ApplicationProfile::GetInstance();
        const QString section = QStringLiteral("CLIENT APP");
        TNameDecoding decoding;
        decoding.SupportMultiLang =
            IsSwitchOn(profile.getValue(section, QStringLiteral("SupportMultiLang")));
        int codePage = 0;
        // The outcome of the parse picks the branch, not the number, so a written 0 stays 0.
        decoding.CodePage =
            rt::TryStrToInt(profile.getValue(section, QStringLiteral("CodePage")).trimmed(),
                            codePage)
                ? codePage
                : (decoding.SupportMultiLang ? 54936 : 950);
        g_decoding = decoding;
    }
    return *g_decoding;
}

void TNameDecoding::Reset() {
    g_decoding.reset();
}
