#pragma once
// Colouring components: each carries a palette key and, on its first frame, takes what the current
// palette holds under that key.
#include <string>

#include "engine/core/component.h"

namespace engine {
class Renderer;
class Image;
class TextMesh;
class Text;
class Material;
}  // namespace engine

namespace game {

class ColoringBase : public engine::Component {
public:
    const std::string& Key() const { return _key; }

protected:
    std::string _key;
};

// The key's material array as the renderer's materials (its own renderer if none is set).
class Coloring : public ColoringBase {
public:
    void Reflect(engine::Fields& f) override;

protected:
    void Start() override;

private:
    engine::Ref<engine::Renderer> _render;
};

// The key's sprite on an interface image.
class ColoringImg : public ColoringBase {
public:
    void Reflect(engine::Fields& f) override;

protected:
    void Start() override;

private:
    engine::Ref<engine::Image> _img;
};

// The key's text material on a 3D text.
class ColoringTMP : public ColoringBase {
public:
    void Reflect(engine::Fields& f) override;

protected:
    void Start() override;

private:
    engine::Ref<engine::TextMesh> _tmp;
};

// The key's colour as an interface text's colour.
class ColoringTMPColorFont : public ColoringBase {
public:
    void Reflect(engine::Fields& f) override;

protected:
    void Start() override;

private:
    engine::Ref<engine::Text> _tmp;
};

// The key's colour into a material's colour property.
class ColoringShader : public ColoringBase {
public:
    void Reflect(engine::Fields& f) override;

protected:
    void Start() override;

private:
    std::string _shaderNameColor;
    std::shared_ptr<engine::Material> _material;
};

// The key's environment decoration, created here with its own rotation as a child.
class ColoringEnv : public ColoringBase {
public:
    void Reflect(engine::Fields& f) override;

protected:
    void Start() override;
};

}  // namespace game
