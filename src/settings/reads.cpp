// Reads of the default store by key, and the values told once that are used other than they stand.
#include "settings/reads.h"

#include "common/readings.h"
#include "settings/reasons.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <vector>

namespace settings {

namespace {

// A value of the file used other than it stands, not yet told.
struct Finding {
    QString path; // of the file it stands in
    const Key *key;
    QString stored, used;
    Bound bound;
};

struct Findings {
    std::vector<Finding> pending;
    // Each value told, by file, key and stored text: told once, however often it is read again.
    QSet<QString> told;
};

Findings &findings()
{
    static Findings f;
    return f;
}

QString toldId(const QString &path, const Key &key, const QString &stored)
{
    return QStringList{path, key.section.toString(), key.name.toString(), stored}.join(u'\n');
}

void note(const Key &key, const QString &stored, const QString &used, Bound bound)
{
    const QString path = defaultStore().filePath();
    Findings &f = findings();
    // Read again (each activation reads the layout), or bounded again further on (by the window's
    // room after its range): one line, with what is used in the end.
    const auto same = std::find_if(f.pending.begin(), f.pending.end(), [&](const Finding &p) {
        return p.key == &key && p.path == path && p.stored == stored;
    });
    if (same == f.pending.end())
        f.pending.push_back({path, &key, stored, used, bound});
    else
        *same = {path, &key, stored, used, bound};
}

QString whyText(const Finding &f)
{
    switch (f.bound) {
    case Bound::Range:
        return reasons::text(reasons::kWithinRange)
            .arg(common::numberText(f.key->range->least), common::numberText(f.key->range->most));
    case Bound::Screen:
        return reasons::text(reasons::kWithinScreen);
    case Bound::Window:
        break;
    case Bound::Weekdays:
        return reasons::text(reasons::kWeekdayCharacters);
    }
    return reasons::text(reasons::kWithinWindow);
}

} // namespace

std::optional<QString> heldToRange(const Key &key, QStringView stored)
{
    if (!key.range)
        return std::nullopt;
    // Read as the readers read numbers; a text that no reader takes for a number is left to them.
    const std::optional<double> value = common::readDouble(stored);
    if (!value || (*value >= key.range->least && *value <= key.range->most))
        return std::nullopt;
    return common::numberText(std::clamp(*value, key.range->least, key.range->most));
}

QString read(const Key &key)
{
    QString text = defaultStore().read(key.section, key.name, key.defaultValue.toString());
    if (std::optional<QString> held = heldToRange(key, text)) {
        note(key, text, *held, Bound::Range);
        return *std::move(held);
    }
    return text;
}

void noteOutOfRange(const Key &key, const QString &used, Bound bound)
{
    note(key, defaultStore().read(key.section, key.name, key.defaultValue.toString()), used, bound);
}

std::optional<QString> takeOutOfRangeNotice()
{
    Findings &f = findings();
    const QString path = defaultStore().filePath();
    QString lines;
    for (const Finding &p : std::exchange(f.pending, {})) {
        // Noted for a store that is gone (tests replace it): its file is no concern of this one.
        const QString id = toldId(path, *p.key, p.stored);
        if (p.path != path || f.told.contains(id))
            continue;
        f.told.insert(id);
        lines += reasons::text(reasons::kOutOfRangeValue)
                     .arg(p.key->section.toString(), p.key->name.toString(), p.stored, p.used, whyText(p));
    }
    if (lines.isEmpty())
        return std::nullopt;
    return reasons::text(reasons::kOutOfRangeNotice).arg(QDir::toNativeSeparators(path), lines);
}

} // namespace settings
