// The wall round the square field, drawn so that a snake heading for the edge sees it coming from half a
// screen away: beyond each edge a band of hazard stripes, on the edge a bright rim, and inside it a red glow
// that fades over the last units of the field. It only draws; the map decides who dies on it.
#pragma once

#include "engine/scene/Node.h"

class FieldWall : public engine::Node {
public:
    static constexpr const char* kImage = "game/wall.png";
    // Rows of the picture that lie beyond the edge: the wall's body. The rows below it (rim, then glow)
    // lie inside the field.
    static constexpr float kBodyRows = 44.f;
    // Just above the field's tiles (5) and under food (10) and snakes.
    static constexpr int kZOrder = 6;

    // A wall round [0, fieldSize] x [0, fieldSize]; a node without children if the picture is missing.
    static FieldWall* create(float fieldSize);
    bool init(float fieldSize);

private:
    FieldWall() = default;
};
