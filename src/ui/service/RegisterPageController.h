// The handlers of the register page: cell edits committed with Enter, reads
// by double click and for the bank, the detail view, bit boxes and the
// number converter.
#pragma once

#include <QObject>

#include "widgets/PageController.h"

namespace zevir {

class RegisterInspector;
class RegisterPage;

class RegisterPageController : public QObject, public PageController {
    Q_OBJECT
public:
    RegisterPageController(RegisterInspector& inspector, RegisterPage& page,
                           QObject* parent = nullptr);

    void RegGridSelectCell(int col, int row);
    void EdIntToHexChange(const QString& text);

    // PageController: the page shows the box's registers, not a channel.
    std::vector<QWidget*> pages() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RegisterInspector& inspector_;
    RegisterPage& page_;
    // Compared, never followed, while events still arrive during tear-down.
    const QObject* gridObject_;
};

}  // namespace zevir
