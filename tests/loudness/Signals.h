#pragma once

#include "LoudnessMeter.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <cmath>
#include <vector>

// Test programmes: planar float channels at a given rate.
namespace loudness_test
{
constexpr double pi = 3.14159265358979323846;

struct Programme
{
    double sampleRate = 48000.0;
    std::vector<std::vector<float>> channels;

    int numFrames() const { return channels.empty() ? 0 : (int) channels.front().size(); }
};

inline double gainOf (double db)
{
    return std::pow (10.0, db / 20.0);
}

inline int framesOf (double seconds, double sampleRate)
{
    return (int) std::lround (seconds * sampleRate);
}

// A sine on every channel, per-channel peak amplitude, phase in degrees;
// optionally faded in over the first fadeSeconds (raised cosine), which keeps
// the interpolator's ringing at a hard onset out of a true-peak reading.
inline void appendSine (Programme& p, double frequency, double amplitude, double seconds, double phaseDegrees = 0.0,
                        double fadeSeconds = 0.0)
{
    const int frames = framesOf (seconds, p.sampleRate);
    const int fadeFrames = framesOf (fadeSeconds, p.sampleRate);

    for (auto& channel : p.channels)
    {
        const size_t start = channel.size();
        channel.resize (start + (size_t) frames);

        for (int n = 0; n < frames; ++n)
        {
            const double fade = n < fadeFrames ? 0.5 - 0.5 * std::cos (pi * n / fadeFrames) : 1.0;
            channel[start + (size_t) n] = (float) (fade * amplitude
                                                   * std::sin (2.0 * pi * frequency * n / p.sampleRate + phaseDegrees * pi / 180.0));
        }
    }
}

inline Programme sineProgramme (double sampleRate, int numChannels, double frequency, double amplitude, double seconds,
                                double phaseDegrees = 0.0, double fadeSeconds = 0.0)
{
    Programme p { sampleRate, std::vector<std::vector<float>> ((size_t) numChannels) };
    appendSine (p, frequency, amplitude, seconds, phaseDegrees, fadeSeconds);
    return p;
}

struct Step
{
    double dbfs;      // per-channel peak
    double seconds;
};

// 1 kHz stereo tones in steps, as the EBU test signals.
inline Programme toneSteps (const std::vector<Step>& steps, double sampleRate = 48000.0)
{
    Programme p { sampleRate, std::vector<std::vector<float>> (2) };

    for (const auto& step : steps)
        appendSine (p, 1000.0, gainOf (step.dbfs), step.seconds);

    return p;
}

// Feeds frames [from, from + count) in blocks of the given size.
inline void feed (LoudnessMeter& meter, const Programme& p, int from, int count, int blockSize = 512)
{
    // No allocation here: the allocation tests feed through this too.
    std::array<const float*, 8> pointers {};
    const int numChannels = std::min ((int) pointers.size(), (int) p.channels.size());

    if (from < 0 || count < 0 || from + count > p.numFrames())
        throw std::out_of_range ("feed: frames beyond the programme");

    for (int done = 0; done < count;)
    {
        const int n = std::min (blockSize, count - done);

        for (size_t k = 0; k < (size_t) numChannels; ++k)
            pointers[k] = p.channels[k].data() + from + done;

        meter.process (pointers.data(), numChannels, n);
        done += n;
    }
}

inline void feed (LoudnessMeter& meter, const Programme& p, int blockSize = 512)
{
    feed (meter, p, 0, p.numFrames(), blockSize);
}

inline bool isMinusInf (float v)
{
    return std::isinf (v) && v < 0.0f;
}
} // namespace loudness_test
