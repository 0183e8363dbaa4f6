// Puts the network's per-frame drain on the engine's scheduler, so that connection events and decoded
// messages reach their handlers once per frame. Kept apart from SocketNetwork so that the transport
// itself needs nothing of the engine's scene layer. Call once at start-up (again after the scheduler
// was reset); scheduling twice replaces the entry.
#pragma once

namespace engine {
class Scheduler;
}

// Schedules SocketNetwork::update on scheduler: target the network object, priority 0, not paused.
void scheduleSocketNetworkUpdate(engine::Scheduler* scheduler);
