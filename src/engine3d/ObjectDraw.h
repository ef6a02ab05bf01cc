#pragma once
// The per-frame pipelines of the 3D objects: the prepare routines that
// transform, reject and project an object's vertices, and the draw routine
// that fills its visible faces back to front.
#include <cstdint>

#include "engine3d/Fixed.h"
#include "engine3d/Object.h"

// A vertex nearer than this (view-space z above it) hides its object.
inline constexpr Fixed kNearLimit = -655360;  // -10.0
inline constexpr int kScreenCentreX = 160;
inline constexpr int kScreenCentreY = 100;
// Farther than this (view-space z below it, 32768 units, 131 m) lies
// beyond a Fixed's reach: an airplane there that shrinks to a few pixels is
// drawn as a dot as well.
inline constexpr std::int64_t kFarDepth = -(std::int64_t{1} << 31);
// The most corners a face may have.
inline constexpr int kMaxFaceCorners = 8;

// The airplane: model to world (kept in WorldVertices) to view, face sort,
// projection; far away and a few pixels small, it is marked for a dot.
void PrepareModel(Object& obj);
// The shadow: model to view through the combined matrix, projection; no
// face sort.
void PrepareShadow(Object& obj);
// Back-face check and polygon fill of every face, in FaceList order.
void DrawFaces(Object& obj);

// Orders FaceList by the middle of each face's view-space depth range,
// farthest first; equal keys keep last frame's order.
void SortFaces(Object& obj);
// Projects XformVertices into ProjectVertices and ScreenVertices; sets
// hidden and stops at the first vertex outside its bounds.
void ProjectVertices(Object& obj);
// The projection scale of this frame, from viewState.zoom.
Fixed ProjectionScale();
