#pragma once

#include <QHash>
#include <QString>

#include <memory>

// The product's captions, names and picture paths, read once from ApplicationInfo.txt
// (GB18030) so that one build can be branded per broker.
class TKX2AppInfoSettings {
public:
    static TKX2AppInfoSettings& GetInstance();
    static void SetInstance(std::unique_ptr<TKX2AppInfoSettings> settings);

    // Reads ./ApplicationInfo.txt; a missing file leaves the settings empty.
    TKX2AppInfoSettings();
    explicit TKX2AppInfoSettings(const QString& fileName);

    void LoadAppInfoSetting(const QString& fileName);
    QString Value(const QString& key) const { return m_values.value(key.toLower()); }

    QString GetAppCaption() const { return localised("AppCaption"); }
    QString GetAboutFmCaption() const { return localised("AboutFormCaption"); }
    QString GetCompanyName() const { return localised("CompanyName"); }
    QString GetProductName() const { return localised("ProductName"); }
    QString GetFileDescription() const { return localised("FileDescription"); }
    QString GetAppIconPath() const;
    QString GetLoadingGifPath() const { return picture("LoadingPicPath", "Loading.gif"); }
    QString GetLoadingJpgPath() const { return picture("LoadingPicPath", "Loading.jpg"); }
    QString GetLoadingLoginJpgPath() const {
        return picture("LoadingLoginPicPath", "LoginPicture.jpg");
    }
    QString GetLoadingNetWorkJpgPath() const {
        return picture("LoadingLoginPicPath", "NetTestImg.png");
    }
    bool GetLoginInfoPosition(int& top, int& left) const;
    // True when the width or height ends up below 1 (the form then keeps its own size).
    bool GetFormSize(int& width, int& height) const;

private:
    QString localised(const QString& key) const;
    QString picture(const QString& folderKey, const QString& file) const;

    QHash<QString, QString> m_values;  // lower-case key -> value
};
