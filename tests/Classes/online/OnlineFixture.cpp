/*
 * Puts the shared manager into a known session before each test and clears it afterwards, so no
 * room or handler table state leaks between tests. Tests first build a room and start a match from
 * it, which stores the play scene that the map and snake lookups go through. After that, crafted
 * broadcasts are dispatched by command id and the results are read back from the map. Times in the
 * messages derive from the manager's clock, so they move with the test's frames.
 */
#include "OnlineFixture.h"

#include <cmath>

#include "PlayScene.h"
#include "game/GMSnake.h"
#include "game/MapCreate.h"
#include "net/SnakeManager.h"
#include "engine/io/KeyValueStore.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"

using engine::Vec2;

// The base set-up runs first. The session is reset before the values are set, because a reset
// afterwards could discard them; room id 5 matches the one that room() writes.
void OnlineFixture::SetUp() {
    GameFixture::SetUp();
    SnakeManager* manager = SnakeManager::getInstance();
    manager->resetSession();
    // Server time = client time.
    manager->setClockSync(0, 0, 0);
    manager->setBest(0, "best", 1234.f, 2000);
    manager->setRoom(5, 0);
    writeControlPictures();
    // Sound effects off, joystick on the left.
    engine::KeyValueStore::getInstance()->setIntegerForKey("settingData", 110);
}

void OnlineFixture::TearDown() {
    SnakeManager::getInstance()->resetSession();
    GameFixture::TearDown();
}

int64_t OnlineFixture::now() const { return SnakeManager::getInstance()->getCurrentTime(); }

// One body point per 12 units of mass, rounded down, so 60 gives five and less than 12 gives none.
// A head at x 1000 with heading 0 yields 1000, 977, 954, 931 and 908, with the next point at 1023.
Snake::Snake OnlineFixture::snakeRecord(int userId, const Vec2& head, float heading, int mass, int64_t nextTime) {
    Snake::Snake s;
    s.set_userid(userId);
    const Vec2 d(std::cos(heading), std::sin(heading));
    for (int i = 0; i < mass / 12; ++i) {
        Snake::Point* p = s.add_pos();
        p->set_x(head.x - d.x * kSpacing * i);
        p->set_y(head.y - d.y * kSpacing * i);
    }
    s.set_mess(static_cast<float>(mass));
    s.set_skin(0);
    s.mutable_nextpos()->set_x(head.x + d.x * kSpacing);
    s.mutable_nextpos()->set_y(head.y + d.y * kSpacing);
    s.set_nexttimeval(nextTime);
    return s;
}

Snake::RoomInit OnlineFixture::room(int roomType, const std::vector<std::pair<int, Vec2>>& snakes) {
    Snake::RoomInit r;
    r.set_roomid(5);
    r.set_roomtype(roomType);
    r.set_width(3200);
    r.set_height(3200);
    r.set_timeval(now());
    r.set_limittime(300000);
    for (const auto& entry : snakes) {
        *r.add_snake() = snakeRecord(entry.first, entry.second, 0.f, 60, now() + kStepMs);
        Snake::Player* player = r.add_player();
        player->set_userid(entry.first);
        player->set_nickname("p" + std::to_string(entry.first));
    }
    return r;
}

// The play scene is the first child of the created scene; the stored pointer becomes null if that
// child has another type.
PlayScene* OnlineFixture::startMatch(Snake::RoomInit r) {
    engine::Scene* scene = PlayScene::createScene(&r);
    scene->setTag(PlayScene::kMatchSceneTag);
    harness->runScene(scene);
    play = dynamic_cast<PlayScene*>(scene->getChildren().at(0));
    return play;
}

MapCreate* OnlineFixture::map() const { return play ? play->getMapCreate() : nullptr; }

void OnlineFixture::deliver(unsigned short cmd, google::protobuf::Message& message) {
    SnakeManager::getInstance()->dispathMsg(cmd, &message);
}

// Age moves both times back: at 100 ms the next point was due 8 ms ago, since one step is 92 ms.
void OnlineFixture::enter(int userId, const Vec2& head, float heading, int mass, int unbeatMs, int64_t ageMs) {
    Snake::BroadEnterRoom e;
    e.mutable_player()->set_userid(userId);
    e.mutable_player()->set_nickname("p" + std::to_string(userId));
    *e.mutable_snake() = snakeRecord(userId, head, heading, mass, now() - ageMs + kStepMs);
    e.mutable_snake()->set_timeval(now() - ageMs);
    e.mutable_snake()->set_unbeattime(unbeatMs);
    deliver(4, e);
}

void OnlineFixture::move(int userId, const Vec2& next, int64_t nextTime, int64_t ageMs) {
    Snake::BroadMove m;
    m.set_timeval(now() - ageMs);
    Snake::Snake* s = m.add_snake();
    s->set_userid(userId);
    s->mutable_nextpos()->set_x(next.x);
    s->mutable_nextpos()->set_y(next.y);
    s->set_nexttimeval(nextTime);
    deliver(10, m);
}

GMSnake* OnlineFixture::snake(int userId) const { return map() ? map()->findSnake(userId) : nullptr; }

// A missing or empty snake yields a point far outside the map, so a comparison fails instead of
// dereferencing null.
Vec2 OnlineFixture::head(int userId) const {
    GMSnake* s = snake(userId);
    return s && !s->getBody().empty() ? s->getBody()[0]->getPosition() : Vec2(-1e9f, -1e9f);
}
