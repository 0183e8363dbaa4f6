// One room on a room server: the members' connections around one simulated world. Each tick advances the
// world and turns its events into broadcasts: what every member draws (entries, exits, deaths, food, eats,
// rockets, the end of time) goes to all of them; moves go to each member only for the snakes near its view.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "msg_snakesgame.pb.h"
#include "sim/World.h"
#include "store/Account.h"

class Connection;
class ResultWriter;
class Store;

struct RoomSettings {
    int capacity = 100;     // players at most
    int robotFill = 11;     // endless and time-limited rooms are filled with robots up to this many snakes
    int64_t limitMs = 300000;
    int tickMs = 46;
    int gearCount = 4;
    // Room types whose tickets this server takes (a room-role process may serve only some).
    std::vector<int> roomTypes{0, 1, 2};
    // Half the area around a player's head whose snakes it is sent moves of: the client's visible area
    // (1280 x 720) with room for the camera to move and long bodies to reach into view.
    float viewHalfWidth = 1000.f;
    float viewHalfHeight = 700.f;
    // Wall-clock milliseconds since the epoch, against which rentals end when a snake is set up; the
    // system's clock when empty.
    std::function<int64_t()> wallClock;
};

class Room {
public:
    // results: where match results go; null writes them to store on this thread.
    Room(int32_t id, sim::RoomType type, const RoomSettings& settings, Store& store, uint64_t seed, int64_t nowMs,
         ResultWriter* results = nullptr);
    ~Room();

    int32_t id() const { return _id; }
    sim::RoomType type() const { return _type; }
    int memberCount() const { return static_cast<int>(_members.size()); }
    bool hasMember(int32_t userId) const { return _members.count(userId) != 0; }
    bool ended() const { return _world.ended(); }
    int64_t limitLeftMs(int64_t nowMs) const { return _world.limitLeftMs(nowMs); }
    // Whether the lobby may still send players here.
    bool acceptsPlayers(int64_t nowMs) const;
    // Holds a place (and keeps the room) for a player the lobby has just sent, until its ticket expires or
    // the player enters; places held count against the capacity.
    void reserveSeat(int64_t untilMs);
    // Nothing left to serve: no members, no reservation, and (endless) no reason to keep the world.
    bool disposable(int64_t nowMs) const;

    // A sport room's robots for the free seats, added at the start.
    void addSeatRobots(const std::vector<Snake::Robot>& robots, int64_t nowMs);

    // The session entered (its ticket was checked): it gets RoomInit and, from now on, the broadcasts.
    void enter(const std::shared_ptr<Connection>& conn, const Account& account, int64_t nowMs);
    // ReqBornPoint: false when the point is refused (outside the born band, not finite) or the member
    // already has a live snake; the caller decides what a refusal costs the connection.
    sim::SimResult bornPoint(int32_t userId, float x, float y, int64_t nowMs);
    sim::SimResult control(int32_t userId, float radian, bool boost);
    sim::SimResult useProper(int32_t userId, int propType, int64_t nowMs);
    // ReqExitRoom or a dropped connection: the snake leaves (its remains turn into food) and the member
    // gets no more broadcasts; a snake still alive counts as a finished match. With via given, only when
    // the member is still on that connection (a player who entered again elsewhere stays).
    void leave(int32_t userId, int64_t nowMs, const Connection* via = nullptr);

    // One tick at nowMs, the time it was due on the room server's rhythm: the world steps on that grid and
    // its moves are stamped with it.
    void tick(int64_t nowMs);

    const sim::World& world() const { return _world; }
    // For tests that arrange a scene through the world's debug calls.
    sim::World& world() { return _world; }

private:
    struct Member {
        std::shared_ptr<Connection> conn;
        Account account;
        bool alive = false;
        bool recorded = false;  // this life's result is stored
        sim::Vec2 view;         // where its camera is: its head, or the born point it asked for
        // The snakes near the view (sorted), worked out again every kViewRefreshTicks: a view moves at
        // most 23 units a step, far less than the margin around the screen.
        std::vector<sim::SnakeId> near;
        int nearAge = 0;
    };
    static constexpr int kViewRefreshTicks = 2;

    void broadcast(uint16_t cmdId, const google::protobuf::MessageLite& msg);
    void sendMoves(const std::vector<sim::StepEvent>& steps, int64_t nowMs);
    void publish(sim::TickEvents& events, int64_t nowMs);
    void recordResult(Member& member, int mass, int kills);
    // The wall clock that rentals end by.
    int64_t wallNowMs() const;
    int liveReservations(int64_t nowMs) const;
    static sim::WorldConfig worldConfig(sim::RoomType type, const RoomSettings& settings, uint64_t seed);

    int32_t _id;
    sim::RoomType _type;
    RoomSettings _settings;
    Store& _store;
    ResultWriter* _results;
    sim::World _world;
    std::map<int32_t, Member> _members;
    std::multiset<int64_t> _reservations;  // expiry of each place held for a player on its way
    bool _resultsClosed = false;  // time up or sport decided: every result is in

    // Scratch of sendMoves, kept to spare allocations every tick.
    std::vector<std::string> _stepBytes;
    std::map<sim::SnakeId, int64_t> _stepShift;
    std::string _frame;
};
