#pragma once

#include "print/PrintSurface.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <functional>
#include <memory>

// One print job drawn with the printer font into a PDF in a temporary file. What becomes of the
// finished file (kept in a folder, handed to a print queue) is up to the target that made it; an
// aborted job leaves no file behind.
class PdfJobSurface : public PrintSurface
{
    Q_DISABLE_COPY(PdfJobSurface)

public:
    static constexpr int Resolution = 1200;

    // Takes the finished PDF; throws Error when it cannot be delivered.
    using Delivery = std::function<void(QTemporaryFile& pdf)>;

    // `file` must be open. Throws Error(beginFailure) when drawing cannot start.
    PdfJobSurface(std::unique_ptr<QTemporaryFile> file, const QPageLayout& layout, Delivery delivery,
                  const QString& beginFailure);
    ~PdfJobSurface() override;

    int printableWidth() const override;
    int printableHeight() const override;

    void setFontPointSize(int points) override;
    QSize textExtent(const QString& text) const override;
    int characterHeight() const override;
    void drawText(int x, int top, const QString& text) override;
    void newPage() override;

    void finish() override;
    void abort() override;

private:
    std::unique_ptr<QTemporaryFile> m_file;
    QPdfWriter m_writer;
    QPainter m_painter;
    Delivery m_delivery;
    bool m_pageFailed = false;
};
