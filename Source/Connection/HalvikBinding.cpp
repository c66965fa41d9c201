#include "HalvikBinding.h"

#include "rtCodePage.h"
#include "rtException.h"
#include "rtLibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>


namespace {

std::u16string wide(const QString& text) {
    return text.toStdU16String();
}

}  // namespace

THalvikLibrary::THalvikLibrary(const QString& file) {
    if (file.isEmpty())
        return;
    QString error;
    m_library = rt::TLibrary::Load(file, &error);
    if (!m_library)
        throw rt::Exception(error.isEmpty() ? QStringLiteral("Cannot load ") + file : error);
    m_initDLL = m_library->proc<THalvikInitDLL>("InitDLL");
    m_initLogin = m_library->proc<THalvikRequest>("InitLogin");
    m_bindDevice = m_library->proc<THalvikRequest>("BindDevice");
}

THalvikLibrary::~THalvikLibrary() = default;

void THalvikLibrary::InitDLL(const QString& baseAddress) const {
    if (m_initDLL)
        m_initDLL(wide(baseAddress).c_str());
}

bool THalvikLibrary::InitLogin(const QString& request, THalvikCallback callback, void* data) const {
    if (!m_initLogin)
        return false;
    m_initLogin(wide(request).c_str(), callback, data);
    return true;
}

bool THalvikLibrary::BindDevice(const QString& request, THalvikCallback callback,
                                void* data) const {
    if (!m_bindDevice)
        return false;
    m_bindDevice(wide(request).c_str(), callback, data);
    return true;
}

QString HalvikJson(const QList<QPair<QString, QString>>& pairs) {
    return CompactJsonObject(pairs);
}

THalvikAnswer ParseHalvikAnswer(const QString& answer) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (!document.isObject())
        throw rt::Exception(error.error != QJsonParseError::NoError
                                ? error.errorString()
                                : QStringLiteral("not an object"));
    const QJsonObject object = document.object();
    THalvikAnswer result;
    const QJsonValue code = object.value(QStringLiteral("ErrorCode"));
    bool ok = false;
    int number = 0;
    if (code.isString()) {
        number = code.toString().trimmed().toInt(&ok);
    } else if (code.isDouble()) {
        // Only a whole number in range converts; any other would be undefined as an int.
        const double value = code.toDouble();
        ok = std::isfinite(value) && value == std::trunc(value) &&
             value >= double(std::numeric_limits<int>::min()) &&
             value <= double(std::numeric_limits<int>::max());
        number = ok ? int(value) : 0;
    }
    result.ErrorCode = ok ? number : -100000;
    result.ErrorMessage = object.value(QStringLiteral("ErrorMessage")).toVariant().toString();
    result.Accesskey = object.value(QStringLiteral("Accesskey")).toVariant().toString();
    return result;
}
