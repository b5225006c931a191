// The slider protocol every setting slider follows: a change callback on
// every real change of the value (from the operator or from code), and one
// end callback when the operator has finished an action — thumb let go,
// arrow or page click released (however long it auto-repeated), key
// released, or a burst of wheel steps settled. Values set from code end
// nothing, so nothing is sent for them.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QAbstractSlider;

namespace zevir {

class ScrollAction : public QObject {
    Q_OBJECT
  public:
    using Callback = std::function<void(int position)>;

    // How long the wheel must rest before a burst of steps counts as ended.
    static constexpr int WheelSettleMs = 300;

    // Lives as long as the slider (it becomes the slider's child).
    ScrollAction(QAbstractSlider* slider, Callback onChange, Callback onEnd);

    // Connects both callbacks to a slider.
    static ScrollAction* Bind(QAbstractSlider* slider, Callback onChange, Callback onEnd);

    // An end is on its way (a settle or a release waiting for the loop);
    // without one, none comes until the slider gets another event.
    bool EndScheduled() const { return settle_.isActive(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OperatorActed();
    void ScheduleEnd(int delayMs);
    void Finish();
    bool Held() const { return mouseHeld_ || keyHeld_; }

    // The slider owns this object, so the pointer never dangles.
    QAbstractSlider* slider_;
    Callback onChange_;
    Callback onEnd_;
    QTimer settle_;
    bool pending_ = false; // the operator acted and the action has not ended
    bool mouseHeld_ = false;
    bool keyHeld_ = false;
    bool wheeling_ = false;
};

} // namespace zevir
