#pragma once
// Figures of the texts that the width passes measure (chord texts, bar labels,
// decoration texts, lyric syllables), kept from one layout to the next: a
// score's texts repeat and rarely change between two layouts, while measuring
// one selects its font and goes through its escapes and the device.
#include <string_view>

#include "notation/format.h"

enum class TextMeasure { units, lyric_room };

struct TextFigures {
    float first = 0, second = 0;   // units: width and 0; lyric_room: left and right
};

// Whether the kept figures hold for the device now: a painted device (whose
// widths follow from the font request alone), measured through the graphics
// layer, without table metrics.
bool measured_texts_usable();
// The figures of text measured as `kind` in the font spec at the present
// zoom and scales, or null.
const TextFigures* find_measured_text(TextMeasure kind, const FontSpec& spec, std::string_view text);
void keep_measured_text(TextMeasure kind, const FontSpec& spec, std::string_view text, TextFigures figures);
// Drops every kept figure (the next measures go to the device again).
void forget_measured_texts();
