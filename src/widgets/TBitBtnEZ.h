// A push button with a glyph that also reports when the mouse pointer leaves
// it. Clicks and keys behave as on any push button.
#pragma once

#include <QPushButton>

#include <functional>

namespace zevir {

class TBitBtnEZ : public QPushButton {
    Q_OBJECT
  public:
    using NotifyEvent = std::function<void(QObject* sender)>;

    explicit TBitBtnEZ(QWidget* parent = nullptr);

    // Called with the button as sender when the pointer leaves; may be empty.
    NotifyEvent OnMouseLeave;

  protected:
    void leaveEvent(QEvent* event) override;
};

} // namespace zevir
