#pragma once

#include <stdexcept>

namespace vd {

/// Raised by TReader: "Stream read error" when the data ends inside an item or a length
/// cannot be right, "Invalid property value" when an item has a tag the read does not accept.
class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vd
