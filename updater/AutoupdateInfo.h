#pragma once

#include "zubini.h"

#include <QString>
#include <QStringList>

#include <memory>

// The updater's view of its settings in "zub.ini": where updates come from and what to start
// when the user abandons a download. The section is the first command-line argument when the
// updater got at least two, else "ZUB_UPDATE"; a key empty there is read from "ZUB_UPDATE".
class TAutoupdateInfo {
public:
    // arguments: the command line without the program name. exeFolder: the updater's folder
    // (the program's own when empty).
    explicit TAutoupdateInfo(const QStringList& arguments, const QString& exeFolder = QString());

    // The process-wide settings of this run, made on first use from the command line.
    static TAutoupdateInfo& AutoupdateInfo();

    // The first of: the current folder, the "bin" folder beside the updater's folder, the
    // updater's folder, the Windows folder (returned even when the file is not there).
    QString FindIniFile(const QString& name) const;

    QString GetExePath() const { return m_exePath; }        // ends with a delimiter
    QString GetParentPath() const { return m_parentPath; }  // ends with a delimiter
    QString GetUpdateServer() const { return setting(QStringLiteral("UpdateServer")); }
    QString GetIndex() const { return setting(QStringLiteral("index")); }
    QString GetRunAfterUpdate() const { return setting(QStringLiteral("RunAfterUpdate")); }
    // The public key (PEM file, relative to the updater's folder) that signs set-up programs.
    QString GetSetupPublicKey() const { return setting(QStringLiteral("SetupPublicKey")); }
    QString Section() const { return m_section; }
    QString IniFileName() const { return m_iniFile; }

private:
    QString setting(const QString& key) const;

    QString m_exePath;
    QString m_parentPath;
    QString m_section;
    QString m_iniFile;
    std::unique_ptr<TZUBIni> m_ini;
};
