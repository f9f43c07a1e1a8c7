#include "LoudnessMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #define NORDAVEL_LOUDNESS_SSE2 1
    #include <emmintrin.h>
#else
    #define NORDAVEL_LOUDNESS_SSE2 0
#endif

namespace
{
// Two doubles handled side by side: two interpolation phases, or the left and
// right channel of a filter stage. Every lane sees the same operations in the
// same order as a scalar evaluation, so the results are identical to it.
#if NORDAVEL_LOUDNESS_SSE2
struct Pair
{
    __m128d v;

    static Pair load (const double* aligned) noexcept { return { _mm_load_pd (aligned) }; }
    static Pair of (double lo, double hi) noexcept { return { _mm_set_pd (hi, lo) }; }
    static Pair zero() noexcept { return { _mm_setzero_pd() }; }
    double lo() const noexcept { return _mm_cvtsd_f64 (v); }
    double hi() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
    Pair abs() const noexcept { return { _mm_andnot_pd (_mm_set1_pd (-0.0), v) }; }

    // The larger of a and b; b when either is NaN, so NaNs never win.
    static Pair max (Pair a, Pair b) noexcept { return { _mm_max_pd (a.v, b.v) }; }
};

inline Pair operator+ (Pair a, Pair b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Pair operator- (Pair a, Pair b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Pair operator* (Pair a, Pair b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
#else
struct Pair
{
    double l, h;

    static Pair load (const double* aligned) noexcept { return { aligned[0], aligned[1] }; }
    static Pair of (double lo, double hi) noexcept { return { lo, hi }; }
    static Pair zero() noexcept { return { 0.0, 0.0 }; }
    double lo() const noexcept { return l; }
    double hi() const noexcept { return h; }
    Pair abs() const noexcept { return { std::abs (l), std::abs (h) }; }
    static Pair max (Pair a, Pair b) noexcept { return { a.l > b.l ? a.l : b.l, a.h > b.h ? a.h : b.h }; }
};

inline Pair operator+ (Pair a, Pair b) noexcept { return { a.l + b.l, a.h + b.h }; }
inline Pair operator- (Pair a, Pair b) noexcept { return { a.l - b.l, a.h - b.h }; }
inline Pair operator* (Pair a, Pair b) noexcept { return { a.l * b.l, a.h * b.h }; }
#endif

// The largest absolute value of the samples; NaNs are passed over.
float largestMagnitude (const float* samples, int n) noexcept
{
    int i = 0;
    float largest = 0.0f;

#if NORDAVEL_LOUDNESS_SSE2
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();

    for (; i + 8 <= n; i += 8)
    {
        // The running maximum is the second operand, so a NaN sample leaves it as it is.
        a = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (samples + i), magnitude), a);
        b = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (samples + i + 4), magnitude), b);
    }

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_max_ps (a, b));
    largest = std::max ({ lanes[0], lanes[1], lanes[2], lanes[3] });
#endif

    for (; i < n; ++i)
        largest = std::max (largest, std::abs (samples[i]));

    return largest;
}

// The interpolation filter tap by tap: row i holds tap i of phases 0 to 3,
// so one load gives two phases' coefficients.
struct TapMajorFilter
{
    alignas (16) double taps[LoudnessMeter::truePeakTaps][LoudnessMeter::truePeakPhases];
};

constexpr TapMajorFilter makeTapMajorFilter()
{
    TapMajorFilter f {};

    for (int i = 0; i < LoudnessMeter::truePeakTaps; ++i)
        for (int p = 0; p < LoudnessMeter::truePeakPhases; ++p)
            f.taps[i][p] = LoudnessMeter::truePeakFilter[p][i];

    return f;
}

constexpr TapMajorFilter tapMajorFilter = makeTapMajorFilter();

// The largest sum of absolute taps over the four phases, raised by a margin far
// above the rounding of a 12-term sum: no computed interpolated value exceeds
// it times the largest absolute input sample under the taps.
constexpr double largestAbsoluteTapSum()
{
    double largest = 0.0;

    for (const auto& phase : LoudnessMeter::truePeakFilter)
    {
        double sum = 0.0;

        for (const double tap : phase)
            sum += tap < 0.0 ? -tap : tap;

        largest = sum > largest ? sum : largest;
    }

    return largest;
}

constexpr double truePeakGainBound = largestAbsoluteTapSum() * (1.0 + 1e-9);

struct PairCoefficients
{
    Pair b0, b1, b2, a1, a2;

    explicit PairCoefficients (const LoudnessMeter::BiquadCoefficients& c) noexcept
        : b0 (Pair::of (c.b0, c.b0)), b1 (Pair::of (c.b1, c.b1)), b2 (Pair::of (c.b2, c.b2)),
          a1 (Pair::of (c.a1, c.a1)), a2 (Pair::of (c.a2, c.a2))
    {
    }
};

// Calls visit (i) for every bin from first on whose count is not zero, in bin
// order. Most bins are empty, so runs of eight empty bins are passed at once.
template <typename Visit>
void forEachOccupiedBin (const uint32_t* counts, int first, Visit&& visit) noexcept
{
    constexpr int run = 8;
    int i = std::max (0, first);

    for (; i < LoudnessMeter::numBins && i % run != 0; ++i)
        if (counts[i] != 0)
            visit (i);

    for (; i + run <= LoudnessMeter::numBins; i += run)
    {
        uint64_t words[run / 2];
        std::memcpy (words, counts + i, sizeof (words));

        if ((words[0] | words[1] | words[2] | words[3]) == 0)
            continue;

        for (int j = i; j < i + run; ++j)
            if (counts[j] != 0)
                visit (j);
    }

    for (; i < LoudnessMeter::numBins; ++i)
        if (counts[i] != 0)
            visit (i);
}

// The first bin whose edge (i) is above the gate (strictly, or at or above it
// when inclusive). The edges rise with i. The last bin has no upper bound, so
// it is never left out whole: a programme at +20 LUFS and above, all of it in
// that bin, still reads its loudness instead of none.
template <typename Edge>
int firstBinAbove (double gate, bool inclusive, Edge&& edge) noexcept
{
    const auto passes = [&] (int i) { return inclusive ? edge (i) >= gate : edge (i) > gate; };
    const double guess = (gate - LoudnessMeter::binFloorLufs) / LoudnessMeter::binWidthLu;

    int i = 0;

    if (guess > (double) (LoudnessMeter::numBins - 1))
        i = LoudnessMeter::numBins - 1;
    else if (guess > 0.0)
        i = (int) guess;

    while (i > 0 && passes (i - 1))
        --i;

    while (i < LoudnessMeter::numBins - 1 && ! passes (i))
        ++i;

    return i;
}
} // namespace

LoudnessMeter::LoudnessMeter()
{
    prepare (48000.0);
}

LoudnessMeter::BiquadCoefficients LoudnessMeter::shelfFor (double fs) noexcept
{
    const double K = std::tan (5284.078578647628 / fs);   // pi x 1681.974450955533 Hz
    const double Vh = std::pow (10.0, 0.19999219269866736);  // +3.999843853973347 dB
    const double Vb = std::pow (Vh, 0.4996667741545416);
    const double Q = 0.7071752369554196;
    const double a0 = (K / Q + 1.0) + K * K;

    BiquadCoefficients c;
    c.b0 = ((Vb * K / Q + Vh) + K * K) / a0;
    c.b1 = 2.0 * (K * K - Vh) / a0;
    c.b2 = ((Vh - Vb * K / Q) + K * K) / a0;
    c.a1 = 2.0 * (K * K - 1.0) / a0;
    c.a2 = ((1.0 - K / Q) + K * K) / a0;
    return c;
}

LoudnessMeter::BiquadCoefficients LoudnessMeter::highPassFor (double fs) noexcept
{
    const double K = std::tan (119.8061151453059 / fs);   // pi x 38.13547087602444 Hz
    const double Q = 0.5003270373238773;
    const double a0 = (K / Q + 1.0) + K * K;

    BiquadCoefficients c;
    c.b0 = 1.0;
    c.b1 = -2.0;
    c.b2 = 1.0;
    c.a1 = 2.0 * (K * K - 1.0) / a0;
    c.a2 = ((1.0 - K / Q) + K * K) / a0;
    return c;
}

void LoudnessMeter::prepare (double newSampleRate)
{
    channels = maxChannels;
    sampleRate = newSampleRate;

    shelf = shelfFor (sampleRate);
    highPass = highPassFor (sampleRate);

    subBlockLength = std::max (1, (int) std::lround (subBlockSeconds * sampleRate));
    subBlockCount = 0;
    subBlockSum = 0.0;

    // assign () keeps the storage once it exists, so only the first prepare allocates.
    ring.assign (ringSize, 0.0);
    ringWrite = 0;
    ringFill = 0;

    momentaryHistogram.assign (numBins, 0u);
    momentaryEnergy.assign (numBins, 0.0);
    shortTermHistogram.assign (numBins, 0u);
    binEnergy.resize (numBins);

    for (int i = 0; i < numBins; ++i)
        binEnergy[(size_t) i] = std::pow (10.0, binCentre (i) / 10.0);

    // With no open sub-block, the reset also sets subBlocksSinceReset to 0.
    takeReset();

    resetRequested.store (false);
    momentaryLufs = noLoudness;
    shortTermLufs = noLoudness;
}

// Audio thread. Clears the statistics of the last learn; the ring and the open
// sub-block stay, so momentary and short-term readings continue.
void LoudnessMeter::takeReset() noexcept
{
    std::fill (momentaryHistogram.begin(), momentaryHistogram.end(), 0u);
    std::fill (momentaryEnergy.begin(), momentaryEnergy.end(), 0.0);
    std::fill (shortTermHistogram.begin(), shortTermHistogram.end(), 0u);

    integratedLufs = noLoudness;
    loudnessRangeLu = noLoudness;
    maxMomentaryLufs = noLoudness;
    maxShortTermLufs = noLoudness;
    truePeakDbtp = noLoudness;
    maxTruePeak = 0.0;
    measuredSamples = 0;
    measuredSeconds = 0.0;

    // The open sub-block began before the reset: it closes without counting.
    subBlocksSinceReset = subBlockCount > 0 ? -1 : 0;

    shelfState = {};
    highPassState = {};
    truePeakHistory = {};
    truePeakWrite = {};
}

// Audio thread.
void LoudnessMeter::process (const float* const* input, int numChannels, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (resetRequested.exchange (false))
        takeReset();

    const int measured = input != nullptr ? std::min (channels, numChannels) : 0;

    if (measured >= 2)
        measure<2> (input, numSamples);
    else if (measured == 1)
        measure<1> (input, numSamples);
    else
        measure<0> (input, numSamples);

    measuredSeconds = (double) measuredSamples / sampleRate;
}

// Audio thread. The sample loop with the filter state, the true-peak maxima
// and the open sub-block's sum held in locals; the fields are written back
// before a sub-block closes and at the end.
template <int numChannelsMeasured>
void LoudnessMeter::measure (const float* const* input, int numSamples) noexcept
{
    constexpr int C = numChannelsMeasured;

    if constexpr (C == 0)
    {
        // No channel: time passes with no energy.
        for (int done = 0; done < numSamples;)
        {
            const int run = std::min (numSamples - done, std::max (1, subBlockLength - subBlockCount));
            subBlockCount += run;
            measuredSamples += run;
            done += run;

            if (subBlockCount >= subBlockLength)
                closeSubBlock();
        }
    }
    else
    {
        constexpr int history = truePeakTaps - 1;
        constexpr int chunk = 256;

        // Per channel: the 11 samples before the chunk, then the chunk, oldest
        // first, each sample stored twice so that one aligned load gives it
        // to two phases.
        alignas (16) double window[(size_t) C][2 * (history + chunk)];

        for (int k = 0; k < C; ++k)
            for (int t = 0; t < history; ++t)
            {
                const double x = truePeakHistory[(size_t) k][(size_t) ((truePeakWrite[(size_t) k] + 1 + t) % truePeakTaps)];
                window[k][2 * t] = x;
                window[k][2 * t + 1] = x;
            }

        Pair taps01[truePeakTaps], taps23[truePeakTaps];

        for (int i = 0; i < truePeakTaps; ++i)
        {
            taps01[i] = Pair::load (&tapMajorFilter.taps[i][0]);
            taps23[i] = Pair::load (&tapMajorFilter.taps[i][2]);
        }

        const PairCoefficients s (shelf), h (highPass);

        // Lane 0 is the first channel, lane 1 the second; with one channel
        // lane 1 runs on zeros and is never stored.
        Pair s1 = Pair::of (shelfState[0].z1, C == 2 ? shelfState[1].z1 : 0.0);
        Pair s2 = Pair::of (shelfState[0].z2, C == 2 ? shelfState[1].z2 : 0.0);
        Pair h1 = Pair::of (highPassState[0].z1, C == 2 ? highPassState[1].z1 : 0.0);
        Pair h2 = Pair::of (highPassState[0].z2, C == 2 ? highPassState[1].z2 : 0.0);

        Pair peak01 = Pair::zero(), peak23 = Pair::zero();
        double peakSoFar = maxTruePeak;

        for (int done = 0; done < numSamples;)
        {
            const int n = std::min (chunk, numSamples - done);
            double largestInput = 0.0;

            for (int k = 0; k < C; ++k)
            {
                for (int t = 0; t < history; ++t)
                    largestInput = std::max (largestInput, std::abs (window[k][2 * t]));

                largestInput = std::max (largestInput, (double) largestMagnitude (input[k] + done, n));

                for (int t = 0; t < n; ++t)
                {
                    const double x = (double) input[k][done + t];
                    window[k][2 * (history + t)] = x;
                    window[k][2 * (history + t) + 1] = x;
                }
            }

            // No interpolated value of this chunk can exceed largestInput times
            // the filter's largest absolute tap sum, so when that bound stays
            // at or below the peak so far, the dot products can change nothing.
            const bool truePeakCanRise = largestInput * truePeakGainBound > peakSoFar;

            const auto runSamples = [&] (auto withTruePeak, int from, int to) {
                double sum = subBlockSum;

                for (int j = from; j < to; ++j)
                {
                    if constexpr (decltype (withTruePeak)::value)
                    {
                        for (int k = 0; k < C; ++k)
                        {
                            // Four 12-tap sums, two phases per pair, each summed from the newest sample back.
                            const double* newest = &window[k][2 * (history + j)];
                            const Pair x0 = Pair::load (newest);
                            Pair y01 = taps01[0] * x0;
                            Pair y23 = taps23[0] * x0;

                            for (int i = 1; i < truePeakTaps; ++i)
                            {
                                const Pair xi = Pair::load (newest - 2 * i);
                                y01 = y01 + taps01[i] * xi;
                                y23 = y23 + taps23[i] * xi;
                            }

                            peak01 = Pair::max (y01.abs(), peak01);
                            peak23 = Pair::max (y23.abs(), peak23);
                        }
                    }

                    const Pair x = Pair::of (window[0][2 * (history + j)], C == 2 ? window[C - 1][2 * (history + j)] : 0.0);

                    const Pair y1 = s.b0 * x + s1;
                    s1 = (s.b1 * x - s.a1 * y1) + s2;
                    s2 = s.b2 * x - s.a2 * y1;

                    const Pair y2 = h.b0 * y1 + h1;
                    h1 = (h.b1 * y1 - h.a1 * y2) + h2;
                    h2 = h.b2 * y1 - h.a2 * y2;

                    const Pair e = y2 * y2;
                    sum += C == 2 ? e.lo() + e.hi() : e.lo();
                }

                subBlockSum = sum;
            };

            for (int t = 0; t < n;)
            {
                const int run = std::min (n - t, std::max (1, subBlockLength - subBlockCount));

                if (truePeakCanRise)
                    runSamples (std::true_type {}, t, t + run);
                else
                    runSamples (std::false_type {}, t, t + run);

                subBlockCount += run;
                measuredSamples += run;
                t += run;

                if (subBlockCount >= subBlockLength)
                    closeSubBlock();
            }

            const Pair chunkPeak = Pair::max (peak01, peak23);
            peakSoFar = std::max ({ peakSoFar, chunkPeak.lo(), chunkPeak.hi() });

            // The ring keeps the last 12 samples where a sample-by-sample write would have put them.
            for (int k = 0; k < C; ++k)
            {
                auto& ringOfChannel = truePeakHistory[(size_t) k];
                const int w = (truePeakWrite[(size_t) k] + n) % truePeakTaps;

                for (int back = 1; back <= truePeakTaps; ++back)
                    ringOfChannel[(size_t) ((w - back + truePeakTaps) % truePeakTaps)] = window[k][2 * (history + n - back)];

                truePeakWrite[(size_t) k] = w;
                std::memmove (window[k], window[k] + 2 * n, sizeof (double) * 2 * history);
            }

            done += n;
        }

        shelfState[0] = { s1.lo(), s2.lo() };
        highPassState[0] = { h1.lo(), h2.lo() };

        if constexpr (C == 2)
        {
            shelfState[1] = { s1.hi(), s2.hi() };
            highPassState[1] = { h1.hi(), h2.hi() };
        }

        recoverFromNonFinite (C);

        if (peakSoFar > maxTruePeak)
        {
            maxTruePeak = peakSoFar;
            truePeakDbtp = (float) (20.0 * std::log10 (peakSoFar));
        }
    }
}

// After each block: one NaN or infinite sample would leave the filters and
// the open sub-block NaN for good, so they start again from rest.
void LoudnessMeter::recoverFromNonFinite (int numChannelsMeasured) noexcept
{
    for (int k = 0; k < numChannelsMeasured; ++k)
    {
        auto& s = shelfState[(size_t) k];
        auto& h = highPassState[(size_t) k];

        if (! (std::isfinite (s.z1) && std::isfinite (s.z2) && std::isfinite (h.z1) && std::isfinite (h.z2)))
        {
            s = {};
            h = {};
        }
    }

    if (! std::isfinite (subBlockSum))
        subBlockSum = 0.0;
}

double LoudnessMeter::loudnessOf (double meanEnergy) noexcept
{
    return meanEnergy > 0.0 ? 10.0 * std::log10 (meanEnergy) + loudnessOffsetDb
                            : -std::numeric_limits<double>::infinity();
}

int LoudnessMeter::binOf (double lufs) noexcept
{
    const double position = std::trunc ((lufs - binFloorLufs) * 100.0);

    if (! (position > 0.0))
        return 0;

    return position >= (double) (numBins - 1) ? numBins - 1 : (int) position;
}

double LoudnessMeter::ringMean (int count) const noexcept
{
    if (subBlockLength < 1 || count < 1)
        return 0.0;

    count = std::min (count, ringSize);

    // Newest to oldest: back from ringWrite, then round from the end.
    double sum = 0.0;
    const int fromNewest = std::min (count, ringWrite);

    for (int i = ringWrite - 1; i >= ringWrite - fromNewest; --i)
        sum += ring[(size_t) i];

    for (int i = ringSize - 1; i >= ringSize - (count - fromNewest); --i)
        sum += ring[(size_t) i];

    return sum / ((double) count * (double) subBlockLength);
}

// Audio thread.
void LoudnessMeter::closeSubBlock() noexcept
{
    constexpr int shortTermSubBlocks = ringSize;

    ring[(size_t) ringWrite] = subBlockSum;
    ringWrite = (ringWrite + 1) % ringSize;
    ringFill = std::min (ringSize, ringFill + 1);
    subBlocksSinceReset += 1;

    const double momentaryEnergy400 = ringFill >= momentarySubBlocks ? ringMean (momentarySubBlocks) : 0.0;
    const double shortTermEnergy = ringFill >= shortTermSubBlocks ? ringMean (shortTermSubBlocks) : 0.0;

    momentaryLufs = ringFill >= momentarySubBlocks ? (float) loudnessOf (momentaryEnergy400) : noLoudness;
    shortTermLufs = ringFill >= shortTermSubBlocks ? (float) loudnessOf (shortTermEnergy) : noLoudness;

    if (std::not_equal_to<> {} (momentaryLufs, noLoudness) && subBlocksSinceReset >= momentarySubBlocks && momentaryLufs > maxMomentaryLufs)
        maxMomentaryLufs = momentaryLufs;

    if (std::not_equal_to<> {} (shortTermLufs, noLoudness) && subBlocksSinceReset >= shortTermSubBlocks && shortTermLufs > maxShortTermLufs)
        maxShortTermLufs = shortTermLufs;

    if (subBlocksSinceReset >= momentarySubBlocks
        && (subBlocksSinceReset - momentarySubBlocks) % gatingStepSubBlocks == 0)
    {
        // The absolute gate leaves out a gating block of exactly -70 LUFS but keeps such a 3 s value.
        if (momentaryEnergy400 > 0.0)
        {
            const double lufs = 10.0 * std::log10 (momentaryEnergy400) + loudnessOffsetDb;

            if (lufs > absoluteGateLufs)
            {
                const auto bin = (size_t) binOf (lufs);
                momentaryHistogram[bin] += 1;
                momentaryEnergy[bin] += momentaryEnergy400;
            }
        }

        if (subBlocksSinceReset >= shortTermSubBlocks && shortTermEnergy > 0.0)
        {
            const double lufs = 10.0 * std::log10 (shortTermEnergy) + loudnessOffsetDb;

            if (lufs >= absoluteGateLufs)
                shortTermHistogram[(size_t) binOf (lufs)] += 1;
        }

        updateIntegratedAndRange();
    }

    subBlockCount = 0;
    subBlockSum = 0.0;
}

// Audio thread, every 100 ms. Empty bins add nothing to any sum, so they are skipped.
void LoudnessMeter::updateIntegratedAndRange() noexcept
{
    {
        uint64_t count = 0;
        double energy = 0.0;

        forEachOccupiedBin (momentaryHistogram.data(), 0, [&] (int i) {
            count += momentaryHistogram[(size_t) i];
            energy += momentaryEnergy[(size_t) i];
        });

        if (count == 0)
        {
            integratedLufs = noLoudness;
        }
        else
        {
            const double gate = 10.0 * std::log10 (energy / (double) count) + loudnessOffsetDb + integratedRelativeGateLu;

            // The bin that holds the gate is left out whole.
            const int first = firstBinAbove (gate, false, binLowerEdge);
            uint64_t gatedCount = 0;
            double gatedEnergy = 0.0;

            forEachOccupiedBin (momentaryHistogram.data(), first, [&] (int i) {
                gatedCount += momentaryHistogram[(size_t) i];
                gatedEnergy += momentaryEnergy[(size_t) i];
            });

            integratedLufs = gatedCount > 0 ? (float) (10.0 * std::log10 (gatedEnergy / (double) gatedCount) + loudnessOffsetDb)
                                            : noLoudness;
        }
    }

    uint64_t count = 0;
    double energy = 0.0;

    forEachOccupiedBin (shortTermHistogram.data(), 0, [&] (int i) {
        count += shortTermHistogram[(size_t) i];
        energy += (double) shortTermHistogram[(size_t) i] * binEnergy[(size_t) i];
    });

    if (count == 0)
    {
        loudnessRangeLu = noLoudness;
        return;
    }

    // Bin-centre powers are already loudness, so no calibration offset here.
    const double gate = 10.0 * std::log10 (energy / (double) count) + rangeRelativeGateLu;
    const int first = firstBinAbove (gate, true, binCentre);
    uint64_t gatedCount = 0;

    forEachOccupiedBin (shortTermHistogram.data(), first, [&] (int i) { gatedCount += shortTermHistogram[(size_t) i]; });

    if (gatedCount == 0)
    {
        loudnessRangeLu = noLoudness;
        return;
    }

    const auto lowRank = (uint64_t) std::llround ((double) (gatedCount - 1) * rangeLowPercentile);
    const auto highRank = (uint64_t) std::llround ((double) (gatedCount - 1) * rangeHighPercentile);

    uint64_t below = 0;
    bool haveLow = false, haveHigh = false;
    float low = 0.0f, high = 0.0f;

    forEachOccupiedBin (shortTermHistogram.data(), first, [&] (int i) {
        const uint64_t n = shortTermHistogram[(size_t) i];

        if (! haveLow && below + n > lowRank)
        {
            low = (float) binCentre (i);
            haveLow = true;
        }

        if (! haveHigh && below + n > highRank)
        {
            high = (float) binCentre (i);
            haveHigh = true;
        }

        below += n;
    });

    loudnessRangeLu = high - low;
}
