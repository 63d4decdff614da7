// A call that must come back, and without taking much memory: a reader that
// waits on a FIFO or reads an endless device would not, and a test could not
// fail by itself then. While the object lives, a watchdog ends the test
// program, naming the call, once it has run for a minute, far longer than
// any honest run takes on a slow, busy machine; when the object goes, the
// growth of the process's peak memory is checked against its bound. How
// fast the call comes back is a benchmark's business, not this check's.
#pragma once

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace tesmora::test {

class BoundedCall {
public:
    static constexpr std::chrono::seconds kHang{60};

    explicit BoundedCall(std::string what, long megabytes = 64)
        : what_(std::move(what)), megabytes_(megabytes), peakKb_(PeakKb())
    {
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_.wait_for(lock, kHang, [this] { return finished_; })) {
                std::fprintf(stderr, "still running after %lld s, so it hangs: %s\n",
                             static_cast<long long>(kHang.count()), what_.c_str());
                std::_Exit(3);
            }
        });
    }
    ~BoundedCall()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        watchdog_.join();
        const long grewMb = (PeakKb() - peakKb_) / 1024;
        EXPECT_LE(grewMb, megabytes_) << what_ << ": the peak memory grew by " << grewMb << " MB";
    }
    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;

private:
    static long PeakKb()
    {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    std::string what_;
    long megabytes_;
    long peakKb_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watchdog_;
};

} // namespace tesmora::test
