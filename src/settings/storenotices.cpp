// What the store tells of the file it found: a damaged one or one read as Shift_JIS, once each.
#include "settings/storeimpl.h"

#include "settings/reasons.h"

namespace settings {

using namespace Qt::StringLiterals;

void Store::Impl::noteFindings()
{
    const bool tell = (found == Found::Damaged || (found == Found::Good && readAsShiftJis)) && told != seen;
    if (tell) {
        told = seen;
        toTell += found == Found::Damaged ? damagedNotice() : shiftJisNotice();
    } else if (found == Found::Nothing || (found == Found::Good && !readAsShiftJis)) {
        told.reset();
    }
}

QString Store::Impl::asideName(Aside kind) const
{
    return nativePathText(file::saveTarget(path)) +
           (kind == Aside::Damaged ? u".damaged-"_s : u".shift_jis-"_s) + reasons::text(reasons::kAsideWhen);
}

QString Store::Impl::damagedNotice() const
{
    return reasons::text(reasons::kDamagedNotice)
        .arg(nativePathText(path), damage, asideName(Aside::Damaged));
}

QString Store::Impl::shiftJisNotice() const
{
    return reasons::text(reasons::kShiftJisNotice).arg(nativePathText(path), asideName(Aside::ShiftJis));
}

} // namespace settings
