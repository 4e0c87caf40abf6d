#pragma once

namespace platform {

// Makes the interfaces through which assistive technology sees the forms' own controls: the
// combo box, its edit field, the text box. Called by those controls as they are made, once the
// toolkit runs, so that these interfaces come before the toolkit's own; calling it again does
// nothing.
void installAccessibleControls();

} // namespace platform
