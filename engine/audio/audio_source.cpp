/*
 * Plays sound bank clips through Audio and works out from the sound's clock whether the main one
 * is still playing. Both kinds of sound go through Start, but only the main one sets voice_,
 * looping_ and endTime_; one-shots are just remembered by id for Stop.
 */
#include "engine/audio/audio_source.h"

#include <unordered_set>

#include "engine/audio/audio.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AudioSource);

void AudioSource::Reflect(Fields& f) {
    f("clip", clip)("volume", volume)("pitch", pitch)("loop", loop)("playOnAwake", playOnAwake)("mute", mute);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

bool AudioSource::Start(const std::string& name, float volumeScale, float delay, bool loops, bool main) {
    const SoundClip* c = SoundBank::Find(name);
    if (!c) {
        static std::unordered_set<std::string> warned;
        if (warned.insert(name).second) Log::Warning("AudioSource: unknown sound \"" + name + "\"");
        return false;
    }
    // A muted sound still starts, at volume 0, so its timing and start count stay the same.
    int id = Audio::Play(*c, mute ? 0.0f : volume * volumeScale, pitch, delay, loops);
    if (main) {
        voice_ = id;
        looping_ = loops;
        // Set even when id is 0. A 0.45 s clip at pitch 1.5 after a 0.5 s delay ends 0.8 s from
        // now.
        endTime_ = Audio::Clock() + delay + c->Length() / std::max(pitch, 0.01f);
    } else if (id) {
        oneShots_.push_back(id);
        if (oneShots_.size() > 16) oneShots_.erase(oneShots_.begin());  // long finished, keep the list short
    }
    return true;
}

void AudioSource::PlayDelayed(float seconds) {
    Audio::Stop(voice_);
    voice_ = 0;
    // Cleared first, so an empty or unknown clip leaves IsPlaying false.
    endTime_ = -1;
    if (!clip.empty()) Start(clip, 1, seconds, loop, true);
}

void AudioSource::PlayOneShot(const std::string& name, float volumeScale) { Start(name, volumeScale, 0, false, false); }

void AudioSource::Stop() {
    Audio::Stop(voice_);
    for (int id : oneShots_) Audio::Stop(id);
    oneShots_.clear();
    voice_ = 0;
    endTime_ = -1;
}

bool AudioSource::IsPlaying() const {
    if (endTime_ < 0) return false;
    return looping_ || Audio::Clock() < endTime_;
}

}  // namespace engine
