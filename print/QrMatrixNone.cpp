#include "print/QrMatrix.h"

#include "core/Error.h"

#include <QCoreApplication>

QrMatrix::QrMatrix(int size, QList<bool> dark)
    : m_size(size)
    , m_dark(std::move(dark))
{}

QrMatrix QrMatrix::encode(const QString&)
{
    throw Error(QCoreApplication::translate(
        "QrMatrix", "This build cannot draw exit codes: it was made without a QR code library"));
}
