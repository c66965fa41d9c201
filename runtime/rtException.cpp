/*
 * Captures the call stack as text when an Exception is constructed, turning mangled symbol names
 * into C++ names where it can.
 */
#include "rtException.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>

namespace rt {

namespace {

// backtrace_symbols gives "module(mangled+0xoff) [addr]"; demangle the middle when we can.
QString demangleFrame(const char* raw)
{
    QString text = QString::fromLocal8Bit(raw);
    const int open = text.indexOf(u'(');
    const int plus = text.indexOf(u'+', open + 1);
    // With no name between the bracket and the plus, as in "app(+0x1c)", the frame is returned as
    // it came.
    if (open < 0 || plus <= open + 1) return text;
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    char* name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    if (status != 0 || !name) return text;
    QString result = text.left(open + 1) + QString::fromLocal8Bit(name) + text.mid(plus);
    std::free(name);
    return result;
}

}  // namespace

QStringList captureCallStack(int skipFrames)
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    QStringList result;
    if (!symbols) return result;
    // Frame 0 is this function, hence the 1; Exception passes a skip of 1 to leave out its
    // constructor as well. A stack deeper than 64 frames loses its outermost ones.
    for (int i = 1 + skipFrames; i < count; ++i) result << demangleFrame(symbols[i]);
    std::free(symbols);
    return result;
}

Exception::Exception(const QString& message)
    : m_message(message), m_utf8(message.toUtf8()), m_stack(captureCallStack(1))
{
}

}  // namespace rt
