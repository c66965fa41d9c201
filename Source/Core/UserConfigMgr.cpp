/*
 * Holds the program's settings as named lists of "key=value" lines and serves typed reads and
 * writes on them. Loading goes in layers: the base INI files come first, the user's profile is
 * merged over them, and built-in defaults then fill the keys that still read empty. A write
 * changes the list in memory and then the user's profile file, with a record of the file's values
 * to spare needless writes. Run-time layouts are kept apart in their own map and their own file
 * per user, which is known only after LoadRuntimeLayoutConfig has run.
 */
#include "UserConfigMgr.h"

#include "LotSizePriceRules.h"

#include "AttrObject.h"
#include "Kx2ModelManager.h"
#include "rtDialogs.h"
#include "rtFolders.h"
#include "rtIniFile.h"
#include "rtSysUtils.h"
#include "zubIni.h"
#include "zubLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The one place that owns the shared store. A static inside the function is built on first use, so
// GetInstance and SetInstance may be called in any order during start-up.
std::unique_ptr<TUserConfigMgr>& instanceSlot() {
    static std::unique_ptr<TUserConfigMgr> store;
    return store;
}

// Only the first character counts: "Y", "yes" and "y" are true, while an empty value, "1" and
// "true" are false.
bool isYes(const QString& value) {
    return !value.isEmpty() && (value[0] == QLatin1Char('Y') || value[0] == QLatin1Char('y'));
}

// A line without "=" is all name. Callers take the value with mid(name.length() + 1), which lies
// past the end of such a line and so gives an empty value.
QString nameOf(const QString& line) {
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

// Appends "key=value" when the key reads empty. A key present with an empty value keeps
// reading empty, since reads take the first line of a name.
void addDefault(TKeyStringList& list, const QString& key, const QString& value) {
    if (list.Values(key).isEmpty())
        list.Add(key + QLatin1Char('=') + value);
}

void addDefaults(TKeyStringList& list, std::initializer_list<const char*> lines) {
    for (const char* line : lines) {
        const QString text = QString::fromLatin1(line);
        // The split is at the first "=", so a default value may itself hold that sign.
        const int eq = text.indexOf(QLatin1Char('='));
        addDefault(list, text.left(eq), text.mid(eq + 1));
    }
}

// Sets a key in place (or appends it) without the empty-value deletion of SetValue.
void putValue(TKeyStringList& list, const QString& key, const QString& value) {
    // Replacing the line that IndexOfName finds, instead of adding another, matters because a
    // second line of the same name would stand behind the first and not be read.
    const int i = list.IndexOfName(key);
    const QString line = key + QLatin1Char('=') + value;
    if (i >= 0) {
        list.SetStrings(i, line);
    } else {
        list.Add(line);
    }
}

// The word may stand anywhere in the name and in any case. ExportAllIniSettings relies on this to
// decide which values it masks, so a new key that holds a secret needs "password" in its name.
bool isPasswordKey(const QString& key) {
    return key.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

QString joinPath(const QString& folder, const QString& name) {
    return rt::IncludeTrailingPathDelimiter(folder) + name;
}

// Fills one colour scheme. A colour the scheme already sets stays, because every entry goes
// through addDefault.
void addColourDefaults(TKeyStringList& list) {
    addDefaults(
        list, {"SBColor=$00FFFFFF", "DataColor=$00000000", "OTColor=$00C0FFFF", "OEColor=$00C0FFFF",
               "FEColor=$00C0FFFF", "GEColor=$00C0FFFF", "FTEColor=$00C0FFFF",
               "GLBEColor=$00C0FFFF", "BackColor=clBtnFace", "TitleFontColor=$00000000",
               "TitleBackColor=clBtnFace", "IDataColor=$00000000", "ButtonBackColor=clBtnFace",
               "ButtonFontColor=$00000000", "LabelFontColor=$00000000", "GridBackColor=clWindow",
               "NormalInputBackColor=clWindow", "SplitterColor=clLime",
               // Entry fields: white, and a light yellow while one has the focus.
               "coEntryInactiveBground=clWindow", "coEntryActiveBground=$00E1FFFF",
               // Order-book rows by status.
               "coStatusOrdInac=clGray", "coOrdInacOver50per=$000080FF", "coStatusOrdPend=clBlue",
               "coStatusOrdPart=clTeal", "coStatusOrdQueu=clNavy", "coStatusOrdCanc=clMaroon",
               "coStatusOrdComp=clGreen", "coStatusOrdRejc=clRed", "coStatusOrdPC=clFuchsia",
               "coStatusOrdConf=clOlive", "coStatusOrdDone=clPurple"});
    // These are read after the block above so that DataColor already has its default. A scheme
    // that sets coBuyColorFground to clGreen and has no coUpColor gets coUpColor=clGreen; without
    // a buy colour, coUpColor is left out, as no fixed default stands in for it here.
    const QString buy = list.Values("coBuyColorFground");
    const QString sell = list.Values("coSellColorFground");
    const QString data = list.Values("DataColor");
    if (!buy.isEmpty())
        addDefault(list, "coUpColor", buy);
    if (!sell.isEmpty())
        addDefault(list, "coDownColor", sell);
    if (!data.isEmpty())
        addDefault(list, "coEqualColor", data);
    addDefaults(list, {"coBorderColor=$00FBCEB6",
                       "coArrowColor=$0085614D",
                       "coVertLineColor=$00C0C0C0",
                       "coHorzLineColor=$00C0C0C0",
                       "coActiveCaptionColor=$00D78543",
                       "coInactiveCaptionColor=$00E9A881",
                       "coSystemButtonColor=$00FFFFFF",
                       "coTabColor=$00EFF3F7",
                       "coActiveTabColor=$00D8E9EC",
                       "coStatusBarColor=clBtnFace",
                       "coStatusBarFontColor=clBlack",
                       "coMonthStrikeBGColor=$00FFC8B8",
                       "coActiveSheetBorderColor=clBtnFace",
                       "coCheckTickColor=$0010B420",
                       "coCheckBackColor=$00FFFFFF",
                       "coActiveCaptionFontColor=$00000000",
                       "coInactiveCaptionFontColor=$00000000",
                       "coChartAixsColor=$00000000",
                       "coChartScaleColor=$00808080",
                       "coChartLineColor=$00BB7F4B",
                       "coSimulationColor=$000000FF"});
}

// Each value is family, style bits and point size, the form GetFontValue takes apart; style 0 is
// plain. A scheme may add a fourth and fifth field, the smallest and largest size, which
// AssignDefaultSecValue reads.
void addFontDefaults(TKeyStringList& list) {
    addDefault(list, "TitleFont", "\"Fixedsys\",0,12");
    addDefault(list, "DataFont", "\"Lucida Console\",0,10");
    addDefault(list, "LabelFont", "\"MS Sans Serif\",0,9");
    addDefault(list, "ButtonFont", "\"MS Sans Serif\",0,8");
    addDefault(list, "CaptionFont", "\"Times New Roman\",0,8");
}

}  // namespace

// Each character outside the allowed set becomes one underscore, so the length stays the same and
// an empty text stays empty. A path separator is replaced too, which keeps the name within the
// folder it is joined to.
QString SafeFileNamePart(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        // A dot is kept only after another character, so the result can't start with one: "../a"
        // becomes "_._a".
        const bool safe = (c.isLetterOrNumber() && c.unicode() > 32) || c == QLatin1Char('-') ||
                          c == QLatin1Char('_') || c == QLatin1Char('@') ||
                          (c == QLatin1Char('.') && !result.isEmpty());
        result += safe ? c : QLatin1Char('_');
    }
    return result;
}

// --- life ---

TUserConfigMgr& TUserConfigMgr::GetInstance() {
    // The store is built on the first call. The slot is filled only when the constructor has
    // returned, so nothing the constructor runs may call GetInstance: it would find the slot empty
    // and start building a second store.
    auto& slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<TUserConfigMgr>();
    return *slot;
}

// The store held before is destroyed here, so references taken from GetInstance or GetSections
// earlier become invalid. Passing null empties the slot, and the next GetInstance builds a new
// store.
void TUserConfigMgr::SetInstance(std::unique_ptr<TUserConfigMgr> store) {
    instanceSlot() = std::move(store);
}

TUserConfigMgr::TUserConfigMgr(const QString& userFolder) : m_userFolder(userFolder) {
    if (m_userFolder.isEmpty())
        m_userFolder = InitUserDocumentPath();
    // The folder has to exist before StoreIniValue or SaveRuntimeLayout can create a file in it;
    // mkpath also succeeds when it is already there.
    QDir().mkpath(m_userFolder);
    m_userProfile = joinPath(m_userFolder, QStringLiteral("GlobalProfile.ini"));
    // The order matters: defaults may only fill what the files left empty, and loadDerivedValues
    // reads keys such as DenominatorModeValue that may exist only once the defaults are in.
    LoadConfig(true);
    AssignDefaultSecValue();
    loadDerivedValues();
    ResetCustomizeCompent();
}

TUserConfigMgr::~TUserConfigMgr() {
    // The registration is withdrawn only if it still points to this store's own object, as someone
    // else may have registered another since. Without this the process-wide pointer would outlive
    // m_workStation, which is freed right after this body.
    if (m_workStation && TWorkStationInfo::GetInstance() == m_workStation.get())
        TWorkStationInfo::SetInstance(nullptr);
}

QString TUserConfigMgr::InitUserDocumentPath() {
    // completeBaseName drops only the last suffix, so "desk.test.exe" gives "desk.test". Each
    // program name thus gets its own settings folder; the fixed name below serves when the
    // program's path is not known.
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (program.isEmpty())
        program = QStringLiteral("kx2");
    return rt::documentsFolder() + program;
}

// Copies often-used settings into members. StoreIniValue changes the section and the file but not
// these copies, so a changed setting does not reach them by itself.
void TUserConfigMgr::loadDerivedValues() {
    m_bondPriceStyle = GetIntValue("Preference", "DenominatorModeValue");
    // GetSections creates the section when no file has it, so the list is then simply empty and
    // needs no null test.
    m_bondDenominators = rt::TStringList(GetSections("BrevinBondDenominator").toStringList());
    m_fullMarketPriceStyle = GetBooleanValue("Preference", "DisplayFullMarketPriceStyle");
    m_cnyExchanges = rt::splitCommaText(clientApp("CNYAcctMapExchList"));
    m_cnySuffix = clientApp("CNYAcctSuffix");
    m_showWebTimeLine = GetBooleanValue("Preference", "ShowWebTLForIMode");
    m_nonNetMarkets = rt::splitCommaText(clientApp("NonNetOffMarket"));
    // Both conditions are needed: the method must be "1" and at least one market must be listed in
    // NonNetOffMarket, otherwise the flag stays off.
    m_positionMargin =
        clientApp("PositionMarginMethod") == QLatin1String("1") && !m_nonNetMarkets.isEmpty();
    m_naText = clientApp("NAValueDisplayChar");
}

// --- sections ---

TKeyStringList* TUserConfigMgr::findSection(const QString& name) const {
    // Names are looked up in lower case, so "Preference" and "PREFERENCE" are one section. The
    // index holds plain pointers; m_sections owns the lists.
    return m_sectionIndex.value(name.toLower(), nullptr);
}

// The caller must have checked that the name is not there yet: a second section of the same name
// would take over the index entry and hide the first, which would still stand in m_sections. Each
// list has its own allocation, so references to earlier sections stay valid as more are added.
TKeyStringList& TUserConfigMgr::addSection(const QString& name) {
    m_sections.push_back(std::make_unique<TKeyStringList>(name));
    TKeyStringList* list = m_sections.back().get();
    m_sectionIndex.insert(name.toLower(), list);
    return *list;
}

void TUserConfigMgr::readIniSections(const rt::TCustomIniFile& ini, bool checkMisc) {
    for (const QString& section : ini.ReadSections()) {
        // The administrator's section is filed under Preference, the name the defaults and the
        // user's settings use. GetStrValue makes the same translation for callers that ask for the
        // old name.
        const QString name =
            section == QLatin1String("CLIENT APP") ? QStringLiteral("Preference") : section;
        // The test is for the whole section, not key by key: if the first file read has [MISC]
        // with one key, nothing of [MISC] in the second file is taken. The order of the calls in
        // LoadConfig therefore decides which file rules.
        if (findSection(name))
            continue;  // the first section of a name wins
        TKeyStringList& list = addSection(name);
        for (const QString& line : ini.ReadSectionValues(section))
            list.Add(line);
        // These two are copied while the section is being read, so a user profile merged later
        // does not change them.
        if (checkMisc && name.toUpper() == QLatin1String("MISC")) {
            m_symbolCharacters = list.Values("SymbolCharacters");
            m_attrKeepZero = list.Values("AttrKeepZero");
        }
    }
}

// Lays the user's lines over the sections read so far and records in m_fileValues what the profile
// file holds, for WriteValueToIniFile. It must run after the base files: a section added first by
// the user would make readIniSections skip the base section of that name.
void TUserConfigMgr::mergeUserProfile() {
    rt::TMemIniFile user(m_userProfile);
    for (const QString& section : user.ReadSections()) {
        const QStringList lines = user.ReadSectionValues(section);
        for (const QString& line : lines) {
            const QString name = nameOf(line);
            // The line break can't occur inside a section name or a key, so two different pairs
            // can't give the same text: Language in Preference becomes "preference", a break, then
            // "language".
            const QString key = section.toLower() + QLatin1Char('\n') + name.toLower();
            if (!m_fileValues.contains(key))  // the first line of a name is the one read
                m_fileValues.insert(key, line.mid(name.length() + 1));
        }
        TKeyStringList* cached = findSection(section);
        // A section that only the user has is taken over line by line as it stands; there is
        // nothing to merge it with.
        if (!cached) {
            TKeyStringList& list = addSection(section);
            for (const QString& line : lines)
                list.Add(line);
            continue;
        }
        for (const QString& line : lines) {
            const QString name = nameOf(line);
            const QString value = line.mid(name.length() + 1);
            // A name the base files do not have is added with its line unchanged, even when its
            // value is empty.
            if (cached->IndexOfName(name) < 0) {
                cached->Add(line);
            } else if (value.isEmpty()) {
                // An emptied user value takes the key away, so a default applies again.
                cached->SetValue(name, QString());
            } else {
                putValue(*cached, name, value);
            }
        }
    }
}

void TUserConfigMgr::LoadConfig(bool withUserProfile) {
    // The record must describe the file as it is now. After a load without the user's profile it
    // stays empty, so the next store of each key writes the file even if the value there is the
    // same.
    m_fileValues.clear();
    if (std::unique_ptr<rt::TCustomIniFile> config = zubIniFile()) {
        // The administrator's own lines are kept here apart from Preference, where the user's
        // profile and later writes may replace them. Without the INI file the former lines stay.
        m_adminClientApp.Clear();
        for (const QString& line : config->ReadSectionValues(QStringLiteral("CLIENT APP")))
            m_adminClientApp.Add(line);
        readIniSections(*config, false);
    }
    // Read second, so it supplies only sections that the first file lacks. The sections are not
    // cleared here; ResetToDefaultConfig does that before it calls this method.
    readIniSections(rt::TMemIniFile(rt::currentFolder() + QStringLiteral("zubProfile.ini")), true);
    if (withUserProfile)
        mergeUserProfile();
}

void TUserConfigMgr::ResetToDefaultConfig() {
    // The index goes first because it points into the lists freed on the next line. References
    // from GetSections end here too, so callers must fetch them again after a reset. The user's
    // profile file is left untouched; it is only not read.
    m_sectionIndex.clear();
    m_sections.clear();
    LoadConfig(false);
    AssignDefaultSecValue();
}

// Gives an empty text when the file can be imported, else the message to show. The checks go from
// cheap to exact: readable, plain text, INI form line by line, then the section names.
QString TUserConfigMgr::PreferenceFileFault(const QString& fileName) {
    QFile source(fileName);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("The file %1 can not be read.").arg(fileName);
    const QByteArray bytes = source.readAll();
    // A zero byte marks a binary file or a text in two-byte encoding, neither of which the line
    // check below could judge.
    if (bytes.contains('\0'))
        return QStringLiteral("The file %1 is not a preference setting file.").arg(fileName);
    bool sectionSeen = false;
    for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // A byte order mark is not white space, so trimmed() leaves it. It would hide the "[" or
        // ";" that decides what kind of line this is.
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The line starts with "[", so a closing bracket can only stand at 1 or later, and a
            // missing one gives -1. Text after the bracket is let through.
            if (line.lastIndexOf(QLatin1Char(']')) <= 0)
                return QStringLiteral("The file %1 is not a preference setting file.").arg(fileName);
            sectionSeen = true;
            continue;
        }
        // A line "Color=Blue" before the first "[...]" is refused, as is a line without "=" inside
        // a section. One such line refuses the whole file.
        if (!sectionSeen || !line.contains(QLatin1Char('=')))
            return QStringLiteral("The file %1 is not a preference setting file.").arg(fileName);
    }
    if (!sectionSeen)
        return QStringLiteral("The file %1 is not a preference setting file.").arg(fileName);
    // The sections as the store's own INI reader sees them (its code page decides where a
    // name ends), so no spelling of the administrator's section slips through.
    for (const QString& section : rt::TMemIniFile(fileName).ReadSections()) {
        // Spaces around the name and its case are ignored, so "[ client app ]" is refused as well.
        if (section.trimmed().compare(QLatin1String("CLIENT APP"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("The file %1 holds system settings [CLIENT APP], import refused.")
                .arg(fileName);
    }
    return {};
}

// Replaces the user's profile with the given file and loads it. A missing or unreadable file gives
// false without a message, while a fault in its content is shown to the user first; in both cases
// the old profile stays as it was.
bool TUserConfigMgr::ImportPreference(const QString& fileName) {
    QFile source(fileName);
    if (!source.exists())
        return false;
    if (const QString fault = PreferenceFileFault(fileName); !fault.isEmpty()) {
        rt::MessageDlg(fault, rt::mtWarning, rt::mbOK);
        return false;
    }
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // The whole content is read before the target is opened, because opening it with Truncate
    // empties it; choosing the profile itself as the source would otherwise lose everything. The
    // bytes are copied unchanged, so the encoding is kept.
    const QByteArray bytes = source.readAll();
    QFile target(m_userProfile);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    target.write(bytes);
    target.close();
    // Loading again also rebuilds m_fileValues. With the old record, WriteValueToIniFile could
    // take a value for already stored that the new file does not hold.
    LoadConfig(true);
    AssignDefaultSecValue();
    return true;
}

// Copies the profile file as it is on disk, so the result holds the user's own settings without
// the defaults that exist only in memory.
bool TUserConfigMgr::ExportPreference(const QString& fileName) {
    if (!QFile::exists(m_userProfile)) {
        rt::MessageDlg(QStringLiteral("Preference setting file not exist, export failed."),
                       rt::mtWarning, rt::mbOK);
        return false;
    }
    // QFile::copy does not overwrite, so an earlier export of the same name has to go first.
    QFile::remove(fileName);
    return QFile::copy(m_userProfile, fileName);
}

// Writes the settings as they are in memory, with base files, user values and defaults merged,
// unlike ExportPreference.
bool TUserConfigMgr::ExportAllIniSettings(const QString& fileName) {
    rt::TMemIniFile out(fileName);
    for (const auto& list : m_sections) {
        for (int i = 0; i < list->Count(); ++i) {
            const QString name = list->Names(i);
            if (name.isEmpty())
                continue;
            QString value = list->ValueFromIndex(i);
            // The mask has a fixed length, so it does not show how long the password is. An empty
            // password stays empty, which still tells the reader that none is set.
            if (isPasswordKey(name) && !value.isEmpty())
                value = QStringLiteral("********");
            out.WriteString(list->SectionName(), name, value);
        }
    }
    try {
        out.UpdateFile();
    } catch (const rt::Exception& error) {
        zubLogMsg(error.message(), zubLogWarning);
    }
    return true;
}

// --- reads ---

QString TUserConfigMgr::GetStrValue(const QString& section, const QString& key) const {
    const QString name =
        section == QLatin1String("CLIENT APP") ? QStringLiteral("Preference") : section;
    const TKeyStringList* list = findSection(name);
    return list ? list->Values(key) : QString();
}

int TUserConfigMgr::GetIntValue(const QString& section, const QString& key) const {
    return GetIntValue(section, key, 0);
}

int TUserConfigMgr::GetIntValue(const QString& section, const QString& key, int def) const {
    // The default stands in for a missing value and for one that is not a number. For keys that
    // end in "precision", such as QtyPrecision, the default goes through BoundedPrecision as well.
    const int value = rt::StrToIntDef(GetStrValue(section, key), def);
    return key.endsWith(QLatin1String("precision"), Qt::CaseInsensitive) ? BoundedPrecision(value)
                                                                         : value;
}

bool TUserConfigMgr::GetBooleanValue(const QString& section, const QString& key) const {
    return isYes(GetStrValue(section, key));
}

double TUserConfigMgr::GetFloatValue(const QString& section, const QString& key) const {
    return rt::StrToFloatDef(GetStrValue(section, key), 0);
}

rt::TColor TUserConfigMgr::GetColorValue(const QString& section, const QString& key) const {
    return GetColorValueDef(section, key, rt::clBlack);
}

rt::TColor TUserConfigMgr::GetColorValueDef(const QString& section, const QString& key,
                                            rt::TColor def) const {
    // def is a copy and doubles as the result: ReadColorValue changes it only when it succeeds, so
    // its answer needs no test here.
    ReadColorValue(section, key, def);
    return def;
}

// Tells a missing or unreadable colour from a real one, which GetColorValue can't do since it
// gives black in both cases. On false the caller's colour is unchanged, because StringToColor
// throws before the assignment.
bool TUserConfigMgr::ReadColorValue(const QString& section, const QString& key, rt::TColor& colour) const {
    const QString value = GetStrValue(section, key).trimmed();
    if (value.isEmpty())
        return false;
    try {
        colour = rt::StringToColor(value);
        return true;
    } catch (const rt::Exception&) {
        return false;
    }
}

// Builds the font in steps: the text for the user's language, then the plain key, then Lucida
// Console 10 when both are empty. With Language 2 and the key DataFont it tries ZHHDataFont first,
// and with Language 3 CHSDataFont.
QFont TUserConfigMgr::GetFontValue(const QString& section, const QString& key) const {
    QFont font(QStringLiteral("Lucida Console"));
    font.setPointSize(10);
    QString value;
    const int language = GetIntValue("Preference", "Language");
    if (language == 2)
        value = GetStrValue(section, QStringLiteral("ZHH") + key);
    if (language == 3)
        value = GetStrValue(section, QStringLiteral("CHS") + key);
    if (value.isEmpty())
        value = GetStrValue(section, key);
    if (value.isEmpty())
        return font;

    const QStringList items = rt::splitCommaText(value);
    if (!items.isEmpty())
        font.setFamily(items[0]);
    // The style is a sum of bits: 1 bold, 2 italic, 4 underline, 8 strike-out. The text "Lucida
    // Console",3,12 thus gives a bold italic font of 12 points. The bits must match those the font
    // overload of StoreIniValue writes.
    const int style = items.size() > 1 ? rt::StrToIntDef(items[1], 0) : 0;
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    font.setPointSize(items.size() > 2 ? rt::StrToIntDef(items[2], 10) : 10);
    return font;
}

// Creates the section when it is missing, so IsExamineSection answers true for that name
// afterwards. The reference stays valid while other sections are added, but not beyond
// ResetToDefaultConfig.
TKeyStringList& TUserConfigMgr::GetSections(const QString& section) {
    if (TKeyStringList* list = findSection(section))
        return *list;
    return addSection(section);
}

bool TUserConfigMgr::IsExamineSection(const QString& section) const {
    return findSection(section) != nullptr;
}

bool TUserConfigMgr::IsValidSymbolChar(QChar c, bool def) const {
    // Without a configured character list there is nothing to judge by, so the caller's own answer
    // applies.
    if (m_symbolCharacters.isEmpty())
        return def;
    return m_symbolCharacters.contains(c);
}

int TUserConfigMgr::GetMaxOrderQuantity(const QString& section, const TAttrObject& item) {
    const QString code = item.getValue(0);
    // The series of the item (attribute 141), else the symbol's first three characters, as
    // the order routines' GetSeries reads it from an item.
    QString underlying = rt::Trim(item.getValue(141));
    // With attribute 141 empty and the code "ABCZ4" the group is "ABC". The item's key serves in
    // place of the code when attribute 0 is empty.
    if (underlying.isEmpty())
        underlying = (code.isEmpty() ? item.key : code).left(3);
    return GetMaxOrderQuantity(section, underlying, item.getValue(22));
}

int TUserConfigMgr::GetMaxOrderQuantity(const QString& section, const QString& underlying,
                                        const QString& productType) {
    // The text is parsed at each call, so a changed preference counts at once. The list has to
    // stay in a variable, since the rule found below points into it.
    const TLotSizePriceRules rules =
        ParseLotSizePriceRules(GetStrValue(section, "LotSizePrice_Warning"));
    // With "ABC,2,,,50;ABC,,,,20", group ABC gives 50 for type "2" and 20 for type "3". A group
    // that no rule names falls back to MaxLotSize.
    const TLotSizePriceRule* rule = FindLotSizePriceRule(rules, underlying, productType.trimmed());
    // A chosen rule without its max lots allows nothing rather than guessing a limit.
    return rule ? rule->MaxLotsValue() : GetIntValue(section, "MaxLotSize");
}

// --- writes ---

bool TUserConfigMgr::StoreIniValue(const QString& section, const QString& key,
                                   const QString& value) {
    // Memory is changed before the file, so the new value is in force for this run even when the
    // result is false; the result speaks only of the file.
    if (TKeyStringList* list = findSection(section)) {
        // An empty value takes the key out of the list, while the file gets the key with nothing
        // after it. At the next load mergeUserProfile reads that as a removal, and the default
        // applies again.
        if (value.isEmpty()) {
            list->SetValue(key, QString());
        } else {
            putValue(*list, key, value);
        }
    } else {
        addSection(section).Add(key + QLatin1Char('=') + value);
    }
    return WriteValueToIniFile(section, key, value);
}

bool TUserConfigMgr::StoreIniValue(const QString& section, const QString& key, int value) {
    return StoreIniValue(section, key, QString::number(value));
}

// The letters are those isYes recognises. Of the overloads here, a bare string literal as the
// value picks this one, since C++ prefers pointer to bool over a conversion to QString; pass texts
// as QString.
bool TUserConfigMgr::StoreIniValue(const QString& section, const QString& key, bool value) {
    return StoreIniValue(section, key, value ? QStringLiteral("Y") : QStringLiteral("N"));
}

bool TUserConfigMgr::StoreIniColorValue(const QString& section, const QString& key,
                                        rt::TColor value) {
    // Eight hex digits with leading zeros, the form of the built-in defaults: 0xC0FFFF is stored
    // as "$00C0FFFF". ReadColorValue reads it back through StringToColor.
    return StoreIniValue(
        section, key,
        QStringLiteral("$") +
            QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0')).toUpper());
}

bool TUserConfigMgr::StoreIniValue(const QString& section, const QString& key,
                                   const QString& maxSize, const QString& minSize,
                                   const QFont& font) {
    // Bold and underlined give 1 + 4 = 5. GetFontValue tests the same bits.
    const int style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                      (font.strikeOut() ? 8 : 0);
    // The family is put in quotes because it may hold spaces or a comma, which would otherwise
    // split it into several fields when it is read.
    QString text =
        QStringLiteral("\"%1\",%2,%3").arg(font.family()).arg(style).arg(font.pointSize());
    // The smallest size is written before the largest, the reverse of the parameters, since
    // AssignDefaultSecValue takes the fourth field as the minimum. Sizes 20 and 8 give "Lucida
    // Console",5,12,8,20. With only one of them known neither is written, so a field can't be
    // taken for the other.
    if (!maxSize.isEmpty() && !minSize.isEmpty())
        text += QLatin1Char(',') + minSize + QLatin1Char(',') + maxSize;
    return StoreIniValue(section, key, text);
}

bool TUserConfigMgr::WriteValueToIniFile(const QString& section, const QString& key,
                                         const QString& value) {
    const QString known = section.toLower() + QLatin1Char('\n') + key.toLower();
    // A value the file already holds is not written again. The file's existence is checked too, so
    // that a profile deleted while the program runs is created anew.
    if (const auto it = m_fileValues.constFind(known);
        it != m_fileValues.constEnd() && *it == value && QFile::exists(m_userProfile))
        return true;
    try {
        rt::TIniFile(m_userProfile).WriteString(section, key, value);
        // Recorded only after the write has succeeded; a failed one leaves the old record, and the
        // next store of the same value tries again.
        m_fileValues.insert(known, value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// --- run-time layouts ---

static QString layoutName(const QString& viewName) {
    // These two views share the layout of the plain view, so a layout saved from one of them is
    // also the one the other gets. Reads and saves both go through this function and so agree on
    // the section.
    if (viewName == QLatin1String("Order Book SA"))
        return QStringLiteral("Order Book");
    if (viewName == QLatin1String("Quick Pad SA"))
        return QStringLiteral("Quick Pad");
    return viewName;
}

void TUserConfigMgr::LoadRuntimeLayoutConfig(const QString& userId) {
    // The shared layouts are read first and the user's are laid over them below, so a user without
    // a saved layout gets the shared one.
    rt::TMemIniFile shared(rt::programFolder() + QStringLiteral("RunTimeLayout.ini"));
    for (const QString& section : shared.ReadSections()) {
        // A layout already in the map, for instance one saved earlier in this run, is not replaced
        // by the shared one.
        if (rt::Trim(section).isEmpty() || m_layouts.contains(section.toLower()))
            continue;
        auto list = std::make_shared<TKeyStringList>(section);
        for (const QString& line : shared.ReadSectionValues(section))
            list->Add(line);
        m_layouts.insert(section.toLower(), list);
    }

    // Setting this path is what lets SaveRuntimeLayout write to disk. The user "a/b" gets
    // RunTimeLayout_a_b.ini.
    m_userLayoutFile = joinPath(
        m_userFolder, QStringLiteral("RunTimeLayout_%1.ini").arg(SafeFileNamePart(userId)));
    rt::TMemIniFile user(m_userLayoutFile);
    for (const QString& section : user.ReadSections()) {
        if (rt::Trim(section).isEmpty())
            continue;
        // The index operator adds an empty entry for an unknown section and gives a reference to
        // it, so filling it here stores the new list in the map.
        std::shared_ptr<TKeyStringList>& list = m_layouts[section.toLower()];
        if (!list)
            list = std::make_shared<TKeyStringList>(section);
        for (const QString& line : user.ReadSectionValues(section)) {
            const QString name = nameOf(line);
            const QString value = line.mid(name.length() + 1);
            // An empty user value is appended behind any line of that name. Reads take the first
            // line, so it does not blank out the shared layout.
            if (value.isEmpty()) {
                list->Add(line);
            } else {
                putValue(*list, name, value);
            }
        }
    }
}

// The pointer belongs to m_layouts and holds while its entry there does; it is null when the view
// has no layout.
const TKeyStringList* TUserConfigMgr::layoutSection(const QString& viewName) const {
    return m_layouts.value(layoutName(viewName).toLower()).get();
}

// A result of 0 means that the view has no usable layout size. The size counts bytes, while
// GetLayoutValue gives hex text with two digits for each byte.
int TUserConfigMgr::GetLayoutSize(const QString& viewName) const {
    const TKeyStringList* list = layoutSection(viewName);
    return list ? rt::StrToIntDef(list->Values("RunTimeLayoutSize"), 0) : 0;
}

QString TUserConfigMgr::GetLayoutValue(const QString& viewName) const {
    const TKeyStringList* list = layoutSection(viewName);
    return list ? list->Values("RunTimeLayoutData") : QString();
}

bool TUserConfigMgr::SaveRuntimeLayout(const QString& viewName, const QByteArray& data) {
    const QString section = layoutName(viewName);
    // Hex keeps binary data on one INI line: the bytes 0A FF become "0AFF" with size 2.
    const QString hex = QString::fromLatin1(data.toHex().toUpper());
    const QString size = QString::number(data.size());
    std::shared_ptr<TKeyStringList>& list = m_layouts[section.toLower()];
    if (!list)
        list = std::make_shared<TKeyStringList>(section);
    // The map is updated before the file, so a view opened again in this run gets the new layout
    // even if the write below fails.
    putValue(*list, "RunTimeLayoutSize", size);
    putValue(*list, "RunTimeLayoutData", hex);
    // Before a user's layouts are read there is no file of theirs: the layout is kept for
    // this run only, not written to a file in whatever folder the program runs in.
    if (m_userLayoutFile.isEmpty())
        return true;
    try {
        rt::TMemIniFile file(m_userLayoutFile);
        file.WriteString(section, "RunTimeLayoutSize", size);
        file.WriteString(section, "RunTimeLayoutData", hex);
        // Both keys go out with this one call, so the size and the data it belongs to are written
        // together.
        file.UpdateFile();
        return true;
    } catch (const std::exception&) {
        zubLogMsg(QStringLiteral("Save Runtime Layout Data Error:") + viewName, zubLogInfo);
        return false;
    }
}

// --- customisation and currencies ---

void TUserConfigMgr::ResetCustomizeCompent() {
    const QString flag = clientApp("CustomizeCompent");
    // Customising is on unless the setting starts with N; an empty setting means yes here, the
    // opposite of isYes.
    m_customizeCompent = !(flag.startsWith(QLatin1Char('N')) || flag.startsWith(QLatin1Char('n')));
    const QString colour = clientApp("Color");
    // These two colour styles switch customising on even when the flag says N, which is why the
    // test comes after it.
    if (colour.compare(QLatin1String("BlackStyleColor"), Qt::CaseInsensitive) == 0 ||
        colour.compare(QLatin1String("DayStyleColor"), Qt::CaseInsensitive) == 0)
        m_customizeCompent = true;
}

void TUserConfigMgr::SetMultiCurrencyList(const QString& commaText) {
    m_multiCurrencyText = commaText;
    m_tradableCurrencies = rt::splitCommaText(commaText);
    // Several currencies means at least two: "HKD,USD" turns it on, "HKD" alone does not.
    m_multiCurrency = m_tradableCurrencies.size() >= 2;
}

void TUserConfigMgr::SetAloneCurrencyList(const QString& commaText) {
    m_aloneCurrencyText = commaText;
    m_aloneCurrencies = rt::splitCommaText(commaText);
}

bool TUserConfigMgr::IsAloneCurrency(const QString& currency) const {
    // The match is on the whole code and its exact case.
    return m_aloneCurrencies.contains(currency);
}

// --- defaults ---

void TUserConfigMgr::AssignDefaultSecValue() {
    // Fills the keys that are still empty, in memory only: nothing here writes the user's profile,
    // so a changed default reaches users who have not set the key. The reference stays valid while
    // further sections are created below.
    TKeyStringList& pref = GetSections("Preference");
    addDefaults(pref, {"DockMode=y",
                       "ConfirmationPlaceOrd=y",
                       "ConfirmationChangeOrd=y",
                       "ConfirmationCancelOrd=y",
                       "ConfirmationParentCancelOrd=y",
                       "CompPopup=n",
                       "ConfirmPopupLeft=200",
                       "ConfirmPopupTop=200",
                       "ConfirmationCancelAllOrd=y",
                       "ConfirmationClosePosition=y",
                       "ConfirmationInacOrd=y",
                       "ConfirmationActOrd=y",
                       "ConfirmationInacAllOrd=y",
                       "ConfirmationActAllOrd=y",
                       "ConfirmationWorkOrdPri=n",
                       "ConfirmationSettlementOrd=y",
                       "FAKFOKWarning=Y",
                       "BulkCancelWarning=Y",
                       "BODUpdatePopup=y",
                       "BODUpdate=y",
                       "CompTradeSound=y",
                       "RejOrdSound=y",
                       "PlaceOrdSound=y",
                       "InacOrdSound=y",
                       "CompOrdSound=y",
                       "CompManTradeSound=y",
                       "PartOrderSound=y",
                       "WarningLotSize=5",
                       "MaxLotSize=10",
                       "StockWarningLotSize=10000000",
                       "StockMaxLotSize=50000000",
                       "WarningStockOrdAmt=0"});

    const QString connection = clientApp("ConnectionMode");
    int mode = 0;
    if (!connection.isEmpty()) {
        const QChar first = connection[0].toUpper();
        if (first == QLatin1Char('I') || first == QLatin1Char('M')) {
            mode = 1;
            IsIMode = true;
        } else if (first == QLatin1Char('A')) {
            mode = 2;
        }
    }
    // Modes 1 and 2 get the same defaults below, so only their difference from 0 matters from here
    // on.
    const bool client = mode != 0;
    for (const char* key :
         {"PLTVShowName", "PLTVBSBreakDown", "PLTVDayTradeOnly", "PLCVShowName", "PLCVBSBreakDown"})
        addDefault(pref, key, client ? "n" : "y");
    addDefault(pref, "CopyPriceTessaline", client ? "y" : "n");

    addDefaults(pref,
                {"OrdEntrySelectAll=n", "OrdEntryWarnStopAndLimitSpread=n", "SortByClick=y",
                 "closePositionMode=0", "AutoSave=y", "AcctIndependent=N", "AlwayOnTop=N",
                 "QuitConfirm=N", "OrderEntryFocus=0", "QtyThousandPeriod=n", "PriceSelectLength=0",
                 "SpreadBeweenStopAndLimit=0", "PriceSmartCalOn=n", "SymbolNameLanguage=D"});
    addDefault(pref, "ClearOrd", client ? "n" : "y");

    addDefaults(pref, {"EnhanceClear=n",         "BSShortcutNoSubmitClick=n",
                       "EnableDefaultAccount=n", "CopyPriceFocus=Q",
                       "NOSUBMITCLICK=n",        "GTDDateAmountLimit=30",
                       "DefaultOrdFixPrice=n",   "BBOPLType=D",
                       "EntryFontSize=M",        "WorkOrderQtyOut=1",
                       "PerSizeChecked=y",       "EditQtyGrpBtnInOEChecked=n",
                       "AutoRoundDownMaxQty=Y",  "PrcEdtAutoInc=Y",
                       "QtyEdtAutoInc=Y",        "ShowMarketColorStyle=Y",
                       "EnableMouseWheel=Y",     "EnableQtyShortCut=Y",
                       "OrdBookMultiSort=n",     "ShowChildByParent=n",
                       "ChildOrderMoreInfo=y",   "ChildOrderBGColor=y",
                       "AddChildMode=n",         "OBAutoSelection=Current",
                       "OBSelectionMode=None",   "OBSortRealTime=n",
                       "OrdBookTessaline=E",     "ShowOthersOrder=n"});

    // AutoFilterOrder works as a sum: 1 filters by account, 2 by symbol, 3 by both and 0 by
    // neither. With "3" and no user choice both keys become y. The -1 start value lies outside
    // that range.
    int autoFilter = -1;
    const bool autoFilterIsInt = rt::TryStrToInt(clientApp("AutoFilterOrder"), autoFilter);
    const bool autoFilterKnown = autoFilterIsInt && autoFilter >= 0 && autoFilter <= 3;
    const bool showAccountOrder = isYes(clientApp("showAccountOrder"));
    // Without a user's choice the administrator's setting decides. A choice already made is kept
    // while AutoFilterOrder is 0 to 3 or showAccountOrder is yes; with neither, it is set to n
    // even if the user had y.
    if (pref.Values("AutoFilterByAcct").isEmpty()) {
        const bool on =
            (autoFilterIsInt && (autoFilter == 1 || autoFilter == 3)) || showAccountOrder;
        pref.Add(QStringLiteral("AutoFilterByAcct=") + (on ? "y" : "n"));
    } else if (!autoFilterKnown && !showAccountOrder) {
        putValue(pref, "AutoFilterByAcct", "n");
    }
    // The same rule as for accounts, except that showAccountOrder has no say: with AutoFilterOrder
    // missing, a stored y becomes n.
    if (pref.Values("AutoFilterBySymbol").isEmpty()) {
        const bool on = autoFilterIsInt && (autoFilter == 2 || autoFilter == 3);
        pref.Add(QStringLiteral("AutoFilterBySymbol=") + (on ? "y" : "n"));
    } else if (!autoFilterKnown) {
        putValue(pref, "AutoFilterBySymbol", "n");
    }

    addDefaults(pref, {"OrderBookOpenNewPV=y", "OrderBookAutoFocus=n", "CopyPriceStyle=D",
                       "DisplayZeroQty=y", "NegativePosWarn=y", "MarginCallWarn=n",
                       "AcctExplorerFilterMode=n", "ZebraColorMode=0", "MCW_ShowCashClient=y",
                       "LMEPosDblClickStyle=0", "InsuffMarginCallWMode=0",
                       "InsuffMarginCallWValue=1.2", "CNYAcctSuffix=_CNY"});
    if (!BaseCurrency.isEmpty())
        addDefault(pref, "AccountDispCur", BaseCurrency);
    addDefaults(pref, {"defaultprecision=6", "QuotedPricePrecision=-1", "AvgPriceMode=0",
                       "QtyPrecision=0", "AmountPrecision=2", "CurrencyPrecision=2",
                       "ShowZeroDecimal=n", "BondPriceDenominator=-1", "DenominatorModeCheck=N",
                       "DenominatorModeValue=0", "DisplayFullMarketPriceStyle=N"});

    // Color names the section that holds the colours, so it needs its default before it is read on
    // the next line. GetSections then creates that section if no file has it.
    addDefault(pref, "Color", "DefaultColor");
    addColourDefaults(GetSections(pref.Values("Color")));
    // The other schemes are filled as well, so that switching to one of them later finds every
    // default in place. findSection is used here so that an absent list of schemes is not created.
    if (TKeyStringList* schemas = findSection("ColorSchemaName")) {
        m_colorSchemas = rt::splitCommaText(schemas->Values("ColorSchema"));
        for (const QString& name : m_colorSchemas)
            addColourDefaults(GetSections(name));
    }

    addDefault(pref, "FontStyle", "DefaultFont");
    TKeyStringList& fonts = GetSections(pref.Values("FontStyle"));
    addFontDefaults(fonts);
    for (const char* kind : {"Title", "Label", "Data"}) {
        const QStringList items =
            rt::splitCommaText(fonts.Values(QString::fromLatin1(kind) + "Font"));
        // The defaults have three fields and are skipped here. A TitleFont of "Fixedsys",0,12,8,20
        // sets MinTitleFontSize to 8 and MaxTitleFontSize to 20, replacing what stood there; with
        // four fields only the minimum is set.
        if (items.size() < 4)
            continue;
        putValue(fonts, QStringLiteral("Min%1FontSize").arg(kind), items[3]);
        if (items.size() > 4)
            putValue(fonts, QStringLiteral("Max%1FontSize").arg(kind), items[4]);
    }
    if (TKeyStringList* schemas = findSection("FontSchemaName")) {
        for (const QString& name : rt::splitCommaText(schemas->Values("FontSchema")))
            addFontDefaults(GetSections(name));
    }

    addDefault(pref, "sound", "DefaultSound");
    // Only without a stored language is the workstation asked. The object is made once, registered
    // for the whole process and withdrawn again by the destructor.
    if (pref.Values("Language").isEmpty()) {
        if (!m_workStation) {
            m_workStation = std::make_unique<TWorkStationInfo>();
            TWorkStationInfo::SetInstance(m_workStation.get());
        }
        const int locale = m_workStation->GetLanguage();
        // The two numberings differ: locale class 2 (PRC) is language 3, simplified Chinese, while
        // 3 and 4 (Taiwan, Hong Kong) are language 2, traditional Chinese. All others get 1,
        // English.
        const int language = locale == 2 ? 3 : (locale == 3 || locale == 4) ? 2 : 1;
        pref.Add(QStringLiteral("Language=%1").arg(language));
    }

    // Captions are filled one by one, so a file that sets only Btn3 keeps it and gets the other
    // nine from here.
    TKeyStringList& ams = GetSections("AMSPrcBtnCaption");
    addDefaults(ams, {"Btn1=10K", "Btn2=20K", "Btn3=50K", "Btn4=100K", "Btn5=150K", "Btn6=200K",
                      "Btn7=1M", "Btn8=2M", "Btn9=3M", "Btn10=5M"});
    TKeyStringList& oe = GetSections("OEBtnCaption");
    addDefaults(oe, {"Btn1=1", "Btn2=3", "Btn3=5", "Btn4=10", "Btn5=20", "Btn6=30", "Btn7=50",
                     "Btn8=100", "Btn9=200", "Btn10=300"});

    // These names are assigned outright at each call, without a look at the sections, so a setting
    // in a file does not change them.
    m_ssm = "ZUB_SSM";
    m_its = "ZUB_ITS";
    m_dds = "ZUB_SVR";
    m_depthDds = "ZUB_SVROD2";
    m_ord = "ZUB_ORD";
    m_orddds = "ZUB_SVR";
    m_marginCall = "ZUB_MARGINCALL";
    m_prcdds = "ZUB_SVRPRC";
    m_acctdds = "ZUB_SVRACCT";
    m_stockdds = "ZUB_SVR_STOCK";
    m_futuredds = "ZUB_SVR_FUTURE";
    m_vstockdds = "ZUB_SVR_VENDER_STOCK";
    m_vfuturedds = "ZUB_SVR_VENDER_FUTURE";
    m_sim = "ZUB_SPANENG";
    m_riskman = "ZUB_RISKMAN";
    m_security = "ZUB_SVRSECURITY";
    m_boapi = "ZUB_BOAPI";
    m_hisd = "ZUB_HISD";
    // Set first so that a reset returns to HKD when no BaseCurrency is configured; otherwise the
    // value of an earlier call would stay.
    BaseCurrency = QStringLiteral("HKD");
    const QString base = clientApp("BaseCurrency");
    if (!base.isEmpty())
        BaseCurrency = base;
    NetworkType = QStringLiteral("D");
}
