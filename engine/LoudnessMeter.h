#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

// Loudness of the learn's input after ITU-R BS.1770-4: momentary (400 ms),
// short-term (3 s) and gated integrated loudness, loudness range after
// EBU Tech 3342, and the 4x interpolated true peak.
//
// The gating blocks and the short-term values are kept as counts in fixed
// histograms of 0.01 LU bins, so memory does not grow with the length of a
// measurement. Audio thread, apart from construction and prepare; every field
// is touched under the processor's learn lock, resetRequested excepted.
struct LoudnessMeter
{
    // a0 normalised to 1.
    struct BiquadCoefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    // Transposed direct form II.
    struct BiquadState
    {
        double z1 = 0.0, z2 = 0.0;
    };

    static constexpr int maxChannels = 2;
    static constexpr int ringSize = 300;               // 3 s of 10 ms sub-blocks
    static constexpr int momentarySubBlocks = 40;      // 400 ms
    static constexpr int gatingStepSubBlocks = 10;     // a gating block every 100 ms
    static constexpr int numBins = 8001;               // 0.01 LU from -70 up to +10 LUFS and above
    static constexpr int truePeakTaps = 12;
    static constexpr int truePeakPhases = 4;
    static constexpr double binWidthLu = 0.01;
    static constexpr double binFloorLufs = -70.0;
    static constexpr double binHalfWidthLu = 0.005;
    static constexpr double absoluteGateLufs = -70.0;
    static constexpr double integratedRelativeGateLu = -10.0;
    static constexpr double rangeRelativeGateLu = -20.0;
    static constexpr double rangeLowPercentile = 0.1;
    static constexpr double rangeHighPercentile = 0.95;
    static constexpr double loudnessOffsetDb = -0.691;  // BS.1770 calibration of the K-weighted power
    static constexpr double subBlockSeconds = 0.01;
    static constexpr float noLoudness = -std::numeric_limits<float>::infinity();

    // The 48 coefficients of the interpolating filter of ITU-R BS.1770-4,
    // Annex 2, as four phases of twelve taps; tap 0 weighs the newest sample.
    static constexpr double truePeakFilter[truePeakPhases][truePeakTaps] = {
        { 0.0017089843750, 0.0109863281250, -0.0196533203125, 0.0332031250000, -0.0594482421875, 0.1373291015625,
          0.9721679687500, -0.1022949218750, 0.0476074218750, -0.0266113281250, 0.0148925781250, -0.0083007812500 },
        { -0.0291748046875, 0.0292968750000, -0.0517578125000, 0.0891113281250, -0.1665039062500, 0.4650878906250,
          0.7797851562500, -0.2003173828125, 0.1015625000000, -0.0582275390625, 0.0330810546875, -0.0189208984375 },
        { -0.0189208984375, 0.0330810546875, -0.0582275390625, 0.1015625000000, -0.2003173828125, 0.7797851562500,
          0.4650878906250, -0.1665039062500, 0.0891113281250, -0.0517578125000, 0.0292968750000, -0.0291748046875 },
        { -0.0083007812500, 0.0148925781250, -0.0266113281250, 0.0476074218750, -0.1022949218750, 0.9721679687500,
          0.1373291015625, -0.0594482421875, 0.0332031250000, -0.0196533203125, 0.0109863281250, 0.0017089843750 }
    };

    double sampleRate = 48000.0;
    int channels = maxChannels;
    BiquadCoefficients shelf;
    BiquadCoefficients highPass;
    std::array<BiquadState, maxChannels> shelfState {};
    std::array<BiquadState, maxChannels> highPassState {};
    int subBlockLength = 0;
    int subBlockCount = 0;
    double subBlockSum = 0.0;
    std::vector<double> ring;
    int ringWrite = 0;
    int ringFill = 0;
    int subBlocksSinceReset = 0;
    std::vector<uint32_t> momentaryHistogram;
    std::vector<double> momentaryEnergy;
    std::vector<uint32_t> shortTermHistogram;
    std::vector<double> binEnergy;
    std::array<std::array<double, truePeakTaps>, maxChannels> truePeakHistory {};
    std::array<int, maxChannels> truePeakWrite {};
    double maxTruePeak = 0.0;
    std::atomic<bool> resetRequested { false };
    float momentaryLufs = noLoudness;
    float shortTermLufs = noLoudness;
    float integratedLufs = noLoudness;
    float loudnessRangeLu = noLoudness;
    float maxMomentaryLufs = noLoudness;
    float maxShortTermLufs = noLoudness;
    float truePeakDbtp = noLoudness;
    double measuredSeconds = 0.0;
    int64_t measuredSamples = 0;

    LoudnessMeter();

    // Allocates on the first call only; later calls refill.
    void prepare (double newSampleRate);

    // Audio thread.
    void process (const float* const* input, int numChannels, int numSamples) noexcept;

    void closeSubBlock() noexcept;
    double ringMean (int count) const noexcept;
    void updateIntegratedAndRange() noexcept;

    // Loudness of a mean K-weighted energy per sample; -inf for no energy.
    static double loudnessOf (double meanEnergy) noexcept;
    // The histogram bin of a loudness, 0 to numBins - 1.
    static int binOf (double lufs) noexcept;
    static double binLowerEdge (int bin) noexcept { return bin * binWidthLu + binFloorLufs; }
    static double binCentre (int bin) noexcept { return bin * binWidthLu + binFloorLufs + binHalfWidthLu; }

    static BiquadCoefficients shelfFor (double sampleRate) noexcept;
    static BiquadCoefficients highPassFor (double sampleRate) noexcept;

private:
    void takeReset() noexcept;
    void recoverFromNonFinite (int numChannelsMeasured) noexcept;
    template <int numChannelsMeasured>
    void measure (const float* const* input, int numSamples) noexcept;
};
