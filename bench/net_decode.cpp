// Cost of framing and the message registry on the hottest inbound message: BroadMove with 30 snakes of 40
// points each, cut out of a read buffer by GameMsgDecoder, against parsing the same payloads with the
// message library alone. The framing cost (header, registry lookup, GameMessage, queue, buffer upkeep)
// should stay within 10% of the raw parse. Argument: frames arriving in one read.
//
// Both sides parse the same sixteen payloads in the same order, each into a fresh message, keep a read's
// messages until the read is done, and check required fields. The decoder allocates a message's parts on a
// per-frame arena, so the like-for-like baseline (BM_RawParseArena) parses into a fresh arena too;
// BM_RawParse, a fresh heap message per payload, shows what plain use of the message library costs.
#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "msg_snakesgame.pb.h"
#include "net/codec/FrameHeader.h"
#include "net/codec/FrameWriter.h"
#include "net/codec/GameMessage.h"
#include "net/codec/GameMsgDecoder.h"
#include "net/codec/SocketBuffer.h"

namespace {

const int kSnakes = 30;
const int kPointsPerSnake = 40;
const uint16_t kBroadMoveId = 10;
const int kDistinctFrames = 16;  // different payloads, so no run parses one cached message over and over

Snake::BroadMove broadMove(int seed) {
    Snake::BroadMove move;
    move.set_timeval(1700000000000LL + seed * 50);
    for (int s = 0; s < kSnakes; ++s) {
        Snake::Snake* snake = move.add_snake();
        snake->set_userid(1000 + s);
        snake->set_mess(60.f + float(s * 37 % 900));
        snake->set_skin(s % 21);
        snake->set_nexttimeval(move.timeval() + 50);
        snake->set_timeval(move.timeval());
        snake->set_killcount(s % 4);
        snake->set_unbeattime(0);
        snake->set_vision_status(500 + s % 8);
        for (int p = 0; p < kPointsPerSnake; ++p) {
            Snake::Point* point = snake->add_pos();
            point->set_x(1000.f + float(s * 97 + p * 11 + seed) * 0.731f);
            point->set_y(2000.f - float(s * 53 + p * 7 + seed) * 0.517f);
        }
    }
    return move;
}

struct Payloads {
    std::vector<std::string> payloads;
    std::vector<std::string> frames;
    Payloads() {
        for (int i = 0; i < kDistinctFrames; ++i) {
            const Snake::BroadMove move = broadMove(i);
            payloads.push_back(move.SerializeAsString());
            std::string frame;
            FrameWriter::write(kBroadMoveId, -1, move, frame);
            frames.push_back(frame);
        }
    }
};

const Payloads& payloads() {
    static const Payloads instance;
    return instance;
}

// What one read delivers: `count` consecutive frames.
std::string readOf(int count, int start) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += payloads().frames[(start + i) % kDistinctFrames];
    return bytes;
}

// Parses perRead payloads per iteration with parseOne, in the order the decoder meets the same frames. A
// read's messages all stay alive until the read is done, as the decoder's do until the UI thread pops
// them: parseOne returns the owner of what it parsed (null when the payload did not parse).
template <class ParseOne>
void rawParse(benchmark::State& state, ParseOne parseOne) {
    const int perRead = static_cast<int>(state.range(0));
    int next = 0;
    bool allParsed = true;
    using Owner = decltype(parseOne(std::string()));
    std::vector<Owner> alive;
    alive.reserve(static_cast<size_t>(perRead));
    for (auto _ : state) {
        for (int i = 0; i < perRead; ++i) {
            const std::string& payload = payloads().payloads[next++ % kDistinctFrames];
            alive.push_back(parseOne(payload));
            allParsed = alive.back() != nullptr && allParsed;
        }
        alive.clear();
    }
    if (!allParsed) state.SkipWithError("a payload did not parse");
    state.SetItemsProcessed(state.iterations() * perRead);
    state.SetBytesProcessed(state.iterations() * perRead * int64_t(payloads().payloads[0].size()));
}

void BM_RawParse(benchmark::State& state) {
    rawParse(state, [](const std::string& payload) {
        auto move = std::make_unique<Snake::BroadMove>();
        if (!move->ParseFromArray(payload.data(), static_cast<int>(payload.size()))) move.reset();
        return move;
    });
}

void BM_RawParseArena(benchmark::State& state) {
    rawParse(state, [](const std::string& payload) {
        auto arena = std::make_unique<google::protobuf::Arena>();
        auto* move = google::protobuf::Arena::CreateMessage<Snake::BroadMove>(arena.get());
        if (!move->ParseFromArray(payload.data(), static_cast<int>(payload.size()))) arena.reset();
        return arena;
    });
}

void BM_GameMsgDecoder(benchmark::State& state) {
    const int perRead = static_cast<int>(state.range(0));
    std::vector<std::string> reads;
    for (int i = 0; i < kDistinctFrames; ++i) reads.push_back(readOf(perRead, i * perRead));
    GameMsgDecoder decoder;
    SocketBuffer buffer;
    int next = 0;
    bool allParsed = true;
    for (auto _ : state) {
        // The network thread's read lands the bytes in the buffer; decoding cuts and parses them; the UI
        // thread pops and frees them.
        const std::string& read = reads[next++ % kDistinctFrames];
        buffer.append(read.data(), static_cast<int>(read.size()));
        while (decoder.decode(&buffer) == GameMsgDecoder::kMessageDecoded) {
        }
        while (SocketMsg* msg = decoder.popMsg()) {
            // An empty GameMessage would be a cheap failure, not a fast decode.
            allParsed = allParsed && static_cast<GameMessage*>(msg)->getMsgCount() == 1;
            delete msg;
        }
    }
    if (!buffer.isEmpty()) state.SkipWithError("frames left undecoded");
    // A frame that does not parse is dropped by the decoder rather than queued empty.
    if (!allParsed || decoder.droppedFrames() != 0) state.SkipWithError("a frame did not parse");
    state.SetItemsProcessed(state.iterations() * perRead);
    state.SetBytesProcessed(state.iterations() * perRead * int64_t(payloads().frames[0].size()));
}

BENCHMARK(BM_RawParse)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_RawParseArena)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(BM_GameMsgDecoder)->Arg(1)->Arg(4)->Arg(16);

// Prints, after the usual table, the decoder's time per frame relative to each raw parse. With
// --benchmark_repetitions each row uses its fastest repetition: other work on the machine only ever slows
// a run down, so the fastest is the closest to the code's own cost. On a busy machine also add
// --benchmark_enable_random_interleaving, so that a change of load hits every row alike.
class OverheadReporter : public benchmark::ConsoleReporter {
public:
    OverheadReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const auto items = run.counters.find("items_per_second");
            if (items == run.counters.end()) continue;
            _framesPerSecond[run.benchmark_name()].push_back(items->second.value);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* arg : {"1", "4", "16"}) {
            const double framed = fastest(std::string("BM_GameMsgDecoder/") + arg);
            const double arena = fastest(std::string("BM_RawParseArena/") + arg);
            const double heap = fastest(std::string("BM_RawParse/") + arg);
            if (framed <= 0) continue;
            printf("%2s frame(s) per read: decoder %.0f frames/s", arg, framed);
            if (arena > 0) {
                printf(", raw parse on an arena %.0f frames/s, framing overhead %+.1f%%", arena,
                       (arena / framed - 1.0) * 100.0);
            }
            if (heap > 0) {
                printf(" (raw parse on the heap %.0f frames/s, decoder %+.1f%% against it)", heap,
                       (heap / framed - 1.0) * 100.0);
            }
            printf("\n");
        }
    }

private:
    double fastest(const std::string& name) const {
        const auto found = _framesPerSecond.find(name);
        if (found == _framesPerSecond.end() || found->second.empty()) return 0;
        return *std::max_element(found->second.begin(), found->second.end());
    }

    std::map<std::string, std::vector<double>> _framesPerSecond;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    printf("BroadMove: %d snakes x %d points, payload %zu bytes\n", kSnakes, kPointsPerSnake,
           payloads().payloads[0].size());
    OverheadReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
