/*
 * Passes match results through a bounded queue to one writer thread, which posts each completion
 * back to the io context. One mutex guards the queue and the stop flag, and one condition variable
 * serves both the writer and callers waiting for space.
 */
#include "room/ResultWriter.h"

#include "Log.h"
#include "store/Store.h"

ResultWriter::ResultWriter(asio::io_context& io, std::unique_ptr<Store> store) : _io(io), _store(std::move(store)) {
    _thread = std::thread([this] { run(); });
}

ResultWriter::~ResultWriter() { stop(); }

void ResultWriter::record(const MatchResult& result, std::function<void()> stored) {
    Job job{result, std::move(stored)};
    std::unique_lock<std::mutex> lock(_mutex);
    _wake.wait(lock, [this] { return _queue.size() < kMaxQueued || _stopping; });
    if (_stopping) {
        lock.unlock();
        write(job);
        return;
    }
    _queue.push_back(std::move(job));
    _wake.notify_all();
}

void ResultWriter::write(Job& job) {
    if (!_store->recordMatch(job.result)) {
        Log::error("room server: result of player %d not stored", job.result.userId);
        return;
    }
    if (job.stored) asio::post(_io, std::move(job.stored));
}

void ResultWriter::run() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
        if (_queue.empty()) return;  // stopping, and everything is written
        Job next = std::move(_queue.front());
        _queue.pop_front();
        // Wakes a caller held in record by a full queue.
        _wake.notify_all();
        // Released during the write, so record can go on queueing while the store is busy.
        lock.unlock();
        write(next);
        lock.lock();
    }
}

void ResultWriter::stop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    // A second call, as from the destructor after an explicit stop, finds nothing to join.
    if (_thread.joinable()) _thread.join();
}
