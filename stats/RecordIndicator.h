#pragma once

#include <QHeaderView>

// The narrow column at a grid's left edge that marks the current row with a triangle; it shows no
// row numbers and keeps its width when the grid has no rows.
class CTPRINT_DESK_API RecordIndicator : public QHeaderView
{
    Q_OBJECT
    Q_DISABLE_COPY(RecordIndicator)

public:
    static constexpr int Width = 11;

    explicit RecordIndicator(QWidget* parent = nullptr);

    void setSelectionModel(QItemSelectionModel* selectionModel) override;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
