// The desktop's versions of the platform's static methods, registered with the engine's bridge at
// start-up. What a desktop cannot do (install a package, the external account login, the QR scanner, the
// platform's resource texts) stays unregistered, so that the game sees the same "mothod not found!" miss a
// phone without that service would give.
//
// The game's own directories are the writable directory and everything under it; the external storage
// root is a folder inside it. Deleting a directory is allowed only strictly inside them, so that a path from
// the network (an update's directory) can never reach the user's other files.
#pragma once

#include <functional>
#include <string>

namespace desktop {

class DesktopPlatform {
public:
    static constexpr const char* kChannel = "desktop";
    static constexpr const char* kPackageVersion = "1001";
    // Folder of the writable directory that stands in for the phone's external storage.
    static constexpr const char* kStorageFolder = "storage";
    // File of the writable directory that keeps this installation's device identity.
    static constexpr const char* kDeviceIdFile = "device.id";
    static constexpr int kDeviceIdDigits = 15;

    // Registers every desktop method. `restart` replaces the process; by default the program is started
    // again with its own command line.
    static void install(std::function<void()> restart = nullptr);
    static void uninstall();

    // A stable identity for this installation, made up once and kept in the writable directory.
    static std::string deviceId();
    // The external storage root (no trailing "/"), created when missing.
    static std::string storageRoot();
    // Removes the directory and its contents when it lies strictly inside the game's directories; false,
    // with a log line, for any other path.
    static bool deleteDirectory(const std::string& path);
    static bool isInsideGameDirectories(const std::string& path);

private:
    static void restartProcess();
};

}  // namespace desktop
