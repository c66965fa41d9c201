#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace rt {
class TLibrary;
}

// Small services around INI files: plug-in libraries and their routines listed in an INI
// section, section and key counts, typed INI values, and the message layouts that name the
// values of "|"-separated data lines. INISectionValue, DirStr and PrepareStoredProc are the
// main program's (DatabaseAccess.h).

// Loads the libraries of the section's lines ("library,routine1,routine2,...") and binds
// their routines by name. Each routine named takes one slot of the routine table, in the
// order named across all lines; a routine that is missing, or whose library did not load,
// leaves its slot empty, and a line without "," reserves one empty slot. Returns true.
bool DLLPlugin(const QString& iniFile, const QString& section);
// Frees every library DLLPlugin loaded and empties both tables.
void FreeAllHandle();
// The libraries of the last DLLPlugin, one per line of its section (nullptr where none
// loaded), and the routine addresses bound so far.
const QList<rt::TLibrary*>& PluginHandles();
const QList<void*>& PluginRoutines();

int ININoOfSectionCount(const QString& iniFile);
int INISectionCount(const QString& iniFile, const QString& section);
// Reads the value in the type of the default: an integer default reads an integer, a
// Boolean default a Boolean, a text default text. A default of any other type leaves the
// result as it was.
void GetINIValue(const QString& iniFile, const QString& section, const QString& key,
                 QVariant& result, const QVariant& def);

// One layout of ZUBMESS.INI: field names for the values of a data line, a fixed part and a
// group that repeats.
struct TMessageFormat {
    QString key;
    QString layout;  // "NONE" when the key has none
    QStringList fixedNames;
    QStringList groupNames;
};

// Splits a layout text ("a|b|[g1|g2]") into its fixed names, which start with "action", and
// its group names, of which there is at least one (an empty one without a group).
void ParseMessageFormat(const QString& layout, QStringList& fixedNames, QStringList& groupNames);
// The layout of the key's part before its first "|" in the section of ZUBMESS.INI (in the
// folder of alias "ZUBINI"), read once and kept.
const TMessageFormat& GetMessageFormat(const QString& section, const QString& key);
// Makes the layout of the key the current one; false when it is "NONE".
bool PrepareLayout(const QString& section, const QString& key);
const QStringList& CurrentFixedNames();
const QStringList& CurrentGroupNames();
// Forgets the kept layouts and the current one (a new ZUBMESS.INI, a test).
void ClearLayoutCache();
// Adds name=value lines for the values of the line (each ended by "|"): the fixed names
// first, then the group names over and over. True when the list is then not empty.
bool PrepareMessage(const QString& values, const QStringList& fixedNames,
                    const QStringList& groupNames, QStringList& list);
