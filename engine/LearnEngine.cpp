#include "LearnEngine.h"
#include "LevelDetectors.h"

#include <algorithm>
#include <cmath>
#include <limits>

void LearnEngine::prepare (double sampleRate)
{
    blockLength = sampleRate > 0.0 ? std::max (1, (int) std::lround (blockSeconds * sampleRate)) : 1;
    blockSum = 0.0;
    blockCount = 0;
    gatedSum = 0.0;
    gatedCount = 0;
    state = Idle;
    loudness.prepare (sampleRate > 0.0 ? sampleRate : defaultSampleRate);
    learnSamples = 0;
}

void LearnEngine::start() noexcept
{
    state = Learning;
    blockSum = 0.0;
    blockCount = 0;
    gatedSum = 0.0;
    gatedCount = 0;
    peak = 0.0f;
    loudness.resetRequested.store (true);
    learnSamples = 0;
}

void LearnEngine::process (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (state != Learning || channels == nullptr || numChannels < 1 || numSamples < 1 || blockLength < 1)
        return;

    const double r = 1.0 / numChannels;
    bool allFinite = true;

    for (int j = 0; j < numSamples; ++j)
    {
        double s = 0.0;

        for (int k = 0; k < numChannels; ++k)
        {
            const float x = channels[k][j];
            const float a = std::abs (x);
            s += (double) x * (double) x;
            peak = a > peak && a <= std::numeric_limits<float>::max() ? a : peak;   // NaN and infinity never win
        }

        // A squared float is finite in double, so only a NaN or infinite
        // sample makes the sum so; such a frame takes no part in the average.
        if (! std::isfinite (s))
        {
            allFinite = false;
            continue;
        }

        blockSum += s * r;
        blockCount += 1;

        if (blockCount >= blockLength)
        {
            const double m = blockSum / blockLength;

            if (m > nordavel::silenceMeanSquare && nordavel::vuFromMeanSquare (m) >= gateVu)
            {
                gatedSum += m;
                gatedCount += 1;
            }

            blockSum = 0.0;
            blockCount = 0;
        }
    }

    if (allFinite)
        loudness.process (channels, std::min (numChannels, 2), numSamples);
    else
        measureFiniteFrames (channels, std::min (numChannels, 2), numSamples);

    learnSamples += numSamples;
}

// The loudness of the frames whose samples are all finite, copied in runs
// that fit on the stack.
void LearnEngine::measureFiniteFrames (const float* const* channels, int numChannels, int numSamples) noexcept
{
    constexpr int run = 256;
    float copies[2][run];
    float* const frames[2] = { copies[0], copies[1] };
    int n = 0;

    for (int j = 0; j < numSamples; ++j)
    {
        bool finite = true;

        for (int k = 0; k < numChannels; ++k)
            finite = finite && std::isfinite (channels[k][j]);

        if (! finite)
            continue;

        for (int k = 0; k < numChannels; ++k)
            frames[k][n] = channels[k][j];

        if (++n == run)
        {
            loudness.process (frames, numChannels, n);
            n = 0;
        }
    }

    if (n > 0)
        loudness.process (frames, numChannels, n);
}

LearnResult LearnEngine::finish (float currentTrimDb) noexcept
{
    // The partial block counts only toward the peak.
    blockSum = 0.0;
    blockCount = 0;

    const double peakDb = peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -100.0;

    if (gatedCount == 0)
    {
        state = NoSignal;
        return { NoSignal, currentTrimDb, -100.0, peakDb, -100.0 };
    }

    const double level = nordavel::vuFromMeanSquare (gatedSum / gatedCount);
    const double wanted = targetVu - level;

    int newState = Locked;
    double t = 0.0;

    if (wanted > maxTrimDb)
    {
        newState = OutOfRange;
        t = maxTrimDb;
    }
    else if (wanted < -maxTrimDb)
    {
        newState = OutOfRange;
        t = -maxTrimDb;
    }
    else
    {
        // 0.1 dB steps, halves away from zero.
        t = (double) std::llround (wanted * 10.0) / 10.0;

        if (t + peakDb >= peakWarningDbfs)
            newState = PeakWarning;
    }

    state = newState;
    return { newState, (float) t, level, peakDb, level - targetVu };
}
