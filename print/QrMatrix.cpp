#include "print/QrMatrix.h"

#include "core/Error.h"

#include <QCoreApplication>

#include <qrencode.h>

#include <memory>

QrMatrix::QrMatrix(int size, QList<bool> dark)
    : m_size(size)
    , m_dark(std::move(dark))
{}

QrMatrix QrMatrix::encode(const QString& text)
{
    // Case kept; libqrencode splits the text into alphanumeric and numeric runs, so that a text of
    // upper-case letters, digits and ":" never needs the larger byte mode.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    if (!code) {
        throw Error(
            QCoreApplication::translate("QrMatrix", "The exit code could not be encoded as a QR code"));
    }
    const int size = code->width;
    QList<bool> dark(qsizetype(size) * size);
    for (qsizetype i = 0; i < dark.size(); ++i) {
        // The lowest bit of each byte is the module's colour; the others say what part it is.
        dark[i] = (code->data[i] & 1) != 0;
    }
    return QrMatrix(size, std::move(dark));
}
