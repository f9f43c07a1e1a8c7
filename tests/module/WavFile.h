#pragma once

#include <string>
#include <vector>

namespace moduletest
{

// A WAV file's audio as float channels. Reads 16/24/32-bit PCM and 32-bit
// float (plain or extensible); writes 32-bit float.
struct Wav
{
    double sampleRate = 48000.0;
    std::vector<std::vector<float>> channels;

    size_t numSamples() const { return channels.empty() ? 0 : channels[0].size(); }
};

bool readWav (const std::string& path, Wav& wav, std::string& error);
bool writeWav (const std::string& path, const Wav& wav);

} // namespace moduletest
