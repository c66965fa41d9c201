// The account group file a user imports: any bytes are read in finite time into groups that
// are written back and read again as the same groups.
#include "AcctGroupFile.h"
#include "FuzzSupport.h"

#include "rtStringList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString groups = AcctGroupFile::Parse(bytes);
    const auto check = [](bool ok) {
        if (!ok)
            std::abort();
    };
    rt::TStringList pairs;
    pairs.SetCommaText(groups);
    for (int i = 0; i < pairs.Count(); ++i)
        check(AcctGroupFile::AcceptableGroupName(pairs.Names(i)) && !pairs.Names(i).isEmpty());
    // Undecodable bytes may read as a replacement the file then holds; from the first write on
    // the groups are stable.
    const QString once = AcctGroupFile::Parse(AcctGroupFile::Format(groups));
    check(AcctGroupFile::Parse(AcctGroupFile::Format(once)) == once);
    return 0;
}
