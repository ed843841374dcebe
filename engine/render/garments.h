#pragma once
// The figure's clothes, shoes, hair styles and face, built procedurally from the body's own pieces
// (engine/render/body_mesh.h): a piece of clothing is a thin shell around the body pieces it covers,
// cut along its hems, bound to the same bones. Where it covers the behind it carries the body's
// "thin" and "grow" blend shapes, so it stretches with her from the thinnest to the largest size;
// skirts are worked out so the grown behind never pokes through.
//
// Meshes are built once per style and shared by every figure. Sub-mesh 0 is the piece's main
// material, sub-mesh 1 (when the style has trims: collars, cuffs, soles, hair ties) the accent.
// Clothes and shoes are in figure space and skinned; hair and face are in the head bone's space.
// Stripes and dots line up across pieces: u runs once around each piece, v is the height in metres.
#include <memory>

#include "engine/render/mesh.h"

namespace engine {

//   0 Tee          short sleeves, round neck
//   1 Tank         no sleeves, scoop neck
//   2 LongSleeve   long sleeves, round neck
//   3 Crop         short sleeves, bare midriff
//   4 Turtleneck   long sleeves, rolled neck, long hem; cuffs and hem band in the accent
//   5 Hoodie       long sleeves, hood; pocket and drawstrings in the accent
//   6 Sailor       short sleeves; square collar and bow in the accent
inline constexpr int TopStyleCount = 7;
//   0 Shorts       1 Leggings     2 Skirt (flared mini)     3 PleatedSkirt
//   4 Capri (cuffs in the accent)  5 Tutu
// Every bottom covers the behind closely (the skirts over fitted briefs of the same material).
inline constexpr int BottomStyleCount = 6;
//   0 Trainers     1 Boots        2 Flats        3 HighTops (soles in the accent; high-tops' toe caps)
inline constexpr int ShoeStyleCount = 4;
//   0 Bob          1 Ponytail     2 Bun          3 Long       4 Pigtails      5 Pixie
// (ties of the ponytail, bun and pigtails in the accent)
inline constexpr int HairStyleCount = 6;

const char* TopStyleName(int style);
const char* BottomStyleName(int style);
const char* ShoeStyleName(int style);
const char* HairStyleName(int style);

// The shared mesh of a style, built on first use; null for a style out of range.
std::shared_ptr<const Mesh> TopMesh(int style);
std::shared_ptr<const Mesh> BottomMesh(int style);
std::shared_ptr<const Mesh> ShoesMesh(int style);
std::shared_ptr<const Mesh> HairMesh(int style);
// Eyes, brows, mouth and cheeks in vertex colours (drawn with a white material).
std::shared_ptr<const Mesh> FaceMesh();
// The body mesh every figure shares.
std::shared_ptr<const Mesh> SharedBodyMesh();

}  // namespace engine
