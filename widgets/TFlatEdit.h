#pragma once

#include <QColor>
#include <QLineEdit>

// A single-line edit in flat colours: the flat colour at rest, the focused colour while it has the
// keyboard focus, and also while the mouse is over it unless another flat edit has the focus. A
// three-pixel frame (a one-pixel border line, then two pixels of the current background) replaces
// the 3-D edge, and the height follows the font: its character-cell height plus 6 pixels.
class CTPRINT_DESK_API TFlatEdit : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY(TFlatEdit)
    Q_PROPERTY(QColor colorFlat READ colorFlat WRITE setColorFlat)
    Q_PROPERTY(QColor colorFocused READ colorFocused WRITE setColorFocused)
    Q_PROPERTY(QColor colorBorder READ colorBorder WRITE setColorBorder)

public:
    static constexpr int FrameWidth = 3;

    explicit TFlatEdit(QWidget* parent = nullptr);

    QColor colorFlat() const { return m_colorFlat; }
    void setColorFlat(const QColor& color);
    QColor colorFocused() const { return m_colorFocused; }
    void setColorFocused(const QColor& color);
    QColor colorBorder() const { return m_colorBorder; }
    void setColorBorder(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor background() const;
    void fitHeightToFont();
    void setColour(QColor& member, const QColor& color);

    QColor m_colorFlat{0x80, 0xFF, 0xFF};
    QColor m_colorFocused{Qt::white};
    QColor m_colorBorder{0xA0, 0x96, 0x83};
};
