/*
 * Plays lists of steps as coroutines. Enabling a BaseSequence starts a routine that passes its
 * list to RunSequence, which calls Init on a step and awaits its Do before it touches the next.
 * Some steps act and give up a single frame, while waits, the additive load, the consent step and
 * the fades hold the list until they are done. The fades share one loop in FadeStep::Do, which
 * reaches its target only through Begin and Apply.
 */
#include "game/core/flow/sequence.h"

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/core/flow/sequence_steps.h"
#include "game/core/saves/saves.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BaseSequence);

ENGINE_REGISTER_KIND(ISequence, WaitOneFrame);
ENGINE_REGISTER_KIND(ISequence, WaitForSecond);
ENGINE_REGISTER_KIND(ISequence, WaitForSecondFloat);
ENGINE_REGISTER_KIND(ISequence, SetActiveObject);
ENGINE_REGISTER_KIND(ISequence, DestroyObject);
ENGINE_REGISTER_KIND(ISequence, OpenPanel);
ENGINE_REGISTER_KIND(ISequence, LoadScene);
ENGINE_REGISTER_KIND(ISequence, LoadSceneAsync);
ENGINE_REGISTER_KIND(ISequence, UnLoadSceneAsync);
ENGINE_REGISTER_KIND(ISequence, ShowPrivacyPolicy);
ENGINE_REGISTER_KIND(ISequence, LoadBanner);
ENGINE_REGISTER_KIND(ISequence, FadeAlphaCanvasGroup);
ENGINE_REGISTER_KIND(ISequence, FadeAlphaUiImage);
ENGINE_REGISTER_KIND(ISequence, FadeTextMeshColor);

// The list is taken by reference and read again after every wait, so it must outlive the routine
// and keep its size while the routine runs.
engine::Routine RunSequence(const std::vector<std::unique_ptr<ISequence>>& steps) {
    for (auto& step : steps) {
        // An empty slot is skipped without costing a frame.
        if (!step) continue;
        step->Init();
        engine::Routine run = step->Do();
        co_await run;
    }
}

void BaseSequence::Reflect(engine::Fields& f) { f("_sequences", _sequences); }

void BaseSequence::OnEnable() { StartRoutine(Run()); }

engine::Routine BaseSequence::Run() {
    engine::Routine steps = RunSequence(_sequences);
    co_await steps;
}

// ---- steps ----------------------------------------------------------------------------------

engine::Routine WaitOneFrame::Do() { co_await engine::NextFrame{}; }

engine::Routine WaitForSecond::Do() { co_await engine::WaitForSeconds{float(_time)}; }

engine::Routine WaitForSecondFloat::Do() { co_await engine::WaitForSeconds{_time}; }

engine::Routine SetActiveObject::Do() {
    // Empty references are passed over; the others switch in the same frame, and the one wait
    // follows the whole list.
    for (auto& o : _objects)
        if (o) o->SetActive(_setActive);
    co_await engine::NextFrame{};
}

engine::Routine DestroyObject::Do() {
    // An empty reference destroys nothing, yet the step still takes its frame.
    if (_gameObject) engine::World::Get().Destroy(_gameObject.Get());
    co_await engine::NextFrame{};
}

engine::Routine OpenPanel::Do() {
    if (UI* ui = UI::Instance()) ui->Open(_panelId, nullptr);
    co_await engine::NextFrame{};
}

engine::Routine LoadScene::Do() {
    // The returned operation is not kept: the step ends a frame later, whether or not the load has
    // finished.
    engine::World::Get().LoadSceneAsync(_scene, engine::LoadSceneMode::Single);
    co_await engine::NextFrame{};
}

engine::Routine LoadSceneAsync::Do() {
    // Additive mode keeps the scenes already loaded, and the next step starts only once this load
    // reports isDone.
    auto op = engine::World::Get().LoadSceneAsync(_scene, engine::LoadSceneMode::Additive);
    while (!op->isDone) co_await engine::NextFrame{};
}

engine::Routine UnLoadSceneAsync::Do() {
    engine::World::Get().UnloadSceneAsync(_scene);
    co_await engine::NextFrame{};
}

engine::Routine ShowPrivacyPolicy::Do() {
    // Consent already given costs one frame; otherwise the saved value is polled each frame, so
    // something outside this step has to set it to 1.
    if (Saves::PrivacyPolicy().Value() == 1) co_await engine::NextFrame{};
    else
        while (Saves::PrivacyPolicy().Value() != 1) co_await engine::NextFrame{};
}

engine::Routine LoadBanner::Do() { co_await engine::NextFrame{}; }

// Time advances before the value is computed, so the first eased value is normally past _start.
// Fading 0 to 1 over 1 second with frames of 0.4 s applies 0.4, 0.8 and then 1, as t = 1.2 is
// clamped.
engine::Routine FadeStep::Do() {
    if (!Begin()) {
        co_await engine::NextFrame{};
        co_return;
    }
    if (SetsStartFirst()) Apply(_start);
    float t = 0;
    // The test includes equality so that a zero duration still enters the loop.
    while (t <= _time) {
        t += engine::Time::DeltaTime();
        // A zero duration jumps to the end instead of dividing by it.
        const float k = _time > 0 ? engine::Math::Clamp01(t / _time) : 1.0f;
        Apply(engine::Math::LerpUnclamped(_start, _end, k));
        co_await engine::EndOfFrame{};
    }
    // Also covers a negative _time, for which the loop body never runs.
    Apply(_end);
    co_await engine::NextFrame{};
}

// The colour is read once, as the fade begins. Apply writes its red, green and blue back with each
// new alpha, so a tint set by other code during the fade is overwritten.
bool FadeAlphaUiImage::Begin() {
    if (!_image) return false;
    _rgb = _image->color;
    return true;
}

void FadeAlphaUiImage::Apply(float value) {
    if (_image) _image->color = engine::Color{_rgb.r, _rgb.g, _rgb.b, value};
}

bool FadeTextMeshColor::Begin() {
    if (!_text) return false;
    _rgb = _text->color;
    return true;
}

void FadeTextMeshColor::Apply(float value) {
    // The reference is tested again on each call because the text can go away between two frames
    // of the fade.
    if (_text) _text->color = engine::Color{_rgb.r, _rgb.g, _rgb.b, value};
}

}  // namespace game
