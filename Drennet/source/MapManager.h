#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TAttrObject;

// One pairing of the map manager: an underlyer's name and code (and its class letter), or a
// series code and the code that replaces it.
class TSeriesMapObject {
public:
    TSeriesMapObject(const QString& first, const QString& second, const QString& third = QString())
        : first(first), second(second), third(third) {}
    QString first;
    QString second;
    QString third;
};

enum TSymbolMapFlag { smSeriesMap = 0, smUnderlyerMapFromCode = 1 };
enum TUpdateSymbolMapFlag { usmUnderlyerMap = 0 };

// The process-wide dictionary of the option frames: what users type for an option class
// ("700") to the underlyer the exchange lists ("TCH"), from the configuration's OPTIONUNDMAP
// section and kept current by the exchange's own records; and per key a file that rewrites
// the series part of option symbols.
class TMapManager {
public:
    static TMapManager* GetInstance();
    // Tests only: forgets the instance so the next GetInstance reads the configuration anew.
    static void resetInstance();

    void LoadUnderlyerMap();
    // The section's name=value lines into the underlyer tables; the first line wins.
    void loadUnderlyerLines(const QStringList& lines);

    QString SymbolMap(const QString& text, const QString& key, TSymbolMapFlag flag);
    QString OptionUnderlyerMapFromCode(const QString& code) const;
    // The code of an underlyer name; empty when none.
    QString codeOfUnderlyer(const QString& name) const;
    void UpdateUnderlyerMap(const QString& name, const QString& code);
    void UnderlyerMapMaintenace(const QString& exchange, const QString& underlyer);
    void processGetSeriesImageComplete(TAttrObject* sender);

    QString SeriesCodeMapProcess(const QString& symbol, const QString& key);
    static QString GetSeries(const QString& symbol);
    static QString seriecReplace(const QString& symbol, const QString& replacement);
    // The series map of a key; nullptr when the key is not a plain name or has no file.
    const QHash<QString, TSeriesMapObject*>* LoadSeriesMapFile(const QString& key);
    static QString GetFilePath(const QString& name);
    static QString FormatString(const QString& text);

private:
    TMapManager();
    TSeriesMapObject* keep(std::unique_ptr<TSeriesMapObject> entry);

    QHash<QString, QHash<QString, TSeriesMapObject*>> m_seriesMaps;
    QHash<QString, TSeriesMapObject*> m_byCode;
    QHash<QString, TSeriesMapObject*> m_byName;
    // Every entry ever made: replaced pairings stay alive for callers that still hold them.
    std::vector<std::unique_ptr<TSeriesMapObject>> m_entries;
    QList<TAttrObject*> m_followed;
};
