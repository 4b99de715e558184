// A smoke-test probe for the built or installed programs, which a test starts as a user would
// but cannot watch from outside (for example on the offscreen platform). With the environment
// variable DERGI_UI_PROBE naming a file, the program clicks every form of its own that waits
// modally for a click (the splash; a message box or the folder chooser is left alone), and once
// no window is modal and one is shown and settled it writes the
// state of the visible windows into that file and ends with status 0 (3 when nothing settled
// within 30 seconds, or DERGI_UI_PROBE_SECONDS). One line per named widget:
// "window.control<TAB>value", the value being a label's, button's or text box's text, or "count=N"
// for a list or combo box; the windows themselves as "window<TAB>title". Without the variable
// nothing of this runs.
#pragma once

namespace ui {

void startProbeFromEnvironment();

}  // namespace ui
