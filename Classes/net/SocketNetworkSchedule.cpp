/*
 * Both overloads end in one scheduleUpdate call whose callback keeps the raw network pointer, so
 * the network must outlive its entry; a null argument schedules nothing.
 */
#include "net/SocketNetworkSchedule.h"

#include "engine/scene/Scheduler.h"
#include "net/SocketNetwork.h"

namespace {
const int kNetworkUpdatePriority = 0;
}

void scheduleSocketNetworkUpdate(engine::Scheduler* scheduler) {
    scheduleSocketNetworkUpdate(scheduler, SocketNetwork::sharedNetwork());
}

void scheduleSocketNetworkUpdate(engine::Scheduler* scheduler, SocketNetwork* network) {
    if (!scheduler || !network) return;
    scheduler->scheduleUpdate(network, kNetworkUpdatePriority, false, [network](float dt) { network->update(dt); });
}
