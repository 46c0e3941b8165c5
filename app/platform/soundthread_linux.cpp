#include "platform/soundthread.h"

// The sound servers reached here need nothing of the thread.
TSoundThreadScope::TSoundThreadScope() = default;
TSoundThreadScope::~TSoundThreadScope() = default;
