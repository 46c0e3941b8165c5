#include "platform/processexit.h"

#include <cstdlib>

// The system's own player plays the sound here: nothing at exit needs leaving out.
void EndProcess(int status)
{
    std::exit(status);
}
