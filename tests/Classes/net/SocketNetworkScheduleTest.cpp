#include <gtest/gtest.h>

#include "SocketJob.h"
#include "SocketNetwork.h"
#include "SocketNetworkSchedule.h"
#include "engine/scene/Scheduler.h"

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

}  // namespace
