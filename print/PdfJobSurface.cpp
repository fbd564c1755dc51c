#include "print/PdfJobSurface.h"

#include "core/Error.h"
#include "platform/FileSync.h"
#include "print/PrinterFont.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainterPath>

PdfJobSurface::PdfJobSurface(std::unique_ptr<QTemporaryFile> file, const QPageLayout& layout,
                             Delivery delivery, const QString& beginFailure, QString place)
    : m_file(std::move(file))
    , m_buffer(&m_pdf)
    , m_writer(&m_buffer)
    , m_delivery(std::move(delivery))
    , m_place(std::move(place))
{
    m_writer.setResolution(Resolution);
    m_writer.setCreator(QStringLiteral("ctprint"));
    // Drawn in memory and written out whole at the end, so that a full disk is told apart from a
    // drawing that failed, with the system's own reason.
    m_buffer.open(QIODevice::WriteOnly);
    if (!m_file->isOpen() || !m_writer.setPageLayout(layout) || !m_painter.begin(&m_writer)) {
        m_file->remove();
        throw Error(beginFailure);
    }
}

PdfJobSurface::~PdfJobSurface()
{
    if (m_painter.isActive()) {
        abort();
    }
}

int PdfJobSurface::printableWidth() const
{
    return m_writer.width();
}

int PdfJobSurface::printableHeight() const
{
    return m_writer.height();
}

void PdfJobSurface::setFontPointSize(int points)
{
    // Point sizes are taken at the writer's resolution, the painter's device.
    m_painter.setFont(printerFont(points));
}

QSize PdfJobSurface::textExtent(const QString& text) const
{
    if (text.isEmpty()) {
        return {0, 0};
    }
    const QFontMetrics metrics = m_painter.fontMetrics();
    return {metrics.horizontalAdvance(text), metrics.height()};
}

int PdfJobSurface::characterHeight() const
{
    return m_painter.fontMetrics().height();
}

void PdfJobSurface::drawText(int x, int top, const QString& text)
{
    m_painter.drawText(QPoint(x, top + m_painter.fontMetrics().ascent()), text);
}

void PdfJobSurface::fillRects(const QList<QRect>& rects)
{
    // One path: a viewer's anti-aliasing would show the edges between separately filled squares.
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    for (const QRect& rect : rects) {
        shape.addRect(rect);
    }
    m_painter.fillPath(shape, Qt::black);
}

void PdfJobSurface::newPage()
{
    if (!m_writer.newPage()) {
        m_pageFailed = true;
    }
}

void PdfJobSurface::finishDrawing()
{
    if (!m_painter.end() || m_pageFailed) {
        throw Error(QCoreApplication::translate("PdfJobSurface", "The receipt could not be drawn"));
    }
    m_buffer.close();
    // On disk before it counts as finished: the job may be handed over after a commit that a
    // power cut must not separate from its receipt.
    if (m_file->write(m_pdf) != m_pdf.size() || !m_file->flush() || !syncFileData(*m_file).isEmpty()) {
        throw Error(QCoreApplication::translate("PdfJobSurface", "The receipt could not be written in %1: %2")
                        .arg(m_place, m_file->errorString()));
    }
}

void PdfJobSurface::handOver()
{
    m_delivery(*m_file);
}

void PdfJobSurface::abort()
{
    if (m_painter.isActive()) {
        m_painter.end();
    }
    // A delivered file belongs to its new owner; everything else goes.
    if (m_file->autoRemove()) {
        m_file->remove();
    }
}
