#include "catalogue/demo_media/melody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace lyravine::catalogue {
namespace {

constexpr double kA3Hz = 220.0;
constexpr int kBeatsPerBar = 4;
constexpr int kStepsPerBeat = 2;  // the melody moves in eighth notes
constexpr double kFadeSeconds = 1.0;
constexpr double kPeak = 0.8;  // of full scale, so that nothing clips

constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};
// Scale degrees of the chord of each bar, from 0.
constexpr std::array<std::array<int, 4>, 5> kProgressions = {{
    {0, 4, 5, 3},
    {0, 5, 3, 4},
    {5, 3, 0, 4},
    {0, 3, 4, 3},
    {0, 5, 1, 4},
}};

double Frequency(int semitones_above_a3) {
  return kA3Hz * std::pow(2.0, semitones_above_a3 / 12.0);
}

// A small deterministic generator, so that a recipe sounds the same on every machine.
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed == 0 ? 1 : seed) {}
  uint32_t Roll(uint32_t sides) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ % sides;
  }

 private:
  uint32_t state_;
};

struct Tone {
  double hz = 0;     // 0 for a rest
  double start = 0;  // seconds
  double length = 0;
  double level = 0;
};

// Semitones of scale step `step` (any integer; steps past the scale move by octaves).
int ScaleStep(const std::array<int, 7>& scale, int step) {
  const int octave = step >= 0 ? step / 7 : (step - 6) / 7;
  return octave * 12 + scale[static_cast<std::size_t>(step - octave * 7)];
}

std::vector<Tone> Compose(const MelodyRecipe& recipe) {
  const std::array<int, 7>& scale = recipe.minor ? kMinor : kMajor;
  const auto& chords =
      kProgressions[static_cast<std::size_t>(recipe.progression) % kProgressions.size()];
  const double beat = 60.0 / recipe.tempo_bpm;
  const double bar = beat * kBeatsPerBar;
  const int bars = static_cast<int>(std::ceil(recipe.seconds / bar));
  Dice dice(recipe.seed);
  std::vector<Tone> tones;
  int melody_step = 7;  // start an octave above the key
  for (int b = 0; b < bars; ++b) {
    const int degree = chords[static_cast<std::size_t>(b) % chords.size()];
    const double at = b * bar;
    // The pad: the chord's three notes held for the bar.
    for (int third = 0; third < 3; ++third) {
      tones.push_back({Frequency(recipe.key + ScaleStep(scale, degree + 2 * third)), at, bar, 0.1});
    }
    // The bass: the chord's root an octave down, on every beat.
    for (int k = 0; k < kBeatsPerBar; ++k) {
      tones.push_back(
          {Frequency(recipe.key - 12 + ScaleStep(scale, degree)), at + k * beat, beat * 0.9, 0.16});
    }
    // The melody: small steps, landing on chord tones on the beat, with the odd rest.
    for (int k = 0; k < kBeatsPerBar * kStepsPerBeat; ++k) {
      if (dice.Roll(6) == 0) continue;
      if (k % kStepsPerBeat == 0) {
        const int chord_tone = degree + 2 * static_cast<int>(dice.Roll(3)) + 7;
        melody_step = (melody_step + chord_tone) / 2;
      } else {
        melody_step += static_cast<int>(dice.Roll(5)) - 2;
      }
      melody_step = std::clamp(melody_step, 4, 14);
      const double length = beat / kStepsPerBeat * (dice.Roll(3) == 0 ? 2.0 : 1.0);
      tones.push_back({Frequency(recipe.key + ScaleStep(scale, melody_step)),
                       at + k * beat / kStepsPerBeat, length, 0.22});
    }
  }
  return tones;
}

// A soft attack and an exponential decay over the tone's length.
double Envelope(double t, double length) {
  constexpr double kAttack = 0.01;
  if (t < kAttack) return t / kAttack;
  return std::exp(-3.0 * (t - kAttack) / length);
}

}  // namespace

std::vector<int16_t> RenderMelody(const MelodyRecipe& recipe, int sample_rate) {
  const std::size_t total = static_cast<std::size_t>(recipe.seconds) * sample_rate;
  std::vector<double> mix(total, 0.0);
  for (const Tone& tone : Compose(recipe)) {
    const auto first = static_cast<std::size_t>(tone.start * sample_rate);
    const auto count = static_cast<std::size_t>(tone.length * sample_rate);
    const double step = 2.0 * std::numbers::pi * tone.hz / sample_rate;
    for (std::size_t i = 0; i < count && first + i < total; ++i) {
      const double t = static_cast<double>(i) / sample_rate;
      const double phase = step * static_cast<double>(i);
      // A touch of the second harmonic makes the sine less glassy.
      const double wave = std::sin(phase) + 0.3 * std::sin(2.0 * phase);
      mix[first + i] += tone.level * Envelope(t, tone.length) * wave;
    }
  }
  double loudest = 1e-9;
  for (const double sample : mix) loudest = std::max(loudest, std::abs(sample));
  const double gain = kPeak / loudest;
  const double fade = kFadeSeconds * sample_rate;
  std::vector<int16_t> samples(total);
  for (std::size_t i = 0; i < total; ++i) {
    const double edge = std::min(static_cast<double>(i), static_cast<double>(total - 1 - i));
    const double faded = mix[i] * gain * std::min(1.0, edge / fade);
    samples[i] = static_cast<int16_t>(std::lround(faded * 32767.0));
  }
  return samples;
}

}  // namespace lyravine::catalogue
