#include "KitTestHelpers.h"

#include "BinaryData.h"
#include "HelpTexts.h"
#include "VexmoorTheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    struct EmbeddedFont
    {
        const char* data;
        int size;
        const char* family;
    };

    const EmbeddedFont embeddedFonts[] = {
        { BinaryData::NotoSansJPSubset_ttf, BinaryData::NotoSansJPSubset_ttfSize, "Noto Sans JP" },
        { BinaryData::NotoSansJPBoldSubset_ttf, BinaryData::NotoSansJPBoldSubset_ttfSize, "Noto Sans JP Bold" },
        { BinaryData::JetBrainsMonoRegular_ttf, BinaryData::JetBrainsMonoRegular_ttfSize, "JetBrains Mono" },
    };

    // The window's texts beyond the help table are ASCII, but for the polarity button's "Ø".
    const char* const polarityLabel = u8"\u00d8";

    // Saves the three slots and puts them back, so every test leaves the
    // typefaces it found.
    class ThemeSlots : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            savedRegular = VexmoorTheme::regularTypeface();
            savedBold = VexmoorTheme::boldTypeface();
            savedMono = VexmoorTheme::monoTypeface();
        }

        void TearDown() override
        {
            VexmoorTheme::regularTypeface() = savedRegular;
            VexmoorTheme::boldTypeface() = savedBold;
            VexmoorTheme::monoTypeface() = savedMono;
        }

        static void emptySlots (bool regular, bool bold, bool mono)
        {
            if (regular) VexmoorTheme::regularTypeface() = nullptr;
            if (bold)    VexmoorTheme::boldTypeface() = nullptr;
            if (mono)    VexmoorTheme::monoTypeface() = nullptr;
        }

        juce::Typeface::Ptr savedRegular, savedBold, savedMono;
    };

    bool isDefaultFamily (const juce::Font& font)
    {
        // Both framework versions name the default font by the sans-serif placeholder.
        const auto name = font.getTypefaceName();
        return name.isEmpty() || name == juce::Font::getDefaultSansSerifFontName();
    }
}

TEST (EmbeddedFonts, EachFileLoadsIntoATypefaceOfItsFamily)
{
    for (const auto& f : embeddedFonts)
    {
        SCOPED_TRACE (f.family);
        const auto typeface = juce::Typeface::createSystemTypefaceFor (f.data, (size_t) f.size);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), f.family);
        EXPECT_EQ (typeface->getStyle(), "Regular");
    }
}

TEST (EmbeddedFonts, NotoSubsetsMapEveryCharacterOfTheWindowTexts)
{
    // Taken from the window's own table, so a changed help text is checked too.
    std::vector<const char*> texts { polarityLabel };

    for (const auto& row : helpTexts)
    {
        texts.push_back (row.japanese);
        texts.push_back (row.english);
    }

    for (int i = 0; i < 2; ++i)
    {
        const auto& f = embeddedFonts[i];
        SCOPED_TRACE (f.family);
        const auto mapped = kittest::mappedCodePoints (f.data, (size_t) f.size);

        for (auto* text : texts)
        {
            ASSERT_NE (text, nullptr);
            const auto s = juce::String::fromUTF8 (text);

            for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
                EXPECT_EQ (mapped.count ((uint32_t) *p), 1u) << "U+" << juce::String::toHexString ((int) *p).toUpperCase();
        }
    }
}

TEST (EmbeddedFonts, NotoSubsetsMapTheSameBlocks)
{
    const auto regular = kittest::mappedCodePoints (embeddedFonts[0].data, (size_t) embeddedFonts[0].size);
    const auto bold = kittest::mappedCodePoints (embeddedFonts[1].data, (size_t) embeddedFonts[1].size);

    EXPECT_EQ (regular, bold);

    struct Block { uint32_t first, last; };
    const Block wholeBlocks[] = {
        { 0x20, 0x7e }, { 0xa0, 0xff }, { 0x2190, 0x2193 }, { 0x3000, 0x303f },
        { 0x3041, 0x3096 }, { 0x3099, 0x30ff }, { 0xff01, 0xff5e }, { 0xffe5, 0xffe5 },
    };

    for (const auto& b : wholeBlocks)
        for (auto c = b.first; c <= b.last; ++c)
            EXPECT_EQ (regular.count (c), 1u) << "U+" << juce::String::toHexString ((int) c).toUpperCase();

    const auto countIn = [&] (uint32_t first, uint32_t last)
    {
        return std::count_if (regular.begin(), regular.end(), [=] (uint32_t c) { return c >= first && c <= last; });
    };

    EXPECT_GE (countIn (0x2010, 0x2051), 32);
    EXPECT_GE (countIn (0x25a0, 0x25ef), 39);
    EXPECT_GE (countIn (0x4e00, 0x9fff), 2965); // JIS X 0208 level 1
}

TEST_F (ThemeSlots, LoaderFillsEverySlotFromTheEmbeddedFonts)
{
    const VexmoorTheme::TypefaceLoader loader;

    ASSERT_NE (VexmoorTheme::regularTypeface(), nullptr);
    ASSERT_NE (VexmoorTheme::boldTypeface(), nullptr);
    ASSERT_NE (VexmoorTheme::monoTypeface(), nullptr);
    EXPECT_EQ (VexmoorTheme::regularTypeface()->getName(), "Noto Sans JP");
    EXPECT_EQ (VexmoorTheme::boldTypeface()->getName(), "Noto Sans JP Bold");
    EXPECT_EQ (VexmoorTheme::monoTypeface()->getName(), "JetBrains Mono");
    EXPECT_NE (VexmoorTheme::detail::TypefaceReleaser::instance, nullptr);
}

TEST_F (ThemeSlots, SecondLoaderReplacesTheTypefacesWhileEarlierFontsKeepTheirs)
{
    const VexmoorTheme::TypefaceLoader first;
    const juce::Typeface::Ptr firstRegular = VexmoorTheme::regularTypeface();
    const juce::Typeface::Ptr firstBold = VexmoorTheme::boldTypeface();
    const juce::Typeface::Ptr firstMono = VexmoorTheme::monoTypeface();

    const auto earlierRegular = VexmoorTheme::regularFont (14.0f);
    const auto earlierBold = VexmoorTheme::boldFont (14.0f);
    const auto earlierMono = VexmoorTheme::monoFont (14.0f);

    const VexmoorTheme::TypefaceLoader second;

    EXPECT_NE (VexmoorTheme::regularTypeface(), firstRegular);
    EXPECT_NE (VexmoorTheme::boldTypeface(), firstBold);
    EXPECT_NE (VexmoorTheme::monoTypeface(), firstMono);

    EXPECT_EQ (earlierRegular.getTypefacePtr(), firstRegular);
    EXPECT_EQ (earlierBold.getTypefacePtr(), firstBold);
    EXPECT_EQ (earlierMono.getTypefacePtr(), firstMono);

    EXPECT_EQ (VexmoorTheme::regularFont (14.0f).getTypefacePtr(), VexmoorTheme::regularTypeface());
    EXPECT_EQ (VexmoorTheme::boldFont (14.0f).getTypefacePtr(), VexmoorTheme::boldTypeface());
    EXPECT_EQ (VexmoorTheme::monoFont (14.0f).getTypefacePtr(), VexmoorTheme::monoTypeface());
}

TEST_F (ThemeSlots, FrameworkShutdownEmptiesTheSlotsAndTheNextLoaderMakesANewReleaser)
{
    {
        const VexmoorTheme::TypefaceLoader loader;
    }

    ASSERT_NE (VexmoorTheme::detail::TypefaceReleaser::instance, nullptr);
    const auto heldByFont = VexmoorTheme::regularFont (12.0f);

    juce::DeletedAtShutdown::deleteAll();

    EXPECT_EQ (VexmoorTheme::detail::TypefaceReleaser::instance, nullptr);
    EXPECT_EQ (VexmoorTheme::regularTypeface(), nullptr);
    EXPECT_EQ (VexmoorTheme::boldTypeface(), nullptr);
    EXPECT_EQ (VexmoorTheme::monoTypeface(), nullptr);
    EXPECT_EQ (heldByFont.getTypefacePtr()->getName(), "Noto Sans JP");

    const VexmoorTheme::TypefaceLoader next;

    EXPECT_NE (VexmoorTheme::detail::TypefaceReleaser::instance, nullptr);
    EXPECT_NE (VexmoorTheme::regularTypeface(), nullptr);
    EXPECT_NE (VexmoorTheme::boldTypeface(), nullptr);
    EXPECT_NE (VexmoorTheme::monoTypeface(), nullptr);
}

TEST_F (ThemeSlots, ReleaserOnEmptySlotsOnlyClearsItsInstance)
{
    const VexmoorTheme::TypefaceLoader loader;
    emptySlots (true, true, true);

    delete VexmoorTheme::detail::TypefaceReleaser::instance;

    EXPECT_EQ (VexmoorTheme::detail::TypefaceReleaser::instance, nullptr);
    EXPECT_EQ (VexmoorTheme::regularTypeface(), nullptr);
}

//==============================================================================
namespace
{
    enum class Getter { regular, bold, mono, monoOrDefault };
    enum class Family { noto, notoBold, jetBrainsMono, defaultSans };

    struct GetterCase
    {
        const char* what;
        bool emptyRegular, emptyBold, emptyMono;
        Getter getter;
        float askedHeight;
        float height;
        Family family;
        bool bold;
    };

    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    const GetterCase getterCases[] = {
        { "regular below the minimum",        false, false, false, Getter::regular, 8.0f,  10.0f, Family::noto, false },
        { "regular above the minimum",        false, false, false, Getter::regular, 13.5f, 13.5f, Family::noto, false },
        { "regular at NaN",                   false, false, false, Getter::regular, nan,   10.0f, Family::noto, false },
        { "bold loaded",                      false, false, false, Getter::bold,    20.0f, 20.0f, Family::notoBold, false },
        { "mono loaded",                      false, false, false, Getter::mono,    8.0f,  10.0f, Family::jetBrainsMono, false },
        { "mono-or-default loaded",           false, false, false, Getter::monoOrDefault, 8.0f, 10.0f, Family::jetBrainsMono, false },
        { "mono-or-default without mono",     false, false, true,  Getter::monoOrDefault, 8.0f, 8.0f, Family::defaultSans, false },
        { "mono without mono",                false, false, true,  Getter::mono,    8.0f,  10.0f, Family::jetBrainsMono, false },
        { "bold without bold",                false, true,  false, Getter::bold,    20.0f, 20.0f, Family::noto, true },
        { "bold without bold and regular",    true,  true,  false, Getter::bold,    20.0f, 20.0f, Family::defaultSans, true },
        { "bold fallback keeps the minimum",  true,  true,  false, Getter::bold,    nan,   10.0f, Family::defaultSans, true },
        { "regular without regular",          true,  false, false, Getter::regular, 8.0f,  10.0f, Family::defaultSans, false },
    };

    juce::Font callGetter (Getter g, float height)
    {
        switch (g)
        {
            case Getter::regular:       return VexmoorTheme::regularFont (height);
            case Getter::bold:          return VexmoorTheme::boldFont (height);
            case Getter::mono:          return VexmoorTheme::monoFont (height);
            case Getter::monoOrDefault: return VexmoorTheme::monoFontOrDefault (height);
        }

        return VexmoorTheme::regularFont (height);
    }
}

TEST_F (ThemeSlots, GettersKeepTheMinimumHeightAndFallBackPerSlot)
{
    const VexmoorTheme::TypefaceLoader loader;
    const juce::Typeface::Ptr loadedRegular = VexmoorTheme::regularTypeface();
    const juce::Typeface::Ptr loadedBold = VexmoorTheme::boldTypeface();
    const juce::Typeface::Ptr loadedMono = VexmoorTheme::monoTypeface();

    for (const auto& c : getterCases)
    {
        SCOPED_TRACE (c.what);
        VexmoorTheme::regularTypeface() = loadedRegular;
        VexmoorTheme::boldTypeface() = loadedBold;
        VexmoorTheme::monoTypeface() = loadedMono;
        emptySlots (c.emptyRegular, c.emptyBold, c.emptyMono);

        const auto font = callGetter (c.getter, c.askedHeight);

        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.isBold(), c.bold);
        EXPECT_FALSE (font.isItalic());

        switch (c.family)
        {
            case Family::noto:
                EXPECT_EQ (font.getTypefaceName(), "Noto Sans JP");
                if (! c.bold)
                {
                    EXPECT_EQ (font.getTypefacePtr(), loadedRegular);
                }
                break;
            case Family::notoBold:
                EXPECT_EQ (font.getTypefaceName(), "Noto Sans JP Bold");
                EXPECT_EQ (font.getTypefacePtr(), loadedBold);
                break;
            case Family::jetBrainsMono:
                EXPECT_EQ (font.getTypefaceName(), "JetBrains Mono");
                if (! c.emptyMono)
                {
                    EXPECT_EQ (font.getTypefacePtr(), loadedMono);
                }
                break;
            case Family::defaultSans:
                EXPECT_TRUE (isDefaultFamily (font)) << font.getTypefaceName();
                break;
        }
    }
}

TEST (ThemeColours, AreTheKitsOwn)
{
    EXPECT_EQ (VexmoorTheme::accentColour.getARGB(), 0xffc5f536u);
    EXPECT_EQ (VexmoorTheme::mutedTextColour.getARGB(), 0xff8a8888u);
}
