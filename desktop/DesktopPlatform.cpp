/*
 * Answers on a desktop the calls that the game makes to the phone's platform classes. install
 * registers one handler per method name and signature on the engine's Bridge, and uninstall takes
 * the same set off again; the handlers are thin wrappers around the static functions here. Those
 * keep their files under FileUtils' writable path: the device id, the storage folder, the
 * credentials and, unless another path is set, the installed package. Deleting and installing both
 * pass through isInsideGameDirectories first. The restart function, package path and package
 * version are shared by the whole process and read when a call arrives, not when it is registered.
 */
#include "DesktopPlatform.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>

#include "DesktopQrScanner.h"
#include "engine/base/Log.h"
#include "engine/bridge/Bridge.h"
#include "engine/io/FileUtils.h"
#include "net/AccountCredential.h"
#include "platform/AccountLogin.h"
#include "platform/PhoneUtils.h"

namespace fs = std::filesystem;

namespace desktop {
namespace {

// Empty before install and after uninstall, so callers test it before calling.
std::function<void()> s_restart;
// Empty means that no package file was named or installed yet; installPackage then falls back to
// kInstalledPackageFile in the writable path.
std::string s_packagePath;
int s_packageVersion = DesktopPlatform::kPackageVersion;

constexpr mode_t kCredentialFolderMode = 0700;

// Names become file names, so only letters, digits and the underscore pass: "token_2" is accepted,
// "../x" fails at its first character. The cast matters because isalnum is undefined for negative
// char values.
bool allowedCredentialName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
}

// The credential folder, made when missing and kept at mode 0700; empty when it cannot be used (it is
// then not a directory of its own, for instance a link placed there).
std::string credentialFolder() {
    // Joined without a separator, so the writable path has to end in "/".
    const std::string folder = engine::FileUtils::getInstance()->getWritablePath() + DesktopPlatform::kCredentialFolder;
    // A folder that exists already is fine; the checks below decide whether it can be used.
    if (::mkdir(folder.c_str(), kCredentialFolderMode) != 0 && errno != EEXIST) return std::string();
    struct stat info {};
    // lstat looks at the entry itself where stat would follow a link. The folder must also belong
    // to the user the process runs as.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return std::string();
    }
    // The mask 07777 takes in the set-id and sticky bits besides the permissions. A folder found
    // at 0755 differs from 0700 and is changed; if that fails, it is not used.
    if ((info.st_mode & 07777) != kCredentialFolderMode && ::chmod(folder.c_str(), kCredentialFolderMode) != 0) {
        return std::string();
    }
    return folder;
}

// write may take fewer bytes than it is given: of 10 bytes it may accept 6, and the next round
// sends the other 4. An interrupted call is repeated, and a return of 0 counts as failure so that
// the loop cannot spin forever.
bool writeAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

engine::BridgeValue text(const std::string& value) { return engine::BridgeValue(value); }

// False when either file cannot be opened, so a first install, with no target yet, goes ahead. The
// four-iterator form of equal also returns false when one file is only the beginning of the other.
bool sameContents(const std::string& a, const std::string& b) {
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second) return false;
    return std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

// Resolves links and ".." in the part of the path that exists and tidies the rest by text alone,
// so a path not yet created works too. An empty result means failure, which the caller takes as a
// refusal.
fs::path canonicalOf(const std::string& path) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::path(path), error);
    return error ? fs::path() : resolved;
}

}  // namespace

// The first call makes the id and later calls read it back. If it cannot be saved, the caller
// still gets one, but the next call will make another.
std::string DesktopPlatform::deviceId() {
    auto* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + kDeviceIdFile;
    bool ok = false;
    std::string stored = files->getStringFromFile(path, &ok);
    // Only a text of exactly kDeviceIdDigits digits is accepted. Anything else, even one extra
    // newline, leads to a new id that overwrites the file.
    if (ok && stored.size() == static_cast<size_t>(kDeviceIdDigits) &&
        stored.find_first_not_of("0123456789") == std::string::npos) {
        return stored;
    }
    std::random_device seed;
    // Two draws fill the 64-bit seed, the first in the upper half; << binds tighter than ^, so
    // draws of 1 and 2 give 0x100000002.
    std::mt19937_64 random(static_cast<uint64_t>(seed()) << 32 ^ seed());
    std::uniform_int_distribution<int> digit(0, 9);
    std::string id;
    for (int i = 0; i < kDeviceIdDigits; ++i) id.push_back(static_cast<char>('0' + digit(random)));
    if (!files->writeStringToFile(id, path)) engine::log("snake: cannot keep the device id in %s", path.c_str());
    return id;
}

// Creates the folder when asked for it; an empty text tells the caller that there is none.
std::string DesktopPlatform::storageRoot() {
    auto* files = engine::FileUtils::getInstance();
    std::string root = files->getWritablePath() + kStorageFolder;
    if (!files->createDirectory(root)) {
        engine::log("snake: cannot create the storage directory %s", root.c_str());
        return std::string();
    }
    return root;
}

// Compares whole path elements, not characters: with the root /data/game, /data/game/dl/a passes,
// while /data/game2 fails because "game2" is not "game". Both sides are resolved first, so a link
// or ".." that leads out of the root is judged by where it ends.
bool DesktopPlatform::isInsideGameDirectories(const std::string& path) {
    if (path.empty()) return false;
    fs::path target = canonicalOf(path);
    fs::path root = canonicalOf(engine::FileUtils::getInstance()->getWritablePath());
    if (target.empty() || root.empty()) return false;
    // Strictly inside: the root itself is not one of the directories an update may remove.
    auto rootPart = root.begin();
    auto targetPart = target.begin();
    for (; rootPart != root.end(); ++rootPart, ++targetPart) {
        if (rootPart->empty()) continue;  // the empty element after a trailing "/"
        // Running out of target elements here means that the path is a parent of the root.
        if (targetPart == target.end() || *rootPart != *targetPart) return false;
    }
    for (; targetPart != target.end(); ++targetPart) {
        if (!targetPart->empty()) return true;
    }
    return false;
}

// A path inside the root that does not exist counts as deleted, since remove_all reports no error
// for it.
bool DesktopPlatform::deleteDirectory(const std::string& path) {
    if (!isInsideGameDirectories(path)) {
        engine::log("snake: refusing to delete %s, which is outside the game's directories", path.c_str());
        return false;
    }
    std::error_code error;
    // remove_all removes symbolic links themselves and never follows them out of the tree.
    fs::remove_all(fs::path(path), error);
    if (error) {
        engine::log("snake: cannot delete %s: %s", path.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

void DesktopPlatform::setPackageVersion(int version) { s_packageVersion = version; }

int DesktopPlatform::packageVersion() { return s_packageVersion; }

bool DesktopPlatform::installPackage(const std::string& path) {
    struct stat info {};
    // lstat makes a symbolic link fail the regular-file test, even one that points to a regular
    // file.
    if (!isInsideGameDirectories(path) || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        engine::log("snake: refusing to install %s, which is not a downloaded package of the game", path.c_str());
        return false;
    }
    const std::string target = s_packagePath.empty()
                                   ? engine::FileUtils::getInstance()->getWritablePath() + kInstalledPackageFile
                                   : s_packagePath;
    // The desktop's own version does not change with its package file, so the server offers the same
    // package again after the restart: installing it twice would restart the program without end.
    if (sameContents(path, target)) {
        engine::log("snake: %s is installed already; not restarting", path.c_str());
        return false;
    }
    // Copied beside the target, then renamed over it: the old package stays whole until the new one is.
    const std::string temporary = target + ".new";
    std::error_code error;
    fs::copy_file(path, temporary, fs::copy_options::overwrite_existing, error);
    // The temporary file lies in the target's own folder, hence on the same file system, where
    // rename replaces the old file in one step.
    if (!error) fs::rename(temporary, target, error);
    if (error) {
        // Logged before the clean-up, because remove overwrites error with its own result.
        engine::log("snake: cannot install %s as %s: %s", path.c_str(), target.c_str(), error.message().c_str());
        fs::remove(temporary, error);
        return false;
    }
    // Set only after the rename has succeeded, so packagePath never names a file that was not put
    // in place. The next install goes to the same target.
    s_packagePath = target;
    engine::log("snake: installed %s as %s; restarting", path.c_str(), target.c_str());
    // The default restart replaces the process and does not come back when it works, so the path
    // and the log line have to be settled before this call.
    if (s_restart) s_restart();
    return true;
}

void DesktopPlatform::setPackagePath(const std::string& path) { s_packagePath = path; }

std::string DesktopPlatform::packagePath() { return s_packagePath; }

// An empty result means that the name was refused. Nothing is created here; only writeCredential
// makes the folder.
std::string DesktopPlatform::credentialPath(const std::string& name) {
    if (!allowedCredentialName(name)) return std::string();
    return engine::FileUtils::getInstance()->getWritablePath() + kCredentialFolder + "/" + name;
}

std::optional<std::string> DesktopPlatform::readCredential(const std::string& name) {
    const std::string path = credentialPath(name);
    if (path.empty()) return std::nullopt;
    // O_NOFOLLOW makes the open fail if the last element is a link, and O_CLOEXEC closes the
    // descriptor when restartProcess runs execv.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A missing file just means that nothing is stored yet, so it is not logged.
        if (errno != ENOENT) engine::log("snake: cannot read the stored credential %s", name.c_str());
        return std::nullopt;
    }
    std::string value;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            engine::log("snake: cannot read the stored credential %s", name.c_str());
            // Bytes read before the error are thrown away, so a caller never gets part of a value.
            // An empty file, in contrast, gives an empty text and not nullopt.
            return std::nullopt;
        }
        if (n == 0) break;
        value.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return value;
}

bool DesktopPlatform::writeCredential(const std::string& name, const std::string& value) {
    const std::string path = credentialPath(name);
    // The folder is prepared only for an accepted name; a refused name and an unusable folder end
    // in the same failure below.
    const std::string folder = path.empty() ? std::string() : credentialFolder();
    if (folder.empty()) {
        engine::log("snake: cannot store the credential %s: no private folder in the data directory", name.c_str());
        return false;
    }
    // mkstemp creates the file with mode 0600, before a byte of the value is in it.
    std::string temporary = folder + "/." + name + ".XXXXXX";
    // mkstemp writes the name it chose over the X's in place, so temporary names the real file for
    // the rename and unlink below. Its dots keep it apart from stored credentials, whose names
    // cannot contain one.
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0) {
        engine::log("snake: cannot store the credential %s: %s", name.c_str(), std::strerror(errno));
        return false;
    }
    // fsync comes before the rename, so the final name does not point to data that has not been
    // written out yet.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, value) && ::fsync(fd) == 0;
    // Kept in a statement of its own so that the descriptor is closed even when writing failed. A
    // failed close counts as a failed write.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        engine::log("snake: cannot store the credential %s: %s", name.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void DesktopPlatform::restartProcess() {
    // The same program with the same arguments, read back from the kernel's copy of the command line.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    // Each argument ends in a zero byte: in "snake\0--headless\0" the pieces start at 0 and 6,
    // then start reaches 17, the size, and the loop ends without an extra empty argument.
    // Arguments that are empty themselves are kept.
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (args.empty()) {
        engine::log("snake: cannot restart: the command line is unknown");
        return;
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change between here and execv.
    for (auto& arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    // execv drops whatever C streams still hold in their buffers, so they are flushed first.
    std::fflush(nullptr);
    execv("/proc/self/exe", argv.data());
    // Reached only when execv failed, since a successful call does not return; the program then
    // keeps running.
    engine::log("snake: cannot restart the program");
}

// An empty restart selects restartProcess. A method registered here needs its counterpart in
// uninstall, with the same class, name and signature.
void DesktopPlatform::install(std::function<void()> restart) {
    s_restart = restart ? std::move(restart) : &DesktopPlatform::restartProcess;
    auto* bridge = engine::Bridge::getInstance();
    const std::string device = PhoneUtils::kDeviceHelperClass;
    const std::string stringResult = PhoneUtils::kStringResult;

    bridge->registerStaticMethod(device, "getImei", stringResult, [](const engine::BridgeArgs&) {
        return text(deviceId());
    });
    // A desktop has no subscriber module; a phone without one answers with an empty text as well.
    bridge->registerStaticMethod(device, "getImsi", stringResult, [](const engine::BridgeArgs&) {
        return text(std::string());
    });
    bridge->registerStaticMethod(device, "getChannel", stringResult, [](const engine::BridgeArgs&) {
        return text(kChannel);
    });
    bridge->registerStaticMethod(device, "getApkVersion", stringResult, [](const engine::BridgeArgs&) {
        return text(std::to_string(packageVersion()));
    });
    bridge->registerStaticMethod(device, "getSDpath", stringResult, [](const engine::BridgeArgs&) {
        return text(storageRoot());
    });
    bridge->registerStaticMethod(device, "getApkPath", stringResult, [](const engine::BridgeArgs&) {
        return text(packagePath());
    });
    bridge->registerStaticMethod(AccountCredential::kStoreClass, AccountCredential::kReadMethod,
                                 AccountCredential::kReadSignature, [](const engine::BridgeArgs& args) {
                                     // The registered signature is what promises a text in
                                     // args[0]; std::get throws if the value holds another type.
                                     std::optional<std::string> stored =
                                         readCredential(std::get<std::string>(args[0]));
                                     // Null, as the platform answers for a name it holds nothing under.
                                     return stored ? text(*stored) : engine::BridgeValue();
                                 });
    bridge->registerStaticMethod(AccountCredential::kStoreClass, AccountCredential::kWriteMethod,
                                 AccountCredential::kWriteSignature, [](const engine::BridgeArgs& args) {
                                     return engine::BridgeValue(writeCredential(std::get<std::string>(args[0]),
                                                                                std::get<std::string>(args[1])));
                                 });
    bridge->registerStaticMethod(device, "deleteDirectory", PhoneUtils::kStringToBoolean,
                                 [](const engine::BridgeArgs& args) {
                                     return engine::BridgeValue(deleteDirectory(std::get<std::string>(args[0])));
                                 });
    // The bridge method returns nothing, so the game does not learn of a refused install from this
    // call; the reason is only logged.
    bridge->registerStaticMethod(device, "installApk", PhoneUtils::kStringToVoid, [](const engine::BridgeArgs& args) {
        installPackage(std::get<std::string>(args[0]));
        return engine::BridgeValue();
    });
    bridge->registerStaticMethod(AccountLogin::kAccountClass, "restartApp", AccountLogin::kVoidSignature,
                                 [](const engine::BridgeArgs&) {
                                     if (s_restart) s_restart();
                                     return engine::BridgeValue();
                                 });
    bridge->registerStaticMethod(device, "copyToClipboard", PhoneUtils::kStringToVoid,
                                 [](const engine::BridgeArgs& args) {
                                     copyToClipboard(std::get<std::string>(args[0]));
                                     return engine::BridgeValue();
                                 });
    DesktopQrScanner::install();
}

bool DesktopPlatform::copyToClipboard(const std::string& text) {
    // Without a video subsystem SDL has no clipboard to talk to; a headless run only says so.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        engine::log("snake: no display, nothing copied to the clipboard");
        return false;
    }
    // SDL returns 0 on success. The text goes over as a C string and so ends at its first zero
    // byte.
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        engine::log("snake: cannot copy to the clipboard: %s", SDL_GetError());
        return false;
    }
    return true;
}

void DesktopPlatform::uninstall() {
    auto* bridge = engine::Bridge::getInstance();
    const std::string device = PhoneUtils::kDeviceHelperClass;
    // These are the getters that share the signature kStringResult; the methods with other
    // signatures follow one by one.
    for (const char* method : {"getImei", "getImsi", "getChannel", "getApkVersion", "getSDpath", "getApkPath"}) {
        bridge->unregisterStaticMethod(device, method, PhoneUtils::kStringResult);
    }
    bridge->unregisterStaticMethod(device, "deleteDirectory", PhoneUtils::kStringToBoolean);
    bridge->unregisterStaticMethod(device, "installApk", PhoneUtils::kStringToVoid);
    bridge->unregisterStaticMethod(device, "copyToClipboard", PhoneUtils::kStringToVoid);
    DesktopQrScanner::uninstall();
    bridge->unregisterStaticMethod(AccountLogin::kAccountClass, "restartApp", AccountLogin::kVoidSignature);
    bridge->unregisterStaticMethod(AccountCredential::kStoreClass, AccountCredential::kReadMethod,
                                   AccountCredential::kReadSignature);
    bridge->unregisterStaticMethod(AccountCredential::kStoreClass, AccountCredential::kWriteMethod,
                                   AccountCredential::kWriteSignature);
    // Back to the state before the first install. A package version or path set earlier is lost
    // and has to be set again before the next install.
    s_restart = nullptr;
    s_packageVersion = kPackageVersion;
    s_packagePath.clear();
}

}  // namespace desktop
