// Generated music for the demo catalogue: a short loop of chords with a bass line and a melody
// that wanders over the chords, so that every demo song sounds pleasant and different.
#pragma once

#include <cstdint>
#include <vector>

namespace lyravine::catalogue {

struct MelodyRecipe {
  int key = 0;          // semitones above A3 (220 Hz), 0 to 11
  bool minor = false;   // the scale the chords and the melody use
  int tempo_bpm = 96;   // one chord per bar of four beats
  int progression = 0;  // which chord progression, any number (taken modulo the table)
  uint32_t seed = 1;    // drives the melody's notes and rests
  int seconds = 60;
};

// Mono 16-bit samples at `sample_rate`, exactly recipe.seconds long, peaking below full scale,
// with a short fade at both ends. The same recipe always gives the same samples.
std::vector<int16_t> RenderMelody(const MelodyRecipe& recipe, int sample_rate);

}  // namespace lyravine::catalogue
