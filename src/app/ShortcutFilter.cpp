#include "app/ShortcutFilter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "app/RightPanel.h"
#include "app/TMainForm.h"
#include "model/ChannelDefaults.h"
#include "tool/Tool.h"
#include "link/ResetCommands.h"
#include "ui/uniformity/UniformityController.h"
#include "ui/uniformity/UniformityPage.h"
#include "warp/GridModes.h"
#include "ui/warp/WarpAdjustController.h"
#include "ui/warp/WarpAdjustPage.h"

namespace zevir {

namespace {

constexpr Qt::KeyboardModifiers Held = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;

bool Exactly(Qt::KeyboardModifiers state, Qt::KeyboardModifiers wanted)
{
    return (state & Held) == wanted;
}

bool IsArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

WarpEditor::Direction ArrowDirection(int key)
{
    switch (key) {
    case Qt::Key_Left: return WarpEditor::Direction::Left;
    case Qt::Key_Up: return WarpEditor::Direction::Up;
    case Qt::Key_Right: return WarpEditor::Direction::Right;
    default: return WarpEditor::Direction::Down;
    }
}

void Step(QSlider* slider, int delta)
{
    slider->setValue(slider->value() + delta);  // the slider clamps to its range
}

}  // namespace

ShortcutFilter::ShortcutFilter(TMainForm& form, WarpAdjustController& warp,
                               UniformityController& uniformity, QObject* parent)
    : QObject(parent), form_(form), warp_(warp), uniformity_(uniformity)
{
    setModifierSource({});
}

void ShortcutFilter::setModifierSource(ModifierSource source)
{
    modifiers_ = source ? std::move(source) : &QGuiApplication::queryKeyboardModifiers;
}

bool ShortcutFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease)
        lastPress_ = nullptr;
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &form_)
        return QObject::eventFilter(watched, event);
    // A key its receiver leaves unused goes on to the receiver's parent and
    // passes here again; it is still one key press and acts once.
    const bool passedOn = event == lastPress_ && lastReceiver_ != nullptr &&
                          lastReceiver_->parentWidget() == widget;
    lastPress_ = event;
    lastReceiver_ = widget;
    if (passedOn)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    int code = key->key();
    // Digits of the keypad are not the channel keys, but still keys (taken on
    // the Uniformity page); its arrows are arrows.
    if ((key->modifiers() & Qt::KeypadModifier) && code >= Qt::Key_0 && code <= Qt::Key_9)
        code = Qt::Key_unknown;
    if (TntFormShortCut(code, modifiers_()))
        return true;
    return QObject::eventFilter(watched, event);
}

bool ShortcutFilter::TntFormShortCut(int key, Qt::KeyboardModifiers modifiers)
{
    Tool& tool = form_.tool();
    ToolState& state = tool.state();
    if (state.LinkFlags == 0)
        return false;

    if (Exactly(modifiers, Qt::ControlModifier | Qt::ShiftModifier)) {
        if (key == Qt::Key_R) {
            SendResetCommand(tool.context(), state.CurrentChannel);
            InitData(state, state.CurrentChannel);
            form_.UpdataChannelData();
        } else if (key == Qt::Key_A) {
            SendAllResetCommand(tool.context());
            for (int ch = 0; ch < ChannelCount; ++ch)
                InitData(state, ch);
            form_.UpdataChannelData();
        }
    }

    if (Exactly(modifiers, Qt::ControlModifier | Qt::AltModifier) && key >= Qt::Key_1 &&
        key <= Qt::Key_4) {
        const int channel = key - Qt::Key_1;
        if (state.ActiveChannelMask & (1u << channel)) {
            form_.Panel->ChannelButton(channel)->setChecked(true);
            tool.channelSwitch().BtnChClick(channel);
        }
        return true;
    }

    switch (form_.PCMain->currentIndex()) {
    case TMainForm::PageWarpAdjust: return WarpPageKey(key, modifiers);
    case TMainForm::PageUniformity: return UniformityPageKey(key, modifiers);
    default: return false;
    }
}

bool ShortcutFilter::WarpPageKey(int key, Qt::KeyboardModifiers modifiers)
{
    ToolState& state = form_.tool().state();
    if (IsArrow(key)) {
        if (Exactly(modifiers, Qt::ControlModifier)) {
            warp_.CursorButtonClick(ArrowDirection(key));
        } else {
            state.FineStep = Exactly(modifiers, Qt::ShiftModifier) ? 1 : 0;
            warp_.GridButtonClick(ArrowDirection(key));
            state.FineStep = 0;
        }
        return true;
    }
    if (key == Qt::Key_P) {
        QComboBox* patterns = form_.TabWarpAdjust->CBPatternSel;
        ChannelState& ch = state.current();
        if (modifiers & Qt::ControlModifier)
            ch.PatternIndex = 0;
        else if (++ch.PatternIndex >= patterns->count())
            ch.PatternIndex = 0;
        patterns->setCurrentIndex(ch.PatternIndex);
        warp_.CBPatternSelChange(ch.PatternIndex);
        return true;
    }
    if (key == Qt::Key_M) {
        const int mode = state.current().GridMode;
        if (IsValidGridMode(mode))
            warp_.WPModeBtnClick((mode + 1) % GridModeCount);
        return true;
    }
    return false;
}

bool ShortcutFilter::UniformityPageKey(int key, Qt::KeyboardModifiers modifiers)
{
    UniformityPage& page = *form_.TabUniformity;
    ChannelState& ch = form_.tool().state().current();
    if (IsArrow(key)) {
        const std::int32_t remembered = ch.UniAutoUpdate;
        ch.UniAutoUpdate = Exactly(modifiers, Qt::ControlModifier) ? 1 : 0;
        switch (key) {
        case Qt::Key_Left: uniformity_.BtnUniCurLeftClick(); break;
        case Qt::Key_Up: uniformity_.BtnUniCurCurUpClick(); break;
        case Qt::Key_Right: uniformity_.BtnUniCurRightClick(); break;
        default: uniformity_.BtnUniCurDownClick(); break;
        }
        // The switch may have changed the channel's fields: take them afresh.
        form_.tool().state().current().UniAutoUpdate = remembered;
        return true;
    }
    switch (key) {
    case Qt::Key_Z: Step(page.UniGainValue, -page.UniGainValue->pageStep()); break;
    case Qt::Key_X: Step(page.UniGainValue, page.UniGainValue->pageStep()); break;
    case Qt::Key_A: Step(page.UniGainValue, -page.UniGainValue->singleStep()); break;
    case Qt::Key_S: Step(page.UniGainValue, page.UniGainValue->singleStep()); break;
    case Qt::Key_C: Step(page.UniOffsetValue, -page.UniOffsetValue->pageStep()); break;
    case Qt::Key_V: Step(page.UniOffsetValue, page.UniOffsetValue->pageStep()); break;
    case Qt::Key_D: Step(page.UniOffsetValue, -page.UniOffsetValue->singleStep()); break;
    case Qt::Key_F: Step(page.UniOffsetValue, page.UniOffsetValue->singleStep()); break;
    case Qt::Key_L:
        page.UniOffsetValue->setValue(ch.UniLastOffset);
        page.UniGainValue->setValue(ch.UniLastGain);
        break;
    case Qt::Key_Space: uniformity_.BtnUniformityUpdateClick(); break;
    default: break;
    }
    return true;  // every key is taken on this page
}

}  // namespace zevir
