/*
 * Opens a joystick device without blocking and turns its events into a position and a button mask.
 * A QSocketNotifier calls readEvents() when data is waiting, so delivery needs a running event
 * loop. The stored state is updated first and then passed to OnMove or OnButtonDown.
 */
#include "rtJoystick.h"

#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

namespace rt {

bool TJoystickSource::Capabilities(int& minX, int& maxX, int& minY, int& maxY) const {
    minX = minY = 0;
    maxX = maxY = 65535;
    return true;
}

namespace {

// The kernel's joystick event (linux/joystick.h).
struct JsEvent {
    // The fields must keep these sizes and this order, 8 bytes in all, because read() fills the
    // struct directly.
    std::uint32_t time;
    std::int16_t value;
    std::uint8_t type;
    std::uint8_t number;
};
constexpr std::uint8_t kJsButton = 0x01;
constexpr std::uint8_t kJsAxis = 0x02;
constexpr std::uint8_t kJsInit = 0x80;

}  // namespace

std::unique_ptr<TDeviceJoystick> TDeviceJoystick::Open(const QString& device) {
    if (!QFile::exists(device))
        return nullptr;
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<TDeviceJoystick>(new TDeviceJoystick(fd));
}

TDeviceJoystick::TDeviceJoystick(int fd) : m_fd(fd) {
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

TDeviceJoystick::~TDeviceJoystick() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TDeviceJoystick::Capabilities(int& minX, int& maxX, int& minY, int& maxY) const {
    minX = minY = 0;
    maxX = maxY = 65535;
    return m_fd >= 0;
}

void TDeviceJoystick::readEvents() {
    JsEvent event;
    // Reads until no event is left; the non-blocking read then fails and ends the loop instead of
    // stalling the program.
    while (::read(m_fd, &event, sizeof event) == ssize_t(sizeof event)) {
        // Init events report the state at opening; they set the fields but raise no callback.
        const std::uint8_t type = event.type & ~kJsInit;
        if (type == kJsButton && event.number < 4) {
            // Button number 2 has the bit value 4. A release clears its bit without a callback.
            const int bit = 1 << event.number;
            m_buttons = event.value ? (m_buttons | bit) : (m_buttons & ~bit);
            if (event.value && !(event.type & kJsInit) && OnButtonDown)
                OnButtonDown(m_buttons);
        } else if (type == kJsAxis && event.number < 2) {
            (event.number == 0 ? m_x : m_y) = int(event.value) + 32767;
            if (!(event.type & kJsInit) && OnMove)
                OnMove(m_x, m_y);
        }
    }
}

}  // namespace rt
