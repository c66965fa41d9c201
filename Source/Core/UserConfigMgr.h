#pragma once

#include "rtColor.h"
#include "rtStringList.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TAttrObject;
class TWorkStationInfo;
namespace rt {
class TCustomIniFile;
}

// name=value lines of one section (names without regard to case, the first line of a name
// wins), with the name of the section it holds.
class TKeyStringList : public rt::TStringList {
public:
    explicit TKeyStringList(const QString& sectionName) : m_sectionName(sectionName) {}
    const QString& SectionName() const { return m_sectionName; }

private:
    QString m_sectionName;
};

// A precision setting is a number of decimal places: a double shows at most 15, and a mask of
// millions of places costs seconds and a gigabyte for every figure drawn. Below 0 stays as it
// is (the formatters read it as "as many as the value has").
constexpr int kMaxPrecisionPlaces = 15;
inline int BoundedPrecision(int places) {
    return places > kMaxPrecisionPlaces ? kMaxPrecisionPlaces : places;
}

// The process-wide store of configuration and user preferences. At creation it loads the
// system's configuration INI, zubProfile.ini and the user's GlobalProfile.ini into memory,
// merges them and adds the defaults; reads are answered from memory, writes go to memory
// and at once to GlobalProfile.ini. Section "CLIENT APP" of the configuration is kept as
// "Preference", so reads of "CLIENT APP" see the user's own values.
class TUserConfigMgr {
public:
    static TUserConfigMgr& GetInstance();
    // Replaces the process-wide store (tests; nullptr forgets it so the next GetInstance
    // loads afresh).
    static void SetInstance(std::unique_ptr<TUserConfigMgr> store);

    // An empty user folder means the documents folder plus the program name.
    explicit TUserConfigMgr(const QString& userFolder = QString());
    ~TUserConfigMgr();
    TUserConfigMgr(const TUserConfigMgr&) = delete;
    TUserConfigMgr& operator=(const TUserConfigMgr&) = delete;

    static QString InitUserDocumentPath();
    QString GetUserDocumentPath() const { return m_userFolder; }
    void SetUserDocumentPath(const QString& folder) { m_userFolder = folder; }
    QString UserProfileFileName() const { return m_userProfile; }
    QString UserLayoutFileName() const { return m_userLayoutFile; }

    // --- loading ---
    void LoadConfig(bool withUserProfile);
    void ResetToDefaultConfig();
    // Refuses (with a message, the live profile untouched) a file that is not an INI or that
    // holds a [CLIENT APP] section: a preference file must not carry the administrator's
    // switches.
    bool ImportPreference(const QString& fileName);
    // Why the file cannot be imported as a preference file; empty when it can.
    static QString PreferenceFileFault(const QString& fileName);
    bool ExportPreference(const QString& fileName);
    // Password values are written as asterisks: the export is meant to be passed around.
    bool ExportAllIniSettings(const QString& fileName);
    void AssignDefaultSecValue();

    // --- reads ---
    // An administrator's switch: the CLIENT APP value of the main configuration only, which
    // the user's own GlobalProfile.ini (edited or imported) cannot override.
    QString GetAdminSwitch(const QString& key) const { return m_adminClientApp.Values(key); }
    QString GetStrValue(const QString& section, const QString& key) const;
    // A key that names a precision ("defaultprecision", "QtyPrecision") reads bounded as
    // BoundedPrecision bounds it.
    int GetIntValue(const QString& section, const QString& key) const;
    int GetIntValue(const QString& section, const QString& key, int def) const;
    bool GetBooleanValue(const QString& section, const QString& key) const;
    double GetFloatValue(const QString& section, const QString& key) const;
    rt::TColor GetColorValue(const QString& section, const QString& key) const;
    rt::TColor GetColorValueDef(const QString& section, const QString& key, rt::TColor def) const;
    // The colour a key sets in any notation the profile uses ("$0000FFFF", "65535", "clRed");
    // false, colour unchanged, when the key is empty or names no colour.
    bool ReadColorValue(const QString& section, const QString& key, rt::TColor& colour) const;
    QFont GetFontValue(const QString& section, const QString& key) const;
    TKeyStringList& GetSections(const QString& section);
    bool IsExamineSection(const QString& section) const;
    bool IsValidSymbolChar(QChar c, bool def) const;
    // The item's underlying as the symbol routines find it (attribute 141, else the first
    // three characters of its symbol).
    int GetMaxOrderQuantity(const QString& section, const TAttrObject& item);
    // The rule walk itself, for a known underlying and product type. An empty underlying
    // matches no rule: every rule's text contains the empty text, and the first rule's lot
    // limit is no limit for an instrument it does not name.
    int GetMaxOrderQuantity(const QString& section, const QString& underlying,
                            const QString& productType);

    // --- writes ---
    bool StoreIniValue(const QString& section, const QString& key, const QString& value);
    bool StoreIniValue(const QString& section, const QString& key, const char* value) {
        return StoreIniValue(section, key, QString::fromUtf8(value));
    }
    bool StoreIniValue(const QString& section, const QString& key, int value);
    bool StoreIniValue(const QString& section, const QString& key, bool value);
    // A colour is an integer too, so it has a name of its own: "$" and eight hex digits.
    bool StoreIniColorValue(const QString& section, const QString& key, rt::TColor value);
    bool StoreIniValue(const QString& section, const QString& key, const QString& maxSize,
                       const QString& minSize, const QFont& font);
    bool WriteValueToIniFile(const QString& section, const QString& key, const QString& value);

    // --- run-time layouts ---
    void LoadRuntimeLayoutConfig(const QString& userId);
    int GetLayoutSize(const QString& viewName) const;
    QString GetLayoutValue(const QString& viewName) const;
    bool SaveRuntimeLayout(const QString& viewName, const QByteArray& data);

    // --- customisation and currencies ---
    void ResetCustomizeCompent();
    bool IsCustomizeCompent() const { return m_customizeCompent; }
    void SetMultiCurrencyList(const QString& commaText);
    QString GetMultiCurrencyList() const { return m_multiCurrencyText; }
    bool IsMultiCurrency() const { return m_multiCurrency; }
    QStringList GetTradableCurrencies() const { return m_tradableCurrencies; }
    void SetAloneCurrencyList(const QString& commaText);
    QString GetAloneCurrencyList() const { return m_aloneCurrencyText; }
    bool IsAloneCurrency(const QString& currency) const;

    // --- values cached at creation ---
    int BondPriceStyle() const { return m_bondPriceStyle; }
    const rt::TStringList& BondDenominatorList() const { return m_bondDenominators; }
    bool IsFullMarketPriceStyle() const { return m_fullMarketPriceStyle; }
    QStringList CNYAcctMapExchList() const { return m_cnyExchanges; }
    QString CNYAcctSuffix() const { return m_cnySuffix; }
    bool ShowWebTLForIMode() const { return m_showWebTimeLine; }
    QStringList NonNetOffMarkets() const { return m_nonNetMarkets; }
    QString NAValueDisplayChar() const { return m_naText; }
    QString SymbolCharacters() const { return m_symbolCharacters; }
    QString AttrKeepZero() const { return m_attrKeepZero; }

    // Lists owned by the main window, kept here for other modules (not owned).
    rt::TStringList* ExchangeList = nullptr;
    rt::TStringList* ExchangeRuleList = nullptr;

    // --- session values ---
    QString GetSSMSection() const { return m_ssm; }
    void SetSSMSection(const QString& s) { m_ssm = s; }
    QString GetITSSection() const { return m_its; }
    void SetITSSection(const QString& s) { m_its = s; }
    QString GetDDSSection() const { return m_dds; }
    void SetDDSSection(const QString& s) { m_dds = s; }
    QString GetDepthDDSSection() const { return m_depthDds; }
    void SetDepthDDSSection(const QString& s) { m_depthDds = s; }
    QString GetORDSection() const { return m_ord; }
    void SetORDSection(const QString& s) { m_ord = s; }
    QString GetORDDDSSection() const { return m_orddds; }
    void SetORDDDSSection(const QString& s) { m_orddds = s; }
    QString GetMarginCallSection() const { return m_marginCall; }
    QString GetPRCDDSSection() const { return m_prcdds; }
    void SetPRCDDSSection(const QString& s) { m_prcdds = s; }
    QString GetACCTDDSSection() const { return m_acctdds; }
    void SetACCTDDSSection(const QString& s) { m_acctdds = s; }
    QString GetSTOCKDDSSection() const { return m_stockdds; }
    void SetSTOCKDDSSection(const QString& s) { m_stockdds = s; }
    QString GetFUTUREDDSSection() const { return m_futuredds; }
    void SetFUTUREDDSSection(const QString& s) { m_futuredds = s; }
    QString GetVSTOCKDDSSection() const { return m_vstockdds; }
    void SetVSTOCKDDSSection(const QString& s) { m_vstockdds = s; }
    QString GetVFUTUREDDSSection() const { return m_vfuturedds; }
    void SetVFUTUREDDSSection(const QString& s) { m_vfuturedds = s; }
    QString GetSIMSection() const { return m_sim; }
    void SetSIMSection(const QString& s) { m_sim = s; }
    QString GetRiskManSection() const { return m_riskman; }
    void SetRiskManSection(const QString& s) { m_riskman = s; }
    QString getSecuritySection() const { return m_security; }
    void SetSecuritySection(const QString& s) { m_security = s; }
    QString GetBOAPISection() const { return m_boapi; }
    QString GetHISDSection() const { return m_hisd; }
    QString GetUpdateSection() const { return m_update; }
    void SetUpdateSection(const QString& s) { m_update = s; }
    QString GetVintrelUrl() const { return m_vintrelUrl; }
    void SetVintrelUrl(const QString& s) { m_vintrelUrl = s; }
    QString GetBrokerURL() const { return m_brokerUrl; }
    void SetBrokerURL(const QString& s) { m_brokerUrl = s; }
    QString GetBODDataURL() const { return m_bodUrl; }
    void SetBODDataURL(const QString& s) { m_bodUrl = s; }

    QString BaseCurrency;
    QString NetworkType;  // "D" direct, "T" HTTP tunnel, "S" security link
    bool IsIMode = false;

private:
    TKeyStringList* findSection(const QString& name) const;
    TKeyStringList& addSection(const QString& name);
    void readIniSections(const rt::TCustomIniFile& ini, bool checkMisc);
    void mergeUserProfile();
    void loadDerivedValues();
    const TKeyStringList* layoutSection(const QString& viewName) const;
    QString clientApp(const QString& key) const { return GetStrValue("Preference", key); }

    TKeyStringList m_adminClientApp{QStringLiteral("CLIENT APP")};
    // What the user's GlobalProfile.ini holds, as read and as written since ("section\nkey"
    // in lower case): a write of the value the file already holds does not touch the disk.
    QHash<QString, QString> m_fileValues;
    std::vector<std::unique_ptr<TKeyStringList>> m_sections;  // in the order they came
    QHash<QString, TKeyStringList*> m_sectionIndex;           // lower-case name -> list
    QHash<QString, std::shared_ptr<TKeyStringList>> m_layouts;

    QString m_userFolder;
    QString m_userProfile;
    QString m_userLayoutFile;  // the user's file once the user's layouts are read

    QString m_symbolCharacters, m_attrKeepZero;
    int m_bondPriceStyle = 0;
    rt::TStringList m_bondDenominators;
    bool m_fullMarketPriceStyle = false;
    QStringList m_cnyExchanges;
    QString m_cnySuffix;
    bool m_showWebTimeLine = false;
    QStringList m_nonNetMarkets;
    bool m_positionMargin = false;
    QString m_naText;
    QStringList m_colorSchemas;
    bool m_customizeCompent = true;

    QString m_multiCurrencyText, m_aloneCurrencyText;
    bool m_multiCurrency = false;
    QStringList m_tradableCurrencies, m_aloneCurrencies;

    QString m_ssm, m_its, m_dds, m_depthDds, m_ord, m_orddds, m_marginCall, m_prcdds, m_acctdds,
        m_stockdds, m_futuredds, m_vstockdds, m_vfuturedds, m_sim, m_riskman, m_security, m_boapi,
        m_hisd, m_update, m_vintrelUrl, m_brokerUrl, m_bodUrl;

    std::unique_ptr<TWorkStationInfo> m_workStation;
};

// Keeps only the characters of a login id that are safe in a file name, so that an id can
// never point a file outside the user's folder.
QString SafeFileNamePart(const QString& text);
