/*
 * Copies accounts, snakes, food and bullets into protobuf messages that the caller owns. Nested
 * points all go through fillPoint, and the account overload without a time reads the wall clock
 * and calls the other. Articles and body points are appended, so filling the same message twice
 * would list them twice.
 */
#include "WireRecords.h"

#include "ServerClock.h"
#include "room/Outfit.h"

void WireRecords::fillPlayer(const Account& a, int64_t wallNowMs, Snake::Player* out) {
    out->set_userid(a.userId);
    out->set_nickname(a.nickname);
    out->set_money(a.gold);
    out->set_sex(a.sex);
    for (const OwnedArticle& owned : a.articles) {
        // expiresAt 0 marks an article without an end. A rental that ends exactly at wallNowMs is
        // already over.
        if (owned.expiresAt && owned.expiresAt <= wallNowMs) continue;
        Snake::Article* article = out->add_article();
        article->set_articleid(owned.articleId);
        // The division rounds down: 1999 ms gives 1 second. An article without an end leaves the
        // field unset.
        if (owned.expiresAt) article->set_exceed_time(owned.expiresAt / ServerClock::kMsPerSecond);
    }
    out->set_portraiturl(a.portraitUrl);
    out->set_accounttype(a.accountType);
    // Takes the same wallNowMs as the article list above, so both judge rentals at one moment.
    const Outfit outfit = Outfit::worn(a, wallNowMs);
    out->set_curskin(outfit.skin);
    out->set_curvision(outfit.effect);
}

void WireRecords::fillPlayer(const Account& a, Snake::Player* out) { fillPlayer(a, ServerClock::wallMs(), out); }

void WireRecords::fillPlayer(const sim::SnakeView& s, Snake::Player* out) {
    out->set_userid(s.id);
    out->set_nickname(s.nickname);
    out->set_curskin(s.skin);
    out->set_curvision(s.effect);
}

void WireRecords::fillPoint(const sim::Vec2& p, Snake::Point* out) {
    out->set_x(p.x);
    out->set_y(p.y);
}

void WireRecords::fillSnake(const sim::SnakeView& s, Snake::Snake* out) {
    out->set_userid(s.id);
    for (const sim::Vec2& p : s.pos) fillPoint(p, out->add_pos());
    out->set_mess(static_cast<float>(s.mass));
    out->set_skin(s.skin);
    fillPoint(s.nextpos, out->mutable_nextpos());
    out->set_nexttimeval(s.nexttimeval);
    out->set_killcount(s.kills);
    out->set_unbeattime(s.unbeatMs);
    out->set_proper_status(s.properStatus);
    // The client gives a snake a trail only when the field is present; effect 0 is "none".
    if (s.effect) out->set_vision_status(s.effect);
}

void WireRecords::fillFood(const sim::FoodItem& f, Snake::Food* out) {
    out->set_foodid(f.id);
    fillPoint(f.point, out->mutable_point());
    out->set_mess(static_cast<float>(f.value));
    out->set_type(f.kind);
    // Food that no snake shed goes out without a userid.
    if (f.shedder != sim::kNoSnake) out->set_userid(f.shedder);
}

void WireRecords::fillBullet(const sim::BulletView& b, Snake::Bullet* out) {
    out->set_userid(b.shooter);
    fillPoint(b.now, out->mutable_now_position());
    fillPoint(b.end, out->mutable_end_position());
    out->set_speed(b.speed);
    out->set_bulletid(b.bulletId);
}
