// Box changes one after another without waiting inside any of them: each
// step sends what it sends and returns; the queue's timer runs the next one
// once the box has taken everything sent so far. Each step belongs to a
// channel, and the queue tells at its end which channels' steps did not all
// reach the box.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <set>

namespace zevir {

class BoxStepQueue : public QObject {
    Q_OBJECT
  public:
    using Step = std::function<void()>;
    // The channels whose steps did not all reach the box.
    using Failed = std::set<int>;

    // What the queue asks of the link.
    struct Probe {
        // The box has not yet taken everything sent to it.
        std::function<bool()> busy;
        // Whether anything sent can reach the box at all.
        std::function<bool()> linkUp;
        // Grows whenever something sent ended without the box's confirmation.
        std::function<std::uint64_t()> unconfirmed;
    };

    explicit BoxStepQueue(Probe probe, QObject* parent = nullptr);

    void Add(int channel, Step step) { steps_.push_back({channel, std::move(step)}); }
    // Runs the steps, then `done` once the box has taken the last of them
    // (or it could not), with the channels that did not get all of theirs.
    void Run(std::function<void(const Failed&)> done);
    // Drops every step not yet run; `done` is not called.
    void Drop();
    bool running() const { return timer_.isActive(); }
    std::size_t pending() const { return steps_.size(); }

  private:
    struct Queued {
        int channel;
        Step step;
    };
    void Tick();

    Probe probe_;
    std::deque<Queued> steps_;
    std::function<void(const Failed&)> done_;
    Failed failed_;
    int lastChannel_ = -1;
    std::uint64_t seen_ = 0;
    QTimer timer_;
};

} // namespace zevir
