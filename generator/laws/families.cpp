/*
 * Draws box positions for the point families and cuts the world into parcel boxes. A PointFamily
 * turns each attempt into a point of the unit cube and maps it to a world low corner, refusing
 * points outside the cube. A family that draws ahead goes through DrawAhead and then Finish;
 * otherwise DrawUnit steps a point kept in point_ and drawn_ across calls, so one instance must
 * serve a whole run. Clustered centres are drawn in the constructor, so building a family already
 * uses the random source. ParcelBoxes keeps a stack of parts, halving box counts at each cut, and
 * each Next call yields one box. The kind names and the real-number parsing and formatting serve
 * the family settings.
 */
#include "laws/families.h"

#include <cassert>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

namespace pelmora {

namespace {

// U: one Next31 as a double in [0, 1 - 2^-31], exact.
double UnitDraw(RandomSource& random) {
  return static_cast<double>(random.Next31()) * 0x1p-31;
}

bool InsideUnitCube(const std::array<double, 3>& point, int32_t dimension) {
  for (int32_t axis = 0; axis < dimension; ++axis) {
    // The negated test also refuses a NaN coordinate, since NaN fails both comparisons.
    if (!(point[axis] >= 0.0 && point[axis] < 1.0)) return false;
  }
  return true;
}

// The corners of the regular simplex in the unit cube: the triangle (0, 0), (1, 0),
// (1/2, sqrt(3)/2), and in 3D the apex (1/2, sqrt(3)/6, sqrt(2/3)) above its centre. Each
// coordinate is one correctly rounded double: sqrt(3) / 2, sqrt(3) / 6 and sqrt(2 / 3), the
// quotient 2 / 3 rounded before the root.
std::array<double, 3> SimplexCorner(int32_t corner) {
  const double root3 = std::sqrt(3.0);
  switch (corner) {
    case 0:
      return {0.0, 0.0, 0.0};
    case 1:
      return {1.0, 0.0, 0.0};
    case 2:
      return {0.5, root3 / 2.0, 0.0};
    default:
      return {0.5, root3 / 6.0, std::sqrt(2.0 / 3.0)};
  }
}

// floor(log2 value) for value >= 1.
int32_t FloorLog2(uint64_t value) {
  // For example 8 and 9 both have bit width 4, giving 3. A value of 0 would give -1, hence the
  // precondition.
  return static_cast<int32_t>(std::bit_width(value)) - 1;
}

// ceil(log2 value) for value >= 1.
int32_t CeilLog2(uint64_t value) {
  // Subtracting one first makes exact powers round up only when needed: 8 gives bit_width(7) = 3,
  // but 9 gives bit_width(8) = 4.
  return value <= 1 ? 0 : static_cast<int32_t>(std::bit_width(value - 1));
}

// Whether a part of these sides holds boxes boxes of at least one unit (see ParcelBoxes).
bool BigEnough(int32_t dimension, const int32_t extent[3], int64_t boxes) {
  if (dimension == 1) return extent[0] >= boxes;
  // In 2D and 3D a part can be halved floor(log2 side) times per axis. Sides 5 x 3 give 2 + 1 = 3
  // halvings, so they hold up to 8 boxes; 9 boxes need ceil(log2 9) = 4 and are refused.
  int32_t room = 0;
  for (int32_t axis = 0; axis < dimension; ++axis) {
    if (extent[axis] < 1) return false;
    room += FloorLog2(static_cast<uint64_t>(extent[axis]));
  }
  return room >= CeilLog2(static_cast<uint64_t>(boxes));
}

// The fewest units along axis that a part of the given other sides needs for boxes boxes.
int64_t UnitsNeeded(int32_t dimension, const int32_t extent[3], int32_t axis, int64_t boxes) {
  if (dimension == 1) return boxes;
  // The halvings the other sides cannot supply must come from this axis. For example, another side
  // of 4 gives 2 halvings; 5 boxes need 3, so the axis is short by 1 and needs 2 units.
  int32_t otherRoom = 0;
  for (int32_t other = 0; other < dimension; ++other) {
    if (other != axis) otherRoom += FloorLog2(static_cast<uint64_t>(extent[other]));
  }
  const int32_t short_ = CeilLog2(static_cast<uint64_t>(boxes)) - otherRoom;
  return short_ <= 0 ? 1 : int64_t{1} << short_;
}

}  // namespace

bool IsFamily(int32_t kind) {
  return kind >= kDiagonal && kind <= kParcel;
}

namespace {

// Indexed by kind, so the order must follow the kind constants. DistributionKindNamed scans the
// same table, so a name and its kind always round-trip.
constexpr const char* kKindNames[] = {"uniform", "gauss",      "skewed",    "diagonal",
                                      "bit",     "sierpinski", "clustered", "parcel"};

}  // namespace

const char* DistributionKindName(int32_t kind) {
  return kind >= 0 && kind <= kParcel ? kKindNames[kind] : nullptr;
}

std::optional<int32_t> DistributionKindNamed(std::string_view name) {
  for (int32_t kind = 0; kind <= kParcel; ++kind) {
    if (name == kKindNames[kind]) return kind;
  }
  return std::nullopt;
}

std::string FamilyRefusal(int32_t kind, int32_t dimension,
                          const int32_t world[3], int64_t boxCount, bool zeroSizeAllowed) {
  // An empty string means no refusal. Kinds that are not families are never refused here.
  if (!IsFamily(kind)) return std::string();
  if (kind == kSierpinski && dimension == 1) return kSierpinskiDimensionMessage;
  if (kind == kParcel && !ParcelBoxes::Fits(dimension, world, boxCount, zeroSizeAllowed)) {
    // A side below one unit gets its own message before the general too-small message.
    for (int32_t axis = 0; axis < dimension; ++axis) {
      if (world[axis] < 1) return kParcelWorldMessage;
    }
    return ParcelBoxes::TooSmallMessage(dimension, world, boxCount);
  }
  return std::string();
}

std::optional<double> ParseFamilyReal(std::string_view text) {
  // Accepts only digits with at most one point: no sign, exponent or spaces. "5." and ".5" pass,
  // while "." and "" fail because they have no digits.
  size_t i = 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0 || i != text.size()) return std::nullopt;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // Values too large for a double come back as an error from from_chars, and the finiteness test
  // also refuses them.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string FormatFamilyReal(double value) {
  assert(std::isfinite(value) && value >= 0);
  // The longest shortest fixed form of a finite double: 309 digits before the point, or 323
  // zeros and 17 digits after it.
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

PointFamily::PointFamily(int32_t kind, const FamilySettings& settings, int32_t dimension,
                         RandomSource& random)
    : kind_(kind),
      settings_(settings),
      dimension_(dimension),
      bitThreshold_(settings.bitProbability * 0x1p31),
      bitScale_(std::ldexp(1.0, -settings.bitDigits)) {
  assert(IsFamily(kind) && kind != kParcel);
  assert(dimension >= (kind == kSierpinski ? 2 : 1) && dimension <= 3);
  if (kind_ == kClustered) {
    // Each centre takes one draw per used axis, in centre order; unused axes keep their initial
    // values.
    centres_.resize(static_cast<size_t>(settings_.clusters));
    for (auto& centre : centres_) {
      for (int32_t axis = 0; axis < dimension_; ++axis) centre[axis] = UnitDraw(random);
    }
  }
}

void PointFamily::DrawAhead(RandomSource& random, PointDraws& draws) const {
  assert(DrawsAhead());
  if (kind_ == kDiagonal) {
    draws.t = UnitDraw(random);
    const double c = UnitDraw(random);
    // Only draws below diagonalFraction lie exactly on the diagonal. Every other draw takes a
    // polar point for its offset.
    draws.offset = !(c < settings_.diagonalFraction);
    if (draws.offset) draws.polar[0] = DrawPolarPoint(random);
    return;
  }
  // One polar point serves two axes, because its pair gives two deviates. In 3D, the second point
  // supplies axis 2.
  draws.centre = random.Below(settings_.clusters);
  for (int32_t axis = 0; axis < dimension_; axis += 2) {
    draws.polar[axis / 2] = DrawPolarPoint(random);
  }
}

bool PointFamily::Finish(const PointDraws& draws, const int32_t world[3], int32_t low[3],
                         std::array<double, 3>& point) const {
  if (kind_ == kDiagonal) {
    double offset = 0.0;
    if (draws.offset) {
      // The deviate is scaled by diagonalWidth / 5 and divided by sqrt(2). It is added on even
      // axes and subtracted on odd ones, so in 2D the point moves off the diagonal, perpendicular
      // to it, by exactly d.
      const double d =
          static_cast<double>(PolarDeviates(draws.polar[0])[0]) * (settings_.diagonalWidth / 5.0);
      offset = d / std::sqrt(2.0);
    }
    for (int32_t axis = 0; axis < dimension_; ++axis) {
      point[axis] = axis % 2 == 0 ? draws.t + offset : draws.t - offset;
    }
  } else {
    const auto& centre = centres_[static_cast<size_t>(draws.centre)];
    std::array<float, 2> pair = {0.0f, 0.0f};
    for (int32_t axis = 0; axis < dimension_; ++axis) {
      // The pair is refreshed on even axes: axes 0 and 1 share one point.
      if (axis % 2 == 0) pair = PolarDeviates(draws.polar[axis / 2]);
      const double z = pair[axis % 2];
      point[axis] = centre[axis] + z * settings_.clusterSigma;
    }
  }
  // A refused point leaves low untouched, and the caller counts the attempt as refused.
  if (!InsideUnitCube(point, dimension_)) return false;
  for (int32_t axis = 0; axis < dimension_; ++axis)
    low[axis] = UnitToWorld(point[axis], world[axis]);
  return true;
}

bool PointFamily::DrawUnit(RandomSource& random) {
  switch (kind_) {
    case kBit: {
      for (int32_t axis = 0; axis < dimension_; ++axis) {
        uint32_t bits = 0;
        // Each of the bitDigits digits is 1 with probability P. For example, 3 digits 101 give 5 x
        // 1/8 = 0.625.
        for (int32_t i = 1; i <= settings_.bitDigits; ++i) {
          // U < P, both sides scaled by 2^31 (exact).
          const bool one = static_cast<double>(random.Next31()) < bitThreshold_;
          bits = bits << 1 | (one ? 1u : 0u);
        }
        point_[axis] = static_cast<double>(bits) * bitScale_;  // exact
      }
      return true;
    }
    case kSierpinski: {
      const int32_t corners = dimension_ + 1;
      // The first dimension + 1 calls return the simplex corners themselves and draw nothing from
      // random. Later calls move halfway toward a random corner, starting from the previous point.
      if (drawn_ < corners) {
        point_ = SimplexCorner(static_cast<int32_t>(drawn_));
      } else {
        const std::array<double, 3> corner = SimplexCorner(random.Below(corners));
        for (int32_t axis = 0; axis < dimension_; ++axis) {
          point_[axis] = (point_[axis] + corner[axis]) / 2.0;
        }
      }
      ++drawn_;
      return true;
    }
    default:
      return false;
  }
}

bool PointFamily::Draw(RandomSource& random, const int32_t world[3], int32_t low[3]) {
  if (DrawsAhead()) {
    PointDraws draws;
    DrawAhead(random, draws);
    return Finish(draws, world, low, point_);
  }
  if (!DrawUnit(random)) return false;
  for (int32_t axis = 0; axis < dimension_; ++axis)
    low[axis] = UnitToWorld(point_[axis], world[axis]);
  return true;
}

ParcelBoxes::ParcelBoxes(const FamilySettings& settings, int32_t dimension, const int32_t world[3],
                         int64_t boxCount, bool zeroSizeAllowed)
    : split_(settings.parcelSplit),
      dither_(settings.parcelDither),
      dimension_(dimension),
      zeroSizeAllowed_(zeroSizeAllowed) {
  assert(dimension >= 1 && dimension <= 3 && boxCount >= 1);
  assert(zeroSizeAllowed || Fits(dimension, world, boxCount, zeroSizeAllowed));
  stack_.reserve(33);
  // The whole part starts at 1 with extent world - 1, so a box's high end reaches at most world.
  // Unused axes keep extent 0.
  Part whole{{1, 1, 1}, {0, 0, 0}, boxCount};
  for (int32_t axis = 0; axis < dimension_; ++axis) whole.extent[axis] = world[axis] - 1;
  stack_.push_back(whole);
}

bool ParcelBoxes::Fits(int32_t dimension, const int32_t world[3], int64_t boxCount,
                       bool zeroSizeAllowed) {
  for (int32_t axis = 0; axis < dimension; ++axis) {
    if (world[axis] < 1) return false;
  }
  if (zeroSizeAllowed) return true;
  int32_t extent[3] = {0, 0, 0};
  for (int32_t axis = 0; axis < dimension; ++axis) extent[axis] = world[axis] - 1;
  return BigEnough(dimension, extent, boxCount);
}

std::string ParcelBoxes::TooSmallMessage(int32_t dimension, const int32_t world[3],
                                         int64_t boxCount) {
  std::string sides;
  for (int32_t axis = 0; axis < dimension; ++axis) {
    if (axis > 0) sides += " x ";
    sides += std::to_string(world[axis] - 1);
  }
  std::string message = "The world is too small for " + std::to_string(boxCount) +
                        " parcel boxes of at least one unit: it spans " + sides + " units";
  if (dimension == 1) return message + ", one for each box.";
  return message +
         ", and parcel needs the product of its sides, each rounded down to a power of two, to "
         "reach the box count rounded up to a power of two.";
}

bool ParcelBoxes::Next(RandomSource& random, int32_t low[3], int32_t high[3]) {
  while (!stack_.empty()) {
    Part part = stack_.back();
    stack_.pop_back();
    // A part holding more than one box is cut across its longest axis, the first one on ties. The
    // lower side takes the larger half: 5 boxes split into 3 and 2.
    if (part.boxes > 1) {
      int32_t axis = 0;
      for (int32_t other = 1; other < dimension_; ++other) {
        if (part.extent[other] > part.extent[axis]) axis = other;
      }
      const int32_t length = part.extent[axis];
      const int64_t lowerBoxes = (part.boxes + 1) / 2;
      const int64_t upperBoxes = part.boxes / 2;
      // The fraction lies in [split, 1 - split]. For example, split 0.25 and U 0.5 give 0.5, and
      // with length 10 the cut falls at 5.
      const double fraction = split_ + (1.0 - 2.0 * split_) * UnitDraw(random);
      int64_t cut = static_cast<int64_t>(std::floor(fraction * length + 0.5));
      if (!zeroSizeAllowed_) {
        // Without zero sizes, the cut is clamped so each side keeps enough units for its boxes, as
        // BigEnough counts them.
        const int64_t least = UnitsNeeded(dimension_, part.extent, axis, lowerBoxes);
        const int64_t most = length - UnitsNeeded(dimension_, part.extent, axis, upperBoxes);
        // Never an empty range while the part is big enough; the lower bound wins otherwise.
        cut = std::max(least, std::min(cut, most));
      }
      Part upper = part;
      upper.low[axis] = part.low[axis] + static_cast<int32_t>(cut);
      upper.extent[axis] = length - static_cast<int32_t>(cut);
      upper.boxes = upperBoxes;
      part.extent[axis] = static_cast<int32_t>(cut);
      part.boxes = lowerBoxes;
      // The upper side is pushed first so the lower side is popped next. The walk is depth-first,
      // giving boxes lower side before upper side at every cut.
      stack_.push_back(upper);
      stack_.push_back(part);
      continue;
    }
    for (int32_t axis = 0; axis < dimension_; ++axis) {
      int32_t extent = part.extent[axis];
      // Dither shrinks only the high end, with one draw per axis and only when dither is positive.
      // For example, dither 0.5, U 0.5 and extent 10 shrink the box by 2, to 8.
      if (dither_ > 0.0) {
        const double shrink = std::floor(dither_ * UnitDraw(random) * extent);
        extent -= static_cast<int32_t>(shrink);
      }
      low[axis] = part.low[axis];
      high[axis] = part.low[axis] + extent;
    }
    return true;
  }
  // An empty stack means all boxCount boxes have been returned.
  return false;
}

}  // namespace pelmora
