#include "widgets/TFlatSpeedButton.h"

#include <QPainter>

TFlatSpeedButton::TFlatSpeedButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TFlatSpeedButton::setColor(const QColor& color)
{
    setColour(m_color, color);
}

void TFlatSpeedButton::setColorHighlight(const QColor& color)
{
    setColour(m_colorHighlight, color);
}

void TFlatSpeedButton::setColorDown(const QColor& color)
{
    setColour(m_colorDown, color);
}

void TFlatSpeedButton::setColorBorder(const QColor& color)
{
    setColour(m_colorBorder, color);
}

void TFlatSpeedButton::setColorShadow(const QColor& color)
{
    setColour(m_colorShadow, color);
}

QSize TFlatSpeedButton::sizeHint() const
{
    const QSize caption = fontMetrics().size(0, text());
    return {caption.width() + 16, caption.height() + 10};
}

void TFlatSpeedButton::paintEvent(QPaintEvent*)
{
    const bool hovered = underMouse();
    const QRect r = rect();
    QPainter painter(this);
    painter.fillRect(r, isDown() ? m_colorDown : hovered ? m_colorHighlight : m_color);

    QColor topLeft = m_colorBorder;
    QColor bottomRight = m_colorBorder;
    if (isDown()) {
        topLeft = m_colorShadow;
    } else if (hovered) {
        bottomRight = m_colorShadow;
    }
    // Top and left first, so the two far corners take the bottom-right colour.
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.drawLine(r.bottomLeft(), r.bottomRight());

    // Windows draws captions alike in active and inactive windows.
    const auto group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::ButtonText));
    painter.drawText(r, Qt::AlignCenter, text());
}

void TFlatSpeedButton::enterEvent(QEnterEvent* event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void TFlatSpeedButton::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void TFlatSpeedButton::setColour(QColor& member, const QColor& color)
{
    member = color;
    update();
}
