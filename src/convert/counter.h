// The record and line counts of a run, with their number texts counted up in place: every value
// they take is written into names and the log, and formatting each one afresh would cost more.
#pragma once

#include <string>

#include "text/number.h"

namespace folimar {

class Counter {
public:
  explicit Counter(double start) : value_(start), text_(numtextTrimmed(start)) {}
  void next() {
    value_ += 1;
    // Exponent form starts at 1E+15; below it the text is the plain digits.
    if (value_ >= 1e15) {
      text_ = numtextTrimmed(value_);
      return;
    }
    std::size_t i = text_.size();
    while (i > 0 && text_[i - 1] == u'9') text_[--i] = u'0';
    if (i == 0) text_.insert(0, 1, u'1');
    else ++text_[i - 1];
  }
  double value() const { return value_; }
  // numtextTrimmed of the count.
  const std::u16string& text() const { return text_; }

private:
  double value_;
  std::u16string text_;
};

}  // namespace folimar
