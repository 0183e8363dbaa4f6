/*
 * Turns sheet plists into sprite frames that are looked up by name. A load finds the file, parses
 * it, chooses and loads the picture, checks every frame against the picture's size, and only then
 * adds anything to the shared maps. All sheets share one set of frame names, so a later frame
 * replaces an earlier one of the same name. The record of names per sheet both marks a sheet as
 * loaded and tells which frames to drop with it.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/render/PropertyList.h"
#include "engine/render/ResourceReader.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return load(plist, std::string()); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    return load(plist, textureFile);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string path = ResourceReader::fullPath(plist);
    // An empty path means the file was not found, which counts as not loaded.
    return !path.empty() && _framesBySheet.count(path) > 0;
}

bool SpriteFrameCache::load(const std::string& plist, const std::string& textureFile) {
    // Creates the entry on the first request and keeps it even when the load fails, so later
    // requests for the same name reuse it.
    FoundFile& found = _sheetByName[plist];
    if (!found.refresh(plist)) {
        log("SpriteFrameCache: sheet %s not found", plist.c_str());
        return false;
    }
    const std::string& path = found.path();
    // Keyed by full path, so two names that lead to the same file share one load. A textureFile
    // given for a sheet already loaded is not looked at.
    if (_framesBySheet.count(path)) return true;
    std::vector<uint8_t> bytes;
    if (!ResourceReader::read(path, bytes)) {
        log("SpriteFrameCache: cannot read %s", path.c_str());
        return false;
    }
    PlistValue root;
    std::string error;
    if (!PropertyList::parse(std::string(bytes.begin(), bytes.end()), root, error) || !root.isDict()) {
        // An empty error here means the text parsed but its root is not a dictionary.
        log("SpriteFrameCache: %s is not a sheet (%s)", path.c_str(), error.empty() ? "no root dict" : error.c_str());
        return false;
    }
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->isDict()) {
        log("SpriteFrameCache: %s has no frames", path.c_str());
        return false;
    }

    // The picture: as asked, else as the sheet names it (beside the plist first), else the plist's own stem.
    std::string picture = textureFile;
    if (picture.empty()) {
        const PlistValue* metadata = root.find("metadata");
        std::string named = metadata ? metadata->stringFor("textureFileName") : std::string();
        if (!named.empty()) {
            // For "ui/icons.plist" naming "icons.png", the picture in the plist's folder wins; if
            // there is none, the bare name goes through the normal search.
            std::string beside = ResourceReader::folderOf(plist) + named;
            picture = !ResourceReader::fullPath(beside).empty() ? beside : named;
        } else {
            size_t dot = plist.find_last_of('.');
            // "ui/icons.plist" gives "ui/icons.png", and a name without a dot just gets ".png"
            // added.
            picture = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
        }
    }
    Texture2D* texture = TextureCache::getInstance().addImage(picture);
    if (!texture) {
        log("SpriteFrameCache: %s: picture %s unusable", path.c_str(), picture.c_str());
        return false;
    }

    // Parse every frame before adding any, so a bad entry leaves the cache as it was.
    std::map<std::string, RefPtr<SpriteFrame>> parsed;
    for (const auto& entry : frames->dict) {
        const PlistValue& f = entry.second;
        Rect rect;
        Vec2 offset;
        Size sourceSize;
        // The rectangle is required, and an entry without a readable one fails the whole sheet. A
        // size of zero is accepted, a negative one is not.
        if (!f.isDict() || !PropertyList::parseRect(f.stringFor("frame"), rect) ||
            !(rect.size.width >= 0) || !(rect.size.height >= 0)) {
            log("SpriteFrameCache: %s: frame %s is malformed", path.c_str(), entry.first.c_str());
            return false;
        }
        bool rotated = f.boolFor("rotated", false);
        // Offset and source size are optional: an unreadable offset means centred, and an
        // unreadable or negative source size means untrimmed.
        if (!PropertyList::parsePoint(f.stringFor("offset", "{0,0}"), offset)) offset = Vec2();
        if (!PropertyList::parseSize(f.stringFor("sourceSize"), sourceSize) || !(sourceSize.width >= 0) ||
            !(sourceSize.height >= 0))
            sourceSize = rect.size;
        // The stored rectangle must lie inside the picture, or sprites would sample outside it.
        float storedW = rotated ? rect.size.height : rect.size.width;
        float storedH = rotated ? rect.size.width : rect.size.height;
        // Written so that a NaN fails it too (every comparison with NaN is false).
        if (!(rect.origin.x >= 0 && rect.origin.y >= 0 && rect.origin.x + storedW <= texture->getPixelsWide() &&
              rect.origin.y + storedH <= texture->getPixelsHigh())) {
            log("SpriteFrameCache: %s: frame %s lies outside the picture", path.c_str(), entry.first.c_str());
            return false;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, sourceSize);
        if (!frame) return false;
        parsed[entry.first] = frame;
    }
    // Creating this entry is what marks the sheet as loaded, so it has to wait until no failure
    // can follow. A sheet with no frames in it still counts as loaded.
    std::set<std::string>& names = _framesBySheet[path];
    for (auto& entry : parsed) {
        names.insert(entry.first);
        _frames[entry.first] = entry.second;
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // The name is not recorded under any sheet here, and a null frame is ignored.
    if (frame) _frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = _frames.find(name);
    return found == _frames.end() ? nullptr : found->second.get();
}

// The sheet stays marked as loaded, so getting the frame back from it means removing the sheet and
// loading it again.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { _frames.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string path = ResourceReader::fullPath(plist);
    auto found = _framesBySheet.find(path);
    if (found == _framesBySheet.end()) return;
    // Runs before the sheet's entry is erased, because the names being walked live in that entry.
    for (const std::string& name : found->second) _frames.erase(name);
    _framesBySheet.erase(found);
}

void SpriteFrameCache::removeSpriteFrames() {
    _frames.clear();
    _framesBySheet.clear();
    // Forgetting where sheets were found makes the next load look its file up afresh.
    _sheetByName.clear();
}

}  // namespace engine
