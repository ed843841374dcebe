/*
 * Builds the figure's tops, bottoms, shoes, hair and face as meshes computed from the body's own
 * parts. A piece starts as an inflated body surface, a free ellipsoid or a lathed skirt, is
 * trimmed by planes, and is handed to a Builder that joins the pieces into a main and an accent
 * sub-mesh. Tops, bottoms and shoes come out skinned to the body's bones, while hair and face come
 * out rigid, with their origin at the head bone. Styles are plain integers whose meaning is fixed
 * by the switch cases and the name tables together. The public functions build a mesh on its first
 * request and return the same shared mesh afterwards, or null for a style out of range.
 */
#include "engine/render/garments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>

#include "engine/render/body_mesh.h"
#include "engine/render/primitives.h"

namespace engine {

namespace {
constexpr float TAU = 6.28318530718f;
using Index = std::uint32_t;

int B(const char* name) { return BodyBones::Index(name); }

// Figure geometry on its way into a mesh: every attribute per vertex, blend-shape offsets dense.
struct Piece {
    // The arrays run in parallel, one entry per vertex. Optional ones are either empty or full
    // length, and the cutting and joining code tests for emptiness before indexing them.
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;  // empty: white
    std::vector<BoneWeight> weights;
    std::vector<Vec3> thin, grow;  // offsets at weight 100; empty: none
    std::vector<Index> indices;
    std::size_t Size() const { return positions.size(); }
};

// Orders every triangle so that it winds clockwise seen from the side its normals face.
void FixWinding(Piece& p) {
    // The unnormalised sum of the corner normals is enough because the test uses just the sign.
    // Vertices stay where they are, so this can run on any piece whose normals are already right.
    for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
        Index a = p.indices[i], b = p.indices[i + 1], c = p.indices[i + 2];
        Vec3 face = glm::cross(p.positions[b] - p.positions[a], p.positions[c] - p.positions[a]);
        if (glm::dot(face, p.normals[a] + p.normals[b] + p.normals[c]) < 0) std::swap(p.indices[i + 1], p.indices[i + 2]);
    }
}

// Makes the whole mesh follow one bone rigidly, with weight 1 in the first slot. Vertex colours of
// the source are not taken over.
Piece FromMesh(const Mesh& m, int bone) {
    Piece p;
    p.positions = m.positions;
    p.normals = m.normals;
    p.uvs = m.uvs;
    // Gives every vertex a uv even if the mesh brought none, since HeightUvs and the cuts index
    // this array directly.
    p.uvs.resize(p.positions.size());
    p.weights.assign(p.positions.size(), BoneWeight{static_cast<std::uint16_t>(bone), 0, 1, 0});
    p.indices = m.indices;
    return p;
}

// v in metres of height, so horizontal stripes continue from piece to piece.
void HeightUvs(Piece& p) {
    // Needs positions in body space, so it runs after a piece has been placed. Later cuts
    // interpolate uv and position by the same factor, which keeps v equal to the height at the new
    // vertices too.
    for (std::size_t i = 0; i < p.Size(); ++i) p.uvs[i].y = p.positions[i].y;
}

// A body part's surface grown by `inflate`, on the part's bone; buttocks carry their blend shapes.
Piece Shell(std::string_view partName, float inflate, int segments = 0, int rings = 0) {
    const BodyParts::Part& part = BodyParts::Get(partName);
    Piece p = FromMesh(*part.Surface(inflate, segments, rings), part.bone);
    HeightUvs(p);
    if (BodyParts::IsButtock(part)) {
        // The inflated surface is larger than the skin, so the offsets are asked for at that
        // ratio: a radius of 0.10 inflated by 0.01 gives a scale of 1.1. Positions are passed
        // relative to the part's centre.
        float scale = (part.radii.x + inflate) / part.radii.x;
        p.thin.resize(p.Size());
        p.grow.resize(p.Size());
        for (std::size_t i = 0; i < p.Size(); ++i)
            BodyParts::ButtockOffsets(p.positions[i] - part.centre, scale, p.thin[i], p.grow[i]);
    }
    return p;
}

// An ellipsoid placed freely (hair, hoods, collars, face features), on one bone.
Piece Blob(const Vec3& centre, const Vec3& radii, const Quat& rotation, int bone, int segments = 16, int rings = 10) {
    auto m = std::make_shared<Mesh>();
    // The rotation is applied first, about the ellipsoid's own centre, and the move to `centre`
    // second.
    AppendMesh(*m, *Primitives::Ellipsoid(radii, segments, rings), glm::translate(Mat4(1.0f), centre) * glm::mat4_cast(rotation));
    Piece p = FromMesh(*m, bone);
    HeightUvs(p);
    return p;
}

void Paint(Piece& p, const Color& c) { p.colors.assign(p.Size(), c); }

// Appends a vertex at fraction t of the edge from a to b and returns its index. Every attribute
// the piece carries must be extended here, or the parallel arrays drift apart.
Index AddLerped(Piece& p, Index a, Index b, float t) {
    auto i = static_cast<Index>(p.Size());
    p.positions.push_back(Math::LerpUnclamped(p.positions[a], p.positions[b], t));
    p.normals.push_back(Math::Normalized(Math::LerpUnclamped(p.normals[a], p.normals[b], t)));
    p.uvs.push_back(p.uvs[a] + (p.uvs[b] - p.uvs[a]) * t);
    if (!p.colors.empty()) p.colors.push_back(Color::Lerp(p.colors[a], p.colors[b], t));
    BoneWeight w = p.weights[a];
    // This reference points into the array that grows below, so it must not be used after the
    // push_back; `w` is a copy for that reason.
    const BoneWeight& wb = p.weights[b];
    // Weights can be blended only if both ends name the same bones in the same slots; otherwise
    // the new vertex takes a's weights whole. With weight1 at 0.2 and 0.6, t = 0.5 gives 0.4, and
    // weight0 becomes 0.6 so that the two still add up to 1.
    if (w.bone0 == wb.bone0 && w.bone1 == wb.bone1) {
        w.weight1 = w.weight1 + (wb.weight1 - w.weight1) * t;
        w.weight0 = 1 - w.weight1;
    }
    p.weights.push_back(w);
    if (!p.thin.empty()) p.thin.push_back(Math::LerpUnclamped(p.thin[a], p.thin[b], t));
    if (!p.grow.empty()) p.grow.push_back(Math::LerpUnclamped(p.grow[a], p.grow[b], t));
    return i;
}

// Drops vertices no triangle uses.
void Compact(Piece& p) {
    // Maps old indices to new ones, with all bits set meaning "not copied yet". New vertices are
    // numbered in order of first use, so the ring layout of a lathe does not survive this. A piece
    // without triangles ends up with no vertices at all.
    std::vector<Index> map(p.Size(), ~Index(0));
    Piece out;
    auto keep = [&](Index i) {
        if (map[i] != ~Index(0)) return map[i];
        map[i] = static_cast<Index>(out.Size());
        out.positions.push_back(p.positions[i]);
        out.normals.push_back(p.normals[i]);
        out.uvs.push_back(p.uvs[i]);
        if (!p.colors.empty()) out.colors.push_back(p.colors[i]);
        out.weights.push_back(p.weights[i]);
        if (!p.thin.empty()) out.thin.push_back(p.thin[i]);
        if (!p.grow.empty()) out.grow.push_back(p.grow[i]);
        return map[i];
    };
    for (Index i : p.indices) out.indices.push_back(keep(i));
    p = std::move(out);
}

// Keeps the part where dot(normal, position) >= offset, cutting the triangles along the plane, so a
// hem is a clean line whatever the tessellation.
void Keep(Piece& p, const Vec3& normal, float offset) {
    // Signed distances are taken for the original vertices alone. The vertices added by cutting
    // get indices from `count` upwards and are never looked up in `d`.
    std::size_t count = p.Size();
    std::vector<float> d(count);
    for (std::size_t i = 0; i < count; ++i) d[i] = glm::dot(normal, p.positions[i]) - offset;
    std::unordered_map<std::uint64_t, Index> cuts;
    // Neighbouring triangles walk a shared edge in opposite directions, so the key puts the
    // smaller index in the high half to find the same cut again. One vertex per cut edge keeps the
    // hem closed and its normals shared.
    auto crossing = [&](Index a, Index b) {
        std::uint64_t key = (std::uint64_t(std::min(a, b)) << 32) | std::max(a, b);
        if (auto it = cuts.find(key); it != cuts.end()) return it->second;
        // The two distances lie on different sides of zero, so the divisor cannot be zero. With
        // d[a] = 0.03 and d[b] = -0.01, t is 0.03 / 0.04 = 0.75, three quarters of the way to b.
        Index v = AddLerped(p, a, b, d[a] / (d[a] - d[b]));
        cuts.emplace(key, v);
        return v;
    };
    std::vector<Index> out;
    out.reserve(p.indices.size());
    for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        Index v[3] = {p.indices[t], p.indices[t + 1], p.indices[t + 2]};
        // A vertex lying exactly on the plane counts as inside.
        bool in[3] = {d[v[0]] >= 0, d[v[1]] >= 0, d[v[2]] >= 0};
        int inside = int(in[0]) + int(in[1]) + int(in[2]);
        if (inside == 0) continue;
        if (inside == 3) {
            out.insert(out.end(), v, v + 3);
            continue;
        }
        // Walking the corners in order and inserting the cut points gives a polygon with the
        // original winding: three corners if one vertex is inside, four if two are. Four is
        // therefore the most this array must hold.
        Index poly[4];
        int n = 0;
        for (int k = 0; k < 3; ++k) {
            int next = (k + 1) % 3;
            if (in[k]) poly[n++] = v[k];
            if (in[k] != in[next]) poly[n++] = crossing(v[k], v[next]);
        }
        // Splits the polygon as a fan from its first corner, so four corners give 0-1-2 and 0-2-3.
        for (int k = 1; k + 1 < n; ++k) out.insert(out.end(), {poly[0], poly[k], poly[k + 1]});
    }
    p.indices = std::move(out);
    Compact(p);
}
// The plane test keeps values at or above the offset, so "below" is expressed by negating both
// sides: for y = 1.49 a point at 1.48 passes because -1.48 >= -1.49.
void KeepBelow(Piece& p, float y) { Keep(p, {0, -1, 0}, -y); }
void KeepAbove(Piece& p, float y) { Keep(p, {0, 1, 0}, y); }
// Keeps the side of the plane through `point` that `normal` points to.
void KeepSide(Piece& p, const Vec3& point, const Vec3& normal) {
    // Callers pass normals of any length. The offset has to be computed with the same normalised
    // vector that Keep receives, or the plane would miss `point`.
    Vec3 n = Math::Normalized(normal);
    Keep(p, n, glm::dot(n, point));
}

// A surface of revolution around the vertical line through (0, y, axisZ): rings from the top down,
// `radius(ring, angle)` from the axis (angle 0 faces +z, growing towards +x). Seam at the back.
Piece Lathe(int segments, const std::vector<float>& heights, float axisZ,
            const std::function<float(int ring, float angle)>& radius) {
    Piece p;
    int rings = static_cast<int>(heights.size());
    auto at = [&](int i, int j) {
        // Column 0 sits at angle pi, which is -z, the back. The angles handed to `radius` run from
        // pi up to just under 3 pi, so a callback that expects -pi to pi has to wrap them.
        float a = TAU * static_cast<float>(j) / static_cast<float>(segments) + Math::PI;
        float r = radius(i, a);
        return Vec3{std::sin(a) * r, heights[static_cast<std::size_t>(i)], axisZ + std::cos(a) * r};
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j <= segments; ++j) {
            // The normal comes from differences between neighbouring points. Around the axis they
            // wrap across the seam, so both seam columns get the same normal; vertically they are
            // clamped, so the top and bottom rings use a one-sided difference. `radius` must
            // therefore give the same answer whenever it is asked for the same point.
            Vec3 around = at(i, (j + 1) % segments) - at(i, (j + segments - 1) % segments);
            Vec3 down = at(std::min(i + 1, rings - 1), j % segments) - at(std::max(i - 1, 0), j % segments);
            Vec3 pos = at(i, j % segments);
            Vec3 n = Math::Normalized(glm::cross(down, around));
            Vec3 radial{pos.x, 0, pos.z - axisZ};
            // Settles the sign of the cross product by turning the normal away from the axis.
            if (glm::dot(n, radial) < 0) n = -n;
            p.positions.push_back(pos);
            p.normals.push_back(n);
            // The last column repeats the first one's position with u = 1 instead of 0, so a
            // texture does not run backwards across the closing segment. The height as v matches
            // HeightUvs.
            p.uvs.push_back({static_cast<float>(j) / static_cast<float>(segments), pos.y});
        }
    // Each ring holds segments + 1 vertices because of the repeated seam column. Skirt and
    // AddInside rely on this layout.
    auto stride = static_cast<Index>(segments + 1);
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            Index a = static_cast<Index>(i) * stride + static_cast<Index>(j);
            p.indices.insert(p.indices.end(), {a, a + stride, a + stride + 1, a, a + stride + 1, a + 1});
        }
    // A starting value, fully on the hips; Skirt replaces it with weights of its own.
    p.weights.assign(p.Size(), BoneWeight{static_cast<std::uint16_t>(B("hips")), 0, 1, 0});
    FixWinding(p);
    return p;
}

// Adds the inside of an open surface `inset` behind it, joined to the outside along the last ring
// of a lathe (`ringSize` vertices per ring), so a skirt has a hem with a thickness.
void AddInside(Piece& p, float inset, std::size_t ringSize) {
    // Both sizes are taken before anything is appended, because the loops below read the first
    // half while adding the second. `triangles` counts indices, not triangles.
    std::size_t n = p.Size();
    std::size_t triangles = p.indices.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The inner copy carries colours, weights and blend offsets along, so both sides move
        // together. Those attributes have to be final before this call.
        p.positions.push_back(p.positions[i] - p.normals[i] * inset);
        p.normals.push_back(-p.normals[i]);
        p.uvs.push_back(p.uvs[i]);
        if (!p.colors.empty()) p.colors.push_back(p.colors[i]);
        p.weights.push_back(p.weights[i]);
        if (!p.thin.empty()) p.thin.push_back(p.thin[i]);
        if (!p.grow.empty()) p.grow.push_back(p.grow[i]);
    }
    // The copies keep the outside's corner order; the FixWinding below turns them round, because
    // their normals are negated.
    for (std::size_t t = 0; t < triangles; ++t) p.indices.push_back(p.indices[t] + static_cast<Index>(n));
    if (ringSize > 1) {
        // The hem: the outside's last ring to the inside's, facing down.
        auto last = static_cast<Index>(n - ringSize);
        // Takes the last `ringSize` vertices of the outside as the bottom ring, which holds for an
        // uncut lathe. Vertex c lies behind a and d behind b, each n places further on.
        for (Index j = 0; j + 1 < ringSize; ++j) {
            Index a = last + j, b = a + 1, c = a + static_cast<Index>(n), d = b + static_cast<Index>(n);
            p.indices.insert(p.indices.end(), {a, c, d, a, d, b});
        }
    }
    FixWinding(p);
    // The hem's triangles share the side walls' normals; wind them to face down, away from her.
    std::size_t hemStart = (triangles * 2);
    // The hem's indices follow those of the two sides. A skirt with 13 rings of 48 segments has 12
    // * 48 * 6 = 3456 indices outside and as many inside, so its hem starts at 6912.
    for (std::size_t i = hemStart; i + 2 < p.indices.size(); i += 3) {
        Index a = p.indices[i], b = p.indices[i + 1], c = p.indices[i + 2];
        Vec3 face = glm::cross(p.positions[b] - p.positions[a], p.positions[c] - p.positions[a]);
        if (face.y > 0) std::swap(p.indices[i + 1], p.indices[i + 2]);
    }
}

// Collects pieces into one mesh with a main and an accent sub-mesh.
class Builder {
public:
    // Takes the piece by value because missing optional attributes are filled in before copying.
    void Add(Piece p, int subMesh = 0) {
        // The piece's indices count from zero, so they are shifted by the number of vertices
        // already collected.
        auto base = static_cast<Index>(mesh_.positions.size());
        // Colours start only when the first painted piece arrives: earlier vertices are then
        // filled with the default colour, and later unpainted pieces get it as well. This keeps
        // the colour array either empty or as long as the positions.
        if (!p.colors.empty() && mesh_.colors.size() < base) mesh_.colors.resize(base, Color{});
        if (p.colors.empty() && !mesh_.colors.empty()) p.colors.assign(p.Size(), Color{});
        bool shaped = !p.thin.empty() || !p.grow.empty();
        // The offsets follow the same idea, with zeros standing for vertices that the blend shapes
        // do not move.
        if (shaped && thin_.size() < base) {
            thin_.resize(base, Vec3{0, 0, 0});
            grow_.resize(base, Vec3{0, 0, 0});
        }
        mesh_.positions.insert(mesh_.positions.end(), p.positions.begin(), p.positions.end());
        mesh_.normals.insert(mesh_.normals.end(), p.normals.begin(), p.normals.end());
        mesh_.uvs.insert(mesh_.uvs.end(), p.uvs.begin(), p.uvs.end());
        mesh_.colors.insert(mesh_.colors.end(), p.colors.begin(), p.colors.end());
        mesh_.boneWeights.insert(mesh_.boneWeights.end(), p.weights.begin(), p.weights.end());
        if (!thin_.empty()) {
            p.thin.resize(p.Size(), Vec3{0, 0, 0});
            p.grow.resize(p.Size(), Vec3{0, 0, 0});
            thin_.insert(thin_.end(), p.thin.begin(), p.thin.end());
            grow_.insert(grow_.end(), p.grow.begin(), p.grow.end());
        }
        // Main and accent triangles stay in separate lists until Finish, so each sub-mesh becomes
        // one contiguous range even if pieces of both kinds arrive mixed.
        for (Index i : p.indices) sub_[subMesh ? 1 : 0].push_back(base + i);
    }

    // Moves the collected mesh out, so a Builder can be finished once. For a rigid mesh `origin`
    // is the rest position of the bone that carries it, which makes the vertices relative to that
    // bone.
    std::shared_ptr<const Mesh> Finish(std::string name, bool skinned, const Vec3& origin = {0, 0, 0}) {
        auto m = std::make_shared<Mesh>(std::move(mesh_));
        m->name = std::move(name);
        for (auto& p : m->positions) p -= origin;
        m->indices = sub_[0];
        m->indices.insert(m->indices.end(), sub_[1].begin(), sub_[1].end());
        // Each pair is the first index and the index count. Without accent triangles no ranges are
        // set.
        if (!sub_[1].empty())
            m->subMeshes = {{0, static_cast<std::uint32_t>(sub_[0].size())},
                            {static_cast<std::uint32_t>(sub_[0].size()), static_cast<std::uint32_t>(sub_[1].size())}};
        if (!thin_.empty()) {
            // The order of these two shapes has to agree with ThinBlendShape, which decides below
            // which one receives the thin offsets.
            m->blendShapes = {{"thin", {}, {}}, {"grow", {}, {}}};
            thin_.resize(m->positions.size(), Vec3{0, 0, 0});
            grow_.resize(m->positions.size(), Vec3{0, 0, 0});
            for (Index i = 0; i < m->positions.size(); ++i) {
                // Blend shapes are stored sparsely: a vertex that neither shape moves is left out.
                // Otherwise it is listed in both, even if one of its offsets is zero.
                if (thin_[i] == Vec3{0, 0, 0} && grow_[i] == Vec3{0, 0, 0}) continue;
                for (int s = 0; s < 2; ++s) {
                    m->blendShapes[static_cast<std::size_t>(s)].indices.push_back(i);
                    m->blendShapes[static_cast<std::size_t>(s)].deltas.push_back(s == ThinBlendShape ? thin_[i] : grow_[i]);
                }
            }
        }
        // Skinned vertices stay in body space and need the bind poses to get into bone space. A
        // rigid mesh drops its weights, since it moves as a whole.
        if (skinned) m->bindPoses = BodyBones::BindPoses();
        else m->boneWeights.clear();
        // Has to follow the shift by `origin`, or the bounds would describe the old place.
        m->RecalculateBounds();
        return m;
    }

private:
    Mesh mesh_;
    // Index 0 holds the main triangles, index 1 the accent.
    std::vector<Index> sub_[2];
    std::vector<Vec3> thin_, grow_;
};

// --- Tops ---------------------------------------------------------------------------------------

struct TopCut {
    // The heights apply at z = -0.12 and z = +0.12; the neckline is the straight plane between
    // them.
    float neckBack = 1.425f, neckFront = 1.405f;  // neckline heights
    float hem = 0.99f;
    // Distance of the cloth from the skin. Layers worn over it, such as hip pieces and bands, need
    // a larger value.
    float thickness = 0.012f;
    bool armholes = false;  // sleeveless: the shoulders are cut away
};

// Sleeve ends are given as heights measured from these joints, which works because the arms hang
// vertically in the rest pose.
constexpr float Shoulder = 1.37f;  // the arms hang straight down from here at rest
constexpr float Elbow = 1.10f;
constexpr float Wrist = 0.85f;

void AddTorso(Builder& b, const TopCut& c, bool closedNeck = false) {
    // The bust a little fuller, so the cloth over it lies outside the cloth over the chest.
    struct Part {
        const char* name;
        float extra;
    };
    for (Part part : {Part{"chest", 0}, Part{"breast_L", 0.002f}, Part{"breast_R", 0.002f}, Part{"belly", 0}}) {
        Piece p = Shell(part.name, c.thickness + part.extra, 28, 18);
        // The plane passes through neckBack at z = -0.12 and tilts over a depth of 0.24, so it
        // reaches neckFront at z = 0.12. With the defaults the neckline is 1.425 at the back,
        // 1.415 at z = 0 and 1.405 in front.
        if (!closedNeck) KeepSide(p, {0, c.neckBack, -0.12f}, {0, -0.24f, c.neckFront - c.neckBack});
        KeepAbove(p, c.hem);
        if (c.armholes)
            for (float side : {-1.0f, 1.0f}) KeepSide(p, {side * 0.125f, 1.45f, 0}, {-side * 0.27f, -0.055f, 0});
        // A part that the cuts remove completely is left out.
        if (!p.indices.empty()) b.Add(std::move(p));
    }
}

void AddSleeves(Builder& b, float end, float thickness = 0.013f) {
    for (std::string side : {"_L", "_R"}) {
        Piece upper = Shell("upperArm" + side, thickness, 18, 6);
        // A long sleeve's upper piece stops 2 cm below the elbow, overlapping the forearm piece.
        // With end = 0.88 the upper part is cut at 1.08 and the lower at 0.88; with end = 1.24 the
        // upper part is cut there and no lower one is made.
        KeepAbove(upper, std::max(end, Elbow - 0.02f));
        b.Add(std::move(upper));
        if (end < Elbow) {
            // Slightly thinner than the upper piece, so the two surfaces do not share one
            // thickness where they overlap at the elbow.
            Piece lower = Shell("lowerArm" + side, thickness - 0.002f, 16, 5);
            KeepAbove(lower, end);
            b.Add(std::move(lower));
        }
    }
}

// A band around a limb or the body between two heights, in the accent.
void AddBand(Builder& b, const std::string& part, float thickness, float from, float to) {
    // The thickness must exceed that of the cloth beneath, or the band disappears inside it.
    Piece p = Shell(part, thickness, 24, 8);
    KeepAbove(p, from);
    KeepBelow(p, to);
    if (!p.indices.empty()) b.Add(std::move(p), 1);
}

std::shared_ptr<const Mesh> BuildTop(int style) {
    Builder b;
    TopCut cut;
    switch (style) {
        case 0:  // Tee
            AddTorso(b, cut);
            AddSleeves(b, Shoulder - 0.13f);
            break;
        case 1:  // Tank
            cut.neckFront = 1.39f;  // the scoop stays above her chest
            cut.neckBack = 1.42f;
            cut.armholes = true;
            AddTorso(b, cut);
            break;
        case 2:  // LongSleeve
            AddTorso(b, cut);
            AddSleeves(b, Wrist + 0.03f);
            break;
        case 3:  // Crop
            cut.hem = 1.165f;
            AddTorso(b, cut);
            AddSleeves(b, Shoulder - 0.10f);
            break;
        case 4: {  // Turtleneck
            cut.thickness = 0.016f;
            cut.hem = 0.93f;
            // A closed neck skips the neckline cut; the neck shell added next covers the throat up
            // to 1.49.
            AddTorso(b, cut, true);
            Piece neck = Shell("neck", 0.014f, 20, 4);
            KeepBelow(neck, 1.49f);
            b.Add(std::move(neck));
            Piece over = Shell("hips", 0.03f, 28, 14);  // the sweater reaches over her hips
            KeepAbove(over, 0.935f);
            b.Add(std::move(over));
            AddSleeves(b, Wrist + 0.02f, 0.016f);
            // The sleeve's forearm is 0.016 - 0.002 = 0.014 thick, so a cuff of 0.02 stands 6 mm
            // proud of it. It starts exactly at the sleeve's end.
            for (std::string side : {"_L", "_R"}) AddBand(b, "lowerArm" + side, 0.02f, Wrist + 0.02f, Wrist + 0.055f);
            // The band is 4 mm thicker than the hip piece it surrounds and starts at the same
            // lower edge.
            AddBand(b, "hips", 0.034f, 0.935f, 0.965f);
            break;
        }
        case 5: {  // Hoodie
            cut.thickness = 0.016f;
            cut.hem = 0.93f;
            AddTorso(b, cut);
            Piece over = Shell("hips", 0.03f, 28, 14);
            KeepAbove(over, 0.935f);
            b.Add(std::move(over));
            AddSleeves(b, Wrist + 0.02f, 0.016f);
            Piece hood = Blob({0, 1.445f, -0.085f}, {0.135f, 0.085f, 0.085f}, Math::Euler(-20, 0, 0), B("chest"), 24, 12);
            // Keeps the part behind z = -0.02, so the hood hangs at the back and leaves the throat
            // free.
            KeepSide(hood, {0, 0, -0.02f}, {0, 0, -1});
            b.Add(std::move(hood));
            // The front details go to sub-mesh 1. This one follows the spine bone while the two
            // below follow the chest, so they can part a little when she bends.
            b.Add(Blob({0, 1.035f, 0.093f}, {0.085f, 0.05f, 0.018f}, Math::Euler(-8, 0, 0), B("spine"), 20, 8), 1);
            for (float x : {-0.035f, 0.035f})
                b.Add(Blob({x, 1.30f, 0.14f}, {0.006f, 0.07f, 0.006f}, Math::Euler(-12, 0, 0), B("chest"), 8, 6), 1);
            AddBand(b, "hips", 0.034f, 0.935f, 0.96f);
            break;
        }
        case 6: {  // Sailor
            AddTorso(b, cut);
            AddSleeves(b, Shoulder - 0.12f);
            // The square collar lies on her shoulders and upper back; the bow sits under her chin.
            Piece collar = Blob({0, 1.385f, -0.085f}, {0.15f, 0.012f, 0.1f}, Math::Euler(-58, 0, 0), B("chest"), 20, 8);
            b.Add(std::move(collar), 1);
            for (float side : {-1.0f, 1.0f})
                b.Add(Blob({side * 0.028f, 1.385f, 0.108f}, {0.028f, 0.016f, 0.01f}, Math::Euler(0, 0, side * 15), B("chest"), 12, 6), 1);
            b.Add(Blob({0, 1.385f, 0.114f}, {0.012f, 0.013f, 0.01f}, Quat(1, 0, 0, 0), B("chest"), 10, 6), 1);
            for (float side : {-1.0f, 1.0f})
                b.Add(Blob({side * 0.02f, 1.34f, 0.118f}, {0.008f, 0.04f, 0.006f}, Math::Euler(-15, 0, side * 12), B("chest"), 8, 6), 1);
            break;
        }
        default: return nullptr;
    }
    return b.Finish(std::string("Top_") + TopStyleName(style), true);
}

// --- Bottoms ------------------------------------------------------------------------------------

constexpr float Hip = 0.90f;   // hip joints
constexpr float Knee = 0.48f;
constexpr float Ankle = 0.08f;

// Hips and behind, closely, with the thighs down to `thighEnd` (and the shins down to `shinEnd`).
Piece Briefs(float thickness, float thighEnd, float shinEnd, Builder* b) {
    // The returned piece carries positions, blend offsets and indices but no normals, uvs or
    // weights. It serves as a shape to fit a skirt around and cannot be cut or handed to a
    // Builder.
    Piece all;
    auto add = [&](Piece p) {
        // Added before the offsets are padded below, so the Builder sees which parts really have
        // blend shapes.
        if (b) b->Add(p);
        // Kept together as well: skirts are fitted around this.
        Index base = static_cast<Index>(all.Size());
        all.positions.insert(all.positions.end(), p.positions.begin(), p.positions.end());
        p.thin.resize(p.Size(), Vec3{0, 0, 0});
        p.grow.resize(p.Size(), Vec3{0, 0, 0});
        all.thin.insert(all.thin.end(), p.thin.begin(), p.thin.end());
        all.grow.insert(all.grow.end(), p.grow.begin(), p.grow.end());
        for (Index i : p.indices) all.indices.push_back(base + i);
    };
    add(Shell("hips", thickness, 28, 16));
    add(Shell("ass_L", thickness, 24, 16));
    add(Shell("ass_R", thickness, 24, 16));
    for (std::string side : {"_L", "_R"}) {
        Piece thigh = Shell("upLeg" + side, thickness, 22, 6);
        if (thighEnd > Knee) KeepAbove(thigh, thighEnd);  // else whole, round over the knee
        add(std::move(thigh));
        // A shinEnd at or above the knee means no shins, which is why shorts and skirts pass 1.
        if (shinEnd < Knee) {
            Piece shin = Shell("leg" + side, thickness, 18, 5);
            KeepAbove(shin, shinEnd);
            add(std::move(shin));
        }
    }
    return all;
}

// Pleats are counted around the whole skirt, and their depth is what they add to the radius at the
// hem. The range from `top` to `hem` is divided evenly into rings.
struct SkirtCut {
    float top = 1.0f, hem = 0.74f;
    float hemWidth = 0.22f, hemDepth = 0.205f;  // half-widths of the hem's ellipse (x, z) before fitting
    int pleats = 0;
    float pleatDepth = 0;
    bool ruffle = false;
};

// The skirt is an ellipse flaring from the waist, widened wherever the fitted layer under it (at
// rest, or grown by the blend shapes) would come within `margin` of it; it never narrows going
// down, as cloth hangs. Its "grow" offsets are the largest widening per 100 needed up to weight 400.
Piece Skirt(const SkirtCut& c, const Piece& under) {
    constexpr int segments = 48, rings = 13;
    constexpr float axisZ = -0.02f, margin = 0.014f;
    std::vector<float> heights(rings);
    for (int i = 0; i < rings; ++i) heights[static_cast<std::size_t>(i)] = c.top + (c.hem - c.top) * float(i) / float(rings - 1);
    // Each point of the fitted layer pushes the rings near its height in the directions near its own.
    using Grid = std::array<std::array<float, segments>, rings>;
    // Gives the smallest allowed radius for each ring and direction at the given blend weights. It
    // indexes the offsets of `under` for each vertex, so those arrays must be as long as its
    // positions.
    auto need = [&](float thinWeight, float growWeight) {
        Grid g{};
        float spacing = std::fabs(c.hem - c.top) / float(rings - 1);
        for (std::size_t v = 0; v < under.Size(); ++v) {
            Vec3 p = under.positions[v] + under.thin[v] * (thinWeight / 100) + under.grow[v] * (growWeight / 100);
            float x = p.x, z = p.z - axisZ;
            float a = std::atan2(x, z);  // 0 faces +z
            // Rounds to the nearest column, with column 0 at the back and 24 in front: a = 0 gives
            // floor(24.5) = 24. The columns lie in the same directions as the lathe's, so no
            // interpolation is needed later.
            int j0 = static_cast<int>(std::floor((a + Math::PI) / TAU * segments + 0.5f));
            float r = std::sqrt(x * x + z * z);
            for (int i = 0; i < rings; ++i) {
                // A point acts on rings up to one ring spacing away and on three neighbouring
                // columns. This also protects the flat faces between the skirt's vertices, not
                // just the vertices themselves.
                if (std::fabs(p.y - heights[static_cast<std::size_t>(i)]) > spacing) continue;
                for (int dj = -1; dj <= 1; ++dj) {
                    auto& cell = g[static_cast<std::size_t>(i)][static_cast<std::size_t>((j0 + dj + segments * 2) % segments)];
                    cell = std::max(cell, r + margin);
                }
            }
        }
        // The ellipse, flared by depth; then never narrowing downwards, and no single spikes.
        for (int i = 0; i < rings; ++i) {
            float depth = float(i) / float(rings - 1);
            // The exponent keeps the flare small near the waist. Halfway down, 0.5^1.3 is about
            // 0.41, so the default half-width is about 0.17 + 0.05 * 0.41 = 0.19.
            float ax = Math::LerpUnclamped(0.17f, c.hemWidth, std::pow(depth, 1.3f));
            float az = Math::LerpUnclamped(0.14f, c.hemDepth, std::pow(depth, 1.3f));
            for (int j = 0; j < segments; ++j) {
                float a = TAU * float(j) / float(segments) - Math::PI;
                // Radius of an ellipse in direction a. In front, at a = 0, it reduces to az, and
                // at the sides to ax.
                float ellipse = ax * az / std::sqrt(std::pow(az * std::sin(a), 2.0f) + std::pow(ax * std::cos(a), 2.0f));
                auto& cell = g[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                cell = std::max(cell, ellipse);
                // The ring above is already final, smoothing included, so any widening is passed
                // on downwards. The rings have to be processed from the top.
                if (i > 0) cell = std::max(cell, g[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j)]);
            }
            for (int pass = 0; pass < 2; ++pass) {
                // A copy, so each pass reads the values from before it. Cells are raised to their
                // neighbours' mean and never lowered, which preserves the margin: 0.20 between
                // 0.26 and 0.24 becomes 0.25.
                auto row = g[static_cast<std::size_t>(i)];
                for (int j = 0; j < segments; ++j) {
                    float around = 0.5f * (row[static_cast<std::size_t>((j + 1) % segments)] +
                                           row[static_cast<std::size_t>((j + segments - 1) % segments)]);
                    auto& cell = g[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                    cell = std::max(cell, around);
                }
            }
        }
        return g;
    };
    const Grid rest = need(0, 0);
    Grid widen{};
    for (int k = 1; k <= 4; ++k) {
        Grid grown = need(0, 100.0f * float(k));
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                auto ii = static_cast<std::size_t>(i), jj = static_cast<std::size_t>(j);
                // Blend offsets scale linearly, so each required widening is divided by its weight
                // in hundreds and the largest wins. If 0.01 is needed at 100 and 0.05 at 200, the
                // offset becomes 0.025, which gives the full 0.05 at 200.
                widen[ii][jj] = std::max(widen[ii][jj], (grown[ii][jj] - rest[ii][jj]) / float(k));
            }
    }
    auto cellOf = [&](float angle) {
        // Rounds like the grid filling above. The double modulo folds both negative results and
        // column 48 back into 0 to 47.
        int j = static_cast<int>(std::floor((angle + Math::PI) / TAU * segments + 0.5f));
        return static_cast<std::size_t>(((j % segments) + segments) % segments);
    };
    Piece p = Lathe(segments, heights, axisZ, [&](int i, float a) {
        float depth = float(i) / float(rings - 1);
        // The lathe's angles exceed pi, so they are folded into -pi to pi first.
        float r = rest[static_cast<std::size_t>(i)][cellOf(std::remainder(a, TAU))];
        // The pleat term lies between 0 and pleatDepth * depth, so pleats push outwards and leave
        // the fitted margin intact. With 24 pleats on 48 segments the columns alternate between
        // full depth and none.
        if (c.pleats > 0) r += c.pleatDepth * depth * (0.5f + 0.5f * std::cos(float(c.pleats) * a));
        return r;
    });
    // Offsets along each vertex's own direction from the axis; the front follows the legs a little.
    p.thin.assign(p.Size(), Vec3{0, 0, 0});
    p.grow.assign(p.Size(), Vec3{0, 0, 0});
    int left = B("upLeg_L"), right = B("upLeg_R"), hips = B("hips");
    for (std::size_t v = 0; v < p.Size(); ++v) {
        Vec3 radial = Math::Normalized(Vec3{p.positions[v].x, 0, p.positions[v].z - axisZ});
        float a = std::atan2(radial.x, radial.z);
        // Recovers the ring from the lathe's layout of segments + 1 vertices per ring.
        auto i = static_cast<std::size_t>(v / (segments + 1));
        p.grow[v] = radial * widen[i][cellOf(a)];
        float depth = float(i) / float(rings - 1);
        // The pull of the thigh bones grows from none at the waist to its most at the hem, and
        // from none near the middle to its most at |x| = 0.13. There the hem gets 0.6 thigh and
        // 0.4 hips; at x = 0 it stays on the hips, so the change from left to right bone does not
        // tear it.
        float w = 0.6f * Math::SmoothStep(0.0f, 1.0f, depth) * Math::SmoothStep(0.0f, 1.0f, Math::InverseLerp(0.02f, 0.13f, std::fabs(p.positions[v].x)));
        p.weights[v] = {static_cast<std::uint16_t>(hips), static_cast<std::uint16_t>(p.positions[v].x < 0 ? left : right), 1 - w, w};
        if (c.ruffle && i + 1 == rings) p.positions[v].y += 0.012f * std::sin(24 * a);
    }
    // Comes last, so that the inner side copies the finished weights and offsets. The ring size
    // includes the seam column.
    AddInside(p, 0.004f, segments + 1);
    return p;
}

std::shared_ptr<const Mesh> BuildBottom(int style) {
    Builder b;
    auto skirt = [&](const SkirtCut& c) {
        // The fitted layer has two uses: it becomes part of the garment beneath the skirt, and its
        // returned shape decides how wide the skirt must be.
        Piece under = Briefs(0.01f, Hip - 0.07f, 1, &b);
        // Her bare thighs under the skirt must stay inside it too.
        for (std::string side : {"_L", "_R"}) {
            // Not inflated and not added to the Builder, since it is needed for fitting alone. The
            // fitted layer's own thighs end at 0.83, above the hem of some skirts.
            Piece thigh = Shell("upLeg" + side, 0.0f, 16, 4);
            Index base = static_cast<Index>(under.Size());
            under.positions.insert(under.positions.end(), thigh.positions.begin(), thigh.positions.end());
            // Pads the thigh vertices with zero offsets, which Skirt needs for indexing.
            under.thin.resize(under.Size(), Vec3{0, 0, 0});
            under.grow.resize(under.Size(), Vec3{0, 0, 0});
            for (Index i : thigh.indices) under.indices.push_back(base + i);
        }
        b.Add(Skirt(c, under));
    };
    switch (style) {
        case 0:  // Shorts
            Briefs(0.012f, Hip - 0.15f, 1, &b);
            break;
        case 1:  // Leggings
            // Knee is not greater than itself, so Briefs leaves the thighs whole and the shins
            // continue below them.
            Briefs(0.009f, Knee, Ankle + 0.05f, &b);
            break;
        case 2:  // Skirt
            skirt(SkirtCut{});
            break;
        case 3:  // PleatedSkirt
            // Fields not named here keep the defaults of SkirtCut, such as the top at 1.0.
            skirt({.hem = 0.70f, .hemWidth = 0.23f, .hemDepth = 0.215f, .pleats = 18, .pleatDepth = 0.016f});
            break;
        case 4:  // Capri
            Briefs(0.011f, Knee, 0.28f, &b);
            // The cuffs start where the shins end and stand 7 mm outside the cloth.
            for (std::string side : {"_L", "_R"}) AddBand(b, "leg" + side, 0.018f, 0.28f, 0.31f);
            break;
        case 5:  // Tutu
            skirt({.top = 0.99f, .hem = 0.83f, .hemWidth = 0.31f, .hemDepth = 0.29f, .pleats = 24, .pleatDepth = 0.02f,
                   .ruffle = true});
            break;
        default: return nullptr;
    }
    return b.Finish(std::string("Bottom_") + BottomStyleName(style), true);
}

// --- Shoes --------------------------------------------------------------------------------------

std::shared_ptr<const Mesh> BuildShoes(int style) {
    Builder b;
    for (std::string side : {"_L", "_R"}) {
        const BodyParts::Part& foot = BodyParts::Get("foot" + side);
        int footBone = foot.bone;
        // The upper is cut here and the sole closes it from below. The sole's top lies at least 5
        // mm above this cut: for flats, -0.03 + 0.009 = -0.021 against -0.026.
        float soleTop = foot.centre.y - 0.026f;
        Piece upper = Shell("foot" + side, style == 2 ? 0.009f : 0.014f, 24, 12);
        KeepAbove(upper, soleTop);
        // The cut rises by a quarter of the distance forwards, so more is left standing at the
        // toes than at the heel.
        if (style == 2) KeepSide(upper, foot.centre + Vec3{0, 0.012f, 0}, {0, -1, 0.25f});  // flats: open over the instep
        b.Add(std::move(upper));
        if (style == 0 || style == 3 || style == 1) {
            // Ankle cuff (trainers), high top or boot shaft on the shin.
            float top = style == 0 ? Ankle + 0.055f : style == 3 ? Ankle + 0.11f : Ankle + 0.24f;
            Piece shaft = Shell("leg" + side, style == 1 ? 0.016f : 0.014f, 20, 6);
            KeepBelow(shaft, top);
            // The shaft follows the leg bone and the upper follows the foot bone. Reaching 1 cm
            // below the foot's centre makes them overlap at the ankle.
            KeepAbove(shaft, foot.centre.y - 0.01f);
            b.Add(std::move(shaft));
        }
        float soleHeight = style == 3 ? 0.02f : style == 2 ? 0.009f : 0.016f;
        Piece sole = Blob(foot.centre + Vec3{0, -0.03f, 0.006f}, {0.062f, soleHeight, 0.124f}, Quat(1, 0, 0, 0), footBone, 20, 8);
        b.Add(std::move(sole), 1);
        if (style == 3)  // toe cap
            b.Add(Blob(foot.centre + Vec3{0, -0.005f, 0.085f}, {0.055f, 0.034f, 0.045f}, Quat(1, 0, 0, 0), footBone, 16, 8), 1);
    }
    return b.Finish(std::string("Shoes_") + ShoeStyleName(style), true);
}

// --- Hair ---------------------------------------------------------------------------------------

const BodyParts::Part& Head() { return BodyParts::Get("head"); }

// The cap over the skull, cut along the hairline so the forehead and face stay clear. `hairline`
// moves the line down the forehead, `nape` is how far down the back of the head it reaches.
Piece Cap(float hairline = 0, float nape = -0.075f) {
    const BodyParts::Part& h = Head();
    // Larger than the skull by 13 to 16 mm, so the hair lies outside the skin.
    Piece p = Blob(h.centre + Vec3{0, 0.008f, -0.004f}, h.radii + Vec3{0.013f, 0.016f, 0.014f}, Quat(1, 0, 0, 0), h.bone, 28, 18);
    // Forward-down plane: clear of the brows in front, down to the temples at the sides.
    KeepSide(p, h.centre + Vec3{0, -0.03f - hairline, 0}, {0, 0.743f, -0.669f});
    KeepAbove(p, h.centre.y + nape);
    return p;
}

Piece Fringe(float tilt) {
    const BodyParts::Part& h = Head();
    Piece p = Blob(h.centre + Vec3{0.0f, 0.085f, 0.078f}, {0.1f, 0.05f, 0.045f}, Math::Euler(-25, 0, tilt), h.bone, 22, 10);
    // Cut level in body space after the tilt, so the lower edge stays horizontal while the bulk
    // leans to one side.
    KeepAbove(p, h.centre.y + 0.052f);
    return p;
}

std::shared_ptr<const Mesh> BuildHair(int style) {
    Builder b;
    const BodyParts::Part& h = Head();
    const Vec3 c = h.centre;
    int bone = h.bone;
    switch (style) {
        case 0: {  // Bob: chin length all round, with a fringe
            b.Add(Cap());
            Piece sides = Blob(c + Vec3{0, -0.035f, -0.02f}, {0.142f, 0.1f, 0.132f}, Quat(1, 0, 0, 0), bone, 28, 14);
            KeepSide(sides, c + Vec3{0, 0, 0.035f}, {0, 0, -1});  // frames the face, clear of the cheeks
            // The ellipsoid reaches down to 0.135 below the centre; trimming it at 0.125 turns the
            // rounded end into a straight edge.
            KeepAbove(sides, c.y - 0.125f);
            b.Add(std::move(sides));
            b.Add(Fringe(0));
            break;
        }
        case 1: {  // Ponytail, tied high at the back
            b.Add(Cap());
            b.Add(Blob(c + Vec3{0, 0.05f, -0.125f}, {0.028f, 0.028f, 0.022f}, Quat(1, 0, 0, 0), bone, 12, 8), 1);
            b.Add(Blob(c + Vec3{0, -0.075f, -0.17f}, {0.045f, 0.15f, 0.05f}, Math::Euler(18, 0, 0), bone, 16, 12));
            break;
        }
        case 2: {  // Bun on top
            b.Add(Cap(0.01f));
            b.Add(Blob(c + Vec3{0, 0.13f, -0.06f}, Vec3(0.065f), Quat(1, 0, 0, 0), bone, 18, 12));
            b.Add(Blob(c + Vec3{0, 0.09f, -0.045f}, {0.062f, 0.014f, 0.062f}, Math::Euler(-25, 0, 0), bone, 16, 6), 1);
            break;
        }
        case 3: {  // Long, down to the middle of her back, with a fringe
            b.Add(Cap());
            Piece back = Blob(c + Vec3{0, -0.17f, -0.125f}, {0.135f, 0.24f, 0.05f}, Math::Euler(6, 0, 0), bone, 24, 14);
            // Keeps the part well behind the head's centre. The locks below fill the sides, and
            // their front limit is further forward.
            KeepSide(back, c + Vec3{0, 0, -0.06f}, {0, 0, -1});
            b.Add(std::move(back));
            Piece locks = Blob(c + Vec3{0, -0.09f, -0.03f}, {0.14f, 0.16f, 0.125f}, Quat(1, 0, 0, 0), bone, 28, 14);
            KeepSide(locks, c + Vec3{0, 0, 0.03f}, {0, 0, -1});
            KeepAbove(locks, c.y - 0.23f);
            b.Add(std::move(locks));
            b.Add(Fringe(-8));
            break;
        }
        case 4: {  // Pigtails at both sides
            b.Add(Cap());
            for (float side : {-1.0f, 1.0f}) {
                b.Add(Blob(c + Vec3{side * 0.155f, -0.07f, -0.035f}, {0.048f, 0.11f, 0.05f}, Math::Euler(0, 0, side * 22), bone, 16, 12));
                b.Add(Blob(c + Vec3{side * 0.128f, 0.025f, -0.03f}, Vec3(0.022f), Quat(1, 0, 0, 0), bone, 10, 8), 1);
            }
            b.Add(Fringe(0));
            break;
        }
        case 5:  // Pixie: short, a swept fringe
            // A negative hairline raises the front edge by 1 cm, and the back ends 5 cm below the
            // centre instead of 7.5.
            b.Add(Cap(-0.01f, -0.05f));
            b.Add(Fringe(14));
            break;
        default: return nullptr;
    }
    // Hair is rigid, so its vertices are made relative to the head bone's rest position, and it
    // must be placed at that bone.
    return b.Finish(std::string("Hair_") + HairStyleName(style), false, BodyBones::RestPosition(bone));
}

// --- Face ---------------------------------------------------------------------------------------

// A feature lying on the head's surface in the direction `towards` (from the head's centre).
Piece Feature(const Vec3& towards, const Vec3& radii, float roll, const Color& color, float lift = 0.3f) {
    const BodyParts::Part& h = Head();
    Vec3 u = Math::Normalized(towards);
    // Distance from the centre to the ellipsoid's surface along u. Straight ahead with a depth
    // radius of 0.1, the length of u / radii is 10, so t is 0.1.
    float t = 1.0f / glm::length(u / h.radii);
    Vec3 surface = h.centre + u * t;
    // An ellipsoid's normal is the position divided by the squared radii, which differs from the
    // direction u wherever the radii are unequal.
    Vec3 normal = Math::Normalized((surface - h.centre) / (h.radii * h.radii));
    // The roll happens first, about the feature's own z axis, and the result is then turned to
    // face along the normal.
    Quat facing = Math::FromToRotation({0, 0, 1}, normal) * Math::AngleAxis(roll, {0, 0, 1});
    // The lift is measured in units of the feature's depth radius, so the outermost point lies at
    // radii.z * (1 + lift) above the skin.
    Piece p = Blob(surface + normal * (radii.z * lift), radii, facing, h.bone, 16, 8);
    Paint(p, color);
    return p;
}

std::shared_ptr<const Mesh> BuildFace() {
    Builder b;
    const Color white{0.98f, 0.98f, 0.98f, 1}, iris{0.32f, 0.2f, 0.12f, 1}, pupil{0.05f, 0.04f, 0.05f, 1};
    const Color brow{0.28f, 0.17f, 0.1f, 1}, lash{0.1f, 0.07f, 0.08f, 1}, lips{0.86f, 0.32f, 0.38f, 1};
    const Color blush{1.0f, 0.62f, 0.62f, 1};
    for (float side : {-1.0f, 1.0f}) {
        // A direction rather than a position: Feature normalises it, so its length has no effect.
        Vec3 eye{side * 0.39f, 0.0f, 0.92f};
        // The growing lift stacks the layers so that each shows in front of the last: the white
        // reaches 14.3 mm from the skin, the iris 17.1 mm and the pupil 19.2 mm.
        b.Add(Feature(eye, {0.026f, 0.03f, 0.011f}, 0, white));
        b.Add(Feature(eye + Vec3{0, -0.01f, 0}, {0.018f, 0.022f, 0.009f}, 0, iris, 0.9f));
        b.Add(Feature(eye + Vec3{0, -0.012f, 0}, {0.01f, 0.012f, 0.008f}, 0, pupil, 1.4f));
        b.Add(Feature(eye + Vec3{side * 0.03f, 0.04f, 0}, {0.005f, 0.005f, 0.006f}, 0, white, 2.2f));
        b.Add(Feature(eye + Vec3{0, 0.2f, 0}, {0.03f, 0.006f, 0.009f}, side * -8.0f, lash, 0.9f));
        b.Add(Feature({side * 0.4f, 0.34f, 0.85f}, {0.026f, 0.0055f, 0.007f}, side * -10.0f, brow));
        b.Add(Feature({side * 0.62f, -0.3f, 0.73f}, {0.021f, 0.012f, 0.004f}, 0, blush));
    }
    // A smile: small beads along an upturned arc.
    for (int k = -3; k <= 3; ++k) {
        float x = float(k) * 0.05f;
        // The height grows with the square of k, from -0.46 in the middle to -0.46 + 0.012 * 9 =
        // -0.352 at the ends. The roll of up to 27 degrees turns the beads along the arc.
        b.Add(Feature({x, -0.46f + 0.012f * float(k * k), 0.89f}, {0.0085f, 0.0055f, 0.005f}, float(k) * -9.0f, lips));
    }
    return b.Finish("Face", false, BodyBones::RestPosition(Head().bone));
}

template <int N>
std::shared_ptr<const Mesh> Cached(std::array<std::shared_ptr<const Mesh>, N>& cache, int style,
                                   std::shared_ptr<const Mesh> (*build)(int)) {
    // The range check comes before the cache is indexed, so a bad style gives null without
    // building anything.
    if (style < 0 || style >= N) return nullptr;
    auto& slot = cache[static_cast<std::size_t>(style)];
    // The slot keeps its reference for the life of the program, so later callers share this one
    // mesh.
    if (!slot) slot = build(style);
    return slot;
}
}  // namespace

// The order in these tables must match the case numbers in the matching builder, which also uses
// the names to label its meshes. A number out of range gives an empty string, and each table needs
// an entry for every style up to its count.
const char* TopStyleName(int style) {
    static const char* names[] = {"Tee", "Tank", "LongSleeve", "Crop", "Turtleneck", "Hoodie", "Sailor"};
    return style >= 0 && style < TopStyleCount ? names[style] : "";
}
const char* BottomStyleName(int style) {
    static const char* names[] = {"Shorts", "Leggings", "Skirt", "PleatedSkirt", "Capri", "Tutu"};
    return style >= 0 && style < BottomStyleCount ? names[style] : "";
}
const char* ShoeStyleName(int style) {
    // BuildShoes tests these numbers directly: 0 trainers, 1 boots, 2 flats, 3 high tops.
    static const char* names[] = {"Trainers", "Boots", "Flats", "HighTops"};
    return style >= 0 && style < ShoeStyleCount ? names[style] : "";
}
const char* HairStyleName(int style) {
    static const char* names[] = {"Bob", "Ponytail", "Bun", "Long", "Pigtails", "Pixie"};
    return style >= 0 && style < HairStyleCount ? names[style] : "";
}

std::shared_ptr<const Mesh> TopMesh(int style) {
    static std::array<std::shared_ptr<const Mesh>, TopStyleCount> cache;
    return Cached<TopStyleCount>(cache, style, BuildTop);
}
std::shared_ptr<const Mesh> BottomMesh(int style) {
    static std::array<std::shared_ptr<const Mesh>, BottomStyleCount> cache;
    return Cached<BottomStyleCount>(cache, style, BuildBottom);
}
std::shared_ptr<const Mesh> ShoesMesh(int style) {
    static std::array<std::shared_ptr<const Mesh>, ShoeStyleCount> cache;
    return Cached<ShoeStyleCount>(cache, style, BuildShoes);
}
std::shared_ptr<const Mesh> HairMesh(int style) {
    static std::array<std::shared_ptr<const Mesh>, HairStyleCount> cache;
    return Cached<HairStyleCount>(cache, style, BuildHair);
}
std::shared_ptr<const Mesh> FaceMesh() {
    // A local static is built during the first call and exactly once, so the face needs no cache
    // array.
    static const std::shared_ptr<const Mesh> face = BuildFace();
    return face;
}
std::shared_ptr<const Mesh> SharedBodyMesh() {
    static const std::shared_ptr<const Mesh> body = BuildBodyMesh();
    return body;
}

}  // namespace engine
