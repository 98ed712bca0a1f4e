// The core's 16-bit text and QString, unit for unit: the core carries undecodable bytes as
// lone surrogate units and some byte pairs as private-use units, and both must come back
// from a text box exactly as they went in.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace folimar::app {

// No byte order mark is taken off and no unit is checked or replaced.
inline QString toQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string toU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

}  // namespace folimar::app
