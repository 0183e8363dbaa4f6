#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Scheduler.h"
#include "net/SocketJob.h"
#include "net/SocketNetwork.h"
#include "net/SocketNetworkSchedule.h"

namespace {

class CountingJob : public SocketJob {
public:
    explicit CountingJob(int& runs) : _runs(runs) {}
    void run() override { ++_runs; }

private:
    int& _runs;
};

TEST(SocketNetworkSchedule, SchedulerFrameDrainsTheJobQueue) {
    engine::Scheduler scheduler;
    SocketNetwork* network = SocketNetwork::sharedNetwork();
    scheduleSocketNetworkUpdate(&scheduler);
    EXPECT_TRUE(scheduler.isUpdateScheduled(network));

    int runs = 0;
    network->sendUIMessage(new CountingJob(runs));
    network->sendUIMessage(new CountingJob(runs));
    scheduler.update(1.f / 60);
    EXPECT_EQ(runs, 2);
    scheduler.update(1.f / 60);
    EXPECT_EQ(runs, 2) << "a job runs once";
    scheduler.unscheduleUpdate(network);
}

// Posts a follow-up job while it runs, as a handler's actions can make the network post more.
class ChainingJob : public SocketJob {
public:
    ChainingJob(SocketNetwork* network, std::vector<int>& order, int id, int followUps)
        : _network(network), _order(order), _id(id), _followUps(followUps) {}
    void run() override {
        _order.push_back(_id);
        // Needs the queue lock: a drain that ran jobs while holding it would never get past this.
        if (_followUps > 0) _network->sendUIMessage(new ChainingJob(_network, _order, _id + 10, _followUps - 1));
    }

private:
    SocketNetwork* _network;
    std::vector<int>& _order;
    int _id;
    int _followUps;
};

TEST(SocketNetworkSchedule, JobsPostedWhileDrainingRunOnTheNextFrameInOrder) {
    SocketNetwork* network = SocketNetwork::sharedNetwork();
    network->update(0.f);  // start from an empty queue
    std::vector<int> order;
    network->sendUIMessage(new ChainingJob(network, order, 1, 1));
    network->sendUIMessage(new ChainingJob(network, order, 2, 0));
    network->update(0.f);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(network->pendingJobs(), 1u);
    network->update(0.f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 11}));
    EXPECT_EQ(network->pendingJobs(), 0u);
}

}  // namespace
