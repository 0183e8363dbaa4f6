// Copies of the server's own records into the protocol's shared records, field by field, in one place for
// the lobby and the rooms alike.
#pragma once

#include "msg_snakesgame.pb.h"
#include "sim/SimTypes.h"
#include "store/Account.h"

class WireRecords {
public:
    // The Player record of an account at wallNowMs (wall-clock ms): what RspPresence, the shop, BroadWaitUser
    // and the room's player lists show. Rentals that ended are left out and what they dressed is not worn;
    // a rental's exceed_time is its end in seconds since the epoch, as the shop counts it down.
    static void fillPlayer(const Account& account, int64_t wallNowMs, Snake::Player* out);
    // The same at the wall clock's now.
    static void fillPlayer(const Account& account, Snake::Player* out);
    // The Player record of a snake (a robot has no account: id, name, skin and effect only).
    static void fillPlayer(const sim::SnakeView& snake, Snake::Player* out);
    static void fillSnake(const sim::SnakeView& snake, Snake::Snake* out);
    static void fillFood(const sim::FoodItem& food, Snake::Food* out);
    static void fillBullet(const sim::BulletView& bullet, Snake::Bullet* out);
    static void fillPoint(const sim::Vec2& p, Snake::Point* out);
};
