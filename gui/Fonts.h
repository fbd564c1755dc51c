#pragma once

// Maps the window and printer font names to installed fonts that carry Chinese glyphs, so no text
// comes out as boxes on screen or on paper.
void installFontSubstitutes();
