#include "text/failure.h"

#include "text/codepage.h"

namespace folimar {

std::string quotedName(std::u16string_view name) { return "「" + codepage::toUtf8(name) + "」"; }

}  // namespace folimar
