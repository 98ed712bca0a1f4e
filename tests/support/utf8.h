// UTF-8 bytes that many tests need, each with the text it stands for, so that no test depends on
// the encoding of a source file.
#pragma once

#include <string>

namespace folimar::test {

inline const std::string kBom = "\xEF\xBB\xBF";                  // the byte-order mark, U+FEFF
inline const std::string kYen8 = "\xC2\xA5";                     // ¥ (code page 932 reads its 0x5C as "\")
inline const std::string kShohin8 = "\xE5\x95\x86\xE5\x93\x81";  // 商品
inline const std::string kYoshi8 = "\xF0\xA0\xAE\xB7";           // 𠮷, U+20BB7: a pair of 16-bit units
inline const std::string kSmile8 = "\xF0\x9F\x98\x80";           // 😀, U+1F600: a pair of 16-bit units
inline const std::string kDonnees8 =
    "donn\xC3\xA9"
    "es";  // données: é is not in code page 932

}  // namespace folimar::test
