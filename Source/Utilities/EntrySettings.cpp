#include "EntrySettings.h"

#include "UserConfigMgr.h"
#include "eButton.h"

#include "rtClock.h"
#include "rtSysUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QWidget>

namespace EntrySettings {

QString clientApp(const QString& key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("CLIENT APP"), key);
}

QString preference(const QString& key) {
    return TUserConfigMgr::GetInstance().GetStrValue(QStringLiteral("Preference"), key);
}

int preferenceInt(const QString& key, int fallback) {
    bool ok = false;
    const int value = preference(key).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

static bool yes(const QString& value) {
    return value.startsWith(u'Y') || value.startsWith(u'y');
}

bool clientAppOn(const QString& key) {
    return yes(clientApp(key));
}

bool preferenceOn(const QString& key) {
    return yes(preference(key));
}

rt::TColor entryColour(bool active) {
    QString scheme = clientApp(QStringLiteral("color"));
    if (scheme.isEmpty())
        scheme = preference(QStringLiteral("Color"));
    // A scheme that leaves the key out keeps the plain window colour, never black.
    return TUserConfigMgr::GetInstance().GetColorValueDef(
        scheme,
        active ? QStringLiteral("coEntryActiveBground") : QStringLiteral("coEntryInactiveBground"),
        rt::clWindow);
}

void setBackground(QWidget* widget, rt::TColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, rt::toQColor(colour));
    palette.setColor(QPalette::Window, rt::toQColor(colour));
    widget->setPalette(palette);
}

void setTextColour(QWidget* widget, rt::TColor colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, rt::toQColor(colour));
    palette.setColor(QPalette::WindowText, rt::toQColor(colour));
    palette.setColor(QPalette::ButtonText, rt::toQColor(colour));
    widget->setPalette(palette);
}

bool customPaint() {
    return TUserConfigMgr::GetInstance().IsCustomizeCompent();
}

Fennick::TeButton* spinButton(QWidget* owner, int arrow, const char* name) {
    auto* button = new Fennick::TeButton(owner);
    button->SetArrowCaption(arrow);
    button->SetMouseHoverColorOn(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(QString::fromLatin1(name));
    button->resize(17, 10);
    return button;
}

void wireSpinButtons(QWidget* owner, Fennick::TeButton* up, Fennick::TeButton* down,
                     std::function<void(bool up)> step, std::function<void(int direction)> hold) {
    QObject::connect(up, &QPushButton::clicked, owner, [step] { step(true); });
    QObject::connect(down, &QPushButton::clicked, owner, [step] { step(false); });
    QObject::connect(up, &QPushButton::pressed, owner, [hold] { hold(1); });
    QObject::connect(down, &QPushButton::pressed, owner, [hold] { hold(2); });
    QObject::connect(up, &QPushButton::released, owner, [hold] { hold(0); });
    QObject::connect(down, &QPushButton::released, owner, [hold] { hold(0); });
}

void updateRepeatTimer(std::unique_ptr<rt::ClockTimer>& timer, const QString& onKey,
                       const QString& intervalKey, std::function<void()> tick) {
    if (!clientAppOn(onKey)) {
        if (timer) {
            timer->stop();
            timer.reset();
        }
        return;
    }
    if (!timer)
        timer = std::make_unique<rt::ClockTimer>();
    timer->OnTimer = std::move(tick);
    timer->stop();
    int interval = 500;
    if (!rt::TryStrToInt(clientApp(intervalKey).trimmed(), interval))
        interval = 500;
    timer->setInterval(interval);
}

void layoutComposite(QWidget* edit, Fennick::TeButton* up, Fennick::TeButton* down, int width,
                     int height) {
    // In the full 40 pixels: the edit at 7, the buttons at 1 and 20.
    const int field = qBound(12, height, 40);
    const int editHeight = qMin(22, field - 2);
    edit->setGeometry(1, qMax(1, (field - editHeight) / 2 - 2), qMax(10, width - 20), editHeight);
    const int button = qMin(17, (field - 2) / 2);
    up->setGeometry(width - 18, qMax(1, field / 2 - button - 2), 17, button);
    down->setGeometry(width - 18, field / 2, 17, button);
}

int minimumEntryHeight(const QWidget* widget) {
    // A system border is one pixel high on the desks this runs on.
    constexpr int kBorderHeight = 1;
    const int controlFont = QFontMetrics(widget->font()).height();
    const int systemFont = QFontMetrics(QApplication::font()).height();
    return 4 * kBorderHeight + qMin(systemFont, controlFont) / 4 + controlFont + 2;
}

void raiseToMinimumHeight(QWidget* widget) {
    const int least = minimumEntryHeight(widget);
    widget->setMinimumHeight(least);
    if (widget->height() < least)
        widget->resize(widget->width(), least);
}

void colourSpinButtons(Fennick::TeButton* up, Fennick::TeButton* down, rt::TColor face,
                       rt::TColor arrow) {
    for (Fennick::TeButton* button : {up, down}) {
        button->SetColor(face);
        button->SetFontColor(arrow);
    }
}

}  // namespace EntrySettings
