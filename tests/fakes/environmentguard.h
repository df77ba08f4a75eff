// EnvironmentGuard: an environment variable set or unset for the length of a scope.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace fakes {

// Keeps one environment variable as it was (set or not) and puts it back when it goes out of
// scope; the second constructor also sets it to a value (a file name) or unsets it (nullopt).
class EnvironmentGuard final {
public:
    explicit EnvironmentGuard(const char *name)
        : m_name(name), m_old(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {}
    EnvironmentGuard(const char *name, const std::optional<QString> &value) : EnvironmentGuard(name)
    {
        value ? qputenv(name, QFile::encodeName(*value)) : qunsetenv(name);
    }
    ~EnvironmentGuard() { m_old ? qputenv(m_name, *m_old) : qunsetenv(m_name); }
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

} // namespace fakes
