// The set-up of the online match tests: the game fixture's catalogue and pictures, the client clock taken as
// the server's (no offset), and builders for the server's messages, so that a test can hand the play scene
// exactly the broadcasts it needs through the client manager's handler table.
#pragma once

#include <cstdint>
#include <vector>

#include "../game/GameFixture.h"
#include "engine/base/Geometry.h"
#include "msg_snakesgame.pb.h"

class GMSnake;
class MapCreate;
class PlayScene;

class OnlineFixture : public GameFixture {
protected:
    static constexpr float kSpacing = 23.f;
    static constexpr int64_t kStepMs = 92;

    void SetUp() override;
    void TearDown() override;

    int64_t now() const;
    // A snake record: head at `head`, body trailing one spacing apart against `heading` (radians), the next
    // point one spacing ahead, reached `aheadMs` from now.
    static Snake::Snake snakeRecord(int userId, const engine::Vec2& head, float heading, int mass, int64_t nextTime);
    Snake::RoomInit room(int roomType, const std::vector<std::pair<int, engine::Vec2>>& snakes = {});
    // Runs the online play scene built from the room, tagged as a match.
    PlayScene* startMatch(Snake::RoomInit room);
    MapCreate* map() const;
    // Delivers a message as the client manager would: through the handler of its command id.
    void deliver(unsigned short cmd, google::protobuf::Message& message);
    // A snake entering, stamped `ageMs` ago, its next point reached one step after the stamp.
    void enter(int userId, const engine::Vec2& head, float heading, int mass = 60, int unbeatMs = 0,
               int64_t ageMs = 0);
    // One move broadcast for one snake: stamped `ageMs` ago, its next point reached at nextTime.
    void move(int userId, const engine::Vec2& next, int64_t nextTime, int64_t ageMs = 0);
    GMSnake* snake(int userId) const;
    engine::Vec2 head(int userId) const;

    PlayScene* play = nullptr;
};
