#include "PWDProcessor.h"

#include "rtSysUtils.h"
#include "zubIni.h"
#include "zubLog.h"

namespace {

struct RuleState {
    TPasswordRules rules;
    bool loaded = false;
};

RuleState& state() {
    static RuleState s;
    return s;
}

// Read on the first check rather than in the loader: a missing file makes the INI lookup
// fetch a copy over the network, which needs the running application, and a program that
// links the library starts it only after the loader has run.
const TPasswordRules& rules() {
    if (!state().loaded)
        LoadPasswordRules();
    return state().rules;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool isLower(char16_t c) {
    return c >= u'a' && c <= u'z';
}
bool isUpper(char16_t c) {
    return c >= u'A' && c <= u'Z';
}

bool hasRunOfThree(const char16_t* p) {
    int run = 0;
    char16_t previous = 0;
    for (; *p; ++p) {
        run = (run > 0 && *p == previous) ? run + 1 : 1;
        previous = *p;
        if (run >= 3)
            return true;
    }
    return false;
}

}  // namespace

QString ReadPasswordSetting(const QString& section, const QString& key) {
    if (section.isEmpty() || key.isEmpty())
        return QString();
    std::unique_ptr<rt::TCustomIniFile> ini = zubIniFile();
    return ini->ReadString(section, key, QString()).trimmed();
}

void LoadPasswordRules() {
    TPasswordRules loaded;
    const QString section = QStringLiteral("ZUB_Password");
    const QString lower = ReadPasswordSetting(section, QStringLiteral("LowerBoundLength"));
    if (!lower.isEmpty()) {
        int value = 0;
        loaded.minimumLength = rt::TryStrToInt(lower, value) ? value : 6;
        zubLogMsg(QStringLiteral("LowerBoundLength: ") + QString::number(loaded.minimumLength),
                  zubLogInfo);
    }
    const QString mixed = ReadPasswordSetting(section, QStringLiteral("UpperNLowercaseLetter"));
    if (mixed.startsWith(u'Y', Qt::CaseInsensitive)) {
        loaded.mixedCaseRequired = true;
        zubLogMsg(QStringLiteral("UpperNLowercaseLetter is true. "), zubLogInfo);
    }
    state().rules = loaded;
    state().loaded = true;
}

const TPasswordRules& PasswordRules() {
    return rules();
}

int CheckPassword(const char16_t* password, const TPasswordRules& rules) {
    if (!password)
        return 1;
    int length = 0, digits = 0, lower = 0, upper = 0, other = 0;
    for (const char16_t* p = password; *p; ++p) {
        ++length;
        if (isDigit(*p))
            ++digits;
        else if (isLower(*p))
            ++lower;
        else if (isUpper(*p))
            ++upper;
        else
            ++other;
    }
    if (length < rules.minimumLength)
        return 9;
    const int missingKind = rules.mixedCaseRequired ? 10 : 6;
    if (digits == 0)
        return missingKind;
    if (other > 0)
        return 8;
    if (lower + upper == 0)
        return missingKind;
    if (rules.mixedCaseRequired && (lower == 0 || upper == 0))
        return 10;
    if (hasRunOfThree(password))
        return 7;
    return 0;
}

extern "C" int ValidatePassword(const char16_t* password) {
    return CheckPassword(password, rules());
}
