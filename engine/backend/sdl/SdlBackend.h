// The windowed backend: an SDL window drawn through SDL_Renderer (accelerated where the machine has it,
// software otherwise), with the mouse as touch 0, touch-screen fingers as further touches, Escape as Back.
// Textures are uploaded the first time they are drawn and again whenever their pixels change. SDL's
// renderers blend straight alpha, so textures go up un-premultiplied and each blend function is mapped to
// the straight-alpha factors that give the same picture.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture2D.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlBackend : public Backend, public TextureHandleOwner {
public:
    SdlBackend() = default;
    ~SdlBackend() override;

    const char* name() const override { return "sdl"; }
    bool open(int width, int height, const std::string& title) override;
    void close() override;
    Size screenSize() const override;

    void pollEvents(std::vector<InputEvent>& out) override;
    void render(const DrawList& list, const Color4B& clearColor) override;
    bool renderToTexture(Texture2D* target, const DrawList& list, const Color4B& clearColor) override;
    // The last frame as the software rasteriser draws it from the same list: exact, and independent of what
    // the window's renderer allows reading back.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;

    void startTextInput() override;
    void stopTextInput() override;

    void textureDestroyed(Texture2D* texture, void* handle) override;

private:
    SDL_Texture* handleFor(Texture2D* texture);
    bool applyBlend(SDL_Texture* texture, const BlendFunc& blend);
    void drawBatch(const DrawList& list, const DrawBatch& batch, SDL_Texture* texture, const Texture2D* source);
    int touchIdFor(int64_t finger, bool create);

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    int _width = 0, _height = 0;
    bool _mouseDown = false;
    std::map<int64_t, int> _fingers;  // SDL finger id -> engine touch id (1 and up; 0 is the mouse)
    std::set<Texture2D*> _uploaded;
    bool _customBlendWarned = false;

    // The last frame's list and the textures it draws, kept alive for readPixels.
    DrawList _lastList;
    Color4B _lastClear;
    std::vector<RefPtr<Texture2D>> _lastTextures;
};

}  // namespace engine
