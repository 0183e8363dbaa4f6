// What the shop sells and for how much: the game's own two catalogues ("skin/snake.skin.json" and
// "effect/effect.json"), so that the server charges exactly the price the player's shop shows. Skins are
// bought for good; an effect whose "limitDays" text starts with a number (of days, or of the hours, minutes
// or seconds its next word names) is rented for that long.
// A catalogue directory of the data directory ("catalogue/") takes precedence over the built asset tree, so
// an operator can change prices without a new build. Read once, at start.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class ShopCatalogue {
public:
    static constexpr const char* kDataSubdirectory = "catalogue";
    static constexpr const char* kSkinFile = "skin/snake.skin.json";
    static constexpr const char* kEffectFile = "effect/effect.json";
    static constexpr int64_t kSecondsPerDay = 86400;
    static constexpr int64_t kSecondsPerHour = 3600;
    static constexpr int64_t kSecondsPerMinute = 60;
    // The catalogues are a few kilobytes; a file past this is not read.
    static constexpr size_t kMaxFileBytes = 1 << 20;

    enum class Kind { Skin, Effect };
    struct Article {
        Kind kind = Kind::Skin;
        int32_t price = 0;
        int64_t rentSeconds = 0;  // 0: bought for good
    };

    // The catalogues of dataDir/catalogue/ when it has them, else of defaultDir.
    static ShopCatalogue load(const std::string& dataDir, const std::string& defaultDir);
    // The catalogues of one directory; articles of a missing or malformed file are absent (logged).
    static ShopCatalogue loadFrom(const std::string& dir);

    // Null for an article the shop does not sell.
    const Article* find(int32_t articleId) const;
    size_t size() const { return _articles.size(); }

private:
    void readSkins(const std::string& path);
    void readEffects(const std::string& path);

    std::map<int32_t, Article> _articles;
};
