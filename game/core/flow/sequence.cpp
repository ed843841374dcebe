#include "game/core/flow/sequence.h"

#include <functional>
#include <utility>

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/core/flow/sequence_steps.h"
#include "game/saves/saves.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BaseSequence);

namespace {
template <class T>
std::pair<std::string_view, std::function<std::unique_ptr<ISequence>()>> Kind(std::string_view name) {
    return {name, [] { return std::make_unique<T>(); }};
}
}  // namespace

std::unique_ptr<ISequence> CreateSequenceStep(std::string_view type) {
    static const std::pair<std::string_view, std::function<std::unique_ptr<ISequence>()>> kinds[] = {
        Kind<WaitOneFrame>("WaitOneFrame"),
        Kind<WaitForSecond>("WaitForSecond"),
        Kind<WaitForSecondFloat>("WaitForSecondFloat"),
        Kind<SetActiveObject>("SetActiveObject"),
        Kind<DestroyObject>("DestroyObject"),
        Kind<OpenPanel>("OpenPanel"),
        Kind<LoadScene>("LoadScene"),
        Kind<LoadSceneAsync>("LoadSceneAsync"),
        Kind<UnLoadSceneAsync>("UnLoadSceneAsync"),
        Kind<ShowPrivacyPolicy>("ShowPrivacyPolicy"),
        Kind<LoadBanner>("LoadBanner"),
        Kind<FadeAlphaCanvasGroup>("FadeAlphaCanvasGroup"),
        Kind<FadeAlphaUiImage>("FadeAlphaUiImage"),
        Kind<FadeTextMeshColor>("FadeTextMeshColor"),
    };
    for (auto& [name, make] : kinds)
        if (name == type) return make();
    return nullptr;
}

engine::Routine RunSequence(const std::vector<std::unique_ptr<ISequence>>& steps) {
    for (auto& step : steps) {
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
    for (auto& o : _objects)
        if (o) o->SetActive(_setActive);
    co_await engine::NextFrame{};
}

engine::Routine DestroyObject::Do() {
    if (_gameObject) engine::World::Get().Destroy(_gameObject.Get());
    co_await engine::NextFrame{};
}

engine::Routine OpenPanel::Do() {
    if (UI* ui = UI::Instance()) ui->Open(_panelId, nullptr);
    co_await engine::NextFrame{};
}

engine::Routine LoadScene::Do() {
    engine::World::Get().LoadSceneAsync(_scene, engine::LoadSceneMode::Single);
    co_await engine::NextFrame{};
}

engine::Routine LoadSceneAsync::Do() {
    auto op = engine::World::Get().LoadSceneAsync(_scene, engine::LoadSceneMode::Additive);
    while (!op->isDone) co_await engine::NextFrame{};
}

engine::Routine UnLoadSceneAsync::Do() {
    engine::World::Get().UnloadSceneAsync(_scene);
    co_await engine::NextFrame{};
}

engine::Routine ShowPrivacyPolicy::Do() {
    if (Saves::PrivacyPolicy().Value() == 1) co_await engine::NextFrame{};
    else
        while (Saves::PrivacyPolicy().Value() != 1) co_await engine::NextFrame{};
}

engine::Routine LoadBanner::Do() { co_await engine::NextFrame{}; }

engine::Routine FadeStep::Do() {
    if (!Begin()) {
        co_await engine::NextFrame{};
        co_return;
    }
    if (SetsStartFirst()) Apply(_start);
    float t = 0;
    while (t <= _time) {
        t += engine::Time::DeltaTime();
        // A zero duration jumps to the end instead of dividing by it.
        const float k = _time > 0 ? engine::Math::Clamp01(t / _time) : 1.0f;
        Apply(engine::Math::LerpUnclamped(_start, _end, k));
        co_await engine::EndOfFrame{};
    }
    Apply(_end);
    co_await engine::NextFrame{};
}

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
    if (_text) _text->color = engine::Color{_rgb.r, _rgb.g, _rgb.b, value};
}

}  // namespace game

namespace engine {

void FieldCodec<std::unique_ptr<game::ISequence>>::Read(const Json& j, std::unique_ptr<game::ISequence>& v,
                                                       ReadContext& c) {
    if (!j.is_object()) {
        c.Error(std::string("expected a step object, got ") + JsonTypeName(j));
        return;
    }
    auto type = j.find("type");
    if (type == j.end() || !type->is_string()) {
        c.Error("a step needs its \"type\"");
        return;
    }
    v = game::CreateSequenceStep(type->get<std::string>());
    if (!v) {
        c.Error("unknown step type \"" + type->get<std::string>() + "\"");
        return;
    }
    Fields f(c, j);
    v->Reflect(f);
    f.CheckUnknown({"type"});
}

Json FieldCodec<std::unique_ptr<game::ISequence>>::Write(const std::unique_ptr<game::ISequence>& v) {
    if (!v) return nullptr;
    Json j = Json::object();
    Fields f(j);
    v->Reflect(f);
    j["type"] = v->StepType();
    return j;
}

}  // namespace engine
