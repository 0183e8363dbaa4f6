// Runs a fuzz entry point without libFuzzer, so that every compiler's build fuzzes something: the seed
// inputs, then mutations of them from a fixed pseudo-random sequence (repeatable from --seed).
//   fuzz_<name>_driver [--runs N] [--seed S] [FILE...]   fuzz (files are extra seeds, e.g. a saved crash)
//   fuzz_<name>_driver --write-seeds DIR                 write the seeds as a corpus for libFuzzer
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

const uint8_t kInterestingBytes[] = {0x00, 0x01, 0x09, 0x0A, 0x7F, 0x80, 0xFF};

std::string mutate(const std::string& input, const std::vector<std::string>& pool, std::mt19937& random) {
    std::string out = input;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t at = out.empty() ? 0 : random() % out.size();
        switch (random() % 6) {
            case 0:  // flip a bit
                if (!out.empty()) out[at] = static_cast<char>(out[at] ^ (1 << (random() % 8)));
                break;
            case 1:  // set a byte to a boundary value
                if (!out.empty()) out[at] = static_cast<char>(kInterestingBytes[random() % sizeof kInterestingBytes]);
                break;
            case 2:  // insert random bytes
                out.insert(at, std::string(1 + random() % 8, static_cast<char>(random())));
                break;
            case 3:  // delete a run
                if (!out.empty()) out.erase(at, 1 + random() % 16);
                break;
            case 4: {  // splice in a piece of another input
                const std::string& other = pool[random() % pool.size()];
                if (!other.empty()) {
                    const size_t from = random() % other.size();
                    out.insert(at, other.substr(from, 1 + random() % 64));
                }
                break;
            }
            default:  // overwrite four bytes, as a length or user id field would be
                if (out.size() >= at + 4) {
                    const uint32_t value = random();
                    memcpy(&out[at], &value, 4);
                }
                break;
        }
    }
    if (out.size() > fuzzMaxInputSize()) out.resize(fuzzMaxInputSize());
    return out;
}

// Made before the first input runs: the signal handler may not build strings.
char crashFile[256];
char crashNote[320];
const std::string* currentInput = nullptr;

// A failed check aborts; keep the input that did it, as libFuzzer would, so that it can be replayed.
void saveCrashingInput(int signal) {
    if (currentInput) {
        const int fd = open(crashFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            const ssize_t written = write(fd, currentInput->data(), currentInput->size());
            (void)written;
            close(fd);
        }
        const ssize_t shown = write(STDERR_FILENO, crashNote, strlen(crashNote));
        (void)shown;
    }
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void run(const std::string& input) {
    currentInput = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    currentInput = nullptr;
}

int writeSeeds(const char* dir) {
    mkdir(dir, 0755);
    int index = 0;
    for (const std::string& seed : fuzzSeeds()) {
        const std::string path = std::string(dir) + "/seed" + std::to_string(index++);
        std::ofstream file(path, std::ios::binary);
        file << seed;
        if (!file) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    printf("%d seeds written to %s\n", index, dir);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 20000;
    unsigned seed = 1;
    snprintf(crashFile, sizeof crashFile, "fuzz_%s_crash.bin", fuzzName());
    snprintf(crashNote, sizeof crashNote, "fuzz_%s_driver: fault; input saved to %s\n", fuzzName(), crashFile);
    std::vector<std::string> pool = fuzzSeeds();
    const size_t seeds = pool.size();
    if (pool.empty()) {
        fprintf(stderr, "fuzz_%s_driver: no seeds\n", fuzzName());
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--write-seeds") && i + 1 < argc) return writeSeeds(argv[i + 1]);
        if (!strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = strtol(argv[++i], nullptr, 10);
        } else if (!strcmp(argv[i], "--seed") && i + 1 < argc) {
            seed = static_cast<unsigned>(strtoul(argv[++i], nullptr, 10));
        } else {
            std::ifstream file(argv[i], std::ios::binary);
            if (!file) {
                fprintf(stderr, "cannot read %s\n", argv[i]);
                return 1;
            }
            pool.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }

    signal(SIGABRT, saveCrashingInput);
    signal(SIGSEGV, saveCrashingInput);
    for (const std::string& input : pool) run(input);
    std::mt19937 random(seed);
    for (long r = 0; r < runs; ++r) {
        std::string input = mutate(pool[random() % pool.size()], pool, random);
        run(input);
        // Every 64th input joins the pool, so that mutations stack instead of always starting from a seed.
        if (r % 64 == 0 && pool.size() < 512) pool.push_back(std::move(input));
    }
    printf("fuzz_%s_driver: %zu seeds and %ld mutated inputs without a fault (seed %u)\n", fuzzName(), seeds, runs, seed);
    return 0;
}
