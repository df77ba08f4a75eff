// Small helpers shared by the tests of the properties dialog.
#pragma once

#include "settings/settingsstore.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace dialogtesting {

// The keys of one section in the order the settings file holds them, which for keys that were
// absent before is the order in which they were written.
inline QStringList keysInFileOrder(const QString &path, const QString &section)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    bool inSection = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u'[')) {
            inSection = line == u'[' + section + u']';
        } else if (inSection && !line.startsWith(u';') && line.contains(u'=')) {
            keys.append(line.section(u'=', 0, 0));
        }
    }
    return keys;
}

// Replaces the default store, for as long as it lives, with one whose folder cannot be made (a
// file is in its way): every save fails, every read gives its default.
class UnsavableStore final {
public:
    explicit UnsavableStore(QString restorePath) : m_restorePath(std::move(restorePath))
    {
        QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
        if (blocker.open(QIODevice::WriteOnly))
            blocker.close();
        settings::setDefaultStore(std::make_unique<settings::Store>(
            settings::Store::atPath(m_dir.filePath(QStringLiteral("blocker/Tavrin.ini")))));
    }
    ~UnsavableStore()
    {
        settings::setDefaultStore(std::make_unique<settings::Store>(settings::Store::atPath(m_restorePath)));
    }
    UnsavableStore(const UnsavableStore &) = delete;
    UnsavableStore &operator=(const UnsavableStore &) = delete;

private:
    QTemporaryDir m_dir;
    QString m_restorePath;
};

} // namespace dialogtesting
