// The shipped asset tree: every file the game asks for by name is there and readable in the format its
// name says, the sprite sheets hold the frames the catalogues name, the catalogues follow the rules the
// game relies on (skin ids equal positions, robot effects 500..507), and the two text tables read back
// through the game's own scanner with the number of entries the screens look up.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <pugixml.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "TempDir.h"
#include "TestValues.h"
#include "engine/render/Image.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "platform/CommStr.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Png, Jpeg, Sheet, Particle, Json, Mp3, Ogg, Text };

// One file the pack must hold, relative to the resource folder. A width of 0 switches the whole
// size test off, height included. The size counts for Png and Jpeg entries; for the other kinds it
// is not looked at.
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
    {"game/speed_down.png", Kind::Png}, {"game/wall.png", Kind::Png}, {"game/hudplate.png", Kind::Png},
    {"desktop/icon.png", Kind::Png},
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
    // The picture has to be at least x + w wide and y + h high: 13, 13, 5, 5 needs 18 x 18, and
    // 10, 10, 40, 30 needs 50 x 40. One picture may appear twice when it is cut in two ways.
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
// Food kinds run from 0 to 11. The food sheet goes on with three power-ups at 12 to 14, which a
// skin's food list must not name.
constexpr int kFoodKinds = 12;
constexpr int kSettingEntries = testsupport::kCommonTexts;
constexpr int kRobotNames = 50;

std::string resources() { return SNAKE_TEST_RESOURCES; }

// Opened as binary so that the bytes arrive unchanged: the checksum and line-end checks depend on
// it. Returns false and leaves out alone if the file cannot be opened; an empty file gives an
// empty string and true, and the format checks then reject it.
bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Big-endian, as PNG stores numbers: 00 00 05 00 reads as 1280. Each char goes through uint8_t
// first, because a signed char such as 0x90 would otherwise widen to a negative number and set the
// upper bits. The caller must make sure that at + 3 is inside the string.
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
    // The length is passed because the data begins with zero bytes; without it the string would
    // end at the first one and be empty.
    static const std::string kEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    // The smallest possible total is 45 bytes: 8 of signature, 25 for the IHDR chunk (length 4,
    // type 4, data 13, checksum 4) and 12 for IEND. Testing this first keeps the fixed offsets
    // below inside the data.
    if (d.size() < 8 + 25 + 12 || d.compare(0, 8, kSignature) != 0) return "not a PNG";
    if (be32(d, 8) != 13 || d.compare(12, 4, "IHDR") != 0) return "no IHDR chunk first";
    // IHDR's data starts at byte 16 with width and height, four bytes each, so bit depth is byte
    // 24 and colour type byte 25. Type 6 is colour with alpha.
    if (uint8_t(d[24]) != 8 || uint8_t(d[25]) != 6) return "not 8-bit RGBA";
    // Compares the end of the file with the fixed IEND chunk, so extra bytes after it are refused
    // as well as missing ones. Checksums of the chunks in between are not computed.
    if (d.compare(d.size() - 12, 12, kEnd) != 0) return "truncated (no IEND at the end)";
    if (size) *size = {int(be32(d, 16)), int(be32(d, 20))};
    return "";
}

// Walks the segments from behind the start marker to the frame header and reads the size there. An
// empty result means that this header was found and the file ends with its end marker; the picture
// data in between is not decoded.
std::string checkJpeg(const std::string& d, Size* size) {
    if (d.size() < 4 || d.compare(0, 3, "\xff\xd8\xff") != 0) return "not a JPEG";
    if (d.compare(d.size() - 2, 2, "\xff\xd9") != 0) return "truncated (no end marker)";
    // The bound keeps i + 8, the furthest byte read in a round, inside the file. Leaving the loop
    // means the segments ran out before a frame header came.
    for (size_t i = 2; i + 9 < d.size();) {
        if (uint8_t(d[i]) != 0xFF) return "broken marker chain";
        uint8_t marker = uint8_t(d[i + 1]);
        // The two length bytes count themselves but not the marker, which is why the step is 2 +
        // len: a segment at byte 2 with length 16 is followed by the next at byte 20.
        size_t len = (size_t(uint8_t(d[i + 2])) << 8) | uint8_t(d[i + 3]);
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            if (size) {
                // Height comes before width here, and both follow a precision byte at i + 4.
                size->h = (uint8_t(d[i + 5]) << 8) | uint8_t(d[i + 6]);
                size->w = (uint8_t(d[i + 7]) << 8) | uint8_t(d[i + 8]);
            }
            return "";
        }
        i += 2 + len;
    }
    return "no frame header";
}

// An MP3 stream: an optional ID3v2 tag, then Layer III frames whose headers chain frame by frame to the
// end of the file (an optional ID3v1 tag after the last). A cut or damaged file breaks the chain. The
// length of the sound in seconds comes back through `seconds`.
std::string checkMp3(const std::string& d, double* seconds = nullptr) {
    // Indexed by the upper four bits of the third header byte, in kbit/s. Index 0 stands for a
    // free rate and 15 is invalid; the entries 0 and -1 let one test, bitrate <= 0, refuse both.
    static const int kBitrateV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1};
    static const int kBitrateV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1};
    // Rows follow the version bits: 0 is MPEG-2.5, 2 is MPEG-2, 3 is MPEG-1. Row 1 is reserved and
    // filled with zeros, so version 1 has to be refused before the division by rate.
    static const int kRate[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    size_t at = 0;
    if (d.size() >= 10 && d.compare(0, 3, "ID3") == 0) {
        // The tag stores its size in seven bits per byte, so the top bit is masked off and the
        // shifts go by 7: bytes 00 00 02 01 mean 2 * 128 + 1 = 257.
        size_t tag = (size_t(uint8_t(d[6]) & 0x7F) << 21) | (size_t(uint8_t(d[7]) & 0x7F) << 14) |
                     (size_t(uint8_t(d[8]) & 0x7F) << 7) | size_t(uint8_t(d[9]) & 0x7F);
        // The stored size leaves out the 10-byte header, and the 10-byte footer that flag 0x10
        // announces. With 257 and no footer, frames start at byte 267.
        at = 10 + tag + ((uint8_t(d[5]) & 0x10) ? 10 : 0);
    }
    size_t end = d.size();
    // An ID3v1 tag is exactly 128 bytes at the very end. It is cut off here because it has no
    // frame header and would read as lost sync.
    if (end >= 128 && d.compare(end - 128, 3, "TAG") == 0) end -= 128;
    int frames = 0;
    double samples = 0;
    // The chain has to land exactly on end: stray bytes after a frame fail as a short header or as
    // lost sync. A tag longer than the file skips the loop and ends as a file without frames.
    while (at < end) {
        if (end - at < 4) return "truncated frame header at byte " + std::to_string(at);
        uint8_t b1 = uint8_t(d[at + 1]), b2 = uint8_t(d[at + 2]);
        if (uint8_t(d[at]) != 0xFF || (b1 & 0xE0) != 0xE0) return "lost frame sync at byte " + std::to_string(at);
        int version = (b1 >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        int layer = (b1 >> 1) & 3;    // 1 is Layer III
        int bitrate = (version == 3 ? kBitrateV1 : kBitrateV2)[b2 >> 4];
        int rateIndex = (b2 >> 2) & 3;
        if (version == 1 || layer != 1 || bitrate <= 0 || rateIndex == 3)
            return "not a Layer III frame header at byte " + std::to_string(at);
        int rate = kRate[version][rateIndex];
        // Layer III length in bytes, with the division cut to a whole number and one byte more
        // when the padding bit is set. At 128 kbit/s and 44100 Hz, 144 * 128000 / 44100 gives 417,
        // or 418 padded. Rounding instead would miss the next header by a byte.
        size_t length = size_t((version == 3 ? 144 : 72) * bitrate * 1000 / rate + ((b2 >> 1) & 1));
        if (at + length > end) return "last frame cut short";
        samples += version == 3 ? 1152 : 576;
        // Updated after each frame, using that frame's rate for the whole sum, so it is exact for
        // a file with one rate throughout. It is also set when a later frame fails, so the
        // returned text has to be looked at first.
        if (seconds) *seconds = samples / rate;
        at += length;
        ++frames;
    }
    return frames > 0 ? "" : "no MP3 frames";
}

// CRC-32 of Ogg pages: polynomial 0x04C11DB7, not reflected, starting at 0.
uint32_t oggCrc(const std::string& page) {
    // Built once, on first use. An entry is what eight shift steps make of its index placed in the
    // top byte, so the main loop can take a whole byte at a time.
    static const std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    // The incoming byte meets the top byte of the register, since the sum runs from the highest
    // bit down; & 0xFF keeps the index inside the table.
    for (char c : page) crc = (crc << 8) ^ kTable[((crc >> 24) ^ uint8_t(c)) & 0xFF];
    return crc;
}

// The counterpart of be32() for Ogg, which stores its numbers low byte first: 01 02 00 00 reads as
// 513. The caller again has to keep at + 3 inside the string.
uint32_t le32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) | (uint32_t(uint8_t(d[at + 1])) << 8) | (uint32_t(uint8_t(d[at + 2])) << 16) |
           (uint32_t(uint8_t(d[at + 3])) << 24);
}

// An Ogg Vorbis file: one logical stream whose pages follow one another to the end of the file, each with
// a matching checksum and the next sequence number; the first page opens the stream with the Vorbis
// identification header, the last one closes it.
std::string checkOgg(const std::string& d) {
    size_t at = 0;
    uint32_t serial = 0, expectSeq = 0;
    uint8_t flags = 0;
    while (at < d.size()) {
        // The fixed part of a page header is 27 bytes, so this also covers the reads up to at +
        // 26.
        if (d.size() - at < 27 || d.compare(at, 4, "OggS") != 0) return "no Ogg page at byte " + std::to_string(at);
        if (d[at + 4] != 0) return "unknown Ogg version";
        flags = uint8_t(d[at + 5]);
        size_t segments = uint8_t(d[at + 26]);
        if (d.size() - at < 27 + segments) return "page header cut short";
        size_t body = 0;
        // Each table byte is the size of one segment, and the body is their sum: 255, 255 and 10
        // give 520 bytes, and a page of 27 + 3 + 520 = 550.
        for (size_t k = 0; k < segments; ++k) body += uint8_t(d[at + 27 + k]);
        size_t length = 27 + segments + body;
        if (d.size() - at < length) return "last page cut short";
        std::string page = d.substr(at, length);
        uint32_t stored = le32(page, 22);
        // The checksum was made with its own four bytes set to zero, so they are blanked in the
        // copy after the stored value has been read.
        page.replace(22, 4, 4, '\0');
        if (oggCrc(page) != stored) return "page " + std::to_string(expectSeq) + " fails its checksum";
        // expectSeq is 0 until a page has been accepted, which marks the first page. It fixes the
        // serial number that later pages must repeat, has to carry flag 0x02, and its body opens
        // with the seven bytes of the identification header.
        if (expectSeq == 0) {
            serial = le32(d, at + 14);
            if (!(flags & 0x02)) return "first page does not begin the stream";
            if (body < 7 || d.compare(at + 27 + segments, 7, "\x01vorbis") != 0) return "not Vorbis";
        } else if (le32(d, at + 14) != serial || (flags & 0x02)) {
            return "more than one stream";
        }
        // Counts pages from 0 without a gap, which catches a page lost from the middle even though
        // the remaining pages have matching checksums.
        if (le32(d, at + 18) != expectSeq) return "page " + std::to_string(expectSeq) + " out of sequence";
        ++expectSeq;
        at += length;
    }
    if (expectSeq == 0) return "not Ogg";
    // flags still holds those of the last page; 0x04 marks the end of the stream. A file cut
    // exactly between two pages passes the loop and is caught by this.
    return (flags & 0x04) ? "" : "the stream has no end page";
}

// A property list whose root is a dict: key -> value element.
using PlistDict = std::map<std::string, pugi::xml_node>;

// Fills out with the keys and values under the root. The values are handles into doc, so the
// caller keeps doc alive for as long as it uses them. On failure error says why and the result is
// false.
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
        // The node after a key is its value, which relies on pugixml leaving out the white space
        // between elements by default. A key given twice keeps the later value.
        out[key.text().as_string()] = key.next_sibling();
    }
    return true;
}

// Reads a nested dict the same way as the root. An empty handle gives an empty map, so callers can
// pass the result of a lookup that may have failed.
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
    // A missing size entry gives an empty handle and thus an empty text, which the pattern below
    // refuses.
    std::string metaSize = meta["size"].text().as_string();
    static const std::regex kPair(R"(\{(\d+),(\d+)\})");
    // The numbers are converted after the match has succeeded, because || stops at the first true
    // part; a failed match would leave no numbers to convert.
    if (!std::regex_match(metaSize, m, kPair) || std::stoi(m[1]) != size.w || std::stoi(m[2]) != size.h)
        return "metadata size " + metaSize + " is not the texture's";
    // Digits alone are allowed, so a negative coordinate or a space makes the rectangle
    // unreadable. {{10,20},{30,40}} gives x 10, y 20, w 30, h 40.
    static const std::regex kRect(R"(\{\{(\d+),(\d+)\},\{(\d+),(\d+)\}\})");
    PlistDict frames = dictOf(root["frames"]);
    if (frames.empty()) return "no frames";
    for (auto& [name, node] : frames) {
        PlistDict f = dictOf(node);
        std::string rect = f["frame"].text().as_string();
        if (!std::regex_match(rect, m, kRect)) return "frame " + name + " has no rectangle";
        int x = std::stoi(m[1]), y = std::stoi(m[2]), w = std::stoi(m[3]), h = std::stoi(m[4]);
        // In a plist a boolean is the name of the element, not its text. A frame without the key
        // counts as not rotated.
        bool rotated = std::string(f["rotated"].name()) == "true";
        // A rotated frame lies on its side in the texture, so w and h change places: a 30 x 40
        // frame takes up 40 x 30 and at x 10 needs a texture at least 50 wide.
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
    // Stops at the first key that is missing or of the wrong type. The lookup by operator[] comes
    // after count(), since it would add a missing key to the map.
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
        // The two tests together demand complete pairs: the first looks back from a line feed, the
        // second ahead from a carriage return. The tests of i keep both inside the text.
        if (d[i] == '\n' && (i == 0 || d[i - 1] != '\r')) return "a line feed without carriage return";
        if (d[i] == '\r' && (i + 1 == d.size() || d[i + 1] != '\n')) return "a carriage return without line feed";
    }
    // The entries go to the autorelease pool, which no frame drains here: emptied when the table is gone.
    struct DrainPool {
        ~DrainPool() { engine::AutoreleasePool::getInstance().clear(); }
    } drain;
    // Declared after drain, so it is destroyed before it: the table goes first, and the pool is
    // cleared last.
    CommStrTable table;
    CommStr::parseEntries(d, table);
    if (int(table.size()) != count) return "reads as " + std::to_string(table.size()) + " entries, wants " + std::to_string(count);
    for (size_t i = 0; i < table.size(); ++i) {
        const std::string& t = table[i]->getString();
        // Keys count from 1 while the table counts from 0, so the first entry needs key 1. A gap,
        // a swap or a repeated key shows up here.
        if (table[i]->getKey() != int(i) + 1) return "entry " + std::to_string(i + 1) + " has key " + std::to_string(table[i]->getKey());
        // The last search is for the four characters backslash, r, backslash, n written out, not
        // for a line end.
        if (t.empty() || t.find_first_of("\t\r\n") != std::string::npos || t.find("\\r\\n") != std::string::npos)
            return "entry " + std::to_string(i + 1) + " reads back with a separator in its text";
    }
    return "";
}

// The file is read here even for sheets and particles, whose checkers open it again by path, so
// that an absent file is reported as missing whatever its kind. Pictures leave the switch to have
// their size compared; the other kinds return from inside it.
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

// Returns 0 x 0 for a missing or broken picture. None of the listed insets fits into that, but two
// such results would equal each other, which is why the avatar test first asserts that the head
// has a width.
Size pngSize(const fs::path& path) {
    std::string d;
    Size s;
    if (!readFile(path, d) || !checkPng(d, &s).empty()) return {};
    return s;
}

// False for a missing file, for bad JSON and for a root that is not an object, so callers may look
// up members at once after a true result.
bool parseJson(const fs::path& path, rapidjson::Document& doc) {
    std::string data;
    if (!readFile(path, data)) return false;
    doc.Parse(data.c_str(), data.size());
    return !doc.HasParseError() && doc.IsObject();
}

// Files the game writes into its writable directory rather than reading from the asset tree: the
// game-over screen capture and the cached download of the player's picture.
const char* const kWritableFiles[] = {"share.png", "wechatHeadImg.jpg"};

// The asset names a source text spells out whole as string literals ("game/num.png"); names the code
// puts together ("game/bt" + i + ".png") are in kAssets above instead.
std::vector<std::string> assetNamesIn(const std::string& source) {
    // The raw string has the delimiter re because the pattern itself holds a closing bracket
    // followed by a quote. The first character must be a letter, digit or underscore, so a bare
    // extension does not match; neither does a name with a character outside the listed set.
    static const std::regex kLiteral(R"re("([A-Za-z0-9_][A-Za-z0-9_./-]*\.(png|jpg|plist|json|mp3|ogg|ini|txt))")re");
    std::vector<std::string> out;
    for (std::sregex_iterator it(source.begin(), source.end(), kLiteral), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
}

// Every frame name of the sheets the pack ships: the food sheet and the two the skin catalogue names.
std::set<std::string> packFrameNames(const fs::path& root) {
    std::set<std::string> names;
    // The verdicts are dropped: a sheet that cannot be read just adds no names, and its fault is
    // reported by the tests that check it. The caller asserts that the set is not empty.
    checkSheet(root / "node/node.plist", &names);
    rapidjson::Document doc;
    if (parseJson(root / "skin/snake.skin.json", doc)) {
        for (const char* key : {"plist", "shopplist"})
            if (doc.HasMember(key) && doc[key].IsString()) checkSheet(root / doc[key].GetString(), &names);
    }
    return names;
}

// A round mask: fully opaque inside a centred circle and fully clear outside it, with at most a couple of
// pixels of soft edge. The radius comes from the opaque area, so a circle inset from the edges passes.
std::string checkRoundMask(const engine::Image& img) {
    if (img.empty() || img.width() != img.height()) return "not square";
    const std::vector<uint8_t>& px = img.pixels();
    double area = 0;
    // Starts at byte 3 and goes on by 4 to meet the alpha of each pixel. A half-clear edge pixel
    // adds about a half, so the sum is the circle's area in pixels.
    for (size_t i = 3; i < px.size(); i += 4) area += px[i] / 255.0;
    // From area = pi * r * r: a circle of radius 45 covers about 6362 pixels, which gives 45 back.
    double r = std::sqrt(area / M_PI), c = img.width() / 2.0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            double dist = std::hypot(x + 0.5 - c, y + 0.5 - c);
            uint8_t a = px[(size_t(y) * img.width() + x) * 4 + 3];
            // Pixels within 2 of the radius are not judged, which leaves room for the soft edge.
            if (dist < r - 2 && a != 255) return "not opaque inside the circle at " + std::to_string(x) + "," + std::to_string(y);
            if (dist > r + 2 && a != 0) return "not clear outside the circle at " + std::to_string(x) + "," + std::to_string(y);
        }
    // A fully clear picture has r = 0 and passes the loop, since nothing lies inside and nothing
    // outside is painted. This last test refuses it.
    return r > c / 2 ? "" : "the circle is too small";
}

// The digit strip: every one of its cells (colon, then 0..9) holds a glyph.
std::string checkDigitCells(const engine::Image& img, int cellWidth, int cells) {
    if (img.width() != cellWidth * cells) return "not " + std::to_string(cells) + " cells wide";
    for (int cell = 0; cell < cells; ++cell) {
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = cell * cellWidth; x < (cell + 1) * cellWidth; ++x) ink += img.pixels()[(size_t(y) * img.width() + x) * 4 + 3] > 128;
        // At least 20 pixels with alpha above 128 count as a glyph; a few stray ones do not.
        if (ink < 20) return "cell " + std::to_string(cell) + " is empty";
    }
    return "";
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
    // One avatar belongs to each skin position, so a skin added to the catalogue also needs its
    // account picture.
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
    // Robots draw skins 0 to 20, so a shorter catalogue would leave some draws without a skin;
    // more than 21 is fine.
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
            // The size is tested before the first two names are read. Entries after the second may
            // exist and are not looked up here; the test that loads the sheets through the engine
            // covers them.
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
        // The skin's name is also a frame name in the shop sheet, while head, body and tail come
        // from the other sheet.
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
        // snakeid has to be a position in the skin catalogue, which is loaded here for its length.
        EXPECT_TRUE(e["snakeid"].GetInt() >= 0 && e["snakeid"].GetInt() < int(skins["skins"].Size()));
    }
}

TEST(AssetPack, EveryAssetNameInTheSourcesResolves) {
    fs::path root = resources();
    // Collected once before the walk, because a name in the sources can mean a frame in a sheet as
    // well as a file.
    std::set<std::string> frames = packFrameNames(root);
    ASSERT_FALSE(frames.empty());
    std::set<std::string> writable(std::begin(kWritableFiles), std::end(kWritableFiles));
    int names = 0;
    for (const char* folder : {"Classes", "engine", "desktop"}) {
        fs::path dir = fs::path(SNAKE_SOURCE_DIR) / folder;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::string source;
            ASSERT_TRUE(readFile(entry.path(), source));
            for (const std::string& name : assetNamesIn(source)) {
                ++names;
                // A name resolves as a file of the pack, as a frame of its sheets, or as one of
                // the files the game writes itself. The last kind is not expected in the tree, so
                // it needs its own list.
                bool found = fs::is_regular_file(root / name) || frames.count(name) || writable.count(name);
                EXPECT_TRUE(found) << fs::relative(entry.path(), SNAKE_SOURCE_DIR).string() << " asks for \"" << name
                                   << "\", which is neither a file of the pack nor a frame of its sheets";
            }
        }
    }
    // the game's own sources name its assets; finding none means the scan itself is broken
    EXPECT_GT(names, 0);
}

TEST(AssetPack, SourceScanFindsWholeNamesOnly) {
    // Covers what the pattern must leave out: a piece without an extension, extensions that start
    // with the dot, and a name that begins with an angle bracket. Text behind a comment sign is
    // scanned like any other.
    std::string source = R"src(
        auto* s = Sprite::create("game/num.png");  // and "music/bg" + r + ".mp3"
        log("%s", "<name>.plist"); load(".png"); open("effect/002_wudi.plist");
    )src";
    EXPECT_EQ(assetNamesIn(source), (std::vector<std::string>{"game/num.png", "effect/002_wudi.plist"}));
}

TEST(AssetPack, PicturesDecodeThroughTheEngine) {
    testsupport::EngineHarness harness;
    fs::path root = resources();
    std::vector<std::string> pictures;
    for (const Asset& a : kAssets)
        if (a.kind == Kind::Png || a.kind == Kind::Jpeg) pictures.push_back(a.path);
    rapidjson::Document doc;
    ASSERT_TRUE(parseJson(root / "skin/snake.skin.json", doc));
    // The avatars are not in kAssets because their number follows from the skin catalogue.
    for (rapidjson::SizeType i = 0; i < doc["skins"].Size(); ++i) pictures.push_back("account/" + std::to_string(i) + ".png");
    for (const std::string& name : pictures) {
        engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(name);
        ASSERT_NE(texture, nullptr) << name << " does not decode";
        std::string data;
        ASSERT_TRUE(readFile(root / name, data));
        Size header;
        // For a PNG the first check fills header and || stops there; for a JPEG it fails before
        // touching header, and the second check fills it.
        if (checkPng(data, &header).empty() || checkJpeg(data, &header).empty()) {
            EXPECT_TRUE(texture->getPixelsWide() == header.w && texture->getPixelsHigh() == header.h) << name;
        }
    }

    engine::Texture2D* head = engine::TextureCache::getInstance().addImage("main/head.png");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(checkRoundMask(head->image()), "") << "main/head.png";
    engine::Texture2D* digits = engine::TextureCache::getInstance().addImage("game/num.png");
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(checkDigitCells(digits->image(), 26, 11), "") << "game/num.png";
}

TEST(AssetPack, SheetsAndParticlesLoadThroughTheEngine) {
    testsupport::EngineHarness harness;
    fs::path root = resources();
    auto& frames = engine::SpriteFrameCache::getInstance();
    // Frames are looked up by name in a shared cache, so each sheet has to be added before its
    // names are asked for.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("node/node.plist"));
    for (int k = 0; k < kFoodKinds + 3; ++k) EXPECT_NE(frames.getSpriteFrameByName("node" + std::to_string(k) + ".png"), nullptr) << k;

    rapidjson::Document skins;
    ASSERT_TRUE(parseJson(root / "skin/snake.skin.json", skins));
    ASSERT_TRUE(frames.addSpriteFramesWithFile(skins["plist"].GetString()));
    ASSERT_TRUE(frames.addSpriteFramesWithFile(skins["shopplist"].GetString()));
    for (const auto& s : skins["skins"].GetArray()) {
        std::vector<std::string> names = {s["head"].GetString(), s["name"].GetString()};
        for (const char* list : {"body", "tail"})
            for (const auto& f : s[list].GetArray()) names.push_back(f.GetString());
        for (const std::string& name : names) {
            engine::SpriteFrame* frame = frames.getSpriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            EXPECT_GT(frame->getRect().size.width, 0) << name;
        }
    }

    // These three are not taken from the catalogue, so they are listed before its own files are
    // added.
    std::vector<std::string> particles = {"effect/002_wudi.plist", "effect/003_citie.plist", "effect/004_daodan.plist"};
    rapidjson::Document effects;
    ASSERT_TRUE(parseJson(root / "effect/effect.json", effects));
    for (const auto& e : effects["effects"].GetArray()) particles.push_back(e["usename"].GetString());
    for (const std::string& file : particles) {
        engine::ParticleSystem* system = engine::ParticleSystem::create(file);
        ASSERT_NE(system, nullptr) << file;
        EXPECT_NE(system->getTexture(), nullptr) << file << " has no texture";
    }
}

TEST(AssetPack, BackgroundTracksAreLongEnoughToLoop) {
    for (int r = 0; r < 4; ++r) {
        std::string name = "music/bg" + std::to_string(r) + ".mp3", data;
        ASSERT_TRUE(readFile(fs::path(resources()) / name, data)) << name;
        double seconds = 0;
        // The verdict is asserted before the length is used, since checkMp3() also leaves a
        // partial length behind when it fails.
        ASSERT_EQ(checkMp3(data, &seconds), "") << name;
        EXPECT_GE(seconds, 10.0) << name;
    }
}

// The checks above must be able to fail: each broken copy of a sound file is rejected for its fault.
class AssetPackBrokenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = std::make_unique<testsupport::TempDir>("asset-pack-test");
        ASSERT_FALSE(scratch->path().empty());
        dir = scratch->path();
    }
    void TearDown() override { scratch.reset(); }

    // The temporary stream is closed at the end of the statement, so the file is complete when
    // write() returns.
    void write(const std::string& name, const std::string& data) {
        std::ofstream(dir / name, std::ios::binary) << data;
    }
    std::string copyOf(const char* rel) {
        std::string d;
        EXPECT_TRUE(readFile(fs::path(resources()) / rel, d)) << rel;
        return d;
    }
    std::unique_ptr<testsupport::TempDir> scratch;
    fs::path dir;
};

TEST_F(AssetPackBrokenFiles, PicturesCutShortOrInAnotherFormatAreRejected) {
    std::string png = copyOf("game/num.png");
    ASSERT_EQ(checkPng(png, nullptr), "");
    // 20 bytes are more than the 12 of the IEND chunk, so the closing comparison fails.
    EXPECT_NE(checkPng(png.substr(0, png.size() - 20), nullptr), "");
    std::string grey = png;
    // The header's checksum no longer fits after this, but checkPng() does not compute it, so the
    // refusal comes from the colour type.
    grey[25] = 0;  // colour type 0: greyscale
    EXPECT_NE(checkPng(grey, nullptr), "");
    std::string jpg = copyOf("rule/rule1.jpg");
    ASSERT_EQ(checkJpeg(jpg, nullptr), "");
    EXPECT_NE(checkJpeg(jpg.substr(0, jpg.size() / 2), nullptr), "");
    EXPECT_NE(checkJpeg(png, nullptr), "");
    EXPECT_NE(checkMp3(copyOf("music/killing.ogg")), "");
    EXPECT_NE(checkOgg(copyOf("music/bg0.mp3")), "");
}

TEST_F(AssetPackBrokenFiles, SheetWithAFrameOutsideItsTextureIsRejected) {
    std::string tex = copyOf("node/node.png");
    // The name has to stay node.png, because the copied plist names its texture so.
    write("node.png", tex);
    std::string plist = copyOf("node/node.plist");
    write("good.plist", plist);
    EXPECT_EQ(checkSheet(dir / "good.plist", nullptr), "");
    // Moves the first frame's x to 4000 and keeps its y through $2. One frame outside is enough to
    // fail the sheet.
    std::string bad = std::regex_replace(plist, std::regex(R"(<string>\{\{(\d+),(\d+)\},)"), "<string>{{4000,$2},", std::regex_constants::format_first_only);
    write("bad.plist", bad);
    EXPECT_NE(checkSheet(dir / "bad.plist", nullptr), "");
    write("missing.plist", std::regex_replace(plist, std::regex("node\\.png</string>"), "gone.png</string>"));
    EXPECT_NE(checkSheet(dir / "missing.plist", nullptr), "");
}

TEST_F(AssetPackBrokenFiles, ParticleFileWithoutAKeyOrTextureIsRejected) {
    std::string plist = copyOf("effect/002_wudi.plist");
    pugi::xml_document doc;
    PlistDict root;
    std::string error;
    ASSERT_TRUE(plistRoot(fs::path(resources()) / "effect/002_wudi.plist", doc, root, error));
    // Read from the file rather than written down here, so the test still copies the right picture
    // if the effect gets another texture.
    std::string tex = root["textureFileName"].text().as_string();
    write(tex, copyOf(("effect/" + tex).c_str()));
    write("good.plist", plist);
    EXPECT_EQ(checkParticle(dir / "good.plist"), "");
    // The value stays in place and its key is misspelled, so the file is still a well-formed dict
    // with one required key missing.
    write("nokey.plist", std::regex_replace(plist, std::regex("<key>speedVariance</key>"), "<key>speedVarianse</key>"));
    EXPECT_NE(checkParticle(dir / "nokey.plist"), "");
    // Removed after good.plist has passed, so the missing texture is the one difference between
    // the two verdicts.
    fs::remove(dir / tex);
    EXPECT_NE(checkParticle(dir / "good.plist"), "");
}

TEST_F(AssetPackBrokenFiles, SoundsCutShortOrDamagedAreRejected) {
    std::string mp3 = copyOf("music/bg1.mp3");
    ASSERT_EQ(checkMp3(mp3), "");
    EXPECT_NE(checkMp3(mp3.substr(0, mp3.size() - 100)), "");
    std::string shifted = mp3;
    shifted.erase(5000, 1);  // one byte lost in the middle breaks the frame chain
    EXPECT_NE(checkMp3(shifted), "");

    std::string ogg = copyOf("music/bekilled.ogg");
    ASSERT_EQ(checkOgg(ogg), "");
    EXPECT_NE(checkOgg(ogg.substr(0, ogg.size() - 100)), "");
    std::string flipped = ogg;
    flipped[ogg.size() / 2] ^= 0x20;
    EXPECT_NE(checkOgg(flipped), "");
}

TEST_F(AssetPackBrokenFiles, SquareAvatarMaskAndMissingDigitAreRejected) {
    // A fully opaque 90 x 90 square has area 8100 and so an r of about 50.8, while its corner
    // pixels lie about 63 from the centre: they are opaque outside the circle.
    engine::Image square(90, 90);
    for (size_t i = 0; i < square.pixels().size(); ++i) square.pixels()[i] = 255;
    EXPECT_NE(checkRoundMask(square), "");
    engine::Image clear(90, 90);
    EXPECT_NE(checkRoundMask(clear), "");

    std::string png = copyOf("game/num.png");
    engine::Image digits;
    ASSERT_TRUE(digits.initWithBytes(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    ASSERT_EQ(checkDigitCells(digits, 26, 11), "");
    // Clears cell 5, x 130 to 155, in all four channels. The colon takes cell 0, so this is the
    // digit 4.
    for (int y = 0; y < digits.height(); ++y)
        for (int x = 5 * 26; x < 6 * 26; ++x)
            for (int k = 0; k < 4; ++k) digits.pixels()[(size_t(y) * digits.width() + x) * 4 + k] = 0;
    EXPECT_NE(checkDigitCells(digits, 26, 11), "");
}

struct TableCase {
    const char* name;
    std::string text;
    int count;
    bool sound;
};

// Names the case in test listings (the default prints the object's raw bytes, padding included).
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

class PackTextTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(PackTextTable, NeedsMarkCrLfAndKeysEqualToPositions) {
    // The check runs a second time for the message, so a failed case prints the reason it was
    // refused.
    EXPECT_EQ(checkTextTable(GetParam().text, GetParam().count).empty(), GetParam().sound) << checkTextTable(GetParam().text, GetParam().count);
}

// Apart from the first, each text breaks a rule of the table. The mark and the first key are
// separate literals, because a hex escape takes all hex digits that follow and would swallow the
// key's digit. Without its semicolon the first entry runs into the second, and the count of 2 is
// missed.
INSTANTIATE_TEST_SUITE_P(
    AssetPack, PackTextTable,
    ::testing::Values(TableCase{"Sound", "\xEF\xBB\xBF" "1:Settings;\r\n2:Sound;\r\n", 2, true},
                      TableCase{"NoByteOrderMark", "1:Settings;\r\n2:Sound;\r\n", 2, false},
                      TableCase{"BareLineFeed", "\xEF\xBB\xBF" "1:Settings;\n2:Sound;\n", 2, false},
                      TableCase{"KeysOutOfOrder", "\xEF\xBB\xBF" "2:Settings;\r\n1:Sound;\r\n", 2, false},
                      TableCase{"TabAfterColonStaysInText", "\xEF\xBB\xBF" "1:\tSettings;\r\n2:Sound;\r\n", 2, false},
                      TableCase{"SemicolonMissingMergesEntries", "\xEF\xBB\xBF" "1:Settings\r\n2:Sound;\r\n", 2, false},
                      TableCase{"OneEntryShort", "\xEF\xBB\xBF" "1:Settings;\r\n", 2, false}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

}  // namespace
