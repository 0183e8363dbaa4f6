/*
 * Maps each result code to a fixed text in static storage, which callers must not free; a number
 * outside the enum, possible through a cast, matches no case and gives "unknown".
 */
#include "sim/SimTypes.h"

namespace sim {

const char* simResultName(SimResult result) {
    switch (result) {
        case SimResult::Ok: return "ok";
        case SimResult::UnknownSnake: return "unknown snake";
        case SimResult::DuplicateId: return "duplicate id";
        case SimResult::BadId: return "bad id";
        case SimResult::BadAngle: return "bad angle";
        case SimResult::BadPoint: return "bad point";
        case SimResult::BadType: return "bad power-up type";
        case SimResult::NotHeld: return "power-up not held";
        case SimResult::RoomFull: return "room full";
        case SimResult::MatchOver: return "match over";
    }
    return "unknown";
}

}  // namespace sim
