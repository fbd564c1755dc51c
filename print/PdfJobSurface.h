#pragma once

#include "print/PrintSurface.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <functional>
#include <memory>

// One print job drawn with the printer font into a PDF, written to a temporary file when the
// drawing is finished. What becomes of the finished file at the hand-over (kept in a folder,
// handed to a print queue) is up to the target that made it; an aborted job leaves no file behind.
class PdfJobSurface : public PrintSurface
{
    Q_DISABLE_COPY(PdfJobSurface)

public:
    static constexpr int Resolution = 1200;

    // Takes the finished PDF, flushed to disk; throws Error when it cannot be delivered.
    using Delivery = std::function<void(QTemporaryFile& pdf)>;

    // `file` must be open. Throws Error(beginFailure) when drawing cannot start. A file that
    // cannot be completed is reported as failure of `place` (the folder it is written in).
    PdfJobSurface(std::unique_ptr<QTemporaryFile> file, const QPageLayout& layout, Delivery delivery,
                  const QString& beginFailure, QString place);
    ~PdfJobSurface() override;

    int printableWidth() const override;
    int printableHeight() const override;
    int resolution() const override { return Resolution; }

    void setFontPointSize(int points) override;
    QSize textExtent(const QString& text) const override;
    int characterHeight() const override;
    void drawText(int x, int top, const QString& text) override;
    void fillRects(const QList<QRect>& rects) override;
    void newPage() override;

    void finishDrawing() override;
    void handOver() override;
    void abort() override;

private:
    std::unique_ptr<QTemporaryFile> m_file;
    QByteArray m_pdf;
    QBuffer m_buffer;
    QPdfWriter m_writer;
    QPainter m_painter;
    Delivery m_delivery;
    QString m_place;
    bool m_pageFailed = false;
};
