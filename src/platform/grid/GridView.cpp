/*
 * Paints the table as usual, then carries its grid lines on through the empty area below the last
 * row.
 */
#include "platform/grid/GridView.h"

#include <QHeaderView>
#include <QPainter>

namespace kb::grid {

void GridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!linesInEmptyArea || !showGrid() || !model()) return;
    const int rows = model()->rowCount();
    // The first free pixel below the last row, or the top when there are no rows.
    int y = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    const int step = verticalHeader()->defaultSectionSize();
    const int bottom = viewport()->height();
    // A step of zero would keep the line loop below from ending.
    if (y >= bottom || step <= 0) return;
    QPainter p(viewport());
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    p.setPen(QPen(
        QColor(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &opt, this))),
        0, gridStyle()));
    int right = 0;
    for (int c = 0; c < model()->columnCount(); ++c) {
        right = columnViewportPosition(c) + columnWidth(c) - 1;
        p.drawLine(right, y, right, bottom);
    }
    // With y at 40 and a step of 20, lines fall at 59, 79 and so on.
    for (int line = y + step - 1; line < bottom; line += step) p.drawLine(0, line, right, line);
}

}  // namespace kb::grid
