// The room world's rules, driven through its public calls on a quiet field (no robots, no food, no power-ups
// unless a case puts them there), so that each case sees exactly the contact it sets up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "sim/World.h"

namespace {

using sim::DeathCause;
using sim::SimResult;
using sim::SnakeId;
using sim::Vec2;

// Drives a simulated world on a clock the tests advance themselves, so no case depends on real
// time. Most cases add snakes, let runTo tick the world and pile its events into the fixture's
// vectors, then compare those events and the world's views with hand-worked positions. Contact
// cases first run past the newborns' invincibility far apart, and only then lay the bodies where
// they are to meet. The match and gear cases need other settings, so they build their own world
// and drain its events tick by tick.
constexpr float kPi = 3.14159265f;

// Starts from the defaults and switches off what could disturb a case; a test that needs more
// changes its own copy before building a world.
sim::WorldConfig quietConfig() {
    sim::WorldConfig cfg;
    cfg.robotFill = 0;
    cfg.foodTarget = 0;
    cfg.maxPowerUps = 0;
    cfg.gearCount = 0;
    // A fixed seed makes whatever the world still draws at random the same on every run.
    cfg.seed = 7;
    return cfg;
}

class WorldTest : public ::testing::Test {
protected:
    // The start time is a literal 0 because world is declared before now and so is constructed
    // first; passing now here would read a member that is not yet set.
    explicit WorldTest(sim::WorldConfig cfg = quietConfig()) : world(cfg, 0) {}

    // Fixes the heading so that the path can be worked out in advance: a snake born at x = 1600
    // with heading 0 has its first step at 1623. The birth point must keep 100 units from the
    // edges, or the world refuses it.
    SnakeId add(SnakeId id, Vec2 born, float heading) {
        sim::SnakeSetup setup;
        setup.id = id;
        setup.nickname = "p" + std::to_string(id);
        setup.born = born;
        setup.hasHeading = true;
        setup.heading = heading;
        sim::AddResult r = world.addSnake(setup, now);
        EXPECT_EQ(r.result, SimResult::Ok);
        return r.id;
    }

    // Advances in 46 ms ticks to `until`, gathering every event on the way.
    void runTo(int64_t until) {
        // The last tick is cut short to land on `until` exactly: runTo(3100) ticks up to 3082 and
        // then at 3100. A target that is not ahead of now does nothing.
        while (now < until) {
            now = std::min<int64_t>(now + 46, until);
            world.tick(now);
            collect();
        }
    }

    // Takes the events out of the world, so each is gathered once and the vectors grow over the
    // whole test. Entries, exits and the sport result are not kept here; a test that wants them
    // calls takeEvents itself, and what it takes that way never reaches the vectors.
    void collect() {
        sim::TickEvents ev = world.takeEvents();
        for (auto& e : ev.steps) steps.push_back(e);
        for (auto& e : ev.deaths) deaths.push_back(e);
        for (auto& e : ev.eats) eats.push_back(e);
        for (auto& e : ev.foodAdded) food.push_back(e);
        for (auto& e : ev.booms) booms.push_back(e);
        for (auto& e : ev.shots) shots.push_back(e);
        for (auto& e : ev.statuses) statuses.push_back(e);
        // Latched, because a later tick's events no longer carry the flag.
        timeUp = timeUp || ev.timeUp;
    }

    // Lets the creation invincibility run out while the snakes cross open field, then lays them out.
    void pastInvincibility() { runTo(3100); }

    // The first point is the head, so the offset has to point against the heading: from {1000,
    // 1600} with dx = -23 the body lies at 1000, 977, 954, 931 and 908, ready to walk toward +x.
    static std::vector<Vec2> line(Vec2 head, float dx, float dy, int count) {
        std::vector<Vec2> pts;
        for (int i = 0; i < count; ++i) pts.push_back(Vec2{head.x + dx * i, head.y + dy * i});
        return pts;
    }

    // Two grown-up snakes on the line y = 1600 heading +x: the shooter at x = 1000, the target's head 300
    // ahead, running slower than a rocket.
    // A bystander's body crosses the line at x = 1150 while its head walks away from it.
    void rocketLine(SnakeId shooter, SnakeId target, SnakeId bystander = sim::kNoSnake) {
        // The starts are far apart so that nobody meets during the wait. In 3100 ms a snake makes
        // 33 steps of 23 units, 759 in all, so even one born at x = 2000 stays clear of the right
        // wall.
        add(shooter, {1000, 1000}, 0.f);
        add(target, {2000, 2000}, 0.f);
        if (bystander != sim::kNoSnake) add(bystander, {2000, 1000}, 0.f);
        pastInvincibility();
        // A fatal assertion leaves only this helper, not the test, which is why callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(world.debugSetBody(shooter, line({1000, 1600}, -23.f, 0.f, 5), 0.f));
        // A step of 23 units in 92 ms is 250 units a second, so a rocket at 750 gains 500 a second
        // and closes the gap of 300 in about 0.6 s.
        ASSERT_TRUE(world.debugSetBody(target, line({1300, 1600}, -23.f, 0.f, 5), 0.f));
        if (bystander != sim::kNoSnake) {
            // Mass 120 is 10 segments, as many as the body laid next, which reaches from y = 1700
            // down to 1493 and so covers the rocket's line at 1600.
            world.debugSetMass(bystander, 120);
            ASSERT_TRUE(world.debugSetBody(bystander, line({1150, 1700}, 0.f, -23.f, 10), kPi / 2));
        }
    }

    // Points into the deaths vector, which may move when more deaths are gathered, so fetch the
    // pointer after the last runTo and not before. Null means that no death of this snake has been
    // gathered so far.
    const sim::DeathEvent* deathOf(SnakeId id) const {
        for (const auto& d : deaths) {
            if (d.id == id) return &d;
        }
        return nullptr;
    }

    // Built at time 0, the same moment at which now starts; the two have to agree, since add and
    // runTo hand now to the world.
    sim::World world;
    int64_t now = 0;
    // Gathered from the start of the test, so steps.back() is the latest step and steps[0] the
    // first one taken by a tick. The step announced on entry is not among them.
    std::vector<sim::StepEvent> steps;
    std::vector<sim::DeathEvent> deaths;
    std::vector<sim::EatEvent> eats;
    std::vector<sim::FoodItem> food;
    std::vector<sim::BoomEvent> booms;
    std::vector<sim::ShotEvent> shots;
    std::vector<sim::StatusEvent> statuses;
    bool timeUp = false;
};

// --- walls ---------------------------------------------------------------------------------------------

struct WallCase {
    // Serves as the test's name suffix too, so it must be unique in its suite and hold only
    // letters, digits and underscores.
    const char* name;
    Vec2 born;
    float heading;
};

// GoogleTest finds this by the argument's type and prints the name in failure messages; without it
// the struct would show as raw bytes.
void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

class WallTest : public WorldTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WallTest, HeadNearAnEdgeDiesEvenWhileInvincibleAndLeavesItsRemains) {
    SnakeId id = add(1, GetParam().born, GetParam().heading);
    // From 120 the head goes to 97, 74, 51, 28 and 5, so the wall is reached in under half a
    // second. The right and top cases mirror this from 3080.
    runTo(1500);  // still inside the 3000 ms of invincibility
    const sim::DeathEvent* d = deathOf(id);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cause, DeathCause::Wall);
    EXPECT_EQ(d->murderer, sim::kNoSnake);
    EXPECT_EQ(d->finalMass, 60);
    EXPECT_EQ(world.snakeCount(), 0);
    // Mass 60 is 5 segments: 10 items of value 3.
    ASSERT_EQ(food.size(), 10u);
    for (const auto& f : food) {
        EXPECT_EQ(f.value, 3);
        EXPECT_EQ(f.shedder, sim::kNoSnake);
        // Five segments of 23 units plus 10 units of slack: remains lie along the body, at most
        // 125 from the place of death on this axis.
        EXPECT_LE(std::fabs(f.point.x - d->at.x), 23.f * 5 + 10.f);
    }
    // The events and the field have to agree: what was announced as added is what now lies there.
    EXPECT_EQ(world.foodCount(), 10);
}

INSTANTIATE_TEST_SUITE_P(Edges, WallTest,
                         ::testing::Values(WallCase{"left", {120, 1600}, kPi}, WallCase{"right", {3080, 1600}, 0.f},
                                           WallCase{"bottom", {1600, 120}, -kPi / 2},
                                           WallCase{"top", {1600, 3080}, kPi / 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, WallMarginIsSeventeenUnitsWhateverTheRadius) {
    // Heads step 23 units: from x = 109 toward -x they stand at 86, 63, 40, 17 - dead at exactly 17.
    SnakeId a = add(1, {109, 800}, kPi);
    // From 109.5 they stand at 17.5 and live; the next step kills.
    SnakeId b = add(2, {109.5f, 2400}, kPi);
    // A step is judged when it is announced, one period before the head gets there. Entry
    // announces 86, and the ticks at 92, 184 and 276 announce 63, 40 and 17, so three periods are
    // enough for the first snake.
    runTo(3 * 92);
    EXPECT_NE(deathOf(a), nullptr);
    EXPECT_EQ(deathOf(b), nullptr);
    // The fourth period takes the second snake from 17.5 to -5.5.
    runTo(4 * 92);
    EXPECT_NE(deathOf(b), nullptr);
}

// --- stepping --------------------------------------------------------------------------------------------

TEST_F(WorldTest, StepsAre23UnitsEvery92MsAnd46MsBoosted) {
    SnakeId id = add(1, {1600, 1600}, 0.f);
    ASSERT_TRUE(world.debugSetMass(id, 200));  // enough to boost for a while
    runTo(920);
    ASSERT_EQ(world.setControl(id, 0.f, true), SimResult::Ok);
    // Steps gathered up to here were announced without boost; the last of them still runs its full
    // 92 ms, until 1012.
    size_t normalSteps = steps.size();
    runTo(920 + 46 * 10);
    // The first boosted step falls due at 1012 and the others follow every 46 ms up to 1380, which
    // makes nine.
    ASSERT_GE(steps.size(), normalSteps + 9);
    int64_t lastTime = 92;  // the entry announced the first step, due at 92
    Vec2 last{1600 + 23, 1600};
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& s = steps[i];
        // The gap depends on the step's own flag, so the change of pace shows at the first boosted
        // step and not before it.
        int64_t expected = s.boosting ? 46 : 92;
        EXPECT_EQ(s.nexttimeval - lastTime, expected) << "step " << i;
        EXPECT_NEAR(std::hypot(s.nextpos.x - last.x, s.nextpos.y - last.y), 23.f, 1e-3f) << "step " << i;
        lastTime = s.nexttimeval;
        last = s.nextpos;
    }
    EXPECT_FALSE(steps[normalSteps - 1].boosting);
    EXPECT_TRUE(steps.back().boosting);
}

TEST_F(WorldTest, EachStepIsAnnouncedAheadOfItsTime) {
    add(1, {1600, 1600}, 0.f);
    for (int i = 0; i < 40; ++i) {
        // Ticks by hand instead of through runTo, because each step must be compared with the time
        // of the tick that announced it.
        now += 46;
        world.tick(now);
        for (const auto& s : world.takeEvents().steps) {
            // The client interpolates toward nextpos over (nexttimeval - message time): always ahead.
            EXPECT_GT(s.nexttimeval, now);
            // The bound is met exactly when a tick falls on a step's due time: at 92 the next step
            // is announced for 184.
            EXPECT_LE(s.nexttimeval, now + 92);
        }
    }
}

TEST_F(WorldTest, HeadingTurnsAtMostAQuarterRadianPerSixtiethOfASecond) {
    SnakeId id = add(1, {1600, 1600}, 0.f);
    ASSERT_EQ(world.setControl(id, kPi / 2, false), SimResult::Ok);
    runTo(92);
    ASSERT_EQ(steps.size(), 1u);
    // One 92 ms step is worth 6 turns of 0.25 rad: 1.5 rad, short of the 1.571 asked.
    Vec2 d{steps[0].nextpos.x - (1600 + 23), steps[0].nextpos.y - 1600};
    EXPECT_NEAR(std::atan2(d.y, d.x), 1.5f, 1e-4f);
    // Only about 0.071 rad are left, less than one turn of 0.25, so the second step must land on
    // the asked heading without overshooting it.
    runTo(184);
    Vec2 d2{steps[1].nextpos.x - steps[0].nextpos.x, steps[1].nextpos.y - steps[0].nextpos.y};
    EXPECT_NEAR(std::atan2(d2.y, d2.x), kPi / 2, 1e-4f);
}

TEST_F(WorldTest, BodyFollowsTheMassGrowingAtOnceShrinkingOneSegmentPerStep) {
    SnakeId id = add(1, {1600, 1600}, 0.f);
    sim::SnakeView v;
    ASSERT_TRUE(world.snakeView(id, v));
    EXPECT_EQ(v.pos.size(), 5u);
    // Setting the mass does not touch the body by itself; the segments follow at the next step.
    ASSERT_TRUE(world.debugSetMass(id, 84));  // 7 segments: two more in one step
    runTo(92);
    ASSERT_TRUE(world.snakeView(id, v));
    EXPECT_EQ(v.pos.size(), 7u);
    // Back to 5 segments' worth, but the body gives up one per step: 7, then 6 at 184 and 5 at
    // 276.
    ASSERT_TRUE(world.debugSetMass(id, 60));
    runTo(184);
    ASSERT_TRUE(world.snakeView(id, v));
    EXPECT_EQ(v.pos.size(), 6u);
    runTo(276);
    ASSERT_TRUE(world.snakeView(id, v));
    EXPECT_EQ(v.pos.size(), 5u);
    // The entry announced 1623 and three ticks added a step each: 1600 + 4 * 23 = 1692.
    EXPECT_FLOAT_EQ(v.nextpos.x, 1600 + 4 * 23);
}

TEST_F(WorldTest, ALateTickCatchesUpStepByStepOnTheSameSchedule) {
    SnakeId id = add(1, {1000, 1600}, 0.f);
    // That is 378, so the steps due at 92, 184, 276 and 368 are all overdue. Each is timed from
    // its own due time and not from now, so the 10 ms of lateness does not creep into the
    // schedule: the last one announces 460.
    now = 92 * 4 + 10;  // the room's thread stalled for four steps
    world.tick(now);
    collect();
    ASSERT_EQ(steps.size(), 4u);
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].id, id);
        EXPECT_EQ(steps[i].nexttimeval, static_cast<int64_t>(92 * (i + 2)));
        EXPECT_FLOAT_EQ(steps[i].nextpos.x, 1000.f + 23.f * (i + 2));
    }
    // Stalled for more than 10 ticks: the missed steps are skipped, the schedule starts again from now.
    steps.clear();
    // A gap of 690 ms would hold seven steps. Only one is made, and its successor is timed from
    // now, 1068, for 1160.
    now += 46 * 15;
    world.tick(now);
    collect();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].nexttimeval, now + 92);
}

TEST_F(WorldTest, ALeavingSnakeTurnsIntoFoodAndIsGone) {
    SnakeId id = add(1, {1000, 1600}, 0.f);
    // Empties the entry event so that the next batch holds only what leaving causes.
    world.takeEvents();
    // Acts at once, without a tick: the exit and the remains can be read straight after the call.
    ASSERT_EQ(world.removeSnake(id, now), SimResult::Ok);
    sim::TickEvents ev = world.takeEvents();
    ASSERT_EQ(ev.exits.size(), 1u);
    EXPECT_EQ(ev.exits[0], id);
    // Leaving is reported as an exit and not as a death, although it sheds the same 10 items as a
    // death at mass 60.
    EXPECT_TRUE(ev.deaths.empty());
    EXPECT_EQ(ev.foodAdded.size(), 10u);
    EXPECT_EQ(world.snakeCount(), 0);
    EXPECT_EQ(world.setControl(id, 0.f, false), SimResult::UnknownSnake);
    EXPECT_EQ(world.removeSnake(id, now), SimResult::UnknownSnake);
}

// --- boost ----------------------------------------------------------------------------------------------

TEST_F(WorldTest, BoostCostsTwoMassEveryFourBoostedStepsAsFoodAtTheTail) {
    SnakeId id = add(1, {800, 1600}, 0.f);
    ASSERT_TRUE(world.debugSetMass(id, 100));
    runTo(920);                // stretched out: the tail is beyond the head's reach
    ASSERT_EQ(world.setControl(id, 0.f, true), SimResult::Ok);
    runTo(920 + 92);           // the first boosted step drops at once
    ASSERT_EQ(food.size(), 1u);
    // The item is worth exactly the mass lost, 2, and names the snake that shed it, unlike the
    // remains of a dead snake, which carry kNoSnake.
    EXPECT_EQ(food[0].value, 2);
    EXPECT_EQ(food[0].shedder, id);
    EXPECT_EQ(steps.back().mass, 98);
    // The boosted steps now fall at 1058, 1104, 1150 and 1196, and the last of these makes the
    // next drop.
    runTo(920 + 92 + 46 * 4);  // four more boosted steps: the second drop
    EXPECT_EQ(food.size(), 2u);
    EXPECT_EQ(steps.back().mass, 96);
}

TEST_F(WorldTest, BoostNeedsMassAbove62AndNoShield) {
    SnakeId low = add(1, {1000, 1000}, 0.f);
    SnakeId shielded = add(2, {1000, 2000}, 0.f);
    // Exactly 62 is the largest mass that does not allow boosting, so this tests the limit itself.
    ASSERT_TRUE(world.debugSetMass(low, 62));
    ASSERT_TRUE(world.debugSetMass(shielded, 200));
    ASSERT_TRUE(world.debugGivePowerUp(shielded, sim::Prop_Shield, 1));
    ASSERT_EQ(world.usePowerUp(shielded, sim::Prop_Shield, now), SimResult::Ok);
    // The request is accepted with Ok even though no boost can follow; whether a snake really
    // boosts shows only in its steps.
    ASSERT_EQ(world.setControl(low, 0.f, true), SimResult::Ok);
    ASSERT_EQ(world.setControl(shielded, 0.f, true), SimResult::Ok);
    runTo(1000);
    for (const auto& s : steps) EXPECT_FALSE(s.boosting) << s.id;
    EXPECT_TRUE(food.empty());
}

TEST_F(WorldTest, BoostingStopsWhenTheMassFallsTo62) {
    SnakeId id = add(1, {600, 1600}, 0.f);
    ASSERT_TRUE(world.debugSetMass(id, 65));
    runTo(920);
    ASSERT_EQ(world.setControl(id, 0.f, true), SimResult::Ok);
    runTo(2000);
    // At 63 the mass is still above 62, so boosting goes on to one more drop. That is how a
    // boosting snake can end one below the limit.
    EXPECT_EQ(food.size(), 2u);  // 65 -> 63 -> 61, then no more boosting
    EXPECT_EQ(steps.back().mass, 61);
    EXPECT_FALSE(steps.back().boosting);
}

// --- eating ---------------------------------------------------------------------------------------------

struct ReachCase {
    // The offset is measured across the path at the point the head steps to, so it is the whole
    // distance between head and food. The values sit on both sides of each limit: 59 and 100
    // around 60, 119 and 125 around 120.
    const char* name;
    bool magnet;
    float offset;  // beside the head's path
    bool eaten;
};

void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class ReachTest : public WorldTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ReachTest, EatingReachIs60And120WithTheMagnet) {
    SnakeId id = add(1, {1000, 1600}, 0.f);
    if (GetParam().magnet) {
        ASSERT_TRUE(world.debugGivePowerUp(id, sim::Prop_Magnet, 1));
        // Used before the first step, so the wider reach already holds when that step is made.
        ASSERT_EQ(world.usePowerUp(id, sim::Prop_Magnet, now), SimResult::Ok);
    }
    // The head reaches x = 1046 at the first step.
    world.debugAddFood({1046, 1600 + GetParam().offset}, 2, 5);
    // Drops the events of the setup, so that what is gathered afterwards comes from the tick
    // alone.
    world.takeEvents();
    runTo(92);
    if (GetParam().eaten) {
        ASSERT_EQ(eats.size(), 1u);
        EXPECT_EQ(eats[0].eater, id);
        EXPECT_EQ(eats[0].massGained, 2);
        EXPECT_EQ(steps.back().mass, 62);
        EXPECT_EQ(world.foodCount(), 0);
    } else {
        EXPECT_TRUE(eats.empty());
        // Food out of reach has to stay on the field, not merely go unreported.
        EXPECT_EQ(world.foodCount(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Reach, ReachTest,
                         ::testing::Values(ReachCase{"plain_near", false, 59.f, true},
                                           ReachCase{"plain_100", false, 100.f, false},
                                           ReachCase{"magnet_100", true, 100.f, true},
                                           ReachCase{"magnet_119", true, 119.f, true},
                                           ReachCase{"magnet_125", true, 125.f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, EatenPowerUpsAreHeldNotMass) {
    SnakeId id = add(1, {1000, 1600}, 0.f);
    // Both items lie 10 units beside the path, so one step takes them together, and the world
    // reports that as a single eat event with two ids.
    world.debugAddFood({1046, 1610}, sim::kFoodBullet, sim::kFoodBullet);
    world.debugAddFood({1046, 1590}, sim::kFoodShield, sim::kFoodShield);
    runTo(92);
    int held[3];
    ASSERT_TRUE(world.heldPowerUps(id, held));
    // The slots are rocket, magnet and shield, in this order.
    EXPECT_EQ(held[0], 1);
    EXPECT_EQ(held[1], 0);
    EXPECT_EQ(held[2], 1);
    EXPECT_EQ(steps.back().mass, 60);
    ASSERT_EQ(eats.size(), 1u);
    EXPECT_EQ(eats[0].foodIds.size(), 2u);
}

TEST_F(WorldTest, EatingGrowsTheSnakeAndItsTotals) {
    SnakeId id = add(1, {1000, 1600}, 0.f);
    // One item for each step's position, from x = 1046 to 1299, so none is left behind: 12 * 3 =
    // 36 mass.
    for (int i = 0; i < 12; ++i) world.debugAddFood({1046.f + 23 * i, 1600}, 3, 1);
    runTo(92 * 12);
    EXPECT_EQ(steps.back().mass, 60 + 36);
    sim::SnakeView v;
    ASSERT_TRUE(world.snakeView(id, v));
    EXPECT_EQ(v.pos.size(), 8u);  // 96 / 12
    auto totals = world.totals();
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].foodEaten, 36);
    // The highest mass equals the present one because nothing was lost on the way.
    EXPECT_EQ(totals[0].maxMass, 96);
}

// --- contacts -------------------------------------------------------------------------------------------

TEST_F(WorldTest, HeadOnAnotherBodyKillsAndCreditsTheOwner) {
    // Added far from each other and moved together only after the wait; meeting earlier would
    // prove nothing, as newborns do not collide.
    SnakeId victim = add(1, {1000, 1000}, 0.f);
    SnakeId owner = add(2, {2000, 2000}, 0.f);
    pastInvincibility();
    // The owner's body stands across x = 1600, its head walking up and away; the victim's head steps to
    // 30 units beside the owner's body.
    ASSERT_TRUE(world.debugSetBody(owner, line({1600, 1700}, 0.f, -23.f, 5), kPi / 2));
    // At y = 1654 the victim is level with the owner's third segment, so after its step to x =
    // 1570 the distance is purely sideways: 1600 - 1570 = 30.
    ASSERT_TRUE(world.debugSetBody(victim, line({1547, 1654}, -23.f, 0.f, 5), 0.f));
    // One unboosted period holds exactly one step of each snake.
    runTo(now + 92);
    const sim::DeathEvent* d = deathOf(victim);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cause, DeathCause::Body);
    EXPECT_EQ(d->murderer, owner);
    EXPECT_EQ(deathOf(owner), nullptr);
    sim::SnakeView v;
    ASSERT_TRUE(world.snakeView(owner, v));
    EXPECT_EQ(v.kills, 1);
}

// Snake A is the one that touches and B the one touched. The shield case gives A five times B's
// mass, so only the shield can explain A's death.
struct HeadOnCase {
    const char* name;
    int massA;
    int massB;
    bool shieldB;
    bool aDies;  // otherwise B dies
};

void PrintTo(const HeadOnCase& c, std::ostream* os) { *os << c.name; }

class HeadOnTest : public WorldTest, public ::testing::WithParamInterface<HeadOnCase> {};

TEST_P(HeadOnTest, TheLighterDiesATieGoesAgainstTheOneTouchedAShieldKillsTheToucher) {
    const HeadOnCase& c = GetParam();
    SnakeId a = add(1, {1000, 1000}, 0.f);
    SnakeId b = add(2, {2000, 2000}, 0.f);
    pastInvincibility();
    ASSERT_TRUE(world.debugSetMass(a, c.massA));
    ASSERT_TRUE(world.debugSetMass(b, c.massB));
    // Heads 80 apart on one line, facing: after both step they are 34 apart.
    ASSERT_TRUE(world.debugSetBody(a, line({1500, 1600}, -23.f, 0.f, c.massA / 12), 0.f));
    ASSERT_TRUE(world.debugSetBody(b, line({1580, 1600}, 23.f, 0.f, c.massB / 12), kPi));
    if (c.shieldB) {
        ASSERT_TRUE(world.debugGivePowerUp(b, sim::Prop_Shield, 1));
        ASSERT_EQ(world.usePowerUp(b, sim::Prop_Shield, now), SimResult::Ok);
    }
    // Align both snakes' next step on one round.
    runTo(now + 92);
    const sim::DeathEvent* da = deathOf(a);
    const sim::DeathEvent* db = deathOf(b);
    if (c.aDies) {
        ASSERT_NE(da, nullptr);
        EXPECT_EQ(da->cause, DeathCause::HeadOn);
        EXPECT_EQ(da->murderer, b);
        // A head-on contact takes one snake, so the survivor is checked as well.
        EXPECT_EQ(db, nullptr);
    } else {
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(db->cause, DeathCause::HeadOn);
        EXPECT_EQ(db->murderer, a);
        EXPECT_EQ(da, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Heads, HeadOnTest,
                         ::testing::Values(HeadOnCase{"lighter_toucher", 60, 120, false, true},
                                           HeadOnCase{"heavier_toucher", 120, 60, false, false},
                                           HeadOnCase{"tie", 60, 60, false, false},
                                           HeadOnCase{"shielded_other", 300, 60, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldTest, InvincibleSnakesNeitherDieOnBodiesNorKillWithTheirOwn) {
    SnakeId crosser = add(1, {1547, 1654}, 0.f);
    SnakeId wall = add(2, {2000, 2000}, 0.f);
    // Both newborn: the crosser's head passes through the other's body and nobody dies.
    ASSERT_TRUE(world.debugSetBody(wall, line({1600, 1700}, 0.f, -23.f, 5), kPi / 2));
    ASSERT_TRUE(world.debugSetBody(crosser, line({1547, 1654}, -23.f, 0.f, 5), 0.f));
    // Four steps carry the head from 1547 well past the body at x = 1600.
    runTo(92 * 4);
    EXPECT_TRUE(deaths.empty());
    // Past the 3000 ms the same crossing kills.
    runTo(3100);
    // Both have walked on in the meantime, so the same contact is laid out again; age is the only
    // thing that differs from the first try.
    ASSERT_TRUE(world.debugSetBody(wall, line({1600, 1700}, 0.f, -23.f, 5), kPi / 2));
    ASSERT_TRUE(world.debugSetBody(crosser, line({1547, 1654}, -23.f, 0.f, 5), 0.f));
    runTo(now + 92);
    ASSERT_NE(deathOf(crosser), nullptr);
    EXPECT_EQ(deathOf(crosser)->murderer, wall);
}

TEST_F(WorldTest, ANewbornsBodyIsNoObstacleToAGrownSnake) {
    SnakeId crosser = add(1, {1000, 1000}, 0.f);
    pastInvincibility();
    // Added after the wait, so only this snake is still invincible while the crosser no longer is.
    // The protection covers the newborn's body as well as its head.
    SnakeId newborn = add(2, {2000, 2000}, 0.f);
    ASSERT_TRUE(world.debugSetBody(newborn, line({1600, 1700}, 0.f, -23.f, 5), kPi / 2));
    ASSERT_TRUE(world.debugSetBody(crosser, line({1547, 1654}, -23.f, 0.f, 5), 0.f));
    // The head goes to 1570, 1593 and 1616, across the body's line at x = 1600.
    runTo(now + 92 * 3);
    EXPECT_TRUE(deaths.empty());
}

TEST_F(WorldTest, ShieldedHeadPassesBodiesButNotWalls) {
    SnakeId crosser = add(1, {1000, 1000}, 0.f);
    SnakeId owner = add(2, {2000, 2000}, 0.f);
    pastInvincibility();
    ASSERT_TRUE(world.debugGivePowerUp(crosser, sim::Prop_Shield, 1));
    ASSERT_EQ(world.usePowerUp(crosser, sim::Prop_Shield, now), SimResult::Ok);
    ASSERT_TRUE(world.debugSetBody(owner, line({1600, 1700}, 0.f, -23.f, 5), kPi / 2));
    ASSERT_TRUE(world.debugSetBody(crosser, line({1547, 1654}, -23.f, 0.f, 5), 0.f));
    runTo(now + 92 * 3);
    EXPECT_TRUE(deaths.empty());
    // One step from the wall: 40 - 23 = 17, the margin itself. The shield lasts five seconds and
    // is still up, so the death shows that walls ignore it.
    ASSERT_TRUE(world.debugSetBody(crosser, line({40, 1654}, 23.f, 0.f, 5), kPi));
    runTo(now + 92);
    ASSERT_NE(deathOf(crosser), nullptr);
    EXPECT_EQ(deathOf(crosser)->cause, DeathCause::Wall);
}

// --- rockets --------------------------------------------------------------------------------------------

TEST_F(WorldTest, RocketPassesBodiesKillsTheFirstHeadAheadAndCreditsTheShooter) {
    SnakeId shooter = 1, target = 2, bystander = 3;
    ASSERT_NO_FATAL_FAILURE(rocketLine(shooter, target, bystander));
    // Asked before the rocket is given, to show that firing needs one in hand.
    ASSERT_EQ(world.usePowerUp(shooter, sim::Prop_Bullet, now), SimResult::NotHeld);
    ASSERT_TRUE(world.debugGivePowerUp(shooter, sim::Prop_Bullet, 1));
    ASSERT_EQ(world.usePowerUp(shooter, sim::Prop_Bullet, now), SimResult::Ok);
    // Firing reports its shot at once, so it is gathered here without a tick.
    collect();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].bullet.shooter, shooter);
    // The rocket flies 1000 units from the shooter's head, which at 750 a second takes about 1333
    // ms.
    EXPECT_FLOAT_EQ(shots[0].bullet.end.x, 2000.f);
    EXPECT_FLOAT_EQ(shots[0].bullet.speed, 750.f);
    ASSERT_EQ(world.setControl(shooter, kPi / 2, false), SimResult::Ok);  // off the line, clear of the bystander
    runTo(now + 322);
    sim::Snapshot mid = world.snapshot(now);
    ASSERT_EQ(mid.bullets.size(), 1u);  // RoomInit shows a rocket in flight where it is now
    // After 322 ms it stands at 1241.5, already past the bystander's body at 1150 and still
    // flying.
    EXPECT_NEAR(mid.bullets[0].now.x, 1000.f + 750.f * 0.322f, 1.f);
    EXPECT_FLOAT_EQ(mid.bullets[0].end.x, 2000.f);
    // Together with the 322 ms before, this outlasts the whole flight, so the hit must have
    // happened by now.
    runTo(now + 1100);
    ASSERT_EQ(booms.size(), 1u);
    EXPECT_EQ(booms[0].victim, target);
    EXPECT_EQ(booms[0].shooter, shooter);
    const sim::DeathEvent* d = deathOf(target);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cause, DeathCause::Rocket);
    EXPECT_EQ(d->murderer, shooter);
    // Ties the death to this very shot, not just to its shooter.
    EXPECT_EQ(d->bulletId, shots[0].bullet.bulletId);
    EXPECT_EQ(deathOf(shooter), nullptr);
    EXPECT_EQ(deathOf(bystander), nullptr);
    sim::SnakeView v;
    ASSERT_TRUE(world.snakeView(shooter, v));
    EXPECT_EQ(v.kills, 1);
}

TEST_F(WorldTest, ShieldAbsorbsOneRocketAndIsGone) {
    SnakeId shooter = 1, target = 2;
    ASSERT_NO_FATAL_FAILURE(rocketLine(shooter, target));
    ASSERT_TRUE(world.debugGivePowerUp(target, sim::Prop_Shield, 1));
    ASSERT_EQ(world.usePowerUp(target, sim::Prop_Shield, now), SimResult::Ok);
    ASSERT_TRUE(world.debugGivePowerUp(shooter, sim::Prop_Bullet, 1));
    ASSERT_EQ(world.usePowerUp(shooter, sim::Prop_Bullet, now), SimResult::Ok);
    // Longer than the flight and far shorter than the shield's five seconds, so a shield that is
    // gone afterwards was spent on the rocket and did not run out.
    runTo(now + 1400);
    ASSERT_EQ(booms.size(), 1u);
    // An absorbed rocket still booms, but names no victim; the shield's owner is in absorbedBy
    // instead.
    EXPECT_EQ(booms[0].victim, sim::kNoSnake);
    EXPECT_EQ(booms[0].absorbedBy, target);
    EXPECT_TRUE(deaths.empty());
    sim::SnakeView v;
    ASSERT_TRUE(world.snakeView(target, v));
    EXPECT_EQ(v.properStatus & sim::kStatusShield, 0);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().id, target);
    EXPECT_EQ(statuses.back().properStatus, 0);
}

TEST_F(WorldTest, RocketSparesItsShooterAndTheNewborn) {
    SnakeId shooter = add(1, {1000, 1600}, 0.f);
    add(2, {1300, 1600}, 0.f);  // newborn, running ahead on the rocket's line
    ASSERT_TRUE(world.debugGivePowerUp(shooter, sim::Prop_Bullet, 1));
    ASSERT_EQ(world.usePowerUp(shooter, sim::Prop_Bullet, now), SimResult::Ok);
    // Covers the full flight of about 1333 ms while the snake ahead is still invincible. The empty
    // list also shows that a rocket reaching its end without a hit makes no boom.
    runTo(1500);
    EXPECT_TRUE(booms.empty());
    EXPECT_TRUE(deaths.empty());
}

TEST_F(WorldTest, MagnetAndShieldRunOutAfterFiveSeconds) {
    // Born near the left wall to leave room: the 55 steps up to 5060 cover 1265 units.
    SnakeId id = add(1, {300, 1600}, 0.f);
    ASSERT_TRUE(world.debugGivePowerUp(id, sim::Prop_Magnet, 1));
    ASSERT_EQ(world.usePowerUp(id, sim::Prop_Magnet, now), SimResult::Ok);
    collect();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].properStatus, sim::kStatusMagnet);
    // 4968 is 54 * 92, the last step before the five seconds are over; 5060 is the next one and
    // the first without the magnet.
    runTo(4968);
    EXPECT_EQ(steps.back().properStatus, sim::kStatusMagnet);
    runTo(5060);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[1].properStatus, 0);
}

// --- match ----------------------------------------------------------------------------------------------

TEST(WorldMatchTest, TimeLimitedRoomEndsOnceAtItsLimit) {
    sim::WorldConfig cfg = quietConfig();
    cfg.roomType = sim::RoomType::TimeLimited;
    cfg.limitMs = 10000;
    // The room starts at 1000 and not at 0, so a limit counted from zero would be caught: it ends
    // at 11000.
    sim::World world(cfg, 1000);
    EXPECT_EQ(world.limitLeftMs(1000), 10000);
    sim::SnakeSetup setup;
    setup.id = 5;
    setup.born = {1600, 1600};
    ASSERT_EQ(world.addSnake(setup, 1000).result, SimResult::Ok);
    int timeUps = 0;
    for (int64_t t = 1046; t <= 12000; t += 46) {
        world.tick(t);
        sim::TickEvents ev = world.takeEvents();
        if (ev.timeUp) {
            ++timeUps;
            EXPECT_GE(t, 11000);
            // Ticks come every 46 ms, so the end is noticed at the first one from 11000 on, here
            // 11028, and less than one tick late.
            EXPECT_LT(t, 11046);
        }
        if (t >= 11046) {
            EXPECT_TRUE(ev.steps.empty());  // nothing moves after time is up
        }
    }
    EXPECT_EQ(timeUps, 1);
    EXPECT_TRUE(world.ended());
    // The time left stops at 0 and does not turn negative after the end.
    EXPECT_EQ(world.limitLeftMs(12000), 0);
    setup.id = 6;
    EXPECT_EQ(world.addSnake(setup, 12000).result, SimResult::MatchOver);
    // The totals outlive the match, so results can still be read after it has ended.
    auto totals = world.totals();
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0].id, 5);
}

TEST(WorldMatchTest, RobotsKeepTheRoomFilledAfterEveryTick) {
    sim::WorldConfig cfg;
    cfg.robotFill = 11;
    cfg.seed = 3;
    sim::World world(cfg, 0);
    // The constructor fills the room already, before any tick.
    EXPECT_EQ(world.snakeCount(), 11);
    sim::Snapshot snap = world.snapshot(0);
    ASSERT_EQ(snap.snakes.size(), 11u);
    for (const auto& s : snap.snakes) {
        EXPECT_TRUE(s.robot);
        // Robots use negative ids, so they cannot clash with players, whose ids must be positive.
        EXPECT_LT(s.id, 0);
        EXPECT_EQ(s.mass, 60);
        EXPECT_EQ(s.unbeatMs, 3000);
    }
    // Two leave between ticks: the next tick brings both back, as new robots with ids of their own.
    ASSERT_EQ(world.removeSnake(snap.snakes[0].id, 0), SimResult::Ok);
    ASSERT_EQ(world.removeSnake(snap.snakes[1].id, 0), SimResult::Ok);
    // Removing does not refill; that waits for the next tick.
    EXPECT_EQ(world.snakeCount(), 9);
    world.takeEvents();
    world.tick(46);
    EXPECT_EQ(world.snakeCount(), 11);
    sim::TickEvents refilled = world.takeEvents();
    ASSERT_EQ(refilled.entries.size(), 2u);
    for (const auto& e : refilled.entries) {
        EXPECT_TRUE(e.robot);
        EXPECT_NE(e.id, snap.snakes[0].id);
        EXPECT_NE(e.id, snap.snakes[1].id);
    }
    world.tick(92);
    // A player makes it 12: robots are not thrown out for players.
    sim::SnakeSetup setup;
    setup.id = 77;
    setup.born = {1600, 1600};
    ASSERT_EQ(world.addSnake(setup, 92).result, SimResult::Ok);
    // Takes away the player's own entry, because the loop below expects only robots to enter.
    world.takeEvents();
    int64_t t = 92;
    int deaths = 0;
    bool playerAlive = true;
    for (int i = 0; i < 2000; ++i) {  // 92 s of play: robots die on walls and each other and come back
        t += 46;
        world.tick(t);
        sim::TickEvents ev = world.takeEvents();
        deaths += static_cast<int>(ev.deaths.size());
        for (const auto& d : ev.deaths) {
            if (!d.robot) playerAlive = false;
        }
        for (const auto& e : ev.entries) EXPECT_TRUE(e.robot);
        // The fill counts robots alone and players come on top: 11 robots plus the player make 12,
        // and 11 remain once the player has died. Deaths are made up for within the same tick, so
        // the count holds after each one.
        EXPECT_EQ(world.snakeCount(), playerAlive ? 12 : 11);
        EXPECT_EQ(world.playerCount(), playerAlive ? 1 : 0);
    }
    EXPECT_GT(deaths, 0);
    // An endless room does not keep the totals of everything that ever died in it.
    EXPECT_EQ(static_cast<int>(world.totals().size()), world.snakeCount());
}

TEST(WorldMatchTest, SportRoomGetsNoRobotsOfItsOwnAndIsDecidedByTheLastAlive) {
    sim::WorldConfig cfg;
    cfg.roomType = sim::RoomType::Sport;
    // Set on purpose although the room must ignore it: the count below is still 0.
    cfg.robotFill = 6;
    cfg.foodTarget = 0;
    cfg.maxPowerUps = 0;
    sim::World world(cfg, 0);
    EXPECT_EQ(world.snakeCount(), 0);
    sim::SnakeSetup a;
    a.id = 1;
    a.born = {1600, 1600};
    a.hasHeading = true;
    a.heading = kPi / 2;
    sim::SnakeSetup b = a;
    b.id = 2;
    // From 200 the eighth step ends at 16, inside the wall margin, well before the loop's 2000 ms.
    // The other snake walks up from the centre and has room to spare.
    b.born = {200, 800};
    b.heading = kPi;  // into the left wall
    ASSERT_EQ(world.addSnake(a, 0).result, SimResult::Ok);
    sim::AddResult r = world.addSnake(b, 0);
    ASSERT_EQ(r.result, SimResult::Ok);
    EXPECT_EQ(r.id, 2);
    bool decided = false;
    for (int64_t t = 46; t < 2000 && !decided; t += 46) {
        world.tick(t);
        sim::TickEvents ev = world.takeEvents();
        if (ev.sportDecided) {
            decided = true;
            EXPECT_EQ(ev.sportWinner, 1);
        }
    }
    EXPECT_TRUE(decided);
    EXPECT_TRUE(world.ended());
    // The winner stays in the world after the decision.
    EXPECT_EQ(world.snakeCount(), 1);
}

TEST(WorldMatchTest, SameSeedSameMatchOtherSeedAnother) {
    // Flattens a run into one list of numbers, so that two runs can be compared as a whole,
    // including how many steps and deaths they had.
    auto run = [](uint64_t seed) {
        sim::WorldConfig cfg;
        cfg.robotFill = 20;
        cfg.gearCount = 4;
        cfg.seed = seed;
        sim::World world(cfg, 0);
        std::vector<float> trace;
        for (int64_t t = 46; t <= 20000; t += 46) {
            world.tick(t);
            sim::TickEvents ev = world.takeEvents();
            for (const auto& s : ev.steps) {
                trace.push_back(static_cast<float>(s.id));
                trace.push_back(s.nextpos.x);
                trace.push_back(s.nextpos.y);
                trace.push_back(static_cast<float>(s.mass));
            }
            for (const auto& d : ev.deaths) trace.push_back(static_cast<float>(d.murderer));
        }
        return trace;
    };
    std::vector<float> first = run(11);
    // Exact equality is right here: the same seed must repeat the same arithmetic, so no tolerance
    // is allowed.
    EXPECT_EQ(first, run(11));
    EXPECT_NE(first, run(12));
}

TEST(WorldMatchTest, AnHourLongRoomStaysBounded) {
    // Robots die, turn into food and come back for an hour of room time: the field neither empties nor
    // piles up, power-ups stop at their cap, and nothing is kept per dead robot.
    sim::WorldConfig cfg;
    cfg.robotFill = 30;
    cfg.foodTarget = 1000;
    cfg.maxPowerUps = 40;
    cfg.gearCount = 3;
    cfg.seed = 21;
    sim::World world(cfg, 0);
    long deaths = 0;
    for (int64_t t = 46; t <= 3600 * 1000; t += 46) {
        world.tick(t);
        deaths += static_cast<long>(world.takeEvents().deaths.size());
        // Ticks are 46 ms apart, so the remainder falls below 46 once per five minutes; the first
        // check comes at 300012.
        if (t % (300 * 1000) < 46) {  // every five minutes
            sim::Snapshot snap = world.snapshot(t);
            int powerUps = 0;
            // Power-ups lie in the food list too and are told from plain food by a value above 4.
            for (const auto& f : snap.food) powerUps += f.value > 4 ? 1 : 0;
            EXPECT_LE(powerUps, cfg.maxPowerUps);
            // With a target of 1000 the field has to stay between 250 and 3000 items; the room for
            // more is needed because dead robots turn into food as well.
            EXPECT_GT(world.foodCount(), cfg.foodTarget / 4);
            EXPECT_LT(world.foodCount(), cfg.foodTarget * 3);
            EXPECT_EQ(world.snakeCount(), cfg.robotFill);
            EXPECT_EQ(static_cast<int>(world.totals().size()), cfg.robotFill);
        }
    }
    EXPECT_GT(deaths, 100);
}

// --- gears ----------------------------------------------------------------------------------------------

TEST(WorldGearTest, GearsLieInsideTheFieldAndKillAHeadWithinHalfTheirWidth) {
    sim::WorldConfig cfg = quietConfig();
    cfg.gearCount = 6;
    sim::World world(cfg, 0);
    sim::Snapshot snap = world.snapshot(0);
    ASSERT_EQ(snap.gears.size(), 6u);
    for (const auto& g : snap.gears) {
        EXPECT_GE(g.point.x, 200.f);
        EXPECT_LT(g.point.x, 3000.f);
        // The small tolerance absorbs float rounding at the ends of the range.
        EXPECT_GE(g.scale, 0.3f - 1e-6f);
        EXPECT_LE(g.scale, 1.0f + 1e-6f);
        // The kill radius grows with the scale, from 19.8 at 0.3 to 66 at full size.
        EXPECT_FLOAT_EQ(g.killRadius, 66.f * g.scale);
    }
    // The gear farthest from the left wall; a snake walks toward it from 800 units away, so that it
    // arrives after its 3000 ms of invincibility.
    sim::GearView g = snap.gears[0];
    // The rightmost gear leaves the longest run-up, which the 800 units below need.
    for (const auto& other : snap.gears) {
        if (other.point.x > g.point.x) g = other;
    }
    sim::SnakeSetup setup;
    setup.id = 1;
    setup.hasHeading = true;
    setup.heading = 0.f;
    // At 250 units a second the 800 units take 3200 ms, just longer than the invincibility.
    setup.born = {g.point.x - g.killRadius - 800.f, g.point.y};
    // Births closer than 100 to the edge are refused, so a seed with unsuitable gears fails here
    // with a clear message instead of at addSnake.
    ASSERT_GE(setup.born.x, 100.f) << "every gear of this seed lies near the left wall";
    ASSERT_EQ(world.addSnake(setup, 0).result, SimResult::Ok);
    // Starts as a cause other than the expected one, so the final check cannot pass by default.
    sim::DeathCause cause = sim::DeathCause::Wall;
    bool died = false;
    int64_t diedAt = 0;
    for (int64_t t = 46; t < 6000 && !died; t += 46) {
        world.tick(t);
        for (const auto& d : world.takeEvents().deaths) {
            died = true;
            cause = d.cause;
            diedAt = t;
            EXPECT_LE(std::hypot(d.at.x - g.point.x, d.at.y - g.point.y), g.killRadius + 1e-3f);
        }
    }
    ASSERT_TRUE(died);
    EXPECT_EQ(cause, sim::DeathCause::Gear);
    EXPECT_GE(diedAt, 3000);  // the newborn crossed the gear unharmed if it reached it earlier
}

// --- input validation -----------------------------------------------------------------------------------

TEST_F(WorldTest, BadInputsAreRefusedAndChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    SnakeId id = add(1, {1600, 1600}, 0.f);
    // Empties the entry event; the check for no events at the end relies on this.
    world.takeEvents();

    EXPECT_EQ(world.setControl(id, nan, true), SimResult::BadAngle);
    EXPECT_EQ(world.setControl(id, inf, false), SimResult::BadAngle);
    EXPECT_EQ(world.setControl(id, -inf, false), SimResult::BadAngle);
    EXPECT_EQ(world.setControl(99, 0.f, false), SimResult::UnknownSnake);
    // The one accepted control in this list: an angle far beyond a full turn is still finite.
    EXPECT_EQ(world.setControl(id, 1000.f, false), SimResult::Ok);  // any finite angle is a direction

    EXPECT_EQ(world.usePowerUp(id, sim::Prop_Bullet, now), SimResult::NotHeld);
    EXPECT_EQ(world.usePowerUp(id, sim::Prop_Magnet, now), SimResult::NotHeld);
    EXPECT_EQ(world.usePowerUp(id, sim::Prop_Shield, now), SimResult::NotHeld);
    EXPECT_EQ(world.usePowerUp(id, sim::Prop_Gear, now), SimResult::BadType);
    EXPECT_EQ(world.usePowerUp(id, 3, now), SimResult::BadType);
    EXPECT_EQ(world.usePowerUp(id, -1, now), SimResult::BadType);
    EXPECT_EQ(world.usePowerUp(42, sim::Prop_Bullet, now), SimResult::UnknownSnake);

    // The points 99 and 3101 lie one unit outside the allowed 100 to 3100; the rest are far out or
    // not finite.
    struct BornCase {
        Vec2 born;
        SimResult expected;
    } born[] = {
        {{nan, 1600}, SimResult::BadPoint}, {{1600, inf}, SimResult::BadPoint}, {{-5, 1600}, SimResult::BadPoint},
        {{99, 1600}, SimResult::BadPoint},  {{1600, 3101}, SimResult::BadPoint}, {{5000, 5000}, SimResult::BadPoint},
    };
    for (const auto& c : born) {
        sim::SnakeSetup setup;
        setup.id = 2;
        setup.born = c.born;
        EXPECT_EQ(world.addSnake(setup, now).result, c.expected) << c.born.x << "," << c.born.y;
    }
    sim::SnakeSetup setup;
    setup.born = {1000, 1000};
    setup.id = 1;
    EXPECT_EQ(world.addSnake(setup, now).result, SimResult::DuplicateId);
    setup.id = 0;
    EXPECT_EQ(world.addSnake(setup, now).result, SimResult::BadId);  // players bring their user id
    setup.id = -3;
    EXPECT_EQ(world.addSnake(setup, now).result, SimResult::BadId);
    // A robot may not bring a positive id either, though the same id would do for a player.
    setup.robot = true;
    setup.id = 3;
    EXPECT_EQ(world.addSnake(setup, now).result, SimResult::BadId);
    setup.robot = false;
    // Everything but the heading is valid again, so the refusal can only come from the NaN.
    setup.id = 2;
    setup.hasHeading = true;
    setup.heading = nan;
    EXPECT_EQ(world.addSnake(setup, now).result, SimResult::BadAngle);

    EXPECT_EQ(world.removeSnake(99, now), SimResult::UnknownSnake);
    EXPECT_EQ(world.snakeCount(), 1);
    // Looks at the pending events without taking them: none of the refused calls may have left
    // one.
    EXPECT_TRUE(world.events().empty());
    int held[3];
    ASSERT_TRUE(world.heldPowerUps(id, held));
    EXPECT_EQ(held[0] + held[1] + held[2], 0);
}

TEST_F(WorldTest, ARoomHoldsAtMostItsMaximumOfSnakes) {
    sim::WorldConfig cfg = quietConfig();
    cfg.maxSnakes = 2;
    sim::World small(cfg, 0);
    sim::SnakeSetup setup;
    // All three share one birth point, which is allowed, so the third is refused only for want of
    // room.
    setup.born = {1000, 1000};
    for (SnakeId id : {1, 2}) {
        setup.id = id;
        EXPECT_EQ(small.addSnake(setup, 0).result, SimResult::Ok);
    }
    setup.id = 3;
    EXPECT_EQ(small.addSnake(setup, 0).result, SimResult::RoomFull);
}

// --- views ----------------------------------------------------------------------------------------------

TEST_F(WorldTest, EntryAndSnapshotDescribeTheSnakeAsTheClientDrawsIt) {
    collect();
    sim::SnakeSetup setup;
    setup.id = 9;
    setup.nickname = "nine";
    setup.skin = 4;
    setup.effect = 502;
    setup.born = {1600, 1600};
    setup.hasHeading = true;
    setup.heading = 0.f;
    ASSERT_EQ(world.addSnake(setup, now).result, SimResult::Ok);
    sim::TickEvents ev = world.takeEvents();
    ASSERT_EQ(ev.entries.size(), 1u);
    const sim::SnakeView& v = ev.entries[0];
    EXPECT_EQ(v.nickname, "nine");
    EXPECT_EQ(v.skin, 4);
    EXPECT_EQ(v.effect, 502);
    EXPECT_EQ(v.pos.size(), 5u);
    EXPECT_FLOAT_EQ(v.pos[0].x, 1600.f);
    EXPECT_FLOAT_EQ(v.nextpos.x, 1623.f);
    // The entry carries the first step ahead, so a client can start moving the snake before any
    // tick.
    EXPECT_EQ(v.nexttimeval, 92);
    EXPECT_EQ(v.unbeatMs, 3000);

    std::vector<SnakeId> near;
    // The sizes are half extents, measured from the centre to each side: 60 around x = 1150
    // reaches 1210.
    world.snakesNear({1600, 1600}, 640, 360, near);
    ASSERT_EQ(near.size(), 1u);
    near.clear();
    world.snakesNear({200, 200}, 640, 360, near);
    EXPECT_TRUE(near.empty());

    // A bent snake whose box overlaps a view that none of its segments is in: not near it.
    SnakeId bent = 10;
    setup.id = bent;
    setup.born = {1000, 1000};
    ASSERT_EQ(world.addSnake(setup, now).result, SimResult::Ok);
    std::vector<Vec2> corner = line({1000, 1000}, 23.f, 0.f, 9);  // along y = 1000 to x = 1184
    for (int i = 1; i <= 9; ++i) corner.push_back(Vec2{1207.f, 1000.f + 23.f * i});
    // Nine points along the row and nine up the column are 18 segments, so the mass is set to
    // match.
    ASSERT_TRUE(world.debugSetMass(bent, 18 * 12));
    ASSERT_TRUE(world.debugSetBody(bent, corner, 0.f));
    near.clear();
    // This view spans 990 to 1110 by 1090 to 1210: inside the snake's bounding box, but above its
    // row at y = 1000 and left of its column at x = 1207.
    world.snakesNear({1050, 1150}, 60, 60, near);
    EXPECT_TRUE(near.empty());
    world.snakesNear({1150, 1150}, 60, 60, near);  // takes in the bent part at x = 1207
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0], bent);

    world.debugAddFood({1700, 1700}, 1, 3);
    world.debugAddFood({300, 300}, 1, 3);
    std::vector<sim::FoodItem> items;
    world.foodNear({1600, 1600}, 640, 360, items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].point.x, 1700.f);
    sim::Snapshot snap = world.snapshot(now);
    // The snapshot covers the whole field, so it also lists the item that the view left out.
    EXPECT_EQ(snap.food.size(), 2u);
    EXPECT_EQ(snap.width, 3200);
    // Zero also stands for a room without a time limit, not just for one whose time is up.
    EXPECT_EQ(snap.limitLeftMs, 0);
}

}  // namespace
