#include "widgets/ScrollAction.h"

#include <QAbstractSlider>
#include <QKeyEvent>
#include <QMouseEvent>

namespace zevir {

ScrollAction::ScrollAction(QAbstractSlider* slider, Callback onChange, Callback onEnd)
    : QObject(slider)
    , slider_(slider)
    , onChange_(std::move(onChange))
    , onEnd_(std::move(onEnd))
{
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, [this] {
        wheeling_ = false;
        if (pending_ && !Held())
            Finish();
    });
    connect(slider, &QAbstractSlider::valueChanged, this, [this](int value) {
        if (onChange_)
            onChange_(value);
    });
    // actionTriggered comes only from the operator's actions (and
    // triggerAction()), never from setValue().
    connect(slider, &QAbstractSlider::actionTriggered, this, [this](int) { OperatorActed(); });
    connect(slider, &QAbstractSlider::sliderPressed, this, [this] { pending_ = true; });
    connect(slider, &QAbstractSlider::sliderReleased, this, [this] {
        if (pending_ && !keyHeld_)
            ScheduleEnd(0);
    });
    slider->installEventFilter(this);
}

ScrollAction* ScrollAction::Bind(QAbstractSlider* slider, Callback onChange, Callback onEnd)
{
    if (slider == nullptr)
        return nullptr;
    return new ScrollAction(slider, std::move(onChange), std::move(onEnd));
}

void ScrollAction::OperatorActed()
{
    pending_ = true;
    // An action without a button, key or wheel behind it (a context menu
    // entry, a shortcut) ends as soon as its value is in.
    if (!Held() && !wheeling_)
        ScheduleEnd(0);
}

void ScrollAction::ScheduleEnd(int delayMs)
{
    settle_.start(delayMs);
}

void ScrollAction::Finish()
{
    pending_ = false;
    if (onEnd_)
        onEnd_(slider_->value());
}

bool ScrollAction::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != slider_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        mouseHeld_ = true;
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
            mouseHeld_ = false;
            // The slider handles the release after this filter; end after it.
            if (pending_ && !keyHeld_)
                ScheduleEnd(0);
        }
        break;
    case QEvent::KeyPress: {
        keyHeld_ = true;
        // A horizontal scroll bar inverts its controls for the wheel, which
        // also turns Left and Right round: step towards the arrow instead.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Left || key == Qt::Key_Right) &&
            slider_->orientation() == Qt::Horizontal && slider_->invertedControls()) {
            const bool towardsMax = (key == Qt::Key_Right) != slider_->isRightToLeft();
            slider_->triggerAction(towardsMax != slider_->invertedAppearance()
                                       ? QAbstractSlider::SliderSingleStepAdd
                                       : QAbstractSlider::SliderSingleStepSub);
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            keyHeld_ = false;
            if (pending_ && !mouseHeld_)
                ScheduleEnd(0);
        }
        break;
    case QEvent::Wheel:
        wheeling_ = true;
        ScheduleEnd(WheelSettleMs);
        break;
    case QEvent::FocusOut:
    case QEvent::Hide:
        // A release that goes elsewhere must not keep the action open.
        keyHeld_ = false;
        if (event->type() == QEvent::Hide)
            mouseHeld_ = false;
        if (pending_ && !Held() && !wheeling_)
            ScheduleEnd(0);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zevir
