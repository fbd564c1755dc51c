#pragma once

// Gives the calling thread the lowest priority, so that it takes the processor only when every
// other thread leaves it; the process's other threads keep theirs.
void lowerThisThreadsPriority();
