// The windowed backend: an SDL window drawn through SDL_Renderer (accelerated where the machine has it,
// software otherwise), with the mouse as touch 0, touch-screen fingers as further touches, Escape as Back.
// Textures are uploaded the first time they are drawn and again whenever their pixels change. SDL's
// renderers blend straight alpha, so textures go up un-premultiplied and each blend function is mapped to
// the straight-alpha factors that give the same picture. Presents wait for the display's vertical refresh
// where the renderer offers it. A frame whose draw list, clear colour and texture pixels equal the last
// one's is not drawn again: the window already shows it, and an idle screen then costs almost nothing.
//
// Where the renderer itself draws on the CPU (SDL's software renderer, or OpenGL on a software rasteriser
// such as llvmpipe, the usual case on a machine with no GPU) the engine's own rasteriser draws the frame,
// several times faster than SDL's per-triangle path there, and the window shows it as one picture.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class SdlBackend : public Backend, public TextureHandleOwner {
public:
    SdlBackend();  // out of line: SDL's vertex type is complete only there
    ~SdlBackend() override;

    const char* name() const override { return "sdl"; }
    bool open(int width, int height, const std::string& title) override;
    void close() override;
    Size screenSize() const override;

    void pollEvents(std::vector<InputEvent>& out) override;
    void render(const DrawList& list, const Color4B& clearColor) override;
    // Uploads the texture, unless frames are drawn by the engine's rasteriser (then none is uploaded).
    void prepareTexture(Texture2D* texture) override;
    bool renderToTexture(Texture2D* target, const DrawList& list, const Color4B& clearColor) override;
    // The last frame as the software rasteriser draws it from the same list: exact, and independent of what
    // the window's renderer allows reading back.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;

    void startTextInput() override;
    void stopTextInput() override;

    void setWindowStyle(const WindowStyle& style) override;
    void setPresentOnRequest(bool on) override { _presentOnRequest = on; }
    void presentFrame() override;
    bool lastFrameSyncedToDisplay() const override { return _lastPresentSynced; }
    bool presentsWithVsync() const { return _vsync; }
    // Frames are drawn by the engine's rasteriser and shown as one picture. Chosen when the window opens,
    // from the renderer; a test may choose the other way afterwards to try both.
    bool drawsFramesInSoftware() const { return _softwareFrames; }
    void setDrawFramesInSoftware(bool on) {
        _softwareFrames = on;
        _mustRedraw = true;
    }
    // Frames actually drawn and presented (an unchanged frame is not).
    uint64_t presentedFrames() const { return _presented; }

    void textureDestroyed(Texture2D* texture, void* handle) override;

private:
    void applyWindowStyle();
    // Whether the renderer draws on the CPU (then our rasteriser draws the frames).
    bool rendererIsSoftware(const char* rendererName, uint32_t flags) const;
    void presentSoftwareFrame(const DrawList& list, const Color4B& clearColor);
    // Draws the list through SDL's renderer, collecting the textures drawn and their pixel versions.
    void drawWithRenderer(const DrawList& list, const Color4B& clearColor, std::vector<RefPtr<Texture2D>>& keep,
                          std::vector<uint64_t>& versions);
    // Whether the list, the clear colour and every texture's pixels are those of the frame on screen.
    bool sameAsShown(const DrawList& list, const Color4B& clearColor) const;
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
    bool _vsync = false;             // the renderer presents in step with the display's refresh
    bool _lastPresentSynced = false;
    bool _presentOnRequest = false;
    bool _presentHeld = false;  // a drawn frame waits for presentFrame()
    uint64_t _presented = 0;
    bool _mustRedraw = true;         // the window lost its picture (exposed, resized) or none was drawn yet
    bool _softwareFrames = false;
    Image _frame;                        // the software-drawn frame, premultiplied (opaque, so also straight)
    bool _softwareFrameDrawn = false;    // _frame holds the last frame drawn
    SDL_Texture* _frameTexture = nullptr;  // the window-sized picture it is shown through
    WindowStyle _style;
    // Geometry of the batch being drawn, kept between batches so that its storage is reused.
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;

    // The last frame's list and the textures it draws (kept alive for readPixels) with the pixel version
    // each had when it was drawn.
    DrawList _lastList;
    Color4B _lastClear;
    std::vector<RefPtr<Texture2D>> _lastTextures;
    std::vector<uint64_t> _lastVersions;
};

}  // namespace engine
