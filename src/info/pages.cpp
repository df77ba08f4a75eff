// The four fixed pages of the information windows, kept in the program as Qt resources.
#include "info/pages.h"

#include "ui/form.h"
#include "ui/richpage.h"
#include "ui/units.h"

#include <cmath>

namespace info {

namespace {
constexpr float kTextMarginTwips = 60; // between a page's longest line and the window's right edge
} // namespace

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
    const bool loaded = area.load(pagePath(page));
    // The faces at hand may set a line wider than the window was drawn for: the window widens
    // rather than cut its end off.
    if (auto *window = qobject_cast<ui::Form *>(area.window())) {
        const int textRight = area.mapTo(window, QPoint(0, 0)).x() +
                              int(std::ceil(area.document().idealWidth())) + ui::toPixels(kTextMarginTwips);
        window->setLeastClientSize(QSize(textRight, 0));
    }
    return loaded;
}

} // namespace info
