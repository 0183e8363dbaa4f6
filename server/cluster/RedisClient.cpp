/*
 * Talks to Redis through one hiredis context and copies its replies into Reply values. command()
 * is a send() followed by receive() until the answer is there or a deadline passes; a subscriber
 * calls the two apart. A null _context means not connected: a failure on the connection frees it
 * through drop(), and the next send() connects again. There is no lock here, so an object belongs
 * to one thread at a time.
 */
#include "cluster/RedisClient.h"

#include <poll.h>
#include <sys/time.h>

#include <hiredis/hiredis.h>

#include <algorithm>
#include <utility>

namespace {
timeval toTimeval(std::chrono::milliseconds ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
    // The remainder goes in as microseconds: 1500 ms becomes 1 s and 500000 us.
    tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
    return tv;
}

RedisClient::Reply convert(const redisReply* r) {
    RedisClient::Reply out;
    switch (r->type) {
        case REDIS_REPLY_INTEGER:
            out.type = RedisClient::Reply::Type::Integer;
            out.integer = r->integer;
            break;
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
            out.type = r->type == REDIS_REPLY_STRING ? RedisClient::Reply::Type::String : RedisClient::Reply::Type::Status;
            // Copied by length, not up to a zero byte, since a relayed message can hold any bytes.
            out.text.assign(r->str, r->len);
            break;
        case REDIS_REPLY_ARRAY:
            out.type = RedisClient::Reply::Type::Array;
            for (size_t i = 0; i < r->elements; ++i) out.elements.push_back(convert(r->element[i]));
            break;
        // Nil, like any type not listed above, keeps the default Type::Nil.
        default:
            break;
    }
    return out;
}
}  // namespace

RedisClient::RedisClient(std::string host, uint16_t port)
    : _host(std::move(host)), _port(port), _address(_host + ":" + std::to_string(port)) {}

RedisClient::~RedisClient() { drop(); }

void RedisClient::drop() {
    if (_context) redisFree(_context);
    _context = nullptr;
}

bool RedisClient::connect(std::string& error) {
    drop();
    _context = redisConnectWithTimeout(_host.c_str(), _port, toTimeval(kTimeout));
    if (!_context || _context->err) {
        // The error text lives in the context, so it is copied before drop() frees it.
        error = "Redis at " + _address + ": " + (_context ? _context->errstr : std::string("out of memory"));
        drop();
        return false;
    }
    if (redisSetTimeout(_context, toTimeval(kTimeout)) != REDIS_OK) {
        error = "Redis at " + _address + ": cannot set a timeout";
        drop();
        return false;
    }
    return true;
}

bool RedisClient::send(const std::vector<std::string>& args, std::string& error) {
    if (!_context && !connect(error)) return false;
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    // The pointers refer to the strings in args, which outlive the append; the lengths let an
    // argument contain zero bytes.
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    if (redisAppendCommandArgv(_context, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
        error = "Redis at " + _address + ": " + _context->errstr;
        drop();
        return false;
    }
    // Written out now: a subscriber's next call may be a long wait for pushed messages.
    int done = 0;
    while (!done) {
        // One write may take only part of the buffer; done is set once it is empty.
        if (redisBufferWrite(_context, &done) != REDIS_OK) {
            error = "Redis at " + _address + ": " + _context->errstr;
            drop();
            return false;
        }
    }
    return true;
}

bool RedisClient::receive(Reply& reply, std::chrono::milliseconds patience, std::string& error) {
    // Callers tell a timeout from a failure by whether error is empty, so no old text may remain.
    error.clear();
    if (!_context) {
        error = "Redis at " + _address + ": not connected";
        return false;
    }
    // Waits on the socket itself: a read timeout inside hiredis would leave the connection unusable, and
    // a subscriber waits in short turns to see whether it should stop.
    void* raw = nullptr;
    // One read can bring several replies. Those already buffered are taken first, because poll()
    // waits for new bytes and would not notice them.
    if (redisGetReplyFromReader(_context, &raw) != REDIS_OK) {
        error = "Redis at " + _address + ": " + _context->errstr;
        drop();
        return false;
    }
    if (!raw) {
        pollfd p{_context->fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(patience.count()));
        if (ready == 0) return false;
        if (ready < 0 || redisBufferRead(_context) != REDIS_OK ||
            redisGetReplyFromReader(_context, &raw) != REDIS_OK) {
            error = "Redis at " + _address + ": " + (ready < 0 ? std::string("poll failed") : _context->errstr);
            drop();
            return false;
        }
        if (!raw) return false;  // part of a reply: the rest comes with the next read
    }
    auto* r = static_cast<redisReply*>(raw);
    // An error reply is a complete answer, so the connection stays open for the next command.
    const bool failed = r->type == REDIS_REPLY_ERROR;
    if (failed) {
        error = "Redis at " + _address + ": " + std::string(r->str, r->len);
    } else {
        reply = convert(r);
    }
    freeReplyObject(r);
    return !failed;
}

bool RedisClient::command(const std::vector<std::string>& args, Reply& reply, std::string& error) {
    if (!send(args, error)) return false;
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Waits for what is left of the whole limit, not a fresh one: if part of a reply comes
        // after 300 ms, the next wait is at most 700 ms. Less than 1 ms rounds down to 0, hence
        // the floor.
        if (receive(reply, std::max(left, std::chrono::milliseconds(1)), error)) return true;
        if (!error.empty()) return false;
    }
    if (error.empty()) error = "Redis at " + _address + ": no answer within " + std::to_string(kTimeout.count()) + " ms";
    // A late answer on this connection would otherwise be taken for the answer to the next
    // command.
    drop();
    return false;
}
