// Short forms for reading the settings store the way the clock's handlers do: afresh, with a default.
#pragma once

#include "settings/settingsstore.h"

#include <QString>
#include <QStringView>

namespace clockwindow {

inline QString setting(QStringView section, QStringView key, QStringView defaultValue)
{
    return settings::defaultStore().read(section, key, defaultValue.toString());
}

} // namespace clockwindow
