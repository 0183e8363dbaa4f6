#include "SocketNetworkSchedule.h"

#include "SocketNetwork.h"
#include "engine/scene/Scheduler.h"

namespace {
const int kNetworkUpdatePriority = 0;
}

void scheduleSocketNetworkUpdate(engine::Scheduler* scheduler) {
    if (!scheduler) return;
    SocketNetwork* network = SocketNetwork::sharedNetwork();
    scheduler->scheduleUpdate(network, kNetworkUpdatePriority, false, [network](float dt) { network->update(dt); });
}
