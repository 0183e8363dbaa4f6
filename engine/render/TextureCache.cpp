/*
 * Maps a string key to one shared texture and holds a reference to it, so the texture stays loaded
 * until it is removed here, even when nothing else uses it. Pictures from files are keyed by
 * resolved path and decoded bytes by the caller's key, both in the same map. The pointers handed
 * out carry no reference of their own.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/render/ResourceReader.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    std::string path = ResourceReader::fullPath(name);
    if (path.empty()) {
        log("TextureCache: picture %s not found", name.c_str());
        return nullptr;
    }
    auto found = _textures.find(path);
    if (found != _textures.end()) return found->second.get();
    std::vector<uint8_t> data;
    if (!ResourceReader::read(path, data)) {
        log("TextureCache: cannot read %s", path.c_str());
        return nullptr;
    }
    Image image;
    if (!image.initWithBytes(data.data(), data.size(), path)) return nullptr;
    Texture2D* texture = Texture2D::create(image);
    if (!texture) return nullptr;
    texture->setPath(path);
    texture->isOpaque();  // worked out while the picture loads, not on the frame that first draws it
    // Stored only once loading has succeeded, so a failure leaves no entry and the next call tries
    // again.
    _textures[path] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(const uint8_t* data, size_t size, const std::string& key) {
    // A known key returns the old texture without looking at `data`; new bytes under that key take
    // effect only after the old entry is removed.
    auto found = _textures.find(key);
    if (found != _textures.end()) return found->second.get();
    Image image;
    if (!image.initWithBytes(data, size, key)) return nullptr;
    Texture2D* texture = Texture2D::create(image);
    if (!texture) return nullptr;
    texture->setPath(key);
    texture->isOpaque();
    _textures[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& nameOrKey) const {
    // The literal key goes first because textures made from bytes have keys that need not be
    // paths.
    auto found = _textures.find(nameOrKey);
    if (found != _textures.end()) return found->second.get();
    std::string path = ResourceReader::fullPath(nameOrKey);
    found = path.empty() ? _textures.end() : _textures.find(path);
    return found == _textures.end() ? nullptr : found->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.get() == texture) it = _textures.erase(it);
        else ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& nameOrKey) {
    if (_textures.erase(nameOrKey) > 0) return;
    std::string path = ResourceReader::fullPath(nameOrKey);
    if (!path.empty()) _textures.erase(path);
}

void TextureCache::removeAllTextures() { _textures.clear(); }

}  // namespace engine
