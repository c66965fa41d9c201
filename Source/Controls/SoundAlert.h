#pragma once

#include <QString>

// Plays the wave files of order alerts, margin-call views and the preference dialog.
class TSoundAlert {
public:
    TSoundAlert();
    ~TSoundAlert();

    // The registered player; nullptr before the main window registers one.
    static TSoundAlert* GetInstance();
    static void SetInstance(TSoundAlert* player);

    // Starts the file and returns at once; a missing file plays nothing.
    void PlayAlert(const QString& fileName);
};

// Joystick inputs "1" to "8" and the names the joystick maps store them under.
QString JoyStickToText(QChar code);
QChar TextToJoyStick(const QString& name);
