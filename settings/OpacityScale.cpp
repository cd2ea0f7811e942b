#include "settings/OpacityScale.h"

namespace vd {

namespace {

// numerator / denominator (denominator > 0) rounded to the nearest integer, halves to the
// even neighbour. Exact in integers: 2.55 has no exact double, and 50 * 2.55 must be the
// half 127.5 (giving 128), not the 127.49999... that floating point makes of it.
int RoundHalfEven(int numerator, int denominator) {
  int quotient = numerator / denominator;
  int remainder = numerator % denominator;
  if (remainder < 0) {
    --quotient;
    remainder += denominator;
  }
  const int twice = 2 * remainder;
  if (twice > denominator || (twice == denominator && quotient % 2 != 0)) ++quotient;
  return quotient;
}

}  // namespace

int OpacityToPosition(int alpha) {
  return RoundHalfEven((255 - alpha) * 100, 255);
}

int PositionToOpacity(int position) {
  return 255 - RoundHalfEven(position * 255, 100);
}

}  // namespace vd
