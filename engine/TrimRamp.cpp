#include "TrimRamp.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
float dbToGain (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}
} // namespace

void TrimRamp::prepare (double sampleRate) noexcept
{
    rampLength = 0;

    if (sampleRate > 0.0)
        rampLength = (int) std::max (0L, std::lround (rampSeconds * sampleRate));

    currentGain = targetGain;
    rampRemaining = 0;
    step = 0.0f;
    firstBlock = true;
}

void TrimRamp::setTrimDb (float trimDb) noexcept
{
    if (std::equal_to<> {} (trimDb, lastTrimDb))
        return;

    lastTrimDb = trimDb;
    targetGain = dbToGain (trimDb);

    if (firstBlock || rampLength < 1)
    {
        currentGain = targetGain;
        step = 0.0f;
        rampRemaining = 0;
        firstBlock = false;
        return;
    }

    rampRemaining = rampLength;
    step = (targetGain - currentGain) / (float) rampLength;
}

void TrimRamp::snapToTrimDb (float trimDb) noexcept
{
    lastTrimDb = trimDb;
    targetGain = dbToGain (trimDb);
    currentGain = targetGain;
    step = 0.0f;
    rampRemaining = 0;
    firstBlock = false;
}

void TrimRamp::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    const float polarity = beginBlock();

    if (channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const float g = nextGain (polarity);

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = g * channels[c][i];
    }
}
