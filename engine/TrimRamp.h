#pragma once

// Trim gain and polarity stage. Turns the trim in dB into a linear gain and
// moves to a new gain along a 20 ms linear ramp (linear in gain, not in dB).
// Audio thread, apart from prepare.
struct TrimRamp
{
    float lastTrimDb = 0.0f;
    float targetGain = 1.0f;
    float currentGain = 1.0f;
    float step = 0.0f;
    int rampLength = 0;
    int rampRemaining = 0;
    bool phaseInvert = false;
    bool firstBlock = true;   // the next change jumps instead of ramping

    static constexpr double rampSeconds = 0.02;

    void prepare (double sampleRate) noexcept;
    void setTrimDb (float trimDb) noexcept;
    void snapToTrimDb (float trimDb) noexcept;
    void setPhaseInvert (bool invert) noexcept { phaseInvert = invert; }
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // The start of a block's processing: disarms the first-block jump and
    // gives the polarity factor for the block.
    float beginBlock() noexcept
    {
        firstBlock = false;
        return phaseInvert ? -1.0f : 1.0f;
    }

    // Advances the ramp by one sample and returns the gain for that sample.
    // The last step lands on the target exactly, with no accumulated error.
    float nextGain (float polarity) noexcept
    {
        if (rampRemaining > 0)
        {
            --rampRemaining;
            currentGain = rampRemaining == 0 ? targetGain : currentGain + step;
        }

        return polarity * currentGain;
    }
};
