// The start of a conversion: the checks of the user's entries, the locks, the replacement
// markers, the log, saving the entries, the page generation, and how it all ended.
#pragma once

#include "convert/outcome.h"
#include "convert/runrequest.h"

namespace folimar {

class Platform;

// Nothing is written before the entries pass their checks, the locks are held and a pass over
// the database found every name and template in order. Nothing escapes as an exception: a
// failure is an outcome too.
Outcome startconvert(const RunRequest& request, Platform& platform);

}  // namespace folimar
