#pragma once

#include "ResourceMan.h"
#include "UserConfigMgr.h"

#include <memory>

namespace kx2test {

// The user's language (1 English, 2 traditional, 3 simplified Chinese) for the life of the
// scope, with the shipped messages file as the table the views read their texts from.
class SessionLanguage {
public:
    explicit SessionLanguage(int language)
        : m_before(TUserConfigMgr::GetInstance().GetIntValue("Preference", "Language")) {
        TResourceMan::SetInstance(
            std::make_unique<TResourceMan>(QStringLiteral(KX2_REPO_DIR "/Source/program/KX2Messages.xml")));
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "Language", language);
    }
    ~SessionLanguage() {
        TUserConfigMgr::GetInstance().StoreIniValue("Preference", "Language", m_before);
        TResourceMan::SetInstance(nullptr);
    }
    SessionLanguage(const SessionLanguage&) = delete;
    SessionLanguage& operator=(const SessionLanguage&) = delete;

private:
    int m_before;
};

}  // namespace kx2test
