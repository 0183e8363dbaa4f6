/*
 * Turns a client's callbacks into SocketEvent entries and drives the network from the test's own
 * thread. The four callbacks all end in record, which stores the event before it runs the test's
 * hook. pumpUntil alternates between asking the test's condition and calling SocketNetwork's
 * update, and pumpFor is the same loop with a condition that never holds.
 */
#include "RecordingHandler.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "net/SocketClient.h"
#include "net/SocketNetwork.h"
#include "net/codec/SocketMsgDecoder.h"

namespace nettest {

namespace {
const auto kFrameInterval = std::chrono::milliseconds(2);
}

void RecordingHandler::onError(SocketClient* client, int code) { record(client, {SocketEvent::Error, code, 0}); }

void RecordingHandler::onConnect(SocketClient* client) { record(client, {SocketEvent::Connect, 0, 0}); }

void RecordingHandler::onHandler(SocketClient* client) {
    SocketMsgDecoder* decoder = client->getDecoder();
    // The size is taken before the loop empties the decoder: three waiting messages are recorded
    // as queued = 3. Without a decoder it is 0 and the loop is skipped.
    SocketEvent event{SocketEvent::Handler, 0, decoder ? decoder->size() : 0};
    while (SocketMsg* msg = decoder ? decoder->popMsg() : nullptr) {
        if (auto* game = dynamic_cast<GameMessage*>(msg)) {
            // A popped message belongs to the handler: a GameMessage is kept by the unique_ptr in
            // messages, and other kinds are deleted below.
            messages.emplace_back(game);
        } else {
            delete msg;
        }
    }
    record(client, event);
}

void RecordingHandler::onClose(SocketClient* client) { record(client, {SocketEvent::Close, 0, 0}); }

int RecordingHandler::count(SocketEvent::Type type) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [type](const SocketEvent& e) { return e.type == type; }));
}

void RecordingHandler::record(SocketClient* client, SocketEvent event) {
    events.push_back(event);
    // The hook gets the local event, not a reference into events, which may move its elements if
    // the hook causes another callback.
    if (then) then(client, event);
}

bool pumpUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(timeoutSeconds * 1000));
    while (!done()) {
        // The condition is asked before the clock, so one that already holds succeeds without an
        // update, and one fulfilled by the last update still counts.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(kFrameInterval);
        SocketNetwork::sharedNetwork()->update(0.f);
    }
    return true;
}

void pumpFor(double seconds) {
    pumpUntil([] { return false; }, seconds);
}

}  // namespace nettest
