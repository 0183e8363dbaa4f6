// The application object the engine calls at launch, when the screen size changes, and when the app goes to
// the background or comes back.
#pragma once

#include "engine/base/ApplicationDelegate.h"
#include "engine/base/Geometry.h"

class AppDelegate : public engine::ApplicationDelegate {
public:
    static constexpr float kDesignWidth = 1280.f;
    static constexpr float kDesignHeight = 720.f;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationScreenSizeChanged(int width, int height) override;

    // 1280 x 720 widened or heightened to the device's aspect: the design height stays 720 on wide
    // screens and the width 1280 on tall ones, so the whole design area is the visible area.
    static engine::Size fitDesignSize(const engine::Size& frameSize);
    // What launch loads before the start screen so that a match's first frame finds it ready: the match's
    // sounds, pictures and particle files (the pictures handed to the view's renderer too) and the glyphs of
    // its texts.
    static void preloadAssets();
};
