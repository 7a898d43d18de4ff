/*
 * Maps a box's eight 3D corners to 2D points in world units for one redraw. BoxProjection takes
 * cos and sin of theta once, in extended precision. Project then picks a mapping per box: a random
 * horizontal row for a 1D box, division by z under perspective, or otherwise an oblique shift by
 * each corner's depth relative to corner 0. ProjectBox builds a projection for a single call.
 */
#include "drawing/box_projection.h"

#include "numbers/extended_math.h"
#include "numbers/numeric.h"

namespace pelmora {

BoxProjection::BoxProjection(double theta, bool perspective, double delta, int32_t worldY)
    : cosTheta_(Cos(theta)),
      sinTheta_(Sin(theta)),
      perspective_(perspective),
      delta_(delta),
      worldY_(worldY) {}

std::optional<BoxPoints> BoxProjection::Project(const BoxRecord& box, RandomSource& random) const {
  BoxPoints points;
  if (box.dimension == 1) {
    // There is one draw from random per 1D box, so the number of 1D boxes changes the sequence
    // that later draws see.
    const int32_t row = random.Below(worldY_);
    for (int i = 0; i < 8; ++i) points[i] = {TruncToInt(box.corners[i].x), row};
    return points;
  }
  if (perspective_) {
    for (const Point3D& corner : box.corners) {
      // Every corner is checked before any point is written, so a single zero z rejects the whole
      // box.
      if (corner.z == 0.0) return std::nullopt;
    }
    for (int i = 0; i < 8; ++i) {
      const Point3D& c = box.corners[i];
      const Extended z = c.z;
      // The product is formed before the division; for example, x = 10, delta = 2 and z = 4 give
      // 5.
      points[i] = {TruncToInt(Extended(c.x) * delta_ / z), TruncToInt(Extended(c.y) * delta_ / z)};
    }
    return points;
  }
  const Extended z0 = box.corners[0].z;
  for (int i = 0; i < 8; ++i) {
    const Point3D& c = box.corners[i];
    // For example, corner 0 at z = 3 and this corner at z = 5 give depth 2; with theta = 0 the
    // point shifts 2 to the right and not at all vertically.
    const Extended depth = c.z - z0;
    points[i] = {TruncToInt(c.x + cosTheta_ * depth), TruncToInt(c.y + sinTheta_ * depth)};
  }
  return points;
}

std::optional<BoxPoints> ProjectBox(const BoxRecord& box, double theta, bool perspective,
                                    double delta, int32_t worldY, RandomSource& random) {
  return BoxProjection(theta, perspective, delta, worldY).Project(box, random);
}

}  // namespace pelmora
