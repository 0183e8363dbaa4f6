// What a fuzz program gives the mutation driver (FuzzDriver.cpp) besides its LLVMFuzzerTestOneInput entry
// point: its name, its seed inputs and the longest input worth trying.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Names the program in its messages and its saved crash input (fuzz_<name>_crash.bin).
const char* fuzzName();
std::vector<std::string> fuzzSeeds();
size_t fuzzMaxInputSize();
