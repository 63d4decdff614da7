// A call that must come back soon and without taking much memory: a reader
// that waits on a FIFO or reads an endless device would not, and a test could
// not fail by itself then. While the object lives, a watchdog ends the test
// program, naming the call, once it has run four times its time; when the
// object goes, the time taken and the growth of the process's peak memory
// are checked against their bounds.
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
    explicit BoundedCall(std::string what, std::chrono::milliseconds limit = std::chrono::seconds(5),
                         long megabytes = 64)
        : what_(std::move(what)), limit_(limit), megabytes_(megabytes), peakKb_(PeakKb()),
          start_(std::chrono::steady_clock::now())
    {
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_.wait_for(lock, limit_ * 4, [this] { return finished_; })) {
                std::fprintf(stderr, "still running after %lld ms, so it hangs: %s\n",
                             static_cast<long long>((limit_ * 4).count()), what_.c_str());
                std::_Exit(3);
            }
        });
    }
    ~BoundedCall()
    {
        using std::chrono::milliseconds;
        const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        watchdog_.join();
        EXPECT_LE(took.count(), limit_.count()) << what_ << ": took " << took.count() << " ms";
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
    std::chrono::milliseconds limit_;
    long megabytes_;
    long peakKb_;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watchdog_;
};

} // namespace tesmora::test
