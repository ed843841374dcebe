/*
 * Declares the steps a sequence can hold: each offers a Do routine for RunSequence to await, and
 * those with settings name them in Reflect. None of them overrides Init, so their work starts in
 * Do. FadeStep is a template method: its Do calls Begin once and then Apply with each value, and a
 * derived fade supplies only the target.
 */
#pragma once
// The kinds of sequence steps; each registers its name in sequence.cpp.
#include <string>
#include <vector>

#include "engine/render/text_mesh.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/core/enums.h"
#include "game/core/flow/sequence.h"

namespace game {

class WaitOneFrame : public ISequence {
public:
    engine::Routine Do() override;
};

// Waits whole seconds only, as the field is an int; a wait of half a second needs
// WaitForSecondFloat.
class WaitForSecond : public ISequence {
public:
    void Reflect(engine::Fields& f) override { f("_time", _time); }
    engine::Routine Do() override;
    int _time = 0;
};

class WaitForSecondFloat : public ISequence {
public:
    void Reflect(engine::Fields& f) override { f("_time", _time); }
    engine::Routine Do() override;
    float _time = 0;
};

class SetActiveObject : public ISequence {
public:
    void Reflect(engine::Fields& f) override { f("_objects", _objects)("_setActive", _setActive); }
    engine::Routine Do() override;
    std::vector<engine::Ref<engine::Entity>> _objects;
    // One value serves the whole list; left unauthored, the step switches the objects off.
    bool _setActive = false;
};

class DestroyObject : public ISequence {
public:
    void Reflect(engine::Fields& f) override { f("_gameObject", _gameObject); }
    engine::Routine Do() override;
    engine::Ref<engine::Entity> _gameObject;
};

class OpenPanel : public ISequence {
public:
    void Reflect(engine::Fields& f) override { f("_panelId", _panelId); }
    engine::Routine Do() override;
    // The panel that opens when the data names none.
    PanelId _panelId = PanelId::StartPanel;
};

// Loads in Single mode and does not wait for the end of the load, unlike LoadSceneAsync.
class LoadScene : public ISequence {
public:
    void Reflect(engine::Fields& f) override { f("_scene", _scene); }
    engine::Routine Do() override;
    std::string _scene;
};

// Adds the scene to those loaded and holds the sequence until the load is done.
class LoadSceneAsync : public ISequence {
public:
    void Reflect(engine::Fields& f) override { f("_scene", _scene); }
    engine::Routine Do() override;
    std::string _scene;
};

// Requests the unload and moves on after one frame, so the next step may run before the scene is
// gone.
class UnLoadSceneAsync : public ISequence {
public:
    void Reflect(engine::Fields& f) override { f("_scene", _scene); }
    engine::Routine Do() override;
    std::string _scene;
};

// Holds the sequence until the saved consent value is 1; it opens no window itself.
class ShowPrivacyPolicy : public ISequence {
public:
    engine::Routine Do() override;
};

class LoadBanner : public ISequence {
public:
    engine::Routine Do() override;
};

// The three fades share their timing: the value eases from _start to _end over _time seconds of
// game time, one value per frame, and the step ends one frame after reaching _end.
class FadeStep : public ISequence {
public:
    void Reflect(engine::Fields& f) override { f("_start", _start)("_end", _end)("_time", _time); }
    engine::Routine Do() override;
    // With these defaults a fade goes straight to 1, as its duration is zero.
    float _start = 0, _end = 1, _time = 0;

protected:
    // Runs once, before any Apply, so it is the place to store what Apply will need from the
    // target.
    virtual bool Begin() = 0;  // false when the target is missing
    // When true, Do calls Apply(_start) ahead of the eased values.
    virtual bool SetsStartFirst() const { return true; }
    virtual void Apply(float value) = 0;
};

class FadeAlphaCanvasGroup : public FadeStep {
public:
    void Reflect(engine::Fields& f) override {
        // The base call is needed in each fade: without it _start, _end and _time would not be
        // read from the data and would keep their defaults.
        FadeStep::Reflect(f);
        f("_canvasGroups", _canvasGroups);
    }
    engine::Ref<engine::CanvasGroup> _canvasGroups;

protected:
    // Alpha is a field of its own here, so there is no colour to store and testing the reference
    // is enough.
    bool Begin() override { return bool(_canvasGroups); }
    void Apply(float value) override {
        if (_canvasGroups) _canvasGroups->alpha = value;
    }
};

class FadeAlphaUiImage : public FadeStep {
public:
    void Reflect(engine::Fields& f) override {
        FadeStep::Reflect(f);
        f("_image", _image);
    }
    engine::Ref<engine::Image> _image;

protected:
    bool Begin() override;
    void Apply(float value) override;

private:
    // Overwritten by Begin with the image's own colour; Apply uses its red, green and blue but not
    // its alpha.
    engine::Color _rgb{1, 1, 1, 1};
};

class FadeTextMeshColor : public FadeStep {
public:
    void Reflect(engine::Fields& f) override {
        FadeStep::Reflect(f);
        f("_text", _text);
    }
    engine::Ref<engine::TextMesh> _text;

protected:
    bool Begin() override;
    // Skips the separate write of _start, so the first value the text receives is the eased one.
    bool SetsStartFirst() const override { return false; }
    void Apply(float value) override;

private:
    engine::Color _rgb{1, 1, 1, 1};
};

}  // namespace game
