#pragma once

// Ends the process with status once the application object is gone and everything it wrote is
// on disk. On Linux the process ends at once, without the destructors of static objects: Qt's
// PulseAudio back end takes its connection down there without the lock its own thread holds, and
// that aborts the process now and then, after a clean close. Standard output and error are
// flushed first, and a sanitized build still checks for leaks.
[[noreturn]] void EndProcess(int status);
