/*
 * Shows draw lists in an SDL window and translates SDL events into engine input. render() does
 * nothing when the list equals the last one drawn. Otherwise it draws through SDL's renderer with
 * an SDL copy of each texture or, where that renderer would itself run on the CPU, lets the
 * engine's rasteriser make the picture and uploads it whole. The result is presented at once or
 * held for presentFrame(). The last list, clear colour, textures and versions are kept for the
 * comparison, and readPixels() can redraw from them.
 */
#include "engine/backend/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/event/KeyCode.h"
#include "engine/render/SoftwareRasterizer.h"

namespace engine {

namespace {

// Factor of the straight-alpha blend that matches a premultiplied one: the premultiplied "one" on colour
// is straight "source alpha"; the other factors read the same either way.
SDL_BlendFactor colourFactor(BlendFunc::Factor f, bool isSource) {
    switch (f) {
        case BlendFunc::Zero: return SDL_BLENDFACTOR_ZERO;
        // As a source factor, One expects colour already multiplied by alpha. The colours given to
        // SDL are straight, so the blend multiplies instead: red 200 at alpha 128 contributes
        // about 100.
        case BlendFunc::One: return isSource ? SDL_BLENDFACTOR_SRC_ALPHA : SDL_BLENDFACTOR_ONE;
        case BlendFunc::SrcAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFunc::OneMinusSrcAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFunc::DstAlpha: return SDL_BLENDFACTOR_DST_ALPHA;
        case BlendFunc::OneMinusDstAlpha: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
        case BlendFunc::SrcColor: return SDL_BLENDFACTOR_SRC_COLOR;
        case BlendFunc::OneMinusSrcColor: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case BlendFunc::DstColor: return SDL_BLENDFACTOR_DST_COLOR;
        case BlendFunc::OneMinusDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    }
    return SDL_BLENDFACTOR_ONE;
}

// For the alpha channel a colour factor means the matching alpha, so the two kinds share a case.
// One stays One here, because alpha itself is the same in straight and premultiplied form.
SDL_BlendFactor alphaFactor(BlendFunc::Factor f) {
    switch (f) {
        case BlendFunc::Zero: return SDL_BLENDFACTOR_ZERO;
        case BlendFunc::One: return SDL_BLENDFACTOR_ONE;
        case BlendFunc::SrcAlpha: case BlendFunc::SrcColor: return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFunc::OneMinusSrcAlpha: case BlendFunc::OneMinusSrcColor: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFunc::DstAlpha: case BlendFunc::DstColor: return SDL_BLENDFACTOR_DST_ALPHA;
        case BlendFunc::OneMinusDstAlpha: case BlendFunc::OneMinusDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    }
    return SDL_BLENDFACTOR_ONE;
}

// The predefined mode with the same colour result, for renderers without custom blending.
SDL_BlendMode nearestPredefined(const BlendFunc& b) {
    if (b.dst == BlendFunc::Zero) return SDL_BLENDMODE_NONE;
    if (b.dst == BlendFunc::One) return SDL_BLENDMODE_ADD;
    if (b.src == BlendFunc::DstColor || b.src == BlendFunc::Zero) return SDL_BLENDMODE_MOD;
    return SDL_BLENDMODE_BLEND;
}

// Keys not listed give None, which pollEvents() drops. On a French layout the key in the W
// position prints Z and still steers as W, while the key that prints W gives None.
int keyFor(const SDL_Keysym& keysym) {
    // Steering letters by where they sit, whatever the layout prints on them.
    switch (keysym.scancode) {
        case SDL_SCANCODE_W: return static_cast<int>(KeyCode::W);
        case SDL_SCANCODE_A: return static_cast<int>(KeyCode::A);
        case SDL_SCANCODE_S: return static_cast<int>(KeyCode::S);
        case SDL_SCANCODE_D: return static_cast<int>(KeyCode::D);
        default: break;
    }
    switch (keysym.sym) {
        case SDLK_ESCAPE: case SDLK_AC_BACK: return static_cast<int>(KeyCode::Back);
        case SDLK_BACKSPACE: return static_cast<int>(KeyCode::Backspace);
        case SDLK_TAB: return static_cast<int>(KeyCode::Tab);
        case SDLK_RETURN: case SDLK_KP_ENTER: return static_cast<int>(KeyCode::Enter);
        case SDLK_SPACE: return static_cast<int>(KeyCode::Space);
        case SDLK_LEFT: return static_cast<int>(KeyCode::Left);
        case SDLK_RIGHT: return static_cast<int>(KeyCode::Right);
        case SDLK_UP: return static_cast<int>(KeyCode::Up);
        case SDLK_DOWN: return static_cast<int>(KeyCode::Down);
        case SDLK_MENU: return static_cast<int>(KeyCode::Menu);
        case SDLK_LSHIFT: case SDLK_RSHIFT: return static_cast<int>(KeyCode::Shift);
        case SDLK_1: case SDLK_KP_1: return static_cast<int>(KeyCode::Digit1);
        case SDLK_2: case SDLK_KP_2: return static_cast<int>(KeyCode::Digit2);
        case SDLK_3: case SDLK_KP_3: return static_cast<int>(KeyCode::Digit3);
    }
    return static_cast<int>(KeyCode::None);
}

// Names of OpenGL renderers that draw on the CPU.
const char* const kSoftwareGlRenderers[] = {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"};
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// Divides the colour by its alpha, rounding to nearest: 64 at alpha 128 gives (64 * 255 + 64) /
// 128 = 128. The cap at 255 covers a colour brighter than its alpha, and alpha 0 is answered first
// because it cannot be divided by.
SDL_Color unpremultiplied(const Color4B& c) {
    if (c.a == 0) return SDL_Color{0, 0, 0, 0};
    auto un = [&](uint8_t v) { return static_cast<Uint8>(std::min(255, (v * 255 + c.a / 2) / c.a)); };
    return SDL_Color{un(c.r), un(c.g), un(c.b), c.a};
}

}  // namespace

SdlBackend::SdlBackend() = default;
SdlBackend::~SdlBackend() { close(); }

// A call while the window is open keeps that window and ignores the new size and title. Each
// failure undoes the steps before it, so open() can be tried again.
bool SdlBackend::open(int width, int height, const std::string& title) {
    if (_window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("sdl backend: no video (%s)", SDL_GetError());
        return false;
    }
    // Touch screens report fingers; the mouse is reported on its own, so no synthetic events either way.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE);
    if (!_window) {
        log("sdl backend: cannot open a window (%s)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // Each try asks for less than the one before: hardware with vertical sync, software with
    // vertical sync, then software alone.
    _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    if (!_renderer) _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    if (!_renderer) {
        log("sdl backend: no renderer (%s)", SDL_GetError());
        SDL_DestroyWindow(_window);
        _window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_RendererInfo info{};
    // Goes by what the renderer reports, since the flag given at creation was only a request.
    _vsync = SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // A display that names no refresh rate (a virtual one) has no refresh to wait for, whatever the renderer
    // pretends: its presents would wait on some timer of their own and fight the frame schedule.
    SDL_DisplayMode mode{};
    if (_vsync && (SDL_GetWindowDisplayMode(_window, &mode) != 0 || mode.refresh_rate <= 0)) {
        SDL_RenderSetVSync(_renderer, 0);
        _vsync = false;
        log("sdl backend: the display names no refresh rate; frames keep their own schedule");
    }
    // Needs the renderer to exist already, because the check may ask its GL context.
    _softwareFrames = rendererIsSoftware(info.name, info.flags);
    log("sdl backend: renderer %s, %s%s", info.name ? info.name : "?",
        _vsync ? "presents with vertical sync" : "no vertical sync",
        _softwareFrames ? ", frames drawn by the engine's rasteriser" : "");
    // The size kept is the renderer's real output in pixels, which may differ from the size asked
    // for.
    SDL_GetRendererOutputSize(_renderer, &_width, &_height);
    // SDL 2 may switch text input on together with video; here it stays off until
    // startTextInput().
    SDL_StopTextInput();
    // Nothing has been drawn in this window yet, so even an empty first list must not be taken for
    // one already shown.
    _mustRedraw = true;
    // A style set before the window existed was only stored.
    applyWindowStyle();
    return true;
}

// The renderer's own flag settles it first. A renderer whose name does not begin with "opengl"
// then counts as hardware, and a GL one (the prefix also covers "opengles2") is judged by the name
// GL gives. When GL gives no name the answer is false, and frames go through SDL's renderer.
bool SdlBackend::rendererIsSoftware(const char* rendererName, uint32_t flags) const {
    if (flags & SDL_RENDERER_SOFTWARE) return true;
    if (!rendererName || std::strncmp(rendererName, "opengl", 6) != 0) return false;
    // The renderer's context is current now; GL names the rasteriser behind it.
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    for (const char* software : kSoftwareGlRenderers)
        if (std::strstr(reinterpret_cast<const char*>(name), software)) return true;
    return false;
}

// Rasterises the list, uploads the picture and copies it over the whole output. Showing it is
// still left to presentFrame().
void SdlBackend::presentSoftwareFrame(const DrawList& list, const Color4B& clearColor) {
    // The image and its texture must match the output size, so a resize replaces both. The drawn
    // flag falls with them, or readPixels() would hand out the new, still undrawn image.
    if (_frame.width() != _width || _frame.height() != _height) {
        _frame = Image(_width, _height);
        _softwareFrameDrawn = false;
        if (_frameTexture) SDL_DestroyTexture(_frameTexture);
        _frameTexture = nullptr;
    }
    if (!_frameTexture) {
        _frameTexture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, _width, _height);
        if (!_frameTexture) {
            log("sdl backend: cannot make the %dx%d frame picture (%s)", _width, _height, SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(_frameTexture, SDL_BLENDMODE_NONE);
        // Shown pixel for pixel: no filtering to pay for.
        SDL_SetTextureScaleMode(_frameTexture, SDL_ScaleModeNearest);
    }
    // The clear colour is opaque, so every pixel is, and premultiplied equals straight.
    Color4B opaque = clearColor;
    opaque.a = 255;
    SoftwareRasterizer::clearAndDraw(_frame, opaque, list);
    _softwareFrameDrawn = true;
    // The last argument is the length of a row in bytes, four for each pixel.
    SDL_UpdateTexture(_frameTexture, nullptr, _frame.pixels().data(), _width * 4);
    // SDL_RenderCopy respects the clip rectangle, and the picture must cover everything.
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_RenderCopy(_renderer, _frameTexture, nullptr, nullptr);
}

void SdlBackend::setWindowStyle(const WindowStyle& style) {
    _style = style;
    applyWindowStyle();
}

void SdlBackend::applyWindowStyle() {
    // Without a window the style just waits in _style until open() applies it.
    if (!_window) return;
    if (!_style.title.empty()) SDL_SetWindowTitle(_window, _style.title.c_str());
    // SDL will read this many bytes from the array, so an icon of any other length is ignored: 32
    // by 32 needs exactly 4096. The sides are widened before multiplying so that the product is
    // not computed in int.
    const size_t iconBytes = static_cast<size_t>(_style.iconWidth) * static_cast<size_t>(_style.iconHeight) * 4;
    if (iconBytes > 0 && _style.iconRgba.size() == iconBytes) {
        // SDL copies the pixels; the surface only borrows ours for the call.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(_style.iconRgba.data(), _style.iconWidth,
                                                               _style.iconHeight, 32, _style.iconWidth * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
        if (icon) {
            SDL_SetWindowIcon(_window, icon);
            SDL_FreeSurface(icon);
        } else {
            log("sdl backend: cannot use the window icon (%s)", SDL_GetError());
        }
    }
    // SDL accepts a minimum only with both sides above zero, so a style that sets one side sets no
    // limit.
    if (_style.minWidth > 0 && _style.minHeight > 0) {
        SDL_SetWindowMinimumSize(_window, _style.minWidth, _style.minHeight);
        int w = 0, h = 0;
        SDL_GetWindowSize(_window, &w, &h);
        // Only the side that is too small grows: a 500x900 window with a minimum of 640x480
        // becomes 640x900.
        if (w < _style.minWidth || h < _style.minHeight)
            SDL_SetWindowSize(_window, std::max(w, _style.minWidth), std::max(h, _style.minHeight));
    }
}

// Textures go before the renderer that owns them, and the renderer before its window. Calling it
// again, or without a window, does nothing harmful, because every handle is null by then.
void SdlBackend::close() {
    for (Texture2D* texture : _uploaded) {
        SDL_DestroyTexture(static_cast<SDL_Texture*>(texture->backendHandle(this)));
        // The texture may outlive this backend and must not keep a handle that has been destroyed.
        texture->clearBackendHandle();
    }
    _uploaded.clear();
    // Dropping these references may delete textures, and textureDestroyed() erases from _uploaded,
    // so it waits until the loop over that set is done.
    _lastTextures.clear();
    _lastVersions.clear();
    _lastList.clear();
    _lastPresentSynced = false;
    _presentHeld = false;
    if (_frameTexture) SDL_DestroyTexture(_frameTexture);
    _frameTexture = nullptr;
    _frame = Image();
    _softwareFrameDrawn = false;
    _softwareFrames = false;
    if (_renderer) SDL_DestroyRenderer(_renderer);
    // The video subsystem is given back only along with a window; a failed open() has already
    // given it back itself.
    if (_window) {
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    _renderer = nullptr;
    _window = nullptr;
}

Size SdlBackend::screenSize() const { return Size(static_cast<float>(_width), static_cast<float>(_height)); }

// _uploaded holds plain pointers, so a dying texture must leave it, or close() would follow a
// pointer to freed memory.
void SdlBackend::textureDestroyed(Texture2D* texture, void* handle) {
    if (handle) SDL_DestroyTexture(static_cast<SDL_Texture*>(handle));
    _uploaded.erase(texture);
}

void SdlBackend::prepareTexture(Texture2D* texture) {
    // When the engine's rasteriser draws the frames it reads the texture's own pixels, and an SDL
    // copy would never be used.
    if (texture && _renderer && !_softwareFrames) handleFor(texture);
}

// Returns the SDL copy of a texture, making or refreshing it when there is none or when its
// version is behind the texture's. Null means the texture has no pixels or SDL refused, and the
// caller leaves the batch out.
SDL_Texture* SdlBackend::handleFor(Texture2D* texture) {
    SDL_Texture* handle = static_cast<SDL_Texture*>(texture->backendHandle(this));
    if (handle && texture->backendHandleVersion() == texture->version()) return handle;
    const Image& image = texture->image();
    if (image.empty()) return nullptr;
    if (handle) {
        int w = 0, h = 0;
        SDL_QueryTexture(handle, nullptr, nullptr, &w, &h);
        // An SDL texture cannot change size. One of the right size is kept and only gets new
        // pixels.
        if (w != image.width() || h != image.height()) {
            SDL_DestroyTexture(handle);
            handle = nullptr;
        }
    }
    if (!handle) {
        handle = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width(), image.height());
        if (!handle) {
            log("sdl backend: cannot make a %dx%d texture (%s)", image.width(), image.height(), SDL_GetError());
            return nullptr;
        }
    }
    // SDL's blend modes, as chosen in applyBlend(), expect straight alpha, while the engine's
    // image is premultiplied.
    std::vector<uint8_t> straight = image.straightRGBA();
    SDL_UpdateTexture(handle, nullptr, straight.data(), image.width() * 4);
    SDL_SetTextureScaleMode(handle, texture->getTexParameters().linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // Recording the version is what lets the next call return the copy without uploading again.
    texture->setBackendHandle(this, handle, texture->version());
    _uploaded.insert(texture);
    return handle;
}

bool SdlBackend::applyBlend(SDL_Texture* texture, const BlendFunc& blend) {
    SDL_BlendMode mode;
    // Both alpha modes end up the same, because texture pixels and vertex colours reach SDL
    // straight, whichever form the engine's blend was written for.
    if (blend == BlendFunc::ALPHA_PREMULTIPLIED || blend == BlendFunc::ALPHA_NON_PREMULTIPLIED) mode = SDL_BLENDMODE_BLEND;
    else if (blend == BlendFunc::DISABLE) mode = SDL_BLENDMODE_NONE;
    else
        mode = SDL_ComposeCustomBlendMode(colourFactor(blend.src, true), colourFactor(blend.dst, false),
                                          SDL_BLENDOPERATION_ADD, alphaFactor(blend.src), alphaFactor(blend.dst),
                                          SDL_BLENDOPERATION_ADD);
    // Without a texture the renderer's draw blend mode applies, which is the one
    // SDL_RenderGeometry uses for plain coloured triangles.
    int failed = texture ? SDL_SetTextureBlendMode(texture, mode) : SDL_SetRenderDrawBlendMode(_renderer, mode);
    if (failed != 0) {
        // Logged once for this backend, since the refusal would come back with every such batch of
        // every frame.
        if (!_customBlendWarned) {
            log("sdl backend: this renderer has no custom blending; using the nearest predefined mode");
            _customBlendWarned = true;
        }
        SDL_BlendMode fallback = nearestPredefined(blend);
        if (texture) SDL_SetTextureBlendMode(texture, fallback);
        else SDL_SetRenderDrawBlendMode(_renderer, fallback);
    }
    return true;
}

// Gathers the batch's quads into one indexed triangle list and draws them with a single call. The
// two arrays are members so that their memory is reused from batch to batch.
void SdlBackend::drawBatch(const DrawList& list, const DrawBatch& batch, SDL_Texture* texture, const Texture2D* source) {
    _vertices.clear();
    _indices.clear();
    const bool repeats = source && (source->getTexParameters().repeatS || source->getTexParameters().repeatT);
    auto push = [&](const Vertex& v, float u, float tv) {
        SDL_Vertex out;
        out.position = SDL_FPoint{v.x, v.y};
        out.color = unpremultiplied(v.color);
        out.tex_coord = SDL_FPoint{u, tv};
        _vertices.push_back(out);
    };
    auto pushQuad = [&](const Vertex& tl, const Vertex& bl, const Vertex& tr, const Vertex& br) {
        int base = static_cast<int>(_vertices.size());
        push(tl, tl.u, tl.v);
        push(bl, bl.u, bl.v);
        push(tr, tr.u, tr.v);
        push(br, br.u, br.v);
        // Corners are pushed as top left, bottom left, top right, bottom right, so these are two
        // triangles sharing the diagonal from bottom left to top right. A quad costs four vertices
        // and six indices.
        const int order[6] = {0, 1, 2, 2, 1, 3};
        for (int k : order) _indices.push_back(base + k);
    };
    for (size_t i = 0; i < batch.quadCount; ++i) {
        const Quad& q = list.quads()[batch.firstQuad + i];
        float uMin = std::min({q.tl.u, q.bl.u, q.tr.u, q.br.u}), uMax = std::max({q.tl.u, q.bl.u, q.tr.u, q.br.u});
        float vMin = std::min({q.tl.v, q.bl.v, q.tr.v, q.br.v}), vMax = std::max({q.tl.v, q.bl.v, q.tr.v, q.br.v});
        // A quad that stays inside the picture needs no cutting, even when its texture repeats.
        if (!repeats || (uMin >= 0 && uMax <= 1 && vMin >= 0 && vMax <= 1)) {
            pushQuad(q.tl, q.bl, q.tr, q.br);
            continue;
        }
        // SDL's renderers clamp texture coordinates, so a repeating quad is cut into one piece per tile of the
        // picture. The quad is a parallelogram whose texture coordinates run along its sides.
        float du = q.tr.u - q.tl.u, dv = q.bl.v - q.tl.v;
        // Both are divisors in at() below.
        if (du == 0 || dv == 0) continue;
        // The whole-numbered tiles the quad touches, the end excluded: u from 0.5 to 2.25 gives
        // tiles 0, 1 and 2, cut into 0.5..1, 1..2 and 2..2.25. Rounding down also serves negative
        // coordinates, where -0.25 belongs to tile -1.
        int i0 = static_cast<int>(std::floor(uMin)), i1 = static_cast<int>(std::ceil(uMax));
        int j0 = static_cast<int>(std::floor(vMin)), j1 = static_cast<int>(std::ceil(vMax));
        for (int j = j0; j < j1; ++j) {
            for (int k = i0; k < i1; ++k) {
                float ua = std::max(uMin, static_cast<float>(k)), ub = std::min(uMax, static_cast<float>(k + 1));
                float va = std::max(vMin, static_cast<float>(j)), vb = std::min(vMax, static_cast<float>(j + 1));
                auto at = [&](float u, float v) {
                    // How far the point lies along the top side (s) and the left side (t). On a
                    // quad 100 pixels wide with u from 0 to 2, u = 1 gives s = 0.5, which is 50
                    // pixels from the left.
                    float s = (u - q.tl.u) / du, t = (v - q.tl.v) / dv;
                    Vertex out = q.tl;
                    out.x = q.tl.x + (q.tr.x - q.tl.x) * s + (q.bl.x - q.tl.x) * t;
                    out.y = q.tl.y + (q.tr.y - q.tl.y) * s + (q.bl.y - q.tl.y) * t;
                    // Taking the tile's number away brings the coordinate back into 0..1, where
                    // clamping does no harm.
                    out.u = u - static_cast<float>(k);
                    out.v = v - static_cast<float>(j);
                    return out;
                };
                Vertex tl = at(ua, va), bl = at(ua, vb), tr = at(ub, va), br = at(ub, vb);
                float minX = std::min({tl.x, bl.x, tr.x, br.x}), maxX = std::max({tl.x, bl.x, tr.x, br.x});
                float minY = std::min({tl.y, bl.y, tr.y, br.y}), maxY = std::max({tl.y, bl.y, tr.y, br.y});
                // Pieces wholly off the screen are dropped, so a large tiled background costs
                // little more than what is visible.
                if (maxX < 0 || maxY < 0 || minX > static_cast<float>(_width) || minY > static_cast<float>(_height)) continue;
                pushQuad(tl, bl, tr, br);
            }
        }
    }
    // Every quad may have been skipped above.
    if (_vertices.empty()) return;
    // The renderer keeps the clip of the batch before, so a batch without one (a negative index)
    // has to clear it.
    if (batch.clip >= 0) {
        const Rect& r = list.clips()[static_cast<size_t>(batch.clip)];
        SDL_Rect clip{static_cast<int>(std::lround(r.minX())), static_cast<int>(std::lround(r.minY())),
                      static_cast<int>(std::lround(r.size.width)), static_cast<int>(std::lround(r.size.height))};
        SDL_RenderSetClipRect(_renderer, &clip);
    } else {
        SDL_RenderSetClipRect(_renderer, nullptr);
    }
    SDL_RenderGeometry(_renderer, texture, _vertices.data(), static_cast<int>(_vertices.size()), _indices.data(),
                       static_cast<int>(_indices.size()));
}

// True only when drawing would give the picture already drawn. A wrong true would leave an old
// picture on the screen, while a wrong false costs just one redraw, so values are compared
// exactly, with no tolerance. Counts and batches come before the vertices, which are the longest
// part.
bool SdlBackend::sameAsShown(const DrawList& list, const Color4B& clearColor) const {
    if (_mustRedraw || clearColor != _lastClear) return false;
    const auto& quads = list.quads();
    const auto& shownQuads = _lastList.quads();
    const auto& batches = list.batches();
    const auto& shownBatches = _lastList.batches();
    const auto& clips = list.clips();
    const auto& shownClips = _lastList.clips();
    if (quads.size() != shownQuads.size() || batches.size() != shownBatches.size() || clips.size() != shownClips.size())
        return false;
    for (size_t i = 0; i < batches.size(); ++i) {
        const DrawBatch& a = batches[i];
        const DrawBatch& b = shownBatches[i];
        if (a.texture != b.texture || a.blend != b.blend || a.clip != b.clip || a.firstQuad != b.firstQuad ||
            a.quadCount != b.quadCount)
            return false;
    }
    // The textures drawn last time are still held, so an equal pointer is the same texture; its pixels
    // may have changed since (a label's new text, a render texture), which its version tells.
    size_t drawn = 0;
    // `drawn` counts textured batches alone, because the kept lists have no entry for the others:
    // batches with texture A, no texture and texture B use entries 0 and 1.
    for (const DrawBatch& batch : batches) {
        if (!batch.texture) continue;
        if (drawn >= _lastVersions.size() || _lastTextures[drawn].get() != batch.texture ||
            _lastVersions[drawn] != batch.texture->version())
            return false;
        ++drawn;
    }
    auto sameVertex = [](const Vertex& a, const Vertex& b) {
        return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.color == b.color;
    };
    for (size_t i = 0; i < quads.size(); ++i) {
        const Quad& a = quads[i];
        const Quad& b = shownQuads[i];
        if (!sameVertex(a.tl, b.tl) || !sameVertex(a.bl, b.bl) || !sameVertex(a.tr, b.tr) || !sameVertex(a.br, b.br))
            return false;
    }
    // A batch holds only the index of its clip, so the rectangles themselves have to be compared
    // as well.
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].origin != shownClips[i].origin || clips[i].size != shownClips[i].size) return false;
    }
    return true;
}

void SdlBackend::render(const DrawList& list, const Color4B& clearColor) {
    // Cleared before any return, so that a skipped frame is reported as not synced and the frame
    // loop paces itself.
    _lastPresentSynced = false;
    if (!_renderer) return;
    if (sameAsShown(list, clearColor)) return;
    std::vector<RefPtr<Texture2D>> keep;
    std::vector<uint64_t> versions;
    if (_softwareFrames) {
        // The references keep these textures alive until the next drawn frame, so no new texture
        // can take over an old address and pass for it in sameAsShown(), and readPixels() can
        // still draw the last list.
        for (const DrawBatch& batch : list.batches()) {
            if (!batch.texture) continue;
            keep.emplace_back(batch.texture);
            versions.push_back(batch.texture->version());
        }
        presentSoftwareFrame(list, clearColor);
    } else {
        drawWithRenderer(list, clearColor, keep, versions);
    }
    _presentHeld = true;
    // Holding back is only for frames without vertical sync. With it the present waits for the
    // display by itself, so the frame is shown at once.
    if (!_presentOnRequest || _vsync) presentFrame();
    _mustRedraw = false;
    _lastList = list;
    _lastClear = clearColor;
    // The previous frame's references move into `keep` and are released on return, after the new
    // ones are in place, so a texture used by both frames is held throughout.
    _lastTextures.swap(keep);
    _lastVersions.swap(versions);
}

// Presents a drawn frame at most once: SDL leaves the back buffer undefined after a present, so
// presenting again without drawing could show anything.
void SdlBackend::presentFrame() {
    if (!_renderer || !_presentHeld) return;
    SDL_RenderPresent(_renderer);
    _presentHeld = false;
    ++_presented;
    _lastPresentSynced = _vsync;
}

// Draws the batches in list order, so later ones cover earlier ones. Fills `keep` and `versions`
// with one entry for each textured batch in that same order, which sameAsShown() relies on.
void SdlBackend::drawWithRenderer(const DrawList& list, const Color4B& clearColor, std::vector<RefPtr<Texture2D>>& keep,
                                  std::vector<uint64_t>& versions) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(_renderer);
    for (const DrawBatch& batch : list.batches()) {
        SDL_Texture* handle = nullptr;
        if (batch.texture) {
            keep.emplace_back(batch.texture);
            versions.push_back(batch.texture->version());
            handle = handleFor(batch.texture);
            // The texture was recorded before this, so a batch that cannot be drawn still has its
            // entry and the later ones stay in step.
            if (!handle) continue;
        }
        applyBlend(handle, batch.blend);
        drawBatch(list, batch, handle, batch.texture);
    }
}

// Drawn on the CPU whichever way frames are made, so the texture's own pixels remain the source.
// The new version then makes handleFor() refresh the SDL copy when the texture is next drawn.
bool SdlBackend::renderToTexture(Texture2D* target, const DrawList& list, const Color4B& clearColor) {
    if (!target || target->image().empty()) return false;
    SoftwareRasterizer::clearAndDraw(target->mutableImage(), clearColor, list);
    target->pixelsChanged();
    return true;
}

// Reads nothing back from SDL. It returns the rasteriser's last frame when there is one of the
// current size, and otherwise rasterises the remembered list again. With a hardware renderer the
// result may therefore differ slightly from the window, and after a resize it is the old list at
// the new size.
bool SdlBackend::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!_renderer || _width <= 0 || _height <= 0) return false;
    if (_softwareFrames && _softwareFrameDrawn && _frame.width() == _width && _frame.height() == _height) {
        rgba = _frame.straightRGBA();
        width = _width;
        height = _height;
        return true;
    }
    Image frame(_width, _height);
    SoftwareRasterizer::clearAndDraw(frame, _lastClear, _lastList);
    rgba = frame.straightRGBA();
    width = _width;
    height = _height;
    return true;
}

void SdlBackend::startTextInput() { SDL_StartTextInput(); }
void SdlBackend::stopTextInput() { SDL_StopTextInput(); }

// Gives the engine's small id for an SDL finger, or -1 for an unknown finger when `create` is
// false. Ids start at 1 because 0 is the mouse. With 1 and 3 in use, the next finger gets 2.
int SdlBackend::touchIdFor(int64_t finger, bool create) {
    auto found = _fingers.find(finger);
    if (found != _fingers.end()) return found->second;
    if (!create) return -1;
    // The lowest id no finger holds now, so ids stay small and are reused like a phone's.
    int id = 1;
    for (;;) {
        bool taken = false;
        for (const auto& entry : _fingers) taken = taken || entry.second == id;
        if (!taken) break;
        ++id;
    }
    _fingers[finger] = id;
    return id;
}

// Empties SDL's queue, appending to `out` in order of arrival without clearing it. Events with no
// engine meaning add nothing.
void SdlBackend::pollEvents(std::vector<InputEvent>& out) {
    if (!_window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        InputEvent ev;
        switch (e.type) {
            case SDL_QUIT:
                ev.type = InputEvent::Type::Quit;
                out.push_back(ev);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                if ((e.type == SDL_MOUSEBUTTONDOWN) == _mouseDown) break;  // a press we never saw begin
                _mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
                ev.type = _mouseDown ? InputEvent::Type::TouchBegan : InputEvent::Type::TouchEnded;
                ev.id = 0;
                ev.point = Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                out.push_back(ev);
                break;
            case SDL_MOUSEMOTION:
                // Moving the mouse with no button down is not a touch.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
                ev.type = InputEvent::Type::TouchMoved;
                ev.id = 0;
                ev.point = Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                out.push_back(ev);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Only a finger going down may create an id; a move or lift of a finger that was
                // never seen is dropped.
                int id = touchIdFor(static_cast<int64_t>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                ev.type = e.type == SDL_FINGERDOWN   ? InputEvent::Type::TouchBegan
                          : e.type == SDL_FINGERUP ? InputEvent::Type::TouchEnded
                                                   : InputEvent::Type::TouchMoved;
                ev.id = id;
                // SDL gives finger positions as a share of the window, so 0.5 on a width of 800 is
                // pixel 400.
                ev.point = Vec2(e.tfinger.x * static_cast<float>(_width), e.tfinger.y * static_cast<float>(_height));
                // The event already carries the id, which is free for the next finger from here
                // on.
                if (e.type == SDL_FINGERUP) _fingers.erase(static_cast<int64_t>(e.tfinger.fingerId));
                out.push_back(ev);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                int code = keyFor(e.key.keysym);
                if (code == static_cast<int>(KeyCode::None)) break;
                // SDL repeats the key-down event while a key is held, and each repeat is passed on
                // as another KeyPressed.
                ev.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyPressed : InputEvent::Type::KeyReleased;
                ev.keyCode = code;
                out.push_back(ev);
                break;
            }
            case SDL_DROPFILE:
                if (!e.drop.file) break;
                ev.type = InputEvent::Type::FileDropped;
                ev.text = e.drop.file;
                // SDL hands over ownership of the path, which may be freed now that `text` has its
                // own copy.
                SDL_free(e.drop.file);
                out.push_back(ev);
                break;
            case SDL_TEXTINPUT:
                ev.type = InputEvent::Type::TextInput;
                ev.text = e.text.text;
                out.push_back(ev);
                break;
            case SDL_WINDOWEVENT:
                // The window system may have thrown our picture away: the next frame is drawn whatever it holds.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    _mustRedraw = true;
                // Sent for every change of size, whether by the user or by the program, as when
                // applyWindowStyle() enlarges the window.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    _mustRedraw = true;
                    // Asked of the renderer because the event gives the size in window units,
                    // while the engine works in output pixels.
                    SDL_GetRendererOutputSize(_renderer, &_width, &_height);
                    ev.type = InputEvent::Type::ScreenResized;
                    ev.width = _width;
                    ev.height = _height;
                    out.push_back(ev);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace engine
