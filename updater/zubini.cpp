#include "zubini.h"

#include "rtCodePage.h"
#include "zubSecureServ.h"

#include <QFile>
#include <QRegularExpression>

namespace {

constexpr int kKeyLength = 8;
constexpr int kChunk = 1024;  // a whole number of DES blocks

}  // namespace

TZUBIni::TZUBIni(const QString& path) : m_ini(std::make_unique<rt::TMemIniFile>()) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = rt::ansiToString(Decode(file.readAll()));
    m_ini->SetStrings(text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
}

TZUBIni::~TZUBIni() = default;

QByteArray TZUBIni::Decode(const QByteArray& fileBytes) {
    if (fileBytes.isEmpty() || fileBytes.at(0) != '1')
        return fileBytes;
    const QByteArray key = fileBytes.mid(1, kKeyLength);
    const QByteArray cipher = fileBytes.mid(1 + kKeyLength);
    QByteArray plain;
    for (qsizetype at = 0; at < cipher.size(); at += kChunk)
        plain += MsgDecrypt(key, cipher.mid(at, kChunk));
    // The last block is padded; what pads it is no INI text.
    const qsizetype end = plain.indexOf('\0');
    return end >= 0 ? plain.left(end) : plain;
}

QByteArray TZUBIni::Encode(const QByteArray& iniText, const QByteArray& key) {
    QByteArray padded = iniText;
    padded.append(QByteArray((8 - padded.size() % 8) % 8, '\0'));
    return QByteArray("1") + key.left(kKeyLength) + MsgEncrypt(key.left(kKeyLength), padded);
}

QString TZUBIni::ReadValue(const QString& section, const QString& key) const {
    return m_ini->ReadString(section, key, QString());
}

QString TZUBIni::ReadString(const QString& section, const QString& key, const QString& def) const {
    const QString value = ReadValue(section, key);
    return value.isEmpty() ? def : value;
}

QStringList TZUBIni::Sections() const {
    return m_ini->ReadSections();
}
