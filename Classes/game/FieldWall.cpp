#include "game/FieldWall.h"

#include <new>

#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using engine::Vec2;

namespace {

// One edge: the middle of its side of the field, the way out of the field, and the turn (degrees
// clockwise) that points the picture's top (drawn for the top edge) that way.
struct Edge {
    float x, y;  // in field sizes
    Vec2 outward;
    float rotation;
};
const Edge kEdges[] = {
    {0.5f, 1.f, Vec2(0, 1), 0.f},    // north
    {1.f, 0.5f, Vec2(1, 0), 90.f},   // east
    {0.5f, 0.f, Vec2(0, -1), 180.f}, // south
    {0.f, 0.5f, Vec2(-1, 0), 270.f}, // west
};

}  // namespace

FieldWall* FieldWall::create(float fieldSize) {
    auto* wall = new (std::nothrow) FieldWall();
    if (wall && wall->init(fieldSize)) {
        wall->autorelease();
        return wall;
    }
    delete wall;
    return nullptr;
}

bool FieldWall::init(float fieldSize) {
    if (!engine::Node::init()) return false;
    engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(kImage);
    if (!texture) return true;
    // Repeated along the edge only; across it the picture is shown once.
    engine::Texture2D::TexParams params;
    params.linear = true;
    params.repeatS = true;
    params.repeatT = false;
    texture->setTexParameters(params);
    const float across = static_cast<float>(texture->getPixelsHigh());
    // Each band runs past both corners by the body's depth, so the corners are closed.
    const float along = fieldSize + 2 * kBodyRows;
    // The picture's centre row sits this far out from the edge, so that the body ends on the edge.
    const float centreOut = kBodyRows - across / 2;
    for (const Edge& edge : kEdges) {
        engine::Sprite* band = engine::Sprite::createWithTexture(texture, engine::Rect(0, 0, along, across));
        if (!band) continue;
        band->setPosition(Vec2(edge.x * fieldSize, edge.y * fieldSize) + edge.outward * centreOut);
        band->setRotation(edge.rotation);
        addChild(band);
    }
    return true;
}
