// Ogg Vorbis encoding through libvorbisenc, for the media generator and for the audio tests and
// benchmarks. The same samples and settings always give the same bytes.
#pragma once
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

// Encodes `frames` frames of `channels` channels; sample(c, i) gives channel c of frame i in
// [-1, 1]. Empty when the encoder refuses the layout or rate. `encoder`, when given, is written
// as the ENCODER comment.
inline std::vector<uint8_t> EncodeVorbis(int channels, long frames, int rate, float quality,
                                         int serial, const char* encoder,
                                         const std::function<float(int, long)>& sample) {
  std::vector<uint8_t> out;
  auto append = [&out](const ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  if (encoder) vorbis_comment_add_tag(&vc, "ENCODER", encoder);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) append(og);

  auto drain = [&]() {
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) append(og);
      }
    }
  };
  const long chunk = 4096;
  for (long pos = 0; pos < frames; pos += chunk) {
    const long n = std::min(chunk, frames - pos);
    float** buf = vorbis_analysis_buffer(&vd, int(n));
    for (int c = 0; c < channels; ++c)
      for (long i = 0; i < n; ++i) buf[c][i] = sample(c, pos + i);
    vorbis_analysis_wrote(&vd, int(n));
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) append(og);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}
