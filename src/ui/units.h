// Units of the window designs: twips for places and sizes, 0x00BBGGRR colour values.
#pragma once

#include "common/palette.h"

#include <QColor>
#include <QPalette>

class QWidget;

namespace ui {

// Logical dots per inch of the primary screen; 96 when there is no screen.
double logicalDpi();

// Nearest whole pixel for a length in twips, and the twips of a whole number of pixels
// (15 twips a pixel at 96 DPI).
int toPixels(float twips);
float toTwips(int pixels);

QColor toQColor(common::ColourValue colour);
common::ColourValue fromQColor(const QColor &colour);

// The colour windows are painted with unless told otherwise (the style's window face).
common::ColourValue windowFaceColour();

// One palette role of a widget as a colour value; setting an equal colour does nothing.
common::ColourValue roleColour(const QWidget *widget, QPalette::ColorRole role);
void setRoleColour(QWidget *widget, QPalette::ColorRole role, common::ColourValue colour);

} // namespace ui
