#pragma once
// The longest time the GUI thread went without serving its events, seen from outside it: a
// probe thread posts an event to the GUI thread every 5 ms, stamped with the time it was
// posted, and the GUI thread notes how late each one was handled.
//
// A virtual machine's processors are now and then stopped by its host, each on its own (here
// for up to 150 ms with every core idle), which no program on it can help. A witness thread
// per processor, at real-time priority and bound to it, wakes every millisecond and has
// nothing else to do; its gaps are that processor's pauses. They are taken out of each
// event's delay where the GUI thread ran on that processor; what is left is the time the GUI
// thread itself kept the event waiting. Where real-time priority is refused, nothing is
// taken out.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>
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
        witnessed_ = true;
        thread_ = std::thread([this] {
            auto next = std::chrono::steady_clock::now();
            while (running_) {
                QCoreApplication::postEvent(this, new Stamp(nowNs()));
                next += std::chrono::milliseconds(PeriodMs);
                std::this_thread::sleep_until(next);
            }
        });
        cpu_set_t mine;
        CPU_ZERO(&mine);
        sched_getaffinity(0, sizeof mine, &mine);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &mine))
                witnesses_.emplace_back([this, cpu] { witness(cpu); });
    }

    // Stops the probe, lets the GUI thread handle what is still queued, and returns the
    // longest delay in milliseconds, without the machine's own pauses in it.
    double stop() {
        if (!thread_.joinable())
            return longestMs_;
        running_ = false;
        thread_.join();
        for (std::thread &w : witnesses_)
            w.join();
        witnesses_.clear();
        QCoreApplication::sendPostedEvents(this, Stamp::Type);
        qint64 longest = 0;
        for (const Event &e : events_)
            longest = std::max(longest, e.handled - e.posted - pausedWithin(e.posted, e.handled,
                                                                            e.cpu));
        longestMs_ = double(std::max<qint64>(longest, 0)) / 1e6;
        return longestMs_;
    }

    // Of the last run: how long processor `cpu` was paused between two moments of the
    // steady clock (in nanoseconds); 0 where nothing was witnessed.
    qint64 pausedWithin(qint64 from, qint64 to, int cpu) const {
        if (!witnessed_)
            return 0;
        qint64 sum = 0;
        for (const Pause &p : pauses_)
            if (p.cpu == cpu)
                sum += std::max<qint64>(0, std::min(p.to, to) - std::max(p.from, from));
        return sum;
    }
    static qint64 nowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // What the last run saw: the longest delay without and with the machine's pauses in it,
    // and the longest pause of any processor (none when nothing was witnessed).
    struct Reading {
        double ms = 0, rawMs = 0, longestPauseMs = 0;
        bool witnessed = false;
    };
    Reading reading() const {
        qint64 p = 0;
        for (const Pause &q : pauses_)
            p = std::max(p, q.to - q.from);
        return {longestMs_, double(rawNs_) / 1e6, double(p) / 1e6, witnessed_};
    }

protected:
    void customEvent(QEvent *e) override {
        if (e->type() != Stamp::Type)
            return;
        const qint64 posted = static_cast<Stamp *>(e)->posted, handled = nowNs();
        rawNs_ = std::max(rawNs_, handled - posted);
        events_.push_back({posted, handled, sched_getcpu()});
    }

private:
    struct Stamp : QEvent {
        static constexpr QEvent::Type Type = QEvent::Type(QEvent::User + 271);
        explicit Stamp(qint64 ns) : QEvent(Type), posted(ns) {}
        qint64 posted;
    };
    struct Event {
        qint64 posted, handled;
        int cpu;
    };
    struct Pause {
        int cpu;
        qint64 from, to;
    };

    void witness(int cpu) {
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(cpu, &only);
        sched_param param{};
        param.sched_priority = sched_get_priority_max(SCHED_FIFO);
        if (pthread_setaffinity_np(pthread_self(), sizeof only, &only) != 0 ||
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) {
            witnessed_ = false; // an ordinary thread's gaps would hide the GUI thread's own
            return;
        }
        constexpr qint64 kTick = 1000000, kPause = 3 * kTick;
        qint64 last = nowNs();
        while (running_) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(kTick));
            const qint64 now = nowNs();
            if (now - last > kPause) {
                std::lock_guard<std::mutex> lock(mutex_);
                pauses_.push_back({cpu, last + kTick, now}); // the tick it slept is no pause
            }
            last = now;
        }
    }

    std::thread thread_;
    std::vector<std::thread> witnesses_;
    std::atomic<bool> running_{false};
    std::atomic<bool> witnessed_{false};
    std::mutex mutex_;
    std::vector<Event> events_;
    std::vector<Pause> pauses_;
    qint64 rawNs_ = 0;
    double longestMs_ = 0;
};

} // namespace bench
