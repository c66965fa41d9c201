/*
 * Holds the login user's trusted devices and keeps them in step with the order server while the
 * application mode is 1. Reload empties the list and asks for it; the answers come back through
 * OnRememberDevice, which stores one device per reply and tells the listeners. Unbind sends the
 * removal and drops the device locally. The model owns the devices, and the pointers it hands out
 * last only while a device stays in the list.
 */
#include "TrustedDeviceModel.h"

#include "AttrObject.h"
#include "Kx2ApplicationProfile.h"
#include "Kx2BaseSessionModel.h"
#include "UserProfile.h"
#include "orderITS.h"
#include "rtClock.h"

#include <QDateTime>

namespace {

std::unique_ptr<TKX2TrustedDeviceModel>& instance() {
    static std::unique_ptr<TKX2TrustedDeviceModel> model;
    return model;
}

bool iMode() {
    return TKx2ApplicationProfile::GetInstance().Mode == 1;
}

// The profile's user ID comes first; the session's login ID is used when there is no profile or
// its ID is empty.
QString loginUser() {
    if (const TUserProfile* profile = TUserProfile::GetInstance())
        if (!profile->UserID.isEmpty())
            return profile->UserID;
    TKx2BaseSessionModel* session = TKx2BaseSessionModel::GetInstance();
    return session ? session->GetLoginID() : QString();
}

// A value that may not end a "|" pair or start another.
QString fieldText(const QString& text) {
    QString clean = text;
    clean.remove(u'|').remove(u'\r').remove(u'\n');
    return clean;
}

}  // namespace

TKX2TrustedDeviceModel::TKX2TrustedDeviceModel(orderITS* its) : m_its(its) {
    // The handler captures this, so the destructor clears it; the orderITS object must outlive the
    // model.
    if (m_its)
        m_its->OnLoadRememberDevice = [this](TAttrObject* reply, bool last) { OnRememberDevice(reply, last); };
}

TKX2TrustedDeviceModel::~TKX2TrustedDeviceModel() {
    if (m_its)
        m_its->OnLoadRememberDevice = nullptr;
}

TKX2TrustedDeviceModel* TKX2TrustedDeviceModel::GetInstance() {
    if (!iMode())
        return nullptr;
    if (!instance()) {
        instance() = std::make_unique<TKX2TrustedDeviceModel>(orderITS::GetInstance());
        // Loading starts only after the model is stored, so a GetInstance call made during the
        // load finds this model and does not build a second one.
        instance()->Reload();
    }
    return instance().get();
}

void TKX2TrustedDeviceModel::ResetInstance() {
    instance().reset();
}

QString TKX2TrustedDeviceModel::KeyOf(const QString& deviceId, const QString& secondId) {
    // A unit separator: "ab" + "c" and "a" + "bc" stay two devices.
    return deviceId + QChar(0x1f) + secondId;
}

// Only a full date and time is shortened to its day; any other text, even a bare date, comes back
// unchanged.
QString TKX2TrustedDeviceModel::BindDateText(const QString& received) {
    const QDateTime at = QDateTime::fromString(received, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd")) : received;
}

void TKX2TrustedDeviceModel::Reload() {
    m_devices.clear();
    if (iMode() && m_its)
        m_its->LoadTrustedDevice(loginUser());
}

void TKX2TrustedDeviceModel::OnRememberDevice(TAttrObject* reply, bool) {
    if (!reply)
        return;
    const QString deviceId = reply->getValue(126).trimmed();
    const QString secondId = reply->getValue(137).trimmed();
    if (deviceId.isEmpty() && secondId.isEmpty())
        return;  // the empty answer of a client without devices
    const QString key = KeyOf(deviceId, secondId);
    // A device that is already known is updated in place, so pointers to it stay good. Its OS,
    // location and browser keep their earlier values if the new description does not name them.
    std::shared_ptr<TKX2TrustedDevice>& device = m_devices[key];
    if (!device)
        device = std::make_shared<TKX2TrustedDevice>();
    device->Key = key;
    device->Account = reply->getValue(10).trimmed();
    device->DeviceId = deviceId;
    device->SecondId = secondId;
    device->BindDate = BindDateText(reply->getValue(501).trimmed());
    device->Description = reply->getValue(25).trimmed();
    // The description is a list such as "DeviceOS=A,Location=B&#44;C,Browser=D". It is cut at
    // commas, then at the first "=", so a value may itself hold "=". From this example the
    // location is "B&#44;C" and the displayed one "B".
    for (const QString& part : device->Description.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString name = part.left(equals).trimmed();
        const QString value = part.mid(equals + 1).trimmed();
        if (name.compare(QLatin1String("DeviceOS"), Qt::CaseInsensitive) == 0)
            device->OS = value;
        else if (name.compare(QLatin1String("Location"), Qt::CaseInsensitive) == 0)
            device->Location = value;
        else if (name.compare(QLatin1String("Browser"), Qt::CaseInsensitive) == 0)
            device->Browser = value;
    }
    // "&#44;" stands for a comma inside the location: the display keeps the place before it.
    device->DisplayLocation = device->Location.section(QStringLiteral("&#44;"), 0, 0);
    // A listener may unbind or reload during the event, which would end the map's entry and the
    // reference to it; this copy keeps the device alive until the event is over.
    const std::shared_ptr<TKX2TrustedDevice> held = device;
    FireEvent(held.get());
}

void TKX2TrustedDeviceModel::Unbind(const TKX2TrustedDevice& device) {
    // The three values are filled in by one arg call, so a "%2" inside an account is not taken for
    // a placeholder.
    const QString line = QStringLiteral("SYSCONN|deviceaccount|10|%1|126|%2|33|%3|5|0|")
                             .arg(fieldText(device.Account), fieldText(device.DeviceId),
                                  rt::Clock::now().toString(QStringLiteral("yyyy-MM-dd")));
    // The caller's device may be the very object the map owns, so its key is copied before the
    // removal can destroy it. No event is fired here; the caller has to refresh its own view.
    const QString key = device.Key;
    // No reply is awaited and the list is not asked for again: the row goes at once.
    if (iMode() && m_its)
        m_its->sendITSMessage(line);
    m_devices.remove(key);
}

QList<const TKX2TrustedDevice*> TKX2TrustedDeviceModel::Devices() const {
    QList<const TKX2TrustedDevice*> devices;
    for (const auto& device : m_devices)
        devices << device.get();
    // Dates in the form yyyy-MM-dd sort correctly as text, oldest first. Devices with equal dates
    // have no fixed order among themselves.
    std::sort(devices.begin(), devices.end(),
              [](const TKX2TrustedDevice* a, const TKX2TrustedDevice* b) { return a->BindDate < b->BindDate; });
    return devices;
}

const TKX2TrustedDevice* TKX2TrustedDeviceModel::Device(const QString& key) const {
    const auto found = m_devices.constFind(key);
    return found == m_devices.constEnd() ? nullptr : found->get();
}
