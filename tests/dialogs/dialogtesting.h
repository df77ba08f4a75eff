// Small helpers shared by the tests of the dialogs.
#pragma once

#include "fakes/limitedspace.h"
#include "settings/settingsstore.h"
#include "ui/frame.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace dialogtesting {

// The mnemonics of a window's buttons, check boxes and frames, sorted, each with what a reader
// hears of its control ("Alt+S 位置の保存"); a name a reader would hear with "&" or "(" in it is
// given as it is, so that a comparison shows it.
inline QStringList mnemonicsOf(const QWidget &window)
{
    QStringList found;
    auto add = [&found](QObject *control, const QString &caption) {
        const QString name = QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
        const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
        if (!mnemonic.isEmpty() || name.contains(u'&') || name.contains(u'('))
            found << mnemonic.toString() + u' ' + name;
    };
    for (QAbstractButton *b : window.findChildren<QAbstractButton *>())
        add(b, b->text());
    for (ui::Frame *f : window.findChildren<ui::Frame *>())
        add(f, f->title());
    found.sort();
    return found;
}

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

// Why the saves of an UnsavableStore fail.
enum class NoSave {
    FolderInTheWay, // its folder cannot be made: a file is in its way (every read gives its default)
    FullDisk,       // a copy of the store on a disk with no room left (needs root for the tmpfs)
    FileSizeLimit,  // a copy of the store, which may grow by a few bytes only
};

// Replaces the default store, for as long as it lives, with one whose saves all fail.
class UnsavableStore final {
public:
    explicit UnsavableStore(QString restorePath, NoSave why = NoSave::FolderInTheWay)
        : m_restorePath(std::move(restorePath))
    {
        QString path = m_dir.filePath(QStringLiteral("Tavrin.ini"));
        switch (why) {
        case NoSave::FolderInTheWay: {
            QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
            if (blocker.open(QIODevice::WriteOnly))
                blocker.close();
            path = m_dir.filePath(QStringLiteral("blocker/Tavrin.ini"));
            m_ready = true;
            break;
        }
        case NoSave::FullDisk:
            m_tmpfs.emplace(m_dir.path());
            // The lock file still fits, the new settings file does not.
            m_ready = m_tmpfs->mounted() && QFile::copy(m_restorePath, path) && m_tmpfs->fillLeaving(1);
            break;
        case NoSave::FileSizeLimit:
            m_ready = QFile::copy(m_restorePath, path);
            m_limit.emplace(rlim_t(QFileInfo(path).size() + 40));
            m_ready = m_ready && m_limit->set();
            break;
        }
        m_path = path;
        m_before = bytes();
        settings::setDefaultStore(std::make_unique<settings::Store>(settings::Store::atPath(path)));
        settings::defaultStore().lookInBackground();
    }
    ~UnsavableStore()
    {
        settings::setDefaultStore(std::make_unique<settings::Store>(settings::Store::atPath(m_restorePath)));
        settings::defaultStore().lookInBackground();
    }
    UnsavableStore(const UnsavableStore &) = delete;
    UnsavableStore &operator=(const UnsavableStore &) = delete;

    // False when the place to fail in could not be made (a tmpfs without root).
    bool ready() const { return m_ready; }
    // Whether the store's file holds what it held at the start, byte for byte.
    bool unchanged() const { return bytes() == m_before; }

private:
    QByteArray bytes() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    QTemporaryDir m_dir;
    QString m_restorePath;
    QString m_path;
    QByteArray m_before;
    bool m_ready = false;
    std::optional<fakes::SmallTmpfs> m_tmpfs;
    std::optional<fakes::FileSizeLimit> m_limit;
};

} // namespace dialogtesting
