// ScrollBar: a horizontal scroll bar that reports every change of its value.
#include "ui/scrollbar.h"

#include <QProxyStyle>

namespace ui {

namespace {

// The style's shortest thumb (26 pixels in Fusion) nearly fills a bar of the designs' size (57
// pixels wide), so the thumb hardly moves. A thumb as long as the bar is thick leaves room to show
// where the value stands.
class SquareThumbStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ScrollBarSliderMin) {
            if (const auto *bar = qobject_cast<const QScrollBar *>(widget))
                return bar->orientation() == Qt::Horizontal ? bar->height() : bar->width();
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

ScrollBar::ScrollBar(QWidget *parent) : Control<QScrollBar>(Qt::Horizontal, parent)
{
    auto *style = new SquareThumbStyle; // follows the application's style in everything else
    style->setParent(this);
    setStyle(style);
    setSingleStep(1);
    setPageStep(1);
    connect(this, &QScrollBar::valueChanged, this, &ScrollBar::changed);
}

} // namespace ui
