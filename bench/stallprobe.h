#pragma once
// The longest time the GUI thread went without serving its events, seen from outside it: a
// probe thread posts an event to the GUI thread every 5 ms, stamped with the time it was
// posted, and the GUI thread notes how late each one was handled.
//
// A virtual machine is now and then stopped as a whole by its host (here for up to 150 ms,
// with every core idle), which no program on it can help. A witness thread at real-time
// priority, which wakes every millisecond and has nothing else to do, notes those pauses, and
// they are taken out of each event's delay; what is left is the time the GUI thread itself
// kept the event waiting. Where real-time priority is refused, nothing is taken out.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <utility>
#include <vector>

namespace bench {

class StallProbe : public QObject {
public:
    static constexpr int PeriodMs = 5;

    ~StallProbe() override { stop(); }

    void start() {
        stop();
        events_.clear();
        pauses_.clear();
        rawNs_ = 0;
        running_ = true;
        witnessed_ = false;
        thread_ = std::thread([this] {
            auto next = std::chrono::steady_clock::now();
            while (running_) {
                QCoreApplication::postEvent(this, new Stamp(nowNs()));
                next += std::chrono::milliseconds(PeriodMs);
                std::this_thread::sleep_until(next);
            }
        });
        witness_ = std::thread([this] { witness(); });
    }

    // Stops the probe, lets the GUI thread handle what is still queued, and returns the
    // longest delay in milliseconds, without the machine's own pauses in it.
    double stop() {
        if (!thread_.joinable())
            return longestMs_;
        running_ = false;
        thread_.join();
        witness_.join();
        QCoreApplication::sendPostedEvents(this, Stamp::Type);
        qint64 longest = 0;
        for (const auto &[posted, handled] : events_)
            longest = std::max(longest, handled - posted - pausedWithin(posted, handled));
        longestMs_ = double(std::max<qint64>(longest, 0)) / 1e6;
        return longestMs_;
    }

    // Of the last run: the longest delay with the machine's pauses in it, and the longest
    // pause the witness saw (0 when it had no real-time priority).
    double rawMs() const { return double(rawNs_) / 1e6; }
    double longestPauseMs() const {
        qint64 p = 0;
        for (const auto &[from, to] : pauses_)
            p = std::max(p, to - from);
        return double(p) / 1e6;
    }
    bool witnessed() const { return witnessed_; }

protected:
    void customEvent(QEvent *e) override {
        if (e->type() != Stamp::Type)
            return;
        const qint64 posted = static_cast<Stamp *>(e)->posted, handled = nowNs();
        rawNs_ = std::max(rawNs_, handled - posted);
        events_.emplace_back(posted, handled);
    }

private:
    struct Stamp : QEvent {
        static constexpr QEvent::Type Type = QEvent::Type(QEvent::User + 271);
        explicit Stamp(qint64 ns) : QEvent(Type), posted(ns) {}
        qint64 posted;
    };
    static qint64 nowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void witness() {
        sched_param param{};
        param.sched_priority = sched_get_priority_max(SCHED_FIFO);
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0)
            return; // an ordinary thread's gaps would hide the GUI thread's own stalls
        witnessed_ = true;
        constexpr qint64 kTick = 1000000, kPause = 3 * kTick;
        qint64 last = nowNs();
        while (running_) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(kTick));
            const qint64 now = nowNs();
            if (now - last > kPause) {
                std::lock_guard<std::mutex> lock(mutex_);
                pauses_.emplace_back(last + kTick, now); // the tick it slept is no pause
            }
            last = now;
        }
    }

    qint64 pausedWithin(qint64 from, qint64 to) const {
        qint64 sum = 0;
        for (const auto &[a, b] : pauses_)
            sum += std::max<qint64>(0, std::min(b, to) - std::max(a, from));
        return sum;
    }

    std::thread thread_, witness_;
    std::atomic<bool> running_{false};
    std::atomic<bool> witnessed_{false};
    std::mutex mutex_;
    std::vector<std::pair<qint64, qint64>> events_, pauses_;
    qint64 rawNs_ = 0;
    double longestMs_ = 0;
};

} // namespace bench
