// How the windows' pixels travel to an X server.
#include "desktop/ximages.h"

#include <QByteArray>
#include <QtGlobal>

namespace desktop {

void preferXImagesWithoutSharedMemory()
{
    // A tick repaints where the last one drew: through a shared segment it would wait a round trip.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace desktop
