// Units of the window designs: twips for places and sizes, 0x00BBGGRR colour values.
#include "ui/units.h"

#include "common/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

// Asked again on each conversion, so the same twips may give other pixels once the primary
// screen's resolution has changed.
double logicalDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInch();
    return 96.0;
}

int toPixels(float twips)
{
    return common::twipsToPixels(twips, logicalDpi());
}

float toTwips(int pixels)
{
    return float(common::pixelsToTwips(pixels, logicalDpi()));
}

QColor toQColor(common::ColourValue colour)
{
    return QColor(common::redOf(colour), common::greenOf(colour), common::blueOf(colour));
}

common::ColourValue fromQColor(const QColor &colour)
{
    // A colour held in another model, such as HSV, is turned into RGB first; its alpha is dropped.
    const QColor c = colour.toRgb();
    return common::rgb(c.red(), c.green(), c.blue());
}

common::ColourValue windowFaceColour()
{
    return fromQColor(QGuiApplication::palette().color(QPalette::Window));
}

common::ColourValue roleColour(const QWidget *widget, QPalette::ColorRole role)
{
    return fromQColor(widget->palette().color(role));
}

void setRoleColour(QWidget *widget, QPalette::ColorRole role, common::ColourValue colour)
{
    const QColor wanted = toQColor(colour);
    QPalette palette = widget->palette();
    // An equal colour is skipped only if the role was set explicitly. One that merely comes from
    // the defaults is still written, which pins it against later palette changes. The comparison
    // uses the current colour group; setColor below writes all groups.
    if (palette.isBrushSet(QPalette::Active, role) && palette.color(role) == wanted)
        return;
    palette.setColor(role, wanted);
    widget->setPalette(palette);
}

} // namespace ui
