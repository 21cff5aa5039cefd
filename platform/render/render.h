#pragma once
// platform/render: window, cameras, meshes, materials, textures and sprites, renderers,
// light, particles, trails, the 2D overlay hook and screenshots (SDL2 + OpenGL 3.3 core).
// Game code includes this header.

#include "platform/render/components.h"
#include "platform/render/draw2d.h"
#include "platform/render/effects.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/model.h"
#include "platform/render/part_batch.h"
#include "platform/render/renderer.h"
#include "platform/render/static_batch.h"
#include "platform/render/texture.h"

namespace ts {

// Registers every component of the module: Camera, Light, MeshFilter, MeshRenderer,
// SkinnedMeshRenderer, ParticleEffect, TrailRibbon, StaticBatch, PartBatch; and the resource loaders of Texture
// and Sprite (.png), Mesh (.obj, .mesh.json), Material (.mat.json) and models (.glb, with
// their parts: see model.h).
void registerRenderComponents();

}  // namespace ts
