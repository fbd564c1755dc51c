#pragma once

#include <QAbstractButton>
#include <QColor>

// A flat push button: a plain face whose colour follows the mouse, a one-pixel frame and a centred
// caption. It takes no keyboard focus; like any QAbstractButton it clicks when the mouse button is
// released over it. The caption colour is the palette's active ButtonText (Disabled when disabled),
// so a window definition sets it through `palette`.
class CTPRINT_DESK_API TFlatSpeedButton : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY(TFlatSpeedButton)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor colorHighlight READ colorHighlight WRITE setColorHighlight)
    Q_PROPERTY(QColor colorDown READ colorDown WRITE setColorDown)
    Q_PROPERTY(QColor colorBorder READ colorBorder WRITE setColorBorder)
    Q_PROPERTY(QColor colorShadow READ colorShadow WRITE setColorShadow)

public:
    explicit TFlatSpeedButton(QWidget* parent = nullptr);

    // Face at rest, while the mouse is over the button, while it is held down.
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor colorHighlight() const { return m_colorHighlight; }
    void setColorHighlight(const QColor& color);
    QColor colorDown() const { return m_colorDown; }
    void setColorDown(const QColor& color);
    // The frame's light edges (all four at rest) and its dark edges (bottom-right under the mouse,
    // top-left while held down).
    QColor colorBorder() const { return m_colorBorder; }
    void setColorBorder(const QColor& color);
    QColor colorShadow() const { return m_colorShadow; }
    void setColorShadow(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setColour(QColor& member, const QColor& color);

    QColor m_color{0x51, 0x9E, 0xF4};
    QColor m_colorHighlight{0x51, 0x51, 0xFF};
    QColor m_colorDown{0x80, 0x80, 0xFF};
    QColor m_colorBorder{Qt::white};
    QColor m_colorShadow{Qt::black};
};
