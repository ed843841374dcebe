#pragma once
// Plays a named sound of the sound bank. Whether it is playing is tracked on the sound's clock (real
// time less pauses), so headless runs, which are silent, answer the same as windowed ones.
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
public:
    void Reflect(Fields& f) override;

    std::string clip;  // sound bank name
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    void Play() { PlayDelayed(0); }
    void PlayDelayed(float seconds);
    // Another sound on top of the current one (not stopped by Play, stopped by Stop).
    void PlayOneShot(const std::string& name, float volumeScale = 1);
    void Stop();
    bool IsPlaying() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Start(const std::string& name, float volumeScale, float delay, bool loops, bool main);
    int voice_ = 0;
    std::vector<int> oneShots_;
    double endTime_ = -1;  // Audio::Clock() when the main sound ends; < 0 when stopped
    bool looping_ = false;
};

}  // namespace engine
