// How the windows' pixels travel to an X server.
#pragma once

namespace desktop {

// Has Qt's X11 backend send each update's pixels with its drawing requests instead of through a
// segment of memory shared with the X server. With a shared segment Qt waits for the server's
// answer to a round trip before it paints into the segment again, every second; the clock's
// updates are a few kilobytes, which the connection carries in far less time than that wait.
// A QT_XCB_NO_MITSHM the user set is left as it is. Call before the QApplication is made: Qt reads
// it once, when it connects to the display; other platforms ignore it.
void preferXImagesWithoutSharedMemory();

} // namespace desktop
