// The headless backend: every frame is drawn by the software rasteriser into a picture in memory, so
// screenshots and pixel tests work with no display at all.
#pragma once

#include "engine/backend/Backend.h"
#include "engine/render/Image.h"

namespace engine {

class OffscreenBackend : public Backend {
public:
    const char* name() const override { return "offscreen"; }
    bool open(int width, int height, const std::string& title) override;
    void close() override;
    Size screenSize() const override;

    // No input arrives on a surface nobody sees; tests inject events above the backend.
    void pollEvents(std::vector<InputEvent>& out) override {}
    void render(const DrawList& list, const Color4B& clearColor) override;
    bool renderToTexture(Texture2D* target, const DrawList& list, const Color4B& clearColor) override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;

    // The last frame, premultiplied.
    const Image& frame() const { return _frame; }

private:
    Image _frame;
};

}  // namespace engine
