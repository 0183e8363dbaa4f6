// Player pictures in the lobby: the download of the player's own picture, and the cut of any picture to
// the round shape of the frame picture "main/head.png" (its alpha channel is the shape).
#pragma once

#include <string>

#include "engine/io/HttpRequest.h"

namespace engine {
class Sprite;
}

class HttpGetImg {
public:
    static constexpr const char* kMaskImage = "main/head.png";

    // An HTTP GET of `url` tagged with `tag` in decimal; the response goes to `target`'s `completion` on the
    // main thread, and the target is kept alive until then.
    template <class T>
    static void GetHttpImg(T* target, void (T::*completion)(engine::HttpClient*, engine::HttpResponse*),
                           const std::string& url, int tag) {
        send(target, static_cast<engine::SEL_HttpResponse>(completion), url, tag);
    }
    // A new sprite of the frame's size: `picture` centred, kept only where the frame is opaque. With
    // `fitWidth` the picture is first scaled to the frame's width; otherwise it keeps its own scale (the bar's
    // avatar is enlarged on purpose so that the round cut shows no edge). Null when the frame is missing.
    static engine::Sprite* maskedSprite(engine::Sprite* picture, bool fitWidth = true);
    // Picture bytes from the server (a portrait) decoded and cut round; null when they are no picture.
    static engine::Sprite* maskedSpriteFromBytes(const std::string& bytes);

private:
    static void send(engine::Ref* target, engine::SEL_HttpResponse completion, const std::string& url, int tag);
};
