// Sound effects and looping background music through SDL_mixer. Where no audio device opens (a server, a
// test run with SDL_AUDIODRIVER=dummy, a headless run whose host asked for silence) the engine is silent:
// every call still succeeds, so the game never needs to know, and one log line says so. Files are named
// through the search paths; a missing file is logged and plays nothing.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/io/FoundFile.h"

namespace engine {

class AudioEngine {
public:
    static AudioEngine* getInstance();
    // Closes the device and frees every sound (the next call opens it again).
    static void end();

    // Decodes an effect ahead of its first play; false when the file is missing or unreadable.
    bool preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    // Plays an effect and returns its id (0 when nothing can play: missing or undecodable file). An effect's
    // path is looked up once and remembered while it still names a file and the search paths stay as they
    // were (an update that puts files in front changes them); a missing one is looked up on every call, so
    // a file added later plays. The name may be a literal: it is not copied to play.
    unsigned int playEffect(const std::string& file, bool loop = false);
    unsigned int playEffect(const char* file, bool loop = false);
    void stopEffect(unsigned int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);  // 0..1
    float getEffectsVolume() const { return _effectsVolume; }

    // Starts music, replacing any that plays; false when the file is missing or unreadable.
    bool playBackgroundMusic(const std::string& file, bool loop = true);
    // `releaseData` also frees the decoded music.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    void setBackgroundMusicVolume(float volume);  // 0..1
    float getBackgroundMusicVolume() const { return _musicVolume; }

    // True when sounds are really played; false in silent mode.
    bool hasDevice();

    // Asks for silence without trying any device, as SDL's dummy audio driver would give: what a run with
    // no display and no sound (--headless, --no-render) wants. Takes effect when the device is next opened;
    // it outlives end(), because it describes the process, not one engine.
    static void setSilent(bool silent);

private:
    AudioEngine() = default;
    ~AudioEngine();
    void open();
    void close();
    std::string locate(const std::string& file) const;
    // The remembered full path of an effect (looked up when there is none); null, logged, when missing.
    const std::string* effectPath(const char* file);
    // The effect at a full path, decoded on first use (Mix_Chunk*); null, logged, when it cannot be.
    void* decodedEffect(const std::string& path);

    bool _opened = false;     // open() ran
    bool _device = false;     // a device is open and sounds play
    float _effectsVolume = 1.f;
    float _musicVolume = 1.f;
    std::map<std::string, void*> _effects;  // full path -> Mix_Chunk*
    std::map<std::string, FoundFile, std::less<>> _effectPaths;  // effect name -> where it was found
    void* _music = nullptr;                 // Mix_Music*
    std::string _musicPath;
    bool _musicPlaying = false;             // silent mode's answer to isBackgroundMusicPlaying
    bool _musicPaused = false;
    unsigned int _silentIds = 0;
};

}  // namespace engine
