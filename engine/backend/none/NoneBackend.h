// The backend that draws nothing and reports no input: simulations, benchmarks and most tests. It keeps
// the surface size it was opened with so that the view's geometry is the same as with a window.
#pragma once

#include "engine/backend/Backend.h"

namespace engine {

class NoneBackend : public Backend {
public:
    const char* name() const override { return "none"; }
    bool open(int width, int height, const std::string& title) override;
    Size screenSize() const override { return _size; }
    void pollEvents(std::vector<InputEvent>& out) override {}
    void render(const DrawList& list, const Color4B& clearColor) override { ++_framesRendered; }
    bool readsDrawList() const override { return false; }
    bool renderToTexture(Texture2D* target, const DrawList& list, const Color4B& clearColor) override {
        return false;
    }
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override { return false; }

    // Frames handed to render(), for tests of the loop.
    uint64_t framesRendered() const { return _framesRendered; }

private:
    Size _size;
    uint64_t _framesRendered = 0;
};

}  // namespace engine
