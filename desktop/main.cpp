// The `snake` program. The game's application delegate registers itself when constructed; the game's side
// of the options (--play, --autoplay, --screenshot, the summary's game fields) is set up beside it.
#include "AppDelegate.h"
#include "DesktopHost.h"
#include "GameLaunch.h"
#include "HostOptions.h"

int main(int argc, char** argv) {
    AppDelegate app;
    desktop::HostOptions options;
    std::string error;
    // A bad command line is reported by the host itself.
    if (!desktop::parseHostOptions(argc, argv, options, error) || options.help) return desktop::runHost(argc, argv);
    desktop::GameLaunch launch(options);
    const int status = desktop::runHost(argc, argv);
    // A run that could not do what was asked must not look like a success to a script.
    return status == 0 && !launch.succeeded() ? 1 : status;
}
