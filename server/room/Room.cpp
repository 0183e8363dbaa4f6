#include "room/Room.h"

#include <algorithm>
#include <random>

#include "CommandId.h"
#include "Log.h"
#include "ServerClock.h"
#include "WireRecords.h"
#include "room/MatchReward.h"
#include "room/Outfit.h"
#include "net/Connection.h"
#include "net/codec/FrameHeader.h"
#include "net/codec/FrameWriter.h"
#include "room/ResultWriter.h"
#include "sim/Snake.h"
#include "store/Store.h"

namespace {

// A time-limited room takes no new players in its last half minute: they would barely see the field.
constexpr int64_t kLastEntryBeforeEndMs = 30000;

// Protocol-buffer encoding pieces for the hand-assembled BroadMove (see sendMoves).
constexpr char kMoveSnakeTag = (1 << 3) | 2;    // field 1 (snake), length-delimited
constexpr char kMoveTimevalTag = (2 << 3) | 0;  // field 2 (timeval), varint

void appendVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}
}  // namespace

sim::WorldConfig Room::worldConfig(sim::RoomType type, const RoomSettings& s, uint64_t seed) {
    sim::WorldConfig cfg;
    cfg.roomType = type;
    cfg.limitMs = s.limitMs;
    cfg.tickMs = s.tickMs;
    // A sport room's robots are the ones its free seats got, not a fill of the world's own.
    cfg.robotFill = type == sim::RoomType::Sport ? 0 : s.robotFill;
    cfg.maxSnakes = s.capacity + std::max(s.robotFill, 6);
    cfg.gearCount = s.gearCount;
    cfg.seed = seed;
    return cfg;
}

Room::Room(int32_t id, sim::RoomType type, const RoomSettings& settings, Store& store, uint64_t seed, int64_t nowMs,
           ResultWriter* results)
    : _id(id),
      _type(type),
      _settings(settings),
      _store(store),
      _results(results),
      _world(worldConfig(type, settings, seed), nowMs) {}

Room::~Room() = default;

bool Room::acceptsPlayers(int64_t nowMs) const {
    if (_world.ended() || _type == sim::RoomType::Sport) return false;
    if (memberCount() + liveReservations(nowMs) >= _settings.capacity) return false;
    return _type != sim::RoomType::TimeLimited || _world.limitLeftMs(nowMs) > kLastEntryBeforeEndMs;
}

bool Room::disposable(int64_t nowMs) const { return _members.empty() && liveReservations(nowMs) == 0; }

void Room::reserveSeat(int64_t untilMs) { _reservations.insert(untilMs); }

int Room::liveReservations(int64_t nowMs) const {
    return static_cast<int>(std::distance(_reservations.lower_bound(nowMs), _reservations.end()));
}

void Room::addSeatRobots(const std::vector<Snake::Robot>& robots, int64_t nowMs) {
    float minX, minY, maxX, maxY;
    _world.bornBand(minX, minY, maxX, maxY);
    std::mt19937 rng(static_cast<uint32_t>(_id));
    std::uniform_real_distribution<float> x(minX, maxX), y(minY, maxY);
    for (const Snake::Robot& r : robots) {
        sim::SnakeSetup setup;
        setup.id = r.robotid() < 0 ? r.robotid() : 0;
        setup.robot = true;
        setup.nickname = r.nickname();
        setup.skin = r.skinid();
        setup.effect = r.vision();
        setup.born = {x(rng), y(rng)};
        const sim::AddResult added = _world.addSnake(setup, nowMs);
        if (added.result != sim::SimResult::Ok) {
            Log::warn("room %d: seat robot %d not added: %s", _id, r.robotid(), sim::simResultName(added.result));
        }
    }
}

void Room::enter(const std::shared_ptr<Connection>& conn, const Account& account, int64_t nowMs) {
    // The place held for this player (the earliest one still good) is now a member; expired ones go.
    _reservations.erase(_reservations.begin(), _reservations.lower_bound(nowMs));
    if (!_reservations.empty()) _reservations.erase(_reservations.begin());
    Member& m = _members[account.userId];
    m.conn = conn;
    m.account = account;
    m.alive = false;
    m.recorded = false;
    m.view = {_world.config().width / 2, _world.config().height / 2};

    const sim::Snapshot snap = _world.snapshot(nowMs);
    Snake::RoomInit init;
    init.set_roomid(_id);
    init.set_roomtype(static_cast<int>(_type));
    init.set_width(snap.width);
    init.set_height(snap.height);
    for (const sim::FoodItem& f : snap.food) WireRecords::fillFood(f, init.add_food());
    for (const sim::SnakeView& s : snap.snakes) {
        WireRecords::fillSnake(s, init.add_snake());
        WireRecords::fillPlayer(s, init.add_player());
    }
    if (_type != sim::RoomType::Endless) init.set_limittime(snap.limitLeftMs);
    init.set_timeval(snap.timeval);
    for (const sim::GearView& g : snap.gears) {
        Snake::Property* p = init.add_property();
        p->set_prop_type(sim::Prop_Gear);
        p->set_prop_id(g.id);
        WireRecords::fillPoint(g.point, p->mutable_point());
        p->set_data(g.scale);
    }
    for (const sim::BulletView& b : snap.bullets) WireRecords::fillBullet(b, init.add_bullet());
    if (!conn->send(Cmd::RoomInit, init)) {
        // A snapshot beyond the largest frame (a room of very long snakes): better a closed connection,
        // which the client reports, than a client waiting for a room that never comes.
        _members.erase(account.userId);
        conn->close("room snapshot not sent");
        return;
    }
    Log::info("room %d: player %d entered (%d members)", _id, account.userId, memberCount());
}

sim::SimResult Room::bornPoint(int32_t userId, float x, float y, int64_t nowMs) {
    auto it = _members.find(userId);
    if (it == _members.end()) return sim::SimResult::UnknownSnake;
    Member& m = it->second;
    if (m.alive) return sim::SimResult::DuplicateId;
    // A sport match is one life.
    if (_type == sim::RoomType::Sport && m.recorded) return sim::SimResult::MatchOver;
    sim::SnakeSetup setup;
    setup.id = userId;
    setup.nickname = m.account.nickname;
    // What the account owns now, not what it owned when it entered: a rental may end between two lives.
    const Outfit outfit = Outfit::worn(m.account, wallNowMs());
    m.account.skin = outfit.skin;
    m.account.effect = outfit.effect;
    setup.skin = outfit.skin;
    setup.effect = outfit.effect;
    setup.born = {x, y};
    const sim::AddResult added = _world.addSnake(setup, nowMs);
    if (added.result == sim::SimResult::Ok) {
        m.alive = true;
        m.recorded = false;
        m.view = setup.born;
    }
    return added.result;
}

sim::SimResult Room::control(int32_t userId, float radian, bool boost) {
    return _world.setControl(userId, radian, boost);
}

sim::SimResult Room::useProper(int32_t userId, int propType, int64_t nowMs) {
    return _world.usePowerUp(userId, propType, nowMs);
}

void Room::leave(int32_t userId, int64_t nowMs, const Connection* via) {
    auto it = _members.find(userId);
    if (it == _members.end() || (via && it->second.conn.get() != via)) return;
    Member& m = it->second;
    if (m.alive) {
        sim::SnakeView view;
        if (_world.snakeView(userId, view)) recordResult(m, view.mass, view.kills);
        _world.removeSnake(userId, nowMs);
    }
    _members.erase(it);
    Log::info("room %d: player %d left (%d members)", _id, userId, memberCount());
}

int64_t Room::wallNowMs() const { return _settings.wallClock ? _settings.wallClock() : ServerClock::wallMs(); }

void Room::recordResult(Member& m, int mass, int kills) {
    if (m.recorded) return;
    m.recorded = true;
    MatchResult r;
    r.userId = m.account.userId;
    r.roomType = static_cast<int32_t>(_type);
    r.mass = mass;
    r.kills = kills;
    r.day = ServerClock::today();
    r.gold = MatchReward::gold(mass, kills);
    // The gold was stored with the result: the player's count goes up by the same, once it is stored.
    const std::weak_ptr<Connection> conn = m.conn;
    auto tellGold = [conn, gold = r.gold] {
        const std::shared_ptr<Connection> c = conn.lock();
        if (gold <= 0 || !c || !c->isOpen()) return;
        Snake::BroadGoldChange change;
        change.set_money(gold);
        c->send(Cmd::BroadGoldChange, change);
    };
    if (_results) {
        _results->record(r, tellGold);
        return;
    }
    if (!_store.recordMatch(r)) {
        Log::error("room %d: result of player %d not stored", _id, r.userId);
        return;
    }
    tellGold();
}

void Room::tick(int64_t nowMs) {
    _world.tick(nowMs);
    sim::TickEvents events = _world.takeEvents();
    publish(events, nowMs);
}

void Room::broadcast(uint16_t cmdId, const google::protobuf::MessageLite& msg) {
    _frame.clear();
    if (FrameWriter::write(cmdId, 0, msg, _frame) < 0) {
        Log::error("room %d: broadcast %u could not be framed", _id, unsigned(cmdId));
        return;
    }
    for (auto& entry : _members) entry.second.conn->sendFrame(_frame);
}

void Room::publish(sim::TickEvents& ev, int64_t nowMs) {
    for (const sim::SnakeView& s : ev.entries) {
        Snake::BroadEnterRoom enter;
        WireRecords::fillPlayer(s, enter.mutable_player());
        auto member = _members.find(s.id);
        if (!s.robot && member != _members.end())
            WireRecords::fillPlayer(member->second.account, wallNowMs(), enter.mutable_player());
        WireRecords::fillSnake(s, enter.mutable_snake());
        enter.mutable_snake()->set_timeval(nowMs);
        broadcast(Cmd::BroadEnterRoom, enter);
    }
    if (!ev.foodAdded.empty()) {
        Snake::BroadFood food;
        for (const sim::FoodItem& f : ev.foodAdded) WireRecords::fillFood(f, food.add_food());
        broadcast(Cmd::BroadFood, food);
    }
    for (const sim::EatEvent& e : ev.eats) {
        Snake::BroadSnakeEat eat;
        eat.set_userid(e.eater);
        for (int32_t id : e.foodIds) eat.add_foodid(id);
        broadcast(Cmd::BroadSnakeEat, eat);
    }
    if (!ev.steps.empty()) sendMoves(ev.steps, nowMs);
    for (const sim::ShotEvent& s : ev.shots) {
        Snake::BroadShotBullet shot;
        WireRecords::fillBullet(s.bullet, shot.mutable_bullet());
        broadcast(Cmd::BroadShotBullet, shot);
    }
    for (const sim::BoomEvent& b : ev.booms) {
        Snake::BulletBoomPoint boom;
        boom.set_bulletid(b.bulletId);
        boom.set_userid(b.victim);
        WireRecords::fillPoint(b.point, boom.mutable_point());
        broadcast(Cmd::BulletBoomPoint, boom);
    }
    Snake::BroadSnakeDie die;
    for (const sim::DeathEvent& d : ev.deaths) {
        // A rocket's victim is already removed, and its shooter credited, by BulletBoomPoint.
        if (d.cause != sim::DeathCause::Rocket) {
            die.add_userid(d.id);
            die.add_murderid(d.murderer);
        }
        auto member = _members.find(d.id);
        if (!d.robot && member != _members.end() && member->second.alive) {
            member->second.alive = false;
            recordResult(member->second, d.finalMass, d.kills);
        }
    }
    if (die.userid_size() > 0) broadcast(Cmd::BroadSnakeDie, die);
    if (!ev.exits.empty()) {
        Snake::BroadExitRoom exit;
        for (sim::SnakeId id : ev.exits) exit.add_userid(id);
        broadcast(Cmd::BroadExitRoom, exit);
    }
    if (ev.timeUp) {
        Snake::BroadAllTimeUp up;
        up.set_ifend(true);
        broadcast(Cmd::BroadAllTimeUp, up);
    }
    if ((ev.timeUp || ev.sportDecided) && !_resultsClosed) {
        _resultsClosed = true;
        for (const sim::SnakeTotals& t : _world.totals()) {
            auto member = _members.find(t.id);
            if (t.robot || member == _members.end() || !member->second.alive) continue;
            member->second.alive = false;
            recordResult(member->second, t.mass, t.kills);
        }
        Log::info("room %d: match over", _id);
    }
}

// BroadMove differs per member (only the snakes near its view), while each snake's entry is the same for
// all of them. So every entry is serialised once per tick, and each member's message is put together from
// those bytes as the protocol-buffer encoding of BroadMove: repeated field 1 (snake, length-delimited),
// then field 2 (timeval). That keeps a tick's moves one copy per member instead of one message build each.
//
// A step falls due between two ticks and goes out with the next one, up to a tick after its scheduled time.
// The client moves the head to nextpos over the time left until nexttimeval, so each snake's steps are
// stamped from the sending tick: its last step reaches nextpos one step period after the tick, its earlier
// ones (a late tick catching up) keep their spacing before it. The message's timeval is the tick's time
// too, so the client (which adds the message's age) moves over exactly one step period. Snakes keep their
// step rhythm and rooms tick on a fixed grid, so the stamps stay 92 ms (46 ms boosted) apart.
void Room::sendMoves(const std::vector<sim::StepEvent>& steps, int64_t nowMs) {
    _stepShift.clear();
    for (const sim::StepEvent& s : steps) {
        const int64_t dueAt = s.nexttimeval - (s.boosting ? sim::Snake::kBoostStepMs : sim::Snake::kStepMs);
        _stepShift[s.id] = std::max<int64_t>(0, nowMs - dueAt);  // the last step of each snake decides
    }
    _stepBytes.resize(steps.size());
    Snake::Snake entry;
    for (size_t i = 0; i < steps.size(); ++i) {
        const sim::StepEvent& s = steps[i];
        entry.Clear();
        entry.set_userid(s.id);
        WireRecords::fillPoint(s.nextpos, entry.mutable_nextpos());
        entry.set_nexttimeval(s.nexttimeval + _stepShift[s.id]);
        entry.set_mess(static_cast<float>(s.mass));
        entry.set_proper_status(s.properStatus);
        _stepBytes[i].clear();
        entry.AppendToString(&_stepBytes[i]);
        auto member = _members.find(s.id);
        if (member != _members.end()) member->second.view = s.nextpos;
    }
    for (auto& item : _members) {
        Member& m = item.second;
        if (m.nearAge-- <= 0) {
            m.near.clear();  // snakesNear appends
            _world.snakesNear(m.view, _settings.viewHalfWidth, _settings.viewHalfHeight, m.near);
            std::sort(m.near.begin(), m.near.end());
            m.nearAge = kViewRefreshTicks - 1;
        }
        _frame.assign(FrameHeader::kSize, '\0');
        bool any = false;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].id != item.first && !std::binary_search(m.near.begin(), m.near.end(), steps[i].id)) continue;
            _frame += kMoveSnakeTag;
            appendVarint(_frame, _stepBytes[i].size());
            _frame += _stepBytes[i];
            any = true;
        }
        if (!any) continue;
        _frame += kMoveTimevalTag;
        appendVarint(_frame, static_cast<uint64_t>(nowMs));
        FrameHeader header;
        header.length = static_cast<int32_t>(_frame.size());
        header.cmdId = Cmd::BroadMove;
        if (!FrameHeader::isValidLength(header.length)) continue;
        header.write(&_frame[0]);
        m.conn->sendFrame(_frame);
    }
}
