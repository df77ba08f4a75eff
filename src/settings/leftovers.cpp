// The clean-up of the temporary files a killed writer left beside the settings file.
#include "settings/leftovers.h"

#include "settings/inidocument.h"
#include "settings/settingsfile.h"

#include <QFileInfo>
#include <QStringView>

#include <algorithm>
#include <chrono>

namespace settings {

namespace {

using namespace std::chrono_literals;

// A temporary file of a killed writer is removed once it is this old, so that no live save of a
// writer on another machine sharing the folder ever loses its file.
constexpr std::chrono::seconds kLeftoverAge = 30s;

// Whether `rest`, what follows "<name>." in a file name, names one of our temporary files: the mark
// and six random letters and digits. A name without the mark may be a copy the user made
// ("Tavrin.ini.240101", "Tavrin.ini.bak001"), whatever it holds: it is never ours to remove.
bool isTemporaryPart(QStringView rest)
{
    const QLatin1StringView mark(kTemporaryMark);
    if (!rest.startsWith(mark))
        return false;
    const QStringView random = rest.sliced(mark.size());
    return random.size() == 6 && std::all_of(random.begin(), random.end(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
           });
}

} // namespace

void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + u'.';
    file::removeOwnFiles(
        info.absolutePath(),
        [&prefix](QStringView name) {
            return name.startsWith(prefix) && isTemporaryPart(name.sliced(prefix.size()));
        },
        kLeftoverAge, IniDocument::headerLine());
}

} // namespace settings
