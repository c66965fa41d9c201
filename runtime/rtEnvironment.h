#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace rt {

// What the system asked of the workstation: its locale, its network addresses, the running
// processes and the task-bar button of a window.

// The user's locale as a Windows locale id (2052 Chinese PRC, 1028 Taiwan, 3076 Hong Kong,
// 2057 English United Kingdom, 1033 English United States, ...). Env KX2_LOCALE_ID, when a
// number, overrides what the process's locale says.
int systemLocaleId();
// The locale id of a Qt locale; 0 for one without a known id.
int localeIdOf(const class QLocale& locale);

// The last IPv4 address of the interfaces that are up, loopback excluded; empty when none.
QString localIPAddress();
// The hardware address of the first interface that is up and has one, as six upper-case
// two-digit hexadecimal bytes joined by "-"; empty when none.
QString macAddress();

struct ProcessInfo {
    qint64 pid = 0;
    QString executable;  // full path of the executable
};
// The processes whose executable can be read (/proc/<pid>/exe).
QList<ProcessInfo> runningProcesses();
// The full executable path of a process; empty for id 0 or one that cannot be read.
QString processExecutable(qint64 pid);
qint64 currentProcessId();

// Draws the user's attention to the window's task-bar entry (a few flashes).
void flashWindow(QWidget* window);

}  // namespace rt
