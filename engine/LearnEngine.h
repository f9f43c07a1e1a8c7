#pragma once

#include "LoudnessMeter.h"

#include <cstdint>

enum LearnState : int
{
    Idle = 0,
    Learning = 1,
    Locked = 2,
    OutOfRange = 3,
    NoSignal = 4,
    PeakWarning = 5
};

// The outcome of the last finished learn.
struct LearnResult
{
    int state = Idle;
    float trimDb = 0.0f;
    double levelVu = -100.0;
    double peakDbfs = -100.0;
    double displayLevel = -100.0;   // level relative to the 0 VU target
};

// Gated average level and sample peak of the input while a learn runs.
// Every field is touched only under the processor's learn lock.
struct LearnEngine
{
    int state = Idle;
    int blockLength = 0;
    int blockCount = 0;
    double blockSum = 0.0;
    double gatedSum = 0.0;
    int gatedCount = 0;
    float peak = 0.0f;
    LoudnessMeter loudness;
    int64_t learnSamples = 0;

    static constexpr double blockSeconds = 0.1;
    static constexpr double gateVu = -40.0;       // quieter blocks are left out
    static constexpr double targetVu = 0.0;
    static constexpr double maxTrimDb = 24.0;
    static constexpr double peakWarningDbfs = -0.2;
    static constexpr double defaultSampleRate = 48000.0;

    void prepare (double sampleRate);
    void start() noexcept;
    void process (const float* const* channels, int numChannels, int numSamples) noexcept;
    LearnResult finish (float currentTrimDb) noexcept;

private:
    void measureFiniteFrames (const float* const* channels, int numChannels, int numSamples) noexcept;
};
