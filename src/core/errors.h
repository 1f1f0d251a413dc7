// The two kinds of error that end a command: a file that cannot be read as its format says
// (InOutError) and an arithmetic fault in the geometry (FloatError). The command handler shows
// the message, puts the cursor back to normal and the program goes on.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>

namespace vrd {

// A file that cannot be opened, ends too early or holds a malformed number. The message names
// the fault and the file, e.g. "Read beyond end of file: /runs/R12.PTS".
class InOutError : public std::runtime_error {
 public:
  InOutError(const std::string& fault, const std::string& file)
      : std::runtime_error(fault + ": " + file), fault_(fault), file_(file) {}
  const std::string& Fault() const { return fault_; }
  const std::string& File() const { return file_; }

 private:
  std::string fault_;
  std::string file_;
};

inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kReadBeyondEnd = "Read beyond end of file";
inline constexpr const char* kInvalidNumber = "Invalid numeric input";

// A division by zero, an overflow or an invalid operation (a NaN) in a formula. Raised instead
// of letting a non-finite number reach a record that is drawn.
class FloatError : public std::runtime_error {
 public:
  explicit FloatError(const std::string& what) : std::runtime_error(what) {}
};

inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kOverflow = "Floating point overflow";
inline constexpr const char* kInvalidOperation = "Invalid floating point operation";

// A run whose parameters the viewer cannot show (a sea state outside 0..4, a Stokes series or
// a random sea beyond the tables' capacity, ...). The message names the field and its value;
// the open of the run ends there.
class RunError : public std::runtime_error {
 public:
  explicit RunError(const std::string& what) : std::runtime_error(what) {}
};

// Work stopped because its result is no longer wanted (the user cancelled it, or asked for
// something newer): not a failure, and never shown as one.
class Cancelled : public std::runtime_error {
 public:
  Cancelled() : std::runtime_error("cancelled") {}
};

// Throws Cancelled when `flag` is given and set.
template <typename Flag>
void ThrowIfCancelled(const Flag* flag) {
  if (flag != nullptr && flag->load()) {
    throw Cancelled();
  }
}

// Passes a finite value through; raises FloatError for an infinity (overflow) or a NaN.
inline double Finite(double v) {
  if (std::isnan(v)) {
    throw FloatError(kInvalidOperation);
  }
  if (std::isinf(v)) {
    throw FloatError(kOverflow);
  }
  return v;
}

// a / b for a division that a data file can make degenerate: a zero divisor raises
// FloatError, as does a quotient that overflows or operands that are already non-finite (an
// infinite divisor would otherwise hand a silent 0 on).
inline double Divide(double a, double b) {
  Finite(a);
  Finite(b);
  if (b == 0.0) {
    throw FloatError(kDivisionByZero);
  }
  return Finite(a / b);
}

// Rounds a double to the float32 a record stores; a value beyond float range overflows.
inline float ToSingle(double v) {
  const auto f = static_cast<float>(Finite(v));
  if (std::isinf(f)) {
    throw FloatError(kOverflow);
  }
  return f;
}

}  // namespace vrd
