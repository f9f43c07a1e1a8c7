// The loudness meter beside libebur128 (integrated, loudness range and true
// peak) on the same stereo 48 kHz programmes, and the processor's audio
// callback while a learn runs. Items are stereo frames, so the ratios read
// directly off items_per_second. The meter skips the interpolation of blocks
// that cannot raise the true peak; the rising programme defeats that and
// shows the full cost.

#include "LoudnessMeter.h"
#include "NordavelProcessor.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int programmeSeconds = 20;

enum Kind
{
    stepped = 0,   // levels stepping every 2.5 s: most blocks stay under the peak already found
    rising = 1     // one fade-up over the whole programme, measured afresh each pass: the peak keeps rising
};

// Stereo noise with a 1 kHz tone under it, loud enough for the true peak to
// matter, varied enough to fill both histograms.
struct Programme
{
    std::vector<float> left, right, interleaved;

    explicit Programme (Kind kind)
    {
        const int frames = programmeSeconds * (int) sampleRate;
        const double levels[] = { -30.0, -12.0, -24.0, -6.0, -40.0, -18.0, -3.0, -60.0 };
        std::mt19937 rng (1770);
        std::normal_distribution<float> noise (0.0f, 1.0f);

        left.resize ((size_t) frames);
        right.resize ((size_t) frames);
        interleaved.resize (2 * (size_t) frames);

        for (int n = 0; n < frames; ++n)
        {
            const double db = kind == stepped ? levels[(n / 120000) % 8] : -50.0 + 49.0 * n / frames;
            const double gain = std::pow (10.0, db / 20.0) * 0.3;
            const double tone = 0.1 * std::sin (2.0 * 3.141592653589793 * 1000.0 * n / sampleRate);
            left[(size_t) n] = (float) (gain * (noise (rng) + tone));
            right[(size_t) n] = (float) (gain * (noise (rng) - tone));
            interleaved[2 * (size_t) n] = left[(size_t) n];
            interleaved[2 * (size_t) n + 1] = right[(size_t) n];
        }
    }

    int frames() const { return (int) left.size(); }
};

const Programme& programme (int kind)
{
    static const Programme steppedProgramme (stepped), risingProgramme (rising);
    return kind == stepped ? steppedProgramme : risingProgramme;
}

void LoudnessMeterAlone (benchmark::State& state)
{
    const auto& p = programme ((int) state.range (0));
    LoudnessMeter meter;
    meter.prepare (sampleRate);

    for (auto _ : state)
    {
        meter.resetRequested.store (state.range (0) == rising);

        for (int from = 0; from + blockSize <= p.frames(); from += blockSize)
        {
            const float* channels[] = { p.left.data() + from, p.right.data() + from };
            meter.process (channels, 2, blockSize);
        }

        // Not DoNotOptimize on the float field: with GCC 12 its "+m,r" constraint changed the value.
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * (p.frames() / blockSize) * blockSize);
    state.counters["integrated_LUFS"] = meter.integratedLufs;
    state.counters["range_LU"] = meter.loudnessRangeLu;
    state.counters["true_peak_dBTP"] = meter.truePeakDbtp;
}

void Libebur128 (benchmark::State& state)
{
    const auto& p = programme ((int) state.range (0));
    auto* meter = ebur128_init (2, (unsigned long) sampleRate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);

    for (auto _ : state)
    {
        for (int from = 0; from + blockSize <= p.frames(); from += blockSize)
            ebur128_add_frames_float (meter, p.interleaved.data() + 2 * from, blockSize);
    }

    state.SetItemsProcessed (state.iterations() * (p.frames() / blockSize) * blockSize);

    double integrated = 0.0, range = 0.0, left = 0.0, right = 0.0;
    ebur128_loudness_global (meter, &integrated);
    ebur128_loudness_range (meter, &range);
    ebur128_true_peak (meter, 0, &left);
    ebur128_true_peak (meter, 1, &right);
    const double peak = std::max (left, right);
    state.counters["integrated_LUFS"] = integrated;
    state.counters["range_LU"] = range;
    state.counters["true_peak_dBTP"] = 20.0 * std::log10 (peak);
    ebur128_destroy (&meter);
}

void processorBlocks (benchmark::State& state, bool learning)
{
    const auto& p = programme ((int) state.range (0));
    NordavelProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    if (learning)
        processor.toggleLearn();

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        if (state.range (0) == rising)
        {
            // A fresh measurement each pass, as a new learn would start it.
            const juce::SpinLock::ScopedLockType lock (processor.learnLock);
            processor.learnEngine.loudness.resetRequested.store (true);
        }

        for (int from = 0; from + blockSize <= p.frames(); from += blockSize)
        {
            buffer.copyFrom (0, 0, p.left.data() + from, blockSize);
            buffer.copyFrom (1, 0, p.right.data() + from, blockSize);
            processor.processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    state.SetItemsProcessed (state.iterations() * (p.frames() / blockSize) * blockSize);

    if (learning)
        state.counters["integrated_LUFS"] = processor.learnEngine.loudness.integratedLufs;
}

void ProcessorLearning (benchmark::State& state)
{
    processorBlocks (state, true);
}

void ProcessorNotLearning (benchmark::State& state)
{
    processorBlocks (state, false);
}
} // namespace

BENCHMARK (LoudnessMeterAlone)->ArgName ("rising")->Arg (stepped)->Arg (rising)->Unit (benchmark::kMillisecond);
BENCHMARK (Libebur128)->ArgName ("rising")->Arg (stepped)->Arg (rising)->Unit (benchmark::kMillisecond);
BENCHMARK (ProcessorLearning)->ArgName ("rising")->Arg (stepped)->Arg (rising)->Unit (benchmark::kMillisecond);
BENCHMARK (ProcessorNotLearning)->ArgName ("rising")->Arg (stepped)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
