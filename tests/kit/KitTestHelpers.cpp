#include "KitTestHelpers.h"

namespace kittest
{
    namespace
    {
        struct Reader
        {
            const uint8_t* data;
            size_t size;

            bool has (size_t offset, size_t length) const { return offset <= size && length <= size - offset; }

            uint32_t u16 (size_t offset) const
            {
                return has (offset, 2) ? (uint32_t) ((data[offset] << 8) | data[offset + 1]) : 0u;
            }

            uint32_t u32 (size_t offset) const { return (u16 (offset) << 16) | u16 (offset + 2); }
        };

        void readFormat4 (const Reader& r, size_t table, std::set<uint32_t>& out)
        {
            const auto segments = r.u16 (table + 6) / 2;
            const auto ends = table + 14;
            const auto starts = ends + segments * 2 + 2;
            const auto deltas = starts + segments * 2;
            const auto rangeOffsets = deltas + segments * 2;

            for (size_t i = 0; i < segments; ++i)
            {
                const auto end = r.u16 (ends + i * 2);
                const auto start = r.u16 (starts + i * 2);
                const auto delta = r.u16 (deltas + i * 2);
                const auto rangeOffsetAt = rangeOffsets + i * 2;
                const auto rangeOffset = r.u16 (rangeOffsetAt);

                for (auto c = start; c <= end && c != 0xffff; ++c)
                {
                    uint32_t glyph = 0;

                    if (rangeOffset == 0)
                        glyph = (c + delta) & 0xffff;
                    else if (const auto g = r.u16 (rangeOffsetAt + rangeOffset + (c - start) * 2); g != 0)
                        glyph = (g + delta) & 0xffff;

                    if (glyph != 0)
                        out.insert (c);
                }
            }
        }

        void readFormat12 (const Reader& r, size_t table, std::set<uint32_t>& out)
        {
            const auto groups = r.u32 (table + 12);

            for (size_t i = 0; i < groups; ++i)
            {
                const auto group = table + 16 + i * 12;
                const auto first = r.u32 (group);
                const auto last = r.u32 (group + 4);
                const auto firstGlyph = r.u32 (group + 8);

                for (auto c = first; c <= last; ++c)
                    if (firstGlyph + (c - first) != 0)
                        out.insert (c);
            }
        }
    }

    std::set<uint32_t> mappedCodePoints (const void* fontData, size_t size)
    {
        const Reader r { static_cast<const uint8_t*> (fontData), size };
        std::set<uint32_t> out;

        size_t cmap = 0;
        const auto numTables = r.u16 (4);

        for (size_t i = 0; i < numTables; ++i)
        {
            const auto record = 12 + i * 16;

            if (r.has (record, 4) && std::equal (r.data + record, r.data + record + 4, "cmap"))
                cmap = r.u32 (record + 8);
        }

        if (cmap == 0)
            return out;

        size_t best = 0;
        uint32_t bestFormat = 0;

        for (size_t i = 0; i < r.u16 (cmap + 2); ++i)
        {
            const auto record = cmap + 4 + i * 8;
            const auto platform = r.u16 (record);
            const auto encoding = r.u16 (record + 2);
            const auto table = cmap + r.u32 (record + 4);
            const auto format = r.u16 (table);

            if (platform == 3 && (encoding == 1 || encoding == 10) && format > bestFormat && (format == 4 || format == 12))
            {
                best = table;
                bestFormat = format;
            }
        }

        if (bestFormat == 12)
            readFormat12 (r, best, out);
        else if (bestFormat == 4)
            readFormat4 (r, best, out);

        return out;
    }

    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    void clickAt (juce::Component& onDesktop, juce::Point<int> positionInIt)
    {
        auto* peer = onDesktop.getPeer();
        jassert (peer != nullptr);

        const auto pos = positionInIt.toFloat();
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        const auto now = juce::Time::currentTimeMillis();

        peer->handleMouseEvent (mouse, pos, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, 0.0f, now);
        peer->handleMouseEvent (mouse, pos, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, 0.0f, now + 1);
    }
}
