// The pages of the font files, of the program's own file and of its translations, read from memory.
#pragma once

#include <cstddef>

namespace desktop {

// Gives back to the system the pages of the font files mapped into this process (FreeType reads
// each font through a mapping of the whole file): once the glyphs of the first frames are in Qt's
// caches, drawing reads none of them again, yet every page touched at start stays counted against
// the program (several megabytes of Japanese faces). Only read-only mappings of font files that
// hold no page this process wrote are touched: their contents are the file's, and a page read again
// later comes back from the file (the system's page cache) as it was. Returns the bytes of mappings
// given back. Linux only; elsewhere it does nothing.
std::size_t releaseFontFilePages();

// The same, in one look at the page maps, for the font files, the program's own file and its
// translations (Qt's .qm files): start-up maps nearly all of the program's read-only data (the
// kernel maps a file 64 KiB around each page touched), most of which only start-up and the dialogs
// read; what the tick reads comes back as it runs.
std::size_t releaseFilePages();

} // namespace desktop
