#include "WavFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace moduletest
{

static uint32_t le32 (const unsigned char* p) { return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24); }
static uint16_t le16 (const unsigned char* p) { return (uint16_t) (p[0] | (p[1] << 8)); }

bool readWav (const std::string& path, Wav& wav, std::string& error)
{
    std::ifstream in (path, std::ios::binary);
    const std::vector<unsigned char> data ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    if (data.size() < 12 || std::memcmp (data.data(), "RIFF", 4) != 0 || std::memcmp (data.data() + 8, "WAVE", 4) != 0)
    {
        error = "not a RIFF WAVE file: " + path;
        return false;
    }

    uint16_t format = 0, numChannels = 0, bits = 0;
    const unsigned char* samples = nullptr;
    size_t dataSize = 0;

    for (size_t pos = 12; pos + 8 <= data.size();)
    {
        const auto* chunk = data.data() + pos;
        const auto size = (size_t) le32 (chunk + 4);
        const auto* body = chunk + 8;

        if (pos + 8 + size > data.size())
            break;

        if (std::memcmp (chunk, "fmt ", 4) == 0 && size >= 16)
        {
            format = le16 (body);
            numChannels = le16 (body + 2);
            wav.sampleRate = le32 (body + 4);
            bits = le16 (body + 14);

            if (format == 0xfffe && size >= 26)
                format = le16 (body + 24);   // the sub-format's first two bytes
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            samples = body;
            dataSize = size;
        }

        pos += 8 + size + (size & 1);
    }

    if (samples == nullptr || numChannels == 0 || ! ((format == 3 && bits == 32) || (format == 1 && (bits == 16 || bits == 24 || bits == 32))))
    {
        error = "unsupported WAV layout in " + path;
        return false;
    }

    const auto bytesPerSample = (size_t) bits / 8;
    const auto frames = dataSize / (bytesPerSample * numChannels);
    wav.channels.assign (numChannels, std::vector<float> (frames));

    for (size_t i = 0; i < frames; ++i)
    {
        for (size_t c = 0; c < numChannels; ++c)
        {
            const auto* p = samples + (i * numChannels + c) * bytesPerSample;
            float x = 0;

            if (format == 3)
                std::memcpy (&x, p, 4);
            else if (bits == 16)
                x = (float) (int16_t) le16 (p) / 32768.0f;
            else if (bits == 24)
                x = (float) ((int32_t) (((uint32_t) p[0] << 8) | ((uint32_t) p[1] << 16) | ((uint32_t) p[2] << 24)) >> 8) / 8388608.0f;
            else
                x = (float) ((double) (int32_t) le32 (p) / 2147483648.0);

            wav.channels[c][i] = x;
        }
    }

    return true;
}

static void put32 (std::ofstream& out, uint32_t v) { const unsigned char b[] = { (unsigned char) v, (unsigned char) (v >> 8), (unsigned char) (v >> 16), (unsigned char) (v >> 24) }; out.write ((const char*) b, 4); }
static void put16 (std::ofstream& out, uint16_t v) { const unsigned char b[] = { (unsigned char) v, (unsigned char) (v >> 8) }; out.write ((const char*) b, 2); }

bool writeWav (const std::string& path, const Wav& wav)
{
    std::ofstream out (path, std::ios::binary);
    const auto numChannels = (uint16_t) wav.channels.size();
    const auto dataSize = (uint32_t) (wav.numSamples() * numChannels * 4);

    out.write ("RIFF", 4);
    put32 (out, 36 + dataSize);
    out.write ("WAVEfmt ", 8);
    put32 (out, 16);
    put16 (out, 3);   // IEEE float
    put16 (out, numChannels);
    put32 (out, (uint32_t) wav.sampleRate);
    put32 (out, (uint32_t) wav.sampleRate * numChannels * 4);
    put16 (out, (uint16_t) (numChannels * 4));
    put16 (out, 32);
    out.write ("data", 4);
    put32 (out, dataSize);

    for (size_t i = 0; i < wav.numSamples(); ++i)
        for (auto& channel : wav.channels)
            out.write (reinterpret_cast<const char*> (&channel[i]), 4);

    return out.good();
}

} // namespace moduletest
