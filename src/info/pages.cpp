// The four fixed pages of the information windows, kept in the program as Qt resources.
#include "info/pages.h"

#include "ui/richpage.h"

namespace info {

QString pagePath(Page page)
{
    switch (page) {
    case Page::Version:
        return QStringLiteral(":/info/pages/ver.html");
    case Page::Copyright:
        return QStringLiteral(":/info/pages/copy.html");
    case Page::FromTheAuthor:
        return QStringLiteral(":/info/pages/from.html");
    case Page::SelfIntroduction:
        return QStringLiteral(":/info/pages/infome.html");
    }
    return QString();
}

bool loadPage(ui::RichPage &area, Page page)
{
    return area.load(pagePath(page));
}

} // namespace info
