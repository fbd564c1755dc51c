/*
 * Scales a window's layout by the ratio of measured to designed text height, in whole numbers.
 */
#include "gui/DesignScale.h"

#include <QFontMetrics>
#include <QWidget>

int scaledDesignPixels(int pixels, int actualTextHeight, int designTextHeight)
{
    // Halves round away from zero, alike on both sides: with heights 13 and 10, 5 becomes 7 and -5
    // becomes -7. The design height must be above zero.
    const long long product = static_cast<long long>(pixels) * actualTextHeight;
    const long long half = designTextHeight / 2;
    return static_cast<int>(product >= 0 ? (product + half) / designTextHeight
                                         : -((-product + half) / designTextHeight));
}

void scaleToWindowFont(QWidget& window, int designTextHeight)
{
    // The style may still change the font, so it is applied before measuring.
    window.ensurePolished();
    const int actual = QFontMetrics(window.font()).height();
    if (actual == designTextHeight) {
        return;
    }
    const auto scaled = [&](int pixels) {
        return scaledDesignPixels(pixels, actual, designTextHeight);
    };
    // Widgets nested deeper keep their geometry. A second call would scale the window again.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = child->geometry();
        child->setGeometry(scaled(g.x()), scaled(g.y()), scaled(g.width()), scaled(g.height()));
    }
    window.resize(scaled(window.width()), scaled(window.height()));
}
