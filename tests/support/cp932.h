// Code page 932 bytes that many tests need, each with the text it stands for. Their trail bytes
// are ASCII "\" and "~", which code that scans bytes must not take for those characters.
#pragma once

#include <string>

namespace folimar::test {

inline const std::string kSo = "\x83\x5C";   // ソ (trail byte is "\")
inline const std::string kHyo = "\x95\x5C";  // 表 (trail byte is "\")
inline const std::string kMi = "\x83\x7E";   // ミ (trail byte is "~")

}  // namespace folimar::test
