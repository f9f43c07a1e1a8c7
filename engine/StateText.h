#pragma once

#include <cstddef>

namespace nordavel
{
// Whether the text of a saved-state chunk may go to the framework's XML
// parser: strict UTF-8 with no character cut at the end, no processing
// instruction but a leading XML declaration, no DOCTYPE, well-formed entity
// references, no attribute named twice in one element, no binary ("base64:")
// attribute, shallow nesting and a modest size. A text that fails is refused
// whole. Message thread.
bool isAcceptableStateText (const char* text, size_t size);

// Far above any real state, which is two levels deep and a few hundred bytes.
inline constexpr size_t maxStateTextBytes = 64 * 1024;
inline constexpr int maxStateNesting = 8;
} // namespace nordavel
