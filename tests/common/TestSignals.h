#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <optional>

namespace nordavel::test
{
// Fills channels [firstChannel, lastChannel] of the buffer with a sine that
// continues from sample index `start` of an endless tone.
inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double amplitude, double sampleRate,
                      int64_t start = 0, int firstChannel = 0, int lastChannel = -1)
{
    if (lastChannel < 0)
        lastChannel = buffer.getNumChannels() - 1;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* d = buffer.getWritePointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            d[i] = (c >= firstChannel && c <= lastChannel)
                       ? (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency
                                                        * (double) (start + i) / sampleRate))
                       : 0.0f;
    }
}

inline double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

// A play head of the test's own: playing, stopped, or no position at all.
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    enum class Mode { playing, stopped, noPosition };

    Mode mode = Mode::stopped;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (mode == Mode::noPosition)
            return {};

        PositionInfo info;
        info.setIsPlaying (mode == Mode::playing);
        return info;
    }
};

// Counts what a processor reports to its host.
struct RecordingListener final : public juce::AudioProcessorListener
{
    struct Event
    {
        enum Kind { begin, value, end } kind;
        int index;
        float newValue;
    };

    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        events.push_back ({ Event::value, index, newValue });
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Event::begin, index, 0.0f });
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Event::end, index, 0.0f });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Runs the message loop for a while so posted messages are delivered.
inline void pumpMessages (int milliseconds = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace nordavel::test
