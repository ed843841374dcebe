/*
 * Draws planned frames with OpenGL: shadow cascades first, then sky, opaque groups, transparent
 * groups, billboards and the 2D overlay. Init stores the shader sources and makes the fixed
 * buffers; the scene's programs are compiled on first use or one a frame. BeginFrame chooses the
 * target (multisampled or the window itself), DrawCamera and DrawOverlay draw into it, and
 * EndFrame resolves it into the window. Meshes and textures are uploaded when first drawn and
 * again when their version changes. The single instance buffer is shared by all passes, so each
 * pass refills it just before its draws.
 */
#include "engine/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/billboards.h"
#include "engine/render/shadow_fit.h"

namespace engine {

namespace {

// Blend shapes, then bones, as SkinnedMeshRenderer::BakeMesh does on the CPU; only the programs
// that draw deformed meshes have it. A shape's offsets are a vertex attribute (a mesh with fewer
// shapes leaves the others off, and an attribute that is off reads zero); uShapeWeights holds the
// weights over 100. Without bones (uBoneCount 0) the draw's model matrix places the mesh.
const char* DeformVertex = R"(
#ifdef DEFORM
layout(location = 8) in uvec2 aBones;
layout(location = 9) in vec2 aBoneWeights;
layout(location = 10) in vec3 aShape0;
layout(location = 11) in vec3 aShape1;
layout(location = 12) in vec3 aShape2;
layout(location = 13) in vec3 aShape3;
uniform int uBoneCount;
uniform mat4 uBones[32];
uniform vec4 uShapeWeights;
void Deform(inout vec3 pos, inout vec3 normal) {
    pos += aShape0 * uShapeWeights.x + aShape1 * uShapeWeights.y + aShape2 * uShapeWeights.z + aShape3 * uShapeWeights.w;
    if (uBoneCount > 0) {
        mat4 skin = uBones[min(aBones.x, 31u)] * aBoneWeights.x + uBones[min(aBones.y, 31u)] * aBoneWeights.y;
        pos = (skin * vec4(pos, 1.0)).xyz;
        normal = mat3(skin) * normal;
    }
}
#else
void Deform(inout vec3 pos, inout vec3 normal) {}
#endif
)";

// MAIN_ST is a macro that Init defines ahead of this text, naming the tiling uniform of the
// material kind. The model matrix takes locations 4 to 7, one per column, which is why the bones
// start at 8. The bend lowers a point by _Curvature times its squared distance from OffsetZ along
// z: 0.001 at 50 units gives 2.5. The sign factor turns the normal back for a mirrored model
// matrix.
const char* MeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
uniform vec4 MAIN_ST;
uniform vec2 uScroll;
uniform float OffsetZ;
uniform float _Curvature;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec3 pos = aPos, normal = aNormal;
    Deform(pos, normal);
    vec4 world = aModel * vec4(pos, 1.0);
    float dz = world.z - OffsetZ;
    world.y -= _Curvature * dz * dz;
    mat3 m = mat3(aModel);
    // Cofactor matrix: normals stay perpendicular under non-uniform scale.
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vNormal = cof * normal * sign(dot(cross(m[0], m[1]), m[2]));
    vWorld = world.xyz;
    vUV = aUV * MAIN_ST.xy + MAIN_ST.zw + uScroll;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Shared by the lit and unlit programs; LIT adds sun and shadow. With a visible _PatternColor the
// texture's red channel picks between pattern (0) and base colour (1). Soft shadow samples are
// clamped two texels inside their half of the map, so filtering never reads the other cascade. If
// the near cascade ends at 16, blending starts at 14. Fog from 50 to 100 leaves half of the colour
// at distance 75. A full blink goes only three quarters of the way to white.
const char* MeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uMainTex;
// Both cascades side by side: cascade c covers x in [c / 2, (c + 1) / 2).
uniform sampler2DShadow uShadowMap;
uniform mat4 uLightViewProj[2];
uniform vec2 uCascadeEnd;    // distance along the view where each cascade ends
uniform vec2 uShadowTexel;   // world size of a texel in each cascade
uniform vec3 uCameraForward;
uniform int uSoftShadows;
uniform vec4 _Color;
uniform vec4 _TintColor;
uniform vec4 _BlendColor;
uniform vec4 _ShadowColor;
uniform vec4 _PatternColor;
uniform float _Blink_Fx;
uniform float BlinkFX;
uniform float _GlobalBlink;
uniform float _Blend;
uniform float _BlendMin;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uFog;
uniform int uShadows;
uniform float uShadowStrength;
#ifdef LIT
// Shadow of one cascade: the receiver pushed off its surface along the normal (no acne on curved and
// sloped faces without moving the shadow away from its caster), then, for soft shadows, a 4 x 4 grid
// of filtered depth comparisons over three texels.
float CascadeLight(int c, vec3 n) {
    vec4 l = uLightViewProj[c] * vec4(vWorld + n * uShadowTexel[c] * 1.5, 1.0);
    vec3 p = l.xyz / l.w * 0.5 + 0.5;
    if (p.z >= 1.0 || any(lessThan(p.xy, vec2(0.0))) || any(greaterThan(p.xy, vec2(1.0)))) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lo = float(c) * 0.5 + 2.0 * texel.x, hi = float(c + 1) * 0.5 - 2.0 * texel.x;
    vec2 at = vec2(p.x * 0.5 + float(c) * 0.5, p.y);
    if (uSoftShadows == 0) return texture(uShadowMap, vec3(at, p.z - 0.0001));
    float sum = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            vec2 q = at + (vec2(float(i), float(j)) - 1.5) * texel;
            q.x = clamp(q.x, lo, hi);
            sum += texture(uShadowMap, vec3(q, p.z - 0.0001));
        }
    return sum / 16.0;
}

// 1 in full sun, 0 in shadow; cascades blend over the last eighth of the near one, and shadows fade
// out before their far end.
float SunLight(vec3 n) {
    float depth = dot(vWorld - uCameraPos, uCameraForward);
    if (depth >= uCascadeEnd.y) return 1.0;
    if (depth < uCascadeEnd.x) {
        float lit = CascadeLight(0, n);
        float blend = smoothstep(uCascadeEnd.x * 0.875, uCascadeEnd.x, depth);
        return blend > 0.0 ? mix(lit, CascadeLight(1, n), blend) : lit;
    }
    float fade = smoothstep(uCascadeEnd.y * 0.85, uCascadeEnd.y, depth);
    return mix(CascadeLight(1, n), 1.0, fade);
}
#endif

void main() {
    vec4 tex = texture(uMainTex, vUV);
    vec4 base = _Color * _TintColor * vColor;
    vec4 albedo = _PatternColor.a > 0.0 ? vec4(mix(_PatternColor.rgb, base.rgb, tex.r), base.a * tex.a) : tex * base;
    if (albedo.a < _BlendMin) discard;
    albedo.rgb = mix(albedo.rgb, _BlendColor.rgb, clamp(_Blend, 0.0, 1.0));
    vec3 col = albedo.rgb;
#ifdef LIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uSunDir), 0.0);
    float lit = 1.0;
    if (uShadows != 0 && ndl > 0.0) lit = mix(1.0, SunLight(n), uShadowStrength);
    vec3 shadowTint = mix(vec3(1.0), _ShadowColor.rgb, _ShadowColor.a * (1.0 - lit));
    col = albedo.rgb * (uAmbient * shadowTint + uSunColor * ndl * lit);
#endif
    col = mix(col, vec3(1.0), clamp(_Blink_Fx + BlinkFX * _GlobalBlink, 0.0, 1.0) * 0.75);
    if (uFog != 0) {
        float d = length(vWorld - uCameraPos);
        col = mix(uFogColor, col, clamp((uFogRange.y - d) / (uFogRange.y - uFogRange.x), 0.0, 1.0));
    }
    fragColor = vec4(col, albedo.a);
}
)";

// Makes one triangle over the whole screen from the vertex number alone, with no buffers: vertices
// 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), and the parts outside are clipped.
const char* SkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* SkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec4 _SkyColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform float _mult;
uniform float _Exponent;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = dir.y;
    vec3 col = t >= 0.0 ? mix(_HorizonColor.rgb, _SkyColor.rgb, pow(t, max(_Exponent, 0.01) * 0.5))
                        : mix(_HorizonColor.rgb, _GroundColor.rgb, pow(-t, 0.35));
    fragColor = vec4(clamp(col * _mult, 0.0, 1.0), 1.0);
}
)";

// Position and matrix use the same locations as in MeshVertex, so one vertex array serves both
// passes. The normal is only there to satisfy Deform's signature.
const char* ShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;
uniform mat4 uCasterViewProj;
void main() {
    vec3 pos = aPos, normal = vec3(0.0, 1.0, 0.0);
    Deform(pos, normal);
    gl_Position = uCasterViewProj * aModel * vec4(pos, 1.0);
}
)";

// The depth is written by the fixed part of the pipeline. No texture is read, so a shadow has the
// shape of the triangles.
const char* ShadowFragment = R"(
void main() {}
)";

// Positions are in logical units from the bottom left, y up: with a screen 800 wide, x = 200
// becomes -0.5.
const char* OverlayVertexShader = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A command without a usable image samples the white texture, so its vertex colour comes out
// unchanged.
const char* OverlayFragment = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

// One vertex as it lies in the buffer, 36 bytes. Upload takes the attribute offsets from these
// fields, and locations 0 to 3 in MeshVertex must agree with their types.
struct Vertex {
    float pos[3];
    float normal[3];
    float uv[2];
    // Bytes instead of floats, read as normalized: 255 arrives in the shader as 1.0.
    std::uint8_t color[4];
};

// Kept in a buffer of its own, so that meshes without bones carry none of it; the fields feed
// locations 8 and 9.
struct SkinVertex {
    std::uint16_t bones[2];
    float weights[2];
};
// Must match aShape0 in DeformVertex; shape s uses 10 + s, so four shapes end at 13.
constexpr int ShapeAttribute = 10;  // the first blend shape's location

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(Math::Clamp01(v) * 255.0f + 0.5f); }

// Writes *error only on failure, with the log cut to the buffer's size. The shader object stays
// the caller's to delete either way.
bool Compile(unsigned shader, const std::string& source, std::string* error) {
    const char* src = source.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *error = std::string("shader compilation failed: ") + log;
    return false;
}
}  // namespace

// Names the program lacks are cached too, as -1, so the driver is asked once per name. GL ignores
// a uniform set at -1, which lets callers set values without knowing which the shader kept. Valid
// only after linking, as locations belong to the linked program.
int GlRenderer::Program::Loc(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    int loc = glGetUniformLocation(id, name.c_str());
    locations.emplace(name, loc);
    return loc;
}

// Compiles and links p from its stored sources, then drops them, so a program gets one attempt:
// afterwards either id is set or failed is. On failure *error holds the first log, because the
// fragment shader is not compiled after a bad vertex shader.
bool GlRenderer::Build(Program& p, std::string* error) {
    unsigned v = glCreateShader(GL_VERTEX_SHADER), f = glCreateShader(GL_FRAGMENT_SHADER);
    bool ok = Compile(v, p.vertexSource, error) && Compile(f, p.fragmentSource, error);
    if (ok) {
        p.id = glCreateProgram();
        glAttachShader(p.id, v);
        glAttachShader(p.id, f);
        glLinkProgram(p.id);
        GLint linked = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[2048] = {};
            glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
            *error = std::string("shader link failed: ") + log;
            ok = false;
        }
    }
    // For attached shaders this only marks them: they live on until the program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    if (ok) {
        // Ready can land here in the middle of a pass, so the program in use is put back after the
        // samplers are set.
        GLint previous = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
        glUseProgram(p.id);
        // Sampler units never change, so they are set once: images on unit 0, the shadow map on
        // unit 1. Names a program does not have give -1 and are ignored, so the same lines serve
        // all programs.
        glUniform1i(p.Loc("uMainTex"), 0);
        glUniform1i(p.Loc("uShadowMap"), 1);
        glUniform1i(p.Loc("uTex"), 0);
        glUseProgram(static_cast<unsigned>(previous));
    } else if (p.id) {
        // A program that did not link still has an id; it is reset to 0 because callers test the
        // id to decide whether they can draw.
        glDeleteProgram(p.id);
        p.id = 0;
    }
    p.failed = !ok;
    p.vertexSource.clear();
    p.fragmentSource.clear();
    return ok;
}

// Builds p if it has not been tried yet. The result may still have id 0, so callers must check it
// and skip their draws; the failed flag keeps the error from being logged and the build repeated
// every frame.
GlRenderer::Program& GlRenderer::Ready(Program& p) {
    if (p.id || p.failed) return p;
    std::string error;
    if (!Build(p, &error)) Log::Error("render: " + error + "; what it draws is left out");
    return p;
}

// Builds at most one untried program per call, spreading the compile time over frames. Lit
// programs come first; the overlay's is absent because Init has already built it.
void GlRenderer::BuildOnePending() {
    for (Program* p : {&lit_[0], &lit_[1], &unlit_[0], &unlit_[1], &scroll_[0], &scroll_[1], &sky_, &shadow_[0], &shadow_[1]})
        if (!p->id && !p->failed) {
            Ready(*p);
            return;
        }
}

// Stores the sources of the scene's programs and creates what is independent of meshes and window
// size. Returns false with *error set if the overlay program or the shadow framebuffer cannot be
// made; a bad scene program shows up only later, in Ready.
bool GlRenderer::Init(std::string* error) {
    // GLSL wants #version before anything else, so this goes ahead of the defines.
    const std::string head = "#version 330 core\n";
    auto source = [](Program& p, std::string vertex, std::string fragment) {
        p.vertexSource = std::move(vertex);
        p.fragmentSource = std::move(fragment);
    };
    // Each mesh program twice: for plain meshes, and with the deformation for skinned ones.
    auto mesh = [&](Program (&p)[2], const std::string& defines) {
        // Index 0 is the plain program, index 1 the deforming one; ProgramFor and DrawShadowMap
        // choose by the same index.
        for (int d = 0; d < 2; ++d) {
            std::string all = head + defines + (d ? "#define DEFORM\n" : "");
            source(p[d], all + DeformVertex + MeshVertex, all + MeshFragment);
        }
    };
    // Without LIT there is no sun, ambient light or shadow, but fog and blink still apply.
    mesh(unlit_, "#define MAIN_ST _MainTex_ST\n");
    mesh(lit_, "#define MAIN_ST _MainTex_ST\n#define LIT\n");
    // Lit like the ordinary program, but its tiling and offset come from _Texture_ST.
    mesh(scroll_, "#define MAIN_ST _Texture_ST\n#define LIT\n");
    source(sky_, head + SkyVertex, head + SkyFragment);
    source(shadow_[0], head + DeformVertex + ShadowVertex, head + ShadowFragment);
    source(shadow_[1], head + "#define DEFORM\n" + DeformVertex + ShadowVertex, head + ShadowFragment);
    // The interface's program at once: a driver that cannot build it gives no usable window.
    source(overlay_, head + OverlayVertexShader, head + OverlayFragment);
    if (!Build(overlay_, error)) return false;

    // Must exist before the first Upload, which binds it while setting up a mesh's vertex array.
    glGenBuffers(1, &instanceVbo_);
    // The core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes; the sky binds this one.
    glGenVertexArrays(1, &emptyVao_);

    // Both cascades share this texture: DrawShadowMap puts cascade c at x = c * ShadowMapSize, and
    // the fragment shader halves x to match.
    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    // 16-bit depth: half the memory of 24 bits (which drivers keep in 32), and its steps stay well
    // below the comparison's own offset over a cascade's depth range.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, ShadowMapWidth(), ShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    // Linear filtering of a depth-compare texture blends four comparisons: part of the soft edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a texture read return the result of a comparison, as sampler2DShadow requires: 1 where
    // the receiver is no deeper than the stored caster, 0 where it lies behind.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    // There is no colour attachment; a draw or read buffer that names a missing one would make the
    // framebuffer incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        *error = "the shadow map framebuffer is incomplete";
        return false;
    }

    glGenVertexArrays(1, &overlayVao_);
    glGenBuffers(1, &overlayVbo_);
    glGenBuffers(1, &overlayIbo_);
    // The vertex array remembers the attribute layout and the index buffer, so DrawOverlay only
    // has to bind it and refill the two buffers.
    glBindVertexArray(overlayVao_);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(OverlayVertex), reinterpret_cast<void*>(offsetof(OverlayVertex, r)));
    glBindVertexArray(0);

    // Mipmapped like the materials' own images: llvmpipe compiles a shader variant per kind of
    // texture a program samples, and a single-level image would be a kind of its own.
    white_ = std::make_shared<OverlayTexture>();
    white_->width = white_->height = 4;
    white_->rgba.assign(4 * 4 * 4, 255);
    white_->version = 1;
    // An ordinary mesh refilled by each DrawBillboards call, so billboards go through the same
    // Upload and DrawGroups path as everything else.
    billboardMesh_ = std::make_shared<Mesh>();
    billboardMesh_->name = "Billboards";
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // At most four samples: a limit of 8 gives 4, a limit of 2 gives 2, and anything lower gives
    // 0, which makes PrepareTarget leave drawing on the window.
    samples_ = maxSamples >= 2 ? std::min(4, int(maxSamples)) : 0;
    // Set last, because the destructor makes GL calls only when this is true; a renderer that was
    // never initialised can be destroyed without a context.
    ready_ = true;
    return true;
}

// Needs a current context; a string the driver does not give becomes "?". The sample count can
// drop to none after the first frame, when PrepareTarget finds that the driver cannot deliver it.
std::string GlRenderer::DriverName() const {
    auto text = [](GLenum what) {
        const GLubyte* s = glGetString(what);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_RENDERER) + ", OpenGL " + text(GL_VERSION) +
           (samples_ > 0 ? ", " + std::to_string(samples_) + "x multisampling" : ", no multisampling");
}

// The GL context must still be current here, since each object is deleted through it.
GlRenderer::~GlRenderer() {
    if (!ready_) return;
    for (auto& [id, m] : meshes_) Release(m);
    for (auto* cache : {&textures_, &overlayTextures_})
        for (auto& [k, t] : *cache) glDeleteTextures(1, &t.id);
    // Programs that were never needed or did not build have id 0 and are skipped.
    for (Program* p : {&unlit_[0], &unlit_[1], &lit_[0], &lit_[1], &scroll_[0], &scroll_[1], &sky_, &shadow_[0],
                       &shadow_[1], &overlay_})
        if (p->id) glDeleteProgram(p->id);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowMap_);
    glDeleteVertexArrays(1, &overlayVao_);
    glDeleteBuffers(1, &overlayVbo_);
    glDeleteBuffers(1, &overlayIbo_);
    ReleaseTarget();
}

// Picks the program for a material's shader, building it on first use; the result may have id 0.
// The sky has one program whether or not deformation is asked for, and Lit leaves the switch for
// the final return.
GlRenderer::Program& GlRenderer::ProgramFor(ShaderType shader, bool deformed) {
    int d = deformed ? 1 : 0;
    switch (shader) {
        case ShaderType::Unlit: return Ready(unlit_[d]);
        case ShaderType::LitScroll: return Ready(scroll_[d]);
        case ShaderType::Sky: return Ready(sky_);
        case ShaderType::Lit: break;
    }
    return Ready(lit_[d]);
}

// Brings a mesh's GPU copy up to date and returns it; mesh must not be null. Entries are found by
// mesh id, and a changed version sends the whole mesh again. An unchanged mesh returns early
// without binding its vertex array, so callers bind it themselves, as BindInstances does.
GlRenderer::GpuMesh& GlRenderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& g = meshes_[mesh->Id()];
    // The version alone is not enough: an entry just created by the lookup has no vertex array
    // yet.
    if (g.version == mesh->Version() && g.vao) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        // From here on the vertex array records the layout and the index buffer, so this setup
        // runs once per mesh and later versions only replace the data.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // The divisor moves the four matrix columns on once per instance instead of once per
        // vertex. Their pointers are left to BindInstances, because the offset differs from draw
        // to draw.
        for (int c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(4 + c);
            glVertexAttribDivisor(4 + c, 1);
        }
    } else {
        glBindVertexArray(g.vao);
    }
    std::vector<Vertex> v(mesh->positions.size());
    // Streams shorter than the positions are filled up: normal straight up, texture coordinate
    // zero, default colour. The position count alone decides the number of vertices.
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Vec3& p = mesh->positions[i];
        Vec3 n = i < mesh->normals.size() ? mesh->normals[i] : Vec3{0, 1, 0};
        Vec2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vec2{0, 0};
        Color c = i < mesh->colors.size() ? mesh->colors[i] : Color{};
        v[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}};
    }
    std::size_t vb = v.size() * sizeof(Vertex), ib = mesh->indices.size() * sizeof(std::uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // Buffers grow but never shrink: a mesh going from 100 vertices to 60 keeps its 3600 bytes and
    // fills 2160 of them.
    if (vb > g.vertexBytes) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vb), v.data(), GL_DYNAMIC_DRAW);
        g.vertexBytes = vb;
    } else {
        // A fresh store first (orphaning): drivers then never write into one a queued draw still reads.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertexBytes), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), v.data());
    }
    // The index buffer is reached through the vertex array bound above; with another one bound,
    // that mesh's indices would be overwritten.
    if (ib > g.indexBytes) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ib), mesh->indices.data(), GL_DYNAMIC_DRAW);
        g.indexBytes = ib;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indexBytes), nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), mesh->indices.data());
    }
    // Has to run while this mesh's vertex array is bound, as it switches attributes on and off in
    // it.
    UploadDeformation(g, *mesh);
    // A weak reference: the cache does not keep the mesh alive, and PurgeMeshes uses it to see
    // when the mesh is gone.
    g.mesh = mesh;
    g.version = mesh->Version();
    return g;
}

// Sends the bone weights and blend shapes for the attributes only the deforming programs read.
// Both are rebuilt with each new version of the mesh, and streams the mesh no longer has are
// switched off.
void GlRenderer::UploadDeformation(GpuMesh& g, const Mesh& mesh) {
    // The VAO is bound.
    const std::size_t n = mesh.positions.size();
    if (!mesh.boneWeights.empty()) {
        // Sized by the positions, so the shader can read an entry for each vertex; vertices past
        // the end of the bone weights keep zeros.
        std::vector<SkinVertex> skin(n);
        for (std::size_t i = 0; i < n && i < mesh.boneWeights.size(); ++i) {
            const BoneWeight& w = mesh.boneWeights[i];
            skin[i] = {{w.bone0, w.bone1}, {w.weight0, w.weight1}};
        }
        if (!g.skinVbo) glGenBuffers(1, &g.skinVbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(SkinVertex)), skin.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(8);
        // The integer form of the call: the plain one would convert the indices to floats, which
        // do not fit the shader's uvec2.
        glVertexAttribIPointer(8, 2, GL_UNSIGNED_SHORT, sizeof(SkinVertex), reinterpret_cast<void*>(offsetof(SkinVertex, bones)));
        glEnableVertexAttribArray(9);
        glVertexAttribPointer(9, 2, GL_FLOAT, GL_FALSE, sizeof(SkinVertex), reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
    } else {
        // An earlier version of the mesh may have had bones, so the attributes are turned off
        // explicitly.
        glDisableVertexAttribArray(8);
        glDisableVertexAttribArray(9);
    }
    // Every shape's offset for every vertex (zero where a shape leaves it), shape after shape.
    std::size_t shapes = std::min(mesh.blendShapes.size(), SkinPose::MaxBlendShapes);
    // All off first, then only the ones in use on again; a mesh that goes from three shapes to one
    // must not go on reading the old two.
    for (std::size_t s = 0; s < SkinPose::MaxBlendShapes; ++s) glDisableVertexAttribArray(ShapeAttribute + static_cast<GLuint>(s));
    if (shapes == 0) return;
    // Shapes list only the vertices they move, while an attribute needs a value for each one.
    // Shape s of vertex i goes to s * n + i: with 1000 vertices, shape 1 of vertex 7 is entry
    // 1007.
    std::vector<Vec3> deltas(shapes * n, Vec3(0.0f));
    for (std::size_t s = 0; s < shapes; ++s) {
        const BlendShape& shape = mesh.blendShapes[s];
        // Stops at the shorter of the two lists, and indices beyond the vertex count are dropped,
        // so no write leaves the array.
        for (std::size_t k = 0; k < shape.indices.size() && k < shape.deltas.size(); ++k)
            if (shape.indices[k] < n) deltas[s * n + shape.indices[k]] = shape.deltas[k];
    }
    if (!g.shapeVbo) glGenBuffers(1, &g.shapeVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.shapeVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(deltas.size() * sizeof(Vec3)), deltas.data(), GL_STATIC_DRAW);
    // Each shape starts n offsets after the one before; with 1000 vertices of 12 bytes, shape 1
    // begins at byte 12000.
    for (std::size_t s = 0; s < shapes; ++s) {
        auto location = ShapeAttribute + static_cast<GLuint>(s);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), reinterpret_cast<void*>(s * n * sizeof(Vec3)));
    }
}

// Deletes the GL objects but leaves the ids in m as they were, so the entry must be erased or
// abandoned afterwards. The two deformation buffers exist only for meshes that needed them.
void GlRenderer::Release(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
    if (m.shapeVbo) glDeleteBuffers(1, &m.shapeVbo);
}

// Returns the GL texture for an image, uploading it when it is new or its version or size has
// changed. It binds only when it uploads, so callers bind the returned id themselves. A null
// image, an empty one or one with too few bytes (a 4 x 4 image needs 64) gives the white texture.
unsigned GlRenderer::TextureFor(const OverlayTexture* image, bool repeat) {
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->rgba.size() < static_cast<std::size_t>(image->width) * image->height * 4)
        image = white_.get();
    // Wrapping and filtering are stored in the texture object, so an image used both by a material
    // and by the overlay gets one texture in each cache.
    auto& cache = repeat ? textures_ : overlayTextures_;
    GpuTexture& t = cache[image];
    if (t.id && t.version == image->version && t.width == image->width && t.height == image->height) return t.id;
    bool sameSize = t.id && t.width == image->width && t.height == image->height;
    if (!t.id) glGenTextures(1, &t.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // New pixels of an atlas go into the storage it has (no new allocation for each glyph added).
    if (sameSize) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image->width, image->height, GL_RGBA, GL_UNSIGNED_BYTE, image->rgba.data());
    else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->rgba.data());
    // Material images tile; overlay images are clamped, so filtering at one edge does not pick up
    // pixels from the opposite edge.
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (repeat) {
        // The upload replaces only the full-size level, so the smaller ones are made again after
        // each change; otherwise distant surfaces would show the old picture.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    t.version = image->version;
    t.width = image->width;
    t.height = image->height;
    return t.id;
}

// OpenGL 3.3 has no draw call with a first instance, so the start is put into the attribute
// pointers and has to be set again for each draw. With 64-byte matrices, instance 10 starts at
// byte 640 and its columns lie 16 bytes apart. The mesh's vertex array stays bound for the draw.
void GlRenderer::BindInstances(GpuMesh& gm, std::uint32_t firstInstance) {
    glBindVertexArray(gm.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    std::size_t base = static_cast<std::size_t>(firstInstance) * sizeof(Mat4);
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4), reinterpret_cast<void*>(base + sizeof(Vec4) * c));
}

// Gives the current program the pose of one figure; p must be the program in use. The values last
// sent are kept in p, because uniforms belong to a program and outlast the draw. Bones and shapes
// beyond the fixed maximum are left out.
void GlRenderer::SetDeformation(Program& p, const SkinPose& skin) {
    // Uniforms are set only when their values change: a figure's clothes share her skeleton and
    // weights, and each change makes the driver upload the program's uniforms again.
    std::size_t bones = std::min(skin.bones.size(), SkinPose::MaxBones);
    if (p.boneCount != int(bones)) {
        glUniform1i(p.Loc("uBoneCount"), int(bones));
        p.boneCount = int(bones);
    }
    // Sizes are compared first, so memcmp only runs over arrays of equal length. With no bones the
    // old matrices may stay: the shader skips them when uBoneCount is 0.
    if (bones > 0 && (p.bones.size() != bones || std::memcmp(p.bones.data(), skin.bones.data(), bones * sizeof(Mat4)) != 0)) {
        glUniformMatrix4fv(p.Loc("uBones"), static_cast<GLsizei>(bones), GL_FALSE, glm::value_ptr(skin.bones[0]));
        p.bones.assign(skin.bones.begin(), skin.bones.begin() + static_cast<std::ptrdiff_t>(bones));
    }
    // Starts from zero, so shapes the pose does not mention are cleared of the last figure's
    // weights. A weight of 50 becomes 0.5.
    Vec4 weights(0.0f);
    for (std::size_t s = 0; s < skin.weights.size() && s < SkinPose::MaxBlendShapes; ++s) weights[int(s)] = skin.weights[s] * 0.01f;
    if (weights != p.shapeWeights) {
        glUniform4f(p.Loc("uShapeWeights"), weights.x, weights.y, weights.z, weights.w);
        p.shapeWeights = weights;
    }
}

// Draws one group with p, which must be the program in use; the instance buffer must already hold
// the matrices that g.firstInstance counts into. Upload goes first because it may bind and fill
// other buffers, then BindInstances sets up the state the draw needs.
void GlRenderer::DrawInstances(const DrawGroup& g, Program& p) {
    GpuMesh& gm = Upload(g.mesh);
    if (g.skin) SetDeformation(p, *g.skin);
    BindInstances(gm, g.firstInstance);
    // The sub-mesh is a range in the shared index buffer. Its start is passed in bytes, four per
    // index: index 300 is byte 1200.
    SubMesh s = g.mesh->GetSubMesh(g.subMesh);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<std::size_t>(s.firstIndex) * 4),
                            static_cast<GLsizei>(g.instanceCount));
}

// Starts a frame of w by h pixels: resets the statistics, does the small regular upkeep, then
// prepares and clears the target. It must come before DrawCamera and DrawOverlay, which use the
// size and target set here.
void GlRenderer::BeginFrame(int w, int h) {
    drawableWidth_ = w;
    drawableHeight_ = h;
    stats_ = {};
    // Looking for dead meshes every 300 frames is enough, about five seconds at 60 frames a
    // second.
    if (++frames_ % 300 == 0) PurgeMeshes();
    // The first frames (the start panel among them) have built what they draw with; the rest, one
    // a frame, before a run needs them.
    if (frames_ >= 10) BuildOnePending();
    // Before the clear, because this call may replace target_.
    PrepareTarget(w, h);
    // Black behind everything, so a frame without cameras is still clean.
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, w, h);
    // Clearing depth obeys the depth mask; with writes off, the old depth would stay.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Frees the GPU copies of meshes whose last owner has let go. Erasing returns the next entry, so
// the iterator advances by itself only when nothing was erased.
void GlRenderer::PurgeMeshes() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.mesh.expired()) {
            Release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// Makes p current and sets what is the same for the whole camera pass; DrawGroups relies on the
// program being in use afterwards. Uniforms that p does not have are ignored.
void GlRenderer::SetFrameUniforms(Program& p, const FramePlan& plan) {
    const SceneLighting& l = plan.lighting;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(plan.viewProjection));
    const ShadowCascades& sc = plan.shadows;
    // Sends all cascade matrices in one call from the first one's address, so they must lie one
    // after another; the shader's array has two.
    glUniformMatrix4fv(p.Loc("uLightViewProj"), ShadowCascades::Count, GL_FALSE, glm::value_ptr(sc.viewProjection[0]));
    glUniform2f(p.Loc("uCascadeEnd"), sc.end[0], sc.end[1]);
    glUniform2f(p.Loc("uShadowTexel"), sc.texelSize[0], sc.texelSize[1]);
    glUniform1i(p.Loc("uSoftShadows"), l.softShadows ? 1 : 0);
    // The third row of the view matrix, read across its columns, is the camera's depth axis in
    // world space; the shader measures the distance to the cascade ends along it.
    glUniform3f(p.Loc("uCameraForward"), plan.view[0][2], plan.view[1][2], plan.view[2][2]);
    Vec3 dir = Math::Normalized(l.sunDirection);
    // With the sun off its colour is black, so lit surfaces keep only the ambient light.
    Vec3 sun = l.sunOn ? l.sunColor : Vec3{0, 0, 0};
    glUniform3f(p.Loc("uSunDir"), dir.x, dir.y, dir.z);
    glUniform3f(p.Loc("uSunColor"), sun.x, sun.y, sun.z);
    glUniform3f(p.Loc("uAmbient"), l.ambient.x, l.ambient.y, l.ambient.z);
    glUniform3f(p.Loc("uCameraPos"), plan.cameraPosition.x, plan.cameraPosition.y, plan.cameraPosition.z);
    glUniform3f(p.Loc("uFogColor"), l.fogColor.x, l.fogColor.y, l.fogColor.z);
    glUniform2f(p.Loc("uFogRange"), l.fogStart, l.fogEnd);
    glUniform1i(p.Loc("uFog"), l.fog ? 1 : 0);
    glUniform1f(p.Loc("uShadowStrength"), l.shadowStrength);
}

// Draws the casters into each cascade's half of the shadow map. It changes the viewport, culling
// and the instance buffer, and DrawCamera sets them again for the visible pass; only the
// framebuffer is put back here.
void GlRenderer::DrawShadowMap(const FramePlan& plan) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    // A leftover scissor rectangle would limit the clear below and leave old depth in part of the
    // map.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, ShadowMapWidth(), ShadowMapSize);
    // Clears both halves at once. This needs depth writes on, which BeginFrame and the end of
    // DrawCamera see to.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Both sides of a surface cast, so open shells and mirrored casters need no special care here.
    glDisable(GL_CULL_FACE);
    // Depth pushed away from the sun by the surface's slope (steep faces need more) and a little more.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.6f, 2.0f);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(plan.shadowInstances.size() * sizeof(Mat4)),
                 plan.shadowInstances.data(), GL_STREAM_DRAW);
    for (int c = 0; c < ShadowCascades::Count; ++c) {
        glViewport(c * ShadowMapSize, 0, ShadowMapSize, ShadowMapSize);
        // A uniform stays with its program, so each of the two programs needs the matrix once per
        // cascade, however often the groups switch between them.
        bool placed[2] = {false, false};  // this cascade's matrix given to the program
        const Program* current = nullptr;
        for (const DrawGroup& g : plan.shadowCasters) {
            int d = g.skin ? 1 : 0;
            Program& p = Ready(shadow_[d]);
            // Casters whose program did not build are left out; the others still cast.
            if (!p.id) continue;
            if (&p != current) glUseProgram(p.id);
            current = &p;
            if (!placed[d]) {
                glUniformMatrix4fv(p.Loc("uCasterViewProj"), 1, GL_FALSE,
                                   glm::value_ptr(plan.shadows.viewProjection[static_cast<std::size_t>(c)]));
                placed[d] = true;
            }
            DrawInstances(g, p);
            ++stats_.shadowDrawCalls;
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

// Fills the camera's area with the sky gradient. The caller has checked that the sky material is
// there. Depth test and writes are off, so whatever is drawn later covers it; DrawCamera turns
// both on again.
void GlRenderer::DrawSky(const FramePlan& plan) {
    const Material& m = *plan.lighting.sky;
    if (!Ready(sky_).id) return;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glUseProgram(sky_.id);
    Mat4 inv = glm::inverse(plan.viewProjection);
    glUniformMatrix4fv(sky_.Loc("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    // Writes into uniforms_, a list reused from material to material to save allocations; its
    // contents hold only until the next call.
    ResolveUniforms(m, uniforms_);
    for (auto& u : uniforms_) {
        int loc = sky_.Loc(u.name);
        if (loc < 0) continue;
        if (u.kind == UniformValue::Kind::Float) glUniform1f(loc, u.value.x);
        else glUniform4f(loc, u.value.x, u.value.y, u.value.z, u.value.w);
    }
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

// Draws groups in the order given, changing state only where neighbours differ, so runs of the
// same material are cheap. The instance buffer must already hold the matrices of these groups;
// blending and depth writes are the caller's choice.
void GlRenderer::DrawGroups(const FramePlan& plan, const std::vector<DrawGroup>& groups) {
    const Material* current = nullptr;
    Program* program = nullptr;
    // The same condition under which DrawCamera draws the shadow map, so no shader reads a map
    // that this pass did not fill.
    bool shadowsOn = plan.lighting.sunOn && plan.lighting.shadows && !plan.shadowCasters.empty();
    // -1 means not known yet, so the first group always sets uShadows.
    int receive = -1;
    bool deformed = false;
    for (const DrawGroup& g : groups) {
        const Material& m = *g.material;
        // The same material on a skinned and on a plain mesh needs two programs, so a change of
        // either starts over.
        if (&m != current || deformed != (g.skin != nullptr)) {
            deformed = g.skin != nullptr;
            // A sky material on an ordinary mesh is drawn unlit, because the sky program does not
            // read mesh vertices.
            Program& p = ProgramFor(m.shader == ShaderType::Sky ? ShaderType::Unlit : m.shader, deformed);
            current = &m;
            // Remembers the unbuilt program, so that following groups of this material are skipped
            // below and the next working program counts as a change.
            if (!p.id) {
                program = &p;
                continue;
            }
            if (&p != program) {
                program = &p;
                SetFrameUniforms(p, plan);
                // The value belonged to the previous program; the new one may hold another from an
                // earlier pass.
                receive = -1;
            }
            ResolveUniforms(m, uniforms_);
            for (auto& u : uniforms_) {
                int loc = p.Loc(u.name);
                if (loc < 0) continue;
                if (u.kind == UniformValue::Kind::Float) glUniform1f(loc, u.value.x);
                else glUniform4f(loc, u.value.x, u.value.y, u.value.z, u.value.w);
            }
            float t = Time::TimeSinceStart();
            // The offset grows with running time: a speed of 0.5 has moved the texture by 2 after
            // four seconds, and repeat wrapping carries it on.
            glUniform2f(p.Loc("uScroll"), m.GetFloat("_ScrollX") * t, m.GetFloat("_ScrollY") * t);
            auto image = m.GetTextureImage(MainTextureSlot(m.shader));
            unsigned tex = TextureFor(image.get(), true);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex);
            if (m.doubleSided) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
        }
        if (!program->id) continue;
        // Meshes are wound clockwise; a mirrored matrix reverses that on screen, and without the
        // switch culling would remove the front faces.
        glFrontFace(g.mirrored ? GL_CCW : GL_CW);
        int r = shadowsOn && g.receiveShadows ? 1 : 0;
        if (r != receive) {
            glUniform1i(program->Loc("uShadows"), r);
            receive = r;
        }
        DrawInstances(g, *program);
        ++stats_.drawCalls;
        stats_.instances += static_cast<int>(g.instanceCount);
    }
    glFrontFace(GL_CW);
}

// Builds camera-facing squares in world space, one sub-mesh per batch, and draws them through
// DrawGroups. It replaces the instance buffer with a single identity matrix, so it must come after
// the other groups of the camera.
void GlRenderer::DrawBillboards(const FramePlan& plan) {
    const auto& items = Billboards::Items();
    if (items.empty()) return;
    // The inverse view matrix holds the camera's right and up directions in its first two columns.
    Mat4 camera = glm::inverse(plan.view);
    Vec3 right = Vec3(camera[0]), up = Vec3(camera[1]);
    Mesh& m = *billboardMesh_;
    m.positions.clear();
    m.normals.clear();
    m.uvs.clear();
    m.colors.clear();
    m.indices.clear();
    m.subMeshes.clear();
    for (auto& batch : Billboards::Batches()) {
        auto first = static_cast<std::uint32_t>(m.indices.size());
        for (std::size_t i = batch.first; i < batch.first + batch.count; ++i) {
            const Billboard& b = items[i];
            Vec3 r = right * (b.size * 0.5f), u = up * (b.size * 0.5f);
            auto base = static_cast<std::uint32_t>(m.positions.size());
            // Corners run bottom left, top left, top right, bottom right. Texture v is 0 at the
            // top, so the image's first row ends up there.
            m.positions.insert(m.positions.end(), {b.position - r - u, b.position - r + u, b.position + r + u, b.position + r - u});
            m.uvs.insert(m.uvs.end(), {{0, 1}, {0, 0}, {1, 0}, {1, 1}});
            for (int k = 0; k < 4; ++k) {
                m.normals.push_back(-Vec3(camera[2]));
                m.colors.push_back(b.color);
            }
            // Two triangles per square over its four corners: the second square uses 4, 5, 6 and
            // 4, 6, 7.
            m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        // Added even for an empty batch, so that sub-mesh i always belongs to batch i in the loop
        // below.
        m.subMeshes.push_back({first, static_cast<std::uint32_t>(m.indices.size()) - first});
    }
    // Tells Upload that the contents are new; it compares versions, not vertices.
    m.MarkChanged();
    // For batches without a material. It is made once and has no image set, so the billboard's own
    // colour shows.
    static const auto plain = [] {
        auto p = Material::Create(ShaderType::Unlit);
        p->transparent = true;
        return p;
    }();
    std::vector<DrawGroup> groups;
    auto& batches = Billboards::Batches();
    const Mat4 identity(1.0f);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Mat4), &identity, GL_STREAM_DRAW);
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const Material* mat = batches[i].material ? batches[i].material.get() : plain.get();
        groups.push_back({billboardMesh_, static_cast<std::uint32_t>(i), mat, false, 0, 1});
    }
    glDisable(GL_CULL_FACE);
    DrawGroups(plan, groups);
}

// Draws one camera's view into its part of the target. The shadow map comes first because it takes
// over the framebuffer, viewport and instance buffer, all of which are set again below.
void GlRenderer::DrawCamera(const FramePlan& plan, bool withBillboards) {
    Camera& cam = *plan.camera;
    if (plan.lighting.sunOn && plan.lighting.shadows && !plan.shadowCasters.empty()) DrawShadowMap(plan);
    // The rectangle is in fractions of the target from the bottom left: (0.5, 0, 0.5, 1) on 1280 x
    // 720 is the right half, starting at 640.
    int x = static_cast<int>(cam.rect.x * drawableWidth_), y = static_cast<int>(cam.rect.y * drawableHeight_);
    int w = static_cast<int>(cam.rect.z * drawableWidth_), h = static_cast<int>(cam.rect.w * drawableHeight_);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(x, y, w, h);
    // Clears ignore the viewport; the scissor keeps this camera from wiping what others have drawn
    // beside it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    // Without a proper sky material a skybox camera shows its background colour, which the clear
    // below has already laid down.
    bool sky = cam.clearFlags == CameraClearFlags::Skybox && plan.lighting.sky && plan.lighting.sky->shader == ShaderType::Sky;
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }
    glDisable(GL_SCISSOR_TEST);
    if (sky) DrawSky(plan);

    // Unit 1 is where Build pointed uShadowMap. Unit 0 is made active again for the material
    // images.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    // Opaque and transparent groups index into this one array, so it is filled once for both.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(plan.instances.size() * sizeof(Mat4)),
                 plan.instances.data(), GL_STREAM_DRAW);
    DrawGroups(plan, plan.opaque);

    // Transparent surfaces are tested against the opaque depth but write none, so they do not hide
    // one another; they blend in the order the plan lists them.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawGroups(plan, plan.transparent);
    if (withBillboards) DrawBillboards(plan);
    // Depth writes must be back on for the depth clears of the next camera or shadow map.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws the interface lists over the picture in the order given, without depth, so later ones
// cover earlier ones. Vertices are in logical units and stretched to the drawable size, whatever
// the pixel density.
void GlRenderer::DrawOverlay(const std::vector<const OverlayDrawList*>& lists, int logicalWidth, int logicalHeight) {
    if (lists.empty() || logicalWidth <= 0 || logicalHeight <= 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, drawableWidth_, drawableHeight_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(overlay_.id);
    glUniform2f(overlay_.Loc("uScreen"), static_cast<float>(logicalWidth), static_cast<float>(logicalHeight));
    glBindVertexArray(overlayVao_);
    // Scissor rectangles are in drawable pixels, so clips need scaling by hand: 2560 pixels for
    // 1280 units gives a factor of 2.
    float sx = static_cast<float>(drawableWidth_) / logicalWidth, sy = static_cast<float>(drawableHeight_) / logicalHeight;
    for (const OverlayDrawList* list : lists) {
        if (list->vertices.empty() || list->indices.empty()) continue;
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->vertices.size() * sizeof(OverlayVertex)),
                     list->vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->indices.size() * sizeof(std::uint32_t)),
                     list->indices.data(), GL_STREAM_DRAW);
        for (const OverlayCommand& c : list->commands) {
            // Empty commands and those reaching past the index list are skipped, so the driver
            // never reads beyond the buffer.
            if (c.indexCount == 0 || c.firstIndex + c.indexCount > list->indices.size()) continue;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureFor(c.texture, false));
            if (c.clip) {
                glEnable(GL_SCISSOR_TEST);
                // Sizes are rounded to the nearest pixel while positions are cut down: at a scale
                // of 1.5, x = 11 becomes 16 and a width of 33 becomes 50.
                glScissor(static_cast<int>(c.clipX * sx), static_cast<int>(c.clipY * sy),
                          static_cast<int>(c.clipW * sx + 0.5f), static_cast<int>(c.clipH * sy + 0.5f));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::size_t>(c.firstIndex) * 4));
            ++stats_.drawCalls;
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// Makes target_ a multisampled framebuffer of the given size, kept from frame to frame until the
// size changes. Without multisampling target_ stays 0, which is the window.
void GlRenderer::PrepareTarget(int w, int h) {
    if (samples_ <= 0) return;
    if (msaaFbo_ && msaaWidth_ == w && msaaHeight_ == h) {
        target_ = msaaFbo_;
        return;
    }
    ReleaseTarget();
    glGenFramebuffers(1, &msaaFbo_);
    glGenRenderbuffers(2, msaaBuffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaBuffers_[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaBuffers_[1]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaBuffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaBuffers_[1]);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // The driver lists samples it cannot give at this size: draw without.
        ReleaseTarget();
        // Also keeps later frames from trying again.
        samples_ = 0;
        return;
    }
    msaaWidth_ = w;
    msaaHeight_ = h;
    target_ = msaaFbo_;
}

// Can be called with nothing allocated. Everything goes back to zero, so drawing falls to the
// window until PrepareTarget makes a new target.
void GlRenderer::ReleaseTarget() {
    if (msaaFbo_) glDeleteFramebuffers(1, &msaaFbo_);
    // The two buffers are generated together, so the first one speaks for both.
    if (msaaBuffers_[0]) glDeleteRenderbuffers(2, msaaBuffers_);
    msaaFbo_ = 0;
    msaaBuffers_[0] = msaaBuffers_[1] = 0;
    msaaWidth_ = msaaHeight_ = 0;
    target_ = 0;
}

// Resolves the multisampled picture into the window's framebuffer; with target_ 0 the frame was
// drawn there already.
void GlRenderer::EndFrame() {
    if (target_ == 0) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test also limits blits, so it must be off for the whole picture to arrive.
    glDisable(GL_SCISSOR_TEST);
    // Source and destination are the same size, as GL requires when resolving samples.
    glBlitFramebuffer(0, 0, drawableWidth_, drawableHeight_, 0, 0, drawableWidth_, drawableHeight_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Waits until the driver has completed all the commands given so far.
void GlRenderer::Finish() { glFinish(); }

// Reads the finished picture as RGBA, top row first. It reads the window's back buffer, so it
// belongs after EndFrame and before the buffers are swapped. Returns false when the drawable has
// no area.
bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    width = drawableWidth_;
    height = drawableHeight_;
    if (width <= 0 || height <= 0) return false;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba.resize(raw.size());
    std::size_t row = static_cast<std::size_t>(width) * 4;
    // GL delivers the bottom row first, so rows are copied in reverse: with a height of 3, row 0
    // comes from raw row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<std::size_t>(y) * row], &raw[static_cast<std::size_t>(height - 1 - y) * row], row);
    // Blending leaves arbitrary alpha in the window; the picture is made fully opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // GL keeps errors until they are asked for, so one left by an earlier call also gives false
    // here.
    return glGetError() == GL_NO_ERROR;
}

// Reads back the value last set in the shader's plain, undeformed program, building it if needed.
// On false, out is left as it was; a single float arrives in the first component with zeros behind
// it.
bool GlRenderer::ReadUniform(ShaderType shader, const std::string& name, Vec4& out) {
    Program& p = ProgramFor(shader, false);
    if (!p.id) return false;
    int loc = p.Loc(name);
    if (loc < 0) return false;  // not a uniform the shader uses
    float v[4] = {0, 0, 0, 0};
    glGetUniformfv(p.id, loc, v);
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace engine
