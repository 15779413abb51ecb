/*
 * Generates sine test signals and measures the amplitude of one frequency in them, to compare in
 * decibels with closed-form filter responses. The two magnitude functions evaluate a transfer
 * function on the unit circle through zInv, taking their coefficients from warp. Everything is
 * stateless, with frequencies and rates in Hz.
 */
#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace dsptest
{
constexpr double pi = 3.14159265358979323846;

// Amplitude of one frequency in x (Goertzel over the whole vector).
inline double goertzelAmplitude (const float* x, int n, double frequency, double sampleRate)
{
    const double w = 2.0 * pi * frequency / sampleRate;
    const double c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double re = s1 - s2 * std::cos (w);
    const double im = s2 * std::sin (w);
    // A sine of amplitude 0.5 sums to 0.5 * n / 2, which 2 / n brings back to 0.5. This is exact
    // only when n spans whole cycles; n must not be 0.
    return 2.0 * std::sqrt (re * re + im * im) / n;
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

// tan(w) to the fifth power, as the filters use it.
inline double warp (double w) { return w + w * w * w * (1.0 / 3.0 + 2.0 / 15.0 * w * w); }

inline std::complex<double> zInv (double frequency, double sampleRate, int power = 1)
{
    return std::polar (1.0, -2.0 * pi * frequency / sampleRate * power);
}

// Peaking band magnitude from its closed form.
inline double bandMagnitude (double f0, double bandwidth, double gainDB, double f, double fs)
{
    const double A = std::pow (1.05925, gainDB);
    const double r = std::pow (1.41421, 1.0 / bandwidth);
    const double B = (r * r - 1.0) / (A * r);
    const double g = warp (pi * f0 / fs);
    const auto z1 = zInv (f, fs), z2 = zInv (f, fs, 2);
    const auto den = (1.0 + B * g + g * g) + 2.0 * (g * g - 1.0) * z1 + (1.0 - B * g + g * g) * z2;
    // At f0 the fraction comes to about A * A - 1, leaving A * A: 18 dB gives about 7.94.
    return std::abs (1.0 + B * (A * A - 1.0) * g * (1.0 - z2) / den);
}

// One first-order shelving section, cascaded `sections` times with the gain shared out.
inline double shelfMagnitude (double fc, double gainDB, int type, int sections, double f, double fs)
{
    const double g = warp (pi * fc / fs);
    // -60 dB over 3 sections makes S = 0.1 each.
    const double S = std::pow (10.0, gainDB / (20.0 * sections));
    const auto z1 = zInv (f, fs);
    const auto v = (1.0 / (1.0 + g)) / (1.0 + (g - 1.0) / (1.0 + g) * z1);
    const auto high = v * (1.0 - z1);
    const auto low = g * v * (1.0 + z1);
    // high + low is 1 at every frequency, so 0 dB is flat.
    const auto h = type == 0 ? S * high + low : S * low + high;
    return std::pow (std::abs (h), sections);
}

inline std::vector<float> sine (double frequency, double sampleRate, int n, double amplitude = 0.5)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * frequency * i / sampleRate));
    return x;
}
}
