#pragma once

#include "ChangeNotifier.h"

#include <QHash>
#include <QString>

#include <memory>

class TAttrObject;
class orderITS;

// One device the broker remembers for the internet client: a login from it needs no second
// factor. The key joins its two ids with a separator neither can hold.
struct TKX2TrustedDevice {
    QString Key, Account, DeviceId, SecondId;
    QString OS, Browser, Location, DisplayLocation, BindDate, Description;
};

// The internet client's bound devices, loaded with the order server's LoadRememberDevice
// query; its general listeners hear each device that arrives or changes. Outside i-Mode it
// neither queries nor sends.
class TKX2TrustedDeviceModel : public TChangeNotifier {
public:
    explicit TKX2TrustedDeviceModel(orderITS* its = nullptr);
    ~TKX2TrustedDeviceModel() override;

    // The program's model, made (and loaded) on first use; nullptr outside i-Mode.
    static TKX2TrustedDeviceModel* GetInstance();
    static void ResetInstance();

    void Reload();
    void OnRememberDevice(TAttrObject* reply, bool last);
    // Asks the server to forget the device and drops it from the list; the list is asked
    // again once the server has answered.
    void Unbind(const TKX2TrustedDevice& device);

    static QString KeyOf(const QString& deviceId, const QString& secondId);
    // The bind time as "yyyy-MM-dd", or the text as it came when it is not a time.
    static QString BindDateText(const QString& received);
    QList<const TKX2TrustedDevice*> Devices() const;
    const TKX2TrustedDevice* Device(const QString& key) const;

private:
    orderITS* m_its = nullptr;
    QHash<QString, std::shared_ptr<TKX2TrustedDevice>> m_devices;
};
