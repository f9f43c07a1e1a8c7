#pragma once

#include <atomic>

// Placeholder until the loudness measurement lands: takes the reset request
// and otherwise measures nothing.
struct LoudnessMeter
{
    LoudnessMeter() { prepare (48000.0); }

    void prepare (double newSampleRate) { sampleRate = newSampleRate; resetRequested.store (false); }
    void process (const float* const* channels, int numChannels, int numSamples) noexcept;

    double sampleRate = 48000.0;
    std::atomic<bool> resetRequested { false };
};
