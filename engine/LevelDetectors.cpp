#include "LevelDetectors.h"

#include <cmath>

double nordavel::vuFromMeanSquare (double meanSquare) noexcept
{
    return ((10.0 * std::log10 (meanSquare)) + vuSineOffsetDb) + vuReferenceDb;
}

void VuLevelDetector::prepare (double sampleRate) noexcept
{
    coeff = sampleRate > 0.0 ? 1.0 - std::exp (-1.0 / (sampleRate * timeConstantSeconds))
                             : 1.0;
    meanSquare = 0.0;
}

void VuLevelDetector::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    const double r = 1.0 / numChannels;

    for (int i = 0; i < numSamples; ++i)
    {
        double sum = 0.0;

        for (int c = 0; c < numChannels; ++c)
        {
            const double v = (double) channels[c][i];
            sum = sum + v * v;
        }

        push (sum * r);
    }

    endBlock();
}

float VuLevelDetector::getLevelVu() const noexcept
{
    if (! (meanSquare > nordavel::silenceMeanSquare))
        return nordavel::silenceVu;

    return (float) nordavel::vuFromMeanSquare (meanSquare);
}

void PeakHoldDetector::prepare (double sampleRate) noexcept
{
    holdSamples = (int) std::lround (sampleRate + sampleRate);
    counter = 0;
}

void PeakHoldDetector::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        bool hit = false;

        for (int c = 0; c < numChannels; ++c)
            hit = hit || isHit (channels[c][i]);

        push (hit);
    }
}
