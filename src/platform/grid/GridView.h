#pragma once
// The grid's table view; with grid lines in the empty area it continues the lines below the
// last row.

#include <QTableView>

namespace kb::grid {

class GridView : public QTableView {
  public:
    explicit GridView(QWidget* parent) : QTableView(parent) {}
    bool linesInEmptyArea = false;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kb::grid
