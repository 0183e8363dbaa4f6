/*
 * Plays sound effects on SDL_mixer's channels and one piece of music beside them, opening the
 * device when a sound is first asked for. A play call opens the engine, resolves the name to a
 * full path, finds or decodes the sound for that path and hands it to the mixer. When no device
 * opened, the same calls still resolve names but only keep enough state to answer as if sound were
 * playing. Decoded sounds belong to the engine and are freed before the mixer closes.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;
constexpr int kChannels = 32;

AudioEngine* gInstance = nullptr;
bool gSilent = false;  // the host asked for silence

// ALSA reports every step of a failed probe (no card, no default device) on standard error before SDL
// gets its error back, so a machine without sound would print a page of noise for what our one log line
// says. The library is loaded here first and its error reports sent nowhere; SDL then opens the same
// loaded library. Where ALSA is not installed nothing is loaded and nothing would be printed anyway.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsaReports() {
    static bool done = false;
    if (done) return;
    done = true;
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!library) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    auto setHandler = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(&ignoreAlsaError);
    // Kept loaded for the process: unloading would bring back the default handler on SDL's next load.
}

// Maps 0..1 to SDL_mixer's 0..128, rounding to nearest: 0.3 gives 38.4, plus 0.5, cut to 38. The
// clamp matters below zero too, since the mixer takes a negative volume as a question and changes
// nothing.
int mixVolume(float volume) {
    if (volume < 0.f) volume = 0.f;
    if (volume > 1.f) volume = 1.f;
    return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!gInstance) gInstance = new AudioEngine();
    return gInstance;
}

// A pointer kept from getInstance() dangles after this. The next getInstance() builds a new
// engine, with both volumes back at 1.
void AudioEngine::end() {
    delete gInstance;
    gInstance = nullptr;
}

AudioEngine::~AudioEngine() { close(); }

// _opened is set before anything is tried, so a failed open is not repeated for every sound; only
// close() allows another attempt.
void AudioEngine::open() {
    if (_opened) return;
    _opened = true;
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    if (gSilent || (driver && std::strcmp(driver, "dummy") == 0)) {
        log("audio: no audio device wanted; sounds are silent");
        return;
    }
    quietAlsaReports();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio (%s); sounds are silent", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSize) != 0) {
        log("audio: no audio device (%s); sounds are silent", Mix_GetError());
        // Undone here in reverse order, because close() releases nothing while _device is false.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    // Volumes set before the device opened were only stored; they reach the mixer here.
    Mix_Volume(-1, mixVolume(_effectsVolume));
    Mix_VolumeMusic(mixVolume(_musicVolume));
    _device = true;
}

// Playback stops before its data is freed, and the data is freed while the mixer is still open.
// The volumes and the remembered effect paths are kept.
void AudioEngine::close() {
    if (_device) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& entry : _effects) Mix_FreeChunk(static_cast<Mix_Chunk*>(entry.second));
        if (_music) Mix_FreeMusic(static_cast<Mix_Music*>(_music));
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    _effects.clear();
    _music = nullptr;
    _musicPath.clear();
    _device = false;
    _opened = false;
    _musicPlaying = false;
}

void AudioEngine::setSilent(bool silent) { gSilent = silent; }

// Tries the device first, since _device is false until open() has run.
bool AudioEngine::hasDevice() {
    open();
    return _device;
}

std::string AudioEngine::locate(const std::string& file) const {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) log("audio: %s not found", file.c_str());
    return path;
}

// The map's transparent comparison finds a literal without building a std::string. std::map does
// not move its entries, so adding other names leaves the returned pointer valid. A missing name
// keeps its entry and is refreshed again on the next call.
const std::string* AudioEngine::effectPath(const char* file) {
    auto known = _effectPaths.find(file);
    if (known == _effectPaths.end()) known = _effectPaths.emplace(file, FoundFile()).first;
    if (known->second.refresh(known->first)) return &known->second.path();
    log("audio: %s not found", file);
    return nullptr;
}

// Keyed by full path, so two names that lead to one file share a chunk. A failure is not stored,
// so the next play tries to decode again.
void* AudioEngine::decodedEffect(const std::string& path) {
    auto loaded = _effects.find(path);
    if (loaded != _effects.end()) return loaded->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        log("audio: cannot decode %s (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    _effects.emplace(path, chunk);
    return chunk;
}

bool AudioEngine::preloadEffect(const std::string& file) {
    open();
    const std::string* path = effectPath(file.c_str());
    if (!path) return false;
    // In silent mode finding the file is enough; nothing is decoded.
    return !_device || decodedEffect(*path);
}

// Frees only the decoded chunk. The name stays in _effectPaths, and a later play decodes the file
// again.
void AudioEngine::unloadEffect(const std::string& file) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    auto found = _effects.find(path);
    if (found == _effects.end()) return;
    Mix_Chunk* chunk = static_cast<Mix_Chunk*>(found->second);
    // A chunk still playing on a channel must stop before it is freed.
    for (int channel = 0; channel < kChannels; ++channel)
        if (Mix_GetChunk(channel) == chunk) Mix_HaltChannel(channel);
    Mix_FreeChunk(chunk);
    _effects.erase(found);
}

unsigned int AudioEngine::playEffect(const std::string& file, bool loop) { return playEffect(file.c_str(), loop); }

unsigned int AudioEngine::playEffect(const char* file, bool loop) {
    open();
    const std::string* path = effectPath(file ? file : "");
    if (!path) return 0;
    // Silent ids count up from 1, so they never look like the 0 of a failure until the counter
    // wraps.
    if (!_device) return ++_silentIds;
    Mix_Chunk* chunk = static_cast<Mix_Chunk*>(decodedEffect(*path));
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return 0;  // every channel busy: the effect is dropped, as a phone drops it
    // Shifted by one so that 0 can mean failure: channel 4 gives id 5.
    return static_cast<unsigned int>(channel) + 1;
}

void AudioEngine::stopEffect(unsigned int id) {
    // Id 0 must not get through: it would become channel -1, which the mixer takes as all
    // channels.
    if (_device && id > 0) Mix_HaltChannel(static_cast<int>(id) - 1);
}

void AudioEngine::stopAllEffects() {
    if (_device) Mix_HaltChannel(-1);
}

void AudioEngine::pauseAllEffects() {
    if (_device) Mix_Pause(-1);
}

void AudioEngine::resumeAllEffects() {
    if (_device) Mix_Resume(-1);
}

void AudioEngine::setEffectsVolume(float volume) {
    _effectsVolume = volume < 0.f ? 0.f : (volume > 1.f ? 1.f : volume);
    if (_device) Mix_Volume(-1, mixVolume(_effectsVolume));
}

bool AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    open();
    std::string path = locate(file);
    if (path.empty()) return false;
    if (_device) {
        // The file already loaded is simply started again; another path frees the old music and
        // loads the new.
        if (path != _musicPath || !_music) {
            Mix_HaltMusic();
            if (_music) Mix_FreeMusic(static_cast<Mix_Music*>(_music));
            _music = Mix_LoadMUS(path.c_str());
            _musicPath = _music ? path : std::string();
            if (!_music) {
                log("audio: cannot decode %s (%s)", path.c_str(), Mix_GetError());
                return false;
            }
        }
        // Here -1 repeats for ever and 1 plays once, while Mix_PlayChannel counts extra repeats,
        // so its "once" is 0.
        if (Mix_PlayMusic(static_cast<Mix_Music*>(_music), loop ? -1 : 1) != 0) {
            log("audio: cannot play %s (%s)", path.c_str(), Mix_GetError());
            return false;
        }
    } else {
        _musicPath = path;
    }
    _musicPlaying = true;
    _musicPaused = false;
    return true;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    _musicPlaying = false;
    _musicPaused = false;
    if (!_device) return;
    Mix_HaltMusic();
    // Without releaseData the music stays loaded, and playing the same file again needs no
    // decoding.
    if (releaseData && _music) {
        Mix_FreeMusic(static_cast<Mix_Music*>(_music));
        _music = nullptr;
        _musicPath.clear();
    }
}

void AudioEngine::pauseBackgroundMusic() {
    if (_musicPlaying) _musicPaused = true;
    if (_device) Mix_PauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    _musicPaused = false;
    if (_device) Mix_ResumeMusic();
}

// With a device the mixer is asked, because music played once ends without touching _musicPlaying.
// In silent mode nothing ends by itself, so even such music counts as playing until it is stopped
// or paused.
bool AudioEngine::isBackgroundMusicPlaying() const {
    if (_device) return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
    return _musicPlaying && !_musicPaused;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    _musicVolume = volume < 0.f ? 0.f : (volume > 1.f ? 1.f : volume);
    if (_device) Mix_VolumeMusic(mixVolume(_musicVolume));
}

}  // namespace engine
