#include "platform/HttpGetImg.h"

#include "engine/io/HttpClient.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

void HttpGetImg::send(engine::Ref* target, engine::SEL_HttpResponse completion, const std::string& url, int tag) {
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(std::to_string(tag));
    request->setResponseCallback(target, completion);
    engine::HttpClient::getInstance()->send(request);
}

engine::Sprite* HttpGetImg::maskedSpriteFromBytes(const std::string& bytes) {
    if (bytes.empty()) return nullptr;
    engine::Texture2D* texture = engine::Texture2D::create();
    if (!texture || !texture->initWithData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        return nullptr;
    return maskedSprite(engine::Sprite::createWithTexture(texture));
}

engine::Sprite* HttpGetImg::maskedSprite(engine::Sprite* picture, bool fitWidth) {
    engine::Sprite* mask = engine::Sprite::create(kMaskImage);
    if (!mask || !picture) return nullptr;
    const engine::Size size = mask->getContentSize();
    engine::RenderTexture* target =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!target) return nullptr;
    mask->setPosition(size.width / 2, size.height / 2);
    mask->setBlendFunc(engine::BlendFunc{engine::BlendFunc::One, engine::BlendFunc::Zero});
    const float pictureWidth = picture->getContentSize().width;
    picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    picture->setPosition(size.width / 2, size.height / 2);
    if (fitWidth && pictureWidth > 0) picture->setScale(size.width / pictureWidth);
    picture->setBlendFunc(engine::BlendFunc{engine::BlendFunc::DstAlpha, engine::BlendFunc::Zero});
    target->begin();
    target->drawNode(mask);
    target->drawNode(picture);
    target->end();
    engine::Sprite* result = engine::Sprite::createWithTexture(target->getTexture());
    result->setFlippedY(true);
    return result;
}
