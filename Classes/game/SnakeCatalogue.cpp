/*
 * Loads the skin and effect lists from two JSON files into one process-wide object. Each call to
 * shared() looks both files up again and reloads only the one whose source differs from the source
 * last read. A load clears its old data first, then passes the file through readFile and
 * parseObject, so a failure at either leaves that list empty and its loaded flag false. Entries
 * are read leniently: a missing or mistyped member gets a default instead of rejecting the file.
 */
#include "game/SnakeCatalogue.h"

#include <memory>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace {

std::unique_ptr<SnakeCatalogue>& sharedSlot() {
    static std::unique_ptr<SnakeCatalogue> catalogue;
    return catalogue;
}

// The text as a document whose root is an object; false, logged with the catalogue's name, otherwise.
// The iterative parser keeps its state on the heap: a file of nothing but nested brackets cannot exhaust the
// stack. The document's default allocator frees its values in blocks, so tearing a deep tree down does not
// recurse either.
bool parseObject(const std::string& text, const char* name, rapidjson::Document& doc) {
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError()) {
        engine::log("catalogue %s is malformed: %s (at byte %zu)\n", name,
                    rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        return false;
    }
    if (!doc.IsObject()) {
        engine::log("catalogue %s is malformed: its root is not an object\n", name);
        return false;
    }
    return true;
}

int intMember(const rapidjson::Value& object, const char* key) {
    return object.HasMember(key) && object[key].IsInt() ? object[key].GetInt() : 0;
}

std::string stringMember(const rapidjson::Value& object, const char* key) {
    return object.HasMember(key) && object[key].IsString() ? object[key].GetString() : std::string();
}

// Entries that are not strings are dropped and the later ones move up: ["a", 5, "b"] appends "a"
// and "b".
void appendStrings(const rapidjson::Value& object, const char* key, std::vector<std::string>& out) {
    if (!object.HasMember(key) || !object[key].IsArray()) return;
    for (const auto& entry : object[key].GetArray())
        if (entry.IsString()) out.push_back(entry.GetString());
}

}  // namespace

// A reload changes the same object in place, so the returned reference holds until purge(), but a
// Skin pointer taken earlier dangles once the skins are read again.
const SnakeCatalogue& SnakeCatalogue::shared() {
    static const std::string skinName(kSkinFile);
    static const std::string effectName(kEffectFile);
    std::unique_ptr<SnakeCatalogue>& catalogue = sharedSlot();
    if (!catalogue) catalogue = std::make_unique<SnakeCatalogue>();
    locate(skinName, catalogue->_skinFile, catalogue->_skinFound);
    locate(effectName, catalogue->_effectFile, catalogue->_effectFound);
    // The first use, another asset tree, or a file rewritten (an update): read what changed, once.
    if (!catalogue->_skinsRead || !(catalogue->_skinFound == catalogue->_skinSource))
        catalogue->loadSkins(catalogue->_skinFound);
    if (!catalogue->_effectsRead || !(catalogue->_effectFound == catalogue->_effectSource))
        catalogue->loadEffects(catalogue->_effectFound);
    return *catalogue;
}

// Ends every reference and Skin pointer handed out; the next shared() starts a new catalogue and
// reads both files.
void SnakeCatalogue::purge() { sharedSlot().reset(); }

void SnakeCatalogue::locate(const std::string& name, engine::FoundFile& file, Source& source) {
    file.refresh(name);
    source.path = file.path();
    source.size = file.size();
    source.modified = file.modified();
}

bool SnakeCatalogue::readFile(const Source& source, const char* name, std::string& text) {
    if (source.path.empty()) {
        engine::log("catalogue %s is missing\n", name);
        return false;
    }
    // Checked before the read, so an oversized file is never brought into memory; a file of
    // exactly kMaxFileBytes still passes.
    if (source.size > kMaxFileBytes) {
        engine::log("catalogue %s is too large: %lld bytes, at most %lld\n", name, source.size, kMaxFileBytes);
        return false;
    }
    bool ok = false;
    // An empty file that reads successfully passes here and is then refused by parseObject as
    // malformed.
    text = engine::FileUtils::getInstance()->getStringFromFile(source.path, &ok);
    if (!ok) {
        engine::log("catalogue %s cannot be read\n", name);
        return false;
    }
    return true;
}

void SnakeCatalogue::loadSkins(const Source& source) {
    // Marks an attempt, not a success. Set with the source before anything can fail, so that a
    // missing or malformed file is tried and logged once, not on every shared() call, until its
    // source changes.
    _skinsRead = true;
    _skinSource = source;
    _skinsLoaded = _skinsListed = _hasPlist = false;
    _plist.clear();
    _shopPlist.clear();
    _skins.clear();

    std::string text;
    rapidjson::Document doc;
    if (!readFile(source, kSkinFile, text) || !parseObject(text, kSkinFile, doc)) return;
    _skinsLoaded = true;
    // The flag tells an absent "plist" from an empty one; "shopplist" makes no such distinction.
    if (doc.HasMember("plist") && doc["plist"].IsString()) {
        _hasPlist = true;
        _plist = doc["plist"].GetString();
    }
    _shopPlist = stringMember(doc, "shopplist");
    if (!doc.HasMember("skins") || !doc["skins"].IsArray()) return;
    _skinsListed = true;
    for (const auto& element : doc["skins"].GetArray()) {
        // An element that is not an object still adds a default Skin, so an index in _skins equals
        // the position in the file's array.
        Skin skin;
        if (element.IsObject()) {
            if (element.HasMember("id") && element["id"].IsInt()) {
                skin.hasId = true;
                skin.id = element["id"].GetInt();
            }
            if (element.HasMember("head") && element["head"].IsString()) {
                skin.hasHead = true;
                skin.head = element["head"].GetString();
            }
            appendStrings(element, "body", skin.body);
            appendStrings(element, "tail", skin.tail);
            // Only the ends of the list count: [3, 5, 9] gives 3 and 9, [4] gives 4 twice. The
            // Empty() test also keeps the unsigned Size() - 1 from wrapping.
            if (element.HasMember("food") && element["food"].IsArray() && !element["food"].Empty()) {
                const auto& kinds = element["food"];
                const auto& last = kinds[kinds.Size() - 1];
                skin.hasFood = true;
                skin.firstFood = kinds[0].IsInt() ? kinds[0].GetInt() : 0;
                skin.lastFood = last.IsInt() ? last.GetInt() : 0;
            }
            skin.price = intMember(element, "price");
            skin.name = stringMember(element, "name");
            skin.chinesename = stringMember(element, "chinesename");
        }
        _skins.push_back(std::move(skin));
    }
}

void SnakeCatalogue::loadEffects(const Source& source) {
    _effectsRead = true;
    _effectSource = source;
    _effectsLoaded = false;
    // A new table, not the old one changed: snakes made from the last read keep theirs.
    auto table = std::make_shared<EffectTable>();
    // Put in place while still empty and filled through `table` below, so after a failed read no
    // entries of the previous file remain current.
    _effects = table;
    _effectList.clear();

    std::string text;
    rapidjson::Document doc;
    if (!readFile(source, kEffectFile, text) || !parseObject(text, kEffectFile, doc)) return;
    _effectsLoaded = true;
    if (!doc.HasMember("effects") || !doc["effects"].IsArray()) return;
    for (const auto& e : doc["effects"].GetArray()) {
        // The list needs just an integer id, the table a "usename" string too: an entry with id 7
        // and no "usename" is listed but has no table entry. Repeated ids all stay in the list.
        if (e.IsObject() && e.HasMember("id") && e["id"].IsInt()) {
            Effect effect;
            effect.id = e["id"].GetInt();
            effect.price = intMember(e, "price");
            effect.name = stringMember(e, "name");
            effect.snakeid = intMember(e, "snakeid");
            effect.name2 = stringMember(e, "name2");
            effect.limitDays = stringMember(e, "limitDays");
            _effectList.push_back(std::move(effect));
        }
        if (!e.IsObject() || !e.HasMember("id") || !e["id"].IsInt() || !e.HasMember("usename") ||
            !e["usename"].IsString())
            continue;
        table->emplace(e["id"].GetInt(), e["usename"].GetString());  // the first entry for an id wins
    }
}

// The first match in file order wins. Testing hasId keeps an entry without an id from matching
// through its default value.
const SnakeCatalogue::Skin* SnakeCatalogue::skinById(int id) const {
    for (const Skin& skin : _skins)
        if (skin.hasId && skin.id == id) return &skin;
    return nullptr;
}
