// The two catalogues that describe snakes: the skins ("skin/snake.skin.json": the frame sheet and, per skin,
// its frames and the food kinds it drops) and the trail effects ("effect/effect.json": effect id -> particle
// file). A match creates a snake for every spawn, so the files are parsed once and the result is shared; a
// file is read again only when the one the search paths find is another file or has been rewritten. Where a
// file is found is looked up again only when the search rules change (an update changes them) or while it is
// missing; otherwise the file found is only asked for its size and time, so that a use costs no look-up.
//
// The files are assets and may be damaged: a missing, oversized or malformed catalogue is logged with its
// name and reads as absent. Parsing is iterative, so deep nesting costs heap, never stack. Main thread only,
// like every snake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/io/FoundFile.h"

class SnakeCatalogue {
public:
    static constexpr const char* kSkinFile = "skin/snake.skin.json";
    static constexpr const char* kEffectFile = "effect/effect.json";
    // The real catalogues are a few kilobytes; a file past this is refused rather than read into memory.
    static constexpr long long kMaxFileBytes = 1 << 20;

    // One element of "skins", kept at its position in the array (the map keys food kinds by position, the
    // snakes find frames by "id"). Keys of the wrong type read as absent.
    struct Skin {
        bool hasId = false;  // an object with an int "id"
        int id = 0;
        bool hasHead = false;
        std::string head;
        std::vector<std::string> body;  // the string entries, in order
        std::vector<std::string> tail;
        bool hasFood = false;  // a non-empty "food" array
        int firstFood = 0;     // element 0, or 0 when it is not an int
        int lastFood = 0;      // the last element, likewise
        // What the shop shows: the price in gold, the frame of the preview picture in the "shopplist"
        // sheet, and the display name.
        int price = 0;
        std::string name;
        std::string chinesename;
    };

    // One element of "effects" as the shop lists it, in file order. Elements that are not objects with an
    // int "id" are left out.
    struct Effect {
        int id = 0;
        int price = 0;
        std::string name;  // the particle file of the preview
        int snakeid = 0;   // the skin shown under the preview
        std::string name2;  // display name
        std::string limitDays;  // rental-term text
    };

    // The catalogues as the search paths find them now.
    static const SnakeCatalogue& shared();
    // Forgets what was parsed; the next shared() reads the files again.
    static void purge();

    // The skin catalogue parsed and its root is an object.
    bool skinsLoaded() const { return _skinsLoaded; }
    // It also has a "skins" array.
    bool skinsListed() const { return _skinsListed; }
    bool hasPlist() const { return _hasPlist; }
    const std::string& plist() const { return _plist; }
    // The sprite-frame sheet of the shop's skin pictures; empty when the catalogue names none.
    const std::string& shopPlist() const { return _shopPlist; }
    const std::vector<Skin>& skins() const { return _skins; }
    // The first skin whose "id" is `id`; null when none is.
    const Skin* skinById(int id) const;

    // The effect catalogue parsed and its root is an object.
    bool effectsLoaded() const { return _effectsLoaded; }
    // Effect id -> particle file; the first entry for an id wins.
    using EffectTable = std::unordered_map<int, std::string>;
    const EffectTable& effects() const { return *_effects; }
    // The same table, for a holder that may outlive this read of the catalogue (a snake takes it without a
    // copy); never null.
    const std::shared_ptr<const EffectTable>& sharedEffects() const { return _effects; }
    const std::vector<Effect>& effectList() const { return _effectList; }

private:
    // Where a catalogue was read from, and which version of the file it was.
    struct Source {
        std::string path;  // empty when no file was found
        long long size = -1;
        int64_t modified = 0;
        bool operator==(const Source& o) const {
            return path == o.path && size == o.size && modified == o.modified;
        }
    };
    // Brings `file` and `source` up to date: where the file is, its size and time. Allocates nothing once
    // the path has been held.
    static void locate(const std::string& name, engine::FoundFile& file, Source& source);
    // The file's text; false (logged) when it is missing or too large.
    static bool readFile(const Source& source, const char* name, std::string& text);

    void loadSkins(const Source& source);
    void loadEffects(const Source& source);

    bool _skinsRead = false;
    bool _effectsRead = false;
    Source _skinSource;  // the versions read
    Source _effectSource;
    Source _skinFound;  // the versions found at the last use
    Source _effectFound;
    engine::FoundFile _skinFile;
    engine::FoundFile _effectFile;
    bool _skinsLoaded = false;
    bool _skinsListed = false;
    bool _hasPlist = false;
    std::string _plist;
    std::string _shopPlist;
    std::vector<Skin> _skins;
    bool _effectsLoaded = false;
    std::shared_ptr<const EffectTable> _effects = std::make_shared<const EffectTable>();
    std::vector<Effect> _effectList;
};
