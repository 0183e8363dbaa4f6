// A layer that fills its content rectangle with one colour (backdrops, dimming panels). Its opacity is the
// colour's alpha.
#pragma once

#include "engine/render/DrawList.h"
#include "engine/scene/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    ENGINE_CREATE_FUNC(LayerColor)
    // Transparent black over the whole design area.
    bool init() override;
    // The colour over the whole design area.
    bool init(const Color4B& color);
    bool init(const Color4B& color, float width, float height);

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void draw(DrawList& list, const AffineTransform& nodeToScreen) override;

private:
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
