// How the settings window tells the user the way a conversion ended.
#pragma once

#include "convert/startconvert.h"

namespace folimar::gui {

class Desktop;

// Done and stopped runs give a box and the window stays open, as after a run refused because
// another one is under way; a settings error and a failure end the program after their box.
void showOutcome(Desktop& desktop, const Outcome& outcome);

}  // namespace folimar::gui
