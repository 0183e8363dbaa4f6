// A connection handler that writes down every callback, and pops the decoded messages it is told about,
// so that a test can compare what happened with what should have.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "net/SocketClientHandler.h"
#include "net/codec/GameMessage.h"

// Helpers of the networking tests.
namespace nettest {

struct SocketEvent {
    enum Type { Error, Connect, Handler, Close };
    Type type;
    int code;         // onError's code, otherwise 0
    int queued;       // messages waiting in the decoder when onHandler ran
};

class RecordingHandler : public SocketClientHandler {
public:
    void onError(SocketClient* client, int code) override;
    void onConnect(SocketClient* client) override;
    void onHandler(SocketClient* client) override;
    void onClose(SocketClient* client) override;

    int count(SocketEvent::Type type) const;
    std::vector<SocketEvent> events;
    std::vector<std::unique_ptr<GameMessage>> messages;
    // Runs after each recorded callback, for tests whose handler acts (closes, sends).
    std::function<void(SocketClient*, const SocketEvent&)> then;

private:
    void record(SocketClient* client, SocketEvent event);
};

// Runs the per-frame drain until done() holds or timeoutSeconds pass; returns done().
bool pumpUntil(const std::function<bool()>& done, double timeoutSeconds);
// Runs the per-frame drain for a while, to show that nothing more arrives.
void pumpFor(double seconds);

}  // namespace nettest
