#pragma once

// Decoding ahead is background work: when the draw's timer fires, the UI thread must get a core at
// once, even while every core is decoding. The pool's thread priority says so where the system
// honours it; where it does not (Linux ignores it for ordinary threads), each worker lowers itself
// once with this, from the worker's own thread.
void LowerWorkerPriority();

// Work for later (preparing a folder ahead of the draws) is nicer still: the draw's workers get a
// core before it. Called once from each such worker's own thread.
void LowestWorkerPriority();
