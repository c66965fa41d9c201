#pragma once

#include <QByteArray>
#include <optional>

namespace kx2test {

// Sets (or, with no value, removes) an environment variable for the life of a test scope and
// restores what was there before, including "not set".
class EnvVar {
public:
    EnvVar(const char* name, const QByteArray& value);
    EnvVar(const char* name, std::nullopt_t);  // unset for the scope
    ~EnvVar();
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

    void set(const std::optional<QByteArray>& value);

private:
    EnvVar(const char* name, const std::optional<QByteArray>& value, int);

    QByteArray m_name;
    std::optional<QByteArray> m_previous;
};

}  // namespace kx2test
