// Puts the network's per-frame drain on an engine scheduler, so that connection events and decoded
// messages reach their handlers once per frame. SocketNetwork::sharedNetwork() does this on the
// Director's scheduler when it creates the network; call it again after that scheduler was emptied
// (Director::reset drops every entry). Scheduling twice replaces the entry.
#pragma once

namespace engine {
class Scheduler;
}
class SocketNetwork;

// Schedules SocketNetwork::update of the shared network on scheduler: target the network object,
// priority 0, not paused.
void scheduleSocketNetworkUpdate(engine::Scheduler* scheduler);
// The same for a given network (the shared one while it is being created).
void scheduleSocketNetworkUpdate(engine::Scheduler* scheduler, SocketNetwork* network);
