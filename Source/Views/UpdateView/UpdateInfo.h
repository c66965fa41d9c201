#pragma once

#include <QString>

#include <memory>

namespace rt {
class TCustomIniFile;
}

// Where updates come from: the update section of zub.ini (the one the chosen server names,
// "ZUB_UPDATE" when it names none), read with "ZUB_UPDATE" as the fallback for every key.
class TUpdateInfo {
public:
    static TUpdateInfo& GetInstance();
    // Forgets the instance so the next GetInstance opens zub.ini again (tests).
    static void ResetInstance();

    TUpdateInfo();
    ~TUpdateInfo();

    QString GetUpdateServer() const { return read("UpdateServer"); }
    QString GetIndex() const { return read("index"); }
    QString GetUpdateProgram() const { return read("UpdateProgram"); }
    // The update section the updater is told to use.
    QString UpdateSection() const;

    // The program's folder and the one above it, each with a trailing delimiter.
    static QString getAppParentPath();
    // Puts the update folder's parent elsewhere (a test's own folder, so test programs run at
    // once do not share one index file); empty gives back the program's parent folder.
    static void SetAppParentPath(const QString& folder);

    int Language = 1;

private:
    QString read(const QString& key) const;

    std::unique_ptr<rt::TCustomIniFile> m_ini;
};

// Whether the latest version is newer than the installed one, compared part by part at
// the dots; a part of the latest version that is not a whole number is skipped, and a
// part the installed version lacks makes the latest newer.
bool IsNewVersion(const QString& latest, const QString& installed);
// The installed version: "version" of [Package] in ./installationinfo; empty when absent.
QString readVersion();
