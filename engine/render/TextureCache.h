// Textures loaded from files, kept by full path so that every sprite of one picture shares one texture
// (and so one draw batch).
#pragma once

#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    // The texture of a picture named through the search paths; loads it the first time, and works out then
    // whether it is opaque (a scan of its pixels the first draw would otherwise make). Null, with a log
    // line, when the file is missing or is not a picture.
    Texture2D* addImage(const std::string& name);
    // A texture decoded from bytes (a downloaded picture), kept under `key`; null when not a picture.
    Texture2D* addImage(const uint8_t* data, size_t size, const std::string& key);
    Texture2D* getTextureForKey(const std::string& nameOrKey) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& nameOrKey);
    void removeAllTextures();
    size_t size() const { return _textures.size(); }
    template <class Visit>
    void forEachTexture(Visit visit) const {
        for (const auto& entry : _textures) visit(entry.second.get());
    }

private:
    TextureCache() = default;
    std::map<std::string, RefPtr<Texture2D>> _textures;
};

}  // namespace engine
