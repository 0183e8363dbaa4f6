// What the engine needs of a platform: a surface to render the frame's draw list on, and the input that
// arrived since the last frame. One backend is chosen at start-up (`sdl` window, `offscreen` software
// surface, `none`); everything above this interface is the same code in each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

class DrawList;
class Texture2D;

struct InputEvent {
    enum class Type { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyPressed, KeyReleased, TextInput,
                      ScreenResized, FileDropped, Quit };
    Type type = Type::Quit;
    int id = 0;              // touch id; the mouse is touch 0
    Vec2 point;              // screen pixels, y down
    int keyCode = 0;         // engine key codes (KeyCode in event/)
    std::string text;        // TextInput: UTF-8; FileDropped: the file's path
    int width = 0, height = 0;  // ScreenResized: new size in pixels
};

// How a desktop window presents itself. The title replaces the view's name in the title bar; the icon is
// straight-alpha RGBA rows, top row first (empty for none); the window cannot be made smaller than the
// minimum (0 for no limit).
struct WindowStyle {
    std::string title;
    std::vector<uint8_t> iconRgba;
    int iconWidth = 0, iconHeight = 0;
    int minWidth = 0, minHeight = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* name() const = 0;
    // Opens the surface at the given pixel size; false when the platform refuses.
    virtual bool open(int width, int height, const std::string& title) = 0;
    virtual void close() {}
    virtual Size screenSize() const = 0;

    virtual void pollEvents(std::vector<InputEvent>& out) = 0;
    // Clears to the colour, draws the list and shows the result.
    virtual void render(const DrawList& list, const Color4B& clearColor) = 0;
    // False for a backend whose render() never looks at the list: the Director then does not build one for
    // it, which is most of a frame's cost beyond the game itself.
    virtual bool readsDrawList() const { return true; }
    // Makes now what this backend keeps of a texture to draw it (a GPU copy), which the first frame that
    // draws the texture would otherwise make; nothing for a backend that draws from the pixels themselves.
    virtual void prepareTexture(Texture2D* texture) {}
    // Draws a list into a texture's pixels instead of the screen (render textures). The list's vertices
    // are in the target's pixels, y down. False when this backend draws nothing.
    virtual bool renderToTexture(Texture2D* target, const DrawList& list, const Color4B& clearColor) = 0;
    // The last rendered frame as straight-alpha RGBA rows, top row first. False when nothing is drawn.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;

    virtual void startTextInput() {}
    virtual void stopTextInput() {}

    // Applies now if the surface is open, else when it opens. Backends without a window ignore it.
    virtual void setWindowStyle(const WindowStyle& style) {}
    // When on, a render() that is not paced by vertical sync draws the frame but shows it only at
    // presentFrame(): the frame loop then shows frames on its own schedule, however long each took to draw.
    virtual void setPresentOnRequest(bool on) {}
    // Shows the frame the last render() drew and held back; nothing when none is held.
    virtual void presentFrame() {}
    // True when the last render() presented a new picture with vertical sync on, so that the display's
    // refresh (where the display really has one) paced that frame. False when nothing was presented or
    // presents do not wait: the frame loop then paces itself.
    virtual bool lastFrameSyncedToDisplay() const { return false; }
};

// Creates the backend named "sdl", "offscreen" or "none"; null for an unknown name.
std::unique_ptr<Backend> createBackend(const std::string& name);

}  // namespace engine
