#include "game/PlayRank.h"

#include <algorithm>
#include <sstream>

#include "SinglePlayScene.h"
#include "engine/render/Label.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "game/ControlBt.h"
#include "game/GMSnake.h"
#include "game/SingleMap.h"
#include "game/SingleSnake.h"
#include "net/SnakeManager.h"
#include "platform/CommStr.h"

using engine::Label;
using engine::Scale9Sprite;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr const char* kPanelImage = "game/opacity.png";
// Nearly opaque, under the see-through panels and the countdown: bright snakes and their name tags passing
// beneath would otherwise run through the rows and the digits.
constexpr const char* kPlateImage = "game/hudplate.png";
constexpr float kPlateMargin = 4.f;  // how far a plate reaches beyond what it backs
constexpr float kTimerPlateHeight = 46.f;
constexpr const char* kGreenDotImage = "game/green.png";
constexpr const char* kYellowDotImage = "game/yellow.png";
constexpr const char* kRedDotImage = "game/red.png";

// The three panels share one width and hang 5 units from the right edge.
constexpr float kPanelWidth = 250.f;
constexpr float kPanelRightInset = 5.f;
constexpr float kTitleHeight = 36.f;
constexpr float kTitleTopInset = 8.f;
constexpr float kDayBestHeight = 61.f;
constexpr float kDayBestCentreBelowTop = 80.f;
constexpr float kBoardHeight = 288.f;
constexpr float kBoardCentreBelowTop = 264.f;
constexpr float kTextInset = 10.f;  // left texts and right-aligned values keep this from the panel's edges

constexpr float kCaptionFont = 28.f;
// The caption's left edge. Its centre would sit at x = 50, which only suits captions up to about 84 units
// wide; a longer one would run off the screen, so the caption starts here and the value still goes at
// caption width + kLengthGap, which leaves it a word space after the caption.
constexpr float kCaptionLeft = 16.f;
constexpr float kCaptionBelowTop = 40.f;
constexpr float kLengthGap = 30.f;
constexpr float kTitleFont = 24.f;
constexpr float kPanelFont = 18.f;

constexpr float kFirstRowBelowTop = 17.f;
constexpr float kRowSpacing = 28.f;
constexpr float kRowNameX = 42.f;
constexpr float kRowNumberX = 20.f;  // the medal or number column, centred
constexpr int kMedalRows = 3;        // rows 1..3 show "game/<row>.png"
std::string medalPicture(int row) { return "game/" + std::to_string(row) + ".png"; }

constexpr float kDigitSpacing = 26.f;
constexpr float kDigitsBelowTop = 70.f;
constexpr int kColonIndex = 2;

constexpr float kDotX = 40.f;
constexpr float kDotBelowTop = 100.f;
constexpr float kDelayX = 60.f;
constexpr float kDelayBelowTop = 112.f;
constexpr float kDelayFont = 20.f;
constexpr const char* kDelayPlaceholder = "...ms";

const Vec2 kLeftMiddle(0.f, 0.5f);
const Vec2 kRightMiddle(1.f, 0.5f);

}  // namespace

bool PlayRank::init() { return engine::Layer::init(); }

PlayRank::~PlayRank() = default;

engine::Rect PlayRank::digitRect(int digit) {
    return engine::Rect(kDigitWidth * static_cast<float>(digit + 1), 0.f, kDigitWidth, kDigitHeight);
}

Label* PlayRank::makeLabel(const std::string& text, float fontSize, const engine::Color3B& color) {
    Label* label = Label::createWithSystemFont(text, SnakeManager::getInstance()->getFonts(), fontSize);
    label->setColor(color);
    return label;
}

void PlayRank::preloadPictures() {
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    for (const char* picture : {kPanelImage, kPlateImage, kGreenDotImage, kYellowDotImage, kRedDotImage, kDigitStrip})
        textures.addImage(picture);
    for (int row = 1; row <= kMedalRows; ++row) textures.addImage(medalPicture(row));
}

void PlayRank::rankInit() {
    _commStr = CommStr::getCommStr();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;

    // Length: the caption, and the value just after it.
    Label* caption = makeLabel(_commStr->getStr(kLengthCaptionText, 0), kCaptionFont, kNormalColor);
    caption->setAnchorPoint(kLeftMiddle);
    caption->setPosition(kCaptionLeft, h - kCaptionBelowTop);
    addChild(caption);
    _lengthLabel = makeLabel("0", kCaptionFont, kNormalColor);
    _lengthLabel->setAnchorPoint(kLeftMiddle);
    _lengthLabel->setPosition(caption->getContentSize().width + kLengthGap, h - kCaptionBelowTop);
    addChild(_lengthLabel);

    // Title bar, day-best panel and leaderboard, stacked down the right edge on one plate.
    const float right = w - kPanelRightInset;
    _boardPlate = Scale9Sprite::create(kPlateImage);
    if (_boardPlate) {
        const float top = h - kTitleTopInset + kPlateMargin;
        const float bottom = h - kBoardCentreBelowTop - kBoardHeight / 2 - kPlateMargin;
        _boardPlate->setContentSize(engine::Size(kPanelWidth + 2 * kPlateMargin, top - bottom));
        _boardPlate->setAnchorPoint(Vec2(1.f, 0.f));
        _boardPlate->setPosition(right + kPlateMargin, bottom);
        addChild(_boardPlate);
    }
    Scale9Sprite* title = Scale9Sprite::create(kPanelImage);
    if (title) {
        title->setPreferredSize(engine::Size(kPanelWidth, kTitleHeight));
        title->setAnchorPoint(Vec2(1.f, 1.f));
        title->setPosition(right, h - kTitleTopInset);
        addChild(title);
        Label* text = makeLabel(_commStr->getStr(kLeaderboardTitleText, 0), kTitleFont, kNormalColor);
        text->setPosition(kPanelWidth / 2, kTitleHeight / 2);
        title->addChild(text);
    }

    Node* dayPanel = Scale9Sprite::create(kPanelImage);
    if (!dayPanel) dayPanel = Node::create();
    dayPanel->setContentSize(engine::Size(kPanelWidth, kDayBestHeight));
    dayPanel->setAnchorPoint(kRightMiddle);
    dayPanel->setPosition(right, h - kDayBestCentreBelowTop);
    addChild(dayPanel);
    const float upperLine = kDayBestHeight * 0.75f;
    const float lowerLine = kDayBestHeight * 0.25f;
    Label* dayCaption = makeLabel(_commStr->getStr(kDayBestCaptionText, 0), kPanelFont, kNormalColor);
    dayCaption->setAnchorPoint(kLeftMiddle);
    dayCaption->setPosition(kTextInset, upperLine);
    dayPanel->addChild(dayCaption);
    _dayBestName = makeLabel(kPlaceholder, kPanelFont, kDayBestColor);
    _dayBestName->setAnchorPoint(kLeftMiddle);
    _dayBestName->setPosition(kTextInset, lowerLine);
    dayPanel->addChild(_dayBestName);
    _dayBestValue = makeLabel(kPlaceholder, kPanelFont, kDayBestColor);
    _dayBestValue->setAnchorPoint(kRightMiddle);
    _dayBestValue->setPosition(kPanelWidth - kTextInset, lowerLine);
    dayPanel->addChild(_dayBestValue);

    // The panels are still useful without their picture, so a missing one leaves a bare node.
    Node* board = Scale9Sprite::create(kPanelImage);
    if (!board) board = Node::create();
    board->setContentSize(engine::Size(kPanelWidth, kBoardHeight));
    board->setAnchorPoint(kRightMiddle);
    board->setPosition(right, h - kBoardCentreBelowTop);
    addChild(board);
    _rows.clear();
    for (int row = 1; row <= kRows; ++row) {
        const float y = kBoardHeight - kFirstRowBelowTop - kRowSpacing * static_cast<float>(row - 1);
        Node* number = nullptr;
        if (row <= kMedalRows) number = Sprite::create(medalPicture(row));
        if (!number) number = makeLabel(std::to_string(row), kPanelFont, kNormalColor);
        number->setPosition(kRowNumberX, y);
        board->addChild(number);

        rankLabel labels;
        labels.name = makeLabel(kPlaceholder, kPanelFont, kNormalColor);
        labels.name->setAnchorPoint(kLeftMiddle);
        labels.name->setPosition(kRowNameX, y);
        board->addChild(labels.name);
        labels.value = makeLabel(kPlaceholder, kPanelFont, kNormalColor);
        labels.value->setAnchorPoint(kRightMiddle);
        labels.value->setPosition(kPanelWidth - kTextInset, y);
        board->addChild(labels.value);
        _rows.push_back(labels);
    }

    // Countdown: empty cells, and no plate, until a timed match starts it.
    _timerPlate = Scale9Sprite::create(kPlateImage);
    if (_timerPlate) {
        _timerPlate->setContentSize(engine::Size(kDigitSpacing * 5 + 2 * kPlateMargin + kDigitWidth, kTimerPlateHeight));
        _timerPlate->setPosition(w / 2, h - kDigitsBelowTop);
        _timerPlate->setVisible(false);
        addChild(_timerPlate);
    }
    _digits = engine::TextureCache::getInstance().addImage(kDigitStrip);
    for (int i = 0; i < 5; ++i) {
        Sprite* digit = _digits ? Sprite::createWithTexture(_digits, engine::Rect()) : Sprite::create();
        digit->setPosition(w / 2 + kDigitSpacing * static_cast<float>(i - 2), h - kDigitsBelowTop);
        addChild(digit);
        _digitSprites[i] = digit;
    }

    // Delay: the dots stay hidden until the first measurement.
    Sprite** dots[] = {&_green, &_yellow, &_red};
    const char* dotImages[] = {kGreenDotImage, kYellowDotImage, kRedDotImage};
    for (int i = 0; i < 3; ++i) {
        Sprite* dot = Sprite::create(dotImages[i]);
        if (!dot) dot = Sprite::create();
        dot->setPosition(kDotX, h - kDotBelowTop);
        dot->setVisible(false);
        addChild(dot);
        *dots[i] = dot;
    }
    _delayLabel = makeLabel(kDelayPlaceholder, kDelayFont, kDelayGreen);
    _delayLabel->setAnchorPoint(Vec2(0.f, 0.f));
    _delayLabel->setPosition(kDelayX, h - kDelayBelowTop);
    addChild(_delayLabel);
}

void PlayRank::prepareGlyphs(const std::vector<std::string>& names) {
    std::string printable;
    for (char c = ' '; c <= '~'; ++c) printable.push_back(c);
    const float sizes[] = {kCaptionFont, kTitleFont, kPanelFont, kDelayFont, ControlBt::kCountFontSize,
                           GMSnake::kNameFontSize};
    engine::TextStyle style;
    style.fontName = SnakeManager::getInstance()->getFonts();
    for (float size : sizes) {
        style.fontSize = size;
        engine::TextRenderer::prepareGlyphs(printable, style);
        engine::TextRenderer::prepareGlyphs(SnakeManager::getInstance()->getNickName(), style);
        for (const std::string& name : names) engine::TextRenderer::prepareGlyphs(name, style);
    }
}

void PlayRank::prepareRows(const std::vector<std::string>& names) {
    prepareGlyphs(names);
    const std::string& nickname = SnakeManager::getInstance()->getNickName();
    for (rankLabel& row : _rows) {
        row.name->reserveFor(kPlaceholder);
        row.name->reserveFor(nickname);
        for (const std::string& name : names) row.name->reserveFor(name);
        row.value->reserveFor(kPlaceholder);
        row.value->reserveForDigits(kMassDigits);
    }
    if (_lengthLabel) _lengthLabel->reserveForDigits(kMassDigits);
}

void PlayRank::hideDelay() {
    if (_delayLabel) _delayLabel->setVisible(false);
}

void PlayRank::setLength(int mass) {
    if (_lengthLabel) _lengthLabel->setString(std::to_string(mass));
}

void PlayRank::setRow(size_t row, const std::string& name, const std::string& value, bool own) {
    if (row >= _rows.size()) return;
    const engine::Color3B& color = own ? kOwnRowColor : kNormalColor;
    _rows[row].name->setString(name);
    _rows[row].name->setColor(color);
    _rows[row].value->setString(value);
    _rows[row].value->setColor(color);
}

template <class List>
void PlayRank::fillRows(const List& snakes) {
    const int own = SnakeManager::getInstance()->getUserId();
    const size_t shown = snakes.size() < _rows.size() ? snakes.size() : _rows.size();
    for (size_t i = 0; i < shown; ++i) {
        const GMSnake* snake = &*snakes[i];
        setRow(i, snake->getNickName(), std::to_string(snake->_getMess()), snake->getUserId() == own);
    }
    for (size_t i = shown; i < _rows.size(); ++i) setRow(i, kPlaceholder, kPlaceholder, false);
}

void PlayRank::setRank(const std::vector<GMSnake*>& snakes) { fillRows(snakes); }

void PlayRank::setSingleRank(const std::vector<engine::RefPtr<SingleSnake>>& snakes) { fillRows(snakes); }

void PlayRank::setSportRank(const std::vector<GMSnake*>& snakes) {
    // The first list seen is taken whole, so that snakes sharing a user id each get their own entry; after
    // that everyone new joins once, in the order first seen.
    auto append = [this](const GMSnake* snake) {
        _sportRecords.push_back(snakeRank{snake->getUserId(), snake->getNickName(), snake->_getMess(), 0});
        _sportRank.push_back(&_sportRecords.back());
    };
    if (_sportRank.empty()) {
        for (const GMSnake* snake : snakes) append(snake);
    }
    for (const GMSnake* snake : snakes) {
        bool known = false;
        for (const snakeRank* entry : _sportRank) known = known || entry->userid == snake->getUserId();
        if (!known) append(snake);
    }
    // The present snakes move to the front in the caller's order, with their current mass. A snake back in
    // the room after missing from a list is in again: it shows its mass, not the word for "out".
    for (size_t i = 0; i < snakes.size(); ++i) {
        for (size_t j = i; j < _sportRank.size(); ++j) {
            if (_sportRank[j]->userid != snakes[i]->getUserId()) continue;
            _sportRank[j]->mass = snakes[i]->_getMess();
            _sportRank[j]->gone = 0;
            std::swap(_sportRank[i], _sportRank[j]);
            break;
        }
    }
    // The rest have left the room; they keep their last mass and their place below the living.
    for (size_t i = snakes.size(); i < _sportRank.size(); ++i) _sportRank[i]->gone = 1;

    const int own = SnakeManager::getInstance()->getUserId();
    const size_t shown = _sportRank.size() < _rows.size() ? _sportRank.size() : _rows.size();
    const std::string goneText = shown ? CommStr::getCommStr()->getStr(kGoneText, 0) : std::string();
    for (size_t i = 0; i < shown; ++i) {
        const snakeRank* entry = _sportRank[i];
        setRow(i, entry->nickname, entry->gone ? goneText : std::to_string(entry->mass), entry->userid == own);
    }
    for (size_t i = shown; i < _rows.size(); ++i) setRow(i, kPlaceholder, kPlaceholder, false);
}

void PlayRank::dayBest(const std::string& name, int value) {
    if (_dayBestName) _dayBestName->setString(name);
    if (_dayBestValue) _dayBestValue->setString(value == 0 ? " " : std::to_string(value));
}

engine::Sprite* PlayRank::getDigitSprite(int index) const {
    return index >= 0 && index < 5 ? _digitSprites[index] : nullptr;
}

void PlayRank::showDigit(int index, int digit) {
    if (Sprite* sprite = _digitSprites[index]) sprite->setTextureRect(digitRect(digit));
}

void PlayRank::CountDown(int ms) {
    const int64_t now = SnakeManager::getInstance()->getCurrentTime();
    if (ms > 0) {
        _countTotal = ms / 1000;
        _countStart = now;
        showDigit(kColonIndex, -1);
        if (_timerPlate) _timerPlate->setVisible(true);
    }
    // Elapsed time rounded to the nearest second.
    const int64_t remaining = static_cast<int64_t>(_countTotal) - (now - _countStart + 500) / 1000;
    if (remaining < 0) {
        if (_singlePlay && _singlePlay->getMap()) _singlePlay->getMap()->snakeTimeOut();
        return;
    }
    // Two digits of minutes: a hundred minutes or more read as the longest time they can show.
    const int64_t shown = std::min<int64_t>(remaining, kLongestCountdownSeconds);
    const int minutes = static_cast<int>(shown / 60);
    const int seconds = static_cast<int>(shown % 60);
    showDigit(0, minutes / 10 % 10);
    showDigit(1, minutes % 10);
    showDigit(3, seconds / 10);
    showDigit(4, seconds % 10);
}

void PlayRank::CountDownHide() {
    for (Sprite* digit : _digitSprites) {
        if (digit) digit->setVisible(false);
    }
    if (_timerPlate) _timerPlate->setVisible(false);
}

void PlayRank::setDelayTime(float ms) {
    if (!_delayLabel) return;
    std::ostringstream text;
    if (ms < kDelayFloor) {
        text << static_cast<int>(kDelayFloor);
    } else {
        text << ms;
    }
    text << "ms";
    _delayLabel->setString(text.str());

    const bool green = ms < kDelayGreenBelow;
    const bool red = ms > kDelayRedAbove;
    const bool yellow = !green && !red;
    _green->setVisible(green);
    _yellow->setVisible(yellow);
    _red->setVisible(red);
    _delayLabel->setColor(green ? kDelayGreen : red ? kDelayRed : kDelayYellow);
}
