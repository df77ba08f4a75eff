// The four fixed pages of the information windows, kept in the program as Qt resources.
#pragma once

#include <QString>

namespace ui {
class RichPage;
}

namespace info {

enum class Page { Version, Copyright, FromTheAuthor, SelfIntroduction };

// The resource path of a page's HTML.
QString pagePath(Page page);
// Shows the page in `area`, and widens (never narrows) the window it lies in so that the page's
// longest line shows whole; false when the page is missing from the program.
bool loadPage(ui::RichPage &area, Page page);

} // namespace info
