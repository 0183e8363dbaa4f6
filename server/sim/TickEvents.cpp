/*
 * Resets and tests the event lists; sportWinner is not tested, as it has meaning only together
 * with sportDecided.
 */
#include "sim/TickEvents.h"

namespace sim {

void TickEvents::clear() {
    *this = TickEvents();
}

bool TickEvents::empty() const {
    return entries.empty() && exits.empty() && steps.empty() && eats.empty() && foodAdded.empty() &&
           deaths.empty() && shots.empty() && booms.empty() && statuses.empty() && !timeUp && !sportDecided;
}

}  // namespace sim
