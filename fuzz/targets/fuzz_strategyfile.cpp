// A strategy file the user loads: any text is read in finite time; every row it gives
// carries only the flag bits a row may set, an account only when account and symbol are
// clean, and the rows written back read again as the same rows.
#include "FuzzSupport.h"
#include "GroupStrategyFile.h"
#include "UserProfile.h"

#include "rtCodePage.h"

#include <QDate>

#include <cstdlib>

namespace {

bool clean(const QString& text) {
    for (QChar c : text)
        if (c == u'|' || c == u'\r' || c == u'\n' || c == u',' || c == u'=')
            return false;
    return true;
}

QString written(const GroupStrategyFile::TStrategyRows& read) {
    QString text = GroupStrategyFile::HeaderText() + QStringLiteral("\r\n");
    const QString type = read.strategyType.isEmpty() ? QStringLiteral("Normal") : read.strategyType;
    for (const auto& row : read.rows)
        text += row->GetRowText() + u',' + type + QStringLiteral("\r\n");
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    static const bool profile = [] {
        TUserProfile::setInstance(std::make_unique<TUserProfile>("U1", "pw"));
        return true;
    }();
    (void)profile;
    const auto check = [](bool ok) {
        if (!ok)
            std::abort();
    };
    const QDate today(2026, 12, 18);
    const QString text =
        rt::ansiToString(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const GroupStrategyFile::TStrategyRows read = GroupStrategyFile::ReadStrategyText(text, today);
    for (const auto& row : read.rows) {
        check((quint32(row->instruct) & ~GroupStrategyFile::kRow40Mask) == 0);
        check((quint32(row->instruct1) &
               ~(GroupStrategyFile::kRow489Mask | GroupStrategyFile::kGroupAlgo)) == 0);
        check(row->acctount.isEmpty() || (clean(row->acctount) && clean(row->symbol)));
        check(row->userId == QLatin1String("U1"));
        check(row->ActYearVal >= today && row->GTTimeVal >= today);
    }
    if (read.rows.empty())
        return 0;
    const QString once = written(read);
    const GroupStrategyFile::TStrategyRows again = GroupStrategyFile::ReadStrategyText(once, today);
    check(again.error.isEmpty());
    check(written(again) == once);
    return 0;
}
