#pragma once

// The report and the check of a record run from a terminal, where there may be no display: on
// Linux without one the toolkit then draws off screen; Windows always has a desktop to draw on.
namespace Headless
{
// Call before the application object is made.
void UseOffscreenWithoutDisplay();
} // namespace Headless
