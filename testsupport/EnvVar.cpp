/*
 * Both public constructors go through the private one, which saves the old state before its first
 * set(), so the destructor can restore it.
 */
#include "EnvVar.h"

#include <QtGlobal>

namespace kx2test {

EnvVar::EnvVar(const char* name, const QByteArray& value) : EnvVar(name, value, 0) {}

EnvVar::EnvVar(const char* name, std::nullopt_t) : EnvVar(name, std::nullopt, 0) {}

EnvVar::EnvVar(const char* name, const std::optional<QByteArray>& value, int) : m_name(name) {
    // qgetenv() gives an empty array for an unset variable too, so only this check tells unset
    // from empty.
    if (qEnvironmentVariableIsSet(name))
        m_previous = qgetenv(name);
    set(value);
}

EnvVar::~EnvVar() {
    set(m_previous);
}

void EnvVar::set(const std::optional<QByteArray>& value) {
    if (value)
        qputenv(m_name.constData(), *value);
    else
        qunsetenv(m_name.constData());
}

}  // namespace kx2test
