// The desktop's versions of the platform's static methods, registered with the engine's bridge at
// start-up. What a desktop cannot do (the external account login, the QR scanner, the platform's resource
// texts) stays unregistered, so that the game sees the same "mothod not found!" miss a phone without that
// service would give. Installing a package replaces the desktop's package file and restarts the program.
//
// The game's own directories are the writable directory and everything under it; the external storage
// root is a folder inside it. Deleting a directory is allowed only strictly inside them, so that a path from
// the network (an update's directory) can never reach the user's other files.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace desktop {

class DesktopPlatform {
public:
    static constexpr const char* kChannel = "desktop";
    // The package version this build reports, a build setting (SNAKE_PACKAGE_VERSION).
#ifdef SNAKE_PACKAGE_VERSION
    static constexpr int kPackageVersion = SNAKE_PACKAGE_VERSION;
#else
    static constexpr int kPackageVersion = 1001;
#endif
    // The package file in the writable directory that an installation replaces when no --package names one.
    static constexpr const char* kInstalledPackageFile = "snake.apk";
    // Folder of the writable directory that stands in for the phone's external storage.
    static constexpr const char* kStorageFolder = "storage";
    // File of the writable directory that keeps this installation's device identity.
    static constexpr const char* kDeviceIdFile = "device.id";
    static constexpr int kDeviceIdDigits = 15;
    // Folder of the writable directory that stands in for the phone's protected credential storage: only
    // this user may enter it (0700) or read its files (0600).
    static constexpr const char* kCredentialFolder = "private";

    // Registers every desktop method. `restart` replaces the process; by default the program is started
    // again with its own command line.
    static void install(std::function<void()> restart = nullptr);
    // Unregisters them and forgets the settings (package path and version).
    static void uninstall();

    // A stable identity for this installation, made up once and kept in the writable directory.
    static std::string deviceId();
    // The external storage root (no trailing "/"), created when missing.
    static std::string storageRoot();
    // Removes the directory and its contents when it lies strictly inside the game's directories; false,
    // with a log line, for any other path.
    static bool deleteDirectory(const std::string& path);
    static bool isInsideGameDirectories(const std::string& path);

    // The version the package-version method reports: kPackageVersion unless set (tests).
    static void setPackageVersion(int version);
    static int packageVersion();
    // Installs a downloaded package: a regular file inside the game's directories replaces the package
    // file (the --package file, else kInstalledPackageFile in the writable directory) atomically, and the
    // program restarts. False, with a log line and nothing changed, for any other path, and for a package
    // that is installed already (no restart: the same offer after the restart would loop).
    static bool installPackage(const std::string& path);

    // The installation package the package-path method reports (--package); empty for none.
    static void setPackagePath(const std::string& path);
    static std::string packagePath();

    // The protected credential storage: one file per credential name in the credential folder, replaced
    // atomically (written beside it, then renamed over it), so a crash leaves the old value or the new
    // one. Names are letters, digits and "_" only. Nothing when no credential of that name is stored.
    static std::optional<std::string> readCredential(const std::string& name);
    // False, with a log line that never shows the value, when it cannot be kept.
    static bool writeCredential(const std::string& name, const std::string& value);
    // The file a credential lives in; empty for a name that is not allowed.
    static std::string credentialPath(const std::string& name);

    // Puts the text on the system clipboard; false, with a log line, when there is no display (headless) or
    // the window system refuses it.
    static bool copyToClipboard(const std::string& text);

private:
    static void restartProcess();
};

}  // namespace desktop
