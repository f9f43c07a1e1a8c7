// processBlock under random parameter changes, bus layouts, sample rates,
// block sizes, transport flags, learns, and samples that include NaN and
// infinities: no finding from the sanitizers, no non-finite output sample
// where the input sample was finite (and small enough that the largest trim
// keeps it finite), no allocation in a block that posts no learn finish, and
// meters, learn results and the loudness filters always finite.

#include "AllocationCounter.h"
#include "FuzzSupport.h"
#include "NordavelProcessor.h"
#include "TestSignals.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// Above this a finite sample may overflow under +24 dB of trim.
constexpr float largestSafeSample = std::numeric_limits<float>::max() / 16.0f;

float specialSample (FuzzedDataProvider& in)
{
    constexpr float values[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::denorm_min(), 1e-40f, 1e30f, -1.0f, 1.0f, 0.9772372f };
    return values[in.ConsumeIntegralInRange<size_t> (0, std::size (values) - 1)];
}

// A block of a generated signal with a few chosen samples put in.
void fillBlock (FuzzedDataProvider& in, juce::AudioBuffer<float>& buffer, int numSamples, uint64_t& phase)
{
    const int kind = in.ConsumeIntegralInRange (0, 3);
    const float level = in.ConsumeFloatingPointInRange (0.0f, 4.0f);
    uint32_t seed = in.ConsumeIntegral<uint32_t>() | 1u;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* x = buffer.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            const float noise = (float) seed / 2147483648.0f - 1.0f;

            switch (kind)
            {
                case 0:  x[i] = 0.0f; break;
                case 1:  x[i] = level * noise; break;
                case 2:  x[i] = level * (float) std::sin (0.0654 * (double) (phase + (uint64_t) i)); break;
                default: x[i] = level * (noise > 0.0f ? 1.0f : -1.0f); break;
            }
        }
    }

    phase += (uint64_t) numSamples;

    for (int n = in.ConsumeIntegralInRange (0, 4); n > 0 && numSamples > 0; --n)
    {
        const int c = in.ConsumeIntegralInRange (0, buffer.getNumChannels() - 1);
        const int i = in.ConsumeIntegralInRange (0, numSamples - 1);
        buffer.setSample (c, i, specialSample (in));
    }
}

bool setLayout (NordavelProcessor& p, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono()
                   : numChannels == 2 ? juce::AudioChannelSet::stereo()
                                      : juce::AudioChannelSet::create5point1();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return p.setBusesLayout (layout);
}

void checkFinite (NordavelProcessor& p)
{
    FUZZ_CHECK (std::isfinite (p.inputLevelVu.load()) && std::isfinite (p.outputLevelVu.load()),
                "meters %g %g", (double) p.inputLevelVu.load(), (double) p.outputLevelVu.load());

    const auto r = p.getLearnResult();
    FUZZ_CHECK (std::isfinite (r.trimDb) && std::isfinite (r.levelVu) && std::isfinite (r.peakDbfs)
                    && std::isfinite (r.displayLevel),
                "learn result %g %g %g", (double) r.trimDb, r.levelVu, r.peakDbfs);
    FUZZ_CHECK (std::isfinite (p.trimValue->load()), "trim %g", (double) p.trimValue->load());

    const auto& meter = p.learnEngine.loudness;

    for (int k = 0; k < LoudnessMeter::maxChannels; ++k)
        FUZZ_CHECK (std::isfinite (meter.shelfState[(size_t) k].z1) && std::isfinite (meter.shelfState[(size_t) k].z2)
                        && std::isfinite (meter.highPassState[(size_t) k].z1)
                        && std::isfinite (meter.highPassState[(size_t) k].z2),
                    "loudness filters of channel %d", k);

    FUZZ_CHECK (std::isfinite (meter.subBlockSum), "open loudness sub-block %g", meter.subBlockSum);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider in (data, size);
    constexpr double rates[] = { 48000.0, 44100.0, 96000.0, 8000.0, 192000.0, 22050.0, 1.0 };
    constexpr int blockSizes[] = { 512, 1, 7, 64, 256, 480, 1024, 4096 };

    NordavelProcessor p;
    nordavel::test::TestPlayHead head;
    head.mode = nordavel::test::TestPlayHead::Mode::playing;
    p.setPlayHead (&head);

    int channels = in.ConsumeBool() ? 2 : 1;
    FUZZ_CHECK (setLayout (p, channels), "layout of %d channels refused", channels);
    double rate = rates[in.ConsumeIntegralInRange<size_t> (0, std::size (rates) - 1)];
    int maxBlock = blockSizes[in.ConsumeIntegralInRange<size_t> (0, std::size (blockSizes) - 1)];
    p.prepareToPlay (rate, maxBlock);

    juce::AudioBuffer<float> buffer (channels, maxBlock);
    juce::AudioBuffer<float> input (channels, maxBlock);
    juce::MidiBuffer midi;
    uint64_t phase = 0;

    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step)
    {
        switch (in.ConsumeIntegralInRange (0, 11))
        {
            case 0: case 1: case 2: case 3:
            {
                const int n = in.ConsumeIntegralInRange (0, maxBlock);
                buffer.setSize (channels, n, false, false, true);
                fillBlock (in, buffer, n, phase);
                input.makeCopyOf (buffer, true);

                const bool postedBefore = p.autoFinishRequested.load();
                long allocations = 0;

                {
                    nordavel::test::AllocationWindow window;
                    p.processBlock (buffer, midi);
                    allocations = window.count();
                }

                // The one post per learn may allocate in the framework's queue.
                const bool posted = ! postedBefore && p.autoFinishRequested.load();
                FUZZ_CHECK (allocations == 0 || posted, "%ld allocations in a block", allocations);

                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        const float x = input.getSample (c, i);
                        const float y = buffer.getSample (c, i);
                        FUZZ_CHECK (! std::isfinite (x) || std::abs (x) > largestSafeSample || std::isfinite (y),
                                    "sample %d of channel %d: %g in, %g out", i, c, (double) x, (double) y);
                    }

                checkFinite (p);
                break;
            }

            case 4:
            {
                auto* trim = p.parameters.getParameter ("trim");
                trim->setValueNotifyingHost (in.ConsumeBool() ? in.ConsumeProbability<float>()
                                                               : (float) in.ConsumeIntegralInRange (0, 1));
                break;
            }

            case 5: p.parameters.getParameter ("phase")->setValueNotifyingHost (in.ConsumeBool() ? 1.0f : 0.0f); break;
            case 6: p.toggleLearn(); break;
            case 7: p.finishLearn(); checkFinite (p); break;
            case 8: p.handleUpdateNowIfNeeded(); checkFinite (p); break;

            case 9:
                head.mode = (nordavel::test::TestPlayHead::Mode) in.ConsumeIntegralInRange (0, 2);
                p.setPlayHead (in.ConsumeIntegralInRange (0, 7) == 0 ? nullptr : &head);
                break;

            case 10:
                p.snapTrimRequested = true;
                break;

            default:
            {
                // The host stops, may change the layout, and prepares again.
                p.releaseResources();
                const int wanted = in.ConsumeIntegralInRange (1, 3);

                if (setLayout (p, wanted))
                    channels = wanted;

                FUZZ_CHECK (wanted != 3 || p.getTotalNumInputChannels() == channels, "a 5.1 layout was taken");
                rate = rates[in.ConsumeIntegralInRange<size_t> (0, std::size (rates) - 1)];
                maxBlock = blockSizes[in.ConsumeIntegralInRange<size_t> (0, std::size (blockSizes) - 1)];
                p.prepareToPlay (rate, maxBlock);
                buffer.setSize (channels, maxBlock);
                input.setSize (channels, maxBlock);
                break;
            }
        }
    }

    p.setPlayHead (nullptr);
    return 0;
}
