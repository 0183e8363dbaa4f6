// What the engine calls on the application: launch, going to the background and back, a new screen size.
// The game implements it once; constructing the object registers it, as the platform does with its one
// application object, and the host calls it through getInstance().
#pragma once

namespace engine {

class ApplicationDelegate {
public:
    ApplicationDelegate();
    virtual ~ApplicationDelegate();
    ApplicationDelegate(const ApplicationDelegate&) = delete;
    ApplicationDelegate& operator=(const ApplicationDelegate&) = delete;

    // Called once after the view exists; false aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationScreenSizeChanged(int width, int height) {}

    // The registered delegate, or null when the program has none.
    static ApplicationDelegate* getInstance();

private:
    static ApplicationDelegate* s_instance;
};

}  // namespace engine
