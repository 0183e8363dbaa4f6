// Sprite frames by name, loaded from sheet plists ("<name>.plist" beside its picture). Loading a sheet
// twice costs nothing (not even a look-up of its file while the search rules stay the same); a malformed
// sheet adds no frame at all.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/io/FoundFile.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& getInstance();

    // Adds every frame of the sheet; the picture is the sheet's metadata textureFileName (beside the plist),
    // else the plist's name with ".png". False, with a log line, when the sheet or its picture is unusable.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when no loaded sheet holds the name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    bool load(const std::string& plist, const std::string& textureFile);

    std::map<std::string, RefPtr<SpriteFrame>> _frames;
    std::map<std::string, std::set<std::string>> _framesBySheet;  // full plist path -> its frame names
    std::map<std::string, FoundFile> _sheetByName;  // the name a sheet was asked for -> where it was found
};

}  // namespace engine
