#include "PWDErrorConst.h"

namespace {

const char* const kTexts[] = {
    "Success.",
    "The format of new password is not correct.",
    "The length of new password should not less than 6.",
    "The new password should be numbers or alphabets.",
    "The new password should include numbers.",
    "The new password should include alphabets.",
    "The new password should include numbers and alphabets at the same time.",
    "The new password should not contain 3 same letters or numbers consecutively.",
    "The new password should not contain special alphabets.",
    "The length of new password should not less than %d",
    "The new password should include numbers, uppercase letters and lowercase letters at the "
    "same time.",
};

}  // namespace

QString PWDErrorText(int code) {
    if (code < 0 || code >= int(sizeof(kTexts) / sizeof(kTexts[0])))
        return QString();
    return QString::fromLatin1(kTexts[code]);
}
