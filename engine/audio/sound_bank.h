#pragma once
// The game's sounds, each synthesised on first use (no sound files), mono float samples at 44.1 kHz:
//   "eat" (food that grows her), "eat_bad" (food that shrinks her), "coin", "glass_break",
//   "wall_break", "hit", "jump", "land", "button", "win", "lose", and "click", "pop", "whoosh".
#include <string>
#include <vector>

namespace engine {

struct SoundClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;  // -1..1
    float Length() const { return float(samples.size()) / float(sampleRate); }
};

namespace SoundBank {
// Null for an unknown name. Clips live until the program ends.
const SoundClip* Find(const std::string& name);
// Whether the bank has that sound, without synthesising it.
bool Has(const std::string& name);
std::vector<std::string> Names();
}  // namespace SoundBank

}  // namespace engine
