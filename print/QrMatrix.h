#pragma once

#include <QList>
#include <QString>

// A QR code's modules, without the quiet zone around them: error correction level M, the smallest
// version that holds the text.
class QrMatrix
{
public:
    // Throws Error when the text cannot be encoded.
    static QrMatrix encode(const QString& text);

    // Modules on a side.
    int size() const { return m_size; }
    int version() const { return (m_size - 17) / 4; }
    bool isDark(int x, int y) const { return m_dark[y * m_size + x]; }

private:
    QrMatrix(int size, QList<bool> dark);

    int m_size;
    QList<bool> m_dark;
};
