// A conversion that failed after the plan was made: one line for the user,
// naming the table (and the row) where it stopped.
#pragma once

#include <stdexcept>

namespace zvdump {

class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zvdump
