// Starting inputs for fuzzing the decoder: well-formed streams of the messages that carry the most
// structure, plus the malformed headers the decoder must reject. Each starts with the read-size byte.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> decoderSeeds();
