#include "engine/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "engine/audio/mixer.h"
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/core/log.h"
#include "engine/core/pause.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine::Audio {

namespace {
constexpr int Rate = 44100;

struct Device {
    SDL_AudioDeviceID id = 0;
    std::unique_ptr<Mixer> mixer;  // guarded by SDL_LockAudioDevice while the device is open
    bool paused = false;
};
Device& D() {
    static Device d;
    return d;
}
std::atomic<float> master{1.0f};
double held = 0;  // seconds of the run the sound was paused for
std::map<std::string, int> started;

void Callback(void*, Uint8* stream, int bytes) {
    D().mixer->Mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float)));
}

// Runs `f` on the mixer with the device's thread held off.
template <class F>
auto Locked(F f) {
    Device& d = D();
    SDL_LockAudioDevice(d.id);
    auto result = f(*d.mixer);
    SDL_UnlockAudioDevice(d.id);
    return result;
}

// Opens the device with the game's window, a few frames in: finding and opening it can block for a
// tenth of a second (sound servers, ALSA's configuration), which the first frames, the ones a
// player waits for at start-up, should not pay; nothing sounds before a player can act. Closes it
// with the world.
class AudioSystem : public System {
public:
    explicit AudioSystem(World& world) : withWindow_(!world.Headless()) {}
    ~AudioSystem() override { Shutdown(); }
    int Order() const override { return -900; }  // after the input phase has seen focus changes
    void Input() override {
        constexpr long long OpenAtFrame = 10;
        if (withWindow_ && !tried_ && Time::FrameCount() >= OpenAtFrame && SDL_WasInit(SDL_INIT_VIDEO)) {
            tried_ = true;
            std::string error;
            if (!OpenDevice(&error)) Log::Warning("no sound: " + error);
        }
        // The frame that just went by was held if the sound was paused during it.
        if (Paused()) held += Time::UnscaledDeltaTime();
        SetPaused(Pause::IsPaused());
    }

private:
    bool withWindow_;
    bool tried_ = false;
};
ENGINE_REGISTER_SYSTEM(AudioSystem);

Json SoundSection() {
    Json counts = Json::object();
    for (auto& [name, n] : started) counts[name] = n;
    return {{"device", DeviceOpen()}, {"master", MasterVolume()}, {"paused", Paused()}, {"started", counts}};
}
const bool kStateSection = (StateDump::AddSection("sound", SoundSection), true);
}  // namespace

void SetMasterVolume(float volume) {
    master = std::clamp(volume, 0.0f, 1.0f);
    if (D().id) Locked([](Mixer& m) {
        m.SetMasterVolume(master.load());
        return 0;
    });
}
float MasterVolume() { return master.load(); }
bool DeviceOpen() { return D().id != 0; }
int DeviceRate() { return Rate; }

bool OpenDevice(std::string* error) {
    Device& d = D();
    if (d.id) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = Rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = Callback;
    d.mixer = std::make_unique<Mixer>(Rate);
    d.mixer->SetMasterVolume(master.load());
    d.mixer->SetPaused(d.paused);
    // No changes allowed: SDL resamples and converts to the hardware's format itself.
    d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!d.id) {
        *error = std::string("no audio device (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.mixer.reset();
        return false;
    }
    SDL_PauseAudioDevice(d.id, 0);
    Log::Line(std::string("sound: ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + ", " +
              std::to_string(have.freq) + " Hz");
    return true;
}

int Play(const SoundClip& clip, float volume, float pitch, float delay, bool loop) {
    ++started[clip.name];
    if (!D().id) return 0;
    return Locked([&](Mixer& m) { return m.Play(clip, volume, pitch, delay, loop); });
}

void Stop(int voice) {
    if (!D().id || voice == 0) return;
    Locked([voice](Mixer& m) {
        m.Stop(voice);
        return 0;
    });
}

void SetPaused(bool paused) {
    Device& d = D();
    if (d.paused == paused) return;
    d.paused = paused;
    if (d.id) Locked([paused](Mixer& m) {
        m.SetPaused(paused);
        return 0;
    });
}
bool Paused() { return D().paused; }
const std::map<std::string, int>& Started() { return started; }
double Clock() { return Time::UnscaledTime() - held; }

void Shutdown() {
    Device& d = D();
    d.paused = false;
    held = 0;
    started.clear();
    if (!d.id) return;
    SDL_CloseAudioDevice(d.id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.id = 0;
    d.mixer.reset();
}

}  // namespace engine::Audio
