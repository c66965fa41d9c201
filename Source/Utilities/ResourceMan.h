#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

// One localised text of the messages file.
struct TResourceItem {
    QString key;  // group "_" id
    QString id;
    QString english, simplified, traditional;
};

// The table of localised texts of codes that arrive from the servers, loaded once from
// KX2Messages.xml. Language 3 is simplified Chinese, 2 traditional Chinese, any other English;
// an empty translation falls back to English.
class TResourceMan {
public:
    static TResourceMan& GetInstance();
    // Replaces the process-wide table (tests; nullptr forgets it).
    static void SetInstance(std::unique_ptr<TResourceMan> table);

    // Loads the file of CLIENT APP "ResourceFilePath", or else the file beside the
    // program; never one of the working folder, which anyone may have put there.
    TResourceMan();
    // The messages file installed beside the program.
    static QString ShippedFileName();
    // Loads the given file (tests and tools).
    explicit TResourceMan(const QString& fileName);

    // The entry of a group and id, or nullptr.
    const TResourceItem* Find(const QString& group, const QString& id) const;

    bool BookTypeAvailable() const { return !BookTypes.isEmpty(); }
    QString GetString(const QString& group, const QString& id, int language) const;
    QString GetApplicationID(const QString& id, int language) const;
    QString GetBookType(const QString& id, int language) const;
    QString GetChargeString(const QString& id, const QString& subGroup, int language) const;
    QString GetErrorString(const QString& id, int language) const;
    QString GetPasswordError(int kind, const QString& id, int language) const;
    QString GetResourceString(const QString& id, int language) const;
    // A fixed caption whose id is its owner's name and its English text ("OpenClose Close"),
    // where the bare English text is another caption's id; the English text when missing.
    QString GetOwnCaption(const char* owner, const char* english, int language) const;
    QString GetSSMITSString(int number, int language) const;
    QString GetStatusString(const QString& id, const QString& subGroup, int language) const;

    // A text of the file filled in with its arguments. The file is outside input: a text
    // that does not fit its arguments is shown as it stands and logged once at Warning.
    static QString FormatText(const QString& pattern, const QVariantList& args);

    // Book type ids in file order, without duplicates.
    QStringList BookTypes;

private:
    void InitResource(const QString& fileName);

    QHash<QString, TResourceItem> m_items;  // lower-case key -> entry
};
