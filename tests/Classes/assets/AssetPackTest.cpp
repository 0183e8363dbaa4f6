// The shipped asset tree: every file the game asks for by name is there and readable in the format its
// name says, the sprite sheets hold the frames the catalogues name, the catalogues follow the rules the
// game relies on (skin ids equal positions, robot effects 500..507), and the two text tables read back
// through the game's own scanner with the number of entries the screens look up.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CommStr.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Png, Jpeg, Sheet, Particle, Json, Mp3, Ogg, Text };

struct Asset {
    const char* path;
    Kind kind;
    int width = 0;  // 0: any size
    int height = 0;
};

// Every name the game loads, by screen. Sheets named inside the skin catalogue and the trail effects'
// particle files are checked from the catalogues below, since the catalogue is what names them.
const Asset kAssets[] = {
    // application entry, play scenes, controls, world, food, power-ups
    {"music/bg0.mp3", Kind::Mp3}, {"music/bg1.mp3", Kind::Mp3}, {"music/bg2.mp3", Kind::Mp3}, {"music/bg3.mp3", Kind::Mp3},
    {"music/killing.ogg", Kind::Ogg}, {"music/bekilled.ogg", Kind::Ogg},
    {"game/circle.png", Kind::Png}, {"game/ctrbt.png", Kind::Png}, {"game/speed.png", Kind::Png},
    {"game/unbt0.png", Kind::Png}, {"game/unbt1.png", Kind::Png}, {"game/unbt2.png", Kind::Png},
    {"game/bt0.png", Kind::Png}, {"game/bt1.png", Kind::Png}, {"game/bt2.png", Kind::Png}, {"game/notice.png", Kind::Png},
    {"map_01.png", Kind::Png}, {"game/gear.png", Kind::Png}, {"game/scene_rocket.png", Kind::Png},
    {"node/node.plist", Kind::Sheet}, {"skin/snake.skin.json", Kind::Json}, {"effect/effect.json", Kind::Json},
    {"effect/002_wudi.plist", Kind::Particle}, {"effect/003_citie.plist", Kind::Particle}, {"effect/004_daodan.plist", Kind::Particle},
    // in-match HUD and game-over panel
    {"game/num.png", Kind::Png, 286, 35}, {"game/green.png", Kind::Png}, {"game/yellow.png", Kind::Png}, {"game/red.png", Kind::Png},
    {"game/opacity.png", Kind::Png}, {"game/1.png", Kind::Png}, {"game/2.png", Kind::Png}, {"game/3.png", Kind::Png},
    {"share/bounced/white_bg.png", Kind::Png}, {"share/button/red_btn.png", Kind::Png},
    {"gameover/share.png", Kind::Png}, {"gameover/back.png", Kind::Png}, {"gameover/replay.png", Kind::Png},
    // main menu, button bar, mode selection
    {"main/background.png", Kind::Png, 1280, 720}, {"main/head.png", Kind::Png}, {"main/headbg.png", Kind::Png},
    {"main/moneyground.png", Kind::Png}, {"main/money.png", Kind::Png}, {"main/mail.png", Kind::Png},
    {"main/setting.png", Kind::Png}, {"main/rule.png", Kind::Png}, {"main/rank.png", Kind::Png}, {"main/shop.png", Kind::Png},
    {"mail/notice.png", Kind::Png}, {"friend/friend.png", Kind::Png},
    {"main/single_endlessmodel.png", Kind::Png}, {"main/single_limitmodel.png", Kind::Png},
    {"main/endlessmodel.png", Kind::Png}, {"main/limitmodel.png", Kind::Png}, {"main/sportmodel.png", Kind::Png},
    // sport waiting room and notices
    {"notice.png", Kind::Png}, {"friend/accept.png", Kind::Png, 94, 37}, {"share/button/close_btn2.png", Kind::Png},
    {"ready.png", Kind::Png}, {"account/whitebackground.png", Kind::Png}, {"friend/1.png", Kind::Png},
    {"share/button/green9btn.png", Kind::Png}, {"share/button/green_btn.png", Kind::Png}, {"share/button/grey9btn.png", Kind::Png},
    // start screen
    {"start_vellLogo.png", Kind::Png}, {"warn.png", Kind::Png, 1280, 720}, {"start/background.png", Kind::Png},
    {"start/process.png", Kind::Png}, {"start/logo.png", Kind::Png},
    // shop
    {"share/button/back.png", Kind::Png}, {"shop/text_bg1.png", Kind::Png}, {"shop/coin1.png", Kind::Png},
    {"rank/ranktype1.png", Kind::Png}, {"rank/rankgreen1.png", Kind::Png}, {"shop/skin_bg.png", Kind::Png},
    {"shop/skin_bg2.png", Kind::Png}, {"shop/effect_bg.png", Kind::Png}, {"shop/effect_bg2.png", Kind::Png},
    {"shop/text_bg2.png", Kind::Png}, {"shop/text_bg3.png", Kind::Png}, {"shop/coin2.png", Kind::Png},
    // rank board
    {"rank/mail_background.png", Kind::Png}, {"rank/mail_top.png", Kind::Png}, {"rank/ranktype2.png", Kind::Png},
    {"rank/ranktype3.png", Kind::Png}, {"rank/endless_select.png", Kind::Png}, {"rank/endless_unselect.png", Kind::Png},
    {"rank/limit_select.png", Kind::Png}, {"rank/limit_unselect.png", Kind::Png}, {"rank/sport_select.png", Kind::Png},
    {"rank/sport_unselect.png", Kind::Png}, {"rank/myrank.png", Kind::Png}, {"rank/1.png", Kind::Png},
    {"rank/2.png", Kind::Png}, {"rank/3.png", Kind::Png},
    // friends
    {"friend/addfriend.png", Kind::Png}, {"friend/2.png", Kind::Png}, {"friend/qrcode_bg.png", Kind::Png},
    {"friend/scan.png", Kind::Png}, {"friend/male.png", Kind::Png}, {"friend/female.png", Kind::Png},
    {"friend/online.png", Kind::Png}, {"friend/offline.png", Kind::Png}, {"friend/circle.png", Kind::Png},
    {"friend/circle_on.png", Kind::Png}, {"friend/ignore.png", Kind::Png},
    // mail
    {"mail/mail1.png", Kind::Png}, {"mail/mail_empty.png", Kind::Png}, {"mail/background.png", Kind::Png},
    {"mail/mail.png", Kind::Png}, {"share/bounced/cutoffline.png", Kind::Png}, {"share/bounced/top_bg.png", Kind::Png},
    {"mail/money.png", Kind::Png}, {"share/text.png", Kind::Png}, {"share/button/close_btn1.png", Kind::Png},
    // profile
    {"account/account.png", Kind::Png}, {"account/woman.png", Kind::Png}, {"account/man.png", Kind::Png},
    {"account/greybackground.png", Kind::Png}, {"account/endlessmodle.png", Kind::Png}, {"account/limitmodle.png", Kind::Png},
    {"account/sportmodle.png", Kind::Png}, {"account/inputdata.png", Kind::Png}, {"account/change.png", Kind::Png},
    {"share/button/check_btn1.png", Kind::Png}, {"share/button/check_btn2.png", Kind::Png},
    // settings and rules
    {"setting/music.png", Kind::Png}, {"setting/account.png", Kind::Png}, {"setting/control.png", Kind::Png},
    {"setting/control_left.png", Kind::Png}, {"setting/control_right.png", Kind::Png},
    {"rule/rule1.jpg", Kind::Jpeg, 1280, 720}, {"rule/rule2.jpg", Kind::Jpeg, 1280, 720}, {"rule/rule3.jpg", Kind::Jpeg, 1280, 720},
    // text tables
    {"setting.ini", Kind::Text}, {"robotname.txt", Kind::Text},
};

// Cap insets (x, y, width, height) the screens stretch these pictures with; the centre rectangle must lie
// inside the picture. ("friend/accept.png" is also cut with 10,10,40,30 by the friends screen while the
// waiting room takes its 94 x 37 rectangle; the engine clamps that one, so it is not listed.)
struct Insets {
    const char* path;
    int x, y, w, h;
};
const Insets kInsets[] = {
    {"share/bounced/white_bg.png", 13, 13, 5, 5}, {"share/bounced/top_bg.png", 13, 13, 5, 5},
    {"share/bounced/cutoffline.png", 0, 0, 1, 5}, {"notice.png", 13, 13, 5, 5}, {"notice.png", 15, 15, 10, 10},
    {"account/whitebackground.png", 13, 13, 5, 5}, {"account/greybackground.png", 13, 13, 5, 5},
    {"account/inputdata.png", 13, 13, 5, 5}, {"friend/1.png", 13, 13, 5, 5}, {"friend/1.png", 10, 10, 40, 30},
    {"friend/2.png", 10, 10, 40, 30}, {"share/button/green9btn.png", 10, 10, 5, 5}, {"share/text.png", 13, 13, 5, 5},
    {"rank/mail_background.png", 5, 5, 1, 1}, {"rank/mail_top.png", 5, 5, 1, 1}, {"rank/myrank.png", 13, 13, 5, 5},
    {"shop/skin_bg.png", 15, 15, 10, 10}, {"shop/skin_bg2.png", 15, 15, 10, 10}, {"shop/effect_bg.png", 15, 15, 10, 10},
    {"shop/effect_bg2.png", 15, 15, 10, 10}, {"shop/text_bg1.png", 13, 13, 5, 5}, {"mail/background.png", 13, 13, 5, 5},
};

// The keys every particle file carries (the loader accepts <real> or <integer> for numbers).
const char* const kParticleKeys[] = {
    "maxParticles", "duration", "emitterType", "angle", "angleVariance", "speed", "speedVariance",
    "particleLifespan", "particleLifespanVariance", "gravityx", "gravityy", "radialAcceleration",
    "radialAccelVariance", "tangentialAcceleration", "tangentialAccelVariance", "sourcePositionx",
    "sourcePositiony", "sourcePositionVariancex", "sourcePositionVariancey", "startParticleSize",
    "startParticleSizeVariance", "finishParticleSize", "finishParticleSizeVariance", "rotationStart",
    "rotationStartVariance", "rotationEnd", "rotationEndVariance", "startColorRed", "startColorGreen",
    "startColorBlue", "startColorAlpha", "startColorVarianceRed", "startColorVarianceGreen",
    "startColorVarianceBlue", "startColorVarianceAlpha", "finishColorRed", "finishColorGreen",
    "finishColorBlue", "finishColorAlpha", "finishColorVarianceRed", "finishColorVarianceGreen",
    "finishColorVarianceBlue", "finishColorVarianceAlpha", "maxRadius", "maxRadiusVariance", "minRadius",
    "rotatePerSecond", "rotatePerSecondVariance", "blendFuncSource", "blendFuncDestination", "textureFileName",
};

constexpr int kRobotSkins = 21;       // robots draw skins 0..20
constexpr int kFirstEffectId = 500;   // effect number k has id 500 + k
constexpr int kRobotEffects = 8;      // robots draw effects 500..507
constexpr int kFoodKinds = 12;
constexpr int kSettingEntries = 155;
constexpr int kRobotNames = 50;

std::string resources() { return SNAKE_TEST_RESOURCES; }

bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

uint32_t be32(const std::string& d, size_t at) {
    return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) | (uint32_t(uint8_t(d[at + 2])) << 8) |
           uint32_t(uint8_t(d[at + 3]));
}

struct Size {
    int w = 0, h = 0;
};

// Each check returns an empty string when the file is sound, else what is wrong with it.

// A PNG: signature, IHDR first with 8-bit RGBA (the pack's contract: straight-alpha RGBA), and the
// IEND chunk closing the file (a truncated download or write fails here).
std::string checkPng(const std::string& d, Size* size) {
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    static const std::string kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    if (d.size() < 8 + 25 + 12 || d.compare(0, 8, kSignature) != 0) return "not a PNG";
    if (be32(d, 8) != 13 || d.compare(12, 4, "IHDR") != 0) return "no IHDR chunk first";
    if (uint8_t(d[24]) != 8 || uint8_t(d[25]) != 6) return "not 8-bit RGBA";
    if (d.compare(d.size() - 12, 12, kEnd) != 0) return "truncated (no IEND at the end)";
    if (size) *size = {int(be32(d, 16)), int(be32(d, 20))};
    return "";
}

std::string checkJpeg(const std::string& d, Size* size) {
    if (d.size() < 4 || d.compare(0, 3, "\xff\xd8\xff") != 0) return "not a JPEG";
    if (d.compare(d.size() - 2, 2, "\xff\xd9") != 0) return "truncated (no end marker)";
    for (size_t i = 2; i + 9 < d.size();) {
        if (uint8_t(d[i]) != 0xFF) return "broken marker chain";
        uint8_t marker = uint8_t(d[i + 1]);
        size_t len = (size_t(uint8_t(d[i + 2])) << 8) | uint8_t(d[i + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (size) {
                size->h = (uint8_t(d[i + 5]) << 8) | uint8_t(d[i + 6]);
                size->w = (uint8_t(d[i + 7]) << 8) | uint8_t(d[i + 8]);
            }
            return "";
        }
        i += 2 + len;
    }
    return "no frame header";
}

std::string checkMp3(const std::string& d) {
    bool id3 = d.size() > 3 && d.compare(0, 3, "ID3") == 0;
    bool sync = d.size() > 2 && uint8_t(d[0]) == 0xFF && (uint8_t(d[1]) & 0xE0) == 0xE0;
    return id3 || sync ? "" : "not MP3";
}

std::string checkOgg(const std::string& d) {
    if (d.size() < 64 || d.compare(0, 4, "OggS") != 0) return "not Ogg";
    return d.find("\x01vorbis") != std::string::npos && d.find("\x01vorbis") < 64 ? "" : "not Vorbis";
}

// A property list whose root is a dict: key -> value element.
using PlistDict = std::map<std::string, pugi::xml_node>;

bool plistRoot(const fs::path& path, pugi::xml_document& doc, PlistDict& out, std::string& error) {
    pugi::xml_parse_result r = doc.load_file(path.c_str());
    if (!r) {
        error = std::string("not XML: ") + r.description();
        return false;
    }
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        error = "no <plist><dict> root";
        return false;
    }
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        out[key.text().as_string()] = key.next_sibling();
    }
    return true;
}

PlistDict dictOf(pugi::xml_node node) {
    PlistDict out;
    for (pugi::xml_node key = node.child("key"); key; key = key.next_sibling("key")) out[key.text().as_string()] = key.next_sibling();
    return out;
}

// A sprite-frame sheet: metadata names a texture beside it whose size matches, and every frame's
// rectangle lies inside that texture. The frame names are returned for the catalogue checks.
std::string checkSheet(const fs::path& plist, std::set<std::string>* names) {
    pugi::xml_document doc;
    PlistDict root;
    std::string error;
    if (!plistRoot(plist, doc, root, error)) return error;
    if (!root.count("frames") || !root.count("metadata")) return "no frames or metadata";
    PlistDict meta = dictOf(root["metadata"]);
    if (!meta.count("textureFileName")) return "no textureFileName";
    std::string data;
    fs::path texture = plist.parent_path() / meta["textureFileName"].text().as_string();
    Size size;
    if (!readFile(texture, data)) return "texture " + texture.filename().string() + " missing";
    std::string bad = checkPng(data, &size);
    if (!bad.empty()) return "texture: " + bad;
    std::smatch m;
    std::string metaSize = meta["size"].text().as_string();
    static const std::regex kPair(R"(\{(\d+),(\d+)\})");
    if (!std::regex_match(metaSize, m, kPair) || std::stoi(m[1]) != size.w || std::stoi(m[2]) != size.h)
        return "metadata size " + metaSize + " is not the texture's";
    static const std::regex kRect(R"(\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\})");
    PlistDict frames = dictOf(root["frames"]);
    if (frames.empty()) return "no frames";
    for (auto& [name, node] : frames) {
        PlistDict f = dictOf(node);
        std::string rect = f["frame"].text().as_string();
        if (!std::regex_match(rect, m, kRect)) return "frame " + name + " has no rectangle";
        int x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[3]), h = std::stoi(m[4]);
        bool rotated = std::string(f["rotated"].name()) == "true";
        int sw = rotated ? h : w, sh = rotated ? w : h;
        if (w == 0 || h == 0 || x + sw > size.w || y + sh > size.h) return "frame " + name + " lies outside the texture";
        if (!f.count("sourceSize") || !f.count("offset")) return "frame " + name + " lacks sourceSize or offset";
        if (names) names->insert(name);
    }
    return "";
}

// A particle file: every key, numbers where numbers belong, and its texture beside it.
std::string checkParticle(const fs::path& plist) {
    pugi::xml_document doc;
    PlistDict root;
    std::string error;
    if (!plistRoot(plist, doc, root, error)) return error;
    for (const char* key : kParticleKeys) {
        if (!root.count(key)) return std::string("key ") + key + " missing";
        std::string type = root[key].name();
        bool text = std::string(key) == "textureFileName";
        if (text ? type != "string" : (type != "real" && type != "integer")) return std::string("key ") + key + " has type " + type;
    }
    std::string data;
    fs::path texture = plist.parent_path() / root["textureFileName"].text().as_string();
    if (!readFile(texture, data)) return "texture " + texture.filename().string() + " missing";
    std::string bad = checkPng(data, nullptr);
    return bad.empty() ? "" : "texture: " + bad;
}

// A text table: byte-order mark, CR LF line ends only, and through the game's scanner `count` entries
// whose keys are their positions and whose texts hold no separator the scanner would keep in a text.
std::string checkTextTable(const std::string& d, int count) {
    if (d.compare(0, 3, "\xEF\xBB\xBF") != 0) return "no byte-order mark";
    for (size_t i = 0; i < d.size(); ++i) {
        if (d[i] == '\n' && (i == 0 || d[i - 1] != '\r')) return "a line feed without carriage return";
        if (d[i] == '\r' && (i + 1 == d.size() || d[i + 1] != '\n')) return "a carriage return without line feed";
    }
    CommStrTable table;
    CommStr::parseEntries(d, table);
    if (int(table.size()) != count) return "reads as " + std::to_string(table.size()) + " entries, wants " + std::to_string(count);
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string& t = table[i]->getString();
        if (table[i]->getKey() != int(i) + 1) return "entry " + std::to_string(i + 1) + " has key " + std::to_string(table[i]->getKey());
        if (t.empty() || t.find_first_of("\t\r\n") != std::string::npos || t.find("\\r\\n") != std::string::npos)
            return "entry " + std::to_string(i + 1) + " reads back with a separator in its text";
    }
    return "";
}

std::string checkAsset(const Asset& a, const fs::path& root) {
    std::string data;
    fs::path path = root / a.path;
    if (!readFile(path, data)) return "missing";
    Size size;
    std::string bad;
    switch (a.kind) {
        case Kind::Png: bad = checkPng(data, &size); break;
        case Kind::Jpeg: bad = checkJpeg(data, &size); break;
        case Kind::Sheet: return checkSheet(path, nullptr);
        case Kind::Particle: return checkParticle(path);
        case Kind::Json: {
            rapidjson::Document doc;
            doc.Parse(data.c_str(), data.size());
            return doc.HasParseError() || !doc.IsObject() ? "not a JSON object" : "";
        }
        case Kind::Mp3: return checkMp3(data);
        case Kind::Ogg: return checkOgg(data);
        case Kind::Text: return checkTextTable(data, std::string(a.path) == "setting.ini" ? kSettingEntries : kRobotNames);
    }
    if (!bad.empty()) return bad;
    if (a.width && (size.w != a.width || size.h != a.height))
        return "is " + std::to_string(size.w) + "x" + std::to_string(size.h) + ", needs " + std::to_string(a.width) + "x" +
               std::to_string(a.height);
    return "";
}

Size pngSize(const fs::path& path) {
    std::string d;
    Size s;
    if (!readFile(path, d) || !checkPng(d, &s).empty()) return {};
    return s;
}

bool parseJson(const fs::path& path, rapidjson::Document& doc) {
    std::string data;
    if (!readFile(path, data)) return false;
    doc.Parse(data.c_str(), data.size());
    return !doc.HasParseError() && doc.IsObject();
}

TEST(AssetPack, EveryNamedFileIsPresentAndReadable) {
    for (const Asset& a : kAssets) {
        std::string bad = checkAsset(a, resources());
        EXPECT_TRUE(bad.empty()) << a.path << ": " << bad;
    }
}

TEST(AssetPack, FoodSheetHoldsEveryKindAndPowerUp) {
    std::set<std::string> names;
    ASSERT_EQ(checkSheet(fs::path(resources()) / "node/node.plist", &names), "");
    // kinds 0..11, then magnet (12), shield (13) and rocket (14)
    for (int k = 0; k < kFoodKinds + 3; ++k) EXPECT_TRUE(names.count("node" + std::to_string(k) + ".png")) << "node" << k;
}

TEST(AssetPack, NineSlicesHoldTheirCapInsets) {
    for (const Insets& in : kInsets) {
        Size s = pngSize(fs::path(resources()) / in.path);
        EXPECT_TRUE(in.x + in.w <= s.w && in.y + in.h <= s.h)
            << in.path << " is " << s.w << "x" << s.h << ", too small for insets " << in.x << "," << in.y << "," << in.w << "," << in.h;
    }
}

TEST(AssetPack, AvatarsShareTheHeadMaskSizeAndTheFrameSurroundsIt) {
    fs::path root = resources();
    Size head = pngSize(root / "main/head.png");
    Size frame = pngSize(root / "main/headbg.png");
    ASSERT_GT(head.w, 0);
    // the profile puts the frame's top 4 units above the picture's, so the frame is 4 px wider all round
    EXPECT_EQ(frame.w, head.w + 8);
    EXPECT_EQ(frame.h, head.h + 8);
    rapidjson::Document doc;
    ASSERT_TRUE(parseJson(root / "skin/snake.skin.json", doc));
    for (rapidjson::SizeType i = 0; i < doc["skins"].Size(); ++i) {
        Size s = pngSize(root / ("account/" + std::to_string(i) + ".png"));
        EXPECT_TRUE(s.w == head.w && s.h == head.h) << "account/" << i << ".png";
    }
}

TEST(AssetPack, SkinCatalogueMatchesItsSheets) {
    fs::path root = resources();
    rapidjson::Document doc;
    ASSERT_TRUE(parseJson(root / "skin/snake.skin.json", doc));
    ASSERT_TRUE(doc.HasMember("plist") && doc["plist"].IsString());
    ASSERT_TRUE(doc.HasMember("shopplist") && doc["shopplist"].IsString());
    ASSERT_TRUE(doc.HasMember("skins") && doc["skins"].IsArray());
    std::set<std::string> frames, shop;
    ASSERT_EQ(checkSheet(root / doc["plist"].GetString(), &frames), "");
    ASSERT_EQ(checkSheet(root / doc["shopplist"].GetString(), &shop), "");
    const auto& skins = doc["skins"];
    ASSERT_GE(int(skins.Size()), kRobotSkins);
    for (rapidjson::SizeType i = 0; i < skins.Size(); ++i) {
        const auto& s = skins[i];
        SCOPED_TRACE("skin at position " + std::to_string(i));
        ASSERT_TRUE(s.IsObject());
        // the world keys its food table by position while snakes look skins up by id
        ASSERT_TRUE(s.HasMember("id") && s["id"].IsInt());
        EXPECT_EQ(s["id"].GetInt(), int(i));
        ASSERT_TRUE(s.HasMember("head") && s["head"].IsString());
        EXPECT_TRUE(frames.count(s["head"].GetString())) << s["head"].GetString();
        for (const char* list : {"body", "tail"}) {
            ASSERT_TRUE(s.HasMember(list) && s[list].IsArray() && s[list].Size() >= 2) << list;
            for (rapidjson::SizeType k = 0; k < 2; ++k) {
                ASSERT_TRUE(s[list][k].IsString());
                EXPECT_TRUE(frames.count(s[list][k].GetString())) << s[list][k].GetString();
            }
        }
        ASSERT_TRUE(s.HasMember("food") && s["food"].IsArray() && s["food"].Size() == 2);
        for (const auto& kind : s["food"].GetArray()) EXPECT_TRUE(kind.IsInt() && kind.GetInt() >= 0 && kind.GetInt() < kFoodKinds);
        EXPECT_TRUE(s.HasMember("price") && s["price"].IsInt() && s["price"].GetInt() >= 0);
        ASSERT_TRUE(s.HasMember("name") && s["name"].IsString());
        EXPECT_TRUE(shop.count(s["name"].GetString())) << s["name"].GetString();
        EXPECT_TRUE(s.HasMember("chinesename") && s["chinesename"].IsString() && s["chinesename"].GetStringLength() > 0);
    }
}

TEST(AssetPack, EffectCatalogueNamesParticleFilesThatLoad) {
    fs::path root = resources();
    rapidjson::Document doc;
    ASSERT_TRUE(parseJson(root / "effect/effect.json", doc));
    rapidjson::Document skins;
    ASSERT_TRUE(parseJson(root / "skin/snake.skin.json", skins));
    ASSERT_TRUE(doc.HasMember("effects") && doc["effects"].IsArray());
    const auto& effects = doc["effects"];
    ASSERT_GE(int(effects.Size()), kRobotEffects);
    for (rapidjson::SizeType k = 0; k < effects.Size(); ++k) {
        const auto& e = effects[k];
        SCOPED_TRACE("effect number " + std::to_string(k));
        ASSERT_TRUE(e.IsObject() && e.HasMember("id") && e["id"].IsInt());
        // the shop treats effect number k as article 500 + k
        EXPECT_EQ(e["id"].GetInt(), kFirstEffectId + int(k));
        for (const char* file : {"usename", "name"}) {
            ASSERT_TRUE(e.HasMember(file) && e[file].IsString()) << file;
            EXPECT_EQ(checkParticle(root / e[file].GetString()), "") << e[file].GetString();
        }
        EXPECT_TRUE(e.HasMember("price") && e["price"].IsInt());
        EXPECT_TRUE(e.HasMember("name2") && e["name2"].IsString() && e["name2"].GetStringLength() > 0);
        EXPECT_TRUE(e.HasMember("limitDays") && e["limitDays"].IsString());
        ASSERT_TRUE(e.HasMember("snakeid") && e["snakeid"].IsInt());
        EXPECT_TRUE(e["snakeid"].GetInt() >= 0 && e["snakeid"].GetInt() < int(skins["skins"].Size()));
    }
}

// The checks above must be able to fail: each broken copy of a sound file is rejected for its fault.
class BrokenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("asset-pack-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& data) {
        std::ofstream(dir / name, std::ios::binary) << data;
    }
    std::string copyOf(const char* rel) {
        std::string d;
        EXPECT_TRUE(readFile(fs::path(resources()) / rel, d)) << rel;
        return d;
    }
    fs::path dir;
};

TEST_F(BrokenFiles, PicturesCutShortOrInAnotherFormatAreRejected) {
    std::string png = copyOf("game/num.png");
    ASSERT_EQ(checkPng(png, nullptr), "");
    EXPECT_NE(checkPng(png.substr(0, png.size() - 20), nullptr), "");
    std::string grey = png;
    grey[25] = 0;  // colour type 0: greyscale
    EXPECT_NE(checkPng(grey, nullptr), "");
    std::string jpg = copyOf("rule/rule1.jpg");
    ASSERT_EQ(checkJpeg(jpg, nullptr), "");
    EXPECT_NE(checkJpeg(jpg.substr(0, jpg.size() / 2), nullptr), "");
    EXPECT_NE(checkJpeg(png, nullptr), "");
    EXPECT_NE(checkMp3(copyOf("music/killing.ogg")), "");
    EXPECT_NE(checkOgg(copyOf("music/bg0.mp3")), "");
}

TEST_F(BrokenFiles, SheetWithAFrameOutsideItsTextureIsRejected) {
    std::string tex = copyOf("node/node.png");
    write("node.png", tex);
    std::string plist = copyOf("node/node.plist");
    write("good.plist", plist);
    EXPECT_EQ(checkSheet(dir / "good.plist", nullptr), "");
    std::string bad = std::regex_replace(plist, std::regex(R"(<string>\{\{(\d+),(\d+)\},)"), "<string>{{4000,$2},", std::regex_constants::format_first_only);
    write("bad.plist", bad);
    EXPECT_NE(checkSheet(dir / "bad.plist", nullptr), "");
    write("missing.plist", std::regex_replace(plist, std::regex("node\\.png</string>"), "gone.png</string>"));
    EXPECT_NE(checkSheet(dir / "missing.plist", nullptr), "");
}

TEST_F(BrokenFiles, ParticleFileWithoutAKeyOrTextureIsRejected) {
    std::string plist = copyOf("effect/002_wudi.plist");
    pugi::xml_document doc;
    PlistDict root;
    std::string error;
    ASSERT_TRUE(plistRoot(fs::path(resources()) / "effect/002_wudi.plist", doc, root, error));
    std::string tex = root["textureFileName"].text().as_string();
    write(tex, copyOf(("effect/" + tex).c_str()));
    write("good.plist", plist);
    EXPECT_EQ(checkParticle(dir / "good.plist"), "");
    write("nokey.plist", std::regex_replace(plist, std::regex("<key>speedVariance</key>"), "<key>speedVarianse</key>"));
    EXPECT_NE(checkParticle(dir / "nokey.plist"), "");
    fs::remove(dir / tex);
    EXPECT_NE(checkParticle(dir / "good.plist"), "");
}

struct TableCase {
    const char* name;
    std::string text;
    int count;
    bool sound;
};

class TextTableFormat : public ::testing::TestWithParam<TableCase> {};

TEST_P(TextTableFormat, NeedsMarkCrLfAndKeysEqualToPositions) {
    EXPECT_EQ(checkTextTable(GetParam().text, GetParam().count).empty(), GetParam().sound) << checkTextTable(GetParam().text, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TextTableFormat,
    ::testing::Values(TableCase{"Sound", "\xEF\xBB\xBF" "1:Settings;\r\n2:Sound;\r\n", 2, true},
                      TableCase{"NoByteOrderMark", "1:Settings;\r\n2:Sound;\r\n", 2, false},
                      TableCase{"BareLineFeed", "\xEF\xBB\xBF" "1:Settings;\n2:Sound;\n", 2, false},
                      TableCase{"KeysOutOfOrder", "\xEF\xBB\xBF" "2:Settings;\r\n1:Sound;\r\n", 2, false},
                      TableCase{"TabAfterColonStaysInText", "\xEF\xBB\xBF" "1:\tSettings;\r\n2:Sound;\r\n", 2, false},
                      TableCase{"SemicolonMissingMergesEntries", "\xEF\xBB\xBF" "1:Settings\r\n2:Sound;\r\n", 2, false},
                      TableCase{"OneEntryShort", "\xEF\xBB\xBF" "1:Settings;\r\n", 2, false}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

}  // namespace
