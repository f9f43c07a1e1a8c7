// processBlock on stereo 48 kHz in 512-frame blocks, not learning, beside a
// memcpy of the same buffer in the same run. Items are samples per channel,
// so items per second / 48000 is the realtime factor.
#include "NordavelProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr int blockSize = 512;
constexpr int channels = 2;
constexpr double sampleRate = 48000.0;

void fill (juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, 0.25f * std::sin (0.0575f * (float) (i + c)));
}

void BM_ProcessBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    NordavelProcessor p;
    p.prepareToPlay (sampleRate, blockSize);
    auto* trim = p.parameters.getParameter ("trim");
    trim->setValueNotifyingHost (trim->convertTo0to1 (-3.0f));

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    fill (buffer);

    for (auto _ : state)
    {
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["xRealtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                      benchmark::Counter::kIsRate);
}

void BM_Memcpy (benchmark::State& state)
{
    juce::AudioBuffer<float> source (channels, blockSize), dest (channels, blockSize);
    fill (source);

    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
            std::memcpy (dest.getWritePointer (c), source.getReadPointer (c), sizeof (float) * blockSize);
        benchmark::DoNotOptimize (dest.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (BM_ProcessBlock);
BENCHMARK (BM_Memcpy);
BENCHMARK_MAIN();
