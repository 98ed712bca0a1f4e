// The entries of a conversion as the settings file gives them back: what the settings window
// shows in its boxes, and what a conversion from the command line starts from.
#pragma once

#include "convert/startconvert.h"
#include "settings/settings.h"

namespace folimar {

// The count as text without its sign position: an absent count gives "0".
Entries storedEntries(const Settings& stored);

}  // namespace folimar
