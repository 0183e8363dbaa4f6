// A picture ready to draw. Its pixels stay on the CPU as premultiplied RGBA (the software rasteriser
// samples them directly and render textures write into them); a backend that draws on a GPU or through
// SDL_Renderer keeps its own copy as a handle created the first time it draws the texture and refreshed
// whenever the pixels' version changes.
#pragma once

#include <cstddef>  // before Ref.h, which uses size_t
#include <cstdint>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"

namespace engine {

class Texture2D;

// A backend that made a handle for a texture hears when the texture goes, so it can free the handle.
class TextureHandleOwner {
public:
    virtual ~TextureHandleOwner() = default;
    virtual void textureDestroyed(Texture2D* texture, void* handle) = 0;
};

class Texture2D : public Ref {
public:
    // How the texture is sampled: linear or nearest filtering, and repeat (instead of clamping) across each axis,
    // which lets one tile cover a texture rectangle larger than the picture.
    struct TexParams {
        bool linear = true;
        bool repeatS = false;
        bool repeatT = false;
        bool operator==(const TexParams& o) const {
            return linear == o.linear && repeatS == o.repeatS && repeatT == o.repeatT;
        }
    };

    ENGINE_CREATE_FUNC(Texture2D)
    ~Texture2D() override;

    bool init() { return true; }
    bool init(const Image& image);
    // A transparent texture of the given pixel size (render targets, labels).
    bool init(int width, int height);

    bool initWithImage(const Image& image);
    // Decodes PNG or JPEG bytes; false when they are not a picture.
    bool initWithData(const uint8_t* data, size_t size);

    int getPixelsWide() const { return _image.width(); }
    int getPixelsHigh() const { return _image.height(); }
    Size getContentSize() const { return Size(static_cast<float>(_image.width()), static_cast<float>(_image.height())); }

    const Image& image() const { return _image; }
    // For writers of the pixels (render targets): call pixelsChanged() after writing.
    Image& mutableImage() { return _image; }
    void pixelsChanged() { ++_version; }
    // Grows whenever the pixels change, so a backend knows when its copy is stale.
    uint64_t version() const { return _version; }
    // Every texel fully opaque (a field's background, a photo): drawn over, such a picture hides what is
    // below it, so the rasteriser copies instead of blending. Worked out once per version of the pixels;
    // not to be called while another thread draws with the texture.
    bool isOpaque() const;

    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return _params; }
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    // The handle a backend made for this texture, or null when `owner` has none (or another backend owns it).
    void* backendHandle(const TextureHandleOwner* owner) const { return _handleOwner == owner ? _handle : nullptr; }
    uint64_t backendHandleVersion() const { return _handleVersion; }
    // Records the handle `owner` made for pixels of `version`; the previous owner, if another, is told to free its own.
    void setBackendHandle(TextureHandleOwner* owner, void* handle, uint64_t version);
    // Forgets the handle without notifying anyone (the owner is freeing it itself).
    void clearBackendHandle();

    // Where the texture came from (the full path, or empty), for logs and the cache.
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

protected:
    Texture2D() = default;

private:
    Image _image;
    TexParams _params;
    uint64_t _version = 1;
    mutable uint64_t _opaqueVersion = 0;  // the version _opaque was worked out for; 0 = never
    mutable bool _opaque = false;
    std::string _path;
    TextureHandleOwner* _handleOwner = nullptr;
    void* _handle = nullptr;
    uint64_t _handleVersion = 0;
};

}  // namespace engine
