// How the settings window tells the user the way a conversion ended.
#pragma once

#include "convert/outcome.h"

namespace folimar::gui {

class Desktop;

// Every outcome gives its box and the window stays open with the entries as typed, so that one
// can be mended and the conversion started again; only a run that was done saved them.
void showOutcome(Desktop& desktop, const Outcome& outcome);

}  // namespace folimar::gui
