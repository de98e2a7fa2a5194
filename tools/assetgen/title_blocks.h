// The title's logo blocks: two cube models (xdata\bquen.x, xdata\bdrix.x) whose faces map cells
// of textures\blocktex.jpg (512 x 512, a 4 x 4 grid of 128-pixel cells; bquen uses cells 0-5,
// bdrix cells 6-11). The letter on each face is chosen so that the eleven blocks, at rest in the
// orientations the title gives them, read "QUEN* D RIX*+" towards the camera (* a ball, + a star).
#pragma once
#include "tools/assetgen/mesh_builder.h"

#include <string>

namespace assetgen {

MeshBuilder TitleBlock(int model);  // 0 bquen, 1 bdrix
// What cell c (0-11) of the block texture shows: a letter, '*' ball, '+' star, '.' plain.
char TitleBlockGlyph(int cell);

}  // namespace assetgen
