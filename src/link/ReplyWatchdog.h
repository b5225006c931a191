// Ends a reply-driven chain when the box stays silent: armed when the chain
// sends, re-armed by each of its replies, and firing once after a silence.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace zevir {

class ReplyWatchdog : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultSilenceMs = 2000;

    explicit ReplyWatchdog(std::function<void()> onSilence);

    void Arm() { timer_.start(); }
    void Disarm() { timer_.stop(); }
    bool armed() const { return timer_.isActive(); }
    void setSilenceMs(int ms) { timer_.setInterval(ms); }
    int silenceMs() const { return timer_.interval(); }

private:
    QTimer timer_;
};

}  // namespace zevir
