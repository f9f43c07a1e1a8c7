#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace nordavelhost
{

// Audio to feed through the plug-in, with its sample rate.
struct Programme
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 48000.0;
};

struct ToneSettings
{
    double sampleRate = 48000.0;
    int numChannels = 2;
    double seconds = 3.0;
    double frequency = 1000.0;
    double levelDbfs = -18.0;   // sine peak in dBFS; -18 reads 0 VU
};

Programme makeTone (const ToneSettings& settings);

bool readWav (const juce::File& file, Programme& programme, juce::String& error);

// 32-bit float WAV, so a render can be compared sample by sample.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);

// 10 * log10 (mean square over samples and channels) + 3.0103 + 18; -100 for silence.
double levelVu (const juce::AudioBuffer<float>& audio);

// Largest absolute sample in dBFS; -100 for silence.
double peakDbfs (const juce::AudioBuffer<float>& audio);

} // namespace nordavelhost
