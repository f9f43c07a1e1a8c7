#pragma once

#include <cmath>


namespace nordavel
{
static constexpr double vuSineOffsetDb = 3.0103;    // RMS of a sine relative to its peak
static constexpr double vuReferenceDb = 18.0;       // 0 VU = -18 dBFS
static constexpr double silenceMeanSquare = 1e-20;  // at or below: no signal
static constexpr float silenceVu = -100.0f;

double vuFromMeanSquare (double meanSquare) noexcept;
} // namespace nordavel

// One-pole smoothed mean square of the samples, read on the VU scale.
// Audio thread, apart from prepare.
struct VuLevelDetector
{
    double meanSquare = 0.0;
    double coeff = 1.0;   // 1 means no smoothing

    // 300 ms VU ballistics: the time constant that takes a step to 99 % in 300 ms.
    static constexpr double timeConstantSeconds = 0.3 / 3.917;

    void prepare (double sampleRate) noexcept;
    void process (const float* const* channels, int numChannels, int numSamples) noexcept;
    float getLevelVu() const noexcept;

    // One sample, given the mean over the channels of its squared values.
    void push (double channelMeanSquare) noexcept
    {
        meanSquare = ((channelMeanSquare - meanSquare) * coeff) + meanSquare;
    }

    // After each block: one NaN or infinite sample would leave the smoothed
    // value NaN for good, so the meter starts again from silence.
    void endBlock() noexcept
    {
        if (! std::isfinite (meanSquare))
            meanSquare = 0.0;
    }
};

// Lights a clip indicator for 2 s after any sample at or above -0.2 dBFS.
// Audio thread, apart from prepare.
struct PeakHoldDetector
{
    int holdSamples = 96000;
    int counter = 0;

    // The float nearest to 10^(-0.2/20).
    static constexpr float clipThreshold = 0.9772372f;

    void prepare (double sampleRate) noexcept;
    void process (const float* const* channels, int numChannels, int numSamples) noexcept;
    bool isLit() const noexcept { return counter > 0; }

    static bool isHit (float sample) noexcept { return std::abs (sample) >= clipThreshold; }   // NaN is no hit

    // One sample index, hit when any channel's sample was.
    void push (bool hit) noexcept
    {
        if (hit)
            counter = holdSamples;
        else if (counter > 0)
            --counter;
    }
};
