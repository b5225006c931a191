// The window's keyboard: sees every key before the focused control while the
// box is connected, resets the box, switches channels and works the Warp
// Adjust and Uniformity pages.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;

namespace zevir {

class TMainForm;
class UniformityController;
class WarpAdjustController;

class ShortcutFilter : public QObject {
    Q_OBJECT
public:
    // Where the held Shift, Alt and Ctrl keys are read at each key press.
    using ModifierSource = std::function<Qt::KeyboardModifiers()>;

    ShortcutFilter(TMainForm& form, WarpAdjustController& warp, UniformityController& uniformity,
                   QObject* parent = nullptr);

    // The live keyboard state unless replaced; an empty source restores it.
    void setModifierSource(ModifierSource source);

    // Returns whether the key was handled (it then goes no further).
    // `modifiers` is the live keyboard state.
    bool TntFormShortCut(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool WarpPageKey(int key, Qt::KeyboardModifiers modifiers);
    bool UniformityPageKey(int key, Qt::KeyboardModifiers modifiers);

    TMainForm& form_;
    WarpAdjustController& warp_;
    UniformityController& uniformity_;
    ModifierSource modifiers_;
    // The key press seen last and the widget it was delivered to; compared,
    // never followed.
    const QEvent* lastPress_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

}  // namespace zevir
