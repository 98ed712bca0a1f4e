// The settings file rewritten from a small window's Ok: what the boxes hold goes in under the
// folder's lock, over the file as it is then.
#pragma once

#include <functional>

#include "convert/storedentries.h"
#include "settings/settings.h"

namespace folimar::gui {

class Desktop;

// Warns first when the file reads as another encoding than its own; then, under the lock, takes
// the file as it is now (a conversion that just ended may have saved its entries), lets change
// put in the window's values and saves. False, after a box saying so, while a conversion holds
// the folder: the window stays open, so Ok can be pressed again once it is over.
bool saveFromWindow(Desktop& desktop, StoredSettings read, const std::function<void(Settings&)>& change);

}  // namespace folimar::gui
