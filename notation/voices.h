#pragma once
// Voice declarations. A "V:" line or a "[V:...]" field names a voice by its
// first word; the first use makes the voice, later uses select it again, and
// key=value options after the id change the voice each time they are read.
#include <string_view>

// Parses a declaration (the text after "V:", trimmed), makes or selects the
// voice and applies its options; returns the voice index for current_voice.
// Outside a selected tune it changes nothing and returns 0.
int switch_voice(std::string_view text);

// The declared voice with this id, or a fresh slot (never the scratch slot:
// once 49 voices exist a further id selects the last declared voice and says
// so on the console). *made tells whether the voice was made now.
int find_or_make_voice(std::string_view id, bool* made = nullptr);
