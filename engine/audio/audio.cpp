#include "engine/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/system.h"
#include "engine/core/world.h"

namespace engine::Audio {

namespace {
struct Voice {
    int id;
    const SoundClip* clip;
    double position;  // in clip samples
    double step;      // clip samples per output sample
    long long delay;  // output samples before it starts
    float volume;
    bool loop;
};

struct Device {
    SDL_AudioDeviceID id = 0;
    int rate = 44100;
    bool failed = false;
    std::vector<Voice> voices;  // guarded by SDL_LockAudioDevice
    int nextId = 1;
};
Device& D() {
    static Device d;
    return d;
}
std::atomic<float> master{1.0f};

void Mix(void*, Uint8* stream, int bytes) {
    float* out = reinterpret_cast<float*>(stream);
    int frames = bytes / int(sizeof(float));
    std::fill(out, out + frames, 0.0f);
    float m = master.load();
    for (Voice& v : D().voices) {
        for (int i = 0; i < frames; ++i) {
            if (v.delay > 0) {
                --v.delay;
                continue;
            }
            std::size_t n = v.clip->samples.size();
            if (v.position >= double(n)) {
                if (!v.loop || n == 0) break;
                v.position -= double(n);
            }
            out[i] += v.clip->samples[std::size_t(v.position)] * v.volume * m;
            v.position += v.step;
        }
    }
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    std::erase_if(D().voices, [](const Voice& v) { return !v.loop && v.delay <= 0 && v.position >= double(v.clip->samples.size()); });
}

bool Open() {
    Device& d = D();
    if (d.id) return true;
    if (d.failed) return false;
    World* w = World::Current();
    if (!w || w->Headless()) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no audio: ") + SDL_GetError());
        d.failed = true;
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = Mix;
    d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!d.id) {
        Log::Warning(std::string("no audio device: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d.failed = true;
        return false;
    }
    d.rate = have.freq;
    SDL_PauseAudioDevice(d.id, 0);
    return true;
}

// Closes the device with the world that opened it.
class AudioSystem : public System {
public:
    explicit AudioSystem(World&) {}
    ~AudioSystem() override { Shutdown(); }
};
ENGINE_REGISTER_SYSTEM(AudioSystem);
}  // namespace

void SetMasterVolume(float volume) { master = std::clamp(volume, 0.0f, 1.0f); }
float MasterVolume() { return master.load(); }
bool DeviceOpen() { return D().id != 0; }

int Play(const SoundClip& clip, float volume, float pitch, float delay, bool loop) {
    if (!Open()) return 0;
    Device& d = D();
    Voice v{d.nextId++, &clip, 0.0, double(std::max(pitch, 0.01f)) * clip.sampleRate / d.rate,
            (long long)(std::max(delay, 0.0f) * float(d.rate)), volume, loop};
    SDL_LockAudioDevice(d.id);
    d.voices.push_back(v);
    SDL_UnlockAudioDevice(d.id);
    return v.id;
}

void Stop(int voice) {
    Device& d = D();
    if (!d.id || voice == 0) return;
    SDL_LockAudioDevice(d.id);
    std::erase_if(d.voices, [voice](const Voice& v) { return v.id == voice; });
    SDL_UnlockAudioDevice(d.id);
}

void Shutdown() {
    Device& d = D();
    if (!d.id) return;
    SDL_CloseAudioDevice(d.id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.id = 0;
    d.voices.clear();
}

}  // namespace engine::Audio
