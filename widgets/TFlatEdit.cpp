#include "widgets/TFlatEdit.h"

#include <QApplication>
#include <QPainter>

TFlatEdit::TFlatEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setTextMargins(FrameWidth, FrameWidth, FrameWidth, FrameWidth);
    // The background is painted here; the style's panel stays out of the way.
    QPalette transparentBase = palette();
    transparentBase.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparentBase);
    fitHeightToFont();
    // The hover colour depends on which widget holds the focus anywhere in the program.
    connect(qApp, &QApplication::focusChanged, this, qOverload<>(&QWidget::update));
}

void TFlatEdit::setColorFlat(const QColor& color)
{
    setColour(m_colorFlat, color);
}

void TFlatEdit::setColorFocused(const QColor& color)
{
    setColour(m_colorFocused, color);
}

void TFlatEdit::setColorBorder(const QColor& color)
{
    setColour(m_colorBorder, color);
}

void TFlatEdit::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), background());
    }
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(m_colorBorder);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFlatEdit::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        fitHeightToFont();
    }
    QLineEdit::changeEvent(event);
}

void TFlatEdit::enterEvent(QEnterEvent* event)
{
    update();
    QLineEdit::enterEvent(event);
}

void TFlatEdit::leaveEvent(QEvent* event)
{
    update();
    QLineEdit::leaveEvent(event);
}

QColor TFlatEdit::background() const
{
    if (hasFocus()) {
        return m_colorFocused;
    }
    if (underMouse() && !qobject_cast<const TFlatEdit*>(QApplication::focusWidget())) {
        return m_colorFocused;
    }
    return m_colorFlat;
}

void TFlatEdit::fitHeightToFont()
{
    // A fixed height, so that no later geometry (window definition, design scaling) overrides it.
    setFixedHeight(fontMetrics().height() + 2 * FrameWidth);
}

void TFlatEdit::setColour(QColor& member, const QColor& color)
{
    member = color;
    update();
}
