#include "TestSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace nordavelhost
{

Programme makeTone (const ToneSettings& settings)
{
    Programme p;
    p.sampleRate = settings.sampleRate;

    const auto numSamples = (int) std::lround (settings.seconds * settings.sampleRate);
    const auto amplitude = std::pow (10.0, settings.levelDbfs / 20.0);
    const auto increment = juce::MathConstants<double>::twoPi * settings.frequency / settings.sampleRate;

    p.audio.setSize (settings.numChannels, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = (float) (amplitude * std::sin (increment * (double) i));

        for (int c = 0; c < settings.numChannels; ++c)
            p.audio.setSample (c, i, x);
    }

    return p;
}

bool readWav (const juce::File& file, Programme& programme, juce::String& error)
{
    auto stream = file.createInputStream();

    if (stream == nullptr)
    {
        error = "cannot open " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
    {
        error = "cannot read WAV file " + file.getFullPathName();
        return false;
    }

    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "the WAV file must be mono or stereo";
        return false;
    }

    programme.sampleRate = reader->sampleRate;
    programme.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&programme.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return true;
}

// Written by hand: JUCE 8 deprecates the writer factory that JUCE 7 has, and
// a plain IEEE-float WAV is a few lines.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (out.failedToOpen())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    constexpr int bytesPerSample = 4;
    const auto numChannels = audio.getNumChannels();
    const auto dataBytes = numChannels * audio.getNumSamples() * bytesPerSample;

    out.write ("RIFF", 4);
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3);   // IEEE float
    out.writeShort ((short) numChannels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) sampleRate * numChannels * bytesPerSample);
    out.writeShort ((short) (numChannels * bytesPerSample));
    out.writeShort (8 * bytesPerSample);
    out.write ("data", 4);
    out.writeInt (dataBytes);

    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < numChannels; ++c)
            out.writeFloat (audio.getSample (c, i));

    out.flush();

    if (out.getStatus().failed())
    {
        error = "writing " + file.getFullPathName() + " failed: " + out.getStatus().getErrorMessage();
        return false;
    }

    return true;
}

double levelVu (const juce::AudioBuffer<float>& audio)
{
    const auto numChannels = audio.getNumChannels();
    const auto numSamples = audio.getNumSamples();

    if (numChannels == 0 || numSamples == 0)
        return -100.0;

    double sum = 0.0;

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            sum += (double) audio.getSample (c, i) * (double) audio.getSample (c, i);

    const auto meanSquare = sum / ((double) numChannels * (double) numSamples);

    if (meanSquare <= 1e-20)
        return -100.0;

    return 10.0 * std::log10 (meanSquare) + 3.0103 + 18.0;
}

double peakDbfs (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;

    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = juce::jmax (peak, audio.getMagnitude (c, 0, audio.getNumSamples()));

    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -100.0;
}

} // namespace nordavelhost
