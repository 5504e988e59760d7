#pragma once

// Synthetic signals with known properties: what the analysis is checked on, and what the effect
// rig feeds an effect.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenz::test
{
/** The rate the tests render at unless they are about rates: the plug-in's usual 48 kHz. */
inline constexpr double testRate = 48000.0;

/** A two-channel signal. */
struct Stereo
{
    std::vector<float> left, right;
};

/** numSamples of silence with one sample of the given height at position. */
[[nodiscard]] std::vector<float> impulse (std::size_t numSamples, std::size_t position = 0, float height = 1.0f);

/** A sine of the given frequency and amplitude, starting at phase (radians), computed in double precision. */
[[nodiscard]] std::vector<float> sine (double frequency, double sampleRate, std::size_t numSamples, double amplitude = 1.0, double phase = 0.0);

/**
 * A sine whose level falls by 60 dB every t60 seconds from the first sample on: a decay of known
 * length.
 */
[[nodiscard]] std::vector<float> decayingSine (double frequency, double sampleRate, std::size_t numSamples, double t60, double amplitude = 1.0);

/** Uniform white noise in [−amplitude, amplitude) from a fixed seed (the same numbers on every platform). */
[[nodiscard]] std::vector<float> whiteNoise (std::size_t numSamples, std::uint32_t seed = 1, double amplitude = 1.0);

/**
 * A sine burst inside silence: from start for length samples, with 32-sample raised-cosine edges
 * so the burst adds no click of its own.
 */
[[nodiscard]] std::vector<float> toneBurst (double frequency, double sampleRate, std::size_t numSamples, std::size_t start, std::size_t length, double amplitude = 1.0);

/** A burst of white noise inside silence, hard-edged (the harshest transient an effect sees). */
[[nodiscard]] std::vector<float> noiseBurst (std::size_t numSamples, std::size_t start, std::size_t length, std::uint32_t seed = 1, double amplitude = 1.0);

/** a + b sample by sample (the longer one's length). */
[[nodiscard]] std::vector<float> mix (const std::vector<float>& a, const std::vector<float>& b);

/**
 * A kick-like signal at testRate: a 55 Hz sine of the given amplitude falling by 60 dB in 0.4 s,
 * with a 5 ms click of noise (seed 7, amplitude 0.3) at its start.
 */
[[nodiscard]] std::vector<float> kickLike (std::size_t numSamples, double sineAmplitude);
} // namespace quenz::test
