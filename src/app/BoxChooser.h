// The question Connect asks when several boxes are attached: a list of the
// boxes by device path, serial number and firmware version (when this run
// has met the box before), and OK / Cancel.
#pragma once

#include <QDialog>

#include <vector>

#include "model/ToolView.h"

class QListWidget;

namespace zevir {

class BoxChooser : public QDialog {
    Q_OBJECT
  public:
    BoxChooser(const std::vector<BoxChoice>& boxes, QWidget* parent = nullptr);

    // The row picked, -1 for none.
    int chosen() const;
    // One line of the list: "/dev/hidraw3   serial 0042   version 1.2.3".
    static QString Describe(const BoxChoice& box);

    QListWidget* List;
};

} // namespace zevir
