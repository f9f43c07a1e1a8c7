#include "VexmoorTheme.h"

#include "FontAdapter.h"

#include "BinaryData.h"

#include <cmath>

namespace VexmoorTheme
{
    const juce::Colour accentColour { palette::accent };
    const juce::Colour mutedTextColour { palette::mutedText };

    namespace detail
    {
        TypefaceReleaser* TypefaceReleaser::instance = nullptr;

        TypefaceReleaser::~TypefaceReleaser()
        {
            for (auto* slot : { &regularTypeface(), &boldTypeface(), &monoTypeface() })
            {
                auto held = std::move (*slot);
                *slot = nullptr;
                held = nullptr;
            }

            instance = nullptr;
        }
    }

    namespace
    {
        constexpr float minimumFontHeight = 10.0f;

        // NaN compares false and so also gives the minimum.
        float limitedHeight (float height)
        {
            return height > minimumFontHeight ? height : minimumFontHeight;
        }

        // Message thread.
        void loadInto (juce::Typeface::Ptr& slot, const char* data, int size)
        {
            if (detail::TypefaceReleaser::instance == nullptr)
                detail::TypefaceReleaser::instance = new detail::TypefaceReleaser();

            auto loaded = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
            auto previous = std::move (slot);
            slot = std::move (loaded);
            previous = nullptr;
        }
    }

    // Each slot is released at unload by its static's destructor.
    juce::Typeface::Ptr& regularTypeface()
    {
        static juce::Typeface::Ptr slot;
        return slot;
    }

    juce::Typeface::Ptr& boldTypeface()
    {
        static juce::Typeface::Ptr slot;
        return slot;
    }

    juce::Typeface::Ptr& monoTypeface()
    {
        static juce::Typeface::Ptr slot;
        return slot;
    }

    void loadBoldTypeface()
    {
        loadInto (boldTypeface(), BinaryData::NotoSansJPBoldSubset_ttf, BinaryData::NotoSansJPBoldSubset_ttfSize);
    }

    void loadMonoTypeface()
    {
        loadInto (monoTypeface(), BinaryData::JetBrainsMonoRegular_ttf, BinaryData::JetBrainsMonoRegular_ttfSize);
    }

    TypefaceLoader::TypefaceLoader()
    {
        loadInto (regularTypeface(), BinaryData::NotoSansJPSubset_ttf, BinaryData::NotoSansJPSubset_ttfSize);
        loadBoldTypeface();
        loadMonoTypeface();
    }

    juce::Font regularFont (float height)
    {
        const auto h = limitedHeight (height);

        if (auto& face = regularTypeface(); face != nullptr)
            return detail::makeFont (face, h);

        return detail::makeFont (juce::Font::getDefaultSansSerifFontName(), h, juce::Font::plain);
    }

    juce::Font boldFont (float height)
    {
        const auto h = limitedHeight (height);

        if (auto& face = boldTypeface(); face != nullptr)
            return detail::makeFont (face, h);

        if (auto& face = regularTypeface(); face != nullptr)
        {
            auto font = detail::makeFont (face, h);
            font.setStyleFlags (juce::Font::bold);
            return font;
        }

        return detail::makeFont (juce::Font::getDefaultSansSerifFontName(), h, juce::Font::bold);
    }

    juce::Font monoFont (float height)
    {
        const auto h = limitedHeight (height);

        if (auto& face = monoTypeface(); face != nullptr)
            return detail::makeFont (face, h);

        return detail::makeFont ("JetBrains Mono", h, juce::Font::plain);
    }

    juce::Font monoFontOrDefault (float height)
    {
        if (monoTypeface() != nullptr)
            return monoFont (height);

        return detail::makeFont (juce::String(), height, juce::Font::plain);
    }
}
