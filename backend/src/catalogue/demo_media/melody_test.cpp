/*
 * Checks RenderMelody's output length, loudness, fades and determinism on 22,050 Hz renders. It
 * also checks that key, seed and progression each change the samples.
 */
#include "catalogue/demo_media/melody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace lyravine::catalogue {
namespace {

constexpr int kMelodyRate = 22050;

// The largest absolute sample in [from, to). It widens to int first, so −32768 does not overflow
// std::abs.
int Peak(const std::vector<int16_t>& samples, std::size_t from, std::size_t to) {
  int peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
  return peak;
}

TEST(MelodyTest, ExactLengthAudibleUnclippedAndFadedAtTheEnds) {
  const MelodyRecipe recipe{.key = 3, .minor = true, .tempo_bpm = 84, .seed = 11, .seconds = 45};
  const std::vector<int16_t> samples = RenderMelody(recipe, kMelodyRate);
  ASSERT_EQ(samples.size(), static_cast<std::size_t>(45 * kMelodyRate));
  const int peak = Peak(samples, 0, samples.size());
  // The mix is scaled to peak at 0.8, about 26,214, which the 81% ceiling of 26,541 just clears.
  // The lower bound leaves room for the loudest moment landing inside a fade.
  EXPECT_GT(peak, 20000);
  EXPECT_LT(peak, 32767 * 81 / 100);
  // Every second of the song has sound; the first and last samples are silent.
  for (int second = 1; second < 44; ++second) {
    EXPECT_GT(Peak(samples, second * kMelodyRate, (second + 1) * kMelodyRate), 1000) << second;
  }
  // Each end sample is at distance 0 from its edge, so the fade multiplies it by 0.
  EXPECT_EQ(samples.front(), 0);
  EXPECT_EQ(samples.back(), 0);
}

TEST(MelodyTest, SameRecipeSameSamplesAndEachIngredientChangesThem) {
  const MelodyRecipe base{.key = 0, .tempo_bpm = 100, .progression = 0, .seed = 5, .seconds = 8};
  // Rendering twice must match sample for sample, which rests on Dice being seeded from the recipe
  // alone.
  EXPECT_EQ(RenderMelody(base, kMelodyRate), RenderMelody(base, kMelodyRate));
  const std::vector<int16_t> reference = RenderMelody(base, kMelodyRate);
  MelodyRecipe other_key = base;
  other_key.key = 5;
  MelodyRecipe other_seed = base;
  other_seed.seed = 6;
  MelodyRecipe other_progression = base;
  other_progression.progression = 2;
  for (const MelodyRecipe& changed : {other_key, other_seed, other_progression}) {
    EXPECT_NE(RenderMelody(changed, kMelodyRate), reference);
  }
}

}  // namespace
}  // namespace lyravine::catalogue
