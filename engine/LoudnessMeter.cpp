#include "LoudnessMeter.h"

void LoudnessMeter::process (const float* const*, int, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    resetRequested.exchange (false);
}
