// A thread that runs one task every period until stopped: the cluster classes' renewals and reads of
// Redis. A failing task is logged once when it starts failing and once when it works again, not once a
// round, so an outage of Redis is two lines in the log.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class PeriodicTask {
public:
    // task returns false with the reason in its argument; what names the task in the log lines
    // ("registry: renewal").
    using Task = std::function<bool(std::string& error)>;

    PeriodicTask(std::string what, std::chrono::milliseconds period, Task task);
    ~PeriodicTask();

    // The first run is one period after start().
    void start();
    // Wakes the thread and waits for it; the task does not run again.
    void stop();

private:
    void run();

    std::string _what;
    std::chrono::milliseconds _period;
    Task _task;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};
