#include "stats/RecordIndicator.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QPolygon>

RecordIndicator::RecordIndicator(QWidget* parent)
    : QHeaderView(Qt::Vertical, parent)
{
    setFixedWidth(Width);
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

void RecordIndicator::setSelectionModel(QItemSelectionModel* selectionModel)
{
    if (QItemSelectionModel* old = this->selectionModel()) {
        disconnect(old, nullptr, this, nullptr);
    }
    QHeaderView::setSelectionModel(selectionModel);
    if (selectionModel) {
        connect(selectionModel, &QItemSelectionModel::currentRowChanged, this,
                [this] { viewport()->update(); });
    }
}

// Every row has the same height and shows no text: the size asks nothing of the rows, where the
// header's own would measure the numbers of up to two hundred of them after every run.
QSize RecordIndicator::sizeHint() const
{
    return {Width, defaultSectionSize()};
}

QSize RecordIndicator::sectionSizeFromContents(int) const
{
    return {Width, defaultSectionSize()};
}

void RecordIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->fillRect(rect, palette().button());
    painter->setPen(palette().color(QPalette::Dark));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    const QItemSelectionModel* selection = selectionModel();
    if (!selection || selection->currentIndex().row() != logicalIndex) {
        return;
    }
    const int half = std::max(2, std::min(rect.width(), rect.height()) / 3);
    const QPoint centre = rect.center();
    const QPolygon triangle{{centre.x() - half / 2, centre.y() - half},
                            {centre.x() - half / 2, centre.y() + half},
                            {centre.x() + half / 2 + 1, centre.y()}};
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPolygon(triangle);
}
