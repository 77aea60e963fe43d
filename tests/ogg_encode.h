// Makes small Ogg Vorbis files for the audio tests and benchmarks.
#pragma once
#include <cstdint>
#include <vector>

#include "vorbis_encode.h"

// Encodes interleaved samples in [-1, 1]; empty when the encoder refuses the layout.
inline std::vector<uint8_t> EncodeOgg(const std::vector<float>& samples, int channels, int rate,
                                      float quality) {
  return EncodeVorbis(channels, long(samples.size()) / channels, rate, quality, 1234, nullptr,
                      [&](int c, long i) { return samples[size_t(i) * channels + c]; });
}
