// Match results written by a thread of their own, on a store connection of their own, so that a room's
// tick never waits for the store: with several processes on one SQLite file, a write that finds the file
// locked sleeps in SQLite's busy handler, and on the io thread every room of the process would sleep with
// it. Used by room-role processes; one process (--role all) writes on the io thread, where a result is in
// the store before the next request is served. Results queued when the process is killed are lost (a few
// milliseconds' worth); a clean stop writes them all first.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <asio.hpp>

#include "store/Account.h"

class Store;

class ResultWriter {
public:
    // Past this many waiting results the caller waits for room (a store that cannot keep up slows the
    // tick rather than the queue growing without end).
    static constexpr size_t kMaxQueued = 10000;

    // Completions run on io.
    ResultWriter(asio::io_context& io, std::unique_ptr<Store> store);
    ~ResultWriter();

    // From the io thread: queued, written soon; stored then runs on the io thread once the result is in
    // the store (not when it could not be stored).
    void record(const MatchResult& result, std::function<void()> stored);
    // Writes what is queued and ends the thread.
    void stop();

private:
    struct Job {
        MatchResult result;
        std::function<void()> stored;
    };
    void run();
    void write(Job& job);

    asio::io_context& _io;
    std::unique_ptr<Store> _store;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _queue;
    bool _stopping = false;
    std::thread _thread;
};
