#pragma once

#include "rtDatabase.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The shared data module of DB-Mode. Every reader of the broker's database asks it for a
// connected database by alias; the module maps the alias to the configuration section that
// describes its data source, connects once and keeps the connection for the rest of the run.
//
// Alias registrations made by the program: "ZUBDATA" -> "ZUB_DATABASE" (main window in
// DB-Mode), "PTA" -> "PTA_DATABASE" and "BOI" -> "BOI_DATABASE" (post-trade allocation),
// "zubhistory" -> "ZUBHISTORY_DATABASE" (order history and report frames).
class TZubDM : public QObject {
    Q_OBJECT
public:
    // Created on the first call, with no owner; lives until exit.
    static TZubDM& GetInstance();
    // Frees the module with its databases and forgets the alias map (tests).
    static void ResetInstance();
    // Closes and frees the module with its databases, keeping the alias map. The program
    // calls it while the application object lives; a process that does not is safe too, as
    // the module is freed at exit before Qt's connection table.
    static void CloseDatabases();

    // Stores alias=section (the alias upper-cased) unless the alias already has a section.
    static void AddDataMap(const QString& alias, const QString& section);
    // The section registered for the alias; empty when none.
    static QString DataMapSection(const QString& alias);

    // The connected database of the alias, or nullptr when connecting failed (logged; the
    // next call tries again). A cached database is returned as it is.
    rt::TDatabase* GetDatabase(const QString& alias);

    // The user name a data source gets when its settings name none: CLIENT APP
    // "DefaultDBUser", "sa" when that is empty.
    static QString DefaultUserName();

    ~TZubDM() override;

private:
    TZubDM();
    void DataModuleCreate() {}

    rt::TDatabase* dbZubData;  // the design-time connection; kept, never used
};

// Reads the lines of an INI section into the list, each stripped up to and including its
// first "=" (a line without "=" stays whole); returns true.
bool INISectionValue(const QString& fileName, const QString& section, QStringList& values);

// The folder of a database alias (the value of its first parameter, normally PATH), or the
// text itself when it names no alias; always ending with a path delimiter.
void DirStr(const QString& aliasOrPath, QString& dir);

// Adds to the stored procedure, in file order, the parameters that the section of the same
// name of STORPROC.INI (in the folder of alias "ZUBINI") lists as
// key=name,parameter type,field type. A missing file or section adds nothing.
void PrepareStoredProc(const QString& procName, rt::TStoredProc& storedProc);
