#include "drawing/scene.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "drawing/cover_mask.h"
#include "numbers/numeric.h"

namespace pelmora {

namespace {

// How many filled boxes a redraw holds back at most: a whole table.
constexpr size_t kHeldBack = BoxTable::kCapacity;

// Boxes with a corner farther out than this are always drawn in full and cover nothing: how
// QPainter draws such figures is not looked into here.
constexpr int32_t kFarOut = 1 << 20;

bool NearTheRaster(const BoxPoints& scaled) {
  return std::all_of(scaled.begin(), scaled.end(), [](CanvasPoint p) {
    return p.x > -kFarOut && p.x < kFarOut && p.y > -kFarOut && p.y < kFarOut;
  });
}

struct BoxPointsHash {
  size_t operator()(const BoxPoints& points) const {
    uint64_t h = 0;
    for (const CanvasPoint& p : points) {
      h = (h ^ static_cast<uint32_t>(p.x)) * 0x100000001B3u;
      h = (h ^ static_cast<uint32_t>(p.y)) * 0x100000001B3u;
    }
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// Boxes are underpainted when their bounding boxes average at least this share of the raster.
constexpr int64_t kLargeBoxShare = 256;

// The area of the bounding box of the corners, in pixels. REQUIRES: corners within
// +-kUnderpaintReach.
int64_t BoundsArea(const BoxPoints& scaled) {
  const auto [left, right] = std::minmax({scaled[0].x, scaled[1].x, scaled[2].x, scaled[3].x,
                                          scaled[4].x, scaled[5].x, scaled[6].x, scaled[7].x});
  const auto [top, bottom] = std::minmax({scaled[0].y, scaled[1].y, scaled[2].y, scaled[3].y,
                                          scaled[4].y, scaled[5].y, scaled[6].y, scaled[7].y});
  return (int64_t{right} - left + 1) * (int64_t{bottom} - top + 1);
}

bool WithinUnderpaintReach(const BoxPoints& scaled) {
  return std::all_of(scaled.begin(), scaled.end(), [](CanvasPoint p) {
    return p.x >= -kUnderpaintReach && p.x <= kUnderpaintReach && p.y >= -kUnderpaintReach &&
           p.y <= kUnderpaintReach;
  });
}

// The filled faces of DrawScaledBox, last face first.
void DrawScaledBoxLastFirst(const BoxPoints& scaled, Canvas& canvas, Colour colour,
                            uint32_t faces) {
  canvas.SetBrushColour(colour);
  for (size_t f = kBoxFaces.size(); f-- > 0;) {
    if ((faces >> f & 1) == 0) continue;
    const auto& face = kBoxFaces[f];
    DrawBoxFace(scaled, face[0], face[1], face[2], face[3], true, canvas);
  }
}

// The inclusive bounding box of the given corners, one pixel wider on every side: no pixel of
// their lines or fill lies outside it. REQUIRES: the corners near the raster.
template <size_t N>
bool FootprintCovered(CoverMask& mask, const BoxPoints& scaled, const std::array<int, N>& corners) {
  int32_t left = scaled[corners[0]].x;
  int32_t right = left;
  int32_t top = scaled[corners[0]].y;
  int32_t bottom = top;
  for (const int c : corners) {
    left = std::min(left, scaled[c].x);
    right = std::max(right, scaled[c].x);
    top = std::min(top, scaled[c].y);
    bottom = std::max(bottom, scaled[c].y);
  }
  return mask.Covers(left - 1, top - 1, right + 1, bottom + 1);
}

constexpr std::array<int, 8> kAllCorners = {0, 1, 2, 3, 4, 5, 6, 7};

// Filled boxes on a raster: every box paints the whole of its outline's hull, so a face whose
// pixels the later boxes all paint over is left out. The boxes are projected first, in table
// order with their random draws; then, from the last box back, each face is kept only when
// part of it may still show; then the kept faces are drawn in table order. Large boxes are
// underpainted instead: each box is drawn, last first, as soon as it is found to show.
void DrawFilledBoxesOnRaster(Canvas& canvas, CanvasPoint size, std::vector<PickedBox>& boxes) {
  CoverMask mask(size.x, size.y);
  // Drawn last first over what is already painted, when the canvas can, every corner is near
  // enough and the boxes are large (underpainting costs a few steps per row of a face, which
  // small faces do not win back): the faces, and within a face outline and fill, come in the
  // opposite order. A face hidden then costs the canvas little, so only whole boxes are looked
  // up here. Either way the picture is the same.
  bool near = true;
  int64_t area = 0;
  for (const PickedBox& box : boxes) {
    near = near && WithinUnderpaintReach(box.scaled);
    if (!near) break;
    area += BoundsArea(box.scaled);
  }
  const int64_t raster = int64_t{size.x} * size.y;
  const auto count = static_cast<int64_t>(boxes.size());
  const bool underpaint =
      count > 0 && near && area >= raster / kLargeBoxShare * count && canvas.BeginUnderpaint();
  // Underpainting, a box at the very corners of a later one is left out: that box paints all
  // its pixels again.
  std::unordered_set<BoxPoints, BoxPointsHash> later;
  if (underpaint) later.reserve(boxes.size());
  for (auto box = boxes.rbegin(); box != boxes.rend(); ++box) {
    box->faces = 0;
    if (!NearTheRaster(box->scaled)) {
      box->faces = 0x3F;
      continue;
    }
    if (underpaint && !later.insert(box->scaled).second) continue;
    if (FootprintCovered(mask, box->scaled, kAllCorners)) continue;
    if (underpaint) {
      box->faces = 0x3F;
      DrawScaledBoxLastFirst(box->scaled, canvas, box->colour, box->faces);
    } else {
      for (size_t f = 0; f < kBoxFaces.size(); ++f) {
        if (!FootprintCovered(mask, box->scaled, kBoxFaces[f])) box->faces |= 1u << f;
      }
    }
    mask.AddHullInterior(box->scaled);
  }
  if (underpaint) {
    canvas.EndUnderpaint();
    return;
  }
  for (const PickedBox& box : boxes) {
    if (box.faces != 0) DrawScaledBox(box.scaled, canvas, true, box.colour, box.faces);
  }
}

}  // namespace

void ClearDrawingArea(Canvas& canvas, int32_t width, int32_t height) {
  canvas.SetBrushColour(kWhite);
  canvas.FillRect(-1, -1, WrapAdd(width, 1), WrapAdd(height, 1));
}

SceneRedraw::SceneRedraw(Canvas& canvas, int32_t width, int32_t height,
                         const DrawSettings& settings, const SceneSettings& scene,
                         RandomSource& random)
    : canvas_(canvas),
      settings_(settings),
      random_(random),
      projection_(scene.theta, settings.cbShow3D, static_cast<double>(settings.spDelta),
                  scene.worldY),
      scaling_(scene.worldX, scene.worldY, width, height),
      raster_(canvas.RasterSize()),
      leaveOutCovered_(settings.cbColouredBoxes && raster_.x > 0 && raster_.y > 0),
      step_(static_cast<float>(Extended(settings.spPercent) / 100)),
      colour_(settings.boxColour),
      boxCount_(static_cast<size_t>(std::max(scene.boxCount, 0))) {
  ClearDrawingArea(canvas, width, height);
  if (settings.cbShowGrid) {
    DrawGridLines(canvas, settings.spGridLines, settings.rgGridStyle, scene.worldX, scene.worldY,
                  width, height);
  }
}

void SceneRedraw::Draw(const BoxRecord& box) {
  accumulator_ = static_cast<float>(Extended(accumulator_) + step_);
  if (accumulator_ < 1.0f) return;
  if (settings_.rgBoxColour == 1) colour_ = static_cast<Colour>(random_.Next31()) & 0xFFFFFFu;
  if (const auto points = projection_.Project(box, random_)) {
    if (leaveOutCovered_) {
      // A table's boxes are all held back at once; a longer stream's in turns.
      if (picked_.size() == kHeldBack) DrawHeldBack();
      if (picked_.capacity() == 0) picked_.reserve(std::min(boxCount_, kHeldBack));
      picked_.push_back({scaling_.Scale(*points), colour_, 0});
    } else if (!settings_.cbColouredBoxes && raster_.x > 0 && raster_.y > 0) {
      DrawScaledOutlineOnRaster(scaling_.Scale(*points), canvas_, colour_);
    } else {
      scaling_.DrawBox(*points, canvas_, settings_.cbColouredBoxes, colour_);
    }
  }
  accumulator_ = static_cast<float>(Extended(accumulator_) - 1);
}

void SceneRedraw::DrawHeldBack() {
  DrawFilledBoxesOnRaster(canvas_, raster_, picked_);
  picked_.clear();
}

void SceneRedraw::DrawOverlay(const BoxRecord& box, Colour colour) {
  RandomSource rows = random_;
  const auto points = projection_.Project(box, rows);
  if (!points) return;
  // The frame of the rectangle around the drawn box (the box itself in 2D without
  // perspective), two pixels wide in the brush's colour: the pen draws only in black.
  const BoxPoints scaled = scaling_.Scale(*points);
  int32_t left = scaled[0].x, right = scaled[0].x, top = scaled[0].y, bottom = scaled[0].y;
  for (const CanvasPoint& p : scaled) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  canvas_.SetBrushColour(colour);
  canvas_.FillRect(left - 1, top - 1, right + 1, top + 1);
  canvas_.FillRect(left - 1, bottom - 1, right + 1, bottom + 1);
  canvas_.FillRect(left - 1, top - 1, left + 1, bottom + 1);
  canvas_.FillRect(right - 1, top - 1, right + 1, bottom + 1);
}

Colour SceneRedraw::Finish() {
  if (leaveOutCovered_) DrawHeldBack();
  return colour_;
}

Colour DrawScene(Canvas& canvas, int32_t width, int32_t height, const DrawSettings& settings,
                 const BoxTable& boxTable, const SceneSettings& scene, RandomSource& random) {
  SceneRedraw redraw(canvas, width, height, settings, scene, random);
  DrawTableBoxes(redraw, boxTable, scene.boxCount);
  return redraw.Finish();
}

void DrawTableBoxes(SceneRedraw& redraw, const BoxTable& boxTable, int32_t boxCount) {
  const int32_t last = std::min(boxCount, BoxTable::kCapacity);
  for (int32_t i = 1; i <= last; ++i) redraw.Draw(boxTable[i]);
}

bool RedrawFeed::Accept(int64_t, std::span<const Box> boxes) {
  BoxRecord record;
  for (const Box& box : boxes) {
    SetBoxCorners(record, box.low[0], box.low[1], box.low[2], box.high[0], box.high[1], box.high[2],
                  dimension_);
    redraw_.Draw(record);
  }
  return true;
}

}  // namespace pelmora
