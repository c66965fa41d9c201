#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace rt {

// Input of joystick 1 as the program consumes it: a press reports the mask of the buttons
// held (1, 2, 4, 8 for buttons 1-4), a move reports the stick position in 0..65535 on both
// axes. Sources other than the device (tests) call the two events themselves.
class TJoystickSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<void(int buttons)> OnButtonDown;
    std::function<void(int x, int y)> OnMove;
    // The axis range; false when no joystick is there.
    virtual bool Capabilities(int& minX, int& maxX, int& minY, int& maxY) const;
};

// Joystick 1 of a Linux desktop, read from its device (/dev/input/js0) without blocking.
class TDeviceJoystick : public TJoystickSource {
    Q_OBJECT
public:
    // nullptr when the device is missing or cannot be opened.
    static std::unique_ptr<TDeviceJoystick> Open(const QString& device = "/dev/input/js0");
    ~TDeviceJoystick() override;
    bool Capabilities(int& minX, int& maxX, int& minY, int& maxY) const override;

private:
    explicit TDeviceJoystick(int fd);
    void readEvents();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    int m_buttons = 0;
    int m_x = 32767, m_y = 32767;
};

}  // namespace rt
