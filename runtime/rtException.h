#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace rt {

// Base of every error the system raises. It carries the user-facing text verbatim and
// the call stack at the point of the throw, so the log can say where it came from.
class Exception : public std::exception {
public:
    explicit Exception(const QString& message);

    const QString& message() const { return m_message; }
    const QStringList& callStack() const { return m_stack; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    QStringList m_stack;
};

// A file that cannot be created, read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// The caller's stack as readable frames, innermost first, without this function itself.
QStringList captureCallStack(int skipFrames = 0);

}  // namespace rt
